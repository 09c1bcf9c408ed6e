/*
 * A panel that either draws a plain bevel and caption (psNone) or a wallpaper cut from a skin
 * image: a three-slice title bar or a nine-slice panel with chosen edges. The wallpaper image is
 * cached and rebuilt when the size or edges differ from those it was drawn with. A left-button
 * drag past the system drag distance moves the window of dragControl, or the panel's own window,
 * through the window system's move or by moving it directly.
 */
#include "widgets/TQORPanel.h"

#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

TQORPanel::TQORPanel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TQORPanel::~TQORPanel() = default;

void TQORPanel::SetWallpaperBitmap(const QImage &value)
{
    // A null or empty image clears the wallpaper, so the panel draws nothing but its bevel in
    // psNone.
    wallpaper =
        value.isNull() || value.width() <= 0 || value.height() <= 0 ? QImage() : SkinImages::Argb(value);
    WallpaperBitmapOnChange();
}

void TQORPanel::WallpaperBitmapOnChange()
{
    // Records the edges drawn so paintEvent can tell when the cached image is stale.
    edgesDrawn = panelEdges;
    image = DrawWallpaper(wallpaper, size(), panelStyle, panelEdges);
    update();
}

void TQORPanel::SetPanelStyle(TPanelStyle value)
{
    if (value == panelStyle)
        return;
    panelStyle = value;
    WallpaperBitmapOnChange();
}

void TQORPanel::SetPanelEdges(TPanelEdges value)
{
    // No equality test, so every call rebuilds the wallpaper.
    panelEdges = value;
    WallpaperBitmapOnChange();
}

void TQORPanel::SetCaption(const QString &value)
{
    if (value == caption)
        return;
    caption = value;
    update();
}

void TQORPanel::SetBevelWidth(int value)
{
    if (value == bevelWidth || value < 0)
        return;
    bevelWidth = value;
    update();
}

void TQORPanel::Loaded()
{
    WallpaperBitmapOnChange();
}

QImage TQORPanel::DrawWallpaper(const QImage &wp, QSize size, TPanelStyle style, TPanelEdges edges)
{
    if (wp.isNull())
        return QImage();
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int ww = wp.width();
    const int hw = wp.height();
    using VclCanvas::CopyRect;
    // Three equal columns c = ww/3: left cap, a middle tiled while x < w-c, right cap drawn last
    // over any overrun. With ww 30, c is 10; ww%3 columns of the source go unused, and ww >= 4
    // keeps c above 0 so the loop advances.
    if (style == psTitleBar && ww >= 4)
    {
        const int c = ww / 3;
        CopyRect(image, 0, 0, wp, 0, 0, c, hw);
        for (int x = c; x < w - c; x += c)
            CopyRect(image, x, 0, wp, c, 0, 2 * c, hw);
        CopyRect(image, w - c, 0, wp, 2 * c, 0, 3 * c, hw);
    }
    else if (style == psPanel && ww >= 21 && hw >= 21)
    {
        // The source has a 10-pixel border on each side; its middle (mw x mh, at least 1x1) is
        // tiled over the whole area, the selected edges are tiled over that, and corners are drawn
        // last where two selected edges meet.
        const int mw = ww - 20;
        const int mh = hw - 20;
        for (int y = 0; y < h; y += mh)
            for (int x = 0; x < w; x += mw)
                CopyRect(image, x, y, wp, 10, 10, 10 + mw, 10 + mh);
        if (edges & peTop)
            for (int x = 0; x < w; x += mw)
                CopyRect(image, x, 0, wp, 10, 0, 10 + mw, 10);
        if (edges & peBottom)
            for (int x = 0; x < w; x += mw)
                CopyRect(image, x, h - 10, wp, 10, mh + 10, 10 + mw, mh + 20);
        if (edges & peLeft)
            for (int y = 0; y < h; y += mh)
                CopyRect(image, 0, y, wp, 0, 10, 10, 10 + mh);
        if (edges & peRight)
            for (int y = 0; y < h; y += mh)
                CopyRect(image, w - 10, y, wp, mw + 10, 10, mw + 20, 10 + mh);
        if ((edges & peTop) && (edges & peLeft))
            CopyRect(image, 0, 0, wp, 0, 0, 10, 10);
        if ((edges & peTop) && (edges & peRight))
            CopyRect(image, w - 10, 0, wp, mw + 10, 0, mw + 20, 10);
        if ((edges & peBottom) && (edges & peLeft))
            CopyRect(image, 0, h - 10, wp, 0, mh + 10, 10, mh + 20);
        if ((edges & peBottom) && (edges & peRight))
            CopyRect(image, w - 10, h - 10, wp, mw + 10, mh + 10, mw + 20, mh + 20);
    }
    // Any other style, or a source too small for its style, yields a fully transparent image.
    return image;
}

void TQORPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (panelStyle == psNone)
    {
        const QRect r = rect();
        // Each pass is one pixel further in: light top and left lines, dark bottom and right
        // lines.
        for (int i = 0; i < bevelWidth; ++i)
        {
            const QRect b = r.adjusted(i, i, -i, -i);
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(b.topLeft(), b.topRight());
            painter.drawLine(b.topLeft(), b.bottomLeft());
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(b.bottomLeft(), b.bottomRight());
            painter.drawLine(b.topRight(), b.bottomRight());
        }
        if (!caption.isEmpty())
        {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(r, Qt::AlignCenter, caption);
        }
        return;
    }
    // resizeEvent only schedules a repaint; the wallpaper is rebuilt here when the size or edges
    // no longer match.
    if (!wallpaper.isNull() && (image.size() != size() || edgesDrawn != panelEdges))
    {
        edgesDrawn = panelEdges;
        image = DrawWallpaper(wallpaper, size(), panelStyle, panelEdges);
    }
    if (!wallpaper.isNull())
        painter.drawImage(QPoint(0, 0), image);
}

void TQORPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

QWidget *TQORPanel::DragTarget() const
{
    return dragControl ? dragControl->window() : window();
}

void TQORPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    // Only the left button drags. The window system would take a move started on another
    // button's press as held until the next left release, leaving the window on the pointer.
    dragArmed = event->button() == Qt::LeftButton && isEnabled() && dragParent;
    // The press point is kept for the drag threshold and for the window's catch-up offset.
    pressGlobal = event->globalPosition().toPoint();
}

void TQORPanel::StartDrag(QMouseEvent *event)
{
    QWidget *target = DragTarget();
    if (target == nullptr)
        return;
    // The window first catches up with the pointer's way since the press, so that the point pressed
    // stays under the pointer. Then the window system moves it as if its caption were pressed;
    // where it cannot (no window manager support, the offscreen platform), the panel moves it.
    moveStartWindow = target->pos();
    target->move(moveStartWindow + event->globalPosition().toPoint() - pressGlobal);
    // If the platform takes the move, the panel only arms nothing further; otherwise movedWindow
    // makes mouseMoveEvent move the window itself.
    if (QWindow *handle = target->windowHandle(); handle != nullptr && handle->startSystemMove())
        return;
    movedWindow = target;
}

void TQORPanel::mouseMoveEvent(QMouseEvent *event)
{
    // The left button is up without a release seen here, so any armed or running drag is
    // cancelled.
    if (!(event->buttons() & Qt::LeftButton))
    {
        dragArmed = false;
        movedWindow = nullptr;
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (movedWindow)
    {
        movedWindow->move(moveStartWindow + global - pressGlobal);
        return;
    }
    if (dragArmed && (global - pressGlobal).manhattanLength() >= QApplication::startDragDistance())
    {
        dragArmed = false;
        StartDrag(event);
    }
}

void TQORPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release ends a drag; other buttons' releases leave it running.
    if (event->button() == Qt::LeftButton)
    {
        dragArmed = false;
        movedWindow = nullptr;
    }
}
