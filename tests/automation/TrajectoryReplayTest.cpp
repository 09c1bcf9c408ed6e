/*
 * Checks, on the simulated unit, that what a scene sends depends only on where things are, not on
 * what moved them. The fixture connects in link mode 0, builds a room with six speakers on a ring
 * round (4, 3), starts the scene and opens the three automation windows. A fake steady clock is
 * installed, so each Tick moves scene and unit 25 ms on together and returns that step's decoded
 * messages as text. One test records a driven path, saves, clears, reloads and replays it,
 * comparing traffic tick for tick; the other turns the listener from an injected MIDI message.
 */
#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "automation/RecordedSequence.h"
#include "automation/TformPlaylist.h"
#include "automation/TformRecord.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "scene/TformVirtualRoom.h"
#include "tests/support/FakeMidiInput.h"
#include "tests/support/FakeSteadyClock.h"
#include "tests/support/RecordingFileDialogs.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/SimUnitFixture.h"
#include "tests/support/TempFolder.h"

#include <QToolButton>
#include <cmath>
#include <cstdlib>

namespace
{

using Kind = SimMessage::Kind;

// A trajectory recorded from the scene, saved, loaded again and played on a simulated unit: the
// replay sends the unit what the live movement sent, tick for tick.
class TrajectoryReplayTest : public SimUnitFixture
{
protected:
    TrajectoryReplayTest()
    {
        setenv("VANTREL418_HOME", home.Path().c_str(), 1);
        std::filesystem::create_directories(home / "trajectories");
        // Installed before the scene is built, so every SteadyClock read from here on sees the
        // virtual time that Tick advances by hand.
        SteadyClock::Install(sceneClock);
        Start();
        // A failed connection leaves link null, which each test asserts before anything else.
        link = ConnectInMode(0);
        virtualRoom = new TVirtualRoom();
        virtualRoom->SetFieldModel({0.9f, 0.9f, 0.9f, 0.9f}, TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f);
        std::vector<point2D> speakers;
        for (int i = 0; i < 6; ++i)
        {
            // Six angles 60 degrees apart on a ring of radius 2: i = 0 gives (6, 3), i = 1 gives
            // about (5, 4.732), i = 3 gives (2, 3).
            const float a = static_cast<float>(i) * 3.1415927f / 3.0f;
            speakers.emplace_back(4.0f + 2.0f * std::cos(a), 3.0f + 2.0f * std::sin(a));
        }
        // The room takes ownership of the speaker set; (4, 3) is the ring's centre and 1.5707964
        // is π/2.
        virtualRoom->SetSpeakerSet(std::make_unique<speakerset>(speakers, std::vector<int>{0, 1, 2, 3, 4, 5},
                                                                point2D(4.0f, 3.0f), 1.5707964f,
                                                                std::span<const point2D>{}, std::span<const int>{}),
                                   false, {}, 120.0f, 0, 4);
        virtualRoom->StartScene();
        formVirtualRoom = new TformVirtualRoom(nullptr);
        formRecord = new TformRecord(nullptr);
        formPlaylist = new TformPlaylist(nullptr);
    }

    ~TrajectoryReplayTest() override
    {
        // The windows go first, in reverse order of creation; virtualRoom is only set to null
        // afterwards, not deleted here.
        delete formPlaylist;
        delete formRecord;
        delete formVirtualRoom;
        formVirtualRoom = nullptr;
        virtualRoom = nullptr;
        link.reset();
        SteadyClock::Install(nullptr);
        unsetenv("VANTREL418_HOME");
    }

    // One scene tick; what it sent to the unit, as the unit decoded it, without the Doppler
    // blocks (whose frame counts follow the clock, not the places).
    std::vector<std::string> Tick()
    {
        unit->ClearMessages();
        // The scene clock and the unit's virtual time move by the same 25 ms, so both stay in
        // step.
        sceneClock->AdvanceMs(25.0);
        AdvanceMs(25);
        // The scene is stepped before UpdateDevice, so what goes out reflects this tick's
        // positions.
        virtualRoom->StepScene();
        virtualRoom->UpdateDevice();
        std::vector<std::string> sent;
        for (const SimMessage &message : unit->Messages())
            if (message.kind != Kind::DopplerBlock)
            {
                // A message named g at address 16 with value 7 and words 1 and 2 becomes "g @16 =7
                // 1 2", so any differing field makes two ticks differ.
                std::string line = message.annotation.name + " @" + std::to_string(message.address) + " =" +
                                   std::to_string(message.value);
                for (const std::uint32_t word : message.words)
                    line += " " + std::to_string(word);
                sent.push_back(line);
            }
        return sent;
    }

    void Click(QToolButton *button)
    {
        // In Qt, setChecked alone does not emit clicked, so the signal is sent by hand with the
        // new state, as a user's click would.
        button->setChecked(!button->isChecked());
        emit button->clicked(button->isChecked());
    }

    TempFolder home;
    std::shared_ptr<FakeSteadyClock> sceneClock = std::make_shared<FakeSteadyClock>();
    std::shared_ptr<USBConnection> link;
    RecordingMessages messages;
    // Its answers queue gives the path the next file dialog returns; the first test pushes the
    // save path into it.
    RecordingFileDialogs dialogs;
};

TEST_F(TrajectoryReplayTest, AReplayedTrajectorySendsWhatTheLiveMovementSent)
{
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(virtualRoom->IsStarted());
    TformRecord &editor = *formRecord;
    TVirtualSource &source = *virtualRoom->GetSource(1);
    source.SetPosition(2.0f, 2.0f);
    Tick();
    Tick();

    // Live: source 1 is led along a quarter circle round the listener.
    editor.sbS1->setChecked(true);
    // Called directly because checking sbS1 with setChecked fires no click.
    editor.sChange();
    Click(editor.sbRec);
    constexpr int Ticks = 40;
    std::vector<point2D> driven;
    std::vector<std::vector<std::string>> live;
    for (int i = 1; i <= Ticks; ++i)
    {
        // a runs from 0.02 to 0.8 rad on an ellipse of half-axes 2 and 1 round (4, 3): tick 1 puts
        // the source near (2.0004, 2.98), tick 40 near (2.607, 2.283).
        const float a = 0.02f * static_cast<float>(i);
        driven.emplace_back(4.0f - 2.0f * std::cos(a), 3.0f - 1.0f * std::sin(a));
        source.SetPosition(driven.back().x, driven.back().y);
        live.push_back(Tick());
    }
    Click(editor.sbStop);
    ASSERT_EQ(editor.Sequence().PointCount(), Ticks + 1);

    dialogs.answers.push_back(home / "trajectories/circle.vtf");
    ASSERT_TRUE(editor.SaveAs());
    // bNewClick empties the sequence, so the points counted after LoadFile can only come from the
    // file.
    editor.bNewClick();
    ASSERT_EQ(editor.Sequence().PointCount(), 0);
    ASSERT_TRUE(editor.LoadFile(home / "trajectories/circle.vtf"));
    ASSERT_EQ(editor.Sequence().PointCount(), Ticks + 1);

    // Replay from the start: the source is where the test led it, and from the second tick on
    // (when the replay moves as the live run moved) the unit gets the same blocks.
    source.SetPosition(7.0f, 5.0f);
    // The source was moved away first, so the positions checked below are set by the replay; Prev
    // rewinds to the first point and one tick passes before Play.
    Click(editor.sbPrev);
    Tick();
    Click(editor.sbPlay);
    for (int i = 1; i <= Ticks; ++i)
    {
        const auto sent = Tick();
        // Replay tick i must put the source at driven[i - 1], where live tick i put it, within
        // 1e-5 in each coordinate after the save and load.
        EXPECT_NEAR(source.x, driven[static_cast<std::size_t>(i - 1)].x, 1e-5f) << i;
        EXPECT_NEAR(source.y, driven[static_cast<std::size_t>(i - 1)].y, 1e-5f) << i;
        if (i >= 2)
        {
            EXPECT_EQ(sent, live[static_cast<std::size_t>(i - 1)]) << "tick " << i;
        }
        EXPECT_FALSE(sent.empty()) << "the moving source's gains and reflections are sent every tick";
    }
}

TEST_F(TrajectoryReplayTest, AControllerTurnsTheListenerAndTheNextTickSendsTheNewGains)
{
    ASSERT_NE(link, nullptr);
    EventDispatcher *dispatcher = EventDispatcher::GetInstance();
    ASSERT_NE(dispatcher, nullptr);
    MIDIDispatcher &midi = *MIDIDispatcher::GetInstance();
    // The shared state is taken before the input moves into the dispatcher, so the test can still
    // inject into it and wait on it.
    auto input = std::make_unique<FakeMidiInput>();
    const auto state = input->Shared();
    midi.SetInput(std::move(input));
    ASSERT_EQ(midi.Open(0), 0);
    // Binds {0, 21}, the channel and controller number of the message injected below, to 5006.
    dispatcher->SetMidiAssignment({0, 21}, 5006);

    // The first tick lets anything pending go out, so the next one shows an idle scene.
    Tick();
    EXPECT_TRUE(Tick().empty()) << "nothing moved";
    // The controller turns the listener from its MIDI thread, at once, not through the queue.
    FakeMidiInput::Inject(*state, {0xB0, 21, 0});
    // Blocks until the MIDI thread has handled the message, so the heading read next does not race
    // it.
    FakeMidiInput::WaitDelivered(*state);
    EXPECT_EQ(virtualRoom->GetListener()->GetHeading(), -3.1415927f);
    EXPECT_TRUE(dispatcher->QueueEmpty());
    const std::vector<std::string> turned = Tick();
    ASSERT_FALSE(turned.empty()) << "both sources' gains follow the listener";
    // The new gains go out once; the tick after sends nothing again.
    EXPECT_TRUE(Tick().empty());
    // The dispatcher is a singleton that outlives the test, so the fake input is detached from it
    // here.
    midi.SetInput(nullptr);
}

} // namespace
