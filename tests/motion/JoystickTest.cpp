// The joysticks on fake devices: forces, turns and button edges of a poll, a device that fails,
// matching the slots to the devices, and the button actions.
#include "motion/TJoystick.h"
#include "motion/TJoystickButtonAction.h"
#include "motion/TformAutoMove.h"
#include "platform/LinuxJoystickDevices.h"
#include "scene/SceneTimer.h"
#include "shell/XmlDocument.h"
#include "tests/scene/SceneFixture.h"
#include "tests/support/FakeJoystickDevices.h"
#include "tests/support/TempFolder.h"
#include "widgets/TQORSwitch.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// An action that notes its number when it runs.
class NotingAction final : public TJoystickButtonAction
{
public:
    NotingAction(int number, std::vector<int> &log)
        : TJoystickButtonAction("noting"), number(number), log(log)
    {
    }
    void Execute(TJoystick &) override { log.push_back(number); }

private:
    int number;
    std::vector<int> &log;
};

class JoystickTest : public SceneFixture
{
protected:
    JoystickTest()
    {
        SetModel(TVirtualRoom::MotionOptimized);
        Joysticks::j1 = &pad1;
        Joysticks::j2 = &pad2;
        Joysticks::j3 = &pad3;
    }

    ~JoystickTest() override
    {
        Joysticks::j1 = Joysticks::j2 = Joysticks::j3 = nullptr;
        FreeButtonActions();
    }

    // Every action slot notes its number.
    void NoteActions()
    {
        for (int k = 0; k < ButtonActionCount; ++k)
            buttonsActions[static_cast<std::size_t>(k)] = std::make_unique<NotingAction>(k, fired);
    }

    // One poll; runs the collected actions as the GUI thread would, returns how many there were.
    std::size_t PollAndRun(TJoystick &joystick)
    {
        std::vector<JoystickAction> actions;
        joystick.Poll(actions);
        for (JoystickAction &action : actions)
            action();
        return actions.size();
    }

    // The force the poll put on the object, from the velocity one motion step gives it; a huge
    // friction stops whatever motion it had first.
    point2D ForceOn(TVirtualObject &object, TJoystick &joystick)
    {
        room->SetFriction(1e9f);
        object.SetPosition(4.0f, 3.0f);
        object.SetForce(0.0f, 0.0f);
        PollAndRun(joystick);
        object.MotionStep();
        const point2D force(object.GetVelocityX() / TVirtualObject::kTimeStep,
                            object.GetVelocityY() / TVirtualObject::kTimeStep);
        object.SetForce(0.0f, 0.0f);
        return force;
    }

    FakeJoystickDevices devices;
    TJoystick pad1{1};
    TJoystick pad2{2};
    TJoystick pad3{3};
    std::vector<int> fired;
};

TEST_F(JoystickTest, TheStickPushesTheBoundObjectBeyondTheDeadZone)
{
    devices.Plug(0, "Pad");
    pad1.objectName = "Source 1";
    pad1.Open(0);
    ASSERT_TRUE(pad1.IsActive());
    EXPECT_EQ(pad1.GetObject(), &Source(1));
    const struct
    {
        std::uint32_t x, y;
        float fx, fy;
    } cases[] = {
        {32768 + 1500, 32768 - 1500, 0, 0}, // within the dead zone
        {32768 + 2500, 32768, 0.1f, 0},     // 1000 beyond it, right
        {32768 - 2500, 32768, -0.1f, 0},    // left
        {32768, 32768 - 3500, 0, 0.2f},     // pushed forward: +y
        {32768, 32768 + 11500, 0, -1.0f},   // pulled back
        {65535, 0, 3.1267f, 3.1268f},       // full deflection
    };
    for (const auto &c : cases)
    {
        devices.SetAxes(0, c.x, c.y);
        const point2D force = ForceOn(Source(1), pad1);
        EXPECT_NEAR(force.x, c.fx, 1e-4f) << c.x << " " << c.y;
        EXPECT_NEAR(force.y, c.fy, 1e-4f) << c.x << " " << c.y;
    }
}

TEST_F(JoystickTest, AStoredAccelerationComesIntoTheDialogsRangeAndNoPushLosesTheObject)
{
    XmlDocument document;
    XmlElement stored = document.CreateRoot("j1");
    pad1.objectName = "Source 1";
    pad1.SaveToXML(stored);
    const struct
    {
        const char *text;
        float read;
    } cases[] = {{"3e38", TJoystick::MaxPosToForce},
                 {"1e16", TJoystick::MaxPosToForce},
                 {"-1", 0.0f},
                 {"0.0025", 0.0025f},
                 {"0.00123", 0.00125f}}; // off the slider's grid: the value of position 25
    for (const auto &c : cases)
    {
        stored.Child("pos2Force").SetText(c.text);
        pad2.LoadFromXML(stored);
        EXPECT_EQ(pad2.GetPosToForce(), c.read) << c.text;
    }
    EXPECT_FLOAT_EQ(TJoystick::MaxPosToForce, 0.005f);

    // Whatever acceleration the slot holds, a full push for 0.3 s leaves the source in the room.
    devices.Plug(0, "Pad");
    pad1.Open(0);
    pad1.SetPosToForce(3e38f);
    devices.SetAxes(0, 65535, 0);
    for (int tick = 0; tick < 30; ++tick)
    {
        PollAndRun(pad1);
        Source(1).MotionStep();
        Source(1).SetForce(0.0f, 0.0f);
    }
    EXPECT_TRUE(std::isfinite(Source(1).x) && std::isfinite(Source(1).y));
    EXPECT_TRUE(std::isfinite(Source(1).GetVelocityX()) && std::isfinite(Source(1).GetVelocityY()));
}

TEST_F(JoystickTest, NewlyPressedButtonsFireTheirBindingsOnceInButtonOrder)
{
    NoteActions();
    devices.Plug(0, "Pad", 12);
    pad1.Open(0);
    pad1.buttons = {3, 1, 5, -1, 0, 5, 40, 3};
    pad1.actions = {10, 11, 2, 9, 4, 7, 1, 13};
    devices.SetButtons(0, 1u << 5);
    PollAndRun(pad1);
    EXPECT_EQ(fired, (std::vector<int>{2, 7})) << "bound twice: both, binding order";
    PollAndRun(pad1);
    EXPECT_EQ(fired.size(), 2u) << "held: nothing more";
    devices.SetButtons(0, 0);
    PollAndRun(pad1);
    EXPECT_EQ(fired.size(), 2u) << "released: nothing";
    fired.clear();
    devices.SetButtons(0, (1u << 3) | (1u << 1) | (1u << 0) | (1u << 31));
    PollAndRun(pad1);
    // Button 0 first, then 1, then 3 (whose second binding has no action 13).
    EXPECT_EQ(fired, (std::vector<int>{4, 11, 10}));

    // An unbound joystick runs its actions too.
    EXPECT_EQ(pad1.GetObject(), nullptr);
}

TEST_F(JoystickTest, TheListenerTurnsByRudderOrThrottle)
{
    devices.Plug(0, "Stick", 4, false, false);
    devices.Plug(1, "Throttle", 4, true, false);
    devices.Plug(2, "Pedals", 4, false, true);
    pad1.objectName = "Listener";
    TVirtualListener &l = Listener();
    l.SetFollowPath(true);
    l.SetPosition(2.0f, 3.0f);
    l.FollowPath(0.0f); // the place it follows from

    // Following its path (here +x) without a throttle: at most 0.043 rad per tick.
    pad1.Open(0);
    l.SetPosition(4.0f, 3.0f);
    l.SetHeading(kPi / 2.0f);
    PollAndRun(pad1);
    EXPECT_NEAR(l.GetHeading(), kPi / 2.0f - 0.043f, 1e-6f);

    // With the throttle at its maximum no step: zMax - Z - dead zone is -1500, not a huge
    // unsigned number.
    pad1.Open(1);
    devices.SetAxes(1, 32768, 32768, 65535);
    l.SetPosition(6.0f, 3.0f);
    l.SetHeading(kPi / 2.0f);
    PollAndRun(pad1);
    EXPECT_EQ(l.GetHeading(), kPi / 2.0f);

    // Off the path the throttle turns by (zMax - Z - dead zone) x rot2Force.
    l.SetFollowPath(false);
    devices.SetAxes(1, 32768, 32768, 65535 - 1500 - 10000);
    PollAndRun(pad1);
    EXPECT_NEAR(l.GetHeading(), kPi / 2.0f + 0.01f, 1e-6f);

    // The rudder: nothing within the dead zone, against its deflection beyond it.
    pad1.Open(2);
    l.SetHeading(0.0f);
    devices.SetAxes(2, 32768, 32768, 32768, 32768 + 1400);
    PollAndRun(pad1);
    EXPECT_EQ(l.GetHeading(), 0.0f);
    devices.SetAxes(2, 32768, 32768, 32768, 32768 + 21500);
    PollAndRun(pad1);
    EXPECT_NEAR(l.GetHeading(), -0.02f, 1e-6f);
}

// The scene tick polls the joysticks on its own thread while the GUI thread moves the object the
// joystick turns: the poll reads the listener's place to follow its path, so it must hold the
// scene lock as every other change of the scene's objects does. ThreadSanitizer sees any poll
// outside it; on every run each arrow-key step arrives and the heading stays within the turn.
TEST_F(JoystickTest, TheTickPollsUnderTheSceneLockWhileTheGuiMovesTheSameObject)
{
    devices.Plug(0, "Pad");
    pad1.objectName = "Listener";
    pad1.Open(0);
    ASSERT_EQ(pad1.GetObject(), &Listener());
    TVirtualListener &l = Listener();
    l.SetFollowPath(true);
    l.SetPosition(2.0f, 3.0f);
    l.SetHeading(kPi / 2.0f);
    l.Select();

    constexpr int kSteps = 300;
    SceneTimer timer([](std::function<void()>) {}, clock);
    std::thread tick(
        [&]
        {
            for (int i = 0; i < kSteps; ++i)
                timer.SceneTimerTick();
        });
    float expectedX = 2.0f;
    for (int i = 0; i < kSteps; ++i)
    {
        room->Nudge(1, 0); // the Right arrow key
        expectedX += 0.01f;
    }
    tick.join();

    EXPECT_EQ(l.x, expectedX);
    EXPECT_EQ(l.y, 3.0f);
    // Following its path (+x) from ahead: turned right by whole steps of at most 0.043 rad.
    EXPECT_GE(l.GetHeading(), -1e-5f);
    EXPECT_LE(l.GetHeading(), kPi / 2.0f);
    EXPECT_GT(devices.Reads(), 0);
}

TEST_F(JoystickTest, AFailedReadStopsTheJoystickAndKeepsItsBinding)
{
    NoteActions();
    devices.Plug(0, "Pad");
    pad2.objectName = "Source 2";
    pad2.Open(0);
    pad2.buttons[0] = 2;
    pad2.actions[0] = 5;
    devices.SetButtons(0, 1u << 2);
    PollAndRun(pad2);
    ASSERT_EQ(fired.size(), 1u);

    // Unplugged with the stick hard over and another button down: no force, nothing fired.
    devices.SetAxes(0, 65535, 65535);
    devices.SetButtons(0, (1u << 2) | (1u << 3));
    devices.FailReads(0, true);
    Source(2).SetPosition(4.0f, 3.0f);
    std::vector<JoystickAction> actions;
    pad2.Poll(actions);
    EXPECT_FALSE(pad2.IsActive());
    EXPECT_EQ(actions.size(), 1u) << "only the status-bar refresh";
    Source(2).MotionStep();
    EXPECT_EQ(Source(2).GetVelocityX(), 0.0f);
    EXPECT_EQ(pad2.lastButtons, 1u << 2);
    EXPECT_EQ(pad2.GetName(), "Pad");
    EXPECT_EQ(pad2.GetObject(), &Source(2));
    EXPECT_EQ(pad2.buttons[0], 2);
    // Inactive, it is not polled at all.
    const int reads = devices.Reads();
    pad2.Poll(actions);
    EXPECT_EQ(devices.Reads(), reads);

    // Plugged in again under another id, the next listing finds it by name.
    devices.Unplug(0);
    devices.Plug(4, "Pad");
    Joysticks::MatchDevices({&pad1, &pad2, &pad3}, Joysticks::PresentDevices());
    EXPECT_TRUE(pad2.IsActive());
    EXPECT_EQ(pad2.GetId(), 4);
    EXPECT_EQ(pad2.GetObject(), &Source(2));
    EXPECT_EQ(pad2.actions[0], 5);
}

TEST_F(JoystickTest, MatchingTakesNameAndIdThenNameThenAnyFreeDevice)
{
    // Two pads of one name, and a wheel; the settings remember pad2 on id 3 and pad1 on id 7.
    devices.Plug(1, "Twin Pad");
    devices.Plug(3, "Twin Pad");
    devices.Plug(5, "Wheel", 4);
    pad1.name = "Twin Pad";
    pad1.id = 7;
    pad1.objectName = "Listener";
    pad1.pos2Force = 0.002f;
    pad1.buttons[4] = 1;
    pad1.actions[4] = 3;
    pad2.name = "Twin Pad";
    pad2.id = 3;
    pad3.name = "Old Stick";
    pad3.id = 5;
    pad3.objectName = "Source 1";
    Joysticks::MatchDevices({&pad1, &pad2, &pad3}, Joysticks::PresentDevices());
    EXPECT_EQ(pad2.GetId(), 3) << "name and id";
    EXPECT_EQ(pad1.GetId(), 1) << "name, another id";
    EXPECT_EQ(pad1.GetObject(), &Listener());
    EXPECT_EQ(pad1.pos2Force, 0.002f);
    EXPECT_EQ(pad1.actions[4], 3);
    EXPECT_EQ(pad3.GetId(), 5) << "any free device";
    EXPECT_EQ(pad3.GetName(), "Wheel");
    EXPECT_EQ(pad3.GetButtonCount(), 4);
    EXPECT_EQ(pad3.GetObject(), &Source(1));

    // Without devices every slot is left without one, and saved so.
    devices.Unplug(1);
    devices.Unplug(3);
    devices.Unplug(5);
    for (TJoystick *pad : {&pad1, &pad2, &pad3})
        pad->Deactivate();
    Joysticks::MatchDevices({&pad1, &pad2, &pad3}, Joysticks::PresentDevices());
    XmlDocument document;
    XmlElement saved = document.CreateRoot("j1");
    pad1.SaveToXML(saved);
    EXPECT_EQ(saved.ReadText("name"), "");
    EXPECT_EQ(saved.ReadInt("id"), -1);
    EXPECT_EQ(saved.ReadText("object"), "NULL");
    EXPECT_EQ(saved.ReadInt("actions4"), 3);
}

TEST_F(JoystickTest, ButtonActionsRebindAndSwitchSlots)
{
    CreateButtonActions();
    pad1.SetObject(&Listener());
    for (TVirtualObject *expected :
         {static_cast<TVirtualObject *>(&Source(1)), static_cast<TVirtualObject *>(&Source(2)),
          static_cast<TVirtualObject *>(&Source(1))})
    {
        buttonsActions[3]->Execute(pad1);
        EXPECT_EQ(pad1.GetObject(), expected);
    }
    EXPECT_EQ(pad1.GetObjectName(), "Source 1");
    buttonsActions[0]->Execute(pad1);
    EXPECT_EQ(pad1.GetObject(), &Listener());
    buttonsActions[2]->Execute(pad1);
    EXPECT_EQ(pad1.GetObject(), &Source(2));
    EXPECT_EQ(buttonsActions[6]->Caption(), "On/Off auto move nr 3");

    // Auto-move slot 3 of Source 2: on (recalled and moving), then off.
    TformAutoMove window(nullptr);
    formAutoMove = &window;
    buttonsActions[6]->Execute(pad1);
    EXPECT_TRUE(window.SlotSwitch(1, 3)->StateOn());
    EXPECT_NE(Source(2).GetAutoMove(), nullptr);
    EXPECT_TRUE(Source(2).GetAutoMove()->IsRunning());
    buttonsActions[6]->Execute(pad1);
    EXPECT_FALSE(window.SlotSwitch(1, 3)->StateOn());
    EXPECT_EQ(Source(2).GetAutoMove(), nullptr);
    // Bound to nothing, an auto-move action does nothing.
    pad1.SetObject(nullptr);
    buttonsActions[6]->Execute(pad1);
    EXPECT_FALSE(window.SlotSwitch(1, 3)->StateOn());
    formAutoMove = nullptr;
}

TEST_F(JoystickTest, AnActionWhoseJoystickIsGoneDoesNothing)
{
    NoteActions();
    devices.Plug(0, "Pad");
    pad3.Open(0);
    pad3.buttons[0] = 0;
    pad3.actions[0] = 1;
    devices.SetButtons(0, 1);
    std::vector<JoystickAction> actions;
    pad3.Poll(actions);
    ASSERT_EQ(actions.size(), 1u);
    Joysticks::j3 = nullptr; // as at shutdown, before the queued action runs
    actions[0]();
    EXPECT_TRUE(fired.empty());
    Joysticks::j3 = &pad3;
    FreeButtonActions();
    actions[0]();
    EXPECT_TRUE(fired.empty());
}

TEST(LinuxJoystickDevices, MissingAndUnopenableDevicesAreAbsent)
{
    TempFolder folder;
    std::ofstream(folder / "js0") << "not a joystick";
    LinuxJoystickDevices devices(folder.Path());
    for (int id : {-1, 0, 1, 15, 16, 997})
    {
        EXPECT_FALSE(devices.Capabilities(id)) << id;
        EXPECT_FALSE(devices.Read(id)) << id;
    }
}

} // namespace
