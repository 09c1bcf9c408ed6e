#pragma once

#include "platform/PeriodicTimer.h"

#include <functional>
#include <memory>

// The scene tick of spatial mode: a periodic timer of 25 ms (two frames of the unit) on a thread
// of its own that runs SceneTimerTick. The layout window starts it when it is made and stops it
// when it is destroyed; the scene outlives it.
class SceneTimer
{
public:
    // Hands a joystick button action to the GUI thread without waiting for it.
    using GuiPoster = std::function<void(std::function<void()>)>;

    // Without a poster the actions are queued to the application's event loop.
    explicit SceneTimer(GuiPoster poster = {}, std::shared_ptr<SteadyClock> clock = SteadyClock::Current());
    ~SceneTimer();
    SceneTimer(const SceneTimer &) = delete;
    SceneTimer &operator=(const SceneTimer &) = delete;

    // Restarts the scene's tick timing from now and starts the timer.
    void Start();
    // Stops the timer and waits for a running tick to end.
    void Stop();
    bool IsRunning() const { return timer.IsRunning(); }

    // One tick: nothing without a scene or while it is paused; otherwise the joysticks j1, j2, j3
    // are polled under the scene lock, the button actions they collected go to the GUI thread once
    // the lock is released, then the scene steps and updates the unit. Never throws.
    void SceneTimerTick();

    // floor(2 x 12.8 ms).
    static SteadyClock::Duration Period();

private:
    GuiPoster poster;
    PeriodicTimer timer;
};
