#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

class CpuLoadSampler;

// A horizontal load bar with the load as a centred "N%" text: a white field in a black frame,
// filled from the left in Color, or in WarningColor above WarningValue. The load is either the
// host's CPU load, sampled every RefreshInterval ms while ShowCPUUsage is set, or a value pushed
// with SetUsage (the unit's DSP load). A failed sample shows -1%. The bar is kept within 0..100
// while the text shows the number as measured. It takes no input; presses on it are taken so
// they do not reach the panel below.
class TQORCPUMonitor : public QWidget
{
    Q_OBJECT
public:
    explicit TQORCPUMonitor(QWidget *parent = nullptr);
    ~TQORCPUMonitor() override;

    int RefreshInterval() const { return refreshInterval; }
    void SetRefreshInterval(int milliseconds);
    QColor Color() const { return color; }
    void SetColor(const QColor &value) { color = value; }
    QColor WarningColor() const { return warningColor; }
    void SetWarningColor(const QColor &value) { warningColor = value; }
    int WarningValue() const { return warningValue; }
    void SetWarningValue(int value) { warningValue = value; }
    bool ShowCPUUsage() const { return showCPUUsage; }
    // Starts or stops the sampling timer.
    void SetShowCPUUsage(bool value);

    // Where host samples come from (the kernel's /proc/stat unless replaced).
    void SetSampler(std::unique_ptr<CpuLoadSampler> sampler);

    int Usage() const { return usage; }
    // Shows a load in percent; nothing happens when it is the one shown.
    void SetUsage(int percent);
    // Takes one host sample: the share of the wall-clock time since the previous sample that the
    // processors were not idle, averaged over the processors and rounded. The first sample only
    // stores; a failed one shows -1 and keeps the previous sample for the next comparison.
    void RefreshCPUUsage();
    // The sampling timer's event: a sample, and a redraw when the load changed.
    void TimerTimer();

    // The layout step after the properties are set.
    void Loaded();

    const QTimer &SamplingTimer() const { return timer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void DrawComponent();

    int refreshInterval = 100;
    QColor color;
    QColor warningColor;
    int warningValue = 80;
    bool showCPUUsage = false;
    int usage = 0;
    std::int64_t previousIdleTime = 0;
    std::int64_t previousSystemTime = 0;
    std::unique_ptr<CpuLoadSampler> sampler;
    QImage image;
    QTimer timer;
};
