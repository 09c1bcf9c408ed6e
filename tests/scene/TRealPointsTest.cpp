// The real room's points: hit tests and drag rules of the loudspeakers and the sweet spot.

#include "tests/scene/RealRoomFixture.h"

#include <algorithm>
#include <vector>

namespace
{

using TRealLoudSpeakerTest = RealRoomFixture;

TEST_F(TRealLoudSpeakerTest, HitRadiusIsTenPixelsButAtLeastTenCentimetres)
{
    PlaceLoudspeaker(0, 2.0f, 2.0f);
    // At 56.8 pixels per metre, 10 pixels are 0.176 m, so 2.175 is inside and 2.177 outside.
    ASSERT_FLOAT_EQ(room.scale, 56.8f);
    EXPECT_TRUE(Speaker(0).HitTest(2.175f, 2.0f));
    EXPECT_FALSE(Speaker(0).HitTest(2.177f, 2.0f));
    // At 200 pixels per metre, 10 pixels are only 0.05 m, so the 0.1 m minimum decides: 2.099 hits
    // and 2.101 misses.
    room.scale = 200.0f;
    EXPECT_TRUE(Speaker(0).HitTest(2.0f, 2.099f));
    EXPECT_FALSE(Speaker(0).HitTest(2.0f, 2.101f));
}

TEST_F(TRealLoudSpeakerTest, ABoundLoudspeakerStaysInItsSectorAndBand)
{
    // Walls and spot are placed in Fixed, then the switch to Custom binds the loudspeakers,
    // putting loudspeaker 2 on the 2 m radius.
    room.SetSetupType(TRealRoom::Fixed);
    SetWalls({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Spot().Set(5.0f, 5.0f);
    Spot().radius = 2.0f;
    room.SetSetupType(TRealRoom::Custom);
    const auto [reference, distance] = Polar(Speaker(2));
    ASSERT_NEAR(distance, 2.0f, 1e-5f);

    // With no grab offset the loudspeaker goes straight to the dragged point, within its limits.
    room.grabX = room.grabY = 0.0f;
    const float wide = reference + 40.0f * kDegree;
    Speaker(2).Drag(5.0f + 2.0f * std::cos(wide), 5.0f + 2.0f * std::sin(wide));
    // With six active the sector is pi/12, 15 degrees either side, so a 40-degree drag stops at
    // 15.
    EXPECT_NEAR(AngleBetween(Polar(Speaker(2)).first, reference + 15.0f * kDegree), 0.0f, 1e-5f);
    EXPECT_NEAR(Polar(Speaker(2)).second, 2.0f, 1e-5f);

    // Radius 2 gives a band of 2 / 4 = 0.5 m, so the distance can range only from 1.5 to 2.5 m.
    Speaker(2).Drag(5.0f, 5.0f);
    EXPECT_NEAR(Polar(Speaker(2)).second, 1.5f, 1e-5f) << "three quarters of the radius";
    Speaker(2).Drag(5.0f + 4.5f * std::cos(reference), 5.0f + 4.5f * std::sin(reference));
    EXPECT_NEAR(Polar(Speaker(2)).second, 2.5f, 1e-5f);

    const point2D before = Speaker(2);
    // (12, 5) lies beyond the 10 m walls.
    Speaker(2).Drag(12.0f, 5.0f);
    EXPECT_EQ(Speaker(2).x, before.x) << "outside the walls nothing moves";
    EXPECT_EQ(Speaker(2).y, before.y);
}

TEST_F(TRealLoudSpeakerTest, InItuAnActiveLoudspeakerMovesTheWholeArrangement)
{
    room.SetSetupType(TRealRoom::ITU51);
    const point2D spot = Spot();
    const point2D second = Speaker(1);
    // Loudspeaker 0 is active in ITU, so moving it shifts the spot and the other loudspeakers by
    // the same (0.5, -0.25).
    room.SetPointPosition(0, Speaker(0).x + 0.5f, Speaker(0).y - 0.25f);
    EXPECT_NEAR(Spot().x, spot.x + 0.5f, 1e-5f);
    EXPECT_NEAR(Spot().y, spot.y - 0.25f, 1e-5f);
    EXPECT_NEAR(Speaker(1).x, second.x + 0.5f, 1e-5f);
    EXPECT_NEAR(Speaker(1).reference.y, second.y - 0.25f, 1e-5f);
}

using TRealSweetSpotTest = RealRoomFixture;

TEST_F(TRealSweetSpotTest, TheAutomaticSweetSpotOnlyTurns)
{
    room.SetSetupType(TRealRoom::Fixed);
    room.SetAutoSweetSpot(true);
    room.SetViewport(300, 24);
    const point2D centre = Spot();
    // The centre no longer counts as a hit; only the arrowhead tip, arrowhead[2], grabs the spot,
    // and it grabs it as its handle.
    EXPECT_FALSE(Spot().HitTest(centre.x, centre.y));
    const float tipX = room.ColumnToX(Spot().arrowhead[2].x());
    const float tipY = room.RowToY(Spot().arrowhead[2].y());
    ASSERT_TRUE(Spot().HitTest(tipX, tipY));
    EXPECT_EQ(Spot().dragPart, TRealSweetSpot::Handle);
    room.MouseDown(room.ToColumn(tipX), room.ToRow(tipY), false);
    ASSERT_EQ(room.editMode, TRealRoom::Dragging);
    // The mouse goes 1 m right and 1 m up from the centre, so the heading becomes pi/4 while the
    // centre stays put.
    room.MouseMove(room.ToColumn(centre.x + 1.0f), room.ToRow(centre.y + 1.0f), false);
    EXPECT_NEAR(Spot().azimuth, kPi / 4.0f, 0.02f);
    EXPECT_EQ(Spot().x, centre.x);
}

TEST_F(TRealSweetSpotTest, TheHandleTurnsTowardTheMouseWithinOneTurn)
{
    Spot().Set(2.0f, 2.0f);
    Spot().dragPart = TRealSweetSpot::Handle;
    const struct
    {
        float dx, dy, azimuth;
    } cases[] = {{1, 0, 1.0f}, {0, -1, 3.0f * kPi / 2.0f}, {0, 1, kPi / 2.0f}, {-1, -1, 5.0f * kPi / 4.0f},
                 {1, -1, 7.0f * kPi / 4.0f}, {1, 1, kPi / 4.0f}};
    for (const auto &c : cases)
    {
        Spot().azimuth = 1.0f;
        Spot().Drag(2.0f + c.dx, 2.0f + c.dy);
        EXPECT_NEAR(Spot().azimuth, c.azimuth, 1e-6f) << c.dx << ", " << c.dy;
    }
}

TEST_F(TRealSweetSpotTest, AnItuRingDragScalesAndTurnsTheArrangementAndTheListener)
{
    room.SetSetupType(TRealRoom::ITU51);
    Spot().radius = 1.0f;
    // The second switch to ITU arranges the loudspeakers on the 1 m ring set just before it.
    room.SetSetupType(TRealRoom::ITU51);
    std::array<std::pair<float, float>, 5> before{};
    for (int k = 0; k < 5; ++k)
        before[k] = Polar(Speaker(k));
    const point2D c = Spot();
    Spot().dragPart = TRealSweetSpot::Ring;
    Spot().BeginDrag(c.x + 1.0f, c.y);
    const float turn = 10.0f * kDegree;
    // The ring grows from 1 m to 1.1 m and turns 10 degrees counter-clockwise, so every distance
    // is multiplied by 1.1 and every angle, including the heading, turns by 10 degrees.
    Spot().Drag(c.x + 1.1f * std::cos(turn), c.y + 1.1f * std::sin(turn));
    EXPECT_NEAR(Spot().radius, 1.1f, 1e-5f);
    EXPECT_NEAR(Spot().azimuth, kPi / 2.0f + turn, 1e-5f);
    for (int k = 0; k < 5; ++k)
    {
        const auto [angle, distance] = Polar(Speaker(k));
        EXPECT_NEAR(distance, before[k].second * 1.1f, 1e-5f) << k;
        EXPECT_NEAR(AngleBetween(angle, before[k].first + turn), 0.0f, 1e-5f) << k;
        EXPECT_NEAR(Polar(Speaker(k).reference).second, 1.1f, 1e-5f) << k;
    }
    // The grab point moves to the last mouse position, so the next step is measured from there.
    EXPECT_EQ(room.grabX, c.x + 1.1f * std::cos(turn));
}

TEST_F(TRealSweetSpotTest, ItuRingDragsAcrossTheSeamKeepTheHeadingWithinOneTurn)
{
    room.SetSetupType(TRealRoom::ITU51);
    const point2D c = Spot();
    Spot().dragPart = TRealSweetSpot::Ring;
    Spot().BeginDrag(c.x + Spot().radius, c.y);
    // Three turns clockwise, then four counter-clockwise, in 30-degree steps.
    float swept = 0.0f;
    for (int step = 0; step < 7 * 12; ++step)
    {
        // 36 steps of -30 degrees make three clockwise turns and the remaining 48 steps of +30
        // make four counter-clockwise turns, so swept ends one full turn up.
        swept += (step < 36 ? -30.0f : 30.0f) * kDegree;
        Spot().Drag(c.x + Spot().radius * std::cos(swept), c.y + Spot().radius * std::sin(swept));
        ASSERT_GE(Spot().azimuth, 0.0f) << step;
        ASSERT_LT(Spot().azimuth, 2.0f * kPi) << step;
    }
    // The comparison goes through AngleBetween because swept runs past a turn while the heading
    // stays within one.
    EXPECT_NEAR(AngleBetween(Spot().azimuth, kPi / 2.0f + swept), 0.0f, 1e-4f);
    // Arranged again, the loudspeakers stand at the ITU angles about the heading.
    room.ArrangeITU();
    std::vector<float> offsets;
    for (int k = 0; k < 6; ++k)
        if (Speaker(k).active)
            offsets.push_back(AngleBetween(Polar(Speaker(k)).first, Spot().azimuth) / kDegree);
    std::sort(offsets.begin(), offsets.end());
    const float itu[] = {-110.0f, -30.0f, 0.0f, 30.0f, 110.0f};
    ASSERT_EQ(offsets.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(offsets[k], itu[k], 0.01f) << k;
}

TEST_F(TRealSweetSpotTest, ARingDragThroughAWallIsRefusedAsAWhole)
{
    SetWalls({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    Spot().Set(2.5f, 2.5f);
    Spot().radius = 1.0f;
    room.SetSetupType(TRealRoom::Custom);
    const point2D first = Speaker(0);
    Spot().dragPart = TRealSweetSpot::Ring;
    Spot().BeginDrag(3.5f, 2.5f);
    // A radius of 3.2 m would put the ring's loudspeakers beyond the wall at x = 5, so nothing
    // changes, not even the grab point.
    Spot().Drag(5.7f, 2.5f);
    EXPECT_EQ(Spot().radius, 1.0f);
    EXPECT_EQ(Speaker(0).x, first.x);
    EXPECT_EQ(room.grabX, 3.5f) << "the next step starts from the last accepted point";
    // Measured from the kept grab point 3.5, the point 4.5 gives radius 2, and the band divisor
    // follows with 4, a 0.5 m band.
    Spot().Drag(4.5f, 2.5f);
    EXPECT_FLOAT_EQ(Spot().radius, 2.0f);
    EXPECT_FLOAT_EQ(room.bandDivisor, 4.0f);
}

TEST_F(TRealSweetSpotTest, ARingOfNoSizeOnlyTakesTheRadius)
{
    room.SetSetupType(TRealRoom::Fixed);
    Spot().radius = 0.0f;
    room.setupType = TRealRoom::Custom;
    room.bindLoudspeakers = true;
    const point2D first = Speaker(0);
    Spot().dragPart = TRealSweetSpot::Ring;
    // The drag starts on the centre of a ring of no size, so there is no old radius to scale the
    // loudspeakers by; only the radius changes and the references stay finite.
    Spot().BeginDrag(Spot().x, Spot().y);
    room.setupType = TRealRoom::Fixed; // no walls: everything is inside
    Spot().Drag(Spot().x + 0.75f, Spot().y);
    EXPECT_FLOAT_EQ(Spot().radius, 0.75f);
    EXPECT_EQ(Speaker(0).x, first.x);
    EXPECT_TRUE(std::isfinite(Speaker(0).reference.x));
}

TEST_F(TRealSweetSpotTest, MovingTheCentreTakesTheBoundLoudspeakersOrNothing)
{
    SetWalls({{0, 0}, {6, 0}, {6, 6}, {0, 6}});
    Spot().Set(3.0f, 3.0f);
    Spot().radius = 1.0f;
    room.SetSetupType(TRealRoom::Custom);
    const point2D first = Speaker(0);
    Spot().dragPart = TRealSweetSpot::Move;
    Spot().BeginDrag(3.0f, 3.0f);
    // The loudspeakers move by the same (1, 0.5) as the centre; loudspeaker 0's reference shows
    // the y part.
    Spot().Drag(4.0f, 3.5f);
    EXPECT_EQ(Spot().x, 4.0f);
    EXPECT_FLOAT_EQ(Speaker(0).x, first.x + 1.0f);
    EXPECT_FLOAT_EQ(Speaker(0).reference.y, first.y + 0.5f);
    Spot().Drag(5.5f, 3.0f); // the centre fits, the loudspeakers on its right would not
    // With radius 1, a loudspeaker right of (5.5, 3) would stand near 6.5, beyond the 6 m wall, so
    // the whole move is refused.
    EXPECT_EQ(Spot().x, 4.0f);
    EXPECT_FLOAT_EQ(Speaker(0).x, first.x + 1.0f);
}

} // namespace
