#pragma once

#include "devlink/DeviceClock.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

// A clock whose time moves only when somebody sleeps on it or advances it: a sleep returns at
// once with the time moved on by its duration. Safe to share between threads; each thread's
// sleep moves the one common time.
//
// A thread that waits for the time instead of moving it (the reader thread of a port on a fake
// USB chip) takes part in the clock: it is enlisted before it starts, waits with WaitUntil and
// leaves when it ends. Every advance of the time stops at each waiting thread's deadline and lets
// it run until it waits again or leaves, so that what it does happens at the same virtual time on
// every run, and an advance never runs ahead of an enlisted thread that has not waited yet.
class DEVLINK_API VirtualClock final : public DeviceClock
{
public:
    explicit VirtualClock(Duration start = Duration::zero());

    Duration Now() const override;
    void Sleep(Duration duration) override;

    // Moves the time on without sleeping.
    void Advance(Duration duration);

    // Counts one more taking part; call it before the thread starts.
    void Enlist();
    // The calling enlisted thread waits until the time reaches deadline; false when cancelled
    // returned true first (checked at the start and at every Interrupt).
    bool WaitUntil(Duration deadline, const std::function<bool()> &cancelled);
    // Makes every waiting thread check its cancel condition.
    void Interrupt();
    // An enlisted thread that will not wait any more (it ends, or it never started).
    void Leave();

private:
    std::atomic<Duration::rep> now;

    std::mutex lock;
    std::condition_variable changed;
    bool advancing = false; // one advance at a time
    int running = 0;        // enlisted threads that are not waiting
    long long nextWaiter = 0;
    // Waiting threads by number: their deadline, and whether an advance has released them.
    struct Waiter
    {
        Duration::rep deadline;
        bool released;
    };
    std::map<long long, Waiter> waiters;
};
