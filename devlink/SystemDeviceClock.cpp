/*
 * Now reads std::chrono::steady_clock; Sleep blocks the calling thread only for positive
 * durations.
 */
#include "devlink/SystemDeviceClock.h"

#include <thread>

DeviceClock::Duration SystemDeviceClock::Now() const
{
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemDeviceClock::Sleep(Duration duration)
{
    if (duration > Duration::zero())
        std::this_thread::sleep_for(duration);
}
