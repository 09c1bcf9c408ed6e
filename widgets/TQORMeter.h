#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

// The segmented vertical level meter for a level in whole dB from -63 to 0: normal, warning and
// error segments, an optional peak-hold line, and ballistics through StepIt (a rise by
// IncrementValue, a fall by DecrementValue per step). A disabled (switched-off) meter ignores
// StepIt and shows a grey field in place of the white one. It takes no input; presses on it are
// taken so they do not reach the panel below.
//
// Setters given an impossible value leave the meter unchanged and return false:
// SetNumberOfRectangles below 1, SetPeakTime below 0.
class TQORMeter : public QWidget
{
    Q_OBJECT
public:
    explicit TQORMeter(QWidget *parent = nullptr);
    ~TQORMeter() override;

    int NumberOfRectangles() const { return numberOfRectangles; }
    bool SetNumberOfRectangles(int value);
    int Spacing() const { return spacing; }
    void SetSpacing(int value);
    int Value() const { return value; }
    // Limits the level to -63..0 and redraws.
    void SetValue(int newValue);
    int IncrementValue() const { return incrementValue; }
    void SetIncrementValue(int v) { incrementValue = v; }
    int DecrementValue() const { return decrementValue; }
    void SetDecrementValue(int v) { decrementValue = v; }
    QColor NormalRectangleColor() const { return normalColor; }
    void SetNormalRectangleColor(const QColor &c) { normalColor = c; }
    QColor WarningRectangleColor() const { return warningColor; }
    void SetWarningRectangleColor(const QColor &c) { warningColor = c; }
    QColor ErrorRectangleColor() const { return errorColor; }
    void SetErrorRectangleColor(const QColor &c) { errorColor = c; }
    int WarningRectanglesNumber() const { return warningNumber; }
    void SetWarningRectanglesNumber(int v) { warningNumber = v; }
    int ErrorRectanglesNumber() const { return errorNumber; }
    void SetErrorRectanglesNumber(int v) { errorNumber = v; }
    bool ShowPeak() const { return showPeak; }
    void SetShowPeak(bool v);
    int PeakTime() const { return peakTime; }
    bool SetPeakTime(int milliseconds);
    int PeakLineWidth() const { return peakLineWidth; }
    void SetPeakLineWidth(int v);
    QColor PeakLineColor() const { return peakLineColor; }
    void SetPeakLineColor(const QColor &c) { peakLineColor = c; }

    // One ballistic step toward the target level (nothing while disabled).
    void StepIt(int target);

    // The layout step after the properties are set.
    void Loaded();

    // The peak timer's event: the peak line drops to the lit segments.
    void TimerTimer();

    // The number of segments lit for a level.
    static int RectanglesFor(int value, int numberOfRectangles);

    int LitCount() const { return litCount; }
    int PeakCount() const { return peakCount; }
    int SegmentHeight() const { return segmentHeight; }
    int TopRemainder() const { return topRemainder; }
    const QTimer &PeakTimer() const { return peakTimer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void SetRectanglesToDraw();
    void SetSizes();
    void SetPeakPosition(bool force);
    void DrawComponent();

    int numberOfRectangles = 10;
    int spacing = 2;
    int value = -63;
    int incrementValue = 5;
    int decrementValue = 2;
    QColor normalColor;
    QColor warningColor;
    QColor errorColor;
    int warningNumber = 2;
    int errorNumber = 2;
    bool showPeak = false;
    int peakTime = 1000;
    int peakLineWidth = 1;
    QColor peakLineColor;
    int litCount = 0;
    int peakCount = 0;
    int segmentHeight = 0;
    int topRemainder = 0;
    QImage image;
    QTimer peakTimer;
};
