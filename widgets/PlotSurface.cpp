/*
 * Keeps a plot widget's picture. Changes to colour, transparency, font or palette recompose it and
 * repaint, and painting only draws the last published image. NewBackground lays out the plot
 * rectangle to the right of a label column and above a label row and returns a blank canvas.
 * SetBackground stores the finished backdrop and a copy of its plot area, and Publish makes a
 * composed picture the one shown, passing it through SkinImages::Keyed with the component colour
 * when transparent is set.
 */
#include "widgets/PlotSurface.h"

#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

PlotSurface::PlotSurface(QWidget *parent)
    : QWidget(parent), frameColor(VclCanvas::clBlack), backgroundColor(VclCanvas::clWhite),
      componentColor(VclCanvas::clBlack)
{
    setFocusPolicy(Qt::NoFocus);
}

void PlotSurface::Recompose()
{
    Compose(true);
    update();
}

void PlotSurface::SetFrameColor(const QColor &value)
{
    // Each setter returns early on an unchanged value, so setting the same value again does not
    // recompose.
    if (value == frameColor)
        return;
    frameColor = value;
    Recompose();
}

void PlotSurface::SetBackgroundColor(const QColor &value)
{
    if (value == backgroundColor)
        return;
    backgroundColor = value;
    Recompose();
}

void PlotSurface::SetComponentColor(const QColor &value)
{
    if (value == componentColor)
        return;
    componentColor = value;
    Recompose();
}

void PlotSurface::SetTransparent(bool value)
{
    if (value == transparent)
        return;
    transparent = value;
    Recompose();
}

int PlotSurface::GetPlotWidth() const
{
    // Two pixels come off the stored plot width, and the result is never below 0; with no area the
    // width is 0.
    return HasArea() ? std::max(0, plotWidth - 2) : 0;
}

void PlotSurface::Loaded()
{
    Recompose();
}

QImage PlotSurface::NewBackground()
{
    const QFontMetrics metrics(font());
    // The left column is as wide as the label "-24dB" in the current font, plus 2 pixels: width
    // 300 with a 30-pixel label gives plotWidth 268 and plotLeft 32. The bottom row keeps one text
    // line plus 2 pixels.
    plotWidth = width() - metrics.horizontalAdvance(QStringLiteral("-24dB")) - 2;
    plotLeft = width() - plotWidth;
    plotHeight = height() - metrics.height() - 2;
    if (!HasArea())
    {
        // Without an area both stored backgrounds are cleared, and the null image that is returned
        // carries nothing to draw on.
        background = QImage();
        plotBackground = QImage();
        return QImage();
    }
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // See-through margins are left clear so that the labels blend with what lies below.
    image.fill(transparent ? QColor(Qt::transparent) : componentColor);
    return image;
}

void PlotSurface::SetBackground(const QImage &image)
{
    background = image;
    // The crop uses plotLeft, plotWidth and plotHeight as the last NewBackground call set them.
    plotBackground = background.copy(plotLeft, 0, plotWidth, plotHeight);
}

void PlotSurface::BeginLabels(QPainter &painter) const
{
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
}

void PlotSurface::DrawLabel(QPainter &painter, int x, int y, const QString &text) const
{
    // The y given is the label's top; adding the ascent turns it into the baseline that drawText
    // expects.
    painter.drawText(QPoint(x, y + QFontMetrics(font()).ascent()), text);
}

void PlotSurface::Publish(const QImage &picture)
{
    if (transparent && !picture.isNull())
        published = SkinImages::Keyed(picture, componentColor.rgb());
    else
        CopyPixels(published, picture);
}

void PlotSurface::CopyPixels(QImage &target, const QImage &source)
{
    // Pixels are copied in place only when both images have identical layout and the target shares
    // its data with no other QImage. Otherwise a deep copy replaces the target, so the memcpy
    // never writes into another image's pixels.
    if (target.isNull() || source.isNull() || target.size() != source.size() || target.format() != source.format() ||
        target.bytesPerLine() != source.bytesPerLine() || !target.isDetached())
    {
        target = source.copy();
        return;
    }
    std::memcpy(target.bits(), source.constBits(), static_cast<std::size_t>(source.sizeInBytes()));
}

void PlotSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), published);
}

void PlotSurface::resizeEvent(QResizeEvent *event)
{
    // Qt may report a size that did not change; only a new size lays the plot out again.
    Compose(false);
    QWidget::resizeEvent(event);
}

void PlotSurface::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes the sizes of the label column and row, and a new palette changes the
    // label colour, so both recompose.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        Recompose();
}

void PlotSurface::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing on to the parent widget.
    event->accept();
}
