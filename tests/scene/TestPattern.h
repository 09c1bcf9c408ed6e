#pragma once

#include "motion/TAutoMove.h"

#include <cmath>

// A circle of radius `a` about `centre`, for tests of how the scene steps, drags and hit-tests
// a pattern. Its handle is the centre: a hit within 0.05 m of it starts a centre drag.
class TestPattern final : public TAutoMove
{
public:
    TestPattern(float cx, float cy, float radius, float phaseStep)
    {
        centre.Set(cx, cy);
        a = radius;
        SetSpeed(phaseStep);
    }

    point2D PositionAt(float phase) const override
    {
        return point2D(centre.x + a * std::cos(phase), centre.y + a * std::sin(phase));
    }

    bool HitTest(point2D, float, point2D mouse, float, std::uint8_t &cursorKind, float *distance) override
    {
        const float d = point2D(mouse.x - centre.x, mouse.y - centre.y).distance;
        if (distance != nullptr)
            *distance = d;
        if (d >= 0.05f)
            return false;
        dragMode = MoveCentre;
        cursorKind = 1;
        return true;
    }

    point2D Drag(point2D, point2D mouse, float) override
    {
        centre.Set(mouse.x + dragOffsetX, mouse.y + dragOffsetY);
        return PositionAt(t);
    }

    point2D Centre() const { return centre; }
};
