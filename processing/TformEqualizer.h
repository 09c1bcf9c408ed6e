#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Equalizer tool window until its own work lands: the caption, size, global
// and settings element of the window, with the two indicators that the status frames drive.
class TformEqualizer : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformEqualizer(QWidget *owner);

    // Stand-in: the real window re-sends both channels' equalisers after a connect.
    void SendAll() {}

    // The indicators of channel 1 and 2, driven by the status frames.
    TQORLed *led1;
    TQORLed *led2;
};

extern TformEqualizer *formEqualizer;
