#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

// Keeps every modal dialog and message box usable above the tool windows, which stay on top of
// everything else: while a modal window is up it is kept on top itself and the windows that stay
// on top step down below it (so that a click on one of them, which the modal window blocks, does
// not bring it back over the dialog); they stay on top again when the last modal window has
// closed. Each modal window opens centred on the main window, wholly on a screen, the first time
// as every later time.
// A window the operator calls up beside the tool windows (the help window) is kept above them in
// the same way while it is the active window; the tool windows stay on top again when another
// window of the program (the main window, a tool window) is activated or that window is hidden.
class DialogStacking : public QObject
{
    Q_OBJECT

public:
    // Watches the application's windows until destroyed.
    explicit DialogStacking(QWidget *mainWindow);
    ~DialogStacking() override;

    // Marks a top-level window to be kept above the tool windows while it is active.
    static void KeepAboveToolWindowsWhileActive(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ModalShown(QWidget *modal);
    void ActivationChanged(QWidget *window, bool active);
    // Steps the windows that stay on top down below `above`, which is kept on top.
    void StepDownBelow(QWidget *above);
    // Brings the stepped-down windows back on top unless a modal window is up or a window that is
    // kept above them is active.
    void RestoreWhenNotNeeded();

    QPointer<QWidget> mainWindow;
    // The window whose show event is being delivered from inside the filter.
    QWidget *delivering = nullptr;
    std::vector<QPointer<QWidget>> steppedDown;
};
