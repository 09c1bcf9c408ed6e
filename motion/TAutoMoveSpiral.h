#pragma once

#include "motion/TAutoMove.h"

#include <vector>

// The spiral that winds out of its centre towards the limiting circle of radius a:
// r = a (1 - exp(-k t)) with k = b (b/a)^1.2, in direction rotation + t. Its own phase never stays
// below 0: run backwards, the object waits next to the centre until the direction turns.
class TAutoMoveSpiral : public TAutoMove
{
public:
    TAutoMoveSpiral() : TAutoMove(AutoMoveKinds::Spiral) {}

    void Draw(QPainter &canvas, const std::function<int(float)> &mapX, const std::function<int(float)> &mapY,
              float scale, std::int32_t colour, std::int32_t background) override;
    void Fit(point2D p, float scale) override;
    point2D PositionAt(double phase) override;
    bool HitTest(point2D objectPosition, float objectRadius, point2D mouse, float scale,
                 std::uint8_t &hitKind, float *distance) override;
    point2D Drag(point2D objectPosition, point2D mouse, float scale) override;

    // The drawn path: the spiral sampled every 2 pi / 100 (AutoMoveGeometry::SpiralPointCount
    // points), then 100 points of the limiting circle.
    std::vector<point2D> PathPoints() const;
    // Written by every drawing.
    point2D GetAHandle() const { return aHandle; }
    point2D GetBHandle() const { return bHandle; }

private:
    point2D aHandle;
    point2D bHandle;
    // The path as last drawn and what it was drawn from: the shape stays while the object runs
    // along it, and a spiral near its cap has thousands of points to compute.
    std::vector<point2D> drawnPath;
    point2D drawnCentre;
    float drawnA = -1.0f;
    float drawnB = -1.0f;
    float drawnRotation = 0.0f;
};
