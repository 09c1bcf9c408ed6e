// The scene picture: what a repaint draws, that moving objects leave the room as it was, what the
// canvas is asked to show, and the scene's mouse and key operations.

#include "tests/scene/SceneFixture.h"
#include "tests/scene/TestPattern.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <numbers>
#include <string>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Whether a pixel has (about) the colour value, red in the low byte.
bool Near(const QColor &pixel, TColor value, int tolerance = 24)
{
    return std::abs(pixel.red() - (value & 0xFF)) <= tolerance &&
           std::abs(pixel.green() - ((value >> 8) & 0xFF)) <= tolerance &&
           std::abs(pixel.blue() - ((value >> 16) & 0xFF)) <= tolerance;
}

// A canvas that keeps what it was asked to paint.
class RecordingCanvas final : public QWidget
{
public:
    // The union of every paint event's region since the last Reset, so several events before a
    // check all count.
    QRegion painted;
    int paints = 0;

    void Reset()
    {
        painted = QRegion();
        paints = 0;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        ++paints;
    }
};

class ScenePictureTest : public SceneFixture
{
protected:
    // The picture's pixel at a room point.
    QColor At(float x, float y) const
    {
        // This addresses the room bitmap itself, without the canvas offsets that Px and Py add.
        return room->GetRoomBitmap().pixelColor(room->WorldToPixelX(x), room->WorldToPixelY(y));
    }
    bool White(float x, float y) const { return Near(At(x, y), 0xFFFFFF, 0); }
    // Whether a thin line passes within a pixel of a room point.
    bool LineNear(float x, float y) const
    {
        const QImage &picture = room->GetRoomBitmap();
        // Any non-white pixel in the 3 by 3 neighbourhood counts. Neighbours outside the picture
        // are skipped, so points on the edge can be tested.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const QPoint p(room->WorldToPixelX(x) + dx, room->WorldToPixelY(y) + dy);
                if (picture.rect().contains(p) && !Near(picture.pixelColor(p), 0xFFFFFF, 0))
                    return true;
            }
        return false;
    }
    // Canvas pixels of a room point.
    int Px(float x) const { return room->GetOffsetX() + room->WorldToPixelX(x); }
    // Px and Py add the room's offsets, giving positions on the canvas rather than in the bitmap.
    int Py(float y) const { return room->GetOffsetY() + room->WorldToPixelY(y); }

    // The 8 x 6 m room of "Motion optimized" at 100 pixels per metre, offsets 0.
    void MotionOptimizedAt100()
    {
        SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f);
        room->Resize(800, 600);
    }
};

TEST_F(ScenePictureTest, PanningOnlyShowsTheCirclesTheSourcesTheLockedListenerAndTheHandle)
{
    SetModel(TVirtualRoom::PanningOnly);
    room->Resize(400, 300);
    room->Repaint();
    // In this model the picture is a square on the canvas's shorter side, which leaves bands
    // beside it that the canvas shows black.
    ASSERT_EQ(room->GetRoomBitmap().size(), QSize(300, 300));

    EXPECT_TRUE(Near(At(Source(1).x, Source(1).y), Source(1).GetShadeColour()));
    EXPECT_TRUE(Near(At(Source(2).x, Source(2).y), Source(2).GetShadeColour()));
    EXPECT_TRUE(Near(At(Stereo().x, Stereo().y), Stereo().GetShadeColour()));
    // The arrowhead's spine, half way from its centre to its nose.
    const float r = Listener().GetGrabRadius();
    EXPECT_TRUE(Near(At(Listener().x, Listener().y + r / 2.0f), Listener().GetShadeColour()));
    // Locked: no listening circle.
    EXPECT_FALSE(LineNear(Listener().x + Listener().GetRadius(), Listener().y));
    // Source 1's panning circle, across from the source.
    const point2D centre = Source(1).GetCircleCentre();
    // The point of the circle opposite the source, away from the source's own shape, so only the
    // circle's line can darken it.
    const float across = point2D(Source(1).x - centre.x, Source(1).y - centre.y).angle + kPi;
    const float radius = Source(1).GetCircleRadius();
    EXPECT_TRUE(LineNear(centre.x + radius * std::cos(across), centre.y + radius * std::sin(across)));
    EXPECT_TRUE(White(0.3f, 0.3f));

    // The canvas gets the room at its offsets and the background around it.
    QImage shown(400, 300, QImage::Format_RGB32);
    // Magenta shows any pixel that the paint leaves untouched, since it differs from both the
    // black bands and the room.
    shown.fill(Qt::magenta);
    QPainter painter(&shown);
    room->Paint(painter, QRegion(0, 0, 400, 300));
    painter.end();
    EXPECT_EQ(shown.pixelColor(10, 150), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(390, 10), QColor(Qt::black));
    // The room is copied onto the canvas at its offsets without scaling, so the canvas pixel
    // equals the bitmap pixel.
    EXPECT_EQ(shown.pixelColor(Px(Source(1).x), Py(Source(1).y)), At(Source(1).x, Source(1).y));
    EXPECT_EQ(shown.pixelColor(Px(0.3f), Py(0.3f)), QColor(Qt::white));
}

TEST_F(ScenePictureTest, OtherModelsShowTheListeningCircleAndThePathsButNoHandle)
{
    MotionOptimizedAt100();
    TestPattern pattern(2.0f, 2.0f, 1.0f, 0.0f);
    Source(2).SetAutoMove(&pattern);
    Listener().Select();
    room->Repaint();
    EXPECT_TRUE(LineNear(Listener().x + Listener().GetRadius(), Listener().y)) << "listening circle";
    const float r = Listener().GetGrabRadius();
    EXPECT_TRUE(Near(At(Listener().x, Listener().y + r / 2.0f), Listener().GetHighlightColour()))
        << "selected";
    EXPECT_TRUE(LineNear(2.0f, 1.0f)) << "the pattern's path";
    EXPECT_TRUE(White(2.0f, 2.0f));
    EXPECT_TRUE(White(Stereo().x, Stereo().y)) << "no stereo handle";
    // A path far beyond any picture (a damaged slot's size) is drawn clipped; the rest stays.
    TestPattern far(2.0f, 2.0f, 3e38f, 0.0f);
    Source(2).SetAutoMove(&far);
    room->Repaint();
    EXPECT_TRUE(LineNear(Listener().x + Listener().GetRadius(), Listener().y)) << "listening circle";
    // The source keeps a pointer to the local pattern, so it is detached before the pattern goes
    // out of scope.
    Source(2).SetAutoMove(nullptr);
}

TEST_F(ScenePictureTest, TheSelectedObjectIsPaintedOnTop)
{
    MotionOptimizedAt100();
    Source(1).SetPosition(3.0f, 3.0f);
    Source(2).SetPosition(3.0f, 3.0f);
    // Selecting 1, then 2, then 1 again shows that the latest selection, not the order of the
    // sources, decides which is on top.
    for (const int n : {1, 2, 1})
    {
        Source(n).Select();
        room->Repaint();
        EXPECT_TRUE(Near(At(3.0f, 3.0f), Source(n).GetHighlightColour())) << n;
    }
}

TEST_F(ScenePictureTest, MovingObjectsLeaveThePictureAsAFullRedrawDrawsIt)
{
    for (const int model : {TVirtualRoom::PanningOnly, TVirtualRoom::MotionOptimized})
    {
        SCOPED_TRACE(model);
        SetModel(model, 8.0f, 6.0f, 3.0f);
        room->Resize(640, 400);
        room->Repaint();
        TestPattern pattern(5.0f, 3.0f, 1.0f, 0.3f);
        const std::vector<std::function<void()>> steps = {
            [&] { Source(1).SetPosition(0.0f, 0.0f); }, // into a corner: squares cut by the edges
            [&] { Source(2).SetPosition(Source(1).x + 0.05f, Source(1).y + 0.05f); },
            [&] { Source(2).Select(); },
            [&] { Source(1).SetPosition(7.0f, 5.0f); },
            [&] { Listener().SetHeading(0.7f); },
            [&] { Listener().SetRadius(1.2f); },
            [&] { Listener().SetPosition(0.1f, 5.9f); },
            [&] { Stereo().SetPosition(Listener().x + 1.0f, Listener().y - 0.5f); },
            [&] { Stereo().Select(); },
            [&] { Source(1).SetPosition(Listener().x, Listener().y); },
            [&]
            {
                if (model != TVirtualRoom::PanningOnly)
                    Source(1).SetAutoMove(&pattern);
            },
            [&] { room->StepScene(); },
            [&] { room->StepScene(); },
            [&] { Listener().Select(); },
            [&] { Listener().TurnBy(2.0f); },
        };
        for (const auto &step : steps)
        {
            step();
            // Each step is followed by a partial repaint, so the erasing of old squares is
            // exercised many times before the comparison.
            pattern.Start();
            room->Repaint();
        }
        // This is a deep copy, so the full redraw below cannot alter the saved picture.
        const QImage partial = room->GetRoomBitmap().copy();
        room->SetRedraw(true);
        room->Repaint();
        // Every partial repaint together must leave exactly the pixels that a full redraw
        // produces.
        EXPECT_TRUE(partial == room->GetRoomBitmap());
        // The pattern is a local of this loop pass and must not outlive it in the source.
        Source(1).SetAutoMove(nullptr);
    }
}

TEST_F(ScenePictureTest, TheCanvasShowsTheObjectsSquaresAndNothingWithoutAChange)
{
    RecordingCanvas canvas;
    canvas.resize(400, 300);
    canvas.show();
    room->SetCanvas(&canvas);
    SetModel(TVirtualRoom::MotionOptimized, 5.0f, 5.0f, 3.0f);
    room->Resize(400, 300);
    // Paints that are still pending from show and Resize are delivered first, so the Reset below
    // starts from nothing.
    QCoreApplication::processEvents();
    canvas.Reset();

    room->Repaint();
    QCoreApplication::processEvents();
    // The first repaint after a Resize sends the whole canvas.
    EXPECT_EQ(canvas.painted, QRegion(0, 0, 400, 300));

    canvas.Reset();
    room->Repaint();
    QCoreApplication::processEvents();
    // A repaint with nothing changed must not ask the canvas to paint at all.
    EXPECT_EQ(canvas.paints, 0);

    const point2D before(Source(1).x, Source(1).y);
    Source(1).SetPosition(before.x + 0.5f, before.y);
    room->Repaint();
    QCoreApplication::processEvents();
    // Only the source's old and new squares are sent, and neither an untouched room point nor the
    // black band is.
    EXPECT_TRUE(canvas.painted.contains(QPoint(Px(before.x), Py(before.y))));
    EXPECT_TRUE(canvas.painted.contains(QPoint(Px(Source(1).x), Py(Source(1).y))));
    EXPECT_FALSE(canvas.painted.contains(QPoint(Px(0.2f), Py(0.2f))));
    EXPECT_FALSE(canvas.painted.contains(QPoint(10, 150))) << "the background beside the room";
    // The canvas is a local widget, so the room is detached from it before it is destroyed.
    room->SetCanvas(nullptr);
}

TEST_F(ScenePictureTest, TheMousePicksTheNearestObjectAndOnEqualDistanceTheLaterOne)
{
    MotionOptimizedAt100();
    Listener().SetPosition(1.0f, 1.0f);
    // The mouse at (400, 300) is the room point (4, 3).
    struct Case
    {
        float source1X;
        float source2X;
        int picked; // 0 none, 1 or 2 the source
    };
    for (const Case c :
         {Case{3.96875f, 4.03125f, 2}, Case{3.98f, 4.03f, 1}, Case{3.5f, 4.05f, 2}, Case{3.5f, 4.5f, 0}})
    {
        SCOPED_TRACE(c.source1X);
        Source(1).SetPosition(c.source1X, 3.0f);
        Source(2).SetPosition(c.source2X, 3.0f);
        // MouseMove reports 1 while an object lies under the mouse and 0 otherwise.
        EXPECT_EQ(room->MouseMove(400, 300), c.picked == 0 ? 0 : 1);
        room->MouseDown(400, 300, false);
        TVirtualObject *expected = c.picked == 0 ? nullptr : &Source(c.picked);
        EXPECT_EQ(room->GetDragged(), expected);
        if (expected != nullptr)
        {
            EXPECT_EQ(room->GetSelected(), expected);
        }
        room->MouseUp();
        EXPECT_EQ(room->GetDragged(), nullptr);
    }

    // A drag follows the mouse with the offset at which the object was grabbed.
    Source(1).SetPosition(3.0f, 3.0f);
    // The source is grabbed 2 px right of its centre at pixel (300, 300). Moving by (+50, -50) px
    // moves it by 0.5 m in x and +0.5 m in y, since pixel y runs opposite to room y. The 2 px grab
    // offset is kept, so the source lands on (3.5, 3.5), not 3.52.
    room->MouseDown(302, 300, false);
    EXPECT_EQ(room->MouseMove(352, 250), 1);
    room->MouseUp();
    EXPECT_NEAR(Source(1).x, 3.5f, 1e-4f);
    EXPECT_NEAR(Source(1).y, 3.5f, 1e-4f);
    EXPECT_EQ(room->MouseMove(500, 100), 0) << "released: only a hover";
    EXPECT_NEAR(Source(1).x, 3.5f, 1e-4f);
}

TEST_F(ScenePictureTest, TheStereoHandleTakesPartInPanningOnlyAlone)
{
    SetModel(TVirtualRoom::PanningOnly);
    room->Resize(400, 300);
    const int x = Px(Stereo().x);
    const int y = Py(Stereo().y);
    EXPECT_EQ(room->MouseMove(x, y), 1);
    // A double click toggles the lock instead of starting a drag, while a single click drags the
    // handle.
    room->MouseDown(x, y, true);
    EXPECT_TRUE(Stereo().IsLocked()) << "a double click toggles the lock";
    EXPECT_EQ(room->GetDragged(), nullptr);
    room->MouseDown(x, y, false);
    EXPECT_EQ(room->GetDragged(), &Stereo());
    room->MouseUp();

    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f);
    room->Resize(800, 600);
    room->Repaint();
    const int x2 = Px(Stereo().x);
    const int y2 = Py(Stereo().y);
    // In the other models the handle neither answers the mouse nor appears in the picture.
    EXPECT_EQ(room->MouseMove(x2, y2), 0);
    room->MouseDown(x2, y2, false);
    EXPECT_EQ(room->GetDragged(), nullptr);
    EXPECT_TRUE(White(Stereo().x, Stereo().y));
}

TEST_F(ScenePictureTest, NudgeMovesTheSelectedObjectUnlessAPatternMovesIt)
{
    MotionOptimizedAt100();
    Source(1).SetPosition(3.0f, 3.0f);
    room->Repaint();
    room->Nudge(1, 0);
    EXPECT_EQ(Source(1).x, 3.0f) << "nothing selected";

    Source(1).Select();
    // Each nudge unit moves the selected object by 0.01 m.
    room->Nudge(1, 0);
    room->Nudge(0, -1);
    EXPECT_NEAR(Source(1).x, 3.01f, 1e-6f);
    EXPECT_NEAR(Source(1).y, 2.99f, 1e-6f);
    EXPECT_FALSE(room->ObjectsMoved()) << "a nudge repaints at once";

    TestPattern pattern(3.0f, 3.0f, 1.0f, 0.0f);
    Source(1).SetAutoMove(&pattern);
    // A source moved by a pattern ignores the nudge, so x stays at 3.01.
    room->Nudge(1, 0);
    EXPECT_NEAR(Source(1).x, 3.01f, 1e-6f);
    Source(1).SetAutoMove(nullptr);
}

} // namespace
