/*
 * Gives shell tests a whole program wired to a simulated unit that runs on a virtual clock. The
 * constructor installs the clock and writes full settings, Plug creates and installs the unit, and
 * the destructor frees the USB connection before uninstalling the unit and the clock. The connect
 * helpers trigger a connect action and serve the event loop until the monitor thread has applied
 * enough frames or has finished.
 */
#include "tests/shell/ConnectedProgram.h"

#include "devlink/USBConnection.h"
#include "platform/GuiBridge.h"
#include "shell/MonitorThread.h"
#include "shell/TformMainVantrel418.h"

#include <QAction>
#include <QCoreApplication>

// The queued connection to a no-op slot posts an event when the thread finishes, so
// WaitForMoreEvents wakes and done() is checked again instead of blocking; the connection lasts
// only as long as wake.
void ServeUntil(const std::function<bool()> &done, QThread *thread)
{
    QObject wake;
    if (thread != nullptr)
        QObject::connect(
            thread, &QThread::finished, &wake, [] {}, Qt::QueuedConnection);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

ConnectedProgram::ConnectedProgram() : clock(std::make_shared<VirtualClock>())
{
    DeviceClock::Install(clock);
    // Settings that restore in full: no warning among the connection's messages.
    WriteSettings(FullSettings());
}

ConnectedProgram::~ConnectedProgram()
{
    USBConnection::FreeInstance();
    SimulatedUnit::Install(nullptr);
    DeviceClock::Install(nullptr);
}

SimulatedUnit &ConnectedProgram::Plug(const SimBehaviour &behaviour)
{
    // Assigning unit releases this fixture's hold on any previous unit, and the returned reference
    // stays valid only while unit holds the new one.
    unit = std::make_shared<SimulatedUnit>(behaviour, clock);
    SimulatedUnit::Install(unit);
    return *unit;
}

MonitorThread *ConnectedProgram::ConnectAndShow(unsigned frames)
{
    formMainVantrel418->Connect1->isVisible() ? formMainVantrel418->Connect1->trigger()
                                              : formMainVantrel418->Connect2->trigger();
    MonitorThread *thread = formMainVantrel418->monitorThread;
    ServeUntil([thread, frames] { return thread->framesApplied >= frames || thread->isFinished(); }, thread);
    return thread;
}

unsigned ConnectedProgram::ConnectAgainAfterTheLoss(const std::function<void()> &between)
{
    // The first connection has to end on its own: exactly one "Connection lost." message must
    // appear before between() runs.
    ConnectAndShow(1);
    GuiBridge::WaitFor(formMainVantrel418->monitorThread);
    EXPECT_EQ(messages.Texts(RecordingMessages::Kind::Information), std::vector<std::string>{"Connection lost."});
    between();
    const unsigned frames = ConnectAndShow(20)->framesApplied;
    EndConnection();
    return frames;
}

void ConnectedProgram::EndConnection()
{
    if (MonitorThread *thread = formMainVantrel418->monitorThread)
    {
        thread->Terminate();
        GuiBridge::WaitFor(thread);
    }
}

std::vector<bool> ConnectedProgram::SessionMenusEnabled()
{
    std::vector<bool> enabled;
    for (QAction *item : {formMainVantrel418->Connect1, formMainVantrel418->Connect2,
                          formMainVantrel418->SpatialMode, formMainVantrel418->StereoMode})
        enabled.push_back(item->isEnabled());
    return enabled;
}

std::vector<SimMessage> ConnectedProgram::UnitMessages(Message kind) const
{
    std::vector<SimMessage> found;
    // Needs a unit from Plug first, and it keeps the order in which the unit reports its messages.
    for (const SimMessage &message : unit->Messages())
        if (message.kind == kind)
            found.push_back(message);
    return found;
}
