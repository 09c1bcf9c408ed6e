#pragma once

#include "scene/point2D.h"

#include <QPoint>
#include <cstdint>
#include <functional>
#include <span>

class QPainter;

// The view's canvas as a movement pattern draws on it: room metres through the view's mapping
// functions, handle sizes in pixels of the view's scale, the pen in the pattern's colour and the
// brush in the room's.
class PatternCanvas
{
public:
    PatternCanvas(QPainter &painter, const std::function<int(float)> &mapX,
                  const std::function<int(float)> &mapY, float scale, std::int32_t colour,
                  std::int32_t background);

    QPoint Map(point2D p) const { return QPoint(mapX(p.x), mapY(p.y)); }
    // r pixels in metres.
    float Metres(float pixels) const { return pixels / scale; }

    void Polyline(std::span<const point2D> points);
    // Four cubic Bezier segments through 13 control points.
    void Beziers(std::span<const point2D, 13> points);
    void Line(point2D from, point2D to);
    // A square reaching `halfPx` pixels to each side of p, filled with the brush.
    void Square(point2D p, float halfPx);
    // A circle of `radiusPx` pixels about p, filled with the brush.
    void Circle(point2D p, float radiusPx);
    // The arm from the centre to the rotation handle and the handle's 4-pixel circle.
    void RotationHandle(point2D centre, point2D handle);
    // The 12-pixel square about the centre, turned with the path.
    void CentreMarker(point2D centre, float rotation);
    // Fills the brush with the pen's colour (the planetary's focus disc).
    void UseColourBrush();

private:
    QPainter &painter;
    const std::function<int(float)> &mapX;
    const std::function<int(float)> &mapY;
    float scale;
    std::int32_t colour;
};
