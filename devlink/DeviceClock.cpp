/*
 * Keeps the clock for the whole process. Install swaps a shared pointer under a mutex, and Current
 * returns a copy of it, or else one system clock made on first use. A caller's copy keeps its
 * clock alive after a later Install.
 */
#include "devlink/DeviceClock.h"

#include "devlink/SystemDeviceClock.h"

#include <mutex>

namespace
{

struct InstalledClock
{
    std::mutex lock;
    std::shared_ptr<DeviceClock> clock;
};

InstalledClock &Installed()
{
    static InstalledClock installed;
    return installed;
}

} // namespace

DeviceClock::~DeviceClock() = default;

std::shared_ptr<DeviceClock> DeviceClock::Current()
{
    static const auto system = std::make_shared<SystemDeviceClock>();
    auto &installed = Installed();
    std::lock_guard guard(installed.lock);
    if (installed.clock)
        return installed.clock;
    return system;
}

void DeviceClock::Install(std::shared_ptr<DeviceClock> clock)
{
    auto &installed = Installed();
    std::lock_guard guard(installed.lock);
    installed.clock = std::move(clock);
}
