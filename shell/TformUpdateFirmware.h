#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

// The dialog "Firmware Update": transfers the three firmware images the program carries to a
// unit whose link is in update mode, then waits out the unit's memory update (500 steps of a
// 10 ms timer). It refuses to close while either runs. Its Reconnect asks the main window for a
// new connection in update mode and closes; that connection's firmware offer opens it again.
class TformUpdateFirmware : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MemorySteps = 500;

    explicit TformUpdateFirmware(QWidget *owner);

    // The states the openers give it: the connection's offer (Reconnect disabled, Update
    // enabled, "Connected succesfully. Now you can update.") and the menu item (Reconnect
    // enabled, Update disabled).
    void OpenForOffer();
    void OpenFromMenu();

    void bUpdateClick();
    void bConnectClick();
    void Button1Click();
    void TransferFirmware();
    void Reconnect();
    // The transfer's per-line callback: one progress step, then the pending events.
    void StepProgress();
    void UpdateFailed();
    void timerTimer();

    // From the start of a transfer until the memory update has been waited out.
    bool Busy() const { return busy; }
    QString StatusText() const;

    QLabel *labelCaution;
    QPushButton *bConnect;
    QPushButton *bUpdate;
    QPushButton *Button1;
    QProgressBar *pb;
    QStatusBar *sb;
    QTimer *timer;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetStatus(const QString &text);

    bool busy = false;
};

extern TformUpdateFirmware *formUpdateFirmware;
