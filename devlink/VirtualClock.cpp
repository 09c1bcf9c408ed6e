/*
 * Keeps a virtual time that moves only through Sleep and Advance, stopping each advance at the
 * deadlines of enlisted threads blocked in WaitUntil. One mutex and condition variable guard the
 * running count, the waiters and the advancing flag; now is atomic so Now reads it unlocked. An
 * advance waits for running to reach zero, so every enlisted thread must eventually wait or Leave.
 */
#include "devlink/VirtualClock.h"

#include <algorithm>
#include <thread>

VirtualClock::VirtualClock(Duration start) : now(start.count()) {}

DeviceClock::Duration VirtualClock::Now() const
{
    return Duration(now.load());
}

void VirtualClock::Sleep(Duration duration)
{
    Advance(duration);
    // Lets another thread that polls in virtual time take its turn.
    std::this_thread::yield();
}

void VirtualClock::Advance(Duration duration)
{
    if (duration <= Duration::zero())
        return;
    std::unique_lock guard(lock);
    // A second Advance, from any thread, waits here until the first one finishes.
    changed.wait(guard, [this] { return !advancing; });
    advancing = true;
    // The goal is fixed at the start: now 100 and duration 50 give target 150, whatever deadlines
    // lie between.
    const Duration::rep target = now.load() + duration.count();
    for (;;)
    {
        // Every enlisted thread has done what its last deadline brought, or has not begun yet.
        changed.wait(guard, [this] { return running == 0; });
        // target + 1 stands for no pending deadline within reach, which ends the loop.
        Duration::rep earliest = target + 1;
        for (const auto &[number, waiter] : waiters)
            if (!waiter.released)
                earliest = std::min(earliest, waiter.deadline);
        if (earliest > target)
            break;
        if (earliest > now.load())
            now.store(earliest);
        for (auto &[number, waiter] : waiters)
            if (!waiter.released && waiter.deadline <= earliest)
            {
                waiter.released = true;
                // Each released waiter counts as running again, so the next round waits until it
                // waits again or leaves.
                ++running;
            }
        changed.notify_all();
    }
    now.store(std::max(now.load(), target));
    advancing = false;
    changed.notify_all();
}

void VirtualClock::Enlist()
{
    std::lock_guard guard(lock);
    ++running;
}

bool VirtualClock::WaitUntil(Duration deadline, const std::function<bool()> &cancelled)
{
    std::unique_lock guard(lock);
    if (cancelled && cancelled())
        return false;
    if (deadline.count() <= now.load())
        return true;
    const long long number = nextWaiter++;
    waiters[number] = Waiter{deadline.count(), false};
    --running;
    changed.notify_all();
    bool released = false;
    changed.wait(guard,
                 [&]
                 {
                     released = waiters[number].released;
                     return released || (cancelled && cancelled());
                 });
    waiters.erase(number);
    // A cancelled thread runs again on its own; a released one was counted by the advance.
    if (!released)
        ++running;
    return released;
}

void VirtualClock::Interrupt()
{
    std::lock_guard guard(lock);
    changed.notify_all();
}

void VirtualClock::Leave()
{
    std::lock_guard guard(lock);
    --running;
    changed.notify_all();
}
