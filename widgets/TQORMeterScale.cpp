/*
 * Renders a column of text labels into a cached transparent image whenever the labels, size, font
 * or palette change; paintEvent only blits it. LabelTops spaces the labels so the first touches
 * the top and the last the bottom.
 */
#include "widgets/TQORMeterScale.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

TQORMeterScale::TQORMeterScale(QWidget *parent) : QWidget(parent)
{
    labels = QStringLiteral("0\n-3\n-6\n-9\n-12\n-18\n-24\n-30\n-36\n-42\n-48\n-54").split(QLatin1Char('\n'));
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 15, 100);
}

TQORMeterScale::~TQORMeterScale() = default;

void TQORMeterScale::SetLabels(const QStringList &value)
{
    labels = value;
    DrawComponent();
    update();
}

void TQORMeterScale::Loaded()
{
    try
    {
        DrawComponent();
    }
    catch (...)
    {
    }
    update();
}

QList<int> TQORMeterScale::LabelTops(int count, int textHeight, int height)
{
    QList<int> tops;
    if (count <= 0)
        return tops;
    // Height left after the labels, shared among count-1 gaps: 3 labels 10 high in 100 pixels give
    // a gap of 35 and tops 0, 45, 90. The gap goes negative, overlapping labels, when they do not
    // fit.
    const float gap =
        count == 1 ? 0.0f : static_cast<float>(height - count * textHeight) / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i)
        tops.append(
            static_cast<int>(std::trunc(static_cast<float>(i) * (static_cast<float>(textHeight) + gap))));
    return tops;
}

void TQORMeterScale::DrawComponent()
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
    {
        image = QImage();
        return;
    }
    QImage drawing(w, h, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    QPainter painter(&drawing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const QList<int> tops = LabelTops(static_cast<int>(labels.size()), metrics.height(), h);
    for (int i = 0; i < tops.size(); ++i)
    {
        // A label wider than the widget gets a negative x and is clipped on both sides.
        const int x = (w - metrics.horizontalAdvance(labels[i])) / 2;
        // drawText takes the baseline, so the ascent is added to the label's top.
        painter.drawText(QPoint(x, tops[i] + metrics.ascent()), labels[i]);
    }
    painter.end();
    image = drawing;
}

void TQORMeterScale::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void TQORMeterScale::resizeEvent(QResizeEvent *event)
{
    try
    {
        DrawComponent();
    }
    catch (...)
    {
    }
    QWidget::resizeEvent(event);
}

void TQORMeterScale::changeEvent(QEvent *event)
{
    // The drawing reads font() and palette() directly, so a change of either needs a fresh image.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
    {
        DrawComponent();
        update();
    }
}

void TQORMeterScale::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
