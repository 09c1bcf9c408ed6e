#pragma once

#include "motion/TAutoMove.h"
#include "shell/ColourValue.h"

#include <QPainter>
#include <cmath>

// A circle of radius `a` about `centre`, for tests of how the scene steps, drags, hit-tests and
// draws a pattern. Its handle is the centre: a hit within 0.05 m of it starts a centre drag.
class TestPattern final : public TAutoMove
{
public:
    TestPattern(float cx, float cy, float radius, float phaseStep) : TAutoMove(AutoMoveKinds::Elipse)
    {
        centre.Set(cx, cy);
        a = radius;
        SetSpeed(phaseStep);
    }

    point2D PositionAt(double phase) override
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

    void Fit(point2D p, float) override { PlaceThrough(p); }

    point2D Drag(point2D, point2D mouse, float) override
    {
        centre.Set(mouse.x + dragOffsetX, mouse.y + dragOffsetY);
        return PositionAt(t);
    }

    // The circle in the path colour.
    void Draw(QPainter &canvas, const std::function<int(float)> &toPixelX,
              const std::function<int(float)> &toPixelY, float, std::int32_t pathColour,
              std::int32_t) override
    {
        canvas.setPen(QPen(ColourValue::ToQColor(pathColour), 1.0));
        canvas.setBrush(Qt::NoBrush);
        const int left = toPixelX(centre.x - a);
        const int top = toPixelY(centre.y + a);
        canvas.drawEllipse(QRect(left, top, toPixelX(centre.x + a) - left, toPixelY(centre.y - a) - top));
    }

    point2D Centre() const { return centre; }
};
