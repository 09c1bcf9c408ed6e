/*
 * Converts between a knob's integer position, its value, its angle and the pointer's pixel
 * position. ValueOf and PositionOf with UnclampedPositionOf are inverse mappings for each
 * ValueMode. SolveAngle and SolvePosition turn positions into angles and back, while MouseAngle
 * and PointerPoint go between screen geometry and angles. The functions keep no state and check
 * every range before dividing by it.
 */
#include "widgets/KnobScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace KnobScale
{

namespace
{

// A double that fits an int after floor, clamped into [lo, hi].
int ClampToInt(double v, int lo, int hi)
{
    // Callers pass values that are already whole numbers, so the cast only drops a zero fraction;
    // an inverted range yields lo.
    if (lo > hi)
        return lo;
    if (v <= lo)
        return lo;
    if (v >= hi)
        return hi;
    return static_cast<int>(v);
}

} // namespace

float ValueOf(const KnobValueScale &s, float position)
{
    const float offset = position - static_cast<float>(s.Min);
    const float span = static_cast<float>(s.Max - s.Min);
    switch (s.ValueMode)
    {
    case vmPosition:
        return position;
    case vmLinear:
        if (span == 0.0f)
            return s.ValueMin;
        // Linear example with Min 0, Max 100, ValueMin 0 and ValueMax 10: position 25 gives 0 + 25
        // * 10 / 100 = 2.5.
        return s.ValueMin + offset * (s.ValueMax - s.ValueMin) / span;
    case vmExponential:
    {
        const float exponent =
            span == 0.0f ? s.ValueExponentMin
                         : s.ValueExponentMin + offset * (s.ValueExponentMax - s.ValueExponentMin) / span;
        // Exponential example with base 10 and exponents -1 to 2 over positions 0 to 100: position
        // 50 gives exponent 0.5 and a value of about 3.162. The power is computed in double, so an
        // overflow is caught before the float cast.
        const double power = std::pow(static_cast<double>(s.ValueBase), static_cast<double>(exponent));
        if (!std::isfinite(power) || std::fabs(power) > std::numeric_limits<float>::max())
            return 0.0f;
        return static_cast<float>(power);
    }
    }
    return 0.0f;
}

std::optional<int> PositionOf(const KnobValueScale &s, float value)
{
    const auto position = UnclampedPositionOf(s, value);
    if (!position)
        return std::nullopt;
    return ClampToInt(*position, s.Min, s.Max);
}

std::optional<double> UnclampedPositionOf(const KnobValueScale &s, float value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double span = static_cast<double>(s.Max) - s.Min;
    double position = 0;
    switch (s.ValueMode)
    {
    case vmPosition:
        // vmPosition rounds half up: 24.5 becomes 25.
        position = std::floor(static_cast<double>(value) + 0.5);
        break;
    case vmLinear:
    {
        const double range = static_cast<double>(s.ValueMax) - s.ValueMin;
        if (range == 0.0)
            return std::nullopt;
        // This inverts the linear case: in the example above, value 2.5 gives floor(25 + 0.5) =
        // 25.
        position = std::floor((value - static_cast<double>(s.ValueMin)) * span / range + 0.5 + s.Min);
        break;
    }
    case vmExponential:
    {
        const double exponents = static_cast<double>(s.ValueExponentMax) - s.ValueExponentMin;
        // log(value) / log(base) needs a positive value and a positive base other than 1, whose
        // logarithm is not zero.
        if (value <= 0.0f || s.ValueBase <= 0.0f || s.ValueBase == 1.0f || exponents == 0.0)
            return std::nullopt;
        const double exponent =
            std::log(static_cast<double>(value)) / std::log(static_cast<double>(s.ValueBase));
        position = std::floor((exponent - s.ValueExponentMin) * span / exponents + 0.5 + s.Min);
        break;
    }
    }
    // An infinite result is passed on and PositionOf's clamp handles it; only NaN is refused.
    if (std::isnan(position))
        return std::nullopt;
    return position;
}

int ClampPosition(long long position, int min, int max)
{
    if (min > max)
        return min;
    return static_cast<int>(std::clamp<long long>(position, min, max));
}

int SolveAngle(int position, int min, int max, int minAngle, int maxAngle)
{
    if (max == min)
        return minAngle;
    // 64-bit arithmetic keeps the product from overflowing int, and the division truncates toward
    // zero. Example: position 50 on 0..100 with angles 450..3150 gives 450 + 50 * 2700 / 100 =
    // 1800.
    const std::int64_t step = (static_cast<std::int64_t>(position) - min) *
                              (static_cast<std::int64_t>(maxAngle) - minAngle) /
                              (static_cast<std::int64_t>(max) - min);
    return static_cast<int>(minAngle + step);
}

std::optional<int> SolvePosition(float angle, int min, int max, int minAngle, int maxAngle)
{
    if (maxAngle == minAngle)
        return std::nullopt;
    // This inverts SolveAngle: on the same scale, angle 1800 gives floor(1350 * 100 / 2700 + 0.5)
    // = 50.
    const double position = std::floor((static_cast<double>(angle) - minAngle) *
                                           (static_cast<double>(max) - min) / (maxAngle - minAngle) +
                                       min + 0.5);
    if (!std::isfinite(position))
        return std::nullopt;
    return ClampToInt(position, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::optional<float> MouseAngle(float dx, float dy)
{
    if (dx == 0.0f)
    {
        if (dy > 0.0f)
            return 1800.0f;
        return std::nullopt;
    }
    // atan covers only a half-turn, so the sign of dx chooses the offset: (1, 0) gives 900, (-1,
    // 0) gives 2700, and (1, 1) gives 450 + 900 = 1350.
    float a = std::atan(dy / dx) * 1800.0f / std::numbers::pi_v<float>;
    a += dx > 0.0f ? 900.0f : 2700.0f;
    return a;
}

int PointerRadius(int faceHeight, int pointerHeight, int borderWidth)
{
    // Integer division truncates: face 64, pointer 5 and border 2 give 59 / 2 - 2 = 27.
    return (faceHeight - pointerHeight) / 2 - borderWidth;
}

QPoint PointerPoint(int angle, int r, int cx, int cy, int height, bool round)
{
    return PointerPoint(static_cast<double>(angle), r, cx, cy, height, round);
}

QPoint PointerPoint(double angle, int r, int cx, int cy, int height, bool round)
{
    // Angle 900 maps to theta 0, the +x direction. cy counts from the bottom and y is flipped into
    // screen rows, so angle 1800 gives (cx, height - cy - r), straight up.
    const double theta = (angle - 900.0) * std::numbers::pi / 1800.0;
    const double x = std::cos(theta) * r + cx;
    const double y = height - (std::sin(theta) * r + cy);
    if (round)
        return QPoint(static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)));
    return QPoint(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)));
}

} // namespace KnobScale
