// The real room's model, view and mouse editing, without a dialog.

#include "shell/TGlobalSettings.h"
#include "tests/scene/RealRoomFixture.h"

#include <QColor>
#include <climits>

namespace
{

using TRealRoomTest = RealRoomFixture;

TEST_F(TRealRoomTest, WithdrawingStopsAtFourAndNoTypeButItuWithdrawsOrBinds)
{
    // Six start active, so withdrawing 5 leaves five; the second call on the now inactive
    // loudspeaker still succeeds.
    EXPECT_TRUE(room.Withdraw(5));
    EXPECT_TRUE(room.Withdraw(5)) << "an inactive loudspeaker answers yes while more than four are active";
    EXPECT_TRUE(room.Withdraw(4));
    EXPECT_EQ(room.GetActiveCount(), 4);
    // Four is the floor: no loudspeaker can be withdrawn there, active or not.
    EXPECT_FALSE(room.CanWithdraw(0));
    EXPECT_FALSE(room.Withdraw(0));
    EXPECT_FALSE(room.Withdraw(5)) << "refused at four, whatever the loudspeaker's state";
    EXPECT_EQ(room.GetActiveCount(), 4);
    EXPECT_TRUE(room.CanBind(5));
    // Binding brings the count back to five, and withdrawing becomes possible again.
    room.Bind(5);
    EXPECT_EQ(room.GetActiveCount(), 5);
    EXPECT_TRUE(room.CanWithdraw(0));

    // In ITU the set of active loudspeakers is fixed, so every CanWithdraw and CanBind answers no.
    room.SetSetupType(TRealRoom::ITU51);
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_FALSE(room.CanWithdraw(k)) << k;
        EXPECT_FALSE(room.CanBind(k)) << k;
    }
}

TEST_F(TRealRoomTest, ItuForcesFiveActiveFromAboveOrBelow)
{
    // ITU cuts the six active loudspeakers to five; index 5 is the one left out.
    room.SetSetupType(TRealRoom::ITU51);
    EXPECT_EQ(room.GetActiveCount(), 5);
    EXPECT_FALSE(room.IsActive(5));

    TRealRoom four(nullptr, 3);
    four.SetSetupType(TRealRoom::Fixed);
    // Withdrawing 1 and 2 leaves four, one fewer than ITU needs.
    ASSERT_TRUE(four.Withdraw(1));
    ASSERT_TRUE(four.Withdraw(2));
    four.SetSetupType(TRealRoom::ITU51);
    // From four, ITU binds index 1 back, the lower of the two withdrawn, and leaves 2 out.
    const bool expected[] = {true, true, false, true, true, true};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(four.IsActive(k), expected[k]) << k;
    // An ITU arrangement has no sector: the tolerance is 0.
    EXPECT_EQ(four.angleTolerance, 0.0f);
}

TEST_F(TRealRoomTest, ItuGivesTheLoudspeakerStraightAheadMinusThirtyDegrees)
{
    room.SetSetupType(TRealRoom::Fixed);
    Spot().Set(2.5f, 2.5f);
    Spot().radius = 1.0f;
    // Loudspeaker 1 exactly in the facing direction (pi/2), the others well away from it.
    PlaceLoudspeaker(0, 2.5f, 4.0f);
    const float others[] = {0.0f, 100.0f, 200.0f, 300.0f};
    for (int k = 1; k <= 4; ++k)
        PlaceLoudspeaker(k, 2.5f + std::cos(others[k - 1] * kDegree), 2.5f + std::sin(others[k - 1] * kDegree));
    room.SetSetupType(TRealRoom::ITU51);
    // Sorted counter-clockwise from just past ahead: 100, 200, 300, 0 degrees, then straight ahead.
    const float expected[] = {60.0f, -20.0f, 90.0f, 120.0f, -160.0f};
    for (int k = 0; k < 5; ++k)
    {
        const auto [angle, distance] = Polar(Speaker(k));
        EXPECT_NEAR(AngleBetween(angle, expected[k] * kDegree), 0.0f, 1e-5f) << k;
        EXPECT_NEAR(distance, 1.0f, 1e-5f) << k;
        // The reference follows the new position.
        EXPECT_EQ(Speaker(k).reference.x, Speaker(k).x);
    }
}

TEST_F(TRealRoomTest, ArrangeSpacesTheActiveEvenlyFromTheSmallestAngle)
{
    Spot().Set(3.0f, 3.0f);
    Spot().radius = 2.0f;
    const float angles[] = {10.0f, 200.0f, -170.0f, 95.0f, 30.0f, 0.0f};
    for (int k = 0; k < 6; ++k)
        PlaceLoudspeaker(k, 3.0f + std::cos(angles[k] * kDegree), 3.0f + std::sin(angles[k] * kDegree));
    // Loudspeaker 5 is withdrawn by setting the flag and the count directly, not through Withdraw.
    room.loudspeakers[5]->active = false;
    room.activeCount = 5;
    // The active loudspeakers are put on the 2 m radius.
    room.ArrangeCircle();
    // Sorted: -170 (3), -160 (2), 10 (1), 30 (5), 95 (4); 72 degrees apart from -170.
    const std::pair<int, float> placed[] = {{2, -170.0f}, {1, -98.0f}, {0, -26.0f}, {4, 46.0f}, {3, 118.0f}};
    for (const auto &[k, degrees] : placed)
    {
        const auto [angle, distance] = Polar(Speaker(k));
        EXPECT_NEAR(AngleBetween(angle, degrees * kDegree), 0.0f, 1e-5f) << k;
        EXPECT_NEAR(distance, 2.0f, 1e-5f) << k;
    }
    // Loudspeaker 5 was placed at 0 degrees, 1 m out, at (4, 3), and ArrangeCircle leaves it
    // there.
    EXPECT_NEAR(Speaker(5).x, 3.0f + 1.0f, 1e-6f) << "the withdrawn one stays";
}

TEST_F(TRealRoomTest, AutoSweetSpotOfAHexagonIsItsCentreWithTheSideAsRadius)
{
    room.SetSetupType(TRealRoom::Fixed);
    for (int k = 0; k < 6; ++k)
        PlaceLoudspeaker(k, 4.0f + 2.0f * std::cos(k * 60.0f * kDegree), 3.0f + 2.0f * std::sin(k * 60.0f * kDegree));
    room.SetAutoSweetSpot(true);
    EXPECT_NEAR(Spot().x, 4.0f, 1e-5f);
    EXPECT_NEAR(Spot().y, 3.0f, 1e-5f);
    EXPECT_NEAR(Spot().radius, 2.0f, 1e-5f);

    // A balanced pair beats an unbalanced longer one only when it is strictly longer.
    TRealRoom tilted(nullptr, 1);
    tilted.SetSetupType(TRealRoom::Fixed);
    // Withdrawing 4 and 5 leaves four loudspeakers on the corners of a 4 by 3 rectangle.
    ASSERT_TRUE(tilted.Withdraw(4));
    ASSERT_TRUE(tilted.Withdraw(5));
    const std::pair<float, float> square[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    for (int k = 0; k < 4; ++k)
        tilted.loudspeakers[k]->Set(square[k].first, square[k].second);
    tilted.SetAutoSweetSpot(true);
    EXPECT_NEAR(tilted.sweetSpot->x, 2.0f, 1e-6f); // the diagonal (1, 3): balanced and 5 m long
    EXPECT_NEAR(tilted.sweetSpot->y, 1.5f, 1e-6f);
    // Half of the 5 m diagonal.
    EXPECT_NEAR(tilted.sweetSpot->radius, 2.5f, 1e-6f);
}

TEST_F(TRealRoomTest, BandAndSectorFollowRadiusAndActiveCount)
{
    const struct
    {
        float radius;
        float band;
    } bands[] = {{2.0f, 0.5f}, {34.0f, 8.5f}, {40.0f, 8.5f}, {100.0f, 8.5f}};
    for (const auto &c : bands)
    {
        Spot().radius = c.radius;
        room.UpdateBandDivisor();
        // The band is a quarter of the radius up to 8.5 m: radius 2 gives 0.5 and radius 34 gives
        // 8.5, and 40 and 100 stay at 8.5.
        EXPECT_NEAR(c.radius / room.bandDivisor, c.band, 1e-5f) << c.radius;
    }
    // Six active give pi/12 (15 degrees), five give pi/20 (9 degrees), and four give none.
    EXPECT_NEAR(room.angleTolerance, kPi / 12.0f, 1e-7f);
    ASSERT_TRUE(room.Withdraw(0));
    EXPECT_NEAR(room.angleTolerance, kPi / 20.0f, 1e-7f);
    ASSERT_TRUE(room.Withdraw(1));
    EXPECT_EQ(room.angleTolerance, 0.0f);
}

TEST_F(TRealRoomTest, FitIntoTheWallsCapsTheRadiusAndSurvivesAnOutlineClosedOnItsStart)
{
    SetWalls({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The centre is 50 m from each wall, but the radius stops at 34, which is also where the band
    // reaches 8.5 m (34 / 4).
    room.FitSweetSpotToWalls();
    EXPECT_FLOAT_EQ(Spot().x, 50.0f);
    EXPECT_FLOAT_EQ(Spot().y, 50.0f);
    EXPECT_FLOAT_EQ(Spot().radius, 34.0f);

    // The last corner on the first: a closing edge of no length counts as the distance to it.
    SetWalls({{0, 0}, {4, 0}, {4, 3}, {0, 0}});
    // (2, 0.75) is 0.75 m from the bottom wall, 2 m from the right one and 0.75 / 1.25 = 0.6 m
    // from the diagonal y = 0.75 x.
    room.FitSweetSpotToWalls();
    EXPECT_FLOAT_EQ(Spot().x, 2.0f);
    EXPECT_FLOAT_EQ(Spot().y, 0.75f);
    EXPECT_NEAR(Spot().radius, 0.6f, 1e-6f); // the diagonal is nearest
    // Spreading must not divide by the zero-length closing edge; the first loudspeaker lands at 2
    // + 0.6.
    room.SpreadOnCircle();
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(std::isfinite(Speaker(k).x) && std::isfinite(Speaker(k).y)) << k;
    EXPECT_NEAR(Speaker(0).x, 2.6f, 1e-6f) << "the first one in the +x direction";
}

TEST_F(TRealRoomTest, PointInPolygonIsHalfOpen)
{
    const point2D rectangle[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {{2, 0, true}, {2, 3, false}, {0, 1.5f, true}, {4, 1.5f, false}, {2, 1.5f, true}, {5, 1, false}};
    for (const auto &c : cases)
        EXPECT_EQ(TRealRoom::PointInPolygon(c.x, c.y, rectangle, 4), c.inside) << c.x << ", " << c.y;

    EXPECT_FALSE(room.IsInside(1, 1)) << "Custom without walls: nothing is inside";
    // Fixed needs no walls, so any point counts as inside.
    room.setupType = TRealRoom::Fixed;
    EXPECT_TRUE(room.IsInside(1, 1));
}

TEST_F(TRealRoomTest, ClearKeepsTheLoudspeakersAndSettingsAndDeleteShiftsTheObstacles)
{
    SetWalls({{0, 0}, {6, 0}, {6, 5}, {0, 5}});
    for (int i = 0; i < 3; ++i)
    {
        // Obstacle i gets 3 + i corners with x = 10 i + j, so each corner shows which slot it came
        // from.
        room.obstaclePointCount[i] = 3 + i;
        for (int j = 0; j < 3 + i; ++j)
            room.obstacles[i][j].Set(static_cast<float>(10 * i + j), 1.0f);
    }
    room.obstacleCount = 3;
    // The later obstacles move down a slot with their counts: old 1 (4 corners, x 10 to 13)
    // becomes 0 and old 2 (5 corners, x 20 to 24) becomes 1.
    room.DeleteObstacle(0);
    ASSERT_EQ(room.obstacleCount, 2);
    EXPECT_EQ(room.obstaclePointCount[0], 4);
    EXPECT_EQ(room.obstaclePointCount[1], 5);
    EXPECT_EQ(room.obstacles[0][3].x, 13.0f);
    EXPECT_EQ(room.obstacles[1][4].x, 24.0f);

    room.SetSetupType(TRealRoom::Fixed);
    room.SetSubwoofer(true);
    room.SetCutoffFreq(90.0f);
    const point2D speaker = Speaker(2);
    const point2D spot = Spot();
    // Clear removes only walls and obstacles; the loudspeakers, sweet spot, setup type, subwoofer
    // and cutoff stay.
    room.Clear();
    EXPECT_EQ(room.editMode, TRealRoom::Empty);
    EXPECT_EQ(room.wallCount, 0);
    EXPECT_EQ(room.obstacleCount, 0);
    EXPECT_EQ(Speaker(2).x, speaker.x);
    EXPECT_EQ(Spot().y, spot.y);
    EXPECT_EQ(room.setupType, TRealRoom::Fixed);
    EXPECT_TRUE(room.subwoofer);
    EXPECT_EQ(room.cutoffFreq, 90.0f);
}

TEST_F(TRealRoomTest, SwapExchangesPlacesAndFlagsButNotNumbers)
{
    room.SetSetupType(TRealRoom::Fixed);
    PlaceLoudspeaker(0, 1, 1);
    PlaceLoudspeaker(3, 4, 2);
    ASSERT_TRUE(room.Withdraw(3));
    // Position, reference and active flag swap, but the number stays with the slot, so slot 0 is
    // still loudspeaker 1 and the count stays five.
    room.SwapLoudspeakers(0, 3);
    EXPECT_EQ(Speaker(0).x, 4.0f);
    EXPECT_FALSE(Speaker(0).active);
    EXPECT_EQ(Speaker(3).reference.x, 1.0f);
    EXPECT_TRUE(Speaker(3).active);
    EXPECT_EQ(Speaker(0).number, 1);
    EXPECT_EQ(room.GetActiveCount(), 5);
}

TEST_F(TRealRoomTest, ViewConversionsClampAndSaturate)
{
    room.SetViewport(400, 24);
    // At 76.8 pixels per metre; after the ZoomOut below, 192 × 2 = 384 pixels span the same width
    // that 76.8 × 5 does here.
    EXPECT_FLOAT_EQ(room.scale, 76.8f);
    // x = 0 falls at column 15, and y = 0 at row 384, the bottom, because rows grow downward.
    EXPECT_EQ(room.ToColumn(0.0f), 15);
    EXPECT_EQ(room.ToRow(0.0f), 384);
    // A column left of the view converts like the left edge, and one right of it like column 399;
    // rows behave the same way.
    EXPECT_EQ(room.ColumnToX(-40), room.viewOffsetX);
    EXPECT_EQ(room.ColumnToX(5000), room.ColumnToX(399));
    EXPECT_EQ(room.RowToY(5000), room.viewOffsetY);
    EXPECT_EQ(room.RowToY(INT_MIN), room.RowToY(0));
    // Distances too large for an int saturate at INT_MAX or INT_MIN; for rows the sign flips, so
    // -1e30 gives INT_MAX.
    EXPECT_EQ(room.ToColumn(1e30f), INT_MAX);
    EXPECT_EQ(room.ToColumn(-1e30f), INT_MIN);
    EXPECT_EQ(room.ToRow(-1e30f), INT_MAX);

    const struct
    {
        float before, after;
    } zoomIn[] = {{5.0f, 4.0f}, {2.0f, 1.0f}, {1.5f, 1.0f}, {1.0f, 1.0f}};
    for (const auto &c : zoomIn)
    {
        room.viewSize = c.before;
        room.ZoomIn();
        EXPECT_EQ(room.viewSize, c.after) << c.before;
    }
    room.ZoomOut();
    EXPECT_EQ(room.viewSize, 2.0f);
    EXPECT_FLOAT_EQ(room.scale, 192.0f);
    room.viewOffsetX = 0.5f;
    room.PanLeft();
    // Panning left stops at 0.
    EXPECT_EQ(room.viewOffsetX, 0.0f);
    room.PanUp();
    room.PanUp();
    room.PanDown();
    EXPECT_EQ(room.viewOffsetY, 1.0f);
}

TEST_F(TRealRoomTest, RulerStepIsAWholeNumberOfDisplayUnits)
{
    TGlobalSettings global;
    // The settings are published through the global pointer and withdrawn at the end, so later
    // tests never see the local object.
    settingsGlobal = &global;
    room.viewSize = 10.0f;
    // A 10 m view gets 2 m steps in metres.
    EXPECT_EQ(room.RulerStep(), 2.0f);
    global.distanceUnits = 1;
    EXPECT_EQ(room.RulerStep(), TGlobalSettings::FeetToMeters(4.0f)); // 32.8 ft across
    settingsGlobal = nullptr;
}

// Mouse editing in pixels of a 272-pixel view of 4 m: 64 pixels to the metre, exact in floats.
class TRealRoomEditing : public RealRoomFixture
{
protected:
    TRealRoomEditing()
    {
        // viewSize is set before SetViewport, which then works out the 64 pixels per metre.
        room.viewSize = 4.0f;
        room.SetViewport(272, 24);
    }

    void Press(float x, float y, bool doubleClick = false) { room.MouseDown(room.ToColumn(x), room.ToRow(y), doubleClick); }
    std::uint8_t Move(float x, float y, bool shift = false) { return room.MouseMove(room.ToColumn(x), room.ToRow(y), shift); }

    // Presses each corner, closing with a double press on the last.
    void DrawOutline(std::initializer_list<std::pair<float, float>> corners)
    {
        for (const auto &[x, y] : corners)
        {
            // The move updates the corner that follows the mouse, and the press then fixes it.
            Move(x, y);
            Press(x, y);
        }
        // The double press repeats the last corner, which closes the outline.
        Press(std::data(corners)[corners.size() - 1].first, std::data(corners)[corners.size() - 1].second, true);
    }

    QColor Pixel(float x, float y, int dx = 0) const
    {
        return room.ScreenImage().pixelColor(room.ToColumn(x) + dx, room.ToRow(y));
    }
};

TEST_F(TRealRoomEditing, DrawingTheWallsOfACustomRoomFitsAndSpreadsTheLoudspeakers)
{
    // Before its walls exist the plan shows no points, only how to draw the walls (white text).
    const auto plainPlan = [this]
    {
        const QImage &plan = room.ScreenImage();
        // Scans the plan area, leaving out the ruler strip along the left side and the one along
        // the bottom.
        for (int row = 0; row < room.viewPixels - TRealRoom::kRuler; ++row)
            for (int column = TRealRoom::kRuler; column < room.viewPixels; ++column)
                if (plan.pixelColor(column, row) != QColor(0, 0, 0))
                    return false;
        return true;
    };
    room.Compose();
    EXPECT_FALSE(plainPlan());

    // In a Custom room without walls the cursor is a cross, ready to draw.
    EXPECT_EQ(Move(1, 1), TRealRoom::CursorCross);
    Press(0.5f, 0.5f);
    EXPECT_EQ(room.editMode, TRealRoom::DrawingWalls);
    EXPECT_TRUE(plainPlan()) << "drawing, the hint is gone";
    // The first press creates two wall entries at once.
    EXPECT_EQ(room.wallCount, 2);
    DrawOutline({{3.5f, 0.5f}, {3.5f, 3.0f}, {0.5f, 3.0f}});
    EXPECT_EQ(room.editMode, TRealRoom::Ready);
    ASSERT_EQ(room.wallCount, 4);
    EXPECT_EQ(room.walls[3].x, 0.5f);
    EXPECT_EQ(room.walls[3].y, 3.0f);
    // The spot is the outline's centre, (2, 1.75); the radius, 1.25, is half the 2.5 m between the
    // nearer pair of walls.
    EXPECT_FLOAT_EQ(Spot().x, 2.0f);
    EXPECT_FLOAT_EQ(Spot().y, 1.75f);
    EXPECT_FLOAT_EQ(Spot().radius, 1.25f);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(Polar(Speaker(k)).second, 1.25f, 1e-5f) << k;

    // The plan: red inside the walls, black outside, green loudspeakers, blue rulers.
    EXPECT_EQ(Pixel(2.0f, 2.9f), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(3.8f, 3.8f), QColor(0, 0, 0));
    // Seven pixels right of the loudspeaker's centre lies on its green mark.
    EXPECT_EQ(Pixel(Speaker(0).x, Speaker(0).y, 7), QColor(0, 128, 0));
    EXPECT_EQ(room.ScreenImage().pixelColor(5, 100), QColor(0, 0, 134));
}

TEST_F(TRealRoomEditing, ADoubleClickAfterOneCornerDoesNotClose)
{
    Press(0.5f, 0.5f);
    Move(2, 1);
    Press(2, 1);
    // With only one corner laid, the double press adds corners instead of closing: four entries,
    // and still drawing.
    Press(2, 1, true);
    EXPECT_EQ(room.editMode, TRealRoom::DrawingWalls);
    EXPECT_EQ(room.wallCount, 4);
    EXPECT_TRUE(room.CanUndo());
    // Two undos take back the last two entries; the third removes the start and empties the room.
    room.Undo();
    room.Undo();
    EXPECT_EQ(room.wallCount, 2);
    room.Undo();
    EXPECT_EQ(room.editMode, TRealRoom::Empty);
    EXPECT_EQ(room.wallCount, 0);
}

TEST_F(TRealRoomEditing, ShiftSnapsToVerticalFromFortyFiveDegrees)
{
    Press(1, 1);
    // A 1 by 1 step is exactly 45 degrees and snaps vertical; 1.5 across by 1 up snaps horizontal.
    Move(2, 2, true);
    EXPECT_EQ(room.walls[1].x, 1.0f) << "exactly 45 degrees: vertical";
    EXPECT_EQ(room.walls[1].y, 2.0f);
    Move(2.5f, 2, true);
    EXPECT_EQ(room.walls[1].y, 1.0f) << "flatter: horizontal";
    EXPECT_EQ(room.walls[1].x, 2.5f);
}

TEST_F(TRealRoomEditing, TheHundredthObstacleIsTheLast)
{
    SetWalls({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // The 99 obstacles lie far outside the 4 m walls, at x = 50, so none is hit in the test area.
    for (int i = 0; i < 99; ++i)
    {
        room.obstaclePointCount[i] = 3;
        for (int j = 0; j < 3; ++j)
            room.obstacles[i][j].Set(50.0f + static_cast<float>(j), static_cast<float>(i));
    }
    room.obstacleCount = 99;
    room.SetSetupType(TRealRoom::Fixed);
    // The loudspeakers at x = 3.5 and the spot at (3.5, 3.6) keep the points clear of the presses
    // at x 1 to 2.
    for (int k = 0; k < 6; ++k)
        PlaceLoudspeaker(k, 3.5f, 0.3f + 0.5f * static_cast<float>(k));
    Spot().Set(3.5f, 3.6f);

    DrawOutline({{1, 1}, {2, 1}, {2, 2}});
    EXPECT_EQ(room.obstacleCount, 100);
    EXPECT_EQ(room.obstaclePointCount[99], 3);
    EXPECT_EQ(room.editMode, TRealRoom::Ready);
    // (1.8, 1.2) lies inside the new triangle (1, 1), (2, 1), (2, 2), so it belongs to obstacle
    // 99.
    EXPECT_EQ(room.ObstacleAt(room.ToColumn(1.8f), room.ToRow(1.2f)), 99);
    EXPECT_EQ(Pixel(1.8f, 1.2f), QColor(0, 0, 0)) << "obstacles are black on the red room";

    // At 100 obstacles a press inside the room starts no new one.
    Press(1, 3);
    EXPECT_EQ(room.obstacleCount, 100);
    EXPECT_EQ(room.editMode, TRealRoom::Ready);
}

TEST_F(TRealRoomEditing, ObstacleDrawingUndoesAndPointsDragInFixedRooms)
{
    room.SetSetupType(TRealRoom::Fixed);
    PlaceLoudspeaker(0, 1, 1);
    for (int k = 1; k < 6; ++k)
        PlaceLoudspeaker(k, 3.5f, 0.5f * static_cast<float>(k));
    room.Compose();
    // (1.05, 1) is 0.05 m from loudspeaker 0, within its hit radius of 10 / 64 m.
    EXPECT_EQ(Move(1.05f, 1), TRealRoom::CursorHand);
    Press(1.05f, 1);
    EXPECT_EQ(room.editMode, TRealRoom::Dragging);
    EXPECT_EQ(room.dragged, &Speaker(0));
    EXPECT_EQ(Move(2.05f, 1.5f), TRealRoom::CursorHand);
    EXPECT_FLOAT_EQ(Speaker(0).x, 2.0f) << "the grab offset is kept";
    EXPECT_FLOAT_EQ(Speaker(0).y, 1.5f);
    room.EndDrag();
    // Without walls the room goes back to Empty rather than Ready.
    EXPECT_EQ(room.editMode, TRealRoom::Empty);
    EXPECT_EQ(room.dragged, nullptr);

    SetWalls({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Inside the walls and on no point, a press starts an obstacle.
    Press(0.5f, 3);
    EXPECT_EQ(room.editMode, TRealRoom::DrawingObstacle);
    EXPECT_EQ(room.obstacleCount, 1);
    EXPECT_TRUE(room.CanUndo());
    room.Undo();
    EXPECT_EQ(room.editMode, TRealRoom::Ready);
    EXPECT_EQ(room.obstacleCount, 0);
}

TEST_F(TRealRoomEditing, CopiesTakeTheModelButNotTheViewOrADrag)
{
    room.SetSetupType(TRealRoom::Fixed);
    PlaceLoudspeaker(0, 1, 1);
    room.Compose();
    Press(1, 1);
    ASSERT_EQ(room.editMode, TRealRoom::Dragging);

    TRealRoom copy(nullptr, 99);
    copy.viewSize = 9.0f;
    // Only the model is copied: the copy keeps its own 9 m view, and the drag stays with room.
    copy.CopyFrom(room);
    EXPECT_EQ(copy.editMode, TRealRoom::Empty) << "the drag stays with the room whose point is held";
    EXPECT_EQ(copy.dragged, nullptr);
    EXPECT_EQ(copy.viewSize, 9.0f);
    EXPECT_EQ(copy.setupType, TRealRoom::Fixed);
    EXPECT_EQ(copy.loudspeakers[0]->x, 1.0f);
    EXPECT_EQ(copy.sweetSpot->azimuth, Spot().azimuth);
    copy.MouseMove(10, 10, false); // no view and no drag: nothing to do, nothing to crash
}

} // namespace
