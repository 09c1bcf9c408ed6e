#include "motion/TJoystick.h"

TJoystick *Joysticks::j1 = nullptr;
TJoystick *Joysticks::j2 = nullptr;
TJoystick *Joysticks::j3 = nullptr;

TJoystick::TJoystick(int slot) : slot(slot)
{
    buttons.fill(-1);
    actions.fill(-1);
}

void TJoystick::Poll(std::vector<JoystickAction> &)
{
    if (!active)
        return;
    // Stand-in: without a device layer no joystick becomes active.
}

void TJoystick::LoadFromXML(const XmlElement &element)
{
    name = element.ReadText("name");
    id = element.ReadInt("id");
    buttonsNr = element.ReadInt("buttonsNr");
    pos2Force = element.ReadSingle("pos2Force");
    objectName = element.ReadText("object");
    for (int n = 0; n < 8; ++n)
    {
        buttons[static_cast<std::size_t>(n)] = element.ReadInt("buttons" + std::to_string(n));
        actions[static_cast<std::size_t>(n)] = element.ReadInt("actions" + std::to_string(n));
    }
}

void TJoystick::SaveToXML(XmlElement element) const
{
    element.AddText("name", name);
    element.AddInt("id", id);
    element.AddInt("buttonsNr", buttonsNr);
    element.AddFloat("pos2Force", pos2Force);
    element.AddText("object", objectName);
    for (int n = 0; n < 8; ++n)
    {
        element.AddInt("buttons" + std::to_string(n), buttons[static_cast<std::size_t>(n)]);
        element.AddInt("actions" + std::to_string(n), actions[static_cast<std::size_t>(n)]);
    }
}
