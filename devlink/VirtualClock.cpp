#include "devlink/VirtualClock.h"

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
    if (duration > Duration::zero())
        now.fetch_add(duration.count());
}
