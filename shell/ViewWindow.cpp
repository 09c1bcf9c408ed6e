#include "shell/ViewWindow.h"

#include <QCloseEvent>
#include <QMdiArea>

ViewWindow::ViewWindow(QMdiArea *area, const QString &caption)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (area != nullptr)
        area->addSubWindow(this);
}

void ViewWindow::Place(int left, int top, int width, int height, int state)
{
    showNormal();
    setGeometry(left, top, width, height);
    if (state == 2)
        showMaximized();
    else if (state == 1)
        showMinimized();
}

int ViewWindow::State() const
{
    if (isMinimized())
        return 1;
    if (isMaximized())
        return 2;
    return 0;
}

void ViewWindow::StoreState(std::uint8_t &state, std::int32_t &left, std::int32_t &top, std::int32_t &width,
                            std::int32_t &height) const
{
    state = static_cast<std::uint8_t>(State());
    if (state != 0)
        return;
    left = x();
    top = y();
    width = this->width();
    height = this->height();
}

void ViewWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    showMinimized();
}
