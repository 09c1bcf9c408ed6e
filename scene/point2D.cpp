/*
 * Plane-geometry helpers: angle wrapping into (-pi, pi] or [0, 2*pi), and keeping a point's
 * Cartesian and polar forms in step. Set and UpdatePolar derive angle and distance from x and y;
 * Rotate goes the other way, shifting the angle and rebuilding x and y through UpdateCartesian.
 */
#include "scene/point2D.h"

#include <cmath>
#include <numbers>

int Sign(float value)
{
    if (value > 0.0f)
        return 1;
    if (value == 0.0f)
        return 0;
    return -1; // below zero, or unordered
}

float WrapAngle(float angle)
{
    constexpr float pi = std::numbers::pi_v<float>;
    if (angle <= -pi)
        return angle + 2.0f * pi;
    if (angle > pi)
        return angle - 2.0f * pi;
    return angle;
}

float PositiveAngle(float angle)
{
    constexpr double turn = 2.0 * std::numbers::pi;
    if (angle >= 0.0f && angle < static_cast<float>(turn))
        return angle;
    // fmod in double keeps the sign of the angle, so a negative remainder is moved up by one turn.
    double a = std::fmod(static_cast<double>(angle), turn);
    if (a < 0.0)
        a += turn;
    const float result = static_cast<float>(a);
    // Rounding to single precision can reach a whole turn, which is the direction 0.
    return result < static_cast<float>(turn) ? result : 0.0f;
}

void point2D::Set(float px, float py)
{
    x = px;
    y = py;
    UpdatePolar();
}

void point2D::UpdatePolar()
{
    const float sumOfSquares = x * x + y * y;
    distance = std::sqrt(sumOfSquares);
    if (x != 0.0f)
    {
        const float quotient = y / x;
        double a = std::atan(static_cast<double>(quotient));
        // atan of y/x lies in (-pi/2, pi/2); for x < 0 it is moved by pi. For example (-1, 1)
        // gives -pi/4 + pi = 3pi/4.
        if (x < 0.0f && y >= 0.0f)
            a += std::numbers::pi;
        else if (x < 0.0f && y < 0.0f)
            a -= std::numbers::pi;
        angle = static_cast<float>(a);
    }
    else
    {
        // On the y axis: pi/2 above, -pi/2 below, 0 at the origin.
        angle = static_cast<float>(Sign(y) * std::numbers::pi / 2.0);
    }
}

void point2D::UpdateCartesian()
{
    x = std::cos(angle) * distance;
    y = std::sin(angle) * distance;
}

void point2D::Rotate(float offset)
{
    angle = WrapAngle(angle + offset);
    UpdateCartesian();
}
