#pragma once

#include "devlink/DeviceClock.h"

#include <atomic>

// A clock whose time moves only when somebody sleeps on it or advances it: a sleep returns at
// once with the time moved on by its duration. Safe to share between threads; each thread's
// sleep moves the one common time.
class DEVLINK_API VirtualClock final : public DeviceClock
{
public:
    explicit VirtualClock(Duration start = Duration::zero());

    Duration Now() const override;
    void Sleep(Duration duration) override;

    // Moves the time on without sleeping.
    void Advance(Duration duration);

private:
    std::atomic<Duration::rep> now;
};
