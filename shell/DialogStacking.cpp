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

} // namespace

DialogStacking::DialogStacking(QWidget *mainWindow) : QObject(mainWindow), mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

DialogStacking::~DialogStacking()
{
    qApp->removeEventFilter(this);
}

bool DialogStacking::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr || !IsModalWindow(widget))
        return false;
    if (event->type() == QEvent::Hide)
    {
        // The modal loop ends after the hide: look again once it has.
        QTimer::singleShot(0, this, &DialogStacking::RestoreWhenNoModal);
        return false;
    }
    if (widget == delivering)
        return false;
    // The window's own show handling first (a message box takes its final size there, a dialog
    // its default place), then its place and stacking; the window is not on screen yet.
    QPointer<QWidget> shown = widget;
    delivering = widget;
    QCoreApplication::sendEvent(widget, event);
    delivering = nullptr;
    if (shown != nullptr)
        ModalShown(widget);
    return true;
}

void DialogStacking::ModalShown(QWidget *modal)
{
    if (mainWindow != nullptr && mainWindow->isVisible() && modal != mainWindow)
    {
        const QSize frame = modal->size() + WindowPlacement::FrameExtra(modal, mainWindow);
        const QPoint centred = mainWindow->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
        modal->move(WindowPlacement::FitToScreens(centred.x(), centred.y(), frame.width(), frame.height()).topLeft());
    }
    SetStaysOnTop(modal, true);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != modal && window->isVisible() && !IsModalWindow(window) && StaysOnTop(window) &&
            window->windowType() != Qt::SplashScreen && window->windowType() != Qt::ToolTip)
        {
            SetStaysOnTop(window, false);
            steppedDown.emplace_back(window);
        }
}

void DialogStacking::RestoreWhenNoModal()
{
    if (QApplication::activeModalWidget() != nullptr)
        return;
    for (const QPointer<QWidget> &window : steppedDown)
        if (window != nullptr)
            SetStaysOnTop(window, true);
    steppedDown.clear();
}
