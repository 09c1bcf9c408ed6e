#pragma once

#include "motion/TAutoMoveElipse.h"

// The ellipse run by the angle about one of its foci: t = 0 is the vertex next to the focus, where
// the object moves slowest, t = pi the far vertex. b never exceeds a: every evaluation stores
// b = min(a, b).
class TAutoMovePlanetary : public TAutoMoveElipse
{
public:
    TAutoMovePlanetary() : TAutoMoveElipse(AutoMoveKinds::Planetary) {}

    // The ellipse's drawing and a filled disc at the focus.
    void Draw(QPainter &canvas, const std::function<int(float)> &mapX, const std::function<int(float)> &mapY,
              float scale, std::int32_t colour, std::int32_t background) override;
    point2D PositionAt(double phase) override;
    point2D Drag(point2D objectPosition, point2D mouse, float scale) override;

    // The focus about which the phase runs; the centre when a and b make no ellipse.
    point2D Focus() const;

private:
    // The distance from the centre to the focus; NaN when a and b make no ellipse.
    double FocusDistance() const;
};
