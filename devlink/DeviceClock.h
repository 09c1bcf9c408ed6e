#pragma once

#include "devlink/DevlinkExport.h"

#include <chrono>
#include <memory>

// The time source and the sleep of everything that waits for the unit: the device link's
// handshake and firmware replies, the simulated unit's output and the connection thread's polls.
// The program uses the system clock; tests install a VirtualClock so that the waits cost no time
// and give the same result on every run.
class DEVLINK_API DeviceClock
{
public:
    using Duration = std::chrono::microseconds;

    virtual ~DeviceClock();

    // Time since an arbitrary, fixed origin.
    virtual Duration Now() const = 0;
    // Blocks the caller for the duration (a virtual clock moves its time instead).
    virtual void Sleep(Duration duration) = 0;

    // The installed clock, or the system clock when none is installed.
    static std::shared_ptr<DeviceClock> Current();
    // Installs a clock for the whole process; null restores the system clock. A device link
    // keeps the clock that was current when it was opened.
    static void Install(std::shared_ptr<DeviceClock> clock);
};
