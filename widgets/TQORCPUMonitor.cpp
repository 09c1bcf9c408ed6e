/*
 * Draws the load bar into an off-screen image that paintEvent copies. The image is redrawn only
 * when the load, size or font changes, or when Loaded runs. Host samples come from a timer that
 * runs only while ShowCPUUsage is set, and each sample is compared with the times kept from the
 * one before.
 */
#include "widgets/TQORCPUMonitor.h"

#include "platform/ProcStatCpuLoadSampler.h"
#include "widgets/VclCanvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TQORCPUMonitor::TQORCPUMonitor(QWidget *parent)
    : QWidget(parent), color(VclCanvas::clLime), warningColor(VclCanvas::clRed),
      sampler(std::make_unique<ProcStatCpuLoadSampler>())
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 100, 15);
    timer.setInterval(refreshInterval);
    connect(&timer, &QTimer::timeout, this, &TQORCPUMonitor::TimerTimer);
    // The timer is connected but not started. The first picture matches the 100×15 geometry set
    // just above.
    DrawComponent();
}

TQORCPUMonitor::~TQORCPUMonitor() = default;

void TQORCPUMonitor::SetRefreshInterval(int milliseconds)
{
    refreshInterval = milliseconds;
    // The raw value is kept for the getter, but the timer never gets a negative interval.
    timer.setInterval(std::max(0, milliseconds));
}

void TQORCPUMonitor::SetShowCPUUsage(bool value)
{
    if (value == showCPUUsage)
        return;
    showCPUUsage = value;
    if (value)
        timer.start();
    else
        timer.stop();
}

void TQORCPUMonitor::SetSampler(std::unique_ptr<CpuLoadSampler> value)
{
    sampler = std::move(value);
    // A zero previous idle time means no previous sample, so the first reading from the new
    // sampler only stores.
    previousIdleTime = 0;
    previousSystemTime = 0;
}

void TQORCPUMonitor::SetUsage(int percent)
{
    if (percent == usage)
        return;
    usage = percent;
    DrawComponent();
    update();
}

void TQORCPUMonitor::RefreshCPUUsage()
{
    const auto times = sampler ? sampler->Sample() : std::nullopt;
    if (!times)
    {
        // No redraw happens here; TimerTimer sees the change and draws.
        usage = -1;
        return;
    }
    const double elapsed = static_cast<double>(times->systemTime) - static_cast<double>(previousSystemTime);
    // Example: with 4 processors, 1000 units elapsed and 2000 idle units since the last sample,
    // the ratio is 2 and the load is 100 - 200 / 4 = 50. A first sample or a zero elapsed time
    // leaves usage as it was but still stores the times.
    if (previousIdleTime != 0 && elapsed > 0.0 && times->processors > 0)
    {
        const double ratio =
            (static_cast<double>(times->idleTime) - static_cast<double>(previousIdleTime)) / elapsed;
        const double load = std::trunc(100.0 - ratio * 100.0 / times->processors + 0.5);
        // Adding 0.5 before truncating rounds to the nearest percent, and the clamp keeps the cast
        // to int in range.
        usage = static_cast<int>(std::clamp(load, -1e6, 1e6));
    }
    previousIdleTime = times->idleTime;
    previousSystemTime = times->systemTime;
}

void TQORCPUMonitor::TimerTimer()
{
    const int old = usage;
    RefreshCPUUsage();
    if (usage != old)
    {
        DrawComponent();
        update();
    }
}

void TQORCPUMonitor::Loaded()
{
    DrawComponent();
    update();
}

void TQORCPUMonitor::DrawComponent()
{
    const int r = width();
    const int b = height();
    // An empty control gets a null picture, which paintEvent draws as nothing.
    if (r <= 0 || b <= 0)
    {
        image = QImage();
        return;
    }
    QImage drawing(r, b, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&drawing);
    VclCanvas::Rectangle(painter, 0, 0, r, b, QColor(VclCanvas::clBlack), QColor(VclCanvas::clWhite));
    // The bar stays inside 0..100 % whatever was measured; the number shows the measurement.
    const int shown = std::clamp(usage, 0, 100);
    // At a width of 100 pixels and 57%, the bar ends at x = 57. The warning colour starts strictly
    // above WarningValue, so 80 is drawn normally and 81 is not.
    VclCanvas::Rectangle(painter, 1, 1, r * shown / 100, b, std::nullopt,
                         usage > warningValue ? warningColor : color);
    const QString text = QString::number(usage) + QLatin1Char('%');
    const QFontMetrics metrics(font());
    painter.setFont(font());
    painter.setPen(QColor(VclCanvas::clBlack));
    // The text is centred across by its advance. Down, its baseline sits one ascent below the top
    // of a line box centred in the height.
    painter.drawText(
        QPoint((r - metrics.horizontalAdvance(text)) / 2, (b - metrics.height()) / 2 + metrics.ascent()),
        text);
    painter.end();
    image = drawing;
}

void TQORCPUMonitor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void TQORCPUMonitor::resizeEvent(QResizeEvent *event)
{
    DrawComponent();
    QWidget::resizeEvent(event);
}

void TQORCPUMonitor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
    {
        DrawComponent();
        update();
    }
}

void TQORCPUMonitor::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
