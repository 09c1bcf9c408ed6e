#pragma once

#include "motion/Couple.h"

// A coupling to the source's azimuth as heard from the listener (radians in (-pi, pi], ahead
// pi/2). The mapping spans pi radians from the range start: the start gives minValue, start + pi
// maxValue, and the other half circle is mirrored onto the range, so the value depends only on the
// angular distance from the range end. The scale is always 1 and the direction is ignored.
class CoupleAzi final : public Couple
{
public:
    using Couple::Couple;

    void Prepare() override;
    void UpdateParamRange() override;
    void Set(float minValue, float maxValue, float minParam, float maxParam, bool isLin, bool isAsc,
             float scale) override;
    void Get(float &minValue, float &maxValue, float &minParam, float &maxParam, bool &isLin, bool &isAsc,
             float scale) override;
    CouplingKind Kind() const override { return 1; }
};
