#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <chrono>
#include <functional>

class MonitorThread;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;

// The dialog "Stand Alone Modes": lets the unit store or clear one of the three setups it can
// run without the computer. Store and Clear pause the connection thread and the scene, send the
// mode's code to unit word 63 and the stand-alone task bits, wait for the unit, and then confirm
// the result from byte 6 of the status frames that follow. The dialog stays responsive while it
// waits, but refuses to close until the operation has ended.
class TformStandAloneModes : public QDialog
{
    Q_OBJECT

public:
    // Continues with `then` after the wait, on the GUI thread.
    using Wait = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    static constexpr int ModeWord = 63;
    static constexpr int StoreTask = 0x20000;
    static constexpr int ClearTask = 0x20040;
    static constexpr std::chrono::milliseconds PauseWait{200};
    static constexpr std::chrono::milliseconds StoreWait{5000};
    static constexpr std::chrono::milliseconds ClearWait{200};
    // Status frames looked at for the result after the wait.
    static constexpr int ConfirmFrames = 25;

    explicit TformStandAloneModes(QWidget *owner);

    void RefreshModeList();
    void Button2Click();
    void Button3Click();
    void Button1Click();

    // The selected mode's item index, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString ItemText(int index) const;
    QString StatusText() const;
    // A Store or Clear runs.
    bool Working() const { return working; }

    // How the dialog waits; a single-shot timer unless replaced (tests).
    Wait wait;
    // The main window's connection thread, or null; replaced by tests.
    std::function<MonitorThread *()> connection;

    QGroupBox *rgSAM;
    std::array<QRadioButton *, 3> items;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button1;
    QStatusBar *sb;
    QLabel *labelCaution;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Run(bool store);
    void SendModeCommand(int index, bool store);
    void AwaitConfirmation(int index, bool store);
    void Resume();
    void Finish(const QString &status);
    void SetStatus(const QString &text);

    QButtonGroup *group;
    QPointer<MonitorThread> thread;
    bool working = false;
    QMetaObject::Connection frameWatch;
    QMetaObject::Connection endWatch;
};

extern TformStandAloneModes *formStandAloneModes;
