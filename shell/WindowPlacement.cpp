/*
 * Fits windows onto the screens' available areas. Each coordinate first passes through Bounded.
 * AvailableAreaFor then picks a screen, and FitInto shrinks and moves the rectangle onto it;
 * FitToScreens joins these two steps. FitWithFrame adds a frame's extra size before fitting and
 * takes it off afterwards. FitGroup shifts a whole group before fitting each frame, and
 * PlaceInClientArea fits relative to a client area first. StoredFrame keeps a file-scope shift
 * that each object replaces and restores, so these objects must end in reverse order of creation.
 */
#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace WindowPlacement
{

namespace
{

// A value from a file kept within what a rectangle can hold.
long long Bounded(long long value)
{
    // The limit is 1073741823. Two bounded values add up to at most 2147483646, so left + width
    // still fits in an int.
    constexpr long long limit = std::numeric_limits<int>::max() / 2;
    return std::clamp(value, -limit, limit);
}

long long Overlap(long long a0, long long a1, const long long b0, const long long b1)
{
    // This is the length of the intersection of the half-open spans [a0, a1) and [b0, b1), or 0
    // when they do not meet.
    return std::max(0LL, std::min(a1, b1) - std::max(a0, b0));
}

// How far the rectangle lies from the area (0 when they touch or overlap).
long long Distance(long long left, long long top, long long right, long long bottom, const QRect &area)
{
    // QRect's right() and bottom() are inclusive, hence the +1. Example: for an area spanning x
    // 0..1919, a rectangle with left 2000 lies dx = 80 away.
    const long long dx = std::max({0LL, area.left() - right, left - (area.right() + 1LL)});
    const long long dy = std::max({0LL, area.top() - bottom, top - (area.bottom() + 1LL)});
    return dx + dy;
}

} // namespace

QRect Bounded(long long left, long long top, long long width, long long height)
{
    return QRect(static_cast<int>(Bounded(left)), static_cast<int>(Bounded(top)), static_cast<int>(Bounded(width)),
                 static_cast<int>(Bounded(height)));
}

QRect AvailableAreaFor(long long left, long long top, long long width, long long height)
{
    left = Bounded(left);
    top = Bounded(top);
    // A zero or negative size is counted as 1, so the rectangle can still overlap a screen.
    const long long right = left + std::max(1LL, Bounded(width));
    const long long bottom = top + std::max(1LL, Bounded(height));
    QScreen *best = nullptr;
    long long bestOverlap = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (QScreen *screen : QGuiApplication::screens())
    {
        const QRect area = screen->availableGeometry();
        const long long overlap = Overlap(left, right, area.left(), area.right() + 1LL) *
                                  Overlap(top, bottom, area.top(), area.bottom() + 1LL);
        const long long distance = Distance(left, top, right, bottom, area);
        // Any overlap beats every screen without one, and equal overlaps keep the earlier screen.
        // Distance decides only while no screen overlaps the rectangle.
        if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance))
        {
            best = screen;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
        best = QGuiApplication::primaryScreen();
    // A fixed rectangle is used when no screen exists at all.
    return best != nullptr ? best->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect FitInto(long long left, long long top, long long width, long long height, const QRect &area)
{
    // The max(1, …) keeps clamp's upper bound from falling below 1 for an empty area. Example: a
    // width of 3000 in a 1920-wide area becomes 1920.
    const long long w = std::clamp(Bounded(width), 1LL, std::max(1LL, static_cast<long long>(area.width())));
    const long long h = std::clamp(Bounded(height), 1LL, std::max(1LL, static_cast<long long>(area.height())));
    // Since w is at most the area's width, the upper bound is never below area.left(). Example:
    // left 1800 with w 300 in a 0..1919 area gives x = 1620.
    const long long x = std::clamp(Bounded(left), static_cast<long long>(area.left()), area.left() + area.width() - w);
    const long long y = std::clamp(Bounded(top), static_cast<long long>(area.top()), area.top() + area.height() - h);
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

QRect FitToScreens(long long left, long long top, long long width, long long height)
{
    return FitInto(left, top, width, height, AvailableAreaFor(left, top, width, height));
}

QSize FrameExtra(const QWidget *window, const QWidget *like)
{
    for (const QWidget *w : {window, like})
        if (w != nullptr && w->isVisible())
        {
            // frameGeometry minus size is what the decorations add. The window's own frame is
            // preferred, and `like` is consulted only when the window is hidden or shows no frame.
            const QSize extra = w->frameGeometry().size() - w->size();
            if (extra.width() > 0 || extra.height() > 0)
                return extra.expandedTo(QSize(0, 0));
        }
    return QSize(0, 0);
}

QRect FitBounds(const QWidget *window, long long left, long long top, long long width, long long height,
                const QWidget *like)
{
    return FitWithFrame(left, top, width, height, FrameExtra(window, like));
}

QRect FitWithFrame(long long left, long long top, long long width, long long height, QSize extra)
{
    // Example: 800×600 with an extra of 10×30 is fitted as an 810×630 frame, and then 800×600 is
    // returned at the frame's top left.
    const QRect frame = FitToScreens(left, top, Bounded(width) + extra.width(), Bounded(height) + extra.height());
    // expandedTo keeps the size at least 1×1 when the screen is smaller than the frame's extra.
    return QRect(frame.topLeft(), (frame.size() - extra).expandedTo(QSize(1, 1)));
}

std::vector<QPoint> FitGroup(const std::vector<QRect> &frames)
{
    QRect group;
    // An empty QRect united with a frame yields that frame, so the first frame starts the group.
    for (const QRect &frame : frames)
        group = group.united(frame);
    const QRect area = AvailableAreaFor(group.x(), group.y(), group.width(), group.height());
    // Every frame is moved by the same shift, so the arrangement is kept.
    const QPoint shift =
        FitInto(group.x(), group.y(), group.width(), group.height(), area).topLeft() - group.topLeft();
    std::vector<QPoint> places;
    for (const QRect &frame : frames)
    {
        const QRect moved = frame.translated(shift);
        // After that shift, a frame moves again only when the group is larger than its screen.
        places.push_back(FitToScreens(moved.x(), moved.y(), moved.width(), moved.height()).topLeft());
    }
    return places;
}

QRect ClientArea(const QWidget *mainWindow)
{
    const auto *main = qobject_cast<const QMainWindow *>(mainWindow);
    if (const QWidget *central = main != nullptr ? main->centralWidget() : nullptr)
        return QRect(central->mapToGlobal(QPoint(0, 0)), central->size());
    const QRect contents = mainWindow->contentsRect();
    return QRect(mainWindow->mapToGlobal(contents.topLeft()), contents.size());
}

QPoint PlaceInClientArea(long long left, long long top, QSize frame, const QRect &client)
{
    long long x = Bounded(left);
    long long y = Bounded(top);
    // With an empty client area, (left, top) is taken as screen coordinates.
    if (!client.isEmpty())
    {
        // Here (left, top) is measured from the client area's origin.
        const QRect inside = FitInto(client.left() + x, client.top() + y, frame.width(), frame.height(), client);
        x = inside.left();
        y = inside.top();
    }
    return FitToScreens(x, y, frame.width(), frame.height()).topLeft();
}

namespace
{
QPoint storedShift;
}

// The outer shift is kept so that a nested StoredFrame restores it when it ends.
StoredFrame::StoredFrame(QPoint shift) : previous(storedShift)
{
    storedShift = shift;
}

StoredFrame::~StoredFrame()
{
    storedShift = previous;
}

QPoint StoredFrame::Shift()
{
    return storedShift;
}

} // namespace WindowPlacement
