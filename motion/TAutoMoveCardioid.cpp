/*
 * Draws and edits the curve r = a + b cos(order x phase), turned by the rotation about the centre.
 * Draw strokes the closed outline from PathPoints, puts the rotation handle opposite the tip and
 * stores aHandle and bHandle for HitTest. So a drawing must come before a hit test for the size
 * handles to be where they look. Drag resizes a or b, draws a new shape, or hands the centre and
 * rotation drags to the shared code.
 */
#include "motion/TAutoMoveCardioid.h"

#include "motion/AutoMoveGeometry.h"
#include "motion/PatternCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void TAutoMoveCardioid::Draw(QPainter &painter, const std::function<int(float)> &mapX,
                             const std::function<int(float)> &mapY, float scale, std::int32_t colour,
                             std::int32_t background)
{
    PatternCanvas canvas(painter, mapX, mapY, scale, colour, background);
    canvas.Polyline(PathPoints());
    // The handle lies kArmPx pixels from the centre, turned half a turn from the tip.
    handle = AutoMoveGeometry::Polar(centre, canvas.Metres(kArmPx),
                                     AutoMoveGeometry::WrapAngle(rotation + std::numbers::pi));
    canvas.RotationHandle(centre, handle);
    canvas.CentreMarker(centre, rotation);
    // The a handle sits at radius a along the rotation, and the b handle at a + b, which is the
    // tip, since cos 0 = 1 at phase 0.
    aHandle = AutoMoveGeometry::Polar(centre, a, rotation);
    bHandle = AutoMoveGeometry::Polar(centre, static_cast<double>(a) + b, rotation);
    canvas.Circle(aHandle, kSizeHandlePx);
    canvas.Square(bHandle, kSizeHandlePx);
}

std::vector<point2D> TAutoMoveCardioid::PathPoints()
{
    // Order 1 gives a step of pi/50 and order 0 gives pi/25. Points start one step past -pi.
    const int count = AutoMoveGeometry::CardioidPointCount(order) - 1;
    const double step = std::numbers::pi / (25.0 * (order + 1));
    std::vector<point2D> points;
    points.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        points.push_back(PositionAt(-std::numbers::pi + (i + 1) * step));
    // The first point is repeated so the outline closes.
    points.push_back(points.front());
    return points;
}

void TAutoMoveCardioid::Fit(point2D p, float scale)
{
    FitWithHandle(p, scale, std::numbers::pi);
}

point2D TAutoMoveCardioid::PositionAt(double phase)
{
    // With a = b = 1 and order 1, phase 0 gives r = 2 (the tip) and phase pi gives r = 0 (the cusp
    // at the centre).
    const double r = a + b * std::cos(order * phase);
    return Place(r * std::cos(phase), r * std::sin(phase));
}

bool TAutoMoveCardioid::HitTest(point2D objectPosition, float objectRadius, point2D mouse, float scale,
                                std::uint8_t &hitKind, float *distance)
{
    // Both size handles are tested at their positions from the last Draw.
    return HitHandles(Distance(mouse, aHandle), Distance(mouse, bHandle), objectPosition, objectRadius, mouse,
                      scale, hitKind, distance);
}

point2D TAutoMoveCardioid::Drag(point2D objectPosition, point2D mouse, float scale)
{
    switch (dragMode)
    {
    case ResizeA:
    {
        // The tip stays: a moves, b takes the rest of a + b.
        const double sum = static_cast<double>(a) + b;
        // For example, with a = b = 1 and the mouse 3 from the centre, the halfway value 2 equals
        // the cap of a + b. That gives a = 2 and b = 0, and the cap keeps b from going negative.
        a = Bounded(std::min(static_cast<double>(Halfway(a, Distance(mouse, centre))), sum));
        b = Bounded(sum - a);
        Fit(objectPosition, scale);
        return objectPosition;
    }
    case ResizeB:
    {
        // The distance for b is measured from the a handle. For example, a = 1 and b = 2 with newB
        // = 3 give a = 1.5.
        const float newB = Halfway(b, Distance(mouse, aHandle));
        // a keeps its ratio to b; from b = 0 there is none to keep.
        if (b != 0.0f)
            a = Bounded(static_cast<double>(a) * newB / b);
        b = newB;
        Fit(objectPosition, scale);
        return objectPosition;
    }
    case DrawShape:
        // Phase 0, the tip, lands on the object.
        a = NewShapeRadius(objectPosition, mouse);
        b = a;
        Fit(objectPosition, scale);
        return objectPosition;
    default:
        return DragShared(objectPosition, mouse, scale);
    }
}
