#pragma once

#include "shell/TformStandIn.h"

class TQORLed;
class TQORMeter;
class TQORSwitch;

// Stand-in for the Input Mixer tool window until its own work lands: the caption, size, global
// and settings element of the window, with the meters and indicators that the status frames drive.
class TformInputMixer : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformInputMixer(QWidget *owner);

    // Stand-in: the real mixer shows its distances in the chosen unit.
    void UpdateDistanceUnits();

    // The switch of the equaliser section; the stand-in has no section to show.
    TQORSwitch *switchShowHideEQ;
    TQORMeter *meter1;
    TQORMeter *meter2;
    TQORLed *led1;
    TQORLed *ledM;
    TQORLed *led2;
};

extern TformInputMixer *formInputMixer;
