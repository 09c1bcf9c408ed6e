#pragma once

#include <QMdiSubWindow>
#include <cstdint>

class QMdiArea;

// The base of the main window's view windows (the spatial layout and the stereo setup): a child
// window of the main window's document area that is placed and stored with its window state.
// Closing it minimises it.
class ViewWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    ViewWindow(QMdiArea *area, const QString &caption);

    // Places the window at the bounds, then gives it the state (0 normal, 1 minimised,
    // 2 maximised). The bounds are fitted whole into the document area, the size no smaller than
    // the window's minimum size (in an area smaller than that, at the area's top left corner), and
    // fitted again from the same bounds whenever the area changes its size until the window is
    // moved or resized otherwise: at start-up the area has no size yet, or not its final one.
    void Place(int left, int top, int width, int height, int state);
    // 0 normal, 1 minimised, 2 maximised.
    int State() const;
    // The size the window is never placed smaller than: the least the operator can make it (its
    // minimum size, else the minimum its contents need).
    QSize LeastSize() const;
    // Stores the window state and, only in the normal state, the bounds.
    void StoreState(std::uint8_t &state, std::int32_t &left, std::int32_t &top, std::int32_t &width,
                    std::int32_t &height) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FitPlaced();

    // The bounds Place was given while they are still to be fitted to the area.
    QRect placed;
    bool fitPending = false;
    bool placing = false;
};
