#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Output Mixer tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformOutputMixer : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformOutputMixer(QWidget *owner);

    // Stand-in: the real mixer shows its distances in the chosen unit.
    void UpdateDistanceUnits();
};

extern TformOutputMixer *formOutputMixer;
