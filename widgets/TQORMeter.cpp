/*
 * Draws a segmented level meter into a cached image that paintEvent blits. A level is clamped to
 * -63..0, RectanglesFor turns it into a lit segment count, SetSizes splits the height into segment
 * height and a top remainder, and DrawComponent renders segments and the peak line. Changes run
 * count, peak, drawing and repaint in that order, since each step reads the previous one's result.
 * The peak count rises at once with the lit count and a repeating timer drops it back.
 */
#include "widgets/TQORMeter.h"

#include "widgets/VclCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TQORMeter::TQORMeter(QWidget *parent)
    : QWidget(parent), normalColor(VclCanvas::clLime), warningColor(VclCanvas::clYellow),
      errorColor(VclCanvas::clRed), peakLineColor(VclCanvas::clBlack)
{
    setGeometry(0, 0, 15, 100);
    setFocusPolicy(Qt::NoFocus);
    peakTimer.setSingleShot(false);
    connect(&peakTimer, &QTimer::timeout, this, &TQORMeter::TimerTimer);
    SetRectanglesToDraw();
    SetSizes();
    // peakTime already holds 1000, but the timer's interval starts at 0, so the interval test lets
    // this call set it.
    SetPeakTime(1000);
    // showPeak starts false, so this passes the equality test, starts the peak timer and sizes the
    // segments with room for the peak line.
    SetShowPeak(true);
}

TQORMeter::~TQORMeter() = default;

// Below -60 nothing is lit; -60..-12 fills the lower two thirds at n/72 segments per dB, above -12
// twice as fast, reaching n at 0; +71 rounds up. With n = 10: -30 gives 371/72 = 5, -6 gives
// 671/72 = 9.
int TQORMeter::RectanglesFor(int value, int numberOfRectangles)
{
    // Widened to 64 bits so the products with large segment counts do not overflow.
    const long long n = numberOfRectangles;
    if (value < -60)
        return 0;
    if (value < -12)
        return static_cast<int>(((value + 60) * n + 71) / 72);
    return static_cast<int>((n * (2LL * value + 72) + 71) / 72);
}

bool TQORMeter::SetNumberOfRectangles(int v)
{
    if (v < 1)
        return false;
    if (v == numberOfRectangles)
        return true;
    numberOfRectangles = v;
    SetRectanglesToDraw();
    SetSizes();
    // The old peak counts segments of the old layout, so it is forced to the new lit count.
    SetPeakPosition(true);
    DrawComponent();
    update();
    return true;
}

void TQORMeter::SetSpacing(int v)
{
    if (v == spacing)
        return;
    spacing = v;
    SetSizes();
    SetPeakPosition(true);
    DrawComponent();
    update();
}

void TQORMeter::SetPeakLineWidth(int v)
{
    if (v == peakLineWidth)
        return;
    peakLineWidth = v;
    SetSizes();
    SetPeakPosition(true);
    DrawComponent();
    update();
}

void TQORMeter::SetValue(int newValue)
{
    if (newValue == value)
        return;
    // The equality test runs before clamping, so -70 against a stored -63 still clamps to -63 and
    // redraws.
    value = std::max(std::min(newValue, 0), -63);
    SetRectanglesToDraw();
    SetPeakPosition(false);
    DrawComponent();
    update();
}

void TQORMeter::SetShowPeak(bool v)
{
    if (v == showPeak)
        return;
    showPeak = v;
    if (v)
        peakTimer.start();
    else
        peakTimer.stop();
    SetPeakPosition(true);
    SetSizes();
    DrawComponent();
    update();
}

bool TQORMeter::SetPeakTime(int milliseconds)
{
    if (milliseconds < 0)
        return false;
    if (milliseconds == peakTime && peakTimer.interval() == milliseconds)
        return true;
    peakTime = milliseconds;
    peakTimer.setInterval(milliseconds);
    return true;
}

void TQORMeter::StepIt(int target)
{
    if (!isEnabled() || target == value)
        return;
    // A step moves a whole increment or decrement and is not limited to the target, so it may pass
    // it; the next call steps back.
    if (target < value)
        value = std::max(value - decrementValue, -63);
    else
        value = std::min(value + incrementValue, 0);
    const int old = litCount;
    SetRectanglesToDraw();
    // The level still changed, but nothing is redrawn unless the lit count did.
    if (litCount == old)
        return;
    SetPeakPosition(false);
    DrawComponent();
    update();
}

void TQORMeter::Loaded()
{
    SetSizes();
    DrawComponent();
}

void TQORMeter::TimerTimer()
{
    SetPeakPosition(true);
    DrawComponent();
    update();
}

void TQORMeter::SetRectanglesToDraw()
{
    litCount = RectanglesFor(value, numberOfRectangles);
}

void TQORMeter::SetPeakPosition(bool force)
{
    if (!showPeak)
        return;
    // Unforced, the peak only rises; restarting the timer gives the new peak a full PeakTime of
    // hold.
    if (force || peakCount < litCount)
    {
        peakTimer.stop();
        peakCount = litCount;
        peakTimer.start();
    }
}

void TQORMeter::SetSizes()
{
    const int n = numberOfRectangles;
    const int free =
        showPeak ? height() - peakLineWidth - (n + 2) * spacing - 2 : height() - (n + 1) * spacing - 2;
    // SetNumberOfRectangles keeps n at 1 or more, so this never divides by zero.
    segmentHeight = free / n;
    topRemainder = free - n * segmentHeight;
}

void TQORMeter::DrawComponent()
{
    using VclCanvas::Rectangle;
    const int w = width();
    // The image leaves out the remainder and is painted at y = topRemainder, so leftover pixels
    // sit at the top and segments align to the bottom.
    const int d = height() - topRemainder;
    if (w <= 0 || d <= 0)
    {
        image = QImage();
        return;
    }
    QImage drawing(w, d, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&drawing);
    // A switched-off (disabled) meter shows a grey field: it is at rest, not waiting for a level.
    Rectangle(painter, 0, 0, w, d, QColor(VclCanvas::clBlack),
              QColor(isEnabled() ? VclCanvas::clWhite : VclCanvas::clGray));
    const int n = numberOfRectangles;
    const int h = segmentHeight;
    const int s = spacing;
    QColor brush = normalColor;
    for (int i = 0; i < litCount; ++i)
    {
        // Segments count from the bottom; with 10 segments, 2 warning and 2 error, 0-5 are normal,
        // 6-7 warning, 8-9 error.
        if (i == n - errorNumber - warningNumber)
            brush = warningColor;
        if (i == n - errorNumber)
            brush = errorColor;
        Rectangle(painter, s + 1, d - (i + 1) * (h + s) - 1, w - s, d - i * h - (i + 1) * s, std::nullopt,
                  brush);
    }
    if (showPeak)
    {
        // The peak line's lower edge sits one gap above the top of segment number peakCount.
        const int y2 = d - peakCount * (h + s) - s - 1;
        Rectangle(painter, 1, y2 - peakLineWidth, w - 1, y2, peakLineColor, peakLineColor);
    }
    painter.end();
    image = drawing;
}

void TQORMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, topRemainder), image);
}

void TQORMeter::resizeEvent(QResizeEvent *event)
{
    try
    {
        // Exceptions are swallowed so the resize still reaches QWidget; the peak is forced because
        // segment sizes changed.
        SetSizes();
        SetPeakPosition(true);
        DrawComponent();
    }
    catch (...)
    {
    }
    QWidget::resizeEvent(event);
}

void TQORMeter::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
    {
        DrawComponent();
        update();
    }
    QWidget::changeEvent(event);
}

void TQORMeter::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
