#pragma once

#include "shell/StatusFrame.h"

#include <QThread>
#include <array>
#include <atomic>
#include <memory>

class DeviceClock;
class SessionUi;
class USBConnection;

// One connection to the unit, one run of the thread: it frees a leftover device link, opens and
// identifies the unit, announces the mode in the link mode byte (0 spatial, 1 stereo, 2 firmware
// update) and waits for its echo, then either offers the firmware update or re-sends the state
// of the processing windows and shows the unit's status frames until no frame comes for 100
// polls ("Connection lost.") or the thread is asked to end. It is the only code that creates and
// frees the device link. Everything it does to the user interface runs on the GUI thread through
// the GUI bridge, while the thread waits; its waits go through the device clock.
//
// The owner asks it to end with Terminate, waits for it through GuiBridge::WaitFor and deletes it;
// the destructor does both when the owner has not.
class MonitorThread : public QThread
{
    Q_OBJECT

public:
    static constexpr std::uint8_t SpatialMode = 0;
    static constexpr std::uint8_t StereoMode = 1;
    static constexpr std::uint8_t UpdateMode = 2;
    static constexpr double AcceptedVersion = 1.1;
    static constexpr int IdleLimit = 100;
    static constexpr std::chrono::milliseconds PollWait{5};
    static constexpr std::chrono::milliseconds StereoPushWait{20};
    static constexpr unsigned DrainLength = 128;

    // Starts at once unless createSuspended. `session` (not owned, it must outlive the thread) is
    // the user interface; null: the program's windows.
    MonitorThread(bool createSuspended, bool updateMode, SessionUi *session = nullptr);
    ~MonitorThread() override;

    void Start() { start(QThread::HighPriority); }
    // Asks the thread to end; the owner then waits for it (GuiBridge::WaitFor) and deletes it.
    void Terminate() { requestInterruption(); }

    // The link mode the unit gets: 2 when the firmware is not 1.1 (more than 0.001 apart, in
    // double precision) or in update mode, else 0 with the spatial view and 1 without.
    static std::uint8_t ChooseLinkMode(float version, bool updateMode, bool spatial);

    const bool updateMode;
    std::atomic<bool> spatial{false};
    std::atomic<int> linkMode{-1};
    // From the state push until the end of the connection.
    std::atomic<bool> connected{false};
    // Set by the stand-alone modes dialog while it stores or clears a mode: frames are drained
    // unread and idle polls not counted.
    std::atomic<bool> paused{false};
    // Stand-alone modes 1 to 3 hold a stored setup: from byte 6 of every frame, and set by the
    // stand-alone modes dialog.
    std::array<std::atomic<bool>, 3> modeStored{};
    // Frames shown so far in this connection.
    std::atomic<unsigned> framesApplied{0};

signals:
    // On the GUI thread, after a status frame has been shown and modeStored taken from it.
    void StatusFrameApplied();

protected:
    void run() override;

private:
    void Execute();
    bool AwaitEcho(USBConnection &link, int &idle);
    void StatusLoop(USBConnection &link, int &idle, bool &lost);
    bool ReadStatusFrame(USBConnection &link);
    void ApplyStatusFrame();
    void EndConnection(int idle, bool lost);

    SessionUi &ui;
    std::shared_ptr<DeviceClock> clock;
    StatusFrame frame;
    std::array<unsigned char, DrainLength> drain{};
};
