/*
 * Checks how the virtual sources place themselves: on fixed circles in the panning model and free
 * in the others, with the moved and speed-changed flags raised only on a real change, and an
 * azimuth measured from the listener's heading. The tests use the scene fixture directly and read
 * each source's position, circle, azimuth and distance after setting a model.
 */
#include "tests/scene/SceneFixture.h"

#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

using TVirtualSourceTest = SceneFixture;

TEST_F(TVirtualSourceTest, PanningOnlyHoldsTheSourcesOnTheirCircles)
{
    SetModel(TVirtualRoom::PanningOnly);
    EXPECT_EQ(Source(1).GetName(), "Source 1");
    EXPECT_EQ(Source(2).GetName(), "Source 2");
    EXPECT_TRUE(Source(1).IsOnCircle());
    // Both circles are centred at (2.5, 2.5) in the 5 m panning room: source 1 at (1.4898, 3.5102)
    // is 1.4286 m out at 135 degrees, and source 2 at (3.6112, 3.6112) is 1.5714 m out at 45
    // degrees.
    EXPECT_FLOAT_EQ(Source(1).GetCircleRadius(), 1.4285714f);
    EXPECT_FLOAT_EQ(Source(2).GetCircleRadius(), 1.5714286f);
    EXPECT_NEAR(Source(1).x, 1.4898f, 1e-4f);
    EXPECT_NEAR(Source(1).y, 3.5102f, 1e-4f);
    EXPECT_NEAR(Source(2).x, 3.6112f, 1e-4f);
    EXPECT_NEAR(Source(2).y, 3.6112f, 1e-4f);

    // Any point goes radially onto the circle; the centre itself to the circle's right.
    Source(1).SetPosition(2.5f, 0.5f);
    // (2.5, 0.5) lies straight below the centre, so it lands at y = 2.5 − 1.4286.
    EXPECT_NEAR(Source(1).x, 2.5f, 1e-5f);
    EXPECT_NEAR(Source(1).y, 2.5f - 1.4285714f, 1e-5f);
    Source(1).SetPosition(2.5f, 2.5f);
    EXPECT_FLOAT_EQ(Source(1).x, 2.5f + 1.4285714f);
    EXPECT_FLOAT_EQ(Source(1).y, 2.5f);

    // In the other models the sources are free again.
    SetModel(TVirtualRoom::FreeField);
    EXPECT_FALSE(Source(1).IsOnCircle());
    // In the free-field room source 1 sits a quarter of the way across and three quarters of the
    // way up.
    EXPECT_FLOAT_EQ(Source(1).x, 194.0f / 4.0f);
    EXPECT_FLOAT_EQ(Source(1).y, 194.0f * 3.0f / 4.0f);
}

TEST_F(TVirtualSourceTest, SettingTheSamePositionChangesNothing)
{
    SetModel(TVirtualRoom::PanningOnly);
    room->UpdateDevice(); // takes the moved flags
    const point2D handle(Stereo().x, Stereo().y);
    // Setting the position it already has must raise no moved flag and leave the stereo handle
    // where it was.
    Source(2).SetPosition(Source(2).x, Source(2).y);
    EXPECT_FALSE(Source(2).IsMoved());
    EXPECT_EQ(Stereo().x, handle.x);
    EXPECT_EQ(Stereo().y, handle.y);
}

TEST_F(TVirtualSourceTest, AzimuthIsSeenFromTheListenerWithAheadAtHalfPi)
{
    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f);
    const struct
    {
        // The expected azimuths follow atan2(dy, dx) − heading + π/2, wrapped into (−π, π]:
        // heading 0 with the source at +x gives 0 − 0 + π/2.
        float heading, dx, dy, azimuth;
    } cases[] = {
        {kPi / 2.0f, 0.0f, 1.0f, kPi / 2.0f},   // ahead
        {kPi / 2.0f, 1.0f, 0.0f, 0.0f},         // right
        {kPi / 2.0f, 0.0f, -1.0f, -kPi / 2.0f}, // behind
        {kPi / 2.0f, -1.0f, 0.0f, kPi},         // left: pi, not -pi
        {0.0f, 1.0f, 0.0f, kPi / 2.0f},         // facing +x, source ahead of it
        {kPi, 0.0f, 1.0f, 0.0f},                // facing -x, source to its right
    };
    for (const auto &c : cases)
    {
        Listener().SetHeading(c.heading);
        Source(1).SetPosition(Listener().x + c.dx, Listener().y + c.dy);
        EXPECT_NEAR(Source(1).GetAzimuth(), c.azimuth, 1e-5f) << c.heading << " " << c.dx << " " << c.dy;
        // The offsets are all of unit length, so the distance is 1 in every case.
        EXPECT_NEAR(Source(1).GetDistance(), 1.0f, 1e-5f);
    }
}

TEST_F(TVirtualSourceTest, OnlyAChangedSpeedIsFlagged)
{
    // Setting the speed a fresh source already has, 0, raises no flag.
    Source(1).SetSpeed(0.0f);
    EXPECT_FALSE(Source(1).IsSpeedChanged());
    Source(1).SetSpeed(0.3f);
    EXPECT_TRUE(Source(1).IsSpeedChanged());
}

} // namespace
