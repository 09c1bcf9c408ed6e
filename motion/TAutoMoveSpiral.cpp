/*
 * Samples, draws and edits a spiral motion path. Draw caches the sampled path together with the a,
 * b, rotation and centre it was built from, and rebuilds it only when one of them changes. Draw
 * also stores the a, b and rotation handle positions, which HitTest then reads. PositionAt
 * evaluates the same radius formula as PathPoints at a single phase. Drag can rescale a with b
 * following in ratio, change b with a floor of a quarter of a, start a new spiral at the object,
 * or pass other modes to DragShared.
 */
#include "motion/TAutoMoveSpiral.h"

#include "motion/AutoMoveGeometry.h"
#include "motion/PatternCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// How fast the radius approaches a; NaN when a and b make no spiral.
double Rate(float a, float b)
{
    // Example: a = 2 and b = 1 give (0.5)^1.2 ≈ 0.435, so k ≈ 0.435. After one turn r = a(1 −
    // e^(−0.435·2π)) ≈ 0.93a.
    return b * std::pow(static_cast<double>(b) / a, 1.2);
}

} // namespace

void TAutoMoveSpiral::Draw(QPainter &painter, const std::function<int(float)> &mapX,
                           const std::function<int(float)> &mapY, float scale, std::int32_t colour,
                           std::int32_t background)
{
    PatternCanvas canvas(painter, mapX, mapY, scale, colour, background);
    // The cached values start at −1, so the first drawing builds the path unless both a and b
    // happen to be −1.
    if (a != drawnA || b != drawnB || rotation != drawnRotation || centre.x != drawnCentre.x ||
        centre.y != drawnCentre.y)
    {
        drawnPath = PathPoints();
        drawnA = a;
        drawnB = b;
        drawnRotation = rotation;
        drawnCentre = centre;
    }
    canvas.Polyline(drawnPath);
    canvas.CentreMarker(centre, rotation);
    // The a handle points opposite the rotation direction and the b handle a quarter turn on from
    // it. The rotation handle lies along the rotation direction, so the three handles never
    // overlap.
    aHandle = AutoMoveGeometry::Polar(centre, a, static_cast<double>(rotation) + std::numbers::pi);
    bHandle = AutoMoveGeometry::Polar(centre, b, static_cast<double>(rotation) + std::numbers::pi / 2.0);
    canvas.Square(aHandle, kSizeHandlePx);
    canvas.Circle(bHandle, kSizeHandlePx);
    handle = AutoMoveGeometry::Polar(centre, canvas.Metres(kArmPx), rotation);
    canvas.RotationHandle(centre, handle);
}

std::vector<point2D> TAutoMoveSpiral::PathPoints() const
{
    using namespace AutoMoveGeometry;
    const int count = SpiralPointCount(a, b);
    std::vector<point2D> points;
    // count may come back negative. The spiral loop then adds nothing and only the circle is
    // drawn.
    points.reserve(static_cast<std::size_t>(std::max(count, 0) + kCirclePoints));
    const double k = Rate(a, b);
    for (int i = 0; i < count; ++i)
    {
        const double phase = i * kSpiralSampleStep;
        // At phase 0 the radius is 0, which is the centre. A non-finite radius from a NaN rate is
        // drawn at the centre.
        const double r = std::fabs(a * (1.0 - std::exp(-k * phase)));
        points.push_back(Polar(centre, std::isfinite(r) ? r : 0.0, rotation + phase));
    }
    // The circle starts at the angle of the last spiral sample, so it joins where the spiral ends.
    // With no spiral samples it starts at rotation.
    const double start = rotation + std::max(count - 1, 0) * kSpiralSampleStep;
    for (int j = 0; j < kCirclePoints; ++j)
        points.push_back(Polar(centre, a, start + j * kSpiralSampleStep));
    return points;
}

void TAutoMoveSpiral::Fit(point2D p, float scale)
{
    FitWithHandle(p, scale, 0.0);
}

point2D TAutoMoveSpiral::PositionAt(double phase)
{
    // This holds the stored parameter t at 0 or above. The point itself comes from the phase
    // argument.
    if (t <= 0.0)
        t = 0.0;
    const double r = std::fabs(a * (1.0 - std::exp(-Rate(a, b) * phase)));
    return Place(r * std::cos(phase), r * std::sin(phase));
}

bool TAutoMoveSpiral::HitTest(point2D objectPosition, float objectRadius, point2D mouse, float scale,
                              std::uint8_t &hitKind, float *distance)
{
    return HitHandles(Distance(mouse, aHandle), Distance(mouse, bHandle), objectPosition, objectRadius, mouse,
                      scale, hitKind, distance);
}

point2D TAutoMoveSpiral::Drag(point2D objectPosition, point2D mouse, float scale)
{
    const float d = Distance(mouse, centre);
    switch (dragMode)
    {
    case ResizeA:
    {
        // Example: a = 4, b = 1 and newA = 6 give b = 1.5. b must be scaled before a is
        // overwritten, because the ratio uses the old a.
        const float newA = Halfway(a, d);
        // b keeps its ratio to a; from a = 0 there is none to keep.
        if (a != 0.0f)
            b = Bounded(static_cast<double>(b) * newA / a);
        a = newA;
        Fit(objectPosition, scale);
        return objectPosition;
    }
    case ResizeB:
        // Example: with a = 4, b can never drop below 1.
        b = std::max(Halfway(b, d), 0.25f * a);
        Fit(objectPosition, scale);
        return objectPosition;
    case DrawShape:
        // Phase 0, the spiral's centre, lands on the object.
        a = NewShapeRadius(objectPosition, mouse);
        // b = 0.2a gives a rate of k = 0.2a·0.2^1.2 ≈ 0.029a.
        b = 0.2f * a;
        Fit(objectPosition, scale);
        return objectPosition;
    default:
        return DragShared(objectPosition, mouse, scale);
    }
}
