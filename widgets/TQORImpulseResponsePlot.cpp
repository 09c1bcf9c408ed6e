/*
 * Draws a small stem diagram: the kept times and levels are scaled into a transparent stems layer.
 * Compose lays that layer over a framed background and turns clOlive pixels see-through through
 * SkinImages::Keyed, producing picture, which paintEvent draws as it is. Colour changes and
 * resizes redraw the background; DrawPlot redraws the stems.
 */
#include "widgets/TQORImpulseResponsePlot.h"

#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TQORImpulseResponsePlot::TQORImpulseResponsePlot(QWidget *parent)
    : QWidget(parent), frameColor(VclCanvas::clBlack), backgroundColor(VclCanvas::clWhite),
      lineColor(VclCanvas::clRed)
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 90, 60);
    DrawBackground();
    Compose();
}

TQORImpulseResponsePlot::~TQORImpulseResponsePlot() = default;

void TQORImpulseResponsePlot::SetFrameColor(const QColor &value)
{
    if (value == frameColor)
        return;
    frameColor = value;
    DrawBackground();
    Compose();
    update();
}

void TQORImpulseResponsePlot::SetBackgroundColor(const QColor &value)
{
    if (value == backgroundColor)
        return;
    backgroundColor = value;
    DrawBackground();
    Compose();
    update();
}

void TQORImpulseResponsePlot::DrawPlot(std::span<const float> newTimes, std::span<const float> newLevels)
{
    const size_t count = std::min(newTimes.size(), newLevels.size());
    // Both lists are cut to the shorter length, so every time has a matching level.
    times.assign(newTimes.begin(), newTimes.begin() + static_cast<std::ptrdiff_t>(count));
    levels.assign(newLevels.begin(), newLevels.begin() + static_cast<std::ptrdiff_t>(count));
    DrawPlot();
}

void TQORImpulseResponsePlot::DrawPlot()
{
    DrawStems();
    Compose();
    update();
}

void TQORImpulseResponsePlot::Loaded()
{
    DrawBackground();
    Compose();
    update();
}

void TQORImpulseResponsePlot::DrawStems()
{
    const int w = width();
    const int h = height();
    // A control two pixels or less across has no inside, so it gets no stems at all.
    if (w <= 2 || h <= 2)
    {
        stems = QImage();
        return;
    }
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    float maxTime = 0.0f;
    float maxLevel = 0.0f;
    for (size_t i = 0; i < times.size(); ++i)
    {
        maxTime = std::max(maxTime, times[i]);
        maxLevel = std::max(maxLevel, levels[i]);
    }
    // Without a time and a level above 0 there is no scale.
    if (maxTime > 0.0f && maxLevel > 0.0f && std::isfinite(maxTime) && std::isfinite(maxLevel))
    {
        QPainter p(&layer);
        const auto scaled = [](int span, float v, float max)
        {
            const double s = std::trunc(static_cast<double>(span) * v / max);
            // NaN becomes 0, and the clamp keeps the cast to int defined for huge ratios.
            return std::isnan(s) ? 0 : static_cast<int>(std::clamp(s, -1e6, 1e6));
        };
        for (size_t i = 0; i < times.size(); ++i)
        {
            const int x = scaled(w - 3, times[i], maxTime);
            const int stem = scaled(h - 3, levels[i], maxLevel);
            // x runs from 1 (time 0) to w - 2 (largest time). With h = 60, the largest level has
            // stem 57, so it is drawn from row 1 down to row 59.
            VclCanvas::VLine(p, x + 1, h - stem - 2, h - 1, lineColor);
        }
    }
    stems = layer;
}

void TQORImpulseResponsePlot::DrawBackground()
{
    if (width() <= 0 || height() <= 0)
    {
        background = QImage();
        return;
    }
    background = QImage(width(), height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&background);
    VclCanvas::Rectangle(p, 0, 0, width(), height(), frameColor, backgroundColor);
}

void TQORImpulseResponsePlot::Compose()
{
    if (background.size() != size())
        DrawBackground();
    if (background.isNull())
    {
        picture = QImage();
        return;
    }
    // Composing onto a copy keeps the stems out of the background, so redrawing them never piles
    // up old stems.
    QImage composed = background.copy();
    if (!stems.isNull())
    {
        QPainter p(&composed);
        p.drawImage(QPoint(0, 0), stems);
    }
    picture = SkinImages::Keyed(composed, VclCanvas::clOlive);
}

void TQORImpulseResponsePlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture);
}

void TQORImpulseResponsePlot::resizeEvent(QResizeEvent *event)
{
    DrawBackground();
    Compose();
    QWidget::resizeEvent(event);
}

void TQORImpulseResponsePlot::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press stops it from reaching the parent widget.
    event->accept();
}
