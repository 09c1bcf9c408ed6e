/*
 * Tests the MIDI dispatcher by feeding it raw byte messages and checking the results. Messages
 * arrive either straight through HandleMessage or on a fake input's delivery thread. The checks
 * cover the MIDI time code it assembles from quarter frames, the offsets and elapsed time added to
 * that code, and what each Control Change becomes. The fixture installs a fake steady clock for
 * each test's lifetime, so time since the last complete code moves only when a test advances it.
 * Mappings and the event queue are reached through `dispatcher`, the event dispatcher the fixture
 * provides.
 */
#include "automation/MIDIDispatcher.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "tests/automation/DispatcherFixture.h"
#include "tests/support/FakeMidiInput.h"
#include "tests/support/FakeSteadyClock.h"
#include "widgets/TQORKnob.h"

#include <climits>
#include <cmath>

namespace
{

using Bytes = std::vector<unsigned char>;

// The eight quarter frames of one time code.
std::vector<Bytes> QuarterFrames(int hourAndRate, int minutes, int seconds, int frames)
{
    // The pieces run from the lowest byte up: frames, seconds, minutes, then the hour byte. That
    // byte's upper bits hold the rate code, as the calls below show: 0x61 is hour 1 at "30" and
    // 0x42 is hour 2 at "30 Drop".
    const int bytes[] = {frames, seconds, minutes, hourAndRate};
    std::vector<Bytes> messages;
    for (int piece = 0; piece < 8; ++piece)
    {
        // Even pieces carry a byte's low nibble and odd pieces its high nibble. For 0x61, piece 6
        // carries 1 and piece 7 carries 6.
        const int nibble = piece % 2 == 0 ? bytes[piece / 2] & 0x0F : bytes[piece / 2] >> 4;
        // Status 0xF1 is followed by one data byte: the piece number in bits 4 to 6 and the nibble
        // below it. Piece 7 of 0x61 gives 0x76.
        messages.push_back({0xF1, static_cast<unsigned char>(piece << 4 | nibble)});
    }
    return messages;
}

class MIDIDispatcherTest : public DispatcherFixture
{
protected:
    // The clock is installed before each test body and cleared afterwards, so no later test reads
    // this fixture's clock.
    MIDIDispatcherTest() { SteadyClock::Install(clock); }
    ~MIDIDispatcherTest() override { SteadyClock::Install(nullptr); }

    // This calls the handler directly on the test thread, so no input device or delivery thread is
    // involved.
    void Send(const Bytes &message) { midi.HandleMessage(message.data(), message.size()); }
    void Send(const std::vector<Bytes> &messages)
    {
        for (const Bytes &message : messages)
            Send(message);
    }

    // Elapsed time moves only through AdvanceMs, which keeps the stale and saturation checks
    // exact.
    std::shared_ptr<FakeSteadyClock> clock = std::make_shared<FakeSteadyClock>();
    MIDIDispatcher midi;
};

TEST_F(MIDIDispatcherTest, QuarterFramesMakeATimeCode)
{
    int ms = 0;
    // Before a complete cycle of eight pieces, both texts show placeholders and GetTime reports no
    // time.
    EXPECT_EQ(midi.GetTimeCodeText(), "--:--:--:--");
    EXPECT_EQ(midi.GetFrameRateText(), "Unknown");
    EXPECT_FALSE(midi.GetTime(ms));

    // F1 0F, F1 10, F1 23, F1 30, F1 42, F1 50, F1 61, F1 76.
    Send(QuarterFrames(0x61, 2, 3, 15));
    // Hour byte 0x61 decodes as hour 1 with rate code 3, which reads as 30 frames per second.
    EXPECT_EQ(midi.GetTimeCodeText(), "01:02:03:15");
    EXPECT_EQ(midi.GetFrameRateText(), "30");
    ASSERT_TRUE(midi.GetTime(ms));
    EXPECT_EQ(ms, 3723500); // 1 h 2 min 3 s and 15 frames of 1000/30 ms

    // The time runs on from the last complete code by the clock's elapsed time, so 150 ms later it
    // reads 3723500 + 150.
    clock->AdvanceMs(150);
    ASSERT_TRUE(midi.GetTime(ms));
    EXPECT_EQ(ms, 3723650);
    clock->AdvanceMs(100);
    // By 250 ms without a new code the time counts as stale. GetTime then returns false but still
    // writes ms.
    EXPECT_FALSE(midi.GetTime(ms));
    EXPECT_EQ(ms, 3723750) << "computed even when stale";
    EXPECT_EQ(midi.GetTimeCodeText(), "01:02:03:15") << "the texts keep the last time code";

    // Each complete cycle restarts the elapsed count, so the 250 ms above does not carry into this
    // code.
    Send(QuarterFrames(0x40 | 2, 0, 0, 3)); // rate code 2
    EXPECT_EQ(midi.GetFrameRateText(), "30 Drop");
    ASSERT_TRUE(midi.GetTime(ms));
    // Hour byte 0x42 gives hour 2, and 3 frames at 30 per second add 100 ms.
    EXPECT_EQ(ms, 2 * 3600000 + 100);
    Send(QuarterFrames(0x20, 0, 1, 24)); // 25 frames per second
    EXPECT_EQ(midi.GetFrameRateText(), "25");
    ASSERT_TRUE(midi.GetTime(ms));
    // 24 frames at 25 per second are 24 * 40 = 960 ms.
    EXPECT_EQ(ms, 1000 + 960);
    Send(QuarterFrames(0x00, 0, 0, 12)); // 24 frames per second
    EXPECT_EQ(midi.GetFrameRateText(), "24");
    ASSERT_TRUE(midi.GetTime(ms));
    // 12 frames at 24 per second are 500 ms.
    EXPECT_EQ(ms, 500);
}

// Pieces must arrive 0 through 7 in turn. Any piece out of turn drops the partial code, and
// assembly waits for the next piece 0.
TEST_F(MIDIDispatcherTest, AnOutOfTurnPieceRestartsTheAssembly)
{
    const std::vector<Bytes> cycle = QuarterFrames(0x61, 2, 3, 15);
    // Piece 4 right after piece 2 breaks the order.
    Send({cycle[0], cycle[1], cycle[2], cycle[4]}); // 0, 1, 2, then 4
    Send({cycle[5], cycle[6], cycle[7]});           // discarded up to the next piece 0
    int ms = 0;
    EXPECT_FALSE(midi.GetTime(ms));
    Send({cycle[3]}); // a piece 3 out of turn after the restart: discarded as well
    Send(cycle);
    // Only an unbroken run from piece 0 to piece 7 completes a code.
    EXPECT_TRUE(midi.GetTime(ms));
    EXPECT_EQ(midi.GetTimeCodeText(), "01:02:03:15");
}

TEST_F(MIDIDispatcherTest, OffsetsAreAddedClampedAndTheSumSaturates)
{
    // The offset clamps to one day less 1 ms in either direction: 24 * 3600 * 1000 - 1 = 86399999.
    midi.SetOffset(90000000);
    EXPECT_EQ(midi.GetOffset(), 86399999);
    midi.SetOffset(-90000000);
    EXPECT_EQ(midi.GetOffset(), -86399999);

    // Both offsets add to the decoded time: 20000 - 1000 - 10000 = 9000.
    midi.SetOffset(-1000);
    midi.SetItemOffset(-10000);
    Send(QuarterFrames(0x20, 0, 20, 0)); // 20 s
    int ms = 0;
    ASSERT_TRUE(midi.GetTime(ms));
    EXPECT_EQ(ms, 9000);

    // A month without time code: the elapsed time alone passes int; the result saturates.
    midi.SetOffset(86399999);
    midi.SetItemOffset(INT_MAX);
    // Thirty days is 2592000000 ms, already above INT_MAX (2147483647) before any offset is added.
    clock->AdvanceMs(30.0 * 24 * 3600 * 1000);
    EXPECT_FALSE(midi.GetTime(ms));
    // The total of code, elapsed time and both offsets is clamped to INT_MAX instead of wrapping.
    // GetTime is false because the code is long stale.
    EXPECT_EQ(ms, INT_MAX);
}

TEST_F(MIDIDispatcherTest, ControlChangesAreQueuedLearnedOrIgnored)
{
    // Mapping keys are {channel, controller}; status 0xB2 is a Control Change on channel 2.
    dispatcher->SetMidiAssignment({2, 7}, 5);
    dispatcher->SetMidiAssignment({0, 1}, 5009);
    Send(Bytes{0xB2, 7, 100});
    Send(Bytes{0xB0, 1, 100});  // 5009: nothing at all
    Send(Bytes{0xB3, 7, 100});  // no mapping
    Send(Bytes{0x92, 7, 100});  // a note
    Send(Bytes{0xB2, 7});       // too short
    Send(Bytes{0xB2, 0x87, 1}); // not a data byte
    std::vector<RecordedEvent> queued = dispatcher->TakeQueue();
    // Only the complete, mapped message on channel 2 is queued. It carries the raw value 100 and
    // is marked as coming from MIDI.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].GetId(), 5);
    EXPECT_EQ(queued[0].GetValue(0), 100.0f);
    EXPECT_TRUE(queued[0].IsFromMidi());

    // While learning, a Control Change is queued as id 10000 with its channel and controller as
    // values instead of going through the map. That event is not marked as coming from MIDI.
    midi.StartLearn();
    Send(Bytes{0xB2, 7, 100});
    midi.StopLearn();
    queued = dispatcher->TakeQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].GetId(), 10000);
    EXPECT_EQ(queued[0].Values(), (std::vector<float>{2.0f, 7.0f}));
    EXPECT_FALSE(queued[0].IsFromMidi());
}

// Ids 5000 to 5007 act on the virtual room at once instead of being queued.
TEST_F(MIDIDispatcherTest, LocalControlsMoveTheSceneAtOnce)
{
    TVirtualRoom room(nullptr, 400, 300);
    virtualRoom = &room;
    // Acceleration 0.5 halves the jog forces: value 0 gives -30 and value 127 gives 30.
    midi.SetAcceleration(0.5f);
    const struct
    {
        ControlId id;
        int value;
    } changes[] = {{5000, 0}, {5001, 127}, {5002, 64}, {5003, 61}, {5004, 67}, {5005, 30}};
    for (const auto &change : changes)
        dispatcher->SetMidiAssignment({0, static_cast<int>(change.id - 5000)}, change.id);
    dispatcher->SetMidiAssignment({1, 6}, 5006);
    dispatcher->SetMidiAssignment({1, 7}, 5007);
    for (const auto &change : changes)
        Send(Bytes{0xB0, static_cast<unsigned char>(change.id - 5000), static_cast<unsigned char>(change.value)});
    // Ids 5000/5001 drive source 1's x and y, 5002/5003 drive source 2's, and 5004/5005 the
    // listener's. Values 64, 61 and 67 fall in the dead zone, so they give 0.
    EXPECT_EQ(room.GetSource(1)->GetExternalForceX(), -30.0f);
    EXPECT_EQ(room.GetSource(1)->GetExternalForceY(), 30.0f);
    EXPECT_EQ(room.GetSource(2)->GetExternalForceX(), 0.0f);
    EXPECT_EQ(room.GetSource(2)->GetExternalForceY(), 0.0f);
    EXPECT_EQ(room.GetListener()->GetExternalForceX(), 0.0f);
    // Value 30 lies below the dead zone and gives -15 at acceleration 0.5.
    EXPECT_EQ(room.GetListener()->GetExternalForceY(), -15.0f);

    TVirtualListener &listener = *room.GetListener();
    Send(Bytes{0xB1, 6, 0});
    // Controller 6 on channel 1 spreads 0..127 over a heading from -pi to pi.
    EXPECT_EQ(listener.GetHeading(), -3.1415927f);
    Send(Bytes{0xB1, 6, 127});
    EXPECT_EQ(listener.GetHeading(), 3.1415927f);
    Send(Bytes{0xB1, 7, 127});
    // Controller 7 on channel 1 spreads 0..127 over the listener's radius range, from minimum to
    // maximum.
    EXPECT_FLOAT_EQ(listener.GetRadius(), listener.GetMaxRadius());
    Send(Bytes{0xB1, 7, 0});
    EXPECT_FLOAT_EQ(listener.GetRadius(), listener.GetMinRadius());
    // None of these room controls reached the event queue.
    EXPECT_TRUE(dispatcher->QueueEmpty());
    // The room is a local, so the pointer is cleared before the room is destroyed.
    virtualRoom = nullptr;
}

TEST_F(MIDIDispatcherTest, TheJogCurveHasADeadZone)
{
    midi.SetAcceleration(1.0f);
    // At acceleration 1, values 60 through 67 give no force and the two ends give -60 and 60.
    const std::pair<int, float> table[] = {{0, -60}, {60, 0}, {61, 0}, {64, 0}, {66, 0}, {67, 0}, {127, 60}};
    for (const auto &[value, force] : table)
        EXPECT_EQ(midi.JogValue(value), force) << value;
    // ScaleValue maps 127 onto the top of the range it is given.
    EXPECT_EQ(MIDIDispatcher::ScaleValue(127, 0.5f, 2.25f), 2.25f);
}

TEST_F(MIDIDispatcherTest, DevicesOpenThroughTheInputAndMessagesArriveOnItsThread)
{
    auto input = std::make_unique<FakeMidiInput>();
    std::shared_ptr<FakeMidiInput::State> state = input->Shared();
    midi.SetInput(std::move(input));
    std::vector<std::string> devices;
    // The count is returned and the names are written into the vector.
    EXPECT_EQ(midi.GetInputDevices(devices), 2);
    EXPECT_EQ(devices[1], "Fake MIDI In 2");

    // An index past the two devices fails with a nonzero code and leaves no device selected.
    EXPECT_NE(midi.Open(5), 0);
    EXPECT_EQ(midi.GetDeviceIndex(), -1);
    ASSERT_EQ(midi.Open(1), 0);
    EXPECT_EQ(midi.GetDeviceIndex(), 1);
    EXPECT_EQ(state->openPort, 1);

    dispatcher->SetMidiAssignment({0, 10}, 4000);
    // Injected messages reach the dispatcher on the input's own thread. WaitDelivered blocks until
    // every one is handled, so the checks below do not race that thread.
    for (const Bytes &message : QuarterFrames(0x20, 0, 2, 0))
        FakeMidiInput::Inject(*state, message);
    FakeMidiInput::Inject(*state, {0xB0, 10, 99});
    FakeMidiInput::WaitDelivered(*state);
    int ms = 0;
    EXPECT_TRUE(midi.GetTime(ms));
    // Hour byte 0x20 with 2 seconds and 0 frames gives 2000 ms.
    EXPECT_EQ(ms, 2000);
    ASSERT_EQ(dispatcher->TakeQueue().size(), 1u);

    // Opening again forgets the time code.
    ASSERT_EQ(midi.Open(0), 0);
    EXPECT_FALSE(midi.GetTime(ms));
    EXPECT_EQ(midi.GetTimeCodeText(), "--:--:--:--");

    // CloseKeepingIndex closes the port but keeps the device index; Close also resets the index to
    // -1.
    midi.CloseKeepingIndex();
    EXPECT_EQ(state->openPort, -1);
    EXPECT_EQ(midi.GetDeviceIndex(), 0);
    midi.Close();
    EXPECT_EQ(midi.GetDeviceIndex(), -1);

    // An open that the input refuses also returns nonzero and leaves the index at -1.
    state->failOpen = true;
    EXPECT_NE(midi.Open(0), 0);
    EXPECT_EQ(midi.GetDeviceIndex(), -1);
}

TEST_F(MIDIDispatcherTest, WithoutAnInputNoDeviceIsListed)
{
    MIDIDispatcher none;
    std::vector<std::string> devices{"stale"};
    // Even with no input set, earlier names are cleared from the vector and the count is zero.
    EXPECT_EQ(none.GetInputDevices(devices), 0);
    EXPECT_TRUE(devices.empty());
    EXPECT_NE(none.Open(0), 0);
    EXPECT_EQ(none.GetDeviceIndex(), -1);
}

// A Control Change with no event dispatcher, whether mapped or in learn mode, must return without
// effect. Reaching SUCCEED is the whole check.
TEST(MIDIDispatcherAlone, ControlChangesBeforeTheEventDispatcherExistsAreIgnored)
{
    MIDIDispatcher midi;
    const unsigned char change[] = {0xB0, 1, 2};
    midi.HandleMessage(change, sizeof change);
    midi.StartLearn();
    midi.HandleMessage(change, sizeof change);
    SUCCEED();
}

} // namespace
