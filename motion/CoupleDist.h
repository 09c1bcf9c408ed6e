#pragma once

#include "motion/Couple.h"

// A coupling to the distance from the listener to the source, metres. The source range is stored
// as fractions of the scale (the room's diagonal) and clamped; ascending maps its start to
// minValue, descending to maxValue.
class CoupleDist : public Couple
{
public:
    using Couple::Couple;

    void Prepare() override;
    void UpdateParamRange() override;
    CouplingKind Kind() const override { return 2; }
};
