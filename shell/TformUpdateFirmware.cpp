/*
 * Drives the firmware update dialog in two timed phases guarded by `busy`. TransferFirmware checks
 * the link, writes temporary image files and streams each one through the link, advancing the
 * progress bar one step per line. After a complete transfer, the 10 ms timer runs 500 steps while
 * the unit rewrites its memory. UpdateFailed or the last timer step clears `busy`. reject refuses
 * to close the dialog while `busy` is set. OpenForOffer and OpenFromMenu set which of Reconnect
 * and Update is usable before the dialog is shown.
 */
#include "shell/TformUpdateFirmware.h"

#include "devlink/USBConnection.h"
#include "platform/OperatorMessages.h"
#include "shell/DialogPicture.h"
#include "shell/FirmwareImages.h"
#include "shell/TformMainVantrel418.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TformUpdateFirmware *formUpdateFirmware = nullptr;

TformUpdateFirmware::TformUpdateFirmware(QWidget *owner)
    : QDialog(owner), labelCaution(new QLabel(this)), bConnect(new QPushButton("Reconnect", this)),
      bUpdate(new QPushButton("Update", this)), Button1(new QPushButton("Close", this)),
      pb(new QProgressBar(this)), sb(new QStatusBar(this)), timer(new QTimer(this))
{
    setObjectName("formUpdateFirmware");
    setWindowTitle("Firmware Update");
    setModal(true);

    labelCaution->setObjectName("labelCaution");
    DialogPicture::MakeCaution(
        labelCaution, "CAUTION! When updating firmware Vantrel 418 must not be unplugged or disconnected.");

    bConnect->setObjectName("bConnect");
    bUpdate->setObjectName("bUpdate");
    Button1->setObjectName("Button1");
    bUpdate->setDefault(true);
    pb->setObjectName("pb");
    pb->setTextVisible(false);
    pb->setRange(0, 100);
    pb->setValue(0);
    sb->setObjectName("sb");
    // 500 steps at 10 ms make the memory wait about 5 seconds.
    timer->setInterval(10);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(bConnect);
    buttons->addStretch(1);
    buttons->addWidget(bUpdate);
    buttons->addWidget(Button1);

    auto *right = new QVBoxLayout();
    right->addWidget(labelCaution);
    right->addStretch(1);
    right->addWidget(pb);
    right->addSpacing(6);
    right->addLayout(buttons);

    DialogPicture::LayOut(this, DialogPicture::Kind::Firmware, right, sb);
    setFixedSize(420, 196);

    connect(bUpdate, &QPushButton::clicked, this, &TformUpdateFirmware::bUpdateClick);
    connect(bConnect, &QPushButton::clicked, this, &TformUpdateFirmware::bConnectClick);
    connect(Button1, &QPushButton::clicked, this, &TformUpdateFirmware::Button1Click);
    connect(timer, &QTimer::timeout, this, &TformUpdateFirmware::timerTimer);
}

QString TformUpdateFirmware::StatusText() const
{
    return sb->currentMessage();
}

void TformUpdateFirmware::SetStatus(const QString &text)
{
    sb->showMessage(text);
}

void TformUpdateFirmware::OpenForOffer()
{
    bConnect->setEnabled(false);
    bUpdate->setEnabled(true);
    SetStatus("Connected succesfully. Now you can update.");
}

void TformUpdateFirmware::OpenFromMenu()
{
    bConnect->setEnabled(true);
    bUpdate->setEnabled(false);
    SetStatus(QString());
}

void TformUpdateFirmware::showEvent(QShowEvent *event)
{
    // Each opening starts from an empty bar; the range left by an earlier run is not reset here.
    pb->setValue(0);
    QDialog::showEvent(event);
}

void TformUpdateFirmware::bUpdateClick()
{
    TransferFirmware();
}

void TformUpdateFirmware::bConnectClick()
{
    Reconnect();
}

void TformUpdateFirmware::Button1Click()
{
    close();
}

void TformUpdateFirmware::reject()
{
    // Closing now would end the connection and free the link under the transfer.
    if (busy)
    {
        // Escape, the window's close box and Close all reach this guard.
        OperatorMessages::Current().Error("Updating in progress. You can not stop.");
        return;
    }
    QDialog::reject();
}

void TformUpdateFirmware::Reconnect()
{
    if (busy)
        return;
    // The connection that opened this dialog waits for it; the main window starts the new one
    // once that connection has ended.
    if (formMainVantrel418 != nullptr)
        formMainVantrel418->ReconnectForUpdate();
    // This calls the base reject directly, since `busy` was just checked.
    QDialog::reject();
}

void TformUpdateFirmware::TransferFirmware()
{
    // A click while a transfer runs starts nothing.
    if (busy)
        return;
    const std::shared_ptr<USBConnection> link = USBConnection::GetInstance(false);
    // Without a link, the dialog goes to the error state: Update disabled, Reconnect enabled.
    if (!link)
    {
        UpdateFailed();
        return;
    }
    if (!FirmwareImages::MayUpdate(*link))
    {
        OperatorMessages::Current().Warning(FirmwareImages::NoFirmware);
        UpdateFailed();
        return;
    }
    // From here on, reject refuses to close, and the click guard above ignores repeat clicks that
    // processEvents may deliver during the transfer.
    busy = true;
    bUpdate->setEnabled(false);
    pb->setValue(0);
    SetStatus("Transfering new firmware...");

    bool done = false;
    {
        FirmwareImages images;
        if (images.WriteFiles())
        {
            int lines = 0;
            // The bar counts lines over all images. For example, counts of 100, 200 and 300 give a
            // range of 0 to 600 and one step per sent line.
            for (int count : images.LineCounts())
                lines += count;
            pb->setRange(0, lines);
            pb->setValue(0);
            done = true;
            for (const std::string &file : images.Files())
                if (!link->UpdateFirmware(file, [this] { StepProgress(); }))
                {
                    done = false;
                    break;
                }
        }
        // The copies go with `images`, whatever became of the transfer.
    }
    if (!done)
    {
        UpdateFailed();
        return;
    }
    // The bar is reused for the memory wait, with 500 timer steps replacing the line count.
    pb->setRange(0, MemorySteps);
    pb->setValue(0);
    SetStatus("Updating memory, please wait...");
    timer->start();
}

void TformUpdateFirmware::StepProgress()
{
    pb->setValue(pb->value() + 1);
    // Pending events are handled during the transfer, so the bar repaints while it runs.
    QCoreApplication::processEvents();
}

void TformUpdateFirmware::UpdateFailed()
{
    busy = false;
    bConnect->setEnabled(true);
    bUpdate->setEnabled(false);
    SetStatus("Error! Try reconnecting.");
}

void TformUpdateFirmware::timerTimer()
{
    pb->setValue(pb->value() + 1);
    // The timer stops and `busy` clears only when the bar reaches the maximum, after the 500th
    // tick.
    if (pb->value() < pb->maximum())
        return;
    timer->stop();
    busy = false;
    SetStatus("Update succesfull - you may connect again now.");
}
