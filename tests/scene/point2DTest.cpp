/*
 * Checks that point2D keeps its angle and distance in step with x and y after construction and
 * Rotate. It also pins the edge cases of Sign and WrapAngle, and checks that a listener2D sharing
 * a virtual point2D base sees one position.
 */
#include "scene/point2D.h"

#include "scene/listener2D.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;

struct PolarCase
{
    float x, y, angle, distance;
};

TEST(point2D, PolarFormFollowsEveryAssignment)
{
    const PolarCase cases[] = {
        {-3.0f, 0.0f, pi, 3.0f},  // negative x axis gives +pi, not -pi
        {-3.0f, -0.0f, pi, 3.0f}, // -0.0 is not below zero
        {0.0f, -2.0f, -pi / 2, 2.0f},
        {0.0f, 2.0f, pi / 2, 2.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {-1.0f, -1.0f, -3.0f * pi / 4, std::sqrt(2.0f)},
        {-1.0f, 1.0f, 3.0f * pi / 4, std::sqrt(2.0f)},
        {3.0f, 4.0f, std::atan2(4.0f, 3.0f), 5.0f},
    };
    for (const auto &c : cases)
    {
        const point2D p(c.x, c.y);
        EXPECT_FLOAT_EQ(p.angle, c.angle) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.distance, c.distance) << c.x << "," << c.y;
        // Every angle lies in the half-open range (-pi, pi], so pi is kept and -pi never appears.
        EXPECT_GT(p.angle, -pi);
        EXPECT_LE(p.angle, pi);
    }
}

TEST(point2D, SignAndWrap)
{
    EXPECT_EQ(Sign(-0.0f), 0);
    EXPECT_EQ(Sign(1e-30f), 1);
    EXPECT_EQ(Sign(-5.0f), -1);
    EXPECT_EQ(Sign(std::numeric_limits<float>::quiet_NaN()), -1);
    EXPECT_FLOAT_EQ(WrapAngle(3.5f), 3.5f - 2 * pi);
    // -pi falls outside that range and becomes pi.
    EXPECT_FLOAT_EQ(WrapAngle(-pi), pi);
    EXPECT_FLOAT_EQ(WrapAngle(pi), pi);
    EXPECT_FLOAT_EQ(WrapAngle(-3.5f), -3.5f + 2 * pi);
}

TEST(point2D, RotateWrapsTheAngleAndKeepsTheDistance)
{
    // The start angle is about 3.1366; adding 0.5 gives 3.6366, past pi, so Rotate wraps it to
    // about -2.6466 and recomputes x and y from the unchanged distance.
    point2D p(-2.0f, 0.01f); // just below pi
    p.Rotate(0.5f);
    EXPECT_NEAR(p.angle, std::atan2(0.01f, -2.0f) + 0.5f - 2 * pi, 1e-6f);
    EXPECT_FLOAT_EQ(p.distance, std::sqrt(4.0001f));
    EXPECT_NEAR(p.x, std::cos(p.angle) * p.distance, 1e-6f);
    EXPECT_NEAR(p.y, std::sin(p.angle) * p.distance, 1e-6f);
}

// A scene object that is a listener and another view of the same position shares one point.
struct SharedPosition : listener2D, virtual point2D
{
};

TEST(listener2D, PositionIsOneSharedPoint)
{
    SharedPosition object;
    // The listener reads these values only if its point2D and this virtual base are one subobject.
    static_cast<point2D &>(object).Set(1.0f, 2.0f);
    const listener2D &listener = object;
    EXPECT_EQ(listener.x, 1.0f);
    EXPECT_EQ(listener.y, 2.0f);
    EXPECT_FLOAT_EQ(listener.distance, std::sqrt(5.0f));
}

} // namespace
