/*
 * Connects joystick devices to scene objects. Open and Calibrate take a device, its rest position
 * and its capabilities; Deactivate, or a failed read in Poll, drops it. Each tick Poll reads the
 * device, pushes the bound object with the stick, turns or advances a listener with the rudder or
 * throttle, and collects closures for newly pressed buttons. Those closures look their joystick up
 * by slot only when they run. The three global slots are matched to present devices by
 * MatchDevices in three passes of decreasing strictness, and their bindings are kept in XML.
 */
#include "motion/TJoystick.h"

#include "motion/TJoystickButtonAction.h"
#include "platform/JoystickDevices.h"
#include "scene/TVirtualListener.h"
#include "processing/UnitWords.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVBAP.h"

#include <algorithm>

TJoystick *Joysticks::j1 = nullptr;
TJoystick *Joysticks::j2 = nullptr;
TJoystick *Joysticks::j3 = nullptr;

namespace
{

// The force or turn of an axis deflection beyond the dead zone: the excess times the factor.
float Beyond(std::int64_t deflection, std::int64_t deadZone, float factor)
{
    // Example with dead zone 1500 and factor 0.0001: a deflection of 2500 gives 0.1, −2500 gives
    // −0.1, and 1000 gives 0. The output rises from 0 at the zone's edge rather than jumping.
    if (deflection > deadZone)
        return static_cast<float>(deflection - deadZone) * factor;
    if (deflection < -deadZone)
        return static_cast<float>(deflection + deadZone) * factor;
    return 0.0f;
}

void RefreshJoystickPanels()
{
    if (formVBAP != nullptr)
        formVBAP->UpdateJoystickPanels();
}

} // namespace

TJoystick::TJoystick(int slot) : slot(slot)
{
    // −1 marks an unbound entry. FireButton skips negative actions, and no button bit is negative.
    buttons.fill(-1);
    actions.fill(-1);
}

void TJoystick::Assign(const TJoystick &source)
{
    name = source.name;
    buttonsNr = source.buttonsNr;
    restX = source.restX;
    restY = source.restY;
    restR = source.restR;
    zMax = source.zMax;
    lastButtons = source.lastButtons;
    deadZone = source.deadZone;
    pos2Force = source.pos2Force;
    rot2Force = source.rot2Force;
    // active is atomic, so its value is loaded and then stored.
    active = source.active.load();
    hasR = source.hasR;
    hasZ = source.hasZ;
    zSign = source.zSign;
    buttons = source.buttons;
    actions = source.actions;
    // Open re-reads the device. On success Calibrate overwrites the copied rest position and
    // capabilities; on failure they are cleared. SetObject runs last, so the source's object wins
    // over whatever Open bound.
    Open(source.id);
    SetObject(source.object);
}

void TJoystick::Open(int value)
{
    id = value;
    JoystickDevices &devices = JoystickDevices::Current();
    const auto caps = devices.Capabilities(id);
    // A device counts as present only if it has capabilities and also gives a successful read.
    if (caps && devices.Read(id))
    {
        Calibrate();
        name = caps->name;
        // With the memory cleared, buttons already held at open count as newly pressed on the
        // first poll.
        lastButtons = 0;
        return;
    }
    Deactivate();
    name.clear();
    buttonsNr = 0;
    hasR = false;
    hasZ = false;
    // For j1 to j3, SetObject(nullptr) also replaces objectName with "NULL", so the name loaded
    // from the settings is no longer what Calibrate looks up.
    id = -1;
    SetObject(nullptr);
}

void TJoystick::Calibrate()
{
    JoystickDevices &devices = JoystickDevices::Current();
    // The rest position is where the stick stands now.
    if (const auto rest = devices.Read(id))
    {
        restX = rest->x;
        restY = rest->y;
        restR = rest->r;
    }
    if (const auto caps = devices.Capabilities(id))
    {
        buttonsNr = caps->buttons;
        hasR = caps->hasR;
        hasZ = caps->hasZ;
        zMax = caps->zMax;
    }
    active = true;
    RefreshStatusBar();
    // If no object is found, or there is no room, the joystick is unbound, and j1 to j3 record
    // "NULL" as the name.
    SetObject(virtualRoom != nullptr ? virtualRoom->FindObject(objectName) : nullptr);
}

void TJoystick::Deactivate()
{
    active = false;
    RefreshStatusBar();
}

void TJoystick::SetObject(TVirtualObject *value)
{
    object = value;
    // A working copy (slot −1) keeps its objectName and refreshes no panels.
    if (slot < 1 || slot > 3)
        return;
    objectName = object != nullptr ? object->GetName() : "NULL";
    RefreshStatusBar();
}

void TJoystick::RefreshStatusBar() const
{
    if (slot >= 1 && slot <= 3)
        RefreshJoystickPanels();
}

void TJoystick::Poll(std::vector<JoystickAction> &collected)
{
    if (!active)
        return;
    const auto position = JoystickDevices::Current().Read(id);
    if (!position)
    {
        // Unplugged or failing: no force, no turn, no button; the status bar greys it.
        active = false;
        if (slot >= 1 && slot <= 3)
            collected.emplace_back(RefreshJoystickPanels);
        return;
    }
    // 64-bit arithmetic lets the unsigned reading fall below the rest value: x = 0 with rest 32768
    // gives −32768.
    const float fx = Beyond(std::int64_t{position->x} - restX, deadZone, pos2Force);
    // The Y axis grows towards the operator: pushed forward, the object moves to +y.
    const float fy = -Beyond(std::int64_t{position->y} - restY, deadZone, pos2Force);
    if (object != nullptr)
        object->AddForce(fx, fy);

    if (auto *listener = dynamic_cast<TVirtualListener *>(object))
    {
        // Example: z = 0 gives 65535 − 1500 = 64035, a step of about 0.064 at the default factor.
        // A z near zMax gives a throttle of 0 or less, which means no movement.
        const std::int64_t throttle = std::int64_t{zMax} - position->z - deadZone;
        if (listener->GetFollowPath())
        {
            float step = kFollowPathStep;
            if (hasZ)
                step = throttle > 0 ? static_cast<float>(throttle) * rot2Force : 0.0f;
            listener->FollowPath(step);
        }
        else
        {
            float turn = 0.0f;
            if (hasR)
                turn = -Beyond(std::int64_t{position->r} - restR, deadZone, rot2Force);
            else if (hasZ && throttle > 0)
                turn = static_cast<float>(throttle) * static_cast<float>(zSign) * rot2Force;
            listener->TurnBy(turn);
        }
    }

    // Example: last buttons 0b0101 and now 0b0110 give changed 0b0011. Masking with the current
    // buttons keeps 0b0010, so only button 1 fires; releases fire nothing.
    const std::uint32_t changed = position->buttons ^ lastButtons;
    for (int bit = 0; bit < 32; ++bit)
    {
        const std::uint32_t mask = 1u << bit;
        if ((changed & mask) != 0 && (position->buttons & mask) != 0)
            FireButton(bit, collected);
    }
    lastButtons = position->buttons;
}

void TJoystick::FireButton(int button, std::vector<JoystickAction> &collected) const
{
    // A button bound in several entries fires each of its actions in entry order.
    for (std::size_t k = 0; k < buttons.size(); ++k)
    {
        const int action = actions[k];
        if (buttons[k] != button || action < 0 || action >= ButtonActionCount)
            continue;
        collected.emplace_back(
            [joystickSlot = slot, action]
            {
                TJoystick *joystick = Joysticks::BySlot(joystickSlot);
                // After FreeButtonActions the entry is null, and the closure then does nothing.
                TJoystickButtonAction *run = buttonsActions[static_cast<std::size_t>(action)].get();
                if (joystick != nullptr && run != nullptr)
                    run->Execute(*joystick);
            });
    }
}

void TJoystick::LoadFromXML(const XmlElement &element)
{
    name = element.ReadName("name");
    id = element.ReadInt("id");
    buttonsNr = element.ReadInt("buttonsNr");
    pos2Force = static_cast<float>(*PositionValue(element.ReadSingle("pos2Force"), AccelerationPerUnit, 0, MaxAcceleration));
    objectName = element.ReadName("object");
    for (std::size_t n = 0; n < 8; ++n)
    {
        // Values are not range-checked here. FireButton ignores actions outside 0 to
        // ButtonActionCount − 1.
        buttons[n] = element.ReadInt("buttons" + std::to_string(n));
        actions[n] = element.ReadInt("actions" + std::to_string(n));
    }
}

void TJoystick::SaveToXML(XmlElement element) const
{
    element.AddText("name", name);
    element.AddInt("id", id);
    element.AddInt("buttonsNr", buttonsNr);
    element.AddFloat("pos2Force", pos2Force);
    element.AddText("object", objectName);
    for (std::size_t n = 0; n < 8; ++n)
    {
        element.AddInt("buttons" + std::to_string(n), buttons[n]);
        element.AddInt("actions" + std::to_string(n), actions[n]);
    }
}

// The slots

TJoystick *Joysticks::BySlot(int slot)
{
    switch (slot)
    {
    case 1:
        return j1;
    case 2:
        return j2;
    case 3:
        return j3;
    default:
        return nullptr;
    }
}

std::vector<Joysticks::Device> Joysticks::PresentDevices()
{
    std::vector<Device> present;
    JoystickDevices &devices = JoystickDevices::Current();
    for (int id = 0; id < JoystickDevices::MaxDevices; ++id)
        if (const auto caps = devices.Capabilities(id); caps && devices.Read(id))
            present.push_back({id, caps->name});
    return present;
}

void Joysticks::MatchDevices(const std::array<TJoystick *, 3> &joysticks, const std::vector<Device> &devices)
{
    // taken is shared by all three passes, so a device matched in one pass is not offered again.
    std::vector<bool> taken(devices.size(), false);
    // Devices form the outer loop and joysticks the inner one, so each device goes to the first
    // matching joystick in array order. The IsActive check excludes joysticks that were already
    // running and those activated by an earlier match.
    const auto pass = [&](auto matches, auto take)
    {
        for (std::size_t d = 0; d < devices.size(); ++d)
        {
            if (taken[d])
                continue;
            for (TJoystick *joystick : joysticks)
                if (joystick != nullptr && !joystick->IsActive() && matches(*joystick, devices[d]))
                {
                    take(*joystick, devices[d]);
                    taken[d] = true;
                    break;
                }
        }
    };
    // An exact name and id match only needs recalibrating, not opening.
    pass([](const TJoystick &j, const Device &d) { return j.GetName() == d.name && j.GetId() == d.id; },
         [](TJoystick &j, const Device &) { j.Calibrate(); });
    const auto open = [](TJoystick &j, const Device &d)
    {
        j.Open(d.id);
        j.Calibrate();
    };
    pass([](const TJoystick &j, const Device &d) { return j.GetName() == d.name; }, open);
    pass([](const TJoystick &, const Device &) { return true; }, open);
    // Joysticks still inactive here found no device in any of the passes.
    for (TJoystick *joystick : joysticks)
        if (joystick != nullptr && !joystick->IsActive())
            joystick->Open(-1);
}
