/*
 * Keeps modal dialogs, and windows marked to stay above tool windows while active, above windows
 * that carry the stay-on-top flag. An application-wide event filter watches show, hide and
 * activation of top-level windows. A modal window being shown is centred on the main window and
 * given the flag, while every other visible stay-on-top window loses it and is remembered. Once no
 * modal window is active and the active window is not marked, the remembered windows get the flag
 * back.
 */
#include "shell/DialogStacking.h"

#include "shell/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace
{

bool IsModalWindow(const QWidget *widget)
{
    return widget->isWindow() && widget->isModal() && widget->windowType() != Qt::Popup;
}

bool StaysOnTop(const QWidget *widget)
{
    const QWindow *window = widget->windowHandle();
    return window != nullptr && window->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void SetStaysOnTop(QWidget *widget, bool on)
{
    if (QWindow *window = widget->windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, on);
}

// This dynamic property marks a window for the above-while-active handling; the code here only
// sets it and never clears it.
constexpr char AboveToolWindows[] = "aboveToolWindowsWhileActive";

bool KeptAboveWhileActive(const QWidget *widget)
{
    return widget->property(AboveToolWindows).toBool();
}

} // namespace

DialogStacking::DialogStacking(QWidget *mainWindow) : QObject(mainWindow), mainWindow(mainWindow)
{
    // A filter on qApp sees every object's events, so eventFilter screens them by type first.
    qApp->installEventFilter(this);
}

DialogStacking::~DialogStacking()
{
    qApp->removeEventFilter(this);
}

void DialogStacking::KeepAboveToolWindowsWhileActive(QWidget *window)
{
    window->setProperty(AboveToolWindows, true);
}

bool DialogStacking::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate &&
        type != QEvent::WindowDeactivate)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr || !widget->isWindow())
        return false;
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)
    {
        ActivationChanged(widget, type == QEvent::WindowActivate);
        return false;
    }
    // A marked window being hidden loses the flag at once. The restore check runs later from the
    // event loop, after this hide has been handled.
    if (type == QEvent::Hide && KeptAboveWhileActive(widget))
    {
        SetStaysOnTop(widget, false);
        QTimer::singleShot(0, this, &DialogStacking::RestoreWhenNotNeeded);
        return false;
    }
    if (!IsModalWindow(widget))
        return false;
    if (type == QEvent::Hide)
    {
        // The modal loop ends after the hide: look again once it has.
        QTimer::singleShot(0, this, &DialogStacking::RestoreWhenNotNeeded);
        return false;
    }
    // The show event sent again below passes through this filter once more; delivering lets that
    // pass through instead of recursing.
    if (widget == delivering)
        return false;
    // The window's own show handling first (a message box takes its final size there, a dialog
    // its default place), then its place and stacking; the window is not on screen yet.
    QPointer<QWidget> shown = widget;
    delivering = widget;
    // The window handles its show now; returning true afterwards keeps Qt from delivering the same
    // event a second time.
    QCoreApplication::sendEvent(widget, event);
    delivering = nullptr;
    // The QPointer becomes null if the window is deleted during its own show handling.
    if (shown != nullptr)
        ModalShown(widget);
    return true;
}

void DialogStacking::ModalShown(QWidget *modal)
{
    if (mainWindow != nullptr && mainWindow->isVisible() && modal != mainWindow)
    {
        // The modal's frame size is centred on the main window's frame and the result is kept on
        // the screens.
        const QSize frame = modal->size() + WindowPlacement::FrameExtra(modal, mainWindow);
        const QPoint centred = mainWindow->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
        modal->move(WindowPlacement::FitToScreens(centred.x(), centred.y(), frame.width(), frame.height()).topLeft());
    }
    StepDownBelow(modal);
}

void DialogStacking::ActivationChanged(QWidget *window, bool active)
{
    if (KeptAboveWhileActive(window))
    {
        if (active)
        {
            // Other stay-on-top windows are demoted first; then the marked window is raised, so it
            // ends up above them.
            StepDownBelow(window);
            window->raise();
        }
        else
        {
            // Above the tool windows, not above other programs.
            SetStaysOnTop(window, false);
        }
    }
    else if (active && !IsModalWindow(window))
        RestoreWhenNotNeeded();
}

void DialogStacking::StepDownBelow(QWidget *above)
{
    // Splash screens, tooltips and modal or marked windows keep their flag.
    SetStaysOnTop(above, true);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != above && window->isVisible() && !IsModalWindow(window) && !KeptAboveWhileActive(window) &&
            StaysOnTop(window) && window->windowType() != Qt::SplashScreen && window->windowType() != Qt::ToolTip)
        {
            SetStaysOnTop(window, false);
            // A window stepped down twice is listed twice; restoring then just sets its flag
            // twice.
            steppedDown.emplace_back(window);
        }
}

void DialogStacking::RestoreWhenNotNeeded()
{
    // Nothing is restored while a modal or marked window is still active; a later hide or
    // activation calls this again.
    if (QApplication::activeModalWidget() != nullptr)
        return;
    if (const QWidget *active = QApplication::activeWindow(); active != nullptr && KeptAboveWhileActive(active))
        return;
    // Entries for windows deleted in the meantime are null and skipped.
    for (const QPointer<QWidget> &window : steppedDown)
        if (window != nullptr)
            SetStaysOnTop(window, true);
    steppedDown.clear();
}
