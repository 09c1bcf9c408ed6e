#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the effects tool window of one input channel until its own work lands: the
// caption ("Effects - Channel " and the channel), size, globals and settings element of the
// window, with an empty main panel.
class TformEffects : public TformStandIn
{
    Q_OBJECT

public:
    TformEffects(QWidget *owner, int channel);

    // Stand-in: the real window re-sends its running effect after a connect.
    void SendActiveEffect();
    // Stand-in: the real window lights the LED of each running effect while the unit reports the
    // channel's effect activity.
    void SetLeds(bool active) {}

    const int channel;
};

extern TformEffects *formEffects1;
extern TformEffects *formEffects2;
