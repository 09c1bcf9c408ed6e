#pragma once

#include <QThread>
#include <array>
#include <atomic>

// One connection to the unit. Stand-in until the connection work lands: it reports, through the
// GUI bridge, that no unit could be connected, and ends. It has the interface the shell uses: it
// starts at once, is asked to end with Terminate and is waited for through the GUI bridge.
class MonitorThread : public QThread
{
    Q_OBJECT

public:
    MonitorThread(bool createSuspended, bool updateMode);
    ~MonitorThread() override;

    // Asks the thread to end; the owner then waits for it (GuiBridge::WaitFor) and deletes it.
    void Terminate() { requestInterruption(); }

    const bool updateMode;
    std::atomic<bool> connected{false};
    std::atomic<bool> paused{false};
    std::array<std::atomic<bool>, 3> modeStored{};

protected:
    void run() override;
};
