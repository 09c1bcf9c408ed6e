// Drawing the patterns and reshaping them by their handles: control points and handle places,
// the hit order and its thresholds, each drag mode of each shape, the sampled point counts, and
// one reshape in the layout window with real mouse events.
#include "motion/AutoMoveGeometry.h"
#include "motion/TAutoMoveCardioid.h"
#include "motion/TAutoMoveElipse.h"
#include "motion/TAutoMovePlanetary.h"
#include "motion/TAutoMoveSpiral.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "scene/TformVBAP.h"
#include "shell/TSkinBitmaps.h"
#include "tests/scene/FakeSteadyClock.h"
#include "tests/widgets/InputEvents.h"

#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QPicture>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>

namespace
{

// Float pi, so sums with the float rotations and angles stay in float; the double phases below use
// std::numbers::pi instead.
constexpr float kPi = std::numbers::pi_v<float>;
using namespace AutoMoveKinds;

// Draws the pattern on a picture at `scale` pixels per metre, as the view does.
void DrawAt(TAutoMove &pattern, float scale)
{
    // A QPicture only records the painter's commands, so nothing here is looked at as pixels; the
    // call matters for what Draw stores on the pattern, such as control points and handle places,
    // which the tests read afterwards.
    QPicture picture;
    QPainter painter(&picture);
    // Metres to pixels, rounding halves up: x = 2.5 at scale 100 gives floor(250.5) = 250.
    const std::function<int(float)> mapX = [&](float x)
    { return static_cast<int>(std::floor(x * scale + 0.5f)); };
    // Flips y about 10 m so a larger y goes up the picture: y = 2 at scale 100 gives floor(800.5)
    // = 800.
    const std::function<int(float)> mapY = [&](float y)
    { return static_cast<int>(std::floor((10.0f - y) * scale + 0.5f)); };
    pattern.Draw(painter, mapX, mapY, scale, 0x0000FF, 0xFFFFFF);
}

// The object's place, the sizes, the rotation and the phase fix the path, so the centre follows
// from them: an ellipse with a = 1 at phase 0 puts the centre 1 m left of the object; the other
// Init arguments are the same for every test.
std::unique_ptr<TAutoMove> Placed(AutoMoveKind kind, point2D object, float a, float b, float rotation = 0.0f,
                                  int order = 1, double phase = 0.0)
{
    auto pattern = TAutoMove::Create(kind);
    pattern->Init(object, a, b, rotation, 0.0f, 1, 0.0f, phase, order, 1.0f);
    return pattern;
}

// The tolerance is absolute and per coordinate; `what` names the case when it fails.
void ExpectPoint(point2D actual, point2D expected, const std::string &what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST(PatternHandles, EllipseControlPointsAfterDrawing)
{
    // Phase 0 lies at the end of the a axis: the object at (3, 2) puts the centre at (2, 2).
    auto ellipse = Placed(Elipse, point2D(3.0f, 2.0f), 1.0f, 0.5f);
    // Drawing comes before reading the control points and handle, because the reads below expect
    // Draw to have placed them.
    DrawAt(*ellipse, 100.0f);
    // With the centre at (2, 2), a = 1 and b = 0.5, points 0, 3, 6 and 9 are the four axis ends
    // going round, 6 being the object itself, and point 1 leans off point 0 by b times the Bezier
    // factor.
    const auto &points = static_cast<TAutoMoveElipse &>(*ellipse).GetControlPoints();
    ExpectPoint(points[0], {1, 2}, "0");
    ExpectPoint(points[3], {2, 2.5f}, "3");
    ExpectPoint(points[6], {3, 2}, "6");
    ExpectPoint(points[9], {2, 1.5f}, "9");
    ExpectPoint(points[1], {1, 2 + 0.5f * AutoMoveGeometry::kBezier}, "1");
    // The handle sits 0.5 m from the centre towards the object, which at 100 px per metre is the
    // 50 px the label gives.
    ExpectPoint(ellipse->GetHandle(), {2.5f, 2}, "rotation handle 50 px out");

    // Turned a quarter with the object at (2, 3): the object stays at the end of the a axis, now
    // straight above the centre (2, 2), so point 0 lands below it at (2, 1).
    auto turned = Placed(Elipse, point2D(2.0f, 3.0f), 1.0f, 0.5f, kPi / 2.0f);
    DrawAt(*turned, 100.0f);
    ExpectPoint(static_cast<TAutoMoveElipse &>(*turned).GetControlPoints()[0], {2, 1}, "turned 0");
}

TEST(PatternHandles, HandlePlacesOfSpiralAndCardioid)
{
    // The a handle lies a metres behind the centre along -x, and the b handle lies b above it.
    auto spiral = Placed(Spiral, point2D(2.0f, 2.0f), 1.0f, 0.5f); // phase 0: the centre on the object
    DrawAt(*spiral, 100.0f);
    auto &s = static_cast<TAutoMoveSpiral &>(*spiral);
    ExpectPoint(s.GetAHandle(), {1, 2}, "spiral a handle behind");
    ExpectPoint(s.GetBHandle(), {2, 2.5f}, "spiral b handle across");

    // With the tip on (4, 2), a = 1 and b = 0.5, the a handle is 0.5 m in from the tip and the
    // rotation handle is 2 m away on the other side.
    auto cardioid = Placed(Cardioid, point2D(4.0f, 2.0f), 1.0f, 0.5f); // tip on the object
    DrawAt(*cardioid, 100.0f);
    auto &c = static_cast<TAutoMoveCardioid &>(*cardioid);
    ExpectPoint(c.GetAHandle(), {3.5f, 2}, "cardioid a handle");
    ExpectPoint(c.GetBHandle(), {4, 2}, "cardioid b handle on the tip");
    ExpectPoint(cardioid->GetHandle(), {2.0f, 2}, "cardioid rotation handle opposite the tip");
}

// At 100 px per metre the 3 px reach is 0.03 m, and hit kinds 1 to 4 stand for the centre, a size
// handle, the rotation handle and the object.
TEST(PatternHandles, HitOrderAndThresholds)
{
    struct Case
    {
        const char *what;
        AutoMoveKind kind;
        point2D object;
        float a, b;
        point2D mouse;
        float objectRadius;
        bool hit;
        int hitKind;
        int mode;
        // The ellipse cases put the a handle at (0, 1), so a mouse 0.03 m past it lies exactly 3
        // px away and misses, while 0.029 m hits: the reach is strictly less than 3 px.
        float distance; // < 0: not checked
    };
    // Ellipses about (1, 1) with the object at phase 0 (2, 1); a tiny one about (2, 2).
    const Case cases[] = {
        {"a handle before the centre of a tiny pattern",
         Elipse,
         {2.03f, 2},
         0.03f,
         0.01f,
         {2.05f, 2},
         0.1f,
         true,
         2,
         TAutoMove::ResizeA,
         -1},
        {"exactly 3 px from the a handle", Elipse, {2, 1}, 1, 0.5f, {-0.03f, 1}, 0.1f, false, 0, 0, 0.03f},
        {"just inside 3 px", Elipse, {2, 1}, 1, 0.5f, {-0.029f, 1}, 0.1f, true, 2, TAutoMove::ResizeA, -1},
        {"b handle", Elipse, {2, 1}, 1, 0.5f, {1, 1.52f}, 0.1f, true, 2, TAutoMove::ResizeB, -1},
        {"centre before the object",
         Elipse,
         {2.2f, 2},
         0.2f,
         0.2f,
         {2.05f, 2},
         0.3f,
         true,
         1,
         TAutoMove::MoveCentre,
         -1},
        {"rotation handle", Elipse, {2, 1}, 1, 0.5f, {1.5f, 1.03f}, 0.1f, true, 3, TAutoMove::Rotate, -1},
        {"the object begins a new shape",
         Elipse,
         {2, 1},
         1,
         0.5f,
         {2.05f, 1.1f},
         0.2f,
         true,
         4,
         TAutoMove::DrawShape,
         -1},
        {"a miss reports the rotation handle's distance",
         Spiral,
         {2, 2},
         1,
         0.5f,
         {2.5f, 1.95f},
         0.1f,
         false,
         0,
         0,
         0.05f},
        {"cardioid b handle on the tip",
         Cardioid,
         {4, 2},
         1,
         0.5f,
         {4, 2.02f},
         0.1f,
         true,
         2,
         TAutoMove::ResizeB,
         -1},
    };
    // Each case gets a fresh pattern, so a drag mode set by one hit cannot leak into the next
    // case.
    for (const Case &c : cases)
    {
        auto pattern = Placed(c.kind, c.object, c.a, c.b);
        DrawAt(*pattern, 100.0f);
        // The starting values make a call that never writes them visible: hitKind stays 0, and a
        // distance left at -1 fails any case that checks it.
        std::uint8_t hitKind = 0;
        float distance = -1.0f;
        // The object radius is the object's own reach in metres, separate from the fixed 3 px
        // reach of the handles.
        EXPECT_EQ(pattern->HitTest(c.object, c.objectRadius, c.mouse, 100.0f, hitKind, &distance), c.hit)
            << c.what;
        if (c.hit)
        {
            EXPECT_EQ(hitKind, c.hitKind) << c.what;
            EXPECT_EQ(pattern->GetDragMode(), c.mode) << c.what;
        }
        else
        {
            // A miss must leave both the kind and the drag mode untouched, so a failed press
            // during an earlier drag cannot start a new one.
            EXPECT_EQ(hitKind, 0) << c.what << ": a miss changes nothing";
            EXPECT_EQ(pattern->GetDragMode(), TAutoMove::NoDrag) << c.what;
        }
        // On the spiral miss the reported distance, 0.05 m, is that of the rotation handle, not of
        // the nearer object.
        if (c.distance >= 0.0f)
            EXPECT_NEAR(distance, c.distance, 1e-6f) << c.what;
    }
}

// Grabs the pattern at `at` (which must hit), then drags to `mouse`; returns the new object place.
point2D GrabAndDrag(TAutoMove &pattern, point2D object, point2D at, point2D mouse)
{
    // Handles are placed by Draw, so the pattern is drawn before the hit test; the hit sets the
    // drag mode that BeginDrag and Drag then use.
    DrawAt(pattern, 100.0f);
    std::uint8_t hitKind = 0;
    // An object radius of 0.05 m keeps the object's own reach small next to the handles the cases
    // grab.
    EXPECT_TRUE(pattern.HitTest(object, 0.05f, at, 100.0f, hitKind, nullptr));
    pattern.BeginDrag(at);
    return pattern.Drag(object, mouse, 100.0f);
}

// Grab is given from the object and mouse in room coordinates; a NaN field skips that check.
TEST(PatternHandles, DragModesOfEveryShape)
{
    struct Case
    {
        const char *what;
        AutoMoveKind kind;
        point2D object;
        float a, b, rotation;
        point2D grab;  // relative to the object
        point2D mouse; // absolute
        double phase;  // where the object stands on the path at first
        float newA, newB;
        float newRotation; // NaN: not checked
        point2D newCentre; // NaN: not checked
        double newPhase;   // NaN: not checked
    };
    // Ellipse about (1, 1) with the object at (2, 1); its rotation handle at (1.5, 1). A new shape
    // starts on the object, which is on none of the handles at phase 1.
    const Case cases[] = {
        {"ellipse resize a halfway", Elipse, {2, 1}, 1, 0.5f, 0, {-2, 0}, {4, 1}, 0, 2, 0.5f, 0, {0, 1}, 0.0},
        {"ellipse resize b", Elipse, {2, 1}, 1, 0.5f, 0, {-1, 0.5f}, {1, 2.5f}, 0, 1, 1, 0, {1, 1}, 0.0},
        {"ellipse moves by its centre",
         Elipse,
         {2, 1},
         1,
         0.5f,
         0,
         {-0.98f, 0},
         {1.52f, 2},
         0,
         1,
         0.5f,
         0,
         {1.5f, 2},
         0.0},
        {"ellipse turned a quarter about the object",
         Elipse,
         {2, 1},
         1,
         0.5f,
         0,
         {-0.5f, 0},
         {2, 1.5f},
         0,
         1,
         0.5f,
         -kPi / 2,
         {2, 2},
         0.0},
        {"ellipse new shape",
         Elipse,
         {1, 1},
         1,
         1,
         0.7f,
         {0, 0},
         {3, 1},
         1,
         1,
         1,
         0,
         {2, 1},
         std::numbers::pi},
        {"planetary b stays below a",
         Planetary,
         {2, 1},
         1,
         0.5f,
         0,
         {-1, 0.5f},
         {1, 4},
         0,
         1,
         1,
         0,
         {1, 1},
         0.0},
        {"planetary new shape: phase 0 on the object",
         Planetary,
         {1, 1},
         1,
         1,
         0,
         {0, 0},
         {3, 1},
         1,
         1,
         1,
         0,
         {0, 1},
         0.0},
        {"spiral new shape", Spiral, {1, 1}, 1, 1, 0.7f, {0, 0}, {3, 1}, 1, 1, 0.2f, 0, {1, 1}, 0.0},
        {"spiral resize b stops at a / 4",
         Spiral,
         {1, 1},
         1,
         0.3f,
         0,
         {0, 0.3f},
         {1, 1},
         0,
         1,
         0.25f,
         0,
         {1, 1},
         0.0},
        {"spiral resize a keeps b's ratio",
         Spiral,
         {1, 1},
         1,
         0.5f,
         0,
         {-1, 0},
         {4, 1},
         0,
         2,
         1,
         0,
         {1, 1},
         0.0},
        {"spiral resize a from a = 0 keeps b",
         Spiral,
         {1, 1},
         0,
         0.5f,
         0,
         {0, 0},
         {3, 1},
         0,
         1,
         0.5f,
         0,
         {1, 1},
         0.0},
        {"cardioid new shape: the tip on the object",
         Cardioid,
         {1, 1},
         1,
         1,
         0.7f,
         {0, 0},
         {3, 1},
         1,
         1,
         1,
         0,
         {-1, 1},
         0.0},
        {"cardioid resize a stops at a + b",
         Cardioid,
         {3, 1},
         1,
         1,
         0,
         {-1, 0},
         {6, 1},
         0,
         2,
         0,
         0,
         {1, 1},
         0.0},
        {"cardioid resize b scales a", Cardioid, {3, 1}, 1, 1, 0, {0, 0}, {2, 4}, 0, 2, 2, 0, {-1, 1}, 0.0},
    };
    for (const Case &c : cases)
    {
        // For example "ellipse resize a halfway" grabs the a handle at (0, 1) and drags it to (4,
        // 1), giving a = 2 with the centre moved to (0, 1), while the object stays at (2, 1).
        auto pattern = Placed(c.kind, c.object, c.a, c.b, c.rotation, 1, c.phase);
        // Turning the relative grab into a room point lets the quarter-turn case grab the rotation
        // handle at (1.5, 1), half a metre behind the object.
        const point2D grab(c.object.x + c.grab.x, c.object.y + c.grab.y);
        const point2D result = GrabAndDrag(*pattern, c.object, grab, c.mouse);
        EXPECT_NEAR(pattern->GetA(), c.newA, 1e-5f) << c.what;
        EXPECT_NEAR(pattern->GetB(), c.newB, 1e-5f) << c.what;
        if (!std::isnan(c.newRotation))
            EXPECT_NEAR(pattern->GetRotation(), c.newRotation, 1e-5f) << c.what;
        if (!std::isnan(c.newCentre.x))
            ExpectPoint(pattern->GetCentre(), c.newCentre, c.what);
        if (!std::isnan(c.newPhase))
            EXPECT_NEAR(pattern->GetPhase(), c.newPhase, 1e-6) << c.what;
        // The centre drag moves the object with its path; every other mode leaves it in place and
        // re-fits the path through it.
        const point2D expected = pattern->GetDragMode() == TAutoMove::MoveCentre
                                     ? pattern->PositionAt(pattern->GetPhase())
                                     : c.object;
        ExpectPoint(result, expected, c.what);
        // Whatever the mode, the object returned by Drag must lie on the new path at the pattern's
        // phase, or it would jump when the move resumes.
        ExpectPoint(pattern->PositionAt(pattern->GetPhase()), result, std::string(c.what) + ": on its path");
    }
}

TEST(PatternHandles, ResizingFromASizeOfZeroKeepsTheOtherSize)
{
    // The cardioid's b handle grabbed, then its b made 0 (as a resize-a to a + b leaves it): the
    // next resize-b move cannot scale a by b's change and keeps it.
    const point2D object(3.0f, 1.0f);
    auto cardioid = Placed(Cardioid, object, 1.0f, 1.0f);
    // Grabbing at the object hits the cardioid's b handle, which sits on the tip at phase 0.
    GrabAndDrag(*cardioid, object, object, object);
    ASSERT_EQ(cardioid->GetDragMode(), TAutoMove::ResizeB);
    // Init re-sizes the pattern between the grab and the next Drag; the test relies on the ResizeB
    // mode set by the grab still being in force afterwards.
    cardioid->Init(object, 2.0f, 0.0f, 0.0f, 0.0f, 1, 0.0f, 0.0, 1, 1.0f);
    DrawAt(*cardioid, 100.0f);
    // Dragged 2 m up from the tip, b becomes 1 while a stays 2, and the path is re-fitted so the
    // object remains on it.
    cardioid->Drag(object, point2D(3.0f, 3.0f), 100.0f);
    EXPECT_EQ(cardioid->GetA(), 2.0f);
    EXPECT_NEAR(cardioid->GetB(), 1.0f, 1e-6f);
    const point2D p = cardioid->PositionAt(cardioid->GetPhase());
    EXPECT_NEAR(p.x, object.x, 1e-5f);
    EXPECT_NEAR(p.y, object.y, 1e-5f);
}

TEST(PatternHandles, RotationStaysWithinAHalfTurnEitherSide)
{
    const point2D object(2.0f, 1.0f);
    // Starting at 3pi/4, the quarter turns go 3pi/4, -3pi/4, -pi/4, pi/4, 3pi/4, ..., so the wrap
    // is crossed more than once.
    auto ellipse = Placed(Elipse, object, 1.0f, 0.5f, 3.0f * kPi / 4.0f);
    for (int turn = 0; turn < 6; ++turn)
    {
        DrawAt(*ellipse, 100.0f);
        const point2D handle = ellipse->GetHandle();
        std::uint8_t kind = 0;
        ASSERT_TRUE(ellipse->HitTest(object, 0.05f, handle, 100.0f, kind, nullptr));
        ASSERT_EQ(kind, 3);
        ellipse->BeginDrag(handle);
        const float before = ellipse->GetRotation();
        // A quarter turn anticlockwise about the object.
        const point2D mouse(object.x - (handle.y - object.y), object.y + (handle.x - object.x));
        ellipse->Drag(object, mouse, 100.0f);
        // A result past pi is wrapped by a full turn: 3pi/4 + pi/2 = 5pi/4 becomes 3pi/4 - 3pi/2 =
        // -3pi/4.
        const float expected = before + kPi / 2.0f > kPi ? before - 1.5f * kPi : before + kPi / 2.0f;
        EXPECT_NEAR(ellipse->GetRotation(), expected, 1e-4f) << turn;
        EXPECT_GT(ellipse->GetRotation(), -kPi);
        EXPECT_LE(ellipse->GetRotation(), kPi);
        // The handle stands where the mouse turned it.
        EXPECT_NEAR(point2D(ellipse->GetHandle().x - object.x, ellipse->GetHandle().y - object.y).angle,
                    point2D(mouse.x - object.x, mouse.y - object.y).angle, 1e-4f);
    }
}

TEST(PatternHandles, SampledPointCounts)
{
    using AutoMoveGeometry::SpiralPointCount;
    // The cardioid counts grow by 50 per order from 51 at order 0 (51, 101, 551), and the path
    // ends where it began.
    for (const auto &[order, count] : {std::pair{0, 51}, std::pair{1, 101}, std::pair{10, 551}})
    {
        auto cardioid = Placed(Cardioid, point2D(3.0f, 3.0f), 1.0f, 1.0f, 0.0f, order);
        const auto points = static_cast<TAutoMoveCardioid &>(*cardioid).PathPoints();
        EXPECT_EQ(static_cast<int>(points.size()), count) << order;
        EXPECT_EQ(points.front().x, points.back().x);
    }
    // A b of 0 gives -1 rather than a count, and a very small b is capped at kMaxSpiralPoints.
    EXPECT_EQ(SpiralPointCount(1.0f, 1.0f), 100);
    EXPECT_EQ(SpiralPointCount(1.0f, 0.25f), 2111);
    EXPECT_EQ(SpiralPointCount(1.0f, 0.2f), 3449);
    EXPECT_EQ(SpiralPointCount(1.0f, 0.01f), AutoMoveGeometry::kMaxSpiralPoints);
    EXPECT_EQ(SpiralPointCount(1.0f, 0.0f), -1);
    EXPECT_EQ(SpiralPointCount(0.0f, 0.0f), -1);
    // A spiral with b near 0 or at 0 must still give finite points, so the path can be drawn
    // without NaN or infinite coordinates.
    for (const auto &[b, count] : {std::pair{1.0f, 200}, std::pair{1e-6f, 5100}, std::pair{0.0f, 100}})
    {
        auto spiral = Placed(Spiral, point2D(3.0f, 3.0f), 1.0f, b);
        const auto points = static_cast<TAutoMoveSpiral &>(*spiral).PathPoints();
        EXPECT_EQ(static_cast<int>(points.size()), count) << b;
        for (const point2D &p : points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << b;
    }
}

TEST(PatternHandles, EveryShapeDrawsItsPathAndHandlesInItsColour)
{
    for (AutoMoveKind kind : {Elipse, Planetary, Spiral, Cardioid})
    {
        auto pattern = Placed(kind, point2D(3.0f, 5.0f), 1.5f, 1.0f, 0.3f);
        // At 100 px per metre and y flipped about 10 m, 600 by 1000 pixels hold the patterns drawn
        // about (3, 5) with room to spare.
        QImage image(600, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const std::function<int(float)> mapX = [](float x)
        { return static_cast<int>(std::floor(x * 100 + 0.5f)); };
        const std::function<int(float)> mapY = [](float y)
        { return static_cast<int>(std::floor((10 - y) * 100 + 0.5f)); };
        pattern->Draw(painter, mapX, mapY, 100.0f, 0x0000FF, 0xFFFFFF);
        painter.end();
        // The rotation handle's arm ends in its circle, in the path's colour (red).
        const point2D h = pattern->GetHandle();
        const QPoint at(mapX(h.x), mapY(h.y));
        int red = 0;
        // Counts red pixels in the 11 by 11 box around the rotation handle; more than 10 means the
        // handle's circle was drawn there.
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                red += image.pixelColor(at + QPoint(dx, dy)) == QColor(Qt::red) ? 1 : 0;
        EXPECT_GT(red, 10) << int(kind);
    }
}

// The spiral keeps its drawn path from one drawing to the next while its shape stays; a new size or
// a new place draws it anew.
TEST(PatternHandles, ARedrawnSpiralFollowsItsNewSizeAndPlace)
{
    // 50 px per metre with offsets of 300 and 100 pixels: x = 3 maps to floor(450.5) = 450.
    const std::function<int(float)> mapX = [](float x) { return static_cast<int>(std::floor(x * 50 + 300.5f)); };
    const std::function<int(float)> mapY = [](float y)
    { return static_cast<int>(std::floor((10 - y) * 50 + 100.5f)); };
    const auto render = [&](TAutoMove &pattern)
    {
        QImage image(1000, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        pattern.Draw(painter, mapX, mapY, 50.0f, 0x0000FF, 0xFFFFFF);
        return image;
    };
    // Of 16 places on the circle, how many the drawing touches (within a pixel).
    const auto onCircle = [&](const QImage &image, point2D centre, float radius)
    {
        int hits = 0;
        for (int k = 0; k < 16; ++k)
        {
            const double angle = k * std::numbers::pi / 8.0;
            const QPoint at(mapX(static_cast<float>(centre.x + radius * std::cos(angle))),
                            mapY(static_cast<float>(centre.y + radius * std::sin(angle))));
            bool touched = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    touched = touched || image.pixelColor(at + QPoint(dx, dy)) != QColor(Qt::white);
            hits += touched ? 1 : 0;
        }
        return hits;
    };

    const point2D object(3.0f, 5.0f);
    // Phase 3.0 puts the object away from the centre, so the centre read back is where the path is
    // fitted, not the object's own place.
    auto spiral = Placed(Spiral, object, 1.5f, 1.0f, 0.3f, 1, 3.0);
    const point2D first = spiral->GetCentre();
    EXPECT_GE(onCircle(render(*spiral), first, 1.5f), 14);
    // The second render of an unchanged spiral must still draw the full circle from the path it
    // kept.
    EXPECT_GE(onCircle(render(*spiral), first, 1.5f), 14) << "drawn again unchanged";

    // Re-sizing to a = 2.5 about the same object moves the centre, so at most 4 of the old
    // circle's 16 places may still be crossed by the new drawing.
    spiral->Init(object, 2.5f, 1.0f, 0.3f, 0.0f, 1, 0.0f, 3.0, 1, 1.0f);
    const point2D second = spiral->GetCentre();
    QImage image = render(*spiral);
    EXPECT_GE(onCircle(image, second, 2.5f), 14) << "the new size";
    EXPECT_LE(onCircle(image, first, 1.5f), 4);

    // Grabbing at the centre starts a centre move, and 1 m along x shifts the centre by that much.
    GrabAndDrag(*spiral, object, second, point2D(second.x + 1.0f, second.y));
    const point2D third = spiral->GetCentre();
    ASSERT_NEAR(third.x, second.x + 1.0f, 1e-4f);
    image = render(*spiral);
    EXPECT_GE(onCircle(image, third, 2.5f), 14) << "the new place";
    EXPECT_LE(onCircle(image, second, 2.5f), 4);
}

// One reshape in the layout window, by real mouse events: a new ellipse drawn from Source 1.
class PatternInViewTest : public testing::Test
{
protected:
    // The window reads its room, settings, skin and clock through these globals, so they are set
    // before the window is built and cleared in the destructor.
    PatternInViewTest()
    {
        SteadyClock::Install(clock);
        settings.left = 0;
        settings.top = 0;
        settings.width = 820;
        settings.height = 650;
        settingsVBAP = &settings;
        SkinBitmaps = &skin;
        area.resize(1200, 900);
        area.show();
        virtualRoom = new TVirtualRoom();
        // The motion-optimized field model is the one the joystick tests also run on.
        virtualRoom->SetFieldModel({0.9f, 0.9f, 0.9f, 0.9f}, TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f);
        formVBAP = new TformVBAP(&area, clock);
    }

    ~PatternInViewTest() override
    {
        // Source 1 is unhooked from the ellipse, a local of the test body, before the window and
        // room are deleted.
        virtualRoom->GetSource(1)->SetAutoMove(nullptr);
        delete formVBAP;
        delete virtualRoom;
        virtualRoom = nullptr;
        settingsVBAP = nullptr;
        SkinBitmaps = nullptr;
        SteadyClock::Install(nullptr);
    }

    // Adds the room's offset inside the canvas to the world-to-pixel mapping, giving the canvas
    // coordinates the mouse events need.
    QPoint Pixel(point2D p) const
    {
        return {virtualRoom->GetOffsetX() + virtualRoom->WorldToPixelX(p.x),
                virtualRoom->GetOffsetY() + virtualRoom->WorldToPixelY(p.y)};
    }

    std::shared_ptr<FakeSteadyClock> clock = std::make_shared<FakeSteadyClock>();
    TVBAPSettings settings;
    TSkinBitmaps skin;
    QMdiArea area;
};

TEST_F(PatternInViewTest, DrawingANewEllipseFromTheSourceWithTheMouse)
{
    TVirtualSource &source = *virtualRoom->GetSource(1);
    source.SetPosition(2.0f, 3.0f);
    TAutoMoveElipse ellipse;
    // At phase 1 the source stands on none of the handles: a press on it draws a new shape.
    ellipse.Init(point2D(source.x, source.y), 0.5f, 0.5f, 0.0f, 0.0f, 1, 0.0f, 1.0, 1, 1.0f);
    {
        // The auto-move is attached under the scene lock, as other changes to the scene's objects
        // are made.
        std::lock_guard guard(virtualRoom->SceneLock());
        source.SetAutoMove(&ellipse);
    }
    // A repaint draws the path and places its handles, which the press below is hit-tested
    // against.
    formVBAP->timerRepaintTimer(); // draws the path and places its handles

    QWidget *canvas = formVBAP->Canvas();
    const QPoint from = Pixel(point2D(2.0f, 3.0f));
    const QPoint to = Pixel(point2D(4.0f, 3.0f));
    InputEvents::Move(canvas, from, Qt::NoButton);
    // The cross cursor on hovering the source shows a press there would begin a new shape.
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    InputEvents::Press(canvas, from);
    // A move halfway makes the drag pass through a middle point, as a real mouse would, before
    // reaching its end.
    InputEvents::Move(canvas, (from + to) / 2);
    InputEvents::Move(canvas, to);
    InputEvents::Release(canvas, to);

    // One pixel in metres is 1 / scale; the tolerance of two pixels allows for the mouse positions
    // being rounded to whole pixels.
    const float pixel = 1.0f / virtualRoom->GetScale();
    // Dragging from (2, 3) to (4, 3) spans 2 m, giving a circle of radius 1 about (3, 3) with the
    // source on its far side.
    EXPECT_NEAR(ellipse.GetA(), 1.0f, 2 * pixel);
    EXPECT_NEAR(ellipse.GetB(), ellipse.GetA(), 1e-6f);
    EXPECT_NEAR(ellipse.GetCentre().x, 3.0f, 2 * pixel);
    EXPECT_NEAR(ellipse.GetCentre().y, 3.0f, 2 * pixel);
    EXPECT_NEAR(source.x, 2.0f, 1e-5f) << "the object stays where it is";
    EXPECT_TRUE(virtualRoom->NeedsRedraw());

    // The new path is drawn: it shows between its handles, where the room was empty.
    formVBAP->timerRepaintTimer();
    const QImage &picture = virtualRoom->GetRoomBitmap();
    // sqrt(0.5) is cos 45 degrees, so this point lies on the radius-1 circle about (3, 3), halfway
    // between its handles.
    const float diagonal = std::sqrt(0.5f);
    const QPoint onPath(virtualRoom->WorldToPixelX(3.0f + diagonal),
                        virtualRoom->WorldToPixelY(3.0f + diagonal));
    // The room's colour is taken at (3, 3.5), inside the circle where nothing is drawn.
    const QColor room =
        picture.pixelColor(virtualRoom->WorldToPixelX(3.0f), virtualRoom->WorldToPixelY(3.5f));
    int drawn = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            drawn += picture.pixelColor(onPath + QPoint(dx, dy)) != room ? 1 : 0;
    // More than 2 pixels differing from the room colour in the 5 by 5 box means the path was drawn
    // there.
    EXPECT_GT(drawn, 2);
}

} // namespace
