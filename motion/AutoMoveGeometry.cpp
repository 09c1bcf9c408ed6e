/*
 * Computes the points the movement patterns' drawings need. Ellipse control points and marker
 * corners are fixed offsets, turned about a centre through TurnOffsets. Polar points, angle
 * wrapping and the sample counts of spiral and cardioid stand alone, and no call keeps state.
 */
#include "motion/AutoMoveGeometry.h"

#include <cmath>
#include <numbers>

namespace
{

// The offsets (u, v) from the centre turned by the rotation, as points.
template <std::size_t N>
void TurnOffsets(point2D centre, const float (&offsets)[N][2], float rotation, point2D *points)
{
    // Cos and sin are taken once in double. Each offset (u, v) is turned by the usual rotation, so
    // rotation pi/2 takes (1, 0) to about (0, 1) from the centre.
    const double c = std::cos(static_cast<double>(rotation));
    const double s = std::sin(static_cast<double>(rotation));
    for (std::size_t i = 0; i < N; ++i)
    {
        const double u = offsets[i][0];
        const double v = offsets[i][1];
        points[i] = point2D(static_cast<float>(centre.x + (u * c - v * s)),
                            static_cast<float>(centre.y + (u * s + v * c)));
    }
}

} // namespace

namespace AutoMoveGeometry
{

double WrapAngle(double angle)
{
    constexpr double pi = std::numbers::pi;
    // Only one 2 pi step is taken. 4 becomes about -2.283, -pi becomes pi because -pi is excluded,
    // and anything beyond 3 pi stays outside the range.
    if (angle <= -pi)
        return angle + 2.0 * pi;
    if (angle > pi)
        return angle - 2.0 * pi;
    return angle;
}

point2D Polar(point2D centre, double radius, double angle)
{
    return point2D(static_cast<float>(centre.x + radius * std::cos(angle)),
                   static_cast<float>(centre.y + radius * std::sin(angle)));
}

std::array<point2D, 13> EllipseControlPoints(point2D centre, float a, float b, float rotation)
{
    // These are the control-arm lengths along each axis. With a = 2, kx is about 1.1046.
    const float kx = a * kBezier;
    const float ky = b * kBezier;
    // Offsets from the centre before the rotation.
    const float offsets[13][2] = {{-a, 0.0f}, {-a, ky},  {-kx, b},  {0.0f, b}, {kx, b},
                                  {a, ky},    {a, 0.0f}, {a, -ky},  {kx, -b},  {0.0f, -b},
                                  {-kx, -b},  {-a, -ky}, {-a, 0.0f}};
    std::array<point2D, 13> points;
    TurnOffsets(centre, offsets, rotation, points.data());
    return points;
}

std::array<point2D, 5> MarkerCorners(point2D centre, float half, float rotation)
{
    const float offsets[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    std::array<point2D, 5> corners;
    TurnOffsets(centre, offsets, rotation, corners.data());
    // The fifth corner copies the first, so a polyline through all five draws four sides.
    corners[4] = corners[0];
    return corners;
}

int SpiralPointCount(float a, float b)
{
    // Example: a = 2, b = 1 gives ratio 0.5, and 0.5^1.2 is about 0.4353, so 200 / 0.4353 is about
    // 459.5 and the count is 459. With a = b = 1 the count is 100.
    const double ratio = static_cast<double>(b) / a;
    const double count = std::floor(100.0 * a / (b * std::pow(ratio, 1.2)));
    // With b = 0 and a > 0 the divisor is 0 and the count infinite. With a = b = 0 the ratio is
    // NaN. Both give -1.
    if (!std::isfinite(count))
        return -1;
    if (count <= 0.0)
        return 0;
    // The cap is applied in double before the cast, so a huge count never overflows int.
    return count >= kMaxSpiralPoints ? kMaxSpiralPoints : static_cast<int>(count);
}

int CardioidPointCount(int order)
{
    // Order 0 gives 51 points, order 3 gives 201.
    return 50 * (order + 1) + 1;
}

} // namespace AutoMoveGeometry
