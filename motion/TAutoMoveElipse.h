#pragma once

#include "motion/TAutoMove.h"

#include <array>

// The ellipse: semi-axes a and b along the rotated x and y axes, t its parameter angle. Drawn as
// four Bezier segments whose control points also carry its size handles.
class TAutoMoveElipse : public TAutoMove
{
public:
    TAutoMoveElipse() : TAutoMoveElipse(AutoMoveKinds::Elipse) {}

    void Draw(QPainter &canvas, const std::function<int(float)> &mapX, const std::function<int(float)> &mapY,
              float scale, std::int32_t colour, std::int32_t background) override;
    void Fit(point2D p, float scale) override;
    point2D PositionAt(double phase) override;
    bool HitTest(point2D objectPosition, float objectRadius, point2D mouse, float scale,
                 std::uint8_t &hitKind, float *distance) override;
    point2D Drag(point2D objectPosition, point2D mouse, float scale) override;

    // Written by every drawing: 0 and 6 the a handles, 3 and 9 the b handles.
    const std::array<point2D, 13> &GetControlPoints() const { return controlPoints; }

protected:
    explicit TAutoMoveElipse(AutoMoveKind kind) : TAutoMove(kind) {}

    std::array<point2D, 13> controlPoints{};
};
