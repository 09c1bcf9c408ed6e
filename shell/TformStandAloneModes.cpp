/*
 * Drives the dialog that stores or clears one of three stand-alone modes on the connected unit, in
 * steps chained by the replaceable `wait`. Run checks the choice and the connection, pauses the
 * connection thread and the scene, and disables the controls. SendModeCommand then sends the
 * mode's code and task bits. AwaitConfirmation resumes both and watches the status frames that
 * follow. Finish ends each attempt, whether it succeeds, fails or the thread stops: it re-enables
 * the controls and rebuilds the list. `working` is what lets reject and Run refuse to act while an
 * attempt is running.
 */
#include "shell/TformStandAloneModes.h"

#include "devlink/USBConnection.h"
#include "scene/TVirtualRoom.h"
#include "shell/DialogPicture.h"
#include "shell/MonitorThread.h"
#include "shell/TformMainVantrel418.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

// Global handle to the dialog; this file only defines it as null.
TformStandAloneModes *formStandAloneModes = nullptr;

namespace
{

// The code each mode sends to unit word 63.
constexpr std::array<int, 3> ModeCodes = {2, 4, 8};

} // namespace

TformStandAloneModes::TformStandAloneModes(QWidget *owner)
    : QDialog(owner), rgSAM(new QGroupBox("Stand Alone Modes", this)),
      Button2(new QPushButton("Store", this)), Button3(new QPushButton("Clear", this)),
      Button1(new QPushButton("Close", this)), sb(new QStatusBar(this)), labelCaution(new QLabel(this)),
      group(new QButtonGroup(this))
{
    setObjectName("formStandAloneModes");
    setWindowTitle("Stand Alone Modes");
    setModal(true);

    // The timer takes `this` as its context, so a pending step is dropped if the dialog is
    // destroyed before the wait ends.
    wait = [this](std::chrono::milliseconds duration, std::function<void()> then)
    { QTimer::singleShot(duration, this, std::move(then)); };
    // Looked up on every call rather than stored, so a connection that starts or ends while the
    // dialog is open is seen at the next step.
    connection = [] { return formMainVantrel418 != nullptr ? formMainVantrel418->monitorThread : nullptr; };

    rgSAM->setObjectName("rgSAM");
    auto *modes = new QVBoxLayout(rgSAM);
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        items[k] = new QRadioButton(QStringLiteral("Mode %1").arg(k + 1), rgSAM);
        // The button id equals the item index, so ItemIndex can return checkedId directly.
        group->addButton(items[k], static_cast<int>(k));
        modes->addWidget(items[k]);
    }
    items[0]->setChecked(true);

    labelCaution->setObjectName("labelCaution");
    DialogPicture::MakeCaution(labelCaution,
                               "CAUTION! When storing a Stand Alone Mode, sound is muted during 5 seconds.");

    Button2->setObjectName("Button2");
    Button3->setObjectName("Button3");
    Button1->setObjectName("Button1");
    sb->setObjectName("sb");

    auto *actions = new QVBoxLayout();
    actions->addWidget(Button2);
    actions->addWidget(Button3);
    actions->addStretch(1);
    actions->addWidget(Button1);

    auto *choice = new QHBoxLayout();
    choice->addWidget(rgSAM, 1);
    choice->addLayout(actions);

    auto *right = new QVBoxLayout();
    right->addLayout(choice, 1);
    right->addWidget(labelCaution);

    DialogPicture::LayOut(this, DialogPicture::Kind::StandAloneModes, right, sb);
    setFixedSize(400, 200);

    connect(Button2, &QPushButton::clicked, this, &TformStandAloneModes::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TformStandAloneModes::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TformStandAloneModes::Button1Click);
}

int TformStandAloneModes::ItemIndex() const
{
    return group->checkedId();
}

void TformStandAloneModes::SetItemIndex(int index)
{
    // Any out-of-range index, such as -1, falls through and leaves no item checked.
    if (index >= 0 && index < static_cast<int>(items.size()))
    {
        items[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: let go of it for a moment.
    group->setExclusive(false);
    for (QRadioButton *item : items)
        item->setChecked(false);
    group->setExclusive(true);
}

QString TformStandAloneModes::ItemText(int index) const
{
    return items[static_cast<std::size_t>(index)]->text();
}

QString TformStandAloneModes::StatusText() const
{
    return sb->currentMessage();
}

void TformStandAloneModes::SetStatus(const QString &text)
{
    sb->showMessage(text);
}

void TformStandAloneModes::showEvent(QShowEvent *event)
{
    RefreshModeList();
    QDialog::showEvent(event);
}

void TformStandAloneModes::RefreshModeList()
{
    // Without a connection, the labels and the current choice stay as they were.
    const MonitorThread *current = connection();
    if (current == nullptr)
        return;
    for (std::size_t k = 0; k < items.size(); ++k)
        items[k]->setText(QStringLiteral("Mode %1").arg(k + 1) + (current->modeStored[k] ? "" : " (EMPTY)"));
    // New items, as the list is filled anew: no mode is chosen until the operator picks one.
    SetItemIndex(-1);
}

void TformStandAloneModes::Button2Click()
{
    Run(true);
}

void TformStandAloneModes::Button3Click()
{
    Run(false);
}

void TformStandAloneModes::Button1Click()
{
    // close() goes through QDialog's close handling to reject, so it is refused while an attempt
    // runs.
    close();
}

void TformStandAloneModes::reject()
{
    // The unit is paused and the connection thread drains its input until the operation ends.
    if (working)
        return;
    QDialog::reject();
}

void TformStandAloneModes::Run(bool store)
{
    if (working)
        return;
    const int index = ItemIndex();
    if (index < 0)
    {
        SetStatus("Please choose the mode.");
        return;
    }
    // This status is overwritten below if there is no live connection.
    SetStatus(store ? "Preparing to store the mode..." : "Preparing to clear the mode...");
    MonitorThread *current = connection();
    if (current == nullptr || !current->connected)
    {
        SetStatus("Not Connected!");
        return;
    }
    working = true;
    // Held as a QPointer, so later steps see null if the thread object is destroyed mid-attempt.
    thread = current;
    // Close is disabled too, so the only way out during an attempt is through Finish.
    for (QWidget *control : std::initializer_list<QWidget *>{rgSAM, Button2, Button3, Button1})
        control->setEnabled(false);
    current->paused = true;
    if (virtualRoom != nullptr)
        virtualRoom->SetPaused(true);
    // The 200 ms pause gives the connection thread time to stop before the unit is addressed.
    wait(PauseWait, [this, index, store] { SendModeCommand(index, store); });
}

void TformStandAloneModes::SendModeCommand(int index, bool store)
{
    const std::shared_ptr<USBConnection> link = USBConnection::GetInstance(false);
    if (!link || thread == nullptr)
    {
        // Resume comes before Finish so the thread and the scene are never left paused on failure.
        Resume();
        Finish("Not Connected!");
        return;
    }
    thread->modeStored[static_cast<std::size_t>(index)] = store;
    SetStatus(store ? "Storing mode. Please wait..." : "Clearing mode. Please wait...");
    // For Mode 2 with Store this sends code 4 to word 63, then task 0x20000, and waits 5000 ms;
    // Clear waits only 200 ms.
    link->SendCommand(ModeWord, ModeCodes[static_cast<std::size_t>(index)], true);
    link->GiveComTask(store ? StoreTask : ClearTask);
    wait(store ? StoreWait : ClearWait, [this, index, store] { AwaitConfirmation(index, store); });
}

void TformStandAloneModes::AwaitConfirmation(int index, bool store)
{
    // Reading resumes first, because confirmation depends on frames that the unpaused thread
    // applies.
    Resume();
    const QString failed = store ? "The mode could not be stored." : "The mode could not be cleared.";
    if (thread == nullptr || thread->isFinished())
    {
        Finish(failed);
        return;
    }
    // The frames that follow tell whether the unit holds the mode now; the connection may also end.
    auto seen = std::make_shared<int>(0);
    // The receiver is `this`, so signals emitted on the connection thread are queued and the
    // handler runs on the GUI thread.
    frameWatch = connect(thread, &MonitorThread::StatusFrameApplied, this,
                         [this, index, store, seen, failed]
                         {
                             // A matching frame ends the attempt at once; otherwise the 25th frame
                             // without a match reports failure.
                             if (thread->modeStored[static_cast<std::size_t>(index)] == store)
                                 Finish(store ? "Mode stored successfully" : "Mode cleared successfully");
                             else if (++*seen >= ConfirmFrames)
                                 Finish(failed);
                         });
    // If the connection ends before an answer arrives, the attempt fails instead of waiting
    // forever.
    endWatch = connect(thread, &QThread::finished, this, [this, failed] { Finish(failed); });
}

void TformStandAloneModes::Resume()
{
    if (thread != nullptr)
        thread->paused = false;
    if (virtualRoom != nullptr)
        virtualRoom->SetPaused(false);
}

void TformStandAloneModes::Finish(const QString &status)
{
    // Finish can be reached from several watchers. Only the first call acts, and it disconnects
    // the rest.
    if (!working)
        return;
    disconnect(frameWatch);
    disconnect(endWatch);
    SetStatus(status);
    working = false;
    for (QWidget *control : std::initializer_list<QWidget *>{rgSAM, Button2, Button3, Button1})
        control->setEnabled(true);
    // Rebuilding the list also clears the choice, so the next Store or Clear needs a fresh pick.
    RefreshModeList();
}
