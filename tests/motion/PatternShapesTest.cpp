// The path maths of the movement patterns, without a display: the worked points of the four
// shapes, placing a path through the object, the parameters and the phase.
#include "motion/TAutoMove.h"
#include "motion/TAutoMovePlanetary.h"
#include "motion/TAutoMoveSpiral.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>

namespace
{

// π in double precision, so the phases of the worked cases keep their full precision.
constexpr double kPi = std::numbers::pi;
// Root of 3 for the planetary point above the focus: with a = 2 and b = 1 the focus lies √(4 − 1)
// = √3 from the centre, and the point above it lies b²/a = 0.5 up.
const float kSqrt3 = std::sqrt(3.0f);

using namespace AutoMoveKinds;

// Builds a still pattern through the origin at phase t, with the fifth argument (the speed) at 0.
// The last argument 1 keeps a and b as given, since ParametersStepAndSpin shows Init dividing them
// by it: 2 / 4 = 0.5.
std::unique_ptr<TAutoMove> Make(AutoMoveKind kind, float a, float b, float rotation, int order,
                                double t = 0.0)
{
    auto pattern = TAutoMove::Create(kind);
    pattern->Init(point2D(0.0f, 0.0f), a, b, rotation, 0.0f, 1, 0.0f, t, order, 1.0f);
    return pattern;
}

// Moves the path so that its centre stands at c.
void MoveCentreTo(TAutoMove &pattern, point2D c)
{
    // The point at the current phase is moved by the offset from the present centre to c, so a
    // shifted path lands its centre on c. For the ellipse with a = 2 made through the origin, q =
    // (0, 0) and the centre is (−2, 0), so c = (1, 1) asks for the path through (3, 1).
    const point2D q = pattern.PositionAt(pattern.GetPhase());
    const point2D now = pattern.GetCentre();
    pattern.PlaceThrough(point2D(q.x + c.x - now.x, q.y + c.y - now.y));
}

TEST(PatternShapes, WorkedPoints)
{
    struct Case
    {
        const char *what;
        AutoMoveKind kind;
        float a, b, rotation;
        int order;
        point2D centre;
        double phase;
        point2D expected;
    };
    // The distance from the spiral's centre that the phase-1 case expects with a = b = 1, taken at
    // the angle rotation + phase = 0.5 + 1 = 1.5.
    const float r1 = 1.0f - std::exp(-1.0f);
    // The cardioid cases fit a radius of a + b·cos(order·phase) along the phase's direction. The
    // tip is 1 + 1 = 2 and the cusp is 1 − 1 = 0. Order 0 gives a circle of radius 2. For a = 0.5,
    // b = 1 and order 2, the radius 0.5 + cos π = −0.5 points back to (0, −0.5).
    const Case cases[] = {
        {"ellipse phase 0", Elipse, 2, 1, 0, 0, {1, 1}, 0.0, {3, 1}},
        {"ellipse phase pi/2", Elipse, 2, 1, 0, 0, {1, 1}, kPi / 2, {1, 2}},
        {"ellipse turned", Elipse, 2, 1, float(kPi / 2), 0, {1, 1}, 0.0, {1, 3}},
        {"planetary near vertex", Planetary, 2, 1, 0, 0, {0, 0}, 0.0, {2, 0}},
        {"planetary far vertex", Planetary, 2, 1, 0, 0, {0, 0}, kPi, {-2, 0}},
        {"planetary above the focus", Planetary, 2, 1, 0, 0, {0, 0}, kPi / 2, {kSqrt3, 0.5f}},
        {"planetary b above a is a circle", Planetary, 1, 3, 0, 0, {0, 0}, kPi / 2, {0, 1}},
        {"spiral at its centre", Spiral, 1, 1, 0.5f, 0, {2, 2}, 0.0, {2, 2}},
        {"spiral phase 1",
         Spiral,
         1,
         1,
         0.5f,
         0,
         {2, 2},
         1.0,
         {2 + r1 * std::cos(1.5f), 2 + r1 * std::sin(1.5f)}},
        {"cardioid tip", Cardioid, 1, 1, 0, 1, {0, 0}, 0.0, {2, 0}},
        {"cardioid cusp", Cardioid, 1, 1, 0, 1, {0, 0}, kPi, {0, 0}},
        {"order 0 is a circle", Cardioid, 1, 1, 0, 0, {0, 0}, 2.0, {2 * std::cos(2.0f), 2 * std::sin(2.0f)}},
        {"negative radius", Cardioid, 0.5f, 1, 0, 2, {0, 0}, kPi / 2, {0, -0.5f}},
    };
    // Each case is made through the origin, moved to its centre, then asked for one point.
    for (const Case &c : cases)
    {
        auto pattern = Make(c.kind, c.a, c.b, c.rotation, c.order);
        MoveCentreTo(*pattern, c.centre);
        const point2D p = pattern->PositionAt(c.phase);
        EXPECT_NEAR(p.x, c.expected.x, 2e-6f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 2e-6f) << c.what;
    }
}

TEST(PatternShapes, PlanetaryStoresTheClampedMinorAxisAndRunsFastAtTheFarVertex)
{
    // A b of 3 above an a of 1 is stored as 1, the circle that the "b above a" worked case
    // expects.
    auto pattern = Make(Planetary, 1, 3, 0, 0);
    EXPECT_EQ(pattern->GetB(), 1.0f);

    // The phase advances evenly about the focus: the far vertex is passed about 14 times faster.
    auto orbit = Make(Planetary, 2, 1, 0, 0);
    const double dt = 1e-4;
    // Speed along the path: the length of one forward step divided by dt.
    const auto pace = [&](double phase)
    {
        const point2D p = orbit->PositionAt(phase);
        const point2D q = orbit->PositionAt(phase + dt);
        return point2D(q.x - p.x, q.y - p.y).distance / dt;
    };
    // Starting dt/2 early centres each difference on a vertex. The focus is √3 from the centre, so
    // the far vertex lies 2 + √3 from it and the near one 2 − √3. At an even angular rate the
    // speed follows that distance, a ratio of about 13.9.
    EXPECT_NEAR(pace(kPi - dt / 2) / pace(-dt / 2), (2 + std::sqrt(3.0)) / (2 - std::sqrt(3.0)), 0.05);
}

TEST(PatternShapes, SpiralRunBackwardsWaitsNextToItsCentre)
{
    auto spiral = TAutoMove::Create(Spiral);
    // Placed through (3, 2) at phase 0, where the spiral stands at its centre, and running
    // backwards at 0.1 per step.
    spiral->Init(point2D(3.0f, 2.0f), 1.0f, 1.0f, 0.0f, 0.1f, -1, 0.0f, 0.0, 0, 1.0f);
    spiral->Start();
    for (int tick = 0; tick < 3; ++tick)
    {
        const point2D p = spiral->Step();
        // The stored phase is reset to 0, the point is that of phase -0.1.
        EXPECT_EQ(spiral->GetPhase(), 0.0);
        // A distance of e^0.1 − 1 ≈ 0.105 at angle −0.1 means the point of phase −0.1. The three
        // steps show it does not creep further back.
        EXPECT_NEAR(point2D(p.x - 3.0f, p.y - 2.0f).distance, std::exp(0.1) - 1.0, 1e-6);
        EXPECT_NEAR(point2D(p.x - 3.0f, p.y - 2.0f).angle, -0.1, 1e-5);
    }
}

TEST(PatternShapes, EveryShapePassesThroughTheObjectAfterInitFitAndSetOrder)
{
    const point2D object(2.5f, 1.5f);
    // Four parameter sets per kind, among them order 0, a negative rotation and a phase of 40.
    // Each is checked after Init, after Fit to a new point and after SetOrder.
    for (AutoMoveKind kind : {Elipse, Planetary, Spiral, Cardioid})
        for (const auto &[a, b, rotation, t, order] :
             {std::tuple{1.0f, 0.5f, 0.0f, 0.0, 1}, std::tuple{0.7f, 1.3f, 2.5f, 1.2, 3},
              std::tuple{2.0f, 0.2f, -3.0f, 40.0, 10}, std::tuple{0.3f, 0.3f, 1.0f, 7.0, 0}})
        {
            const std::string what = "kind " + std::to_string(kind) + " t " + std::to_string(t);
            auto pattern = TAutoMove::Create(kind);
            pattern->Init(object, a, b, rotation, 0.01f, 1, 0.0f, t, order, 1.0f);
            point2D p = pattern->PositionAt(pattern->GetPhase());
            EXPECT_NEAR(p.x, object.x, 2e-5f) << what;
            EXPECT_NEAR(p.y, object.y, 2e-5f) << what;

            const point2D elsewhere(4.0f, 3.0f);
            pattern->Fit(elsewhere, 100.0f);
            p = pattern->PositionAt(pattern->GetPhase());
            EXPECT_NEAR(p.x, elsewhere.x, 2e-5f) << what;
            EXPECT_NEAR(p.y, elsewhere.y, 2e-5f) << what;

            // For the third set, order + 2 reaches 12, past the 10 that Init clamps 15 to in
            // ParametersStepAndSpin.
            pattern->SetOrder(order + 2);
            p = pattern->PositionAt(pattern->GetPhase());
            EXPECT_NEAR(p.x, elsewhere.x, 2e-5f) << what;
            EXPECT_NEAR(p.y, elsewhere.y, 2e-5f) << what;
        }
}

TEST(PatternShapes, FitPutsTheRotationHandleFiftyPixelsOut)
{
    for (const auto &[kind, side] : {std::pair{Elipse, 1.0f}, std::pair{Cardioid, -1.0f}})
    {
        auto pattern = Make(kind, 1, 1, 0, 1);
        // With the second argument 2, the handle stands 25 = 50 / 2 from the centre: on the +x
        // side for the ellipse, on the −x side for the cardioid.
        pattern->Fit(point2D(1.0f, 1.0f), 2.0f);
        EXPECT_NEAR(pattern->GetHandle().x - pattern->GetCentre().x, side * 25.0f, 1e-5f);
        EXPECT_NEAR(pattern->GetHandle().y - pattern->GetCentre().y, 0.0f, 1e-5f);
    }
}

TEST(PatternShapes, ParametersStepAndSpin)
{
    auto pattern = TAutoMove::Create(Cardioid);
    // With a scale of 4, a = 2 and b = 1 are stored as 0.5 and 0.25, and the order 15 as 10.
    // GetParams(4) multiplies them back.
    pattern->Init(point2D(1.0f, 1.0f), 2.0f, 1.0f, 0.5f, 0.0125f, 1, 0.01f, 0.0, 15, 4.0f);
    EXPECT_EQ(pattern->GetA(), 0.5f);
    EXPECT_EQ(pattern->GetB(), 0.25f);
    EXPECT_EQ(pattern->GetOrder(), 10);
    const AutoMoveParams params = pattern->GetParams(4.0f);
    EXPECT_EQ(params.a, 2.0f);
    EXPECT_EQ(params.b, 1.0f);
    EXPECT_EQ(params.rotation, 0.5f);
    EXPECT_EQ(params.kind, Cardioid);
    // Re-initialised with order −3, which is stored as 0.
    pattern->Init(point2D(1.0f, 1.0f), 1.0f, 1.0f, 0.0f, 0.0f, 1, 0.0f, 0.0, -3, 1.0f);
    EXPECT_EQ(pattern->GetOrder(), 0);

    pattern->SetSpeed(0.0125f);
    // The step is direction times speed, and it keeps the direction's sign when the speed changes
    // later.
    pattern->SetDirection(-1);
    EXPECT_EQ(pattern->GetStep(), -0.0125f);
    pattern->SetSpeed(0.02f);
    EXPECT_EQ(pattern->GetStep(), -0.02f);

    pattern->SetSpin(0.01f);
    EXPECT_FLOAT_EQ(pattern->AddSpin(1.0f), 1.01f);

    // Stopped, the pattern stays where it is.
    const point2D first = pattern->Step();
    const point2D second = pattern->Step();
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(pattern->GetPhase(), 0.0);
    pattern->Start();
    pattern->Step();
    // Compared with the float −0.02f, so one step from 0 adds exactly the float step.
    EXPECT_EQ(pattern->GetPhase(), -0.02f);
}

TEST(PatternShapes, ThePhaseKeepsAdvancingAfterDaysOfRunning)
{
    // 262144 rad is six days at the middle speed, 8192 rad nine days at the slowest.
    for (const auto &[start, speed] : {std::pair{262144.0, 0.0125f}, std::pair{8192.0, 0.00025f}})
    {
        auto pattern = TAutoMove::Create(Elipse);
        pattern->Init(point2D(1.0f, 1.0f), 1.0f, 1.0f, 0.0f, speed, 1, 0.0f, start, 1, 1.0f);
        pattern->Start();
        for (int tick = 0; tick < 1000; ++tick)
            pattern->Step();
        EXPECT_NEAR(pattern->GetPhase() - start, 1000.0 * speed, 1e-6);
    }
}

TEST(PatternShapes, DegenerateShapesStayFinite)
{
    struct Case
    {
        const char *what;
        AutoMoveKind kind;
        float a, b;
        double phase;
        bool atFocus; // else at the centre
    };
    const Case cases[] = {
        {"planetary b = 0 at the far vertex", Planetary, 2, 0, kPi, true},
        {"planetary a = 0", Planetary, 0, 1, 1.0, false},
        {"planetary b^2 above a^2", Planetary, 1, -3, 1.0, false},
        {"spiral a = 0", Spiral, 0, 1, 1.0, false},
        {"spiral b/a below 0", Spiral, 1, -1, 1.0, false},
        {"spiral a and b = 0", Spiral, 0, 0, 0.0, false},
    };
    for (const Case &c : cases)
    {
        // Rotation 0.3 and a centre of (2, 2), away from the origin, so a collapsed shape must
        // land exactly on the moved centre.
        auto pattern = Make(c.kind, c.a, c.b, 0.3f, 0);
        MoveCentreTo(*pattern, point2D(2.0f, 2.0f));
        const point2D p = pattern->PositionAt(c.phase);
        const point2D expected =
            c.atFocus ? static_cast<TAutoMovePlanetary &>(*pattern).Focus() : point2D(2.0f, 2.0f);
        EXPECT_EQ(p.x, expected.x) << c.what;
        EXPECT_EQ(p.y, expected.y) << c.what;
        EXPECT_TRUE(std::isfinite(pattern->GetCentre().x) && std::isfinite(pattern->GetCentre().y)) << c.what;
    }
}

} // namespace
