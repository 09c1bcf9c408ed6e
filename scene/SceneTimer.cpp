/*
 * Drives the spatial-mode scene from a periodic timer. Each tick polls the joysticks under the
 * scene lock, posts their actions to the GUI, then steps the scene and updates the unit. Each of
 * these stages is guarded separately.
 */
#include "scene/SceneTimer.h"

#include "motion/TJoystick.h"
#include "scene/TVirtualRoom.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace
{

void PostToApplication(std::function<void()> action)
{
    // Without an application object the action is dropped.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(action), Qt::QueuedConnection);
}

} // namespace

SteadyClock::Duration SceneTimer::Period()
{
    // With kFrameMs at 12.8 this gives floor(25.6) = 25 ms.
    const auto ms = static_cast<long long>(std::floor(2.0f * TVirtualRoom::kFrameMs));
    return std::chrono::milliseconds(ms);
}

SceneTimer::SceneTimer(GuiPoster guiPoster, std::shared_ptr<SteadyClock> clock)
    : poster(guiPoster ? std::move(guiPoster) : GuiPoster(PostToApplication)),
      timer(
          Period(), [this] { SceneTimerTick(); }, std::move(clock), true)
{
}

SceneTimer::~SceneTimer()
{
    Stop();
}

void SceneTimer::Start()
{
    // A running timer is left alone, so its tick timing is not reset midway.
    if (timer.IsRunning())
        return;
    if (virtualRoom != nullptr)
        virtualRoom->ResetTiming();
    timer.Start();
}

void SceneTimer::Stop()
{
    timer.Stop();
}

void SceneTimer::SceneTimerTick()
{
    TVirtualRoom *scene = virtualRoom;
    if (scene == nullptr || scene->IsPaused())
        return;
    // A throwing poll or poster drops the rest of this tick's actions but not the step.
    try
    {
        std::vector<JoystickAction> actions;
        {
            std::lock_guard guard(scene->SceneLock());
            for (TJoystick *joystick : {Joysticks::j1, Joysticks::j2, Joysticks::j3})
                if (joystick != nullptr)
                    joystick->Poll(actions);
        }
        for (JoystickAction &action : actions)
            poster(std::move(action));
    }
    catch (...)
    {
    }
    // The step and the update are kept apart: a step that fails (a trajectory emptied while it is
    // recorded) must not keep the unit from its update and the encoders' buffered writes.
    try
    {
        scene->StepScene();
    }
    catch (...)
    {
    }
    try
    {
        scene->UpdateDevice();
    }
    catch (...)
    {
    }
}
