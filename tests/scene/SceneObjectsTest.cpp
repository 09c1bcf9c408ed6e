#include "tests/scene/SceneFixture.h"
#include "tests/scene/TestPattern.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

using SceneObjectsTest = SceneFixture;

TEST_F(SceneObjectsTest, DerivedColours)
{
    // The listener's magenta: its luminance is below 0.5, so it keeps its shade; the inverse
    // colours come from its complement 0x00FF00.
    Listener().SetColour(0xFF00FF);
    EXPECT_EQ(Listener().GetColour(), 0xFF00FF);
    EXPECT_EQ(Listener().GetShadeColour(), 0xFF00FF);
    EXPECT_EQ(Listener().GetHighlightColour(), 0xFF56FF);
    EXPECT_EQ(Listener().GetInverseShadeColour(), 0x00E900);
    // The handle's grey keeps its shade too; its highlight is the grey of luminance 0.75.
    Stereo().SetColour(0x7F7F7F);
    EXPECT_EQ(Stereo().GetShadeColour(), 0x7F7F7F);
    EXPECT_EQ(Stereo().GetHighlightColour(), 0xBFBFBF);
}

TEST_F(SceneObjectsTest, AForceAgainstAWallStopsThereAndBouncesBack)
{
    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f);
    TVirtualSource &s = Source(1);
    const float r = s.GetGrabRadius();
    s.SetPosition(8.0f - r - 0.001f, 3.0f);
    s.SetExternalForceX(400.0f);
    int bounces = 0;
    for (int i = 0; i < 10; ++i)
    {
        // The velocity the step moves with: friction first, then the force.
        float v = s.GetVelocityX();
        if (v != 0.0f)
            v = 25.0f * 0.01f >= std::fabs(v) ? 0.0f : v + 0.01f * (-25.0f * v / std::fabs(v));
        v += 0.01f * 400.0f;
        const float target = s.x + 0.01f * v;
        s.MotionStep();
        EXPECT_LE(s.x, 8.0f - r);
        if (target > 8.0f - r)
        {
            ++bounces;
            EXPECT_EQ(s.x, 8.0f - r);
            EXPECT_EQ(s.GetVelocityX(), -0.7f * v) << "step " << i;
        }
    }
    EXPECT_GT(bounces, 0);
    EXPECT_EQ(s.y, 3.0f);
}

TEST_F(SceneObjectsTest, NoForceOrPointThatIsNotFiniteLosesAnObject)
{
    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f);
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float huge = std::numeric_limits<float>::max();
    const struct
    {
        const char *what;
        float joystick;
        float external;
    } cases[] = {
        {"an infinite push", inf, 0.0f},
        {"a push that is no number", 0.0f, nan},
        {"the largest pushes, adding up beyond single precision", huge, huge},
        {"opposite infinities", inf, -inf},
    };
    for (TVirtualObject *object :
         {static_cast<TVirtualObject *>(&Source(1)), static_cast<TVirtualObject *>(&Listener())})
        for (const auto &c : cases)
        {
            SCOPED_TRACE(object->GetName() + ": " + c.what);
            object->SetPosition(4.0f, 3.0f);
            for (int step = 0; step < 50; ++step)
            {
                object->SetForce(c.joystick, -c.joystick);
                object->SetExternalForceX(c.external);
                object->SetExternalForceY(c.external);
                object->MotionStep();
                ASSERT_TRUE(std::isfinite(object->GetVelocityX()) && std::isfinite(object->GetVelocityY()));
                ASSERT_TRUE(std::isfinite(object->x) && std::isfinite(object->y)) << step;
            }
            object->SetForce(0.0f, 0.0f);
            object->SetExternalForceX(0.0f);
            object->SetExternalForceY(0.0f);
            // It still moves where it is put.
            object->SetPosition(2.0f, 2.5f);
            EXPECT_EQ(object->x, 2.0f);
            EXPECT_EQ(object->y, 2.5f);
        }
    // A point that is not finite is no place: the object stays.
    for (const auto &[px, py] : {std::pair{nan, 1.0f}, {1.0f, inf}, {-inf, -inf}})
    {
        Source(2).SetPosition(5.0f, 4.0f);
        Source(2).SetPosition(px, py);
        EXPECT_EQ(Source(2).x, 5.0f);
        EXPECT_EQ(Source(2).y, 4.0f);
        Source(2).MoveBy(px, py);
        EXPECT_EQ(Source(2).x, 5.0f);
    }
}

TEST_F(SceneObjectsTest, AnyFiniteSpinKeepsTheHeadingInRangeAndOneThatIsNotFiniteTurnsNothing)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualListener &l = Listener();
    l.SetHeading(kPi / 2.0f);
    l.TurnBy(0.25f);
    EXPECT_EQ(l.GetHeading(), kPi / 2.0f + 0.25f);
    l.TurnBy(kPi);
    EXPECT_FLOAT_EQ(l.GetHeading(), kPi / 2.0f + 0.25f - kPi);
    for (const float spin : {7.0f * kPi, -7.5f, 1e6f, -1e6f, 123456.7f, 3e38f, -3e38f})
    {
        l.TurnBy(spin);
        EXPECT_GT(l.GetHeading(), -kPi) << spin;
        EXPECT_LE(l.GetHeading(), kPi) << spin;
    }
    l.SetHeading(1.0f);
    l.TurnBy(4.0f * kPi + 0.5f); // two whole turns and a half radian
    EXPECT_NEAR(l.GetHeading(), 1.5f, 1e-5f);
    for (const float spin : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()})
    {
        l.TurnBy(spin);
        EXPECT_NEAR(l.GetHeading(), 1.5f, 1e-5f);
    }
}

TEST_F(SceneObjectsTest, FrictionStopsASlowObjectInOneStep)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualSource &s = Source(1);
    s.SetPosition(4.0f, 3.0f);
    // A push of 0.25 m/s (25 m/s^2 for one 10 ms step) is eaten by friction 25 in the next step.
    s.SetForce(25.0f, 0.0f);
    s.MotionStep();
    EXPECT_FLOAT_EQ(s.GetVelocityX(), 0.25f);
    s.SetForce(0.0f, 0.0f);
    s.MotionStep();
    EXPECT_EQ(s.GetVelocityX(), 0.0f);
    EXPECT_EQ(s.GetVelocityY(), 0.0f);
}

TEST_F(SceneObjectsTest, InARoomNarrowerThanTheClearanceTheUpperLimitWins)
{
    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 0.1f);
    TVirtualListener &l = Listener();
    const float r = l.GetGrabRadius();
    ASSERT_GT(2.0f * r, 0.1f);
    l.SetPosition(4.0f, 0.0f);
    EXPECT_FLOAT_EQ(l.y, 0.1f - r);
    // The listening radius: with L + W below 4 m the upper limit (L + W) / 8 is below 0.5 m and
    // wins too.
    SetModel(TVirtualRoom::MotionOptimized, 3.0f, 0.5f);
    l.SetRadius(0.1f);
    EXPECT_FLOAT_EQ(l.GetRadius(), 3.5f / 8.0f);
    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f);
    l.SetRadius(0.1f);
    EXPECT_FLOAT_EQ(l.GetRadius(), 0.5f);
}

TEST_F(SceneObjectsTest, TurningTowardsTheMouse)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualListener &l = Listener();
    l.SetHeading(1.0f);
    l.TurnTowards(l.x + 1.0f, l.y); // dy = 0: unchanged
    EXPECT_EQ(l.GetHeading(), 1.0f);
    l.TurnTowards(l.x, l.y - 1.0f); // straight below: 3 pi / 2, not wrapped
    EXPECT_FLOAT_EQ(l.GetHeading(), 3.0f * kPi / 2.0f);
    l.TurnTowards(l.x - 1.0f, l.y + 1.0f);
    EXPECT_FLOAT_EQ(l.GetHeading(), 3.0f * kPi / 4.0f);
    l.SetHeading(3.0f);
    l.TurnBy(0.5f);
    EXPECT_FLOAT_EQ(l.GetHeading(), 3.5f - 2.0f * kPi);
}

TEST_F(SceneObjectsTest, FollowPathTurnsByAtMostTheStepOrJumpsAHalfTurn)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualListener &l = Listener();
    l.SetPosition(4.0f, 3.0f);
    l.FollowPath(0.043f); // from wherever it stood before: only its place counts here
    l.SetHeading(kPi / 2.0f);
    l.SetPosition(4.1f, 3.0f); // moving right: the target is 0, a quarter turn clockwise
    l.FollowPath(0.043f);
    EXPECT_FLOAT_EQ(l.GetHeading(), kPi / 2.0f - 0.043f);
    l.SetPosition(4.1f, 2.9f); // moving down: exactly opposite a heading of pi/2
    l.SetHeading(kPi / 2.0f);
    l.FollowPath(0.043f);
    EXPECT_FLOAT_EQ(l.GetHeading(), -kPi / 2.0f);
    l.FollowPath(0.043f); // no motion since: nothing
    EXPECT_FLOAT_EQ(l.GetHeading(), -kPi / 2.0f);
}

TEST_F(SceneObjectsTest, InPanningOnlyTheListenerIsLockedButItsNoseTurns)
{
    SetModel(TVirtualRoom::PanningOnly);
    TVirtualListener &l = Listener();
    ASSERT_TRUE(l.IsLocked());
    EXPECT_FLOAT_EQ(l.x, 2.5f);
    EXPECT_FLOAT_EQ(l.y, 2.5f);
    EXPECT_FLOAT_EQ(l.GetHeading(), kPi / 2.0f);
    l.SetPosition(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(l.x, 2.5f);
    // The centre is no hit (locked) and the radius circle is not offered; the nose is.
    float d = 0.0f;
    EXPECT_FALSE(l.HitTest(room->WorldToPixelX(2.5f) + room->GetOffsetX(),
                           room->WorldToPixelY(2.5f) + room->GetOffsetY(), &d));
    const float noseY = 2.5f + l.GetGrabRadius();
    const int px = room->GetOffsetX() + static_cast<int>(std::floor(2.5f * room->GetScale() + 0.5f));
    const int py =
        room->GetOffsetY() + static_cast<int>(std::floor((5.0f - noseY) * room->GetScale() + 0.5f));
    ASSERT_TRUE(l.HitTest(px, py, &d));
    EXPECT_EQ(l.GetCursorKind(), 3);
    l.BeginDrag(px, py);
    l.DragTo(px + 100, py); // to the right of the listener
    l.EndDrag();
    EXPECT_LT(l.GetHeading(), kPi / 2.0f);
    EXPECT_FLOAT_EQ(l.x, 2.5f);
}

TEST_F(SceneObjectsTest, TheStereoHandleSpreadsAndTurnsTheSources)
{
    SetModel(TVirtualRoom::PanningOnly);
    TVirtualStereoObject &h = Stereo();
    const point2D p(Listener().x, Listener().y);
    const auto angleOf = [&](const TVirtualObject &o) { return point2D(o.x - p.x, o.y - p.y).angle; };
    const auto distanceOf = [&](const TVirtualObject &o) { return point2D(o.x - p.x, o.y - p.y).distance; };

    // Onto the listener: held at 0.5 m, spread 0, both sources in the handle's direction.
    h.SetPosition(p.x + 0.1f, p.y + 0.1f);
    EXPECT_NEAR(distanceOf(h), 0.5f, 1e-5f);
    EXPECT_NEAR(angleOf(Source(1)), kPi / 4.0f, 1e-4f);
    EXPECT_NEAR(angleOf(Source(2)), kPi / 4.0f, 1e-4f);
    EXPECT_FALSE(h.IsMovingSources());

    // Far out: just under 2 m, the two sources just short of a full turn apart.
    h.SetPosition(p.x, p.y + 2.4f);
    EXPECT_FLOAT_EQ(distanceOf(h), TVirtualStereoObject::kMaxDistance);
    EXPECT_LT(distanceOf(h), 2.0f);
    // The sources stay on their circles.
    EXPECT_NEAR(distanceOf(Source(1)), 1.4285714f, 1e-4f);
    EXPECT_NEAR(distanceOf(Source(2)), 1.5714286f, 1e-4f);

    // Locked: it keeps its distance and the pair only turns.
    h.SetPosition(p.x + 0.8f, p.y);
    const float spread = angleOf(Source(1)) - angleOf(Source(2));
    h.ToggleLock();
    h.SetPosition(p.x, p.y + 1.5f);
    EXPECT_NEAR(distanceOf(h), 0.8f, 1e-5f);
    EXPECT_NEAR(angleOf(h), kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(angleOf(Source(1)) - angleOf(Source(2)), spread, 1e-4f);
}

TEST_F(SceneObjectsTest, ASourceMovedByHandRePlacesTheHandleButNotTheOtherWayRound)
{
    SetModel(TVirtualRoom::PanningOnly);
    const point2D p(Listener().x, Listener().y);
    Stereo().SetPosition(p.x, p.y + 1.0f);
    const point2D s2(Source(2).x, Source(2).y);
    // Moving source 1 by hand moves the handle, not source 2.
    Source(1).SetPosition(p.x - 1.0f, p.y + 1.0f);
    EXPECT_EQ(Source(2).x, s2.x);
    EXPECT_EQ(Source(2).y, s2.y);
    const float a1 = point2D(Source(1).x - p.x, Source(1).y - p.y).angle;
    const float a2 = point2D(Source(2).x - p.x, Source(2).y - p.y).angle;
    const float mid = a2 + (a1 - a2) / 2.0f;
    EXPECT_NEAR(point2D(Stereo().x - p.x, Stereo().y - p.y).angle, mid, 1e-4f);
    EXPECT_NEAR(point2D(Stereo().x - p.x, Stereo().y - p.y).distance, 0.5f + 1.5f * (a1 - a2) / (2.0f * kPi),
                1e-4f);
}

TEST_F(SceneObjectsTest, SetFromPointLimitsTheRadiusAndLeavesOutValuesThatAreNotFinite)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualListener &l = Listener();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    l.SetFromPoint(3.0f, 2.0f, 1.0f, -4.0f);
    EXPECT_FLOAT_EQ(l.GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(l.GetHeading(), 1.0f);
    EXPECT_FLOAT_EQ(l.x, 3.0f);
    l.SetFromPoint(nan, 2.5f, std::numeric_limits<float>::infinity(), nan);
    EXPECT_FLOAT_EQ(l.x, 3.0f);
    EXPECT_FLOAT_EQ(l.y, 2.0f);
    EXPECT_FLOAT_EQ(l.GetHeading(), 1.0f);
    EXPECT_FLOAT_EQ(l.GetRadius(), 0.5f);
    l.SetFromPoint(3.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ(l.GetRadius(), l.GetMaxRadius());
}

TEST_F(SceneObjectsTest, APatternMovesItsObjectAndAStoppedOneLeavesItStill)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TestPattern pattern(4.0f, 3.0f, 1.0f, 0.1f);
    TVirtualListener &l = Listener();
    l.SetAutoMove(&pattern);
    EXPECT_EQ(l.GetState(), TVirtualObject::WithPattern);
    pattern.Start();
    l.SetFollowPath(true);
    l.MotionStep();
    const point2D expected = pattern.PositionAt(0.1f);
    EXPECT_FLOAT_EQ(l.x, expected.x);
    EXPECT_FLOAT_EQ(l.y, expected.y);
    EXPECT_GT(std::fabs(l.GetVelocityX()) + std::fabs(l.GetVelocityY()), 0.0f);
    // Following its path, it faces the direction of the step it made.
    EXPECT_NEAR(l.GetHeading(), point2D(expected.x - 4.0f, expected.y - 3.0f).angle, 1e-4f);

    pattern.Stop();
    const point2D before(l.x, l.y);
    l.MotionStep();
    EXPECT_EQ(l.x, before.x);
    EXPECT_EQ(l.GetVelocityX(), 0.0f);
    EXPECT_EQ(l.GetVelocityY(), 0.0f);

    l.SetAutoMove(nullptr);
    EXPECT_EQ(l.GetState(), TVirtualObject::Idle);
    EXPECT_TRUE(room->NeedsRedraw());
}

TEST_F(SceneObjectsTest, FollowingItsPathWestwardsTheListenerFacesAHalfTurn)
{
    // A step straight along -x gives the heading pi, within (-pi, pi], not -pi.
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualListener &l = Listener();
    l.SetFollowPath(true);
    l.SetPosition(4.0f, 4.0f);
    TestPattern point(3.9f, 4.0f, 0.0f, 0.1f); // a path of one point
    l.SetAutoMove(&point);
    point.Start();
    l.MotionStep();
    EXPECT_EQ(l.x, 3.9f);
    EXPECT_EQ(l.GetHeading(), kPi);
    l.SetAutoMove(nullptr);
}

TEST_F(SceneObjectsTest, DraggingAnObjectAndItsPattern)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualSource &s = Source(1);
    s.SetPosition(2.0f, 2.0f);
    const auto pixelX = [&](float x) { return room->GetOffsetX() + room->WorldToPixelX(x); };
    const auto pixelY = [&](float y) { return room->GetOffsetY() + room->WorldToPixelY(y); };

    float d = 0.0f;
    ASSERT_TRUE(s.HitTest(pixelX(2.0f), pixelY(2.0f), &d));
    EXPECT_EQ(s.GetCursorKind(), 1);
    s.BeginDrag(pixelX(2.0f), pixelY(2.0f));
    EXPECT_EQ(room->GetDragged(), &s);
    EXPECT_EQ(room->GetSelected(), &s);
    EXPECT_EQ(s.GetState(), TVirtualObject::Selected);
    s.DragTo(pixelX(3.0f), pixelY(2.5f));
    EXPECT_NEAR(s.x, 3.0f, 0.05f);
    EXPECT_NEAR(s.y, 2.5f, 0.05f);
    s.EndDrag();
    EXPECT_EQ(room->GetDragged(), nullptr);

    // Grabbing the listener deselects the source.
    Listener().Select();
    EXPECT_EQ(s.GetState(), TVirtualObject::Idle);

    // With a pattern the drag goes to the pattern, which moves its path and the object with it.
    TestPattern pattern(5.0f, 3.0f, 1.0f, 0.0f);
    s.SetAutoMove(&pattern);
    room->SetRedraw(false);
    ASSERT_TRUE(s.HitTest(pixelX(5.0f), pixelY(3.0f), &d));
    s.BeginDrag(pixelX(5.0f), pixelY(3.0f));
    s.DragTo(pixelX(5.5f), pixelY(3.0f));
    EXPECT_NEAR(pattern.Centre().x, 5.5f, 0.05f);
    EXPECT_NEAR(s.x, pattern.PositionAt(pattern.GetPhase()).x, 1e-4f);
    EXPECT_TRUE(room->NeedsRedraw());
}

TEST_F(SceneObjectsTest, DuringPlaybackOnlyRecordedObjectsCanBeHit)
{
    SetModel(TVirtualRoom::MotionOptimized);
    TVirtualSource &s = Source(1);
    s.SetPosition(2.0f, 2.0f);
    const int px = room->GetOffsetX() + room->WorldToPixelX(2.0f);
    const int py = room->GetOffsetY() + room->WorldToPixelY(2.0f);
    room->StartPlayback();
    EXPECT_FALSE(s.HitTest(px, py, nullptr));
    room->StartRecording(true, false, false, false);
    EXPECT_TRUE(s.HitTest(px, py, nullptr));
    EXPECT_FALSE(Listener().HitTest(room->GetOffsetX() + room->WorldToPixelX(Listener().x),
                                    room->GetOffsetY() + room->WorldToPixelY(Listener().y), nullptr));
    room->StopSequence();
}

} // namespace
