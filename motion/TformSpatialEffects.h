#pragma once

#include "shell/TformStandIn.h"

#include <vector>

// Stand-in for the spatial effects tool window of one input channel until its own work lands: the
// caption ("Spatial Effects - Channel " and the channel), size, globals and settings element of
// the window, with an empty main panel.
class TformSpatialEffects : public TformStandIn
{
    Q_OBJECT

public:
    TformSpatialEffects(QWidget *owner, int channel);

    // Stand-in: the real window switches its effect selection off and releases its couplings.
    void AllEffectsOff();
    // Stand-in: the real window has the switches of its four effects (1 EQ, 2 Flanger, 3 Vibrato,
    // 4 Chorus); the stand-in has none.
    class TQORSwitch *EffectSwitch(int) const { return nullptr; }
    // Stand-in: the real window sets the controls of one spatial-effect parameter.
    void PlayParameter(int index, const std::vector<float> &values);

    const int channel;
};

extern TformSpatialEffects *formSpatialEffects1;
extern TformSpatialEffects *formSpatialEffects2;
