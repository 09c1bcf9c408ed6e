#pragma once

#include "platform/RealtimeScheduling.h"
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
// call runs and none follows. Start, Stop and the destructor may be called from any thread, the
// callback's included, also at the same time. Everything the callback touches must outlive the
// running timer, and the timer must not be destroyed by its own callback.
class PeriodicTimer
{
public:
    using Callback = std::function<void()>;

    // With `realtime` the thread asks for real-time scheduling when it starts (and runs on
    // without it when it is refused).
    PeriodicTimer(SteadyClock::Duration period, Callback callback,
                  std::shared_ptr<SteadyClock> clock = SteadyClock::Current(), bool realtime = false);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer &) = delete;
    PeriodicTimer &operator=(const PeriodicTimer &) = delete;

    // Starts the thread; the first call is due one period from now. Nothing when running. Called
    // from the callback after its own Stop, it takes that Stop back.
    void Start();
    // Stops and joins. Called from the callback itself it only asks the thread to end after the
    // running call; the next Stop, Start or the destructor joins it.
    void Stop();
    bool IsRunning() const;

    SteadyClock::Duration Period() const { return period; }
    // The scheduling policy the thread got when it last started (Normal before that).
    RealtimeScheduling::Policy Policy() const;

private:
    void Run(SteadyClock::Duration next);
    // Waits until the thread has ended and is joined (by this caller or another one). Not on the
    // timer's own thread.
    void Join(std::unique_lock<std::mutex> &lock);
    bool OnTimerThread() const;

    const SteadyClock::Duration period;
    const Callback callback;
    const std::shared_ptr<SteadyClock> clock;
    const bool realtime;

    mutable std::mutex mutex; // guards everything below
    std::condition_variable wake;  // the thread waits on it for its deadline or a stop
    std::condition_variable ended; // the callers wait on it for the thread's end and join
    bool stopRequested = false;
    bool running = false;
    bool joining = false; // a caller joins the thread outside the mutex
    std::thread thread;
    std::thread::id threadId;
    RealtimeScheduling::Policy policy = RealtimeScheduling::Policy::Normal;
};
