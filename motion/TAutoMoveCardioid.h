#pragma once

#include "motion/TAutoMove.h"

#include <vector>

// The curve whose radius a + b cos(order t) swings `order` times per turn: order 0 a circle of
// radius a + b, order 1 with a = b the cardioid. Its tip (phase 0) lies on the rotated x axis and
// its rotation handle opposite.
class TAutoMoveCardioid : public TAutoMove
{
public:
    TAutoMoveCardioid() : TAutoMove(AutoMoveKinds::Cardioid) {}

    void Draw(QPainter &canvas, const std::function<int(float)> &mapX, const std::function<int(float)> &mapY,
              float scale, std::int32_t colour, std::int32_t background) override;
    void Fit(point2D p, float scale) override;
    point2D PositionAt(double phase) override;
    bool HitTest(point2D objectPosition, float objectRadius, point2D mouse, float scale,
                 std::uint8_t &hitKind, float *distance) override;
    point2D Drag(point2D objectPosition, point2D mouse, float scale) override;

    // The drawn closed path of AutoMoveGeometry::CardioidPointCount(order) points.
    std::vector<point2D> PathPoints();
    // Written by every drawing: the a handle on the mean radius, the b handle on the tip.
    point2D GetAHandle() const { return aHandle; }
    point2D GetBHandle() const { return bHandle; }

private:
    point2D aHandle;
    point2D bHandle;
};
