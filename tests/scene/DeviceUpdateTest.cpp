/*
 * Drives the virtual room through SceneFixture ticks and checks the calls a RecordingSceneDevice
 * records. These cover how elapsed time becomes whole frames with the rest carried over, what
 * starting and stopping a scene sends for each room model, and when the crossover is sent. They
 * also follow how direct and register delays slide toward their targets, and what gain rows,
 * late-tap blocks and air pairs go out by DMA. Two tests use a second thread: one moves a source
 * during the device flush, and one reads timing and device state while ticks run.
 */
#include "motion/CoupleSet.h"
#include "scene/AirAbsorption.h"
#include "scene/ImageRings.h"
#include "scene/ReflectionUploads.h"
#include "tests/scene/SceneFixture.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;
using Kind = RecordingSceneDevice::Kind;

class DeviceUpdateTest : public SceneFixture
{
protected:
    // Filters the calls of the most recent tick down to one kind, keeping their order.
    std::vector<RecordingSceneDevice::Call> LastTickOf(Kind kind)
    {
        std::vector<RecordingSceneDevice::Call> found;
        for (const auto &call : device->LastTick())
            if (call.kind == kind)
                found.push_back(call);
        return found;
    }
};

// Each 25 ms tick takes the whole 12.8 ms frames nearest its time plus the carry. The first leaves
// 25 - 25.6 = -0.6. After ten ticks, -6.0 + 25 = 19 gives only one frame, leaving 19 - 12.8 = 6.2.
TEST_F(DeviceUpdateTest, WholeFramesAreCountedAndTheRestCarriedOver)
{
    // Ticks exactly 25 ms apart from an empty account: ten of two frames, one of one, then two.
    const int expectedFrames[] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2};
    const float expectedAccumulated[] = {-0.6f, -1.2f, -1.8f, -2.4f, -3.0f, -3.6f,
                                         -4.2f, -4.8f, -5.4f, -6.0f, 6.2f,  5.6f};
    for (int i = 0; i < 12; ++i)
    {
        Tick();
        EXPECT_EQ(room->GetFrames(), expectedFrames[i]) << "tick " << i + 1;
        EXPECT_NEAR(room->GetAccumulatedMs(), expectedAccumulated[i], 1e-4f) << "tick " << i + 1;
        // The lead is the time the frames cover: 2 * 12.8 = 25.6 ms for the first tick.
        EXPECT_NEAR(room->GetLeadMs(), 25.0f - expectedAccumulated[i], 1e-4f);
        // The carry never exceeds half a frame either way.
        EXPECT_LE(std::fabs(room->GetAccumulatedMs()), 6.4f);
    }
}

TEST_F(DeviceUpdateTest, ALongGapIsCappedAndAResumeStartsAfresh)
{
    // A 5200 ms gap is cut to the frame cap, and the carry is dropped instead of kept.
    Tick(5200.0);
    EXPECT_EQ(room->GetFrames(), TVirtualRoom::kMaxTickFrames);
    EXPECT_EQ(room->GetAccumulatedMs(), 0.0f);
    // With nothing carried, the frames sent cover exactly the time counted.
    EXPECT_FLOAT_EQ(room->GetLeadMs(), room->GetElapsedMs());

    // Time that passes while paused is not counted: after resuming, one 25 ms tick yields the
    // usual two frames.
    room->SetPaused(true);
    clock->AdvanceMs(5200.0); // the stand-alone store: no ticks
    room->SetPaused(false);
    Tick();
    EXPECT_EQ(room->GetFrames(), 2);
    EXPECT_FLOAT_EQ(room->GetElapsedMs(), 25.0f);
}

// Starting writes source 1's register delays, then source 2's, then both direct delays, one
// six-word block at 192 and the model's task word. Panning-only and free-field start with no
// register delays.
TEST_F(DeviceUpdateTest, StartWritesTheDelaysTheConfigurationAndTheTaskBits)
{
    struct Case
    {
        int model;
        int task;
        int registers;
    };
    for (const Case &c :
         {Case{TVirtualRoom::PanningOnly, 0x100000, 0}, Case{TVirtualRoom::FreeField, 0x100000, 0},
          Case{TVirtualRoom::MotionOptimized, 0x502000, 24},
          Case{TVirtualRoom::SpaceOptimized, 0x10A000, 12}})
    {
        // Stopping first lets each case start afresh with its own model and loudspeakers.
        room->StopScene();
        SetModel(c.model);
        SetSquareSpeakers();
        // Clears the recording so only the start's calls are counted.
        device->Clear();
        room->StartScene();
        ASSERT_TRUE(room->IsStarted());
        const auto commands = device->Of(Kind::Command);
        ASSERT_EQ(static_cast<int>(commands.size()), 2 * c.registers + 2) << "model " << c.model;
        for (int r = 0; r < c.registers; ++r)
        {
            // Source 1's registers lie four apart from 1026 and source 2's from 1123, and the
            // first batch carries source 1's current register delays.
            EXPECT_EQ(commands[static_cast<std::size_t>(r)].address, 1026 + 4 * r);
            EXPECT_EQ(commands[static_cast<std::size_t>(c.registers + r)].address, 1123 + 4 * r);
            EXPECT_EQ(commands[static_cast<std::size_t>(r)].value,
                      Source(1).GetRegisterDelays()[static_cast<std::size_t>(r)]);
        }
        // Source 1's direct delay at 770 goes out without the last flag; the batch ends with
        // source 2's direct delay at 776.
        EXPECT_EQ(commands[commands.size() - 2].address, 770);
        EXPECT_EQ(commands[commands.size() - 2].value, Source(1).GetDirectDelay());
        EXPECT_FALSE(commands[commands.size() - 2].last);
        EXPECT_EQ(commands.back().address, 776);
        EXPECT_TRUE(commands.back().last);
        const auto data = device->Of(Kind::Data);
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0].address, 192);
        EXPECT_EQ(data[0].words.size(), 6u);
        ASSERT_EQ(device->Of(Kind::AddTask).size(), 1u);
        EXPECT_EQ(device->Of(Kind::AddTask)[0].address, c.task) << "model " << c.model;
        // Both sources count as moved after a start, so the first tick sends them.
        EXPECT_TRUE(Source(1).IsMoved());
        EXPECT_TRUE(Source(2).IsMoved());
    }

    device->Clear();
    room->StopScene();
    EXPECT_FALSE(room->IsStarted());
    // Stopping resets the stacks, removes task bits 0x50A000 although the last model added
    // 0x10A000, and gives task 0x200000.
    ASSERT_EQ(device->calls.size(), 3u);
    EXPECT_EQ(device->calls[0].kind, Kind::ResetStacks);
    EXPECT_EQ(device->calls[1].kind, Kind::RemoveTask);
    EXPECT_EQ(device->calls[1].address, 0x50A000);
    EXPECT_EQ(device->calls[2].kind, Kind::GiveTask);
    EXPECT_EQ(device->calls[2].address, 0x200000);
    // A second stop of a stopped scene sends nothing.
    room->StopScene();
    EXPECT_EQ(device->calls.size(), 3u);
}

TEST_F(DeviceUpdateTest, WithoutALinkOrALoudspeakerSetTheSceneStaysStopped)
{
    SetModel(TVirtualRoom::FreeField);
    // Without loudspeakers, and later without a link, StartScene leaves the scene stopped.
    room->StartScene(); // no loudspeaker set yet
    EXPECT_FALSE(room->IsStarted());
    device->connected = false;
    SetSquareSpeakers();
    room->StartScene();
    EXPECT_FALSE(room->IsStarted());
    room->StopScene();
    Tick();
    // Nothing reaches the device and nothing is acquired, yet the tick still counts its frames.
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(device->acquired, 0);
    EXPECT_EQ(room->GetFrames(), 2); // the timing runs on
}

TEST_F(DeviceUpdateTest, TheCrossoverIsSentOnlyWithOutputsHandedOver)
{
    SetModel(TVirtualRoom::FreeField);
    device->Clear();
    // With no outputs handed over, task 0x80 is removed and only the compensation block is sent.
    SetSpeakers({0.0f, kHalfPi, 2.0f * kHalfPi}, true, {});
    EXPECT_TRUE(device->Of(Kind::AddTask).empty());
    ASSERT_EQ(device->Of(Kind::RemoveTask).size(), 1u);
    EXPECT_EQ(device->Of(Kind::RemoveTask)[0].address, 0x80);
    EXPECT_EQ(device->Of(Kind::Data).size(), 1u); // the compensation only

    device->Clear();
    SetSpeakers({0.0f, kHalfPi, 2.0f * kHalfPi}, true, {4, 5});
    // Handing over outputs 4 and 5 adds two more blocks, at 1600 and 1632, after the first.
    const auto data = device->Of(Kind::Data);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[1].address, 1600);
    EXPECT_EQ(data[2].address, 1632);
    for (const auto &block : {data[1], data[2]})
    {
        ASSERT_FALSE(block.words.empty());
        // Each of those blocks is a section count S followed by 5 * S words.
        EXPECT_EQ(static_cast<int>(block.words.size()), 5 * block.words[0] + 1);
    }
    const auto commands = device->Of(Kind::Command);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].address, 102);
    // The command at 102 carries the handed-over outputs as a mask: bits 4 and 5 give 0x30.
    EXPECT_EQ(commands[0].value, 0x30);
    EXPECT_TRUE(commands[0].last);
    ASSERT_EQ(device->Of(Kind::AddTask).size(), 1u);
    EXPECT_EQ(device->Of(Kind::AddTask)[0].address, 0x80);
    EXPECT_EQ(room->GetCrossoverMask(), 0x30);
}

TEST_F(DeviceUpdateTest, TheSlopeClosesHalfTheGapAndTheDelayFollows)
{
    SetModel(TVirtualRoom::FreeField);
    SetSquareSpeakers();
    const float lx = Listener().x;
    const float ly = Listener().y;
    // At the listener the direct delay is 0, so the next move starts from rest.
    Source(1).SetPosition(lx, ly); // delay 0
    room->StartScene();
    Tick(25.6); // two frames, nothing carried over: lead = elapsed
    ASSERT_EQ(Source(1).GetDirectDelay(), 0);
    Source(1).SetPosition(lx, ly + 8.375f); // 1000 samples away
    // The first tick after the move covers half of the 1000-sample gap, 500 samples, as 250 per
    // frame over two frames.
    Tick(25.6);
    ASSERT_EQ(room->GetFrames(), 2);
    const auto blocks = LastTickOf(Kind::DirectDoppler);
    ASSERT_EQ(blocks.size(), 1u); // only source 1 moved
    EXPECT_EQ(blocks[0].address, 1024);
    EXPECT_EQ(blocks[0].value, 250);
    // The first word names the moved source.
    EXPECT_EQ(blocks[0].words[0], 1);
    EXPECT_EQ(Source(1).GetDirectDelay(), 500);
    EXPECT_EQ(Source(1).GetDirectTarget(), 1000);
    Tick(25.6); // (1000 - 500) / 2 = 250 per frame, averaged with 250
    // The source did not move, so no block is sent even though 500 samples of the gap remain.
    EXPECT_EQ(LastTickOf(Kind::DirectDoppler).size(), 0u); // nothing moved
    Source(1).SetPosition(lx, ly + 8.375f + 0.0001f);
    // A tiny move marks the source as moved again, and its block's 250 per frame brings the delay
    // to 1000.
    Tick(25.6);
    ASSERT_EQ(LastTickOf(Kind::DirectDoppler).size(), 1u);
    EXPECT_EQ(LastTickOf(Kind::DirectDoppler)[0].value, 250);
    EXPECT_EQ(Source(1).GetDirectDelay(), 1000);
}

TEST_F(DeviceUpdateTest, ATickWithoutFramesSendsNoDopplerBlocksButTheGains)
{
    SetModel(TVirtualRoom::SpaceOptimized);
    SetSquareSpeakers();
    room->StartScene();
    Tick();
    const std::int32_t delay = Source(1).GetDirectDelay();
    const auto registerDelays = Source(1).GetRegisterDelays();
    Source(1).MoveBy(0.5f, 0.0f);
    // A 3 ms tick holds no whole frame, so the Doppler blocks are left out while the DMA writes
    // still go.
    Tick(3.0);
    ASSERT_EQ(room->GetFrames(), 0);
    EXPECT_TRUE(LastTickOf(Kind::DirectDoppler).empty());
    EXPECT_TRUE(LastTickOf(Kind::RegisterDoppler).empty());
    const auto dma = LastTickOf(Kind::Dma);
    // There are thirteen transfers: first the gain rows at 0x5900, then for each of the six
    // outputs its tap block at 0x6000 + 0x100 * o and its two-word air pair at 0x60FD + 0x100 * o.
    ASSERT_EQ(dma.size(), 13u); // the gain rows, then six tap blocks with their air pairs
    EXPECT_EQ(dma[0].address, 0x5900);
    EXPECT_EQ(dma[0].words.size(), 6u * 14u);
    for (int o = 0; o < 6; ++o)
    {
        EXPECT_EQ(dma[static_cast<std::size_t>(1 + 2 * o)].address, 0x6000 + 0x100 * o);
        EXPECT_EQ(dma[static_cast<std::size_t>(2 + 2 * o)].address, 0x60FD + 0x100 * o);
        EXPECT_EQ(dma[static_cast<std::size_t>(2 + 2 * o)].words.size(), 2u);
    }
    // With no frames the delays stay where they were and the slope is reset to zero.
    EXPECT_EQ(Source(1).GetDirectDelay(), delay);
    EXPECT_EQ(Source(1).GetRegisterDelays(), registerDelays);
    EXPECT_EQ(Source(1).GetDirectSlope(), 0);
}

TEST_F(DeviceUpdateTest, RegistersGetSlopesAndGainRowsInMotionOptimized)
{
    SetModel(TVirtualRoom::MotionOptimized, 10.0f, 7.0f, 3.0f);
    SetSquareSpeakers();
    room->StartScene();
    Tick();
    Source(2).MoveBy(1.0f, 0.5f);
    Tick();
    const auto doppler = LastTickOf(Kind::RegisterDoppler);
    ASSERT_EQ(doppler.size(), 1u);
    // Only source 2 moved, so one register block goes out, with that source's 24 register slopes
    // as its words.
    EXPECT_EQ(doppler[0].address, 1024);
    EXPECT_EQ(doppler[0].value, 2);
    EXPECT_EQ(doppler[0].words, Source(2).GetRegisterSlopes());
    ASSERT_EQ(doppler[0].words.size(), 24u);
    const auto dma = LastTickOf(Kind::Dma);
    ASSERT_EQ(dma.size(), 1u);
    EXPECT_EQ(dma[0].address, 0x5A00);
    // Each output gets one row of 26 words: its 24 register gains, then its air pair.
    EXPECT_EQ(dma[0].words.size(), 6u * 26u);
    // Row o: the 24 register gains of output o, then its air pair.
    const auto &images = Source(2).GetRelativeImages();
    // Register r uses the image at entry r + 1 of ring-table row 3.
    const auto row = RingTableRow(3);
    for (int o = 0; o < 6; ++o)
    {
        std::vector<float> gains;
        std::vector<std::int32_t> delays;
        for (int r = 0; r < 24; ++r)
        {
            const reflection2D &image =
                images[static_cast<std::size_t>(row[static_cast<std::size_t>(r + 1)])];
            const float g = image.gains[static_cast<std::size_t>(o)] * image.gain;
            gains.push_back(g);
            delays.push_back(image.delay);
            // Each gain word is the image's gain for output o times its overall gain, truncated to
            // Q23.
            EXPECT_EQ(dma[0].words[static_cast<std::size_t>(o * 26 + r)],
                      static_cast<int>(std::trunc(g * 8388608.0)));
        }
        // The air pair is built from the same 24 gains and delays, at colour 1.
        const auto air = AirAbsorptionPair(gains, delays, 1.0f);
        EXPECT_EQ(dma[0].words[static_cast<std::size_t>(o * 26 + 24)], air[0]);
        EXPECT_EQ(dma[0].words[static_cast<std::size_t>(o * 26 + 25)], air[1]);
    }
}

TEST_F(DeviceUpdateTest, AMoveDuringTheFlushIsSentWithTheNextTick)
{
    SetModel(TVirtualRoom::FreeField);
    SetSquareSpeakers();
    room->StartScene();
    Tick();
    bool moveNow = true;
    // The hook acts once, during the flush of the next tick.
    device->onFlush = [&]
    {
        if (!moveNow)
            return;
        moveNow = false;
        // From another thread, as the mouse or MIDI would: the tick holds the device lock here,
        // and the scene lock is never taken inside it.
        std::thread mover(
            [&]
            {
                std::lock_guard guard(room->SceneLock());
                Source(2).MoveBy(3.0f, 0.0f);
            });
        // Joining inside the flush waits for the move, which finishes because the scene lock is
        // free at that point.
        mover.join();
    };
    Tick();
    // The move came after this tick gathered its blocks, so none is sent now.
    EXPECT_TRUE(LastTickOf(Kind::DirectDoppler).empty());
    Tick();
    const auto blocks = LastTickOf(Kind::DirectDoppler);
    ASSERT_EQ(blocks.size(), 1u);
    // The following tick sends it, with source 2 named in the first word.
    EXPECT_EQ(blocks[0].words[0], 2);
}

// The diagnostics read the tick's timing and a source's device state from another thread while
// the tick runs (under ThreadSanitizer a getter that skips the device lock is reported).
TEST_F(DeviceUpdateTest, TimingAndDeviceStateCanBeReadWhileTheTickRuns)
{
    SetModel(TVirtualRoom::MotionOptimized);
    SetSquareSpeakers();
    room->StartScene();
    // The reader polls the getters until the ticks end; the sum only gives the reads a use.
    std::atomic<bool> done = false;
    std::thread reader(
        [&]
        {
            float sum = 0.0f;
            while (!done)
                sum += static_cast<float>(room->GetFrames()) + room->GetAccumulatedMs() + room->GetElapsedMs() +
                       room->GetLeadMs() + room->GetCoveredMs() +
                       static_cast<float>(Source(1).GetDirectDelay() + Source(1).GetRegisterDelays().size() +
                                          Source(1).GetRelativeImages().size()) +
                       Source(1).GetDirectGains()[0];
            EXPECT_TRUE(std::isfinite(sum));
        });
    // Each tick follows a small move, so the ticks have work to send while the reader runs.
    for (int i = 0; i < 40; ++i)
    {
        Source(1).MoveBy(0.01f, 0.0f);
        Tick();
    }
    done = true;
    reader.join();
    EXPECT_GE(room->GetFrames(), 1);
}

TEST_F(DeviceUpdateTest, AUnityGainIsSentAsTheLargestWordAfterAFadeIn)
{
    SetModel(TVirtualRoom::PanningOnly);
    SetSquareSpeakers();
    Source(1).SetPosition(2.5f, 4.0f); // straight ahead, onto the loudspeaker ahead (output 1)
    room->StartScene();
    Tick();
    auto blocks = LastTickOf(Kind::DirectDoppler);
    ASSERT_EQ(blocks.size(), 2u);
    const auto &first = blocks[0];
    EXPECT_EQ(first.words[0], 1);
    // The first block fades in from silence on every output.
    EXPECT_EQ(first.start, std::vector<float>(6, 0.0f));  // from silence
    // Output 1 gets at least 8388607, the largest 24-bit word.
    EXPECT_GE(Source(1).GetDirectGains()[1], 8388607.0f); // the whole scale
    // 2^23 / 1024 = 8192 per sample.
    EXPECT_NEAR(first.steps[1], 8192.0f, 1.0f);           // 2^23 over 1024 samples
    // Changing the reverb colour resends both sources.
    room->SetReverbColour(1.0f);                          // both sources are sent again
    Tick();
    blocks = LastTickOf(Kind::DirectDoppler);
    ASSERT_EQ(blocks.size(), 2u);
    // The next block starts from 8388607 rather than 2^23, which as a 24-bit word would read as
    // -1.0.
    EXPECT_EQ(blocks[0].start[1], 8388607.0f);
    for (const auto &block : blocks)
        for (float word : block.start)
            EXPECT_LE(word, 8388607.0f);
}

TEST_F(DeviceUpdateTest, CouplingsFollowTheirSourceAlsoWhileStopped)
{
    SetModel(TVirtualRoom::MotionOptimized);
    CoupleSet set;
    Source(1).SetCoupleSet(&set);
    // With the source one metre along x from the listener, the set gets azimuth 0 and distance 1,
    // although no scene was started.
    Source(1).SetPosition(Listener().x + 1.0f, Listener().y);
    Tick();
    EXPECT_NEAR(set.GetAzimuth(), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(set.GetDistance(), 1.0f);
    // Overwrites the state, so the next tick shows whether it is handed over again.
    set.SetSourceState(9.0f, 9.0f, 9.0f);
    Tick(); // nothing moved: nothing handed over
    EXPECT_EQ(set.GetAzimuth(), 9.0f);
    // Turning the listener counts as a change: the source now lies at -pi/2.
    Listener().TurnBy(kPi / 2.0f);
    Tick();
    EXPECT_NEAR(set.GetAzimuth(), -kPi / 2.0f, 1e-5f);
    // Once detached, the set keeps its last state while the source moves.
    Source(1).SetCoupleSet(nullptr);
    Source(1).MoveBy(0.5f, 0.0f);
    Tick();
    EXPECT_NEAR(set.GetAzimuth(), -kPi / 2.0f, 1e-5f);
}

// Late taps of images whose delay is their ring position, so that the blocks show which images
// they hold.
std::vector<reflection2D> TapImages(int firstOutput, int secondOutput)
{
    // Each image's delay is its position in ring-table row 8 and its overall gain is 0.5; its two
    // outputs carry 0.6 and 0.8.
    const auto row = RingTableRow(8);
    std::vector<reflection2D> images(row.size());
    for (std::size_t p = 0; p < row.size(); ++p)
    {
        reflection2D &image = images[static_cast<std::size_t>(row[p])];
        image.delay = static_cast<std::int32_t>(p);
        image.gain = 0.5f;
        image.pairFirst = firstOutput;
        image.pairSecond = secondOutput;
        image.gains[static_cast<std::size_t>(firstOutput)] = 0.6f;
        image.gains[static_cast<std::size_t>(secondOutput)] = 0.8f;
    }
    return images;
}

TEST_F(DeviceUpdateTest, LateTapsKeepTheLowestOrdersWhenAnOutputHasTooMany)
{
    // Two loudspeakers: every one of the 132 taps reaches both outputs, six too many each.
    const auto row = RingTableRow(8);
    // Taps start at ring position 13, with 132 of them at colour 1, and each output keeps at most
    // 126.
    const auto blocks = LateTapBlocks(TapImages(2, 4), row, 13, 132, 1.0f);
    for (int o : {2, 4})
    {
        const LateTapBlock &block = blocks[static_cast<std::size_t>(o)];
        // The 132 - 126 = 6 highest positions are dropped, and the count word 63 is half the kept
        // taps.
        EXPECT_EQ(block.taps, 126);
        ASSERT_EQ(block.words.size(), 253u);
        EXPECT_EQ(block.words[0], 63);
        for (int k = 0; k < 126; ++k)
            EXPECT_EQ(block.words[static_cast<std::size_t>(1 + 2 * k)], 13 + k);
        // The gain word is 0.5 times the output's gain, truncated to Q23.
        const int word = static_cast<int>(std::trunc(0.5f * (o == 2 ? 0.6f : 0.8f) * 8388608.0));
        EXPECT_EQ(block.words[2], word);
    }
    for (int o : {0, 1, 3, 5})
    {
        // Outputs without taps get only a zero count, plus the air pair of entry 0.
        EXPECT_EQ(blocks[static_cast<std::size_t>(o)].words, std::vector<std::int32_t>{0});
        EXPECT_EQ(blocks[static_cast<std::size_t>(o)].air, AirAbsorptionPair({}, {}, 1.0f)); // entry 0
    }

    // One loudspeaker: each image feeds it twice; the two runs are cut together by ring order.
    const auto single = LateTapBlocks(TapImages(3, 3), row, 13, 132, 1.0f);
    // Each image feeds output 3 twice, so 264 taps are cut to 126: 63 from each run, each run
    // starting at position 13.
    const LateTapBlock &block = single[3];
    ASSERT_EQ(block.taps, 126);
    for (int k = 0; k < 63; ++k)
    {
        EXPECT_EQ(block.words[static_cast<std::size_t>(1 + 2 * k)], 13 + k);
        EXPECT_EQ(block.words[static_cast<std::size_t>(1 + 2 * (63 + k))], 13 + k);
    }

    // An odd number of taps gets the pad pair.
    const auto few = LateTapBlocks(TapImages(0, 1), row, 13, 3, 1.0f);
    // Three taps make a count of 2, rounded up, and the pair 1, 0 pads the fourth slot.
    EXPECT_EQ(few[0].words, (std::vector<std::int32_t>{2, 13, few[0].words[2], 14, few[0].words[2], 15,
                                                       few[0].words[2], 1, 0}));
    std::vector<float> gains(3, 0.5f * 0.6f);
    // The air pair comes from the three kept taps, each with gain 0.5 * 0.6.
    EXPECT_EQ(few[0].air, AirAbsorptionPair(gains, std::vector<std::int32_t>{13, 14, 15}, 1.0f));
}

TEST_F(DeviceUpdateTest, SpaceOptimizedSendsEveryLateTapOfOrdersThreeToEight)
{
    SetModel(TVirtualRoom::SpaceOptimized);
    SetSpeakers({0.3f, 1.4f, 2.5f, 3.7f, 4.6f, 5.5f});
    room->StartScene();
    Tick();
    int taps = 0;
    for (const auto &call : LastTickOf(Kind::Dma))
        if (call.address >= 0x6000 && call.address < 0x6600 && (call.address & 0xFF) == 0)
        {
            ASSERT_LE(call.words.size(), 253u);
            // Each group of two taps takes four words after the count.
            EXPECT_EQ(static_cast<int>(call.words.size()), 1 + 4 * call.words[0]);
            for (std::size_t k = 1; k + 1 < call.words.size(); k += 2)
                if (!(call.words[k] == 1 && call.words[k + 1] == 0))
                    ++taps;
        }
    // 2 * 132: every image is counted once on each output of its pair.
    EXPECT_EQ(taps, 2 * 132); // each image on the outputs of its pair
}

} // namespace
