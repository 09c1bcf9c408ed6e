#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Counts the flushes a device hook reports from the tick's thread, so that a test can wait for
// the tick it caused.
class FlushCounter
{
public:
    // The hook for RecordingSceneDevice::onFlush.
    std::function<void()> Hook()
    {
        return [this]
        {
            std::lock_guard guard(lock);
            ++flushes;
            flushed.notify_all();
        };
    }

    // Whether n flushes were counted within a generous bound (a stuck tick fails the test).
    bool WaitFor(int n)
    {
        std::unique_lock guard(lock);
        return flushed.wait_for(guard, std::chrono::seconds(10), [&] { return flushes == n; });
    }

    int Count()
    {
        std::lock_guard guard(lock);
        return flushes;
    }

private:
    std::mutex lock;
    std::condition_variable flushed;
    int flushes = 0;
};
