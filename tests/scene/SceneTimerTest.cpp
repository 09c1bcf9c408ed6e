/*
 * Drives SceneTimer against the fixture's virtual clock and recording device. A tick steps the
 * scene and flushes the device once, unless the room is paused or no scene is set. An exception
 * from the flush stays inside the tick, and a started timer ticks on its own thread with its
 * timing reset at Start.
 */
#include "scene/SceneTimer.h"

#include "tests/scene/FlushCounter.h"
#include "tests/scene/SceneFixture.h"

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace
{

using SceneTimerTest = SceneFixture;

TEST_F(SceneTimerTest, TheTickStepsTheSceneAndUpdatesTheUnitUnlessPaused)
{
    SceneTimer timer({}, clock);
    SetModel(TVirtualRoom::MotionOptimized);
    Source(1).SetExternalForceX(100.0f);
    const float x = Source(1).x;

    room->SetPaused(true);
    clock->AdvanceMs(25.0);
    timer.SceneTimerTick();
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(Source(1).x, x);

    room->SetPaused(false);
    clock->AdvanceMs(25.0);
    timer.SceneTimerTick();
    EXPECT_GT(Source(1).x, x);
    EXPECT_EQ(device->Of(RecordingSceneDevice::Kind::Flush).size(), 1u);

    virtualRoom = nullptr;
    timer.SceneTimerTick(); // no scene: nothing
    EXPECT_EQ(device->Of(RecordingSceneDevice::Kind::Flush).size(), 1u);
}

TEST_F(SceneTimerTest, NothingEscapesTheTick)
{
    SceneTimer timer({}, clock);
    SetModel(TVirtualRoom::MotionOptimized);
    device->onFlush = [] { throw std::runtime_error("link failed"); };
    Source(1).SetExternalForceX(100.0f);
    const float x = Source(1).x;
    clock->AdvanceMs(25.0);
    // The flush throws after the scene has stepped, so the source still moved. The next tick
    // flushing again shows that the device lock was released.
    EXPECT_NO_THROW(timer.SceneTimerTick());
    EXPECT_GT(Source(1).x, x);
    // The device lock was let go: the next tick runs as ever.
    device->onFlush = {};
    clock->AdvanceMs(25.0);
    timer.SceneTimerTick();
    EXPECT_EQ(device->Of(RecordingSceneDevice::Kind::Flush).size(), 2u);
}

TEST_F(SceneTimerTest, TheTimerRunsTicksOnItsOwnThreadFromAFreshTiming)
{
    FlushCounter flushes;
    device->onFlush = flushes.Hook();
    SceneTimer timer({}, clock);
    EXPECT_EQ(SceneTimer::Period(), 25ms);
    clock->AdvanceMs(1000.0); // the scene stood without a timer for a second
    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    clock->AdvanceMs(25.0);
    ASSERT_TRUE(flushes.WaitFor(1));
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    // The 25 ms after Start round to 2 frames of 12.8 ms. Counting from before Start, 1025 ms
    // would give 80.
    EXPECT_EQ(room->GetFrames(), 2); // not the 80 frames of the second before the start
    clock->AdvanceMs(100.0);
    // After Stop, advancing the clock brings no further flush.
    EXPECT_EQ(flushes.Count(), 1);
}

} // namespace
