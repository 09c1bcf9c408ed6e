/*
 * Draws a framed load bar and, while CPU sampling is on, fills it from /proc/stat. The timer calls
 * TimerTimer, which turns the growth of the idle and total counters between two samples into a
 * percentage for SetUsage; SetUsage repaints only on a change. The colour and threshold setters
 * only schedule a repaint, and the timer runs only between SetShowCPUUsage(true) and
 * SetShowCPUUsage(false).
 */
#include "shell/LoadMonitorStandIn.h"

#include <QPainter>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

LoadMonitorStandIn::LoadMonitorStandIn(QWidget *parent) : QWidget(parent)
{
    setFixedSize(100, 15);
    // Only the interval is set here; SetShowCPUUsage(true) starts the timer.
    timer.setInterval(100);
    connect(&timer, &QTimer::timeout, this, &LoadMonitorStandIn::TimerTimer);
}

void LoadMonitorStandIn::SetRefreshInterval(int milliseconds)
{
    timer.setInterval(milliseconds);
}

void LoadMonitorStandIn::SetColor(const QColor &colour)
{
    color = colour;
    update();
}

void LoadMonitorStandIn::SetWarningColor(const QColor &colour)
{
    warningColor = colour;
    update();
}

void LoadMonitorStandIn::SetWarningValue(int percent)
{
    warningValue = percent;
    update();
}

void LoadMonitorStandIn::SetShowCPUUsage(bool show)
{
    if (show == showCPUUsage)
        return;
    showCPUUsage = show;
    if (show)
        timer.start();
    else
        timer.stop();
}

void LoadMonitorStandIn::SetUsage(int percent)
{
    if (percent == usage)
        return;
    usage = percent;
    // Paints at once rather than queueing a paint; an unchanged value has already returned, so a
    // steady load causes no redraw.
    repaint();
}

void LoadMonitorStandIn::TimerTimer()
{
    // The first line of /proc/stat: the time all processors spent in each state.
    std::ifstream stat("/proc/stat");
    std::string line;
    // An unreadable file, or a first line that does not start with "cpu ", shows -1.
    if (!std::getline(stat, line) || line.rfind("cpu ", 0) != 0)
    {
        SetUsage(-1);
        return;
    }
    std::istringstream fields(line.substr(4));
    std::uint64_t value = 0;
    std::uint64_t total = 0;
    std::uint64_t idle = 0;
    for (int k = 0; fields >> value; ++k)
    {
        total += value;
        // The fourth and fifth counters are idle and iowait; together they count as not busy.
        if (k == 3 || k == 4) // idle and iowait
            idle += value;
    }
    // The first sample only stores the counters, and a total that did not grow gives no new value,
    // so the division never sees zero. Example: total up 1000 and idle up 250 gives busy 0.75,
    // shown as 75.
    if (previousTotal != 0 && total > previousTotal)
    {
        const double busy =
            1.0 - static_cast<double>(idle - previousIdle) / static_cast<double>(total - previousTotal);
        SetUsage(static_cast<int>(busy * 100.0 + 0.5));
    }
    previousIdle = idle;
    previousTotal = total;
}

void LoadMonitorStandIn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int right = width();
    const int bottom = height();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, right - 1, bottom - 1);
    // Example: usage 50 on the 100-pixel bar gives fill 50, painted from x 1 as 49 pixels inside
    // the frame. A value outside 0 to 100 is clamped for the bar, but the text shows it raw, as in
    // "-1%".
    const int fill = std::clamp(usage, 0, 100) * right / 100;
    if (fill > 1)
        painter.fillRect(1, 1, fill - 1, bottom - 2, usage > warningValue ? warningColor : color);
    const QString text = QString::number(usage) + "%";
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, text);
}
