/*
 * Provides the process-wide clock: Current returns an installed clock if there is one, else a
 * single shared system steady clock, and Install swaps it under a mutex.
 */
#include "platform/SteadyClock.h"

namespace
{

class SystemSteadyClock final : public SteadyClock
{
public:
    Duration Now() const override
    {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }

    void WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake, Duration deadline,
                   const std::function<bool()> &stopped) override
    {
        // The deadline counts from the steady clock's epoch, so it converts straight to a
        // steady_clock time point.
        const std::chrono::steady_clock::time_point until(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
        // The predicate form re-checks stopped after spurious wake-ups and returns early once it
        // holds.
        wake.wait_until(lock, until, stopped);
    }
};

std::shared_ptr<SteadyClock> &Installed()
{
    static std::shared_ptr<SteadyClock> installed;
    return installed;
}

std::mutex &InstalledMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::shared_ptr<SteadyClock> SteadyClock::Current()
{
    static const std::shared_ptr<SteadyClock> system = std::make_shared<SystemSteadyClock>();
    std::lock_guard guard(InstalledMutex());
    return Installed() ? Installed() : system;
}

void SteadyClock::Install(std::shared_ptr<SteadyClock> clock)
{
    std::lock_guard guard(InstalledMutex());
    Installed() = std::move(clock);
}
