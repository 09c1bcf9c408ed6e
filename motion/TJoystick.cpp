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
