/*
 * Builds, draws, samples and edits an ellipse motion path. Draw recomputes the 13 Bezier control
 * points from centre, a, b and rotation and stores them with the rotation handle. HitTest then
 * measures against those stored points, so it sees the shape as it was last drawn. PositionAt
 * turns a phase into the parametric point (a cos, b sin), which Place positions. Drag resizes one
 * semi-axis from the mouse's distance to the centre, starts a new circle through the object, or
 * passes every other mode to DragShared.
 */
#include "motion/TAutoMoveElipse.h"

#include "motion/AutoMoveGeometry.h"
#include "motion/PatternCanvas.h"

#include <algorithm>
#include <cmath>

void TAutoMoveElipse::Draw(QPainter &painter, const std::function<int(float)> &mapX,
                           const std::function<int(float)> &mapY, float scale, std::int32_t colour,
                           std::int32_t background)
{
    PatternCanvas canvas(painter, mapX, mapY, scale, colour, background);
    controlPoints = AutoMoveGeometry::EllipseControlPoints(centre, a, b, rotation);
    canvas.Beziers(controlPoints);
    handle = AutoMoveGeometry::Polar(centre, canvas.Metres(kArmPx), rotation);
    canvas.RotationHandle(centre, handle);
    canvas.CentreMarker(centre, rotation);
    // The squares sit on points 0, 3, 6 and 9, the same four points HitTest measures against.
    for (std::size_t i : {0u, 3u, 6u, 9u})
        canvas.Square(controlPoints[i], kSizeHandlePx);
}

void TAutoMoveElipse::Fit(point2D p, float scale)
{
    FitWithHandle(p, scale, 0.0);
}

point2D TAutoMoveElipse::PositionAt(double phase)
{
    return Place(static_cast<double>(a) * std::cos(phase), static_cast<double>(b) * std::sin(phase));
}

bool TAutoMoveElipse::HitTest(point2D objectPosition, float objectRadius, point2D mouse, float scale,
                              std::uint8_t &hitKind, float *distance)
{
    // The first argument is the nearer a handle and the second the nearer b handle. Before any
    // drawing the stored points are all zero-initialised.
    return HitHandles(std::min(Distance(mouse, controlPoints[0]), Distance(mouse, controlPoints[6])),
                      std::min(Distance(mouse, controlPoints[3]), Distance(mouse, controlPoints[9])),
                      objectPosition, objectRadius, mouse, scale, hitKind, distance);
}

point2D TAutoMoveElipse::Drag(point2D objectPosition, point2D mouse, float scale)
{
    switch (dragMode)
    {
    case ResizeA:
    case ResizeB:
    {
        // A reference lets one branch resize either semi-axis.
        float &size = dragMode == ResizeA ? a : b;
        size = Halfway(size, Distance(mouse, centre));
        // Fit runs after the size changes, and the object's position is returned unchanged.
        Fit(objectPosition, scale);
        return objectPosition;
    }
    case DrawShape:
        // The circle whose diameter joins the object and the mouse, with the object on it.
        a = NewShapeRadius(objectPosition, mouse);
        b = a;
        // t is set to the object's direction from the centre. On a circle (a = b) the parameter
        // angle and the direction angle coincide.
        t = point2D(objectPosition.x - centre.x, objectPosition.y - centre.y).angle;
        return objectPosition;
    default:
        return DragShared(objectPosition, mouse, scale);
    }
}
