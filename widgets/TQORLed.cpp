/*
 * Shows a lamp as one of two frames cut from an image strip, centred in the widget: frame 0 while
 * on, frame 1 while off. Changing the strip recomputes the lamp corner and recuts both frames;
 * painting only picks the frame. With AutoOff, each on request restarts the off timer and its
 * timeout puts the lamp out. The lamp corner is recomputed on every resize and in Loaded.
 */
#include "widgets/TQORLed.h"

#include "widgets/BuiltInImages.h"
#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"

#include <QMouseEvent>
#include <QPainter>

QImage TQORLed::DrawDefaultLed()
{
    // Built once on first call and shared by every lamp: a 40x20 strip whose left frame is a
    // red-filled circle and whose right frame is the outline drawn with no brush.
    static const QImage image = []
    {
        using namespace VclCanvas;
        QImage strip = BuiltInImages::Blank(40, 20);
        QPainter painter(&strip);
        Ellipse(painter, 5, 5, 15, 15, QColor(clBlack), QColor(clRed));
        Ellipse(painter, 25, 5, 35, 15, QColor(clBlack), std::nullopt);
        return strip;
    }();
    return image;
}

TQORLed::TQORLed(QWidget *parent) : QWidget(parent), ledBitmap(DrawDefaultLed())
{
    setGeometry(0, 0, 20, 20);
    setFocusPolicy(Qt::NoFocus);
    // Frames are cut here so a lamp paints before Loaded, centred in the 20x20 geometry.
    LedBitmapOnChange();
    // The field autoOffInterval starts at 0, so SetAutoOffInterval(0) returns early and the timer
    // keeps this 1000 ms.
    offTimer.setInterval(1000);
    connect(&offTimer, &QTimer::timeout, this, &TQORLed::TimerTimer);
}

TQORLed::~TQORLed() = default;

void TQORLed::SetLedBitmap(const QImage &image)
{
    ledBitmap.Assign(image);
    LedBitmapOnChange();
}

void TQORLed::LedBitmapOnChange()
{
    // The frames are cut once per strip: a lamp driven by status frames only picks one when it
    // paints.
    try
    {
        // Any exception from layout or framing is swallowed, which leaves the previous frames and
        // skips the repaint.
        RefreshParameters();
        for (int i = 0; i < 2; ++i)
            frames[i] = SkinImages::Frame(ledBitmap.InUse(), i);
        update();
    }
    catch (...)
    {
    }
}

void TQORLed::SetStateOn(bool value)
{
    if (!autoOff)
    {
        if (value == stateOn)
            return;
        stateOn = value;
        update();
        return;
    }
    // With AutoOff an off request does nothing; only TimerTimer puts the lamp out.
    if (!value)
        return;
    if (stateOn)
    {
        // QTimer::start restarts a running timer, so the lamp goes out one interval after the last
        // on request.
        offTimer.start();
        return;
    }
    stateOn = true;
    update();
    offTimer.start();
}

void TQORLed::SetAutoOffInterval(unsigned short milliseconds)
{
    if (milliseconds == autoOffInterval)
        return;
    autoOffInterval = milliseconds;
    offTimer.setInterval(milliseconds);
}

void TQORLed::Loaded()
{
    RefreshParameters();
    update();
}

void TQORLed::TimerTimer()
{
    // The timer repeats, so it is stopped here; the guard ignores a tick after AutoOff was cleared
    // or the lamp is already out.
    if (!autoOff || !stateOn)
        return;
    offTimer.stop();
    stateOn = false;
    update();
}

void TQORLed::RefreshParameters()
{
    const QImage &strip = ledBitmap.InUse();
    // Centring: a 20-pixel-wide widget and a 10-pixel frame give lampLeft 5; a frame wider than
    // the widget gives a negative corner.
    lampLeft = (width() - SkinImages::FrameWidth(strip)) / 2;
    lampTop = (height() - strip.height()) / 2;
}

void TQORLed::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(lampLeft, lampTop), frames[stateOn ? 0 : 1]);
}

void TQORLed::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RefreshParameters();
}

void TQORLed::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
