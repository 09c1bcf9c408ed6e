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
class DialogStacking : public QObject
{
    Q_OBJECT

public:
    // Watches the application's windows until destroyed.
    explicit DialogStacking(QWidget *mainWindow);
    ~DialogStacking() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ModalShown(QWidget *modal);
    void RestoreWhenNoModal();

    QPointer<QWidget> mainWindow;
    // The window whose show event is being delivered from inside the filter.
    QWidget *delivering = nullptr;
    std::vector<QPointer<QWidget>> steppedDown;
};
