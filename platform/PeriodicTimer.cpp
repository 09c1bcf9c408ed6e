/*
 * Runs the timer thread's life under one mutex: Start spawns Run with its first deadline, Stop
 * sets stopRequested and wakes it, and Join waits for Run to clear `running`, then joins outside
 * the lock while `joining` makes other callers wait. Calls made on the timer thread never join,
 * since a thread cannot join itself.
 */
#include "platform/PeriodicTimer.h"

#include <algorithm>
#include <utility>

PeriodicTimer::PeriodicTimer(SteadyClock::Duration period, Callback callback,
                             std::shared_ptr<SteadyClock> clock, bool realtime)
    : period(period), callback(std::move(callback)), clock(std::move(clock)), realtime(realtime)
{
}

PeriodicTimer::~PeriodicTimer()
{
    Stop();
}

bool PeriodicTimer::OnTimerThread() const
{
    return threadId == std::this_thread::get_id();
}

void PeriodicTimer::Start()
{
    std::unique_lock lock(mutex);
    // Here the thread is still inside Run, so revoking a pending Stop is enough: the loop goes on
    // after the callback returns.
    if (OnTimerThread())
    {
        stopRequested = false;
        return;
    }
    if (running && !stopRequested)
        return;
    // An ending thread must be joined before `thread` is assigned again; assigning over a joinable
    // std::thread terminates the program.
    Join(lock);
    // Another caller may have started it while this one waited.
    if (running)
        return;
    stopRequested = false;
    running = true;
    thread = std::thread(&PeriodicTimer::Run, this, clock->Now() + period);
    threadId = thread.get_id();
}

void PeriodicTimer::Stop()
{
    std::unique_lock lock(mutex);
    stopRequested = true;
    wake.notify_all();
    if (!OnTimerThread())
        Join(lock);
}

void PeriodicTimer::Join(std::unique_lock<std::mutex> &lock)
{
    ended.wait(lock, [this] { return !running && !joining; });
    if (!thread.joinable())
        return;
    // Joined outside the mutex: the thread takes it once more on its way out. Whoever comes
    // meanwhile waits for `joining` to clear.
    std::thread finished = std::move(thread);
    joining = true;
    lock.unlock();
    finished.join();
    lock.lock();
    joining = false;
    threadId = {};
    ended.notify_all();
}

bool PeriodicTimer::IsRunning() const
{
    std::lock_guard guard(mutex);
    return running && !stopRequested;
}

RealtimeScheduling::Policy PeriodicTimer::Policy() const
{
    std::lock_guard guard(mutex);
    return policy;
}

void PeriodicTimer::Run(SteadyClock::Duration next)
{
    const RealtimeScheduling::Policy got =
        realtime ? RealtimeScheduling::RaiseCurrentThread() : RealtimeScheduling::Policy::Normal;
    std::unique_lock lock(mutex);
    policy = got;
    const auto stopped = [this] { return stopRequested; };
    while (!stopRequested)
    {
        clock->WaitUntil(lock, wake, next, stopped);
        if (stopRequested)
            break;
        lock.unlock();
        try
        {
            if (callback)
                callback();
        }
        catch (...)
        {
            // Nothing may end the timer thread; the callback reports its own failures.
        }
        lock.lock();
        // With a 10 ms period, a call due at 100 that ends at 125 gives max(110, 125) = 125, so
        // the next call starts at once; one that ends at 104 gives 110.
        next = std::max(next + period, clock->Now());
    }
    running = false;
    ended.notify_all();
}
