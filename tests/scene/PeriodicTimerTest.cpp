/*
 * Tests PeriodicTimer against a FakeSteadyClock that only moves when a test advances it. Each
 * callback records the clock's time in a TickLog. The calls arrive on another thread, so a test
 * advances the clock, waits on the log for the n-th call and then compares the recorded times in
 * milliseconds. Together the tests cover absolute deadlines, catching up after an overrun,
 * throwing callbacks, Stop from outside and from inside a call, and a second Start.
 */
#include "platform/PeriodicTimer.h"

#include "tests/support/FakeSteadyClock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{

// Counts the calls of a timer and the clock's time at each.
class TickLog
{
public:
    void Record(SteadyClock::Duration at)
    {
        // The size changes and the waiters are woken under the same lock, so a waiter's predicate
        // can never miss a new entry.
        std::lock_guard guard(lock);
        times.push_back(at);
        changed.notify_all();
    }

    // Waits for the n-th call (a condition, not a sleep; the limit only keeps a broken timer
    // from hanging the suite).
    bool WaitFor(std::size_t n)
    {
        std::unique_lock guard(lock);
        // Returns false only if 10 s pass with fewer than n calls, so the ASSERT fails instead of
        // hanging.
        return changed.wait_for(guard, 10s, [&] { return times.size() >= n; });
    }

    std::vector<long long> Ms()
    {
        std::lock_guard guard(lock);
        std::vector<long long> ms;
        // duration_cast truncates toward zero, so each expectation compares whole milliseconds.
        for (auto t : times)
            ms.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
        return ms;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<SteadyClock::Duration> times;
};

class PeriodicTimerTest : public testing::Test
{
protected:
    std::shared_ptr<FakeSteadyClock> clock = std::make_shared<FakeSteadyClock>();
    TickLog log;
};

TEST_F(PeriodicTimerTest, CallsComeAtAbsoluteDeadlines)
{
    PeriodicTimer timer(
        25ms, [&] { log.Record(clock->Now()); }, clock);
    timer.Start();
    // Each 25 ms advance crosses exactly one deadline; waiting for the i-th call before the next
    // advance lets the timer see each deadline alone.
    for (int i = 1; i <= 3; ++i)
    {
        clock->Advance(25ms);
        ASSERT_TRUE(log.WaitFor(static_cast<std::size_t>(i)));
    }
    // The clock stands at 85 and the next deadline is 100; the call recorded at 100 shows
    // deadlines are fixed, not measured from this partial step.
    clock->Advance(10ms); // not due yet
    clock->Advance(15ms);
    ASSERT_TRUE(log.WaitFor(4));
    timer.Stop();
    EXPECT_EQ(log.Ms(), (std::vector<long long>{25, 50, 75, 100}));
}

TEST_F(PeriodicTimerTest, AnOverrunIsFollowedAtOnceAndThenTheGridMovesOn)
{
    int calls = 0;
    PeriodicTimer timer(
        25ms,
        [&]
        {
            log.Record(clock->Now());
            if (++calls == 1)
                clock->Advance(60ms); // the first call takes 60 ms
        },
        clock);
    timer.Start();
    clock->Advance(25ms);
    // No advance is needed: the late call runs at 85, and the next one comes 25 ms later at 110
    // rather than at the missed 75 or 100.
    ASSERT_TRUE(log.WaitFor(2)); // due at 50, late: runs at once at 85
    clock->Advance(25ms);
    ASSERT_TRUE(log.WaitFor(3));
    timer.Stop();
    EXPECT_EQ(log.Ms(), (std::vector<long long>{25, 85, 110}));
}

TEST_F(PeriodicTimerTest, AThrowingCallbackDoesNotEndTheThread)
{
    PeriodicTimer timer(
        25ms,
        [&]
        {
            log.Record(clock->Now());
            // Every call throws; a second call at 50 shows that the timer keeps going.
            throw std::runtime_error("tick failed");
        },
        clock);
    timer.Start();
    clock->Advance(25ms);
    ASSERT_TRUE(log.WaitFor(1));
    clock->Advance(25ms);
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_TRUE(timer.IsRunning());
}

TEST_F(PeriodicTimerTest, StopWaitsForTheRunningCallAndNothingFollows)
{
    std::mutex gate;
    // The test holds the gate, so the first call blocks inside the callback and Stop begins while
    // that call is still running.
    std::unique_lock held(gate);
    std::atomic<bool> finished = false;
    PeriodicTimer timer(
        25ms,
        [&]
        {
            log.Record(clock->Now());
            std::lock_guard wait(gate); // blocks until the test lets go
            finished = true;
        },
        clock);
    timer.Start();
    clock->Advance(25ms);
    ASSERT_TRUE(log.WaitFor(1));
    bool finishedAtStop = false;
    // Stop runs on its own thread because it blocks until the call returns; the test thread must
    // stay free to release the gate.
    std::thread stopper(
        [&]
        {
            timer.Stop();
            finishedAtStop = finished;
        });
    held.unlock();
    stopper.join();
    EXPECT_TRUE(finishedAtStop);
    EXPECT_FALSE(timer.IsRunning());
    // Four more deadlines pass here, yet only one call is logged, so nothing fires after Stop.
    clock->Advance(100ms);
    EXPECT_EQ(log.Ms().size(), 1u);

    // Stopping twice is harmless, and the timer starts again from the new time.
    timer.Stop();
    // The clock stands at 125, so the first call after the restart is due at 150.
    timer.Start();
    clock->Advance(25ms);
    ASSERT_TRUE(log.WaitFor(2));
    timer.Stop();
    EXPECT_EQ(log.Ms().back(), 150);
}

TEST_F(PeriodicTimerTest, StopFromTheCallbackEndsTheThreadAfterThatCall)
{
    PeriodicTimer *self = nullptr;
    PeriodicTimer timer(
        25ms,
        [&]
        {
            log.Record(clock->Now());
            // This Stop comes from the timer's own call, so it cannot wait for that call to end.
            self->Stop();
        },
        clock);
    // The pointer is set before Start, so the callback never reads null.
    self = &timer;
    timer.Start();
    clock->Advance(25ms);
    ASSERT_TRUE(log.WaitFor(1));
    clock->Advance(100ms);
    timer.Stop();
    EXPECT_EQ(log.Ms().size(), 1u);
}

TEST_F(PeriodicTimerTest, StartWhileRunningKeepsTheRunningThread)
{
    PeriodicTimer timer(
        25ms, [&] { log.Record(clock->Now()); }, clock);
    timer.Start();
    // The second Start runs on another thread with a 10 s limit, so a Start that blocks fails the
    // test instead of hanging; the single logged call at 25 shows no second timer thread ran.
    auto second = std::async(std::launch::async, [&] { timer.Start(); });
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    clock->Advance(25ms);
    ASSERT_TRUE(log.WaitFor(1));
    timer.Stop();
    EXPECT_EQ(log.Ms(), (std::vector<long long>{25}));
}

// Stops from the callback, from the owner and from a third thread, all at once, round after
// round: each Stop that is not the callback's returns only when no call runs any more, and no
// call follows.
TEST_F(PeriodicTimerTest, StopsFromTheCallbackAndOtherThreadsRaceSafely)
{
    std::atomic<bool> inCall = false;
    std::atomic<int> callsAfterStop = 0;
    PeriodicTimer *self = nullptr;
    PeriodicTimer timer(
        25ms,
        [&]
        {
            inCall = true;
            log.Record(clock->Now());
            self->Stop();
            inCall = false;
        },
        clock);
    self = &timer;
    for (int round = 0; round < 50; ++round)
    {
        const std::size_t before = log.Ms().size();
        timer.Start();
        clock->Advance(25ms);
        // Releasing both stoppers together makes the two outside Stops race the callback's own
        // Stop.
        std::atomic<bool> go = false;
        const auto stopper = [&]
        {
            while (!go)
                std::this_thread::yield();
            timer.Stop();
            // If a call is still running after this Stop returned, it is counted as a failure.
            if (inCall)
                ++callsAfterStop;
        };
        std::thread owner(stopper);
        std::thread other(stopper);
        go = true;
        owner.join();
        other.join();
        ASSERT_FALSE(timer.IsRunning());
        clock->Advance(100ms);
        // Each round allows at most one call; the 100 ms advance would add four more if the timer
        // were still running.
        EXPECT_LE(log.Ms().size(), before + 1);
    }
    EXPECT_EQ(callsAfterStop, 0);
}

} // namespace
