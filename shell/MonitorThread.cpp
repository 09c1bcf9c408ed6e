/*
 * Runs one connection per run of the thread. Execute opens the device link, sends the mode byte
 * and awaits its echo, then either offers the firmware update or pushes the full state. StatusLoop
 * then shows frames until the link goes idle or the thread is asked to end, and EndConnection
 * re-enables the menus, frees the link and reports a loss. Each user-interface step goes through
 * GuiBridge::Synchronize while this thread waits, so the frame and the session are never used by
 * both threads at once.
 */
#include "shell/MonitorThread.h"

#include "devlink/DeviceClock.h"
#include "devlink/USBConnection.h"
#include "platform/GuiBridge.h"
#include "shell/FirmwareImages.h"
#include "shell/ProgramSessionUi.h"
#include "shell/SessionUi.h"

#include <cmath>

namespace
{

// Built on first use only, and only when no session is passed in; it then lives as long as the
// program.
SessionUi &ProgramSession()
{
    static ProgramSessionUi session;
    return session;
}

} // namespace

MonitorThread::MonitorThread(bool createSuspended, bool updateMode, SessionUi *session)
    : updateMode(updateMode), ui(session != nullptr ? *session : ProgramSession())
{
    if (!createSuspended)
        Start();
}

MonitorThread::~MonitorThread()
{
    // The request comes before the wait, so a running loop sees isInterruptionRequested and
    // returns.
    Terminate();
    GuiBridge::WaitFor(this);
}

std::uint8_t MonitorThread::ChooseLinkMode(float version, bool updateMode, bool spatial)
{
    // Example: 1.1f widened to double is about 1.10000002, within 0.001 of 1.1, so it is accepted;
    // 1.2, or any update-mode run, gives 2.
    if (std::fabs(static_cast<double>(version) - AcceptedVersion) > 0.001 || updateMode)
        return UpdateMode;
    return spatial ? SpatialMode : StereoMode;
}

void MonitorThread::run()
{
    // Nothing may leave the thread; the steps that must run at the end catch for themselves.
    try
    {
        Execute();
    }
    catch (...)
    {
    }
}

void MonitorThread::Execute()
{
    clock = DeviceClock::Current();
    framesApplied = 0;
    // A link left by an earlier run is freed before this run's link is requested.
    if (USBConnection::GetInstance(false))
        USBConnection::FreeInstance();
    const std::shared_ptr<USBConnection> link = USBConnection::GetInstance(true);
    if (!link)
    {
        GuiBridge::Synchronize([this] { ui.ShowConnectError(); });
        connected = false;
        return;
    }

    bool spatialView = false;
    // The view is read on the GUI thread; the atomic copy in spatial serves ApplyStatusFrame
    // later.
    GuiBridge::Synchronize([this, &spatialView] { spatialView = ui.SpatialView(); });
    spatial = spatialView;
    const std::uint8_t mode = ChooseLinkMode(USBConnection::GetVersion(), updateMode, spatialView);
    // Stand-in firmware never reaches a real unit: it is not even put into update mode.
    if (mode == UpdateMode && !FirmwareImages::MayUpdate(*link))
    {
        GuiBridge::Synchronize([this] { ui.ShowNoFirmware(); });
        // With idle 0 and not lost, this only re-enables the menus and frees the link, with no
        // loss message.
        EndConnection(0, false);
        return;
    }
    // Set before the byte goes out, because AwaitEcho compares the echo with it.
    linkMode = mode;
    if (mode == UpdateMode)
        link->BeginFirmwareSession(static_cast<char>(mode));
    else
    {
        const char byte = static_cast<char>(mode);
        link->SendBytes(&byte, 1);
    }

    int idle = 0;
    // idle carries the polls spent waiting into StatusLoop and EndConnection.
    AwaitEcho(*link, idle);
    // Asked to end by now (also by a wrong echo): the link stays open until the next connection
    // frees it, and the menus stay as they are.
    if (isInterruptionRequested())
        return;

    bool lost = false;
    try
    {
        if (mode == UpdateMode || updateMode)
        {
            GuiBridge::Synchronize([this] { ui.OfferFirmwareUpdate(updateMode); });
            // The thread is asked to end once the offer is over, so StatusLoop returns at once and
            // EndConnection runs.
            Terminate();
        }
        else
        {
            connected = true;
            GuiBridge::Synchronize([this] { ui.DisableSessionMenus(); });
            if (!spatialView)
                clock->Sleep(StereoPushWait);
            GuiBridge::Synchronize([this, spatialView] { ui.SendFullState(spatialView); });
        }
        StatusLoop(*link, idle, lost);
    }
    catch (...)
    {
        // An exception from the offer, the state push or the loop ends the connection as a lost
        // one.
        lost = true;
    }
    EndConnection(idle, lost);
}

bool MonitorThread::AwaitEcho(USBConnection &link, int &idle)
{
    // Each empty poll sleeps 5 ms and counts as idle: about half a second of silence before the
    // limit.
    for (int poll = 0; poll < IdleLimit && !isInterruptionRequested(); ++poll)
    {
        char echo = 0;
        if (link.GetRxData(&echo, 1))
        {
            idle = 0;
            // After a wrong echo the thread is asked to end, so Execute returns without touching
            // the menus.
            if (static_cast<std::uint8_t>(echo) != linkMode)
            {
                GuiBridge::Synchronize([this] { ui.ShowConnectError(); });
                Terminate();
                return false;
            }
            return true;
        }
        clock->Sleep(PollWait);
        ++idle;
    }
    return false;
}

void MonitorThread::StatusLoop(USBConnection &link, int &idle, bool &lost)
{
    while (!isInterruptionRequested() && idle < IdleLimit)
    {
        // Polls are not counted while paused, so a long store of a mode never ends the connection.
        if (paused)
        {
            // The unit goes on sending while a stand-alone mode is stored; what it sends is dropped.
            if (!link.GetRxData(reinterpret_cast<char *>(drain.data()), DrainLength))
                clock->Sleep(PollWait);
            continue;
        }
        if (ReadStatusFrame(link))
        {
            try
            {
                GuiBridge::Synchronize([this] { ApplyStatusFrame(); });
            }
            catch (...)
            {
                // A frame that cannot be shown ends the connection as a lost one.
                lost = true;
                Terminate();
                return;
            }
            // Only 100 consecutive empty polls declare the loss, because each frame that is shown
            // resets the count.
            idle = 0;
            continue;
        }
        clock->Sleep(PollWait);
        ++idle;
    }
}

bool MonitorThread::ReadStatusFrame(USBConnection &link)
{
    return frame.Read([&link](unsigned char *bytes, unsigned n)
                      { return link.GetRxData(reinterpret_cast<char *>(bytes), n); },
                      [this](std::chrono::milliseconds wait) { clock->Sleep(wait); });
}

void MonitorThread::ApplyStatusFrame()
{
    ui.ApplyStatusFrame(frame, spatial);
    for (int mode = 1; mode <= 3; ++mode)
        modeStored[static_cast<std::size_t>(mode - 1)] = frame.ModeStored(mode);
    ++framesApplied;
    // Emitted on the GUI thread, because this runs inside Synchronize.
    emit StatusFrameApplied();
}

void MonitorThread::EndConnection(int idle, bool lost)
{
    connected = false;
    try
    {
        GuiBridge::Synchronize([this] { ui.EnableSessionMenus(); });
        USBConnection::FreeInstance();
        // Reported when the idle limit was reached or a step failed.
        if (idle >= IdleLimit || lost)
            GuiBridge::Synchronize([this] { ui.ShowConnectionLost(); });
    }
    catch (...)
    {
    }
}
