#include "motion/TformJoystickOptions.h"

TformJoystickOptions *formJoystickOptions = nullptr;

TformJoystickOptions::TformJoystickOptions(QWidget *owner)
    : TformStandInDialog(owner, "Joystick Options", QSize(312, 482))
{
}

void TformJoystickOptions::EnumerateDevices() {}
