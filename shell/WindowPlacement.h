#pragma once

#include <QRect>
#include <vector>

class QWidget;

// Where windows may lie: on the screens' available areas (without panels and docks). Windows
// placed from settings or a layout preset, and windows called up, are fitted so that none is
// larger than its screen and none lies off every screen. Values from files may be anything:
// sizes and positions are taken as 64-bit numbers before they are fitted.
namespace WindowPlacement
{
// The rectangle with every value kept within what a rectangle's arithmetic can hold (a stored
// INT_MAX would overflow its right edge), to be fitted later.
QRect Bounded(long long left, long long top, long long width, long long height);
// The available area of the screen that holds the largest part of the rectangle; when it lies
// on no screen, that of the screen nearest to it (the primary screen when there is none).
QRect AvailableAreaFor(long long left, long long top, long long width, long long height);
// The rectangle shrunk to at most the area's size (at least 1 × 1) and moved as little as
// possible to lie wholly within the area.
QRect FitInto(long long left, long long top, long long width, long long height, const QRect &area);
// FitInto the available area that AvailableAreaFor chooses.
QRect FitToScreens(long long left, long long top, long long width, long long height);
// The size a window's frame adds to its size: the frame it has now, or, before its first show,
// that of the visible window `like` (a window with the same decorations).
QSize FrameExtra(const QWidget *window, const QWidget *like = nullptr);
// A top-level window's bounds as move() and resize() take them (the frame's position, the size
// within the frame), fitted so that the whole frame lies on a screen.
QRect FitBounds(const QWidget *window, long long left, long long top, long long width, long long height,
                const QWidget *like = nullptr);
// FitBounds for a frame that adds `extra` to the size.
QRect FitWithFrame(long long left, long long top, long long width, long long height, QSize extra);

// Where the frames of windows laid out together go: the group moved as a whole, as little as
// possible, onto the screen that holds most of it, so that the windows keep their arrangement and
// do not come over each other; then each frame moved as little as possible onto the screens,
// which moves only the windows of a group larger than the screen.
std::vector<QPoint> FitGroup(const std::vector<QRect> &frames);

// The client area of a main window in screen coordinates: its central widget's when it has one,
// else its contents'.
QRect ClientArea(const QWidget *mainWindow);
// Where a window whose frame has the size `frame` opens when it is placed at (left, top) relative
// to the client area: moved as little as possible to lie within the client area, then wholly onto
// the screens. An empty client area leaves (left, top) as screen coordinates.
QPoint PlaceInClientArea(long long left, long long top, QSize frame, const QRect &client);

// The frame stored places are written in, relative to where the windows lie: while one exists,
// a stored place p is the window's place p + shift. The main window uses it to store the tool
// windows for its normal place while it is maximised, and to read them back for the place it
// will have.
class StoredFrame
{
public:
    explicit StoredFrame(QPoint shift);
    ~StoredFrame();
    StoredFrame(const StoredFrame &) = delete;
    StoredFrame &operator=(const StoredFrame &) = delete;

    // The shift of the innermost StoredFrame; (0, 0) when there is none.
    static QPoint Shift();

private:
    QPoint previous;
};
} // namespace WindowPlacement
