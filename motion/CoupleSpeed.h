#pragma once

#include "motion/CoupleDist.h"

// A coupling to the source's speed value as the scene supplies it. The source range is stored and
// returned as it is given (fractions from 0 to 1) and acts as that fraction of the scale.
class CoupleSpeed final : public CoupleDist
{
public:
    using CoupleDist::CoupleDist;

    void Set(float minValue, float maxValue, float minParam, float maxParam, bool isLin, bool isAsc,
             float scale) override;
    void Get(float &minValue, float &maxValue, float &minParam, float &maxParam, bool &isLin, bool &isAsc,
             float scale) override;
    CouplingKind Kind() const override { return 3; }
};
