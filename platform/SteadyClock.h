#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// A monotonic time base and the wait of a thread that runs on it. The program uses the system's
// steady clock; tests install a clock of their own so that timing comes out the same on every
// run and no test waits on the wall clock.
class SteadyClock
{
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~SteadyClock() = default;

    // Time since an arbitrary, fixed origin; never goes back.
    virtual Duration Now() const = 0;

    // Waits on `wake` until the clock reads at least `deadline` or `stopped()` holds. `lock` holds
    // the mutex that guards what `stopped` reads; it is held on entry and on return. Whoever
    // makes `stopped` true notifies `wake` while holding that mutex.
    virtual void WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake,
                           Duration deadline, const std::function<bool()> &stopped) = 0;

    // The installed clock, or the system's steady clock when none is installed.
    static std::shared_ptr<SteadyClock> Current();
    // Installs a clock for the whole process; null restores the system's. Objects that keep a
    // clock keep the one that was current when they were made.
    static void Install(std::shared_ptr<SteadyClock> clock);
};
