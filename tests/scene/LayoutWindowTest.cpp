// The layout window: its life with the scene and the settings, the tick it runs, and the mouse
// and keys an operator uses on it, against the simulated unit where the unit is the point.

#include "motion/TJoystick.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "scene/TformVBAP.h"
#include "shell/TSkinBitmaps.h"
#include "shell/XmlDocument.h"
#include "tests/support/FakeSteadyClock.h"
#include "tests/scene/FlushCounter.h"
#include "tests/scene/RecordingSceneDevice.h"
#include "tests/scene/TestPattern.h"
#include "tests/support/SimUnitFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QStatusBar>
#include <cmath>
#include <numbers>

namespace
{

// Kept as a float so the angle arithmetic below stays in the same type as the scene's coordinates
// and headings.
constexpr float kPi = std::numbers::pi_v<float>;
using Kind = SimMessage::Kind;

// Each test gets its own scene clock, skin, settings and document area, and the globals
// settingsVBAP and SkinBitmaps point at them. A window made with MakeWindow picks these up, so
// they must be set before it exists.
class LayoutWindowTest : public SimUnitFixture
{
protected:
    // The settings start as a normal window of 820 x 650 at the top left, so any test that does
    // not set bounds still gets a window that fits in the 1200 x 900 area.
    LayoutWindowTest()
    {
        SteadyClock::Install(sceneClock);
        settings.left = 0;
        settings.top = 0;
        settings.width = 820;
        settings.height = 650;
        settings.windowState = 0;
        settingsVBAP = &settings;
        skin.LoadSkinFile(QStringLiteral(VANTREL_SKIN_FILE));
        SkinBitmaps = &skin;
        area.resize(1200, 900);
        area.show();
    }

    // The window is deleted before the scene and before settingsVBAP is cleared, because deleting
    // it writes its state back into the settings and detaches the scene's canvas. Deleting a null
    // formVBAP does nothing, so tests that deleted the window themselves are covered. The clock is
    // uninstalled last, after everything that might read it is gone.
    ~LayoutWindowTest() override
    {
        delete formVBAP;
        delete virtualRoom;
        virtualRoom = nullptr;
        settingsVBAP = nullptr;
        SkinBitmaps = nullptr;
        SteadyClock::Install(nullptr);
    }

    // A scene in "Motion optimized", 8 x 6 m, with four loudspeakers 2 m about the centre.
    TVirtualRoom &MakeScene()
    {
        // Four loudspeakers at angles 0, pi/2, pi and 3pi/2 on a 2 m circle about (4, 3), the
        // middle of the 8 x 6 room: (6, 3), (4, 5), (2, 3) and (4, 1), up to float rounding of the
        // cosine and sine.
        virtualRoom = new TVirtualRoom();
        virtualRoom->SetFieldModel({0.9f, 0.9f, 0.9f, 0.9f}, TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f);
        std::vector<point2D> positions;
        for (int i = 0; i < 4; ++i)
        {
            const float a = static_cast<float>(i) * kPi / 2.0f;
            positions.emplace_back(4.0f + 2.0f * std::cos(a), 3.0f + 2.0f * std::sin(a));
        }
        // The set is built from the four positions with indices 0 to 3, centred on the room's
        // middle, and with both trailing spans empty.
        virtualRoom->SetSpeakerSet(
            std::make_unique<speakerset>(positions, std::vector<int>{0, 1, 2, 3}, point2D(4.0f, 3.0f),
                                         kPi / 2.0f, std::span<const point2D>{}, std::span<const int>{}),
            false, {}, 120.0f, 0, 4);
        return *virtualRoom;
    }

    TformVBAP &MakeWindow()
    {
        // The window gets tickClock, which drives its own background tick, while sceneClock is the
        // one installed globally. This lets a test move scene time with Tick without also firing
        // the background tick, and the reverse.
        formVBAP = new TformVBAP(&area, tickClock);
        return *formVBAP;
    }

    TVirtualSource &Source(int n) { return *virtualRoom->GetSource(n); }
    TVirtualListener &Listener() { return *virtualRoom->GetListener(); }

    // The canvas pixel of a room point.
    QPoint Pixel(float x, float y) const
    {
        // The room-to-pixel mapping plus the scene's offset gives canvas coordinates, so these
        // points can be passed straight to Mouse.
        return {virtualRoom->GetOffsetX() + virtualRoom->WorldToPixelX(x),
                virtualRoom->GetOffsetY() + virtualRoom->WorldToPixelY(y)};
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QWidget *canvas = formVBAP->Canvas();
        // Only a press or release names a button; a move names none and reports through buttons
        // what is held, which for a drag is the left button by default.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(canvas->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    // The move to the midpoint comes first, so the window sees the press, a move while the button
    // is held, and then the final position before the release. The release reports no buttons
    // held.
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseMove, (from + to) / 2);
        Mouse(QEvent::MouseMove, to);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void Click(QPoint at)
    {
        Mouse(QEvent::MouseButtonPress, at);
        Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // The move reports no button held, so the window only updates the cursor and starts no drag.
    void Hover(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton); }
    void Key(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(formVBAP->Canvas(), &event);
    }

    // One tick of the window's scene timer, 25 ms after the last.
    void Tick()
    {
        // The scene clock moves first so that the tick sees 25 ms of elapsed time. The tick is
        // called on the test thread, so its effects can be checked as soon as it returns.
        sceneClock->AdvanceMs(25.0);
        formVBAP->SceneTimerTick();
    }

    // Picks out the DopplerBlock messages that the simulated unit recorded on the ring numbered
    // like the source, in the order they were sent.
    std::vector<SimMessage> DirectBlocks(int source) const
    {
        std::vector<SimMessage> found;
        for (const SimMessage &message : unit->Messages())
            if (message.kind == Kind::DopplerBlock && message.ring == source)
                found.push_back(message);
        return found;
    }

    // Installed as the global steady clock in the constructor; only Tick advances it.
    std::shared_ptr<FakeSteadyClock> sceneClock = std::make_shared<FakeSteadyClock>();
    // Passed to each window MakeWindow creates; it paces the tick that runs while the window
    // exists.
    std::shared_ptr<FakeSteadyClock> tickClock = std::make_shared<FakeSteadyClock>();
    TVBAPSettings settings;
    TSkinBitmaps skin;
    // Parent of each window, sized so that every geometry used below fits inside it.
    QMdiArea area; // the main window's document area
};

TEST_F(LayoutWindowTest, TheWindowMakesTheSceneTakesTheSettingsAndGivesThemBack)
{
    settings.SetColours(0x102030, 0xEEEEEE, 0x0000C0, 0x00C000, 0xC000C0);
    settings.followPath = true;
    settings.friction = 12.5f;
    settings.left = 10;
    settings.top = 20;
    settings.width = 560;
    settings.height = 400;
    TformVBAP &window = MakeWindow();
    // No scene was made first, so this checks that making the window creates one.
    ASSERT_NE(virtualRoom, nullptr);
    TVirtualRoom *scene = virtualRoom;
    EXPECT_EQ(scene->GetCanvas(), window.Canvas());
    TColor colours[5] = {};
    scene->GetColours(colours[0], colours[1], colours[2], colours[3], colours[4]);
    EXPECT_EQ(colours[0], 0x102030);
    EXPECT_EQ(colours[4], 0xC000C0);
    EXPECT_TRUE(Listener().GetFollowPath());
    EXPECT_EQ(scene->GetFriction(), 12.5f);
    EXPECT_EQ(window.geometry(), QRect(10, 20, 560, 400));
    EXPECT_EQ(window.State(), 0);
    EXPECT_TRUE(window.IsTickRunning());
    // The scene fits the room into the client area above the status bar.
    const QSize client = window.Canvas()->size();
    // The scale is the smaller of the two pixels-per-metre ratios, so the whole room fits the
    // canvas in both directions.
    EXPECT_FLOAT_EQ(scene->GetScale(),
                    std::min(client.width() / scene->GetRoomX(), client.height() / scene->GetRoomY()));

    scene->SetColours(1, 2, 3, 4, 5);
    Listener().SetFollowPath(false);
    scene->SetFriction(3.0f);
    Source(1).SetPosition(1.5f, 1.5f);
    window.setGeometry(30, 40, 580, 410);
    // Deleting the window clears formVBAP and the scene's canvas, and copies the colours,
    // follow-path flag, friction and bounds back into the settings.
    delete formVBAP;
    EXPECT_EQ(formVBAP, nullptr);
    EXPECT_EQ(scene->GetCanvas(), nullptr);
    EXPECT_EQ(settings.colorBackground, 1);
    EXPECT_EQ(settings.colorListener, 5);
    EXPECT_FALSE(settings.followPath);
    EXPECT_EQ(settings.friction, 3.0f);
    EXPECT_EQ(QRect(settings.left, settings.top, settings.width, settings.height), QRect(30, 40, 580, 410));

    // A mode switch back: the scene with its objects stays, the new window takes the old place.
    TformVBAP &again = MakeWindow();
    // When a scene already exists, a new window reuses it with its objects instead of building a
    // fresh one.
    EXPECT_EQ(virtualRoom, scene);
    EXPECT_EQ(Source(1).x, 1.5f);
    EXPECT_EQ(again.geometry(), QRect(30, 40, 580, 410));
    again.showMaximized();
    delete formVBAP;
    // A maximized window is stored as state 2, and its bounds stay those of the normal geometry.
    EXPECT_EQ(settings.windowState, 2);
    EXPECT_EQ(QRect(settings.left, settings.top, settings.width, settings.height), QRect(30, 40, 580, 410))
        << "the bounds only change in the normal state";
}

TEST_F(LayoutWindowTest, TheTickRunsWhileTheWindowExists)
{
    virtualRoom = new TVirtualRoom();
    // The recording device reports each flush through the counter's hook from the tick's thread.
    // This gives the test a way to wait for a tick it cannot call directly.
    auto device = std::make_shared<RecordingSceneDevice>();
    FlushCounter flushes;
    device->onFlush = flushes.Hook();
    virtualRoom->SetDevice(device);
    MakeWindow();
    // One 25 ms step on the window's own clock must produce exactly one flush.
    tickClock->AdvanceMs(25.0);
    ASSERT_TRUE(flushes.WaitFor(1));
    // After the window is gone, four more periods of the tick clock must add no flush, so the tick
    // stops with the window.
    delete formVBAP;
    tickClock->AdvanceMs(100.0);
    EXPECT_EQ(flushes.Count(), 1);
}

TEST_F(LayoutWindowTest, ThePausedSceneIsNotRepainted)
{
    MakeScene();
    TformVBAP &window = MakeWindow();
    // The first repaint clears any movement left over from building the scene.
    window.timerRepaintTimer();
    virtualRoom->SetPaused(true);
    Source(1).SetPosition(2.0f, 2.0f);
    // While the scene is paused, a repaint leaves the moved flag set. The next unpaused repaint
    // draws the move and clears it.
    window.timerRepaintTimer();
    EXPECT_TRUE(virtualRoom->ObjectsMoved());
    virtualRoom->SetPaused(false);
    window.timerRepaintTimer();
    EXPECT_FALSE(virtualRoom->ObjectsMoved());
}

TEST_F(LayoutWindowTest, DraggingASourceMovesItAndTheNextTickSendsIt)
{
    const auto link = ConnectInMode(0);
    ASSERT_NE(link, nullptr);
    MakeScene();
    virtualRoom->StartScene();
    ASSERT_TRUE(virtualRoom->IsStarted());
    MakeWindow();
    // The first tick sends the scene's starting state. Clearing the messages afterwards means the
    // second tick is checked against an idle scene.
    Tick();
    unit->ClearMessages();
    Tick();
    EXPECT_TRUE(DirectBlocks(1).empty()) << "nothing moved";

    const float scale = virtualRoom->GetScale();
    const point2D before(Source(1).x, Source(1).y);
    const QPoint from = Pixel(before.x, before.y);
    // The drag is 60 px right and 40 px up on screen. The expected world move is +60/scale in x
    // and +40/scale in y, so the pixel y axis runs opposite to the room's y. The tolerance is one
    // pixel in metres.
    Drag(from, from + QPoint(60, -40));
    EXPECT_NEAR(Source(1).x, before.x + 60.0f / scale, 1.0f / scale);
    EXPECT_NEAR(Source(1).y, before.y + 40.0f / scale, 1.0f / scale);
    // Releasing the button ends the drag but keeps the source selected, which is what the
    // arrow-key test depends on.
    EXPECT_EQ(virtualRoom->GetDragged(), nullptr);
    EXPECT_EQ(virtualRoom->GetSelected(), &Source(1));

    Tick();
    const auto blocks = DirectBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(DirectBlocks(2).empty());
    bool ramps = false;
    // Words 8 to 13 of the block are read here as the gain ramps; at least one must be non-zero
    // after the move.
    for (std::size_t o = 8; o < 14; ++o)
        ramps = ramps || blocks[0].words[o] != 0;
    EXPECT_TRUE(ramps) << "the gains ramp towards the new place";
}

TEST_F(LayoutWindowTest, ArrowKeysNudgeTheSelectedObject)
{
    MakeScene();
    MakeWindow();
    Source(1).SetPosition(3.0f, 3.0f);
    // A click on the source selects it and gives the canvas the keys that follow.
    Click(Pixel(3.0f, 3.0f));
    ASSERT_EQ(virtualRoom->GetSelected(), &Source(1));
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    // Each arrow key nudges the selected object by 0.01 m: Right adds to x and Up adds to y.
    EXPECT_NEAR(Source(1).x, 3.01f, 1e-5f);
    EXPECT_NEAR(Source(1).y, 3.01f, 1e-5f);
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    // A is not a nudge key, so after Left and Down undo the first two keys, the source is back at
    // exactly (3, 3).
    Key(Qt::Key_A);
    EXPECT_NEAR(Source(1).x, 3.0f, 1e-5f);
    EXPECT_NEAR(Source(1).y, 3.0f, 1e-5f);

    TestPattern pattern(3.0f, 2.0f, 1.0f, 0.0f);
    // While a pattern drives the source, the arrow keys leave it where it is.
    Source(1).SetAutoMove(&pattern);
    Key(Qt::Key_Right);
    EXPECT_NEAR(Source(1).x, 3.0f, 1e-5f) << "a pattern moves it";
    // The pattern is a local, so the source is detached from it before it goes out of scope.
    Source(1).SetAutoMove(nullptr);
}

TEST_F(LayoutWindowTest, TheListenerTurnsByItsNoseUnderTheRotateCursor)
{
    MakeScene();
    TformVBAP &window = MakeWindow();
    const float r = Listener().GetGrabRadius();
    // The nose lies one grab radius from the listener's centre along +y.
    const QPoint nose = Pixel(Listener().x, Listener().y + r);
    Hover(nose);
    // Each zone of the canvas has its own cursor: the bitmap rotate cursor over the nose, a
    // pointing hand over a source, size-all on the listener's rim, and the arrow over empty room.
    EXPECT_EQ(window.Canvas()->cursor().shape(), Qt::BitmapCursor);
    Hover(Pixel(Source(2).x, Source(2).y));
    EXPECT_EQ(window.Canvas()->cursor().shape(), Qt::PointingHandCursor);
    Hover(Pixel(Listener().x + Listener().GetRadius(), Listener().y));
    EXPECT_EQ(window.Canvas()->cursor().shape(), Qt::SizeAllCursor);
    Hover(Pixel(0.5f, 0.5f));
    EXPECT_EQ(window.Canvas()->cursor().shape(), Qt::ArrowCursor);

    const point2D at(Listener().x, Listener().y);
    // Dragging the nose to one metre up and right gives a heading of atan2(1, 1) = pi/4, measured
    // from +x. The listener's position does not change.
    Drag(nose, Pixel(at.x + 1.0f, at.y + 1.0f));
    EXPECT_NEAR(Listener().GetHeading(), kPi / 4.0f, 0.02f);
    EXPECT_EQ(Listener().x, at.x) << "turned, not moved";
    // The drag starts at the nose's new place, at pi/4. It ends down and left, where atan2(-1, -1)
    // is -3pi/4. The heading is expected as 5pi/4, in the range 0 to 2pi rather than negative.
    Drag(Pixel(Listener().x + r * std::cos(kPi / 4.0f), Listener().y + r * std::sin(kPi / 4.0f)),
         Pixel(at.x - 1.0f, at.y - 1.0f));
    EXPECT_NEAR(Listener().GetHeading(), 5.0f * kPi / 4.0f, 0.02f) << "below: past pi, not wrapped";
}

TEST_F(LayoutWindowTest, TheStatusBarShowsTheJoysticks)
{
    MakeScene();
    // The joystick is set up before the window is made, so the panels are filled when the window
    // is built.
    Joysticks::j2 = new TJoystick(2);
    Joysticks::j2->active = true;
    Joysticks::j2->object = &Listener();
    TformVBAP &window = MakeWindow();
    const auto panels = window.StatusBar()->findChildren<QLabel *>();
    // There is a label and an object-name panel for each of joysticks 1 to 3, then one more empty
    // panel: seven in all.
    ASSERT_EQ(panels.size(), 7);
    const QStringList texts = {"Joystick 1:", "", "Joystick 2:", "Listener", "Joystick 3:", "", ""};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(panels[i]->text(), texts[i]) << i;
    const QColor grey = window.palette().color(QPalette::Disabled, QPalette::Text);
    // An inactive joystick's label is painted in the palette's disabled text colour, and an active
    // one is not.
    EXPECT_EQ(panels[0]->palette().color(QPalette::WindowText), grey);
    EXPECT_NE(panels[2]->palette().color(QPalette::WindowText), grey);

    Joysticks::j2->active = false;
    Joysticks::j2->object = nullptr;
    // The panels only follow the joystick after this explicit update.
    window.UpdateJoystickPanels();
    EXPECT_EQ(panels[2]->palette().color(QPalette::WindowText), grey);
    EXPECT_EQ(panels[3]->text(), "");
    // j2 is a global, so it is deleted and cleared here rather than left for later tests.
    delete Joysticks::j2;
    Joysticks::j2 = nullptr;
}

TEST(TVBAPSettingsElement, EveryKeyRoundTrips)
{
    // Each window state is written and read back in turn, so 0, 1 and 2 are each known to survive.
    for (const std::uint8_t state : {0, 1, 2})
    {
        TVBAPSettings written;
        written.left = -7;
        written.top = 12;
        written.width = 1234;
        written.height = 567;
        written.windowState = state;
        written.SetColours(0x010203, 16777215, 0x0000C0, 0x00C000, 0xC000C0);
        written.followPath = true;
        written.friction = 12.75f;
        XmlDocument document;
        written.SaveToXML(document.CreateRoot("formVBAP"));
        TVBAPSettings read;
        read.LoadFromXML(document.Root());
        EXPECT_EQ(read.left, -7);
        EXPECT_EQ(read.top, 12);
        EXPECT_EQ(read.width, 1234);
        EXPECT_EQ(read.height, 567);
        EXPECT_EQ(read.windowState, state);
        EXPECT_EQ(read.colorBackground, 0x010203);
        EXPECT_EQ(read.colorRoom, 16777215);
        EXPECT_EQ(read.colorSource1, 0x0000C0);
        EXPECT_EQ(read.colorSource2, 0x00C000);
        EXPECT_EQ(read.colorListener, 0xC000C0);
        EXPECT_TRUE(read.followPath);
        // 12.75 comes back as 13, so the round trip keeps the friction only to a whole number.
        EXPECT_EQ(read.friction, 13.0f) << "read as the friction slider shows it";
    }
}

} // namespace
