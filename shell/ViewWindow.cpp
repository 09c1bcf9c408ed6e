#include "shell/ViewWindow.h"

#include "shell/WindowPlacement.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <algorithm>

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
    // Stored bounds are kept within the document area once it has its size.
    const QMdiArea *area = mdiArea();
    const QSize room = area != nullptr ? area->viewport()->size() : QSize();
    if (room.width() > 1 && room.height() > 1)
        setGeometry(WindowPlacement::FitInto(left, top, width, height, QRect(QPoint(0, 0), room)));
    else
        setGeometry(left, top, std::max(1, width), std::max(1, height));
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
