/*
 * Implements the joystick button actions and owns the table that FireButton's closures index by
 * action number. Rebinding actions take the scene lock because Poll reads the bound object on the
 * tick's thread. Auto-move actions flip a switch in the auto-move window, and effect actions flip
 * a switch in the bound source's spatial effects window. CreateButtonActions and FreeButtonActions
 * fill and empty the table, and each closure checks for a null entry when it runs.
 */
#include "motion/TJoystickButtonAction.h"

#include "motion/TJoystick.h"
#include "motion/TformAutoMove.h"
#include "motion/TformSpatialEffects.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "widgets/TQORSwitch.h"

#include <mutex>

std::array<std::unique_ptr<TJoystickButtonAction>, ButtonActionCount> buttonsActions;

namespace
{

// Rebinding changes a joystick that the tick polls: under the scene lock.
void Rebind(TJoystick &joystick, TVirtualObject *object)
{
    // Without a room there is no scene lock to take, and nothing is rebound.
    if (virtualRoom == nullptr)
        return;
    std::lock_guard guard(virtualRoom->SceneLock());
    joystick.SetObject(object);
}

TVirtualObject *Source(int n)
{
    return virtualRoom != nullptr ? virtualRoom->GetSource(n) : nullptr;
}

void Toggle(TQORSwitch *control)
{
    if (control != nullptr)
        control->SetStateOn(!control->StateOn());
}

// The spatial effects window of the bound source; none for the listener or no object.
TformSpatialEffects *EffectsWindowOf(const TJoystick &joystick)
{
    const TVirtualObject *object = joystick.GetObject();
    if (object == nullptr)
        return nullptr;
    // Objects are compared by pointer, and only sources 1 and 2 have a window here.
    if (object == Source(1))
        return formSpatialEffects1;
    if (object == Source(2))
        return formSpatialEffects2;
    return nullptr;
}

void ToggleEffect(const TJoystick &joystick, int kind)
{
    if (TformSpatialEffects *window = EffectsWindowOf(joystick))
        Toggle(window->EffectSwitch(kind));
}

} // namespace

void TJoystickButtonActionChangeObjectToListener::Execute(TJoystick &joystick)
{
    if (virtualRoom != nullptr)
        Rebind(joystick, virtualRoom->GetListener());
}

void TJoystickButtonActionChangeObjectToSource1::Execute(TJoystick &joystick)
{
    Rebind(joystick, Source(1));
}

void TJoystickButtonActionChangeObjectToSource2::Execute(TJoystick &joystick)
{
    Rebind(joystick, Source(2));
}

void TJoystickButtonActionToggleSources::Execute(TJoystick &joystick)
{
    // The null check stops an unbound joystick from matching an absent Source 1, which would
    // otherwise pick Source 2.
    Rebind(joystick,
           joystick.GetObject() != nullptr && joystick.GetObject() == Source(1) ? Source(2) : Source(1));
}

void TJoystickButtonActionAutoMove::Execute(TJoystick &joystick)
{
    const TVirtualObject *object = joystick.GetObject();
    if (object == nullptr || formAutoMove == nullptr)
        return;
    // Every auto-move slot whose scene object is the bound one has its switch n toggled.
    for (int index = 0; index < 3; ++index)
        if (object == TformAutoMove::SceneObject(index))
            Toggle(formAutoMove->SlotSwitch(index, n));
}

void TJoystickButtonActionEQ::Execute(TJoystick &joystick)
{
    ToggleEffect(joystick, 1);
}

void TJoystickButtonActionFlanger::Execute(TJoystick &joystick)
{
    ToggleEffect(joystick, 2);
}

void TJoystickButtonActionVibrato::Execute(TJoystick &joystick)
{
    ToggleEffect(joystick, 3);
}

void TJoystickButtonActionChorus::Execute(TJoystick &joystick)
{
    ToggleEffect(joystick, 4);
}

void CreateButtonActions()
{
    // Each index is the action number stored in TJoystick::actions, so this order must match the
    // numbers used in the settings.
    buttonsActions[0] = std::make_unique<TJoystickButtonActionChangeObjectToListener>();
    buttonsActions[1] = std::make_unique<TJoystickButtonActionChangeObjectToSource1>();
    buttonsActions[2] = std::make_unique<TJoystickButtonActionChangeObjectToSource2>();
    buttonsActions[3] = std::make_unique<TJoystickButtonActionToggleSources>();
    // Switches 1 to 5 land at indices 4 to 8.
    for (int n = 1; n <= 5; ++n)
        buttonsActions[static_cast<std::size_t>(3 + n)] = std::make_unique<TJoystickButtonActionAutoMove>(n);
    buttonsActions[9] = std::make_unique<TJoystickButtonActionEQ>();
    buttonsActions[10] = std::make_unique<TJoystickButtonActionFlanger>();
    buttonsActions[11] = std::make_unique<TJoystickButtonActionVibrato>();
    buttonsActions[12] = std::make_unique<TJoystickButtonActionChorus>();
}

void FreeButtonActions()
{
    // Entries become null rather than being removed, and pending closures check for that.
    for (auto &action : buttonsActions)
        action.reset();
}
