// One connection against the simulated unit in virtual time, with a recording user interface.
#include "shell/MonitorThread.h"

#include "devlink/LibFtdiPort.h"

#include "devlink/UnitProtocol.h"
#include "platform/GuiBridge.h"
#include "shell/SessionUi.h"
#include "shell/FirmwareImages.h"
#include "shell/StatusFrame.h"
#include "tests/support/SimUnitFixture.h"

#include <chrono>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Kind = SimMessage::Kind;

// The GUI steps of a connection, recorded in order with the virtual time at which each ran.
class RecordingSession : public SessionUi
{
public:
    // Keeps a pointer to the fixture's clock, which must outlive the session.
    explicit RecordingSession(VirtualClock &clock) : clock(&clock) {}

    bool SpatialView() override
    {
        // Records the question first; the thread asks this before any other GUI step except the
        // connection error.
        Step("SpatialView");
        return spatialView;
    }
    void ShowConnectError() override { Step("ShowConnectError"); }
    void ShowNoFirmware() override { Step("ShowNoFirmware"); }
    void OfferFirmwareUpdate(bool updateMode) override
    {
        Step(updateMode ? "OfferFirmwareUpdate(update mode)" : "OfferFirmwareUpdate");
        // Records whether a USB link instance still exists while the offer is shown.
        offerSawLink = USBConnection::GetInstance(false) != nullptr;
    }
    void DisableSessionMenus() override { Step("DisableSessionMenus"); }
    void EnableSessionMenus() override { Step("EnableSessionMenus"); }
    void SendFullState(bool spatial) override
    {
        Step(spatial ? "SendFullState(spatial)" : "SendFullState(stereo)");
        // Marks when the full state went out; the chip test measures the frame span from here.
        pushAtMs = NowMs();
    }
    void ApplyStatusFrame(const StatusFrame &frame, bool) override
    {
        // The frame is recorded before the hook runs, so a hook that throws or terminates still
        // leaves this frame counted.
        frames.push_back(frame);
        lastFrameMs = NowMs();
        if (onFrame)
            onFrame(frame);
    }
    void ShowConnectionLost() override { Step("ShowConnectionLost"); }

    long long NowMs() const
    {
        // Virtual time truncated to whole milliseconds.
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock->Now()).count();
    }

    bool spatialView = true;
    std::vector<std::string> steps;
    std::vector<long long> stepMs;
    std::vector<StatusFrame> frames;
    std::function<void(const StatusFrame &)> onFrame;
    // Both stay -1 until a push or frame happens.
    long long pushAtMs = -1;
    long long lastFrameMs = -1;
    bool offerSawLink = false;

private:
    // steps and stepMs are filled together, so equal indices belong to the same step.
    void Step(const std::string &name)
    {
        steps.push_back(name);
        stepMs.push_back(NowMs());
    }

    VirtualClock *clock;
};

// The fixture's virtual clock with an alarm: a sleep that carries the time past the alarm runs
// its action on the sleeping thread.
class AlarmClock : public DeviceClock
{
public:
    explicit AlarmClock(std::shared_ptr<VirtualClock> inner) : inner(std::move(inner)) {}

    Duration Now() const override { return inner->Now(); }
    void Sleep(Duration duration) override
    {
        // The inner sleep runs first, so the alarm fires only once the virtual time has reached
        // due.
        inner->Sleep(duration);
        if (action && inner->Now() >= due)
            std::exchange(action, nullptr)();
    }
    void Set(Duration at, std::function<void()> what)
    {
        // Only one alarm is held; a later Set replaces a pending one.
        due = at;
        action = std::move(what);
    }

private:
    std::shared_ptr<VirtualClock> inner;
    Duration due{};
    std::function<void()> action;
};

class Connection : public SimUnitFixture
{
protected:
    // Runs one connection to its end; the session's frame hook may end it.
    void RunConnection(bool updateMode = false)
    {
        MonitorThread thread(true, updateMode, &session);
        // Published so that frame hooks can end or pause this thread while it runs.
        current = &thread;
        thread.Start();
        // Blocks until the thread has finished; its results are copied before it goes out of
        // scope.
        GuiBridge::WaitFor(&thread);
        current = nullptr;
        linkMode = thread.linkMode;
        connected = thread.connected;
    }

    // Ends the connection from outside once `count` frames have been shown.
    void EndAfterFrames(std::size_t count)
    {
        session.onFrame = [this, count](const StatusFrame &)
        {
            // Terminates from inside the frame callback; current is set during RunConnection,
            // which is when frames arrive.
            if (session.frames.size() >= count)
                current->Terminate();
        };
    }

    std::vector<int> LinkModesSent() const
    {
        std::vector<int> modes;
        // The link mode values the simulated unit received, in the order received.
        for (const SimMessage &message : MessagesOf(Kind::LinkMode))
            modes.push_back(static_cast<int>(message.value));
        return modes;
    }

    // Built from the fixture's clock, which exists once the base class is constructed.
    RecordingSession session{*clock};
    MonitorThread *current = nullptr;
    int linkMode = -1;
    // Starts true, so a check that it is false passes only after a run has cleared it.
    bool connected = true;
};

using Steps = std::vector<std::string>;

TEST_F(Connection, TheModeByteFollowsTheFirmwareAndTheView)
{
    const struct
    {
        int version;
        bool spatial;
        bool updateMode;
        int mode;
    } cases[] = {{0x11, true, false, 0},
                 {0x11, false, false, 1},
                 {0x10, true, false, 2},
                 {0x12, false, false, 2},
                 {0x11, true, true, 2}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << std::hex << c.version << " spatial " << c.spatial
                                        << " update mode " << c.updateMode);
        SimBehaviour behaviour;
        behaviour.version = c.version;
        Start(behaviour);
        // A fresh recorder for each case; the frame hook is set again just below.
        session = RecordingSession(*clock);
        session.spatialView = c.spatial;
        EndAfterFrames(1);
        RunConnection(c.updateMode);
        EXPECT_EQ(linkMode, c.mode);
        EXPECT_EQ(LinkModesSent(), std::vector<int>{c.mode});
        if (c.mode == 2)
        {
            EXPECT_EQ(session.steps,
                      (Steps{"SpatialView",
                             c.updateMode ? "OfferFirmwareUpdate(update mode)" : "OfferFirmwareUpdate",
                             "EnableSessionMenus"}));
            // The link is still open while the offer is shown.
            EXPECT_TRUE(session.offerSawLink);
            EXPECT_TRUE(session.frames.empty());
        }
        else
        {
            EXPECT_EQ(session.steps, (Steps{"SpatialView", "DisableSessionMenus",
                                            c.spatial ? "SendFullState(spatial)" : "SendFullState(stereo)",
                                            "EnableSessionMenus"}));
            EXPECT_EQ(session.frames.size(), 1u);
        }
        EXPECT_FALSE(connected);
        // Every case ends with the link freed.
        EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
    }
}

TEST_F(Connection, TheStereoPushWaits20MsTheSpatialOneNot)
{
    for (const bool spatial : {true, false})
    {
        Start();
        session = RecordingSession(*clock);
        session.spatialView = spatial;
        EndAfterFrames(1);
        RunConnection();
        ASSERT_GE(session.stepMs.size(), 3u);
        // stepMs[1] is DisableSessionMenus and stepMs[2] is the full-state push: 20 ms apart for
        // stereo, the same instant for spatial.
        EXPECT_EQ(session.stepMs[2] - session.stepMs[1], spatial ? 0 : 20) << spatial;
    }
}

TEST_F(Connection, NoUnitOrAFailedHandshakeShowTheConnectionError)
{
    SimBehaviour none;
    // With no serials no unit is found; with the wrong identification the handshake fails. Neither
    // case reaches the spatial view question.
    none.serials.clear();
    SimBehaviour wrong;
    wrong.wrongIdentification = true;
    for (const SimBehaviour &behaviour : {none, wrong})
    {
        Start(behaviour);
        session = RecordingSession(*clock);
        RunConnection();
        EXPECT_EQ(session.steps, Steps{"ShowConnectError"});
        EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
    }
}

TEST_F(Connection, AWrongEchoShowsTheErrorAndLeavesMenusAndLinkAsTheyAre)
{
    SimBehaviour behaviour;
    behaviour.echo = SimBehaviour::Echo::Wrong;
    Start(behaviour);
    RunConnection();
    EXPECT_EQ(session.steps, (Steps{"SpatialView", "ShowConnectError"}));
    // A wrong echo leaves the link open, and the next connection must still get frames.
    EXPECT_NE(USBConnection::GetInstance(false), nullptr);

    // The next connection frees the link it left.
    Start();
    session = RecordingSession(*clock);
    EndAfterFrames(1);
    RunConnection();
    EXPECT_EQ(session.frames.size(), 1u);
}

TEST_F(Connection, NoEchoPushesTheStateAndIsLostAtOnce)
{
    SimBehaviour behaviour;
    behaviour.echo = SimBehaviour::Echo::None;
    Start(behaviour);
    RunConnection();
    EXPECT_EQ(session.steps, (Steps{"SpatialView", "DisableSessionMenus", "SendFullState(spatial)",
                                    "EnableSessionMenus", "ShowConnectionLost"}));
    // 100 polls 5 ms apart, then nothing more.
    EXPECT_EQ(session.stepMs[1], session.stepMs[0] + 500);
    // The push, menu enabling and loss all share one instant: after the echo wait no further
    // virtual time passes.
    EXPECT_EQ(session.stepMs[4], session.stepMs[1]);
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
}

TEST_F(Connection, FramesThatStopEndTheConnectionAfter100IdlePolls)
{
    SimBehaviour behaviour;
    behaviour.stopFramesAfterMs = 200;
    // Without animation, every frame carries exactly the status set below.
    behaviour.animatedStatus = false;
    Start(behaviour);
    SimStatus status;
    status.input1Level = 12;
    status.input2Level = 34;
    // 0x15 is binary 10101: bits 0, 2 and 4 set and bit 1 clear, as the indicator check expects.
    status.indicators = 0x15;
    status.clips = 0x21;
    status.dspLoad = 57;
    unit->SetStatus(status);
    RunConnection();
    EXPECT_EQ(session.steps, (Steps{"SpatialView", "DisableSessionMenus", "SendFullState(spatial)",
                                    "EnableSessionMenus", "ShowConnectionLost"}));
    ASSERT_FALSE(session.frames.empty());
    // Frames shown can never outnumber the frames the unit sent.
    EXPECT_LE(session.frames.size(), unit->FramesSent());
    const StatusFrame &frame = session.frames.back();
    EXPECT_EQ(frame.Input1Level(), 12);
    EXPECT_EQ(frame.Input2Level(), 34);
    EXPECT_EQ(frame.Clips(), 0x21);
    EXPECT_EQ(frame.DspLoad(), 57);
    EXPECT_EQ(
        (std::vector<bool>{frame.Indicator(0), frame.Indicator(1), frame.Indicator(2), frame.Indicator(4)}),
        (std::vector<bool>{true, false, true, true}));
    // The loss comes 100 polls of 5 ms after the last frame.
    EXPECT_EQ(session.stepMs.back() - session.lastFrameMs, 500);
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
}

TEST_F(Connection, AStreamOutOfStepIsRealignedOnce)
{
    SimBehaviour behaviour;
    // The stream starts three bytes off; the first frame counts one realignment and later frames
    // count none.
    behaviour.shiftBytes = 3;
    Start(behaviour);
    EndAfterFrames(5);
    RunConnection();
    ASSERT_EQ(session.frames.size(), 5u);
    EXPECT_EQ(session.frames[0].Realignments(), 1);
    for (std::size_t k = 1; k < session.frames.size(); ++k)
        EXPECT_EQ(session.frames[k].Realignments(), 0) << k;
}

TEST_F(Connection, FramesWithoutSynchronisationAreDropped)
{
    SimBehaviour behaviour;
    behaviour.framesWithoutSync = 3;
    Start(behaviour);
    EndAfterFrames(2);
    RunConnection();
    ASSERT_EQ(session.frames.size(), 2u);
    // The first three frames had no byte with bit 7: they were read and dropped whole.
    EXPECT_GE(unit->FramesSent(), 5u);
    // Frames dropped for lacking synchronisation do not count as realignments.
    EXPECT_EQ(session.frames[0].Realignments(), 0);
}

TEST_F(Connection, AFrameThatCannotBeShownEndsTheConnectionAsLost)
{
    Start();
    session.onFrame = [this](const StatusFrame &)
    {
        if (session.frames.size() == 2)
            throw std::runtime_error("meter gone");
    };
    RunConnection();
    EXPECT_EQ(session.frames.size(), 2u);
    EXPECT_EQ(session.steps, (Steps{"SpatialView", "DisableSessionMenus", "SendFullState(spatial)",
                                    "EnableSessionMenus", "ShowConnectionLost"}));
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
}

TEST_F(Connection, APauseOfFiveSecondsKeepsTheConnection)
{
    auto alarm = std::make_shared<AlarmClock>(clock);
    // Installed before Start, so that the monitor thread's sleeps go through the alarm.
    DeviceClock::Install(alarm);
    Start();
    long long pausedAt = 0;
    std::size_t framesAtPause = 0;
    std::size_t sentAtPause = 0;
    session.onFrame = [&](const StatusFrame &)
    {
        if (session.frames.size() == 3)
        {
            pausedAt = session.NowMs();
            framesAtPause = session.frames.size();
            sentAtPause = unit->FramesSent();
            // Paused at the third frame; the alarm clears the flag 5 s of virtual time later, on
            // the thread that sleeps past it.
            current->paused = true;
            alarm->Set(clock->Now() + 5s, [this] { current->paused = false; });
        }
        else if (session.frames.size() == 6)
            current->Terminate();
    };
    RunConnection();
    EXPECT_EQ(session.frames.size(), 6u);
    EXPECT_EQ(std::count(session.steps.begin(), session.steps.end(), "ShowConnectionLost"), 0);
    // The unit went on sending while paused; what it sent was drained unseen.
    EXPECT_GE(session.NowMs() - pausedAt, 5000);
    // 5000 / 20 - 1 = 249 frames at least, one short of a full 20 ms cadence over the pause.
    EXPECT_GE(unit->FramesSent() - sentAtPause, 5000u / 20 - 1);
    EXPECT_EQ(framesAtPause, 3u);
}

TEST_F(Connection, ModeStoredFollowsByteSixOfEveryFrame)
{
    Start();
    // Mode 2 is stored in the unit: word 63 gets its code, then the stand-alone task bit.
    {
        auto link = ConnectInMode(0);
        ASSERT_NE(link, nullptr);
        link->SendCommand(63, 4, true);
        link->GiveComTask(0x20000);
        // Freed so the monitor thread opens its own link.
        USBConnection::FreeInstance();
    }
    MonitorThread thread(true, false, &session);
    // Set beforehand so the check shows that the frame clears entries as well as setting them.
    thread.modeStored[0] = true;
    session.onFrame = [&](const StatusFrame &frame)
    {
        EXPECT_TRUE(frame.ModeStored(2));
        thread.Terminate();
    };
    thread.Start();
    GuiBridge::WaitFor(&thread);
    EXPECT_EQ((std::vector<bool>{thread.modeStored[0], thread.modeStored[1], thread.modeStored[2]}),
              (std::vector<bool>{false, true, false}));
    // Exactly one frame, because the hook terminates on the first.
    EXPECT_EQ(thread.framesApplied, 1u);
}

// The scene tick in virtual time: every 25 ms from its start it appends a register write and a
// DMA block and flushes the send buffer, as the scene engine does. It waits for the time as an
// enlisted thread of the clock, so that its writes fall on the same virtual instants every run.
class SceneTick
{
public:
    explicit SceneTick(std::shared_ptr<VirtualClock> clock) : clock(std::move(clock))
    {
        // Enlisted on the constructing thread before the worker starts, so the clock already
        // counts it when it first waits.
        this->clock->Enlist();
        thread = std::thread([this] { Run(); });
    }
    ~SceneTick()
    {
        // Stop is set before the interrupt, so the woken WaitUntil sees it and ends the loop
        // before join.
        stop = true;
        clock->Interrupt();
        thread.join();
    }

    std::atomic<int> flushes{0};
    std::atomic<int> lastFlushed{0};

private:
    void Run()
    {
        const auto start = clock->Now();
        // Deadlines are counted from start, so ticks fall at 25, 50, 75 ms and so on without
        // drift; WaitUntil returning false ends the loop.
        for (int tick = 1; clock->WaitUntil(start + tick * 25ms, [this] { return stop.load(); }); ++tick)
        {
            if (auto link = USBConnection::GetInstance(false))
            {
                // Tick 3, for example, writes gains 3 to 8.
                const int gains[] = {tick, tick + 1, tick + 2, tick + 3, tick + 4, tick + 5};
                link->AddCommandToSendBuffer(0x900, tick, true);
                link->AddDataToSendBufferDMA(0x6000, gains, 6);
                // Only successful flushes count; lastFlushed must then equal the unit's word
                // 0x900.
                if (link->FlushSendBuffer())
                {
                    ++flushes;
                    lastFlushed = tick;
                }
            }
        }
        // Leaves the clock so that virtual time no longer waits for this thread.
        clock->Leave();
    }

    std::shared_ptr<VirtualClock> clock;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Connections over the libftdi1 port on a fake USB chip in front of the simulated unit.
class ConnectionOverChip : public Connection
{
protected:
    // Chosen in the constructor, before any test calls Start.
    ConnectionOverChip() { port = Port::FakeChip; }
};

TEST_F(ConnectionOverChip, EveryFrameIsShownAndTheTicksWritesReachTheUnit)
{
    for (const double cadence : {12.8, 20.0})
    {
        SCOPED_TRACE(cadence);
        SimBehaviour behaviour;
        behaviour.frameIntervalMs = cadence;
        Start(behaviour);
        SimStatus status;
        status.input1Level = 21;
        status.dspLoad = 33;
        unit->SetStatus(status);
        session = RecordingSession(*clock);
        const std::size_t shown = 300;
        EndAfterFrames(shown);
        int flushes = 0;
        int lastFlushed = 0;
        {
            // The tick's scope ends before the checks, so its thread has joined and its counts are
            // final.
            SceneTick tick(clock);
            RunConnection();
            flushes = tick.flushes;
            lastFlushed = tick.lastFlushed;
        }
        EXPECT_EQ(linkMode, 0);
        EXPECT_EQ(session.steps, (Steps{"SpatialView", "DisableSessionMenus", "SendFullState(spatial)",
                                        "EnableSessionMenus"}));
        ASSERT_EQ(session.frames.size(), shown);
        for (const StatusFrame &frame : session.frames)
        {
            EXPECT_EQ(frame.Input1Level(), 21);
            EXPECT_EQ(frame.DspLoad(), 33);
            EXPECT_EQ(frame.Realignments(), 0);
        }
        // Shown at the unit's cadence, none lost on the way: at most the frame in flight is unseen.
        const double span = static_cast<double>(session.lastFrameMs - session.pushAtMs);
        // For example, 300 frames at 20 ms span 6000 ms, give or take 25 ms.
        EXPECT_NEAR(span, cadence * shown, cadence + 5);
        EXPECT_LE(unit->FramesSent() - shown, 1u);
        EXPECT_EQ(chip->Overrun(), 0u);
        // The link never reads USB itself: its polls are answered from the port's queue.
        EXPECT_EQ(chip->UsbReadsOffReader(), 0);
        // Every tick's writes arrived whole.
        EXPECT_GE(flushes, static_cast<int>(span / 25) - 1);
        // Each successful flush reached the unit as exactly one DMA block.
        EXPECT_EQ(MessagesOf(Kind::DmaBlock).size(), static_cast<std::size_t>(flushes));
        EXPECT_TRUE(MessagesOf(Kind::FramingError).empty());
        EXPECT_EQ(unit->Word(0x900), static_cast<std::uint32_t>(lastFlushed));
        EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
        EXPECT_FALSE(chip->IsOpen());
    }
}

TEST_F(ConnectionOverChip, AnUnpluggedUnitIsLostWithinHalfASecond)
{
    SimBehaviour behaviour;
    behaviour.unplugAfterMs = 3000;
    Start(behaviour);
    session = RecordingSession(*clock);
    {
        SceneTick tick(clock);
        RunConnection();
    }
    EXPECT_EQ(session.steps, (Steps{"SpatialView", "DisableSessionMenus", "SendFullState(spatial)",
                                    "EnableSessionMenus", "ShowConnectionLost"}));
    EXPECT_GT(session.frames.size(), 100u);
    EXPECT_LE(session.lastFrameMs, 3000);
    EXPECT_GE(session.stepMs.back(), 3000);
    // The loss is expected within 550 ms of the 3000 ms unplug.
    EXPECT_LE(session.stepMs.back(), 3000 + 550);
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
    EXPECT_FALSE(chip->IsOpen());
}

TEST_F(ConnectionOverChip, StandInFirmwareIsNeverOfferedToARealUnit)
{
    ASSERT_TRUE(FirmwareImages::StandIns());
    for (const bool updateMode : {false, true})
    {
        SimBehaviour behaviour;
        // These are the cases that gave mode 2 above: version 0x10 outside update mode and version
        // 0x11 in it.
        behaviour.version = updateMode ? 0x11 : 0x10;
        Start(behaviour);
        session = RecordingSession(*clock);
        RunConnection(updateMode);
        EXPECT_EQ(session.steps, (Steps{"SpatialView", "ShowNoFirmware", "EnableSessionMenus"}));
        // Not even the link mode went out: the unit still waits for it.
        EXPECT_TRUE(LinkModesSent().empty());
        EXPECT_EQ(unit->CurrentState(), SimulatedUnit::State::AwaitingLinkMode);
        EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
    }
}

} // namespace
