#pragma once

#include "shell/TformStandInDialog.h"

// Stand-in for the dialog "Joystick Options" until its own work lands: its caption, size and global.
class TformJoystickOptions : public TformStandInDialog
{
    Q_OBJECT

public:
    explicit TformJoystickOptions(QWidget *owner);

    // Stand-in: the real dialog lists the joystick devices and binds j1 to j3 to them.
    void EnumerateDevices();
};

extern TformJoystickOptions *formJoystickOptions;
