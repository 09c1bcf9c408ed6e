#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <cstdint>

// Stand-in for the kit's load display TQORCPUMonitor until it lands, with the part of its
// interface the monitor window uses: a 100 x 15 bar in a black frame with the load centred as
// "N%", drawn in Color, or in WarningColor above WarningValue; with ShowCPUUsage it samples the
// host's CPU load (/proc/stat) every RefreshInterval ms, otherwise it shows what SetUsage gives.
class LoadMonitorStandIn : public QWidget
{
    Q_OBJECT

public:
    explicit LoadMonitorStandIn(QWidget *parent = nullptr);

    void SetRefreshInterval(int milliseconds);
    void SetColor(const QColor &colour);
    void SetWarningColor(const QColor &colour);
    void SetWarningValue(int percent);
    void SetShowCPUUsage(bool show);
    void SetUsage(int percent);
    int Usage() const { return usage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void TimerTimer();

    int usage = 0;
    QColor color{0x00, 0xff, 0x00};
    QColor warningColor{0xff, 0x00, 0x00};
    int warningValue = 80;
    bool showCPUUsage = false;
    std::uint64_t previousIdle = 0;
    std::uint64_t previousTotal = 0;
    QTimer timer;
};
