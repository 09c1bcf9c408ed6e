#include "widgets/TQORLed.h"

#include "widgets/BuiltInImages.h"
#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <exception>

QImage TQORLed::DrawDefaultLed()
{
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
    RefreshParameters();
    DrawComponent();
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
    try
    {
        RefreshParameters();
        DrawComponent();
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
        DrawComponent();
        update();
        return;
    }
    if (!value)
        return;
    if (stateOn)
    {
        offTimer.start();
        return;
    }
    stateOn = true;
    DrawComponent();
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
    DrawComponent();
    update();
}

void TQORLed::TimerTimer()
{
    if (!autoOff || !stateOn)
        return;
    offTimer.stop();
    stateOn = false;
    DrawComponent();
    update();
}

void TQORLed::RefreshParameters()
{
    const QImage &strip = ledBitmap.InUse();
    lampLeft = (width() - SkinImages::FrameWidth(strip)) / 2;
    lampTop = (height() - strip.height()) / 2;
}

void TQORLed::DrawComponent()
{
    // A lamp driven by status frames may redraw many times a second: a failure is reported once
    // in the log, never in a message box, and the lamp keeps its state.
    try
    {
        QImage drawing(std::max(width(), 1), std::max(height(), 1), QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        QPainter painter(&drawing);
        painter.drawImage(QPoint(lampLeft, lampTop), SkinImages::Frame(ledBitmap.InUse(), stateOn ? 0 : 1));
        painter.end();
        image = drawing;
    }
    catch (const std::exception &error)
    {
        static bool reported = false;
        if (!reported)
            qWarning("TQORLed: drawing failed: %s", error.what());
        reported = true;
    }
}

void TQORLed::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void TQORLed::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RefreshParameters();
    DrawComponent();
}

void TQORLed::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
