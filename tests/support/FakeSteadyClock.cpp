/*
 * Waiting threads register their mutex and condition variable, so that Advance, after moving the
 * atomic time, can wake each one to recheck its deadline.
 */
#include "tests/support/FakeSteadyClock.h"

#include <algorithm>

void FakeSteadyClock::WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake,
                                Duration deadline, const std::function<bool()> &stopped)
{
    {
        std::lock_guard guard(waitersLock);
        waiters.push_back({lock.mutex(), &wake});
    }
    wake.wait(lock, [&] { return stopped() || Now() >= deadline; });
    std::lock_guard guard(waitersLock);
    waiters.erase(
        std::find_if(waiters.begin(), waiters.end(), [&](const Waiter &w) { return w.wake == &wake; }));
}

void FakeSteadyClock::Advance(Duration step)
{
    now.fetch_add(step.count());
    std::vector<Waiter> woken;
    {
        std::lock_guard guard(waitersLock);
        woken = waiters;
    }
    for (const Waiter &waiter : woken)
    {
        // Notifying with the waiter's mutex held means a waiter that is between its predicate
        // check and its sleep cannot miss the wake-up.
        std::lock_guard guard(*waiter.mutex);
        waiter.wake->notify_all();
    }
}
