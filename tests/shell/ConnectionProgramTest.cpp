// The whole program against the simulated unit in virtual time: File > Connect in both modes,
// the firmware offer and transfer with Reconnect, and the stand-alone modes read back from the
// unit's frames.
#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"
#include "platform/GuiBridge.h"
#include "processing/TformEqualizer.h"
#include "processing/TformInputMixer.h"
#include "processing/TformMaster.h"
#include "shell/MonitorThread.h"
#include "shell/ProgramSessionUi.h"
#include "shell/TformMainVantrel418.h"
#include "shell/TformMonitor.h"
#include "shell/TformStandAloneModes.h"
#include "shell/TformUpdateFirmware.h"
#include "tests/shell/ProgramFixture.h"
#include "widgets/TQORCPUMonitor.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORMeter.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

namespace
{

using namespace std::chrono_literals;
using Kind = RecordingMessages::Kind;
using Message = SimMessage::Kind;

// Runs `script` from the event loop each time the watched widget has been shown.
class OnShow : public QObject
{
public:
    // The filter is installed on the watched widget, so each event the widget receives passes
    // through eventFilter first.
    OnShow(QWidget *watched, std::function<void(int)> script) : script(std::move(script))
    {
        watched->installEventFilter(this);
    }

    int shows = 0;

protected:
    // Counting shows lets one script act differently on the first and later appearances of the
    // same dialog. The script is posted with a zero-delay timer, so it runs from the event loop
    // after the show has been handled; for a modal dialog that is the dialog's own loop. Returning
    // false never blocks the event. With this as the timer's context, a pending call is dropped if
    // the watcher is destroyed first.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
        {
            const int show = ++shows;
            // show is captured by value, so two quick shows still run the script with 1 and then
            // 2.
            QTimer::singleShot(0, this, [this, show] { script(show); });
        }
        return false;
    }

private:
    std::function<void(int)> script;
};

// Serves the events of the program until `done` holds: worker steps, timers, continuations. The
// end of `thread`, if given, also wakes it.
void ServeUntil(const std::function<bool()> &done, QThread *thread = nullptr)
{
    // The connection is queued into wake, which lives in this thread. When the worker finishes, an
    // event is posted here, so WaitForMoreEvents returns and done is checked again instead of
    // blocking with no event left to come.
    QObject wake;
    if (thread != nullptr)
        QObject::connect(
            thread, &QThread::finished, &wake, [] {}, Qt::QueuedConnection);
    // done is checked before each wait, so if it already holds, no events are processed at all.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class ConnectedProgram : public ProgramFixture
{
protected:
    ConnectedProgram() : clock(std::make_shared<VirtualClock>())
    {
        // The virtual clock is installed before anything runs, so every wait of the connection is
        // measured in its time.
        DeviceClock::Install(clock);
        // Settings that restore in full: no warning among the connection's messages.
        WriteSettings(FullSettings());
    }

    ~ConnectedProgram() override
    {
        // Tear-down undoes the constructor and Plug, so the next test starts with no connection
        // instance, unit or clock installed.
        USBConnection::FreeInstance();
        SimulatedUnit::Install(nullptr);
        DeviceClock::Install(nullptr);
    }

    SimulatedUnit &Plug(const SimBehaviour &behaviour = {})
    {
        // Each Plug replaces the unit and installs it for the program. The unit shares the
        // fixture's clock, so its timed behaviour follows the same virtual time.
        unit = std::make_shared<SimulatedUnit>(behaviour, clock);
        SimulatedUnit::Install(unit);
        return *unit;
    }

    // File > Connect, then serves events until `frames` status frames have been shown or the
    // connection has ended.
    static MonitorThread *ConnectAndShow(unsigned frames)
    {
        // Only one of the two Connect actions is visible at a time, and the visible one is
        // triggered.
        formMainVantrel418->Connect1->isVisible() ? formMainVantrel418->Connect1->trigger()
                                                  : formMainVantrel418->Connect2->trigger();
        // The thread is read right after the trigger, so the action must have created it by then.
        // Passing the thread to ServeUntil lets its end wake the loop, so a connection that ends
        // before reaching the frame count does not hang the test.
        MonitorThread *thread = formMainVantrel418->monitorThread;
        ServeUntil([thread, frames] { return thread->framesApplied >= frames || thread->isFinished(); },
                   thread);
        return thread;
    }

    // File > Connect after "Connection lost.": `between` runs after the loss; returns the frames
    // shown by the second connection.
    unsigned ConnectAgainAfterTheLoss(const std::function<void()> &between)
    {
        // The first connection is expected to end by itself. Waiting for its thread makes sure the
        // loss message is there before it is checked.
        ConnectAndShow(1);
        GuiBridge::WaitFor(formMainVantrel418->monitorThread);
        EXPECT_EQ(messages.Texts(Kind::Information), std::vector<std::string>{"Connection lost."});
        between();
        // Up to 20 frames are served on the second connection; fewer means it ended early, which
        // the callers detect by comparing the result with 20.
        const unsigned frames = ConnectAndShow(20)->framesApplied;
        EndConnection();
        return frames;
    }

    static void EndConnection()
    {
        // Nothing is done when no thread exists. Otherwise Terminate asks the thread to stop, and
        // WaitFor returns only once it has ended, so the menus read afterwards are in their final
        // state.
        if (MonitorThread *thread = formMainVantrel418->monitorThread)
        {
            thread->Terminate();
            GuiBridge::WaitFor(thread);
        }
    }

    static std::vector<bool> SessionMenusEnabled()
    {
        std::vector<bool> enabled;
        // The order is fixed: both Connect actions, then the spatial and stereo mode actions.
        // Tests compare all four against all true or all false.
        for (QAction *item : {formMainVantrel418->Connect1, formMainVantrel418->Connect2,
                              formMainVantrel418->SpatialMode, formMainVantrel418->StereoMode})
            enabled.push_back(item->isEnabled());
        return enabled;
    }

    // Keeps the unit's messages of one kind, in the order the unit recorded them.
    std::vector<SimMessage> UnitMessages(Message kind) const
    {
        std::vector<SimMessage> found;
        for (const SimMessage &message : unit->Messages())
            if (message.kind == kind)
                found.push_back(message);
        return found;
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<SimulatedUnit> unit;
};

// Levels 10 and 30 show on the active form's meters as about -10 and -30, and the DSP load 42 is
// shown unchanged on the monitor.
SimStatus FixedStatus()
{
    SimStatus status;
    status.input1Level = 10;
    status.input2Level = 30;
    status.indicators = 0x07;
    status.dspLoad = 42;
    return status;
}

TEST_F(ConnectedProgram, SpatialConnectionShowsTheFramesOnMetersLedsAndDspLoad)
{
    Plug().SetStatus(FixedStatus());
    std::vector<bool> menusWhileConnected;
    EXPECT_EQ(Run(
                  [&]
                  {
                      ConnectAndShow(40);
                      // The menus are read before EndConnection: while connected, all four session
                      // menus are disabled, and they are enabled again once the thread has ended.
                      menusWhileConnected = SessionMenusEnabled();
                      EXPECT_NEAR(formMaster->meter1->Value(), -10, 4);
                      EXPECT_NEAR(formMaster->meter2->Value(), -30, 4);
                      EXPECT_TRUE(formEqualizer->led1->StateOn());
                      EXPECT_TRUE(formEqualizer->led2->StateOn());
                      EXPECT_EQ(formMonitor->monitorDSP->Usage(), 42);
                      // The input mixer's meter stays at -63 in spatial mode, while the master
                      // form's meters follow the frames.
                      EXPECT_EQ(formInputMixer->meter1->Value(), -63);
                      EndConnection();
                      EXPECT_EQ(SessionMenusEnabled(), std::vector<bool>(4, true));
                  }),
              0);
    EXPECT_EQ(menusWhileConnected, std::vector<bool>(4, false));
    EXPECT_EQ(unit->LinkMode(), 0);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
}

TEST_F(ConnectedProgram, StereoConnectionShowsTheFramesOnTheInputMixer)
{
    Plug().SetStatus(FixedStatus());
    EXPECT_EQ(Run(
                  [&]
                  {
                      // With SetStereoMode(false) the unit reports link mode 1, and the frames
                      // reach the input mixer instead of the master form, whose meter stays at
                      // -63.
                      formMainVantrel418->SetStereoMode(false);
                      ConnectAndShow(40);
                      EXPECT_NEAR(formInputMixer->meter1->Value(), -10, 4);
                      EXPECT_NEAR(formInputMixer->meter2->Value(), -30, 4);
                      EXPECT_TRUE(formInputMixer->led1->StateOn());
                      EXPECT_TRUE(formInputMixer->led2->StateOn());
                      EXPECT_TRUE(formInputMixer->ledM->StateOn());
                      EXPECT_EQ(formMonitor->monitorDSP->Usage(), 42);
                      EXPECT_EQ(formMaster->meter1->Value(), -63);
                      EndConnection();
                  }),
              0);
    EXPECT_EQ(unit->LinkMode(), 1);
}

TEST_F(ConnectedProgram, FramesThatStopAreReportedAsALostConnection)
{
    SimBehaviour behaviour;
    // The unit stops sending frames 300 ms of virtual time into the session.
    behaviour.stopFramesAfterMs = 300;
    Plug(behaviour);
    std::vector<bool> menusAtMessage;
    // whileShown runs while the message is up, so it records the menu state at that moment: all
    // four menus are enabled again.
    messages.whileShown = [&](const RecordingMessages::Message &) { menusAtMessage = SessionMenusEnabled(); };
    EXPECT_EQ(Run(
                  [&]
                  {
                      ConnectAndShow(1);
                      // One frame proves the connection started; waiting for the thread then lets
                      // the stall end the connection.
                      GuiBridge::WaitFor(formMainVantrel418->monitorThread);
                  }),
              0);
    EXPECT_EQ(messages.Texts(Kind::Information), std::vector<std::string>{"Connection lost."});
    EXPECT_EQ(menusAtMessage, std::vector<bool>(4, true));
}

TEST_F(ConnectedProgram, ConnectAfterFramesStoppedConnectsAgain)
{
    // A unit whose stream stalls once a second into each session.
    SimBehaviour behaviour;
    behaviour.stopFramesAfterMs = 1000;
    Plug(behaviour);
    unsigned framesAfter = 0;
    // The first session loses its frames after 1000 ms. The second session must still show its 20
    // frames before its own stall.
    EXPECT_EQ(Run([&] { framesAfter = ConnectAgainAfterTheLoss([] {}); }), 0);
    EXPECT_EQ(framesAfter, 20u);
    // The unit had gone quiet: the host's reset character started its identification afresh.
    EXPECT_EQ(UnitMessages(Message::Reset).size(), 1u);
    EXPECT_TRUE(messages.Texts(Kind::Error).empty());
}

TEST_F(ConnectedProgram, ConnectAfterTheCableIsPluggedInAgainConnectsAgain)
{
    SimBehaviour behaviour;
    behaviour.unplugAfterMs = 300;
    behaviour.replugAfterMs = 1000;
    Plug(behaviour);
    unsigned framesAfter = 0;
    // Unplugging at 300 ms ends the first session. Advancing the clock by 1500 ms between the two
    // connections carries virtual time past both delays, even added together as 1300 ms, so the
    // second Connect finds the cable plugged in again.
    EXPECT_EQ(Run([&] { framesAfter = ConnectAgainAfterTheLoss([&] { clock->Advance(1500ms); }); }), 0);
    EXPECT_EQ(framesAfter, 20u);
    EXPECT_TRUE(messages.Texts(Kind::Error).empty());
}

TEST_F(ConnectedProgram, AnOldFirmwareIsOfferedAndNoEndsTheConnection)
{
    SimBehaviour behaviour;
    // The unit reports version 0x10, for which the program asks the firmware question checked
    // below.
    behaviour.version = 0x10;
    Plug(behaviour);
    // The single No answers the firmware question.
    messages.answers = {false};
    int shows = 0;
    EXPECT_EQ(Run(
                  [&]
                  {
                      // If the dialog were ever shown, the watcher would count it and reject it.
                      // shows stays at zero only when No ends the connection without opening the
                      // dialog.
                      OnShow watch(formUpdateFirmware, [&](int) { ++shows, formUpdateFirmware->reject(); });
                      GuiBridge::WaitFor(ConnectAndShow(1));
                      EXPECT_FALSE(formMainVantrel418->FirmwareBusy());
                  }),
              0);
    EXPECT_EQ(messages.Texts(Kind::Confirm), std::vector<std::string>{ProgramSessionUi::FirmwareQuestion});
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(shows, 0);
    // The unit received a single mode message, link mode 2, and no register write followed it.
    EXPECT_EQ(unit->LinkMode(), 2);
    EXPECT_EQ(UnitMessages(Message::LinkMode).size(), 1u);
    EXPECT_TRUE(UnitMessages(Message::RegisterWrite).empty());
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
}

TEST_F(ConnectedProgram, AnOldFirmwareIsReplacedThroughTheOffer)
{
    SimBehaviour behaviour;
    behaviour.version = 0x10;
    Plug(behaviour);
    messages.answers = {true};
    // Everything the dialog shows is recorded inside the script and checked after Run returns.
    struct
    {
        QString offered, transferred, done;
        bool reconnect = true, update = false, busyFlag = false, shownAfterRefusal = false;
        int memoryMaximum = 0, memorySteps = 0;
    } seen;
    bool busyAfter = true;
    EXPECT_EQ(Run(
                  [&]
                  {
                      OnShow watch(formUpdateFirmware,
                                   [&](int)
                                   {
                                       TformUpdateFirmware *dialog = formUpdateFirmware;
                                       seen.offered = dialog->StatusText();
                                       seen.reconnect = dialog->bConnect->isEnabled();
                                       seen.update = dialog->bUpdate->isEnabled();
                                       seen.busyFlag = formMainVantrel418->FirmwareBusy();
                                       dialog->bUpdate->click();
                                       seen.transferred = dialog->StatusText();
                                       seen.memoryMaximum = dialog->pb->maximum();
                                       // The timer is stopped, so the memory steps below are
                                       // driven by direct calls to timerTimer, one per step,
                                       // regardless of real time.
                                       dialog->timer->stop();
                                       // Rejecting during the update must be refused: an error
                                       // message is shown and the dialog stays visible.
                                       dialog->reject();
                                       seen.shownAfterRefusal = dialog->isVisible();
                                       // The cap of 1000 keeps a dialog that never leaves Busy
                                       // from looping forever; 500 calls are expected.
                                       for (; dialog->Busy() && seen.memorySteps < 1000; ++seen.memorySteps)
                                           dialog->timerTimer();
                                       seen.done = dialog->StatusText();
                                       // Button1 is clicked once the update is done; after the
                                       // connection has ended, the firmware busy flag must be
                                       // clear.
                                       dialog->Button1->click();
                                   });
                      GuiBridge::WaitFor(ConnectAndShow(1));
                      busyAfter = formMainVantrel418->FirmwareBusy();
                  }),
              0);
    EXPECT_EQ(seen.offered, "Connected succesfully. Now you can update.");
    EXPECT_FALSE(seen.reconnect);
    EXPECT_TRUE(seen.update);
    EXPECT_TRUE(seen.busyFlag);
    EXPECT_EQ(seen.transferred, "Updating memory, please wait...");
    EXPECT_EQ(seen.memoryMaximum, TformUpdateFirmware::MemorySteps);
    EXPECT_TRUE(seen.shownAfterRefusal);
    EXPECT_EQ(messages.Texts(Kind::Error),
              std::vector<std::string>{"Updating in progress. You can not stop."});
    EXPECT_EQ(seen.memorySteps, 500);
    EXPECT_EQ(seen.done, "Update succesfull - you may connect again now.");
    EXPECT_FALSE(busyAfter);

    // The three images went out in full, and nothing else after the mode byte.
    EXPECT_EQ(unit->ImagesReceived(), 3);
    // 26 + 458 + 62 = 546 records, one per line of the three images as counted in the image test.
    EXPECT_EQ(UnitMessages(Message::FirmwareRecord).size(), 26u + 458u + 62u);
    // afterMode turns on at the first LinkMode message and stays on, so every later message must
    // be a record or an image end.
    bool afterMode = false;
    for (const SimMessage &message : unit->Messages())
    {
        if (afterMode)
        {
            EXPECT_TRUE(message.kind == Message::FirmwareRecord || message.kind == Message::ImageEnd);
        }
        afterMode = afterMode || message.kind == Message::LinkMode;
    }
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
}

TEST_F(ConnectedProgram, AFailedTransferIsRetriedThroughReconnect)
{
    SimBehaviour behaviour;
    behaviour.version = 0x10;
    // The unit gives no reply to firmware records, so the first transfer fails.
    behaviour.firmwareNoReply = true;
    Plug(behaviour);
    messages.answers = {true};
    struct Seen
    {
        QString status;
        bool reconnect = false, update = false;
    };
    Seen failed, reopened;
    QString done;
    EXPECT_EQ(Run(
                  [&]
                  {
                      OnShow watch(formUpdateFirmware,
                                   [&](int show)
                                   {
                                       TformUpdateFirmware *dialog = formUpdateFirmware;
                                       // On the first show, the update is tried and fails, and the
                                       // status and buttons are recorded. Then the unit is fixed
                                       // and power cycled, and Reconnect is clicked, which brings
                                       // the dialog up a second time.
                                       if (show == 1)
                                       {
                                           dialog->bUpdate->click();
                                           failed = {dialog->StatusText(), dialog->bConnect->isEnabled(),
                                                     dialog->bUpdate->isEnabled()};
                                           // The operator resets the unit, which waits for the rest
                                           // of the image, and reconnects.
                                           SimBehaviour fixed = unit->Behaviour();
                                           fixed.firmwareNoReply = false;
                                           unit->SetBehaviour(fixed);
                                           unit->PowerCycle();
                                           dialog->bConnect->click();
                                           return;
                                       }
                                       // On the second show, the dialog opened by Reconnect offers
                                       // Update. The update now runs to completion, with the
                                       // memory steps driven by hand as in the previous test.
                                       reopened = {dialog->StatusText(), dialog->bConnect->isEnabled(),
                                                   dialog->bUpdate->isEnabled()};
                                       dialog->bUpdate->click();
                                       dialog->timer->stop();
                                       while (dialog->Busy())
                                           dialog->timerTimer();
                                       done = dialog->StatusText();
                                       dialog->Button1->click();
                                   });
                      // The connection is replaced while it runs: only the main window holds it.
                      formMainVantrel418->Connect1->trigger();
                      // No thread is passed because the connection is replaced while this waits.
                      // The loop ends once the second show has happened and the dialog has closed.
                      ServeUntil([&] { return watch.shows >= 2 && !formUpdateFirmware->isVisible(); });
                      GuiBridge::WaitFor(formMainVantrel418->monitorThread);
                      EXPECT_TRUE(formMainVantrel418->monitorThread->updateMode);
                  }),
              0);
    EXPECT_EQ(failed.status, "Error! Try reconnecting.");
    EXPECT_TRUE(failed.reconnect);
    EXPECT_FALSE(failed.update);
    EXPECT_EQ(reopened.status, "Connected succesfully. Now you can update.");
    EXPECT_FALSE(reopened.reconnect);
    EXPECT_TRUE(reopened.update);
    EXPECT_EQ(done, "Update succesfull - you may connect again now.");
    // The question came once: the connection that Reconnect starts is in update mode.
    EXPECT_EQ(messages.Texts(Kind::Confirm).size(), 1u);
    EXPECT_EQ(unit->ImagesReceived(), 3);
}

// Goes on with `then` once the connection's own polls have carried the virtual time to `due`,
// serving the program's events meanwhile.
void AfterVirtualTime(VirtualClock &clock, DeviceClock::Duration due, std::function<void()> then)
{
    // This function never advances the clock; it waits for the connection thread's polls to do so.
    // Until then it reposts itself with a zero-delay timer, one check per pass of the event loop.
    // For example, with Now at 100 ms and due at 150 ms, then runs on the first pass that finds
    // Now at 150 ms or later.
    if (clock.Now() >= due)
    {
        then();
        return;
    }
    // The dialog is the timer's context, so a pending check is dropped if the dialog is destroyed.
    QTimer::singleShot(0, formStandAloneModes,
                       [&clock, due, then = std::move(then)]() mutable
                       { AfterVirtualTime(clock, due, std::move(then)); });
}

// How the stand-alone modes dialog waits, in virtual time: as long as the connection thread's
// polls take, as the real wait would; `before` runs as the wait starts.
void WaitVirtually(VirtualClock &clock, const std::function<void(std::chrono::milliseconds)> &before = {})
{
    // Replaces the dialog's wait hook. before receives the requested duration, which lets a test
    // act at one particular wait such as StoreWait; the deadline is taken from the clock at the
    // moment the wait starts.
    formStandAloneModes->wait =
        [&clock, before](std::chrono::milliseconds duration, std::function<void()> then)
    {
        if (before)
            before(duration);
        AfterVirtualTime(clock, clock.Now() + duration, std::move(then));
    };
}

TEST_F(ConnectedProgram, StoreAndClearOfEachModeAreReadBackFromTheUnit)
{
    Plug();
    EXPECT_EQ(Run(
                  [&]
                  {
                      MonitorThread *thread = ConnectAndShow(2);
                      WaitVirtually(*clock);
                      TformStandAloneModes *dialog = formStandAloneModes;
                      // The code doubles from mode to mode and equals the StoredModes bit checked
                      // below, at mode + 1: mode 0 gives bit 1, value 2; mode 1 gives bit 2, value
                      // 4; mode 2 gives bit 3, value 8.
                      const int codes[] = {2, 4, 8};
                      for (int mode = 0; mode < 3; ++mode)
                          for (const bool store : {true, false})
                          {
                              SCOPED_TRACE(testing::Message()
                                           << "mode " << mode + 1 << (store ? " store" : " clear"));
                              // Each action starts from an empty message record, so the counts
                              // below cover that store or clear alone.
                              unit->ClearMessages();
                              dialog->SetItemIndex(mode);
                              // Each mode is stored and then cleared, so the clear must undo the
                              // store in the unit, the thread and the list.
                              store ? dialog->Button2Click() : dialog->Button3Click();
                              EXPECT_TRUE(dialog->Working());
                              EXPECT_FALSE(dialog->Button1->isEnabled());
                              // Passing the thread lets the loop wake if the connection ends
                              // during the wait.
                              ServeUntil([dialog] { return !dialog->Working(); }, thread);
                              EXPECT_EQ(dialog->StatusText().toStdString(),
                                        store ? "Mode stored successfully" : "Mode cleared successfully");
                              EXPECT_EQ((unit->StoredModes() >> (mode + 1) & 1) != 0, store);
                              EXPECT_EQ(thread->modeStored[static_cast<std::size_t>(mode)], store);
                              EXPECT_EQ(dialog->ItemText(mode).endsWith(" (EMPTY)"), !store);
                              // After each action the selection is cleared and the connection
                              // thread is no longer paused.
                              EXPECT_EQ(dialog->ItemIndex(), -1);
                              EXPECT_FALSE(thread->paused);
                              // The mode's code with the last flag, then the task word with the
                              // stand-alone bits once.
                              const auto writes = UnitMessages(Message::RegisterWrite);
                              ASSERT_EQ(writes.size(), 1u);
                              EXPECT_EQ(writes[0].address, 0x3Fu);
                              EXPECT_EQ(writes[0].value, static_cast<std::uint32_t>(codes[mode]));
                              EXPECT_TRUE(writes[0].last);
                              const auto tasks = UnitMessages(Message::TaskWrite);
                              ASSERT_EQ(tasks.size(), 1u);
                              // Only the two bits of this mask are compared: 0x20000 must be set
                              // either way, and 0x40 only for a clear.
                              EXPECT_EQ(tasks[0].value & 0x20040u, store ? 0x20000u : 0x20040u);
                          }
                      EndConnection();
                  }),
              0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ConnectedProgram, StoringModeTwoSendsItsWordThenTheTaskWord)
{
    Plug();
    EXPECT_EQ(Run(
                  [&]
                  {
                      MonitorThread *thread = ConnectAndShow(2);
                      WaitVirtually(*clock);
                      // The byte transfers are cleared after connecting, so only the store's own
                      // traffic is compared.
                      unit->ClearTransfers();
                      formStandAloneModes->SetItemIndex(1);
                      formStandAloneModes->Button2Click();
                      ServeUntil([] { return !formStandAloneModes->Working(); }, thread);
                      EndConnection();
                  }),
              0);
    std::vector<std::vector<unsigned char>> writes;
    for (const SimTransfer &transfer : unit->Transfers())
        if (transfer.toUnit)
            writes.push_back(transfer.bytes);
    ASSERT_EQ(writes.size(), 2u);
    // The first transfer to the unit is compared byte for byte; the second, the task word, is
    // compared only in its length and its first and third bytes.
    EXPECT_EQ(writes[0], (std::vector<unsigned char>{0x80, 0x00, 0x3F, 0x00, 0x00, 0x04}));
    EXPECT_EQ(writes[1].size(), 6u);
    EXPECT_EQ(writes[1][0], 0x80);
    EXPECT_EQ(writes[1][2], 0x62);
}

TEST_F(ConnectedProgram, AStoreThatTheUnitDoesNotConfirmIsReportedAsFailed)
{
    Plug();
    QString status;
    EXPECT_EQ(Run(
                  [&]
                  {
                      MonitorThread *thread = ConnectAndShow(2);
                      // The cable is pulled while the unit stores.
                      WaitVirtually(*clock,
                                    [this](std::chrono::milliseconds duration)
                                    {
                                        // Unplugging at the start of the store wait means the unit
                                        // never confirms the store; every other wait passes
                                        // untouched.
                                        if (duration == TformStandAloneModes::StoreWait)
                                            unit->Unplug();
                                    });
                      formStandAloneModes->SetItemIndex(2);
                      formStandAloneModes->Button2Click();
                      ServeUntil([] { return !formStandAloneModes->Working(); }, thread);
                      status = formStandAloneModes->StatusText();
                      // The pulled cable also ends the connection. Waiting for its thread makes
                      // sure the "Connection lost." message is there before it is checked.
                      GuiBridge::WaitFor(thread);
                  }),
              0);
    EXPECT_EQ(status, "The mode could not be stored.");
    EXPECT_EQ(messages.Texts(Kind::Information), std::vector<std::string>{"Connection lost."});
}

} // namespace
