/*
 * Draws movement patterns through a QPainter. Room metres are mapped to pixels by the view's mapX
 * and mapY, and pixel sizes are turned into metres by dividing by the view's scale. The
 * constructor sets the pen to the pattern's colour and the brush to the background, and both stay
 * set on the painter after the canvas is gone. RotationHandle is built from Line and Circle, and
 * CentreMarker from Polyline over corners from AutoMoveGeometry. mapX and mapY are kept by
 * reference, so the canvas must not outlive the functions it was given.
 */
#include "motion/PatternCanvas.h"

#include "motion/AutoMoveGeometry.h"
#include "shell/ColourValue.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

// The pen is one pixel wide, so every outline drawn here is a thin line.
PatternCanvas::PatternCanvas(QPainter &painter, const std::function<int(float)> &mapX,
                             const std::function<int(float)> &mapY, float scale, std::int32_t colour,
                             std::int32_t background)
    : painter(painter), mapX(mapX), mapY(mapY), scale(scale), colour(colour)
{
    painter.setPen(QPen(ColourValue::ToQColor(colour), 1.0));
    painter.setBrush(ColourValue::ToQColor(background));
}

void PatternCanvas::Polyline(std::span<const point2D> points)
{
    // A vertex on the pixel of the one before adds nothing to the line; a dense spiral has
    // thousands, which the recording would carry and the repaint would stroke.
    QPolygon polygon;
    // The reserve is an upper bound; after the skipping below the polygon can end up much shorter.
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const point2D &point : points)
        if (const QPoint pixel = Map(point); polygon.isEmpty() || polygon.constLast() != pixel)
            polygon.append(pixel);
    painter.drawPolyline(polygon);
}

void PatternCanvas::Beziers(std::span<const point2D, 13> points)
{
    // Segments start at indices 1, 4, 7 and 10, each taking three points, so all 13 points are
    // used and the loop stops at i = 13.
    QPainterPath path(Map(points[0]));
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(Map(points[i]), Map(points[i + 1]), Map(points[i + 2]));
    // strokePath uses the pen only, so the curve is never filled with the brush.
    painter.strokePath(path, painter.pen());
}

void PatternCanvas::Line(point2D from, point2D to)
{
    painter.drawLine(Map(from), Map(to));
}

void PatternCanvas::Square(point2D p, float halfPx)
{
    // At scale 100 pixels per metre, halfPx 3 becomes 0.03 metres.
    const float half = Metres(halfPx);
    // The corners are taken at (x - half, y + half) and (x + half, y - half) in metres before
    // mapping.
    const QPoint topLeft = Map(point2D(p.x - half, p.y + half));
    const QPoint bottomRight = Map(point2D(p.x + half, p.y - half));
    // The right and bottom edges are drawn too.
    painter.drawRect(QRect(topLeft, bottomRight));
}

void PatternCanvas::Circle(point2D p, float radiusPx)
{
    const float r = Metres(radiusPx);
    const QPoint topLeft = Map(point2D(p.x - r, p.y + r));
    const QPoint bottomRight = Map(point2D(p.x + r, p.y - r));
    // The ellipse is inscribed in the mapped square, so it is a circle whenever the two mappings
    // have the same pixel size.
    painter.drawEllipse(QRect(topLeft, bottomRight));
}

void PatternCanvas::RotationHandle(point2D centre, point2D handle)
{
    Line(centre, handle);
    Circle(handle, 4.0f);
}

void PatternCanvas::CentreMarker(point2D centre, float rotation)
{
    // Metres(6) is the half side, which gives the 12-pixel marker.
    const auto corners = AutoMoveGeometry::MarkerCorners(centre, Metres(6.0f), rotation);
    Polyline(corners);
}

void PatternCanvas::UseColourBrush()
{
    painter.setBrush(ColourValue::ToQColor(colour));
}
