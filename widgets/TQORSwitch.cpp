/*
 * Draws a two-state skinned button from a two-frame strip, with frame 0 for on and frame 1 for
 * off, plus a grey copy for the disabled look. SwitchBitmapOnChange centres the frame, builds the
 * grey strip and cuts both strips into frames. paintEvent picks the normal or grey pair by the
 * enabled state and the frame by stateOn. A mouse press toggles the state through SetStateOn,
 * which emits the change signals.
 */
#include "widgets/TQORSwitch.h"

#include "widgets/BuiltInImages.h"
#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

QImage TQORSwitch::DrawDefaultSwitch()
{
    // Built once and shared: two 40x40 frames, the left one with a red-filled dot and the right
    // one with only an outlined dot.
    static const QImage image = []
    {
        using namespace VclCanvas;
        QImage strip = BuiltInImages::Blank(80, 40);
        QPainter painter(&strip);
        Rectangle(painter, 1, 1, 39, 39, QColor(clBtnShadow), QColor(clBtnFace));
        Rectangle(painter, 41, 1, 79, 39, QColor(clBtnShadow), QColor(clBtnFace));
        Ellipse(painter, 17, 17, 23, 23, QColor(clBlack), QColor(clRed));
        Ellipse(painter, 57, 17, 63, 23, QColor(clBlack), std::nullopt);
        return strip;
    }();
    return image;
}

QImage TQORSwitch::DrawDisabledBitmap(const QImage &image)
{
    QImage grey = SkinImages::Argb(image);
    // Makes the pixel data unshared, so the writes below leave other copies of the image
    // untouched.
    grey.detach();
    for (int y = 0; y < grey.height(); ++y)
    {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x)
        {
            const int alpha = qAlpha(line[x]);
            // Fully transparent pixels are left as they are.
            if (alpha == 0)
                continue;
            // The colour is unpremultiplied so the grey comes from the true colour, not one scaled
            // by alpha. Example: (200, 100, 50) sums to 350, is capped at 255 and gives grey 170;
            // (30, 60, 90) sums to 180 and gives grey 120.
            const QRgb plain = qUnpremultiply(line[x]);
            const int sum = qRed(plain) + qGreen(plain) + qBlue(plain);
            const int g = std::min(sum, 255) * 2 / 3;
            line[x] = qPremultiply(qRgba(g, g, g, alpha));
        }
    }
    return grey;
}

TQORSwitch::TQORSwitch(QWidget *parent) : QWidget(parent), switchBitmap(DrawDefaultSwitch())
{
    setGeometry(0, 0, 50, 50);
    setFocusPolicy(Qt::NoFocus);
    SwitchBitmapOnChange();
}

TQORSwitch::~TQORSwitch() = default;

void TQORSwitch::SetSwitchBitmap(const QImage &image)
{
    switchBitmap.Assign(image);
    SwitchBitmapOnChange();
}

void TQORSwitch::SwitchBitmapOnChange()
{
    try
    {
        const QImage &strip = switchBitmap.InUse();
        // Centring is computed first, from the strip now in use.
        RefreshParameters();
        const QImage grey = DrawDisabledBitmap(strip);
        for (int i = 0; i < 2; ++i)
        {
            frames[i] = SkinImages::Frame(strip, i);
            greyFrames[i] = SkinImages::Frame(grey, i);
        }
        update();
    }
    catch (...)
    {
    }
}

void TQORSwitch::SetStateOn(bool value)
{
    if (value == stateOn)
        return;
    // The state is stored before the signals, so it holds even if a handler throws.
    stateOn = value;
    try
    {
        update();
        emit OnChange(this);
        if (value)
            emit OnOn(this);
        else
            emit OnOff(this);
    }
    catch (...)
    {
    }
}

void TQORSwitch::SetCaption(const QString &value)
{
    if (value == caption)
        return;
    caption = value;
    update();
}

void TQORSwitch::Loaded()
{
    RefreshParameters();
    update();
}

void TQORSwitch::RefreshParameters()
{
    const QImage &strip = switchBitmap.InUse();
    frameCorner = QPoint((width() - SkinImages::FrameWidth(strip)) / 2, (height() - strip.height()) / 2);
}

void TQORSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage *source = isEnabled() ? frames : greyFrames;
    // Frame 0 shows on and frame 1 shows off.
    painter.drawImage(frameCorner, source[stateOn ? 0 : 1]);
    if (caption.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(caption)) / 2;
    const int y = (height() - metrics.height()) / 2;
    // The caption is centred vertically by its full line height and drawn at its baseline.
    painter.drawText(QPoint(x, y + metrics.ascent()), caption);
}

void TQORSwitch::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (active && isEnabled())
        SetStateOn(!stateOn);
}

void TQORSwitch::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TQORSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the frame centred after the size changes.
    RefreshParameters();
}
