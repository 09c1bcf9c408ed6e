#pragma once

#include "platform/SteadyClock.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs a callback periodically on a thread of its own, at absolute deadlines: the n-th call is
// due at start + n periods. A call that comes late does not shift the following ones, and a call
// that overruns its period is followed at once by the next (never by a burst of catch-up calls):
// next = max(next + period, now). Calls never overlap. An exception that the callback throws is
// caught and dropped, so that the thread keeps running.
//
// Stop wakes the thread, lets a running call finish and joins the thread; after it returns no
// call runs and none follows. Everything the callback touches must outlive the running timer, and
// the timer must not be destroyed by its own callback.
class PeriodicTimer
{
public:
    using Callback = std::function<void()>;

    PeriodicTimer(SteadyClock::Duration period, Callback callback,
                  std::shared_ptr<SteadyClock> clock = SteadyClock::Current());
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer &) = delete;
    PeriodicTimer &operator=(const PeriodicTimer &) = delete;

    // Starts the thread; the first call is due one period from now. Nothing when running.
    void Start();
    // Stops and joins. Called from the callback itself it only asks the thread to end after the
    // running call; the next Stop, Start or the destructor joins it.
    void Stop();
    bool IsRunning() const;

    SteadyClock::Duration Period() const { return period; }

private:
    void Run(SteadyClock::Duration next);
    void Join();

    const SteadyClock::Duration period;
    const Callback callback;
    const std::shared_ptr<SteadyClock> clock;

    mutable std::mutex mutex; // guards stopRequested and running
    std::condition_variable wake;
    bool stopRequested = false;
    bool running = false;
    std::thread thread;
};
