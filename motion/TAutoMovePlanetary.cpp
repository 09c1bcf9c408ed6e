#include "motion/TAutoMovePlanetary.h"

#include "motion/PatternCanvas.h"

#include <algorithm>
#include <cmath>

void TAutoMovePlanetary::Draw(QPainter &painter, const std::function<int(float)> &mapX,
                              const std::function<int(float)> &mapY, float scale, std::int32_t colour,
                              std::int32_t background)
{
    TAutoMoveElipse::Draw(painter, mapX, mapY, scale, colour, background);
    if (!std::isfinite(FocusDistance()))
        return;
    PatternCanvas canvas(painter, mapX, mapY, scale, colour, background);
    canvas.UseColourBrush();
    canvas.Circle(Focus(), 8.0f);
}

double TAutoMovePlanetary::FocusDistance() const
{
    const double major = a;
    const double minor = std::min(a, b);
    return std::sqrt(major * major - minor * minor);
}

point2D TAutoMovePlanetary::Focus() const
{
    const double c = FocusDistance();
    return std::isfinite(c) ? Place(c, 0.0) : centre;
}

point2D TAutoMovePlanetary::PositionAt(double phase)
{
    b = std::min(a, b);
    const double c = FocusDistance();
    const double e = c / a;
    if (!std::isfinite(c) || !std::isfinite(e))
        return centre;
    const double p = static_cast<double>(b) * b / a;
    const double r = p / (1.0 + e * std::cos(phase));
    // b = 0 at the far vertex: the path has shrunk onto the focus.
    if (!std::isfinite(r))
        return Place(c, 0.0);
    return Place(c + r * std::cos(phase), r * std::sin(phase));
}

point2D TAutoMovePlanetary::Drag(point2D objectPosition, point2D mouse, float scale)
{
    if (dragMode != DrawShape)
    {
        // The ellipse's resize re-fits the path, and this PositionAt keeps b at most a.
        return TAutoMoveElipse::Drag(objectPosition, mouse, scale);
    }
    // Phase 0, the vertex next to the focus, lands on the object.
    a = NewShapeRadius(objectPosition, mouse);
    b = a;
    Fit(objectPosition, scale);
    return objectPosition;
}
