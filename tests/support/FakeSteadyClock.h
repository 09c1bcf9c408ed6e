#pragma once

#include "platform/SteadyClock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

// A steady clock whose time moves only when the test advances it. A thread waiting on it wakes
// when an advance reaches its deadline (or when it is stopped), so timed threads run in steps
// that the test decides.
class FakeSteadyClock final : public SteadyClock
{
public:
    Duration Now() const override { return Duration(now.load()); }
    void WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake, Duration deadline,
                   const std::function<bool()> &stopped) override;

    void Advance(Duration step);
    void AdvanceMs(double ms)
    {
        Advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(ms)));
    }

private:
    struct Waiter
    {
        std::mutex *mutex;
        std::condition_variable *wake;
    };

    std::atomic<Duration::rep> now{0};
    std::mutex waitersLock; // never held while a waiter's mutex is taken
    std::vector<Waiter> waiters;
};
