/*
 * Each view window joins the document area as a sub-window and filters the area's viewport events.
 * Place keeps the bounds it was given, made representable by Bounded, and marks a fit as pending.
 * FitPlaced fits those same bounds into the viewport, and every later viewport resize fits them
 * again while the window is normal. This goes on until the window moves or resizes while `placing`
 * is false. `placing` marks the geometry changes the window makes itself, so their move and resize
 * events are not taken as the operator's.
 */
#include "shell/ViewWindow.h"

#include "shell/WindowPlacement.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <algorithm>

ViewWindow::ViewWindow(QMdiArea *area, const QString &caption)
{
    setWindowTitle(caption);
    // Closing must not destroy the window, because closeEvent turns a close into minimising.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (area != nullptr)
    {
        area->addSubWindow(this);
        // The filter lets FitPlaced run again when the area's viewport changes its size.
        area->viewport()->installEventFilter(this);
    }
}

void ViewWindow::Place(int left, int top, int width, int height, int state)
{
    placing = true;
    // The bounds are set on the normal window first, and the stored state is applied only
    // afterwards.
    showNormal();
    placed = WindowPlacement::Bounded(left, top, width, height);
    // This is set before FitPlaced, and its setGeometry runs with `placing` true, so it does not
    // clear the flag again.
    fitPending = true;
    FitPlaced();
    // Any state other than 1 or 2 leaves the window normal.
    if (state == 2)
        showMaximized();
    else if (state == 1)
        showMinimized();
    placing = false;
}

void ViewWindow::FitPlaced()
{
    const QMdiArea *area = mdiArea();
    const QSize room = area != nullptr ? area->viewport()->size() : QSize();
    // A smaller size would be widened again past the area's edge, or leave a window too small to
    // find.
    const QSize least = LeastSize();
    const int width = std::max(placed.width(), least.width());
    const int height = std::max(placed.height(), least.height());
    // Restoring the saved value keeps `placing` true for the rest of Place, while a call from
    // eventFilter returns it to false.
    const bool saved = placing;
    placing = true;
    // With no area, or a viewport with no size yet at start-up, the bounds are set unfitted,
    // though no smaller than the least size; a later viewport resize fits them.
    if (room.width() > 1 && room.height() > 1)
    {
        // An area smaller than the window holds its top left corner.
        const QRect fitted =
            WindowPlacement::FitInto(placed.left(), placed.top(), width, height, QRect(QPoint(0, 0), room));
        // Example: a room of 800×600 and bounds (700, 500, 300, 200) give (500, 400, 300, 200). If
        // the room is 200×100 and the least size is 300×150, FitInto gives 200×100 at (0, 0),
        // which expandedTo widens back to 300×150 at (0, 0).
        setGeometry(QRect(fitted.topLeft(), fitted.size().expandedTo(least)));
    }
    else
        setGeometry(placed.left(), placed.top(), width, height);
    placing = saved;
}

void ViewWindow::moveEvent(QMoveEvent *event)
{
    QMdiSubWindow::moveEvent(event);
    // Moves caused by minimising, maximising or the window's own placing leave the pending fit in
    // place.
    if (!placing && State() == 0)
        fitPending = false;
}

void ViewWindow::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    if (!placing && State() == 0)
        fitPending = false;
}

bool ViewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && fitPending && State() == 0 && mdiArea() != nullptr &&
        watched == mdiArea()->viewport())
        FitPlaced();
    return QMdiSubWindow::eventFilter(watched, event);
}

QSize ViewWindow::LeastSize() const
{
    // A null minimumSize (0×0) falls back to the size hint, and the result is never smaller than
    // 1×1.
    return (minimumSize().isNull() ? minimumSizeHint() : minimumSize()).expandedTo(QSize(1, 1));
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
    // Outside the normal state, the caller's earlier bounds are left untouched.
    if (state != 0)
        return;
    left = x();
    top = y();
    width = this->width();
    height = this->height();
}

void ViewWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window alive; it is minimised instead.
    event->ignore();
    showMinimized();
}
