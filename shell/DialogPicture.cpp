/*
 * Paints the fixed-size picture at the left of three dialogs and lays those dialogs out around it.
 * paintEvent fills a dark vertical gradient and draws the unit's front panel near the bottom
 * through DrawUnit. Above the panel it adds one sign for the picture's kind, drawn around an
 * anchor centred horizontally 52 pixels from the top. LayOut builds a dialog's whole layout: the
 * picture and the content side by side, and the status bar below them. MakeCaution only styles a
 * label's warning text.
 */
#include "shell/DialogPicture.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>

namespace
{

// These colours are shared by the background gradient and by the signs of every kind.
const QColor Ground(0x22, 0x26, 0x2b);
const QColor GroundLow(0x15, 0x18, 0x1c);
const QColor Accent(0x4f, 0xc3, 0xf7);
const QColor Amber(0xff, 0xb3, 0x00);
const QColor Metal(0xc9, 0xcf, 0xd5);

} // namespace

DialogPicture::DialogPicture(Kind kind, QWidget *parent) : QWidget(parent), kind(kind)
{
    // The widget never resizes, so every coordinate below assumes the 120 by 150 size from
    // sizeHint.
    setFixedSize(sizeHint());
    // paintEvent fills the whole rect before drawing anything else, as this attribute requires; Qt
    // then skips erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DialogPicture::LayOut(QDialog *dialog, Kind kind, QLayout *content, QStatusBar *status)
{
    auto *body = new QHBoxLayout();
    // With a status bar the bottom margin shrinks to 6, so the bar sits closer to the content.
    body->setContentsMargins(10, 10, 10, status != nullptr ? 6 : 10);
    body->setSpacing(12);
    // The picture is parented to the dialog and aligned to the top, so it keeps its fixed size
    // while the content, with stretch 1, takes any extra width.
    body->addWidget(new DialogPicture(kind, dialog), 0, Qt::AlignTop);
    body->addLayout(content, 1);
    // Constructing the layout with the dialog installs it as the dialog's layout, so the dialog
    // must not have one yet. Zero margins let the status bar span the full width.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    if (status != nullptr)
    {
        status->setSizeGripEnabled(false);
        layout->addWidget(status);
    }
}

void DialogPicture::MakeCaution(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // The colour is changed on a copy of the palette and set back, so only this label changes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0x1e, 0x1e));
    label->setPalette(palette);
}

void DialogPicture::DrawUnit(QPainter &painter, const QRectF &front) const
{
    QLinearGradient face(front.topLeft(), front.bottomLeft());
    face.setColorAt(0.0, QColor(0x4a, 0x51, 0x59));
    face.setColorAt(1.0, QColor(0x31, 0x36, 0x3c));
    painter.setPen(QPen(QColor(0x0d, 0x0f, 0x12), 1.0));
    painter.setBrush(face);
    painter.drawRoundedRect(front, 3, 3);

    // Two input knobs at the left, six output lamps at the right.
    const double middle = front.center().y();
    for (int k = 0; k < 2; ++k)
    {
        // Knob centres lie 11 and 25 pixels from the panel's left edge. Each knob has a short
        // upward line as its marker.
        const QPointF centre(front.left() + 11 + 14 * k, middle);
        painter.setBrush(Metal);
        painter.setPen(QPen(QColor(0x20, 0x24, 0x28), 1.0));
        painter.drawEllipse(centre, 5.0, 5.0);
        painter.drawLine(centre, centre + QPointF(0, -4.5));
    }
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < 6; ++k)
    {
        painter.setBrush(k < 4 ? QColor(0x7c, 0xfc, 0x00) : Amber);
        // Six lamps 8 pixels apart, ending 8 pixels short of the right edge: the first four are
        // green, the last two amber.
        painter.drawEllipse(QPointF(front.right() - 48 + 8 * k, middle), 2.2, 2.2);
    }
}

void DialogPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient ground(area.topLeft(), area.bottomLeft());
    ground.setColorAt(0.0, Ground);
    ground.setColorAt(1.0, GroundLow);
    painter.fillRect(area, ground);

    // The panel is 24 pixels tall, 8 pixels in from each side, with its top 46 pixels above the
    // bottom; at height 150 it spans y 104 to 128.
    const QRectF front(8, area.height() - 46, area.width() - 16, 24);
    DrawUnit(painter, front);

    // Each case below draws relative to this anchor.
    const QPointF top(area.width() / 2.0, 52);
    switch (kind)
    {
    case Kind::Firmware:
    {
        // A chip receiving the new firmware.
        const QRectF chip(top.x() - 20, top.y() - 6, 40, 30);
        // The pen stays Metal for the chip's outline as well.
        painter.setPen(QPen(Metal, 1.6));
        for (int k = 0; k < 4; ++k)
        {
            // Four pins 9 pixels apart, starting 7 pixels in, stick 5 pixels out above and below
            // the chip.
            const double x = chip.left() + 7 + 9 * k;
            painter.drawLine(QPointF(x, chip.top() - 5), QPointF(x, chip.top()));
            painter.drawLine(QPointF(x, chip.bottom()), QPointF(x, chip.bottom() + 5));
        }
        painter.setBrush(QColor(0x2f, 0x34, 0x3a));
        painter.drawRoundedRect(chip, 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Accent);
        // A downward arrow: a 10-pixel-wide shaft from 36 to 22 pixels above the anchor, then a
        // head tapering to a point 10 above it, 4 pixels above the chip's top.
        QPainterPath arrow;
        arrow.moveTo(top + QPointF(-5, -36));
        arrow.lineTo(top + QPointF(5, -36));
        arrow.lineTo(top + QPointF(5, -22));
        arrow.lineTo(top + QPointF(11, -22));
        arrow.lineTo(top + QPointF(0, -10));
        arrow.lineTo(top + QPointF(-11, -22));
        arrow.lineTo(top + QPointF(-5, -22));
        arrow.closeSubpath();
        painter.drawPath(arrow);
        painter.setBrush(Amber);
        painter.drawEllipse(chip.center() + QPointF(0, 1), 4.0, 4.0);
        break;
    }
    case Kind::StandAloneModes:
    {
        // Three memory slots, the unit's stored setups.
        QFont digits = font();
        digits.setPixelSize(12);
        digits.setBold(true);
        painter.setFont(digits);
        for (int k = 0; k < 3; ++k)
        {
            // Slots are 24 wide with 4-pixel gaps, so the three together span from 40 left to 40
            // right of the anchor.
            const QRectF slot(top.x() - 40 + 28 * k, top.y() - 28, 24, 46);
            painter.setPen(QPen(Accent, 1.4));
            painter.setBrush(QColor(0x2b, 0x31, 0x38));
            painter.drawRoundedRect(slot, 3, 3);
            painter.setPen(QPen(QColor(0x5d, 0x66, 0x70), 1.0));
            for (int line = 0; line < 3; ++line)
                painter.drawLine(QPointF(slot.left() + 5, slot.top() + 24 + 6 * line),
                                 QPointF(slot.right() - 5, slot.top() + 24 + 6 * line));
            painter.setPen(Amber);
            painter.drawText(QRectF(slot.left(), slot.top() + 3, slot.width(), 16), Qt::AlignCenter,
                             QString::number(k + 1));
        }
        break;
    }
    case Kind::About:
    {
        // Six loudspeakers around a listener.
        painter.setPen(QPen(QColor(0x4f, 0xc3, 0xf7, 80), 1.0));
        painter.setBrush(Qt::NoBrush);
        for (int ring = 1; ring <= 3; ++ring)
            painter.drawEllipse(top, ring * 11.0, ring * 11.0);
        painter.setPen(Qt::NoPen);
        for (int k = 0; k < 6; ++k)
        {
            // The loudspeakers sit every 60 degrees from 30, on a 42-pixel circle; y is negated
            // because screen y grows downward.
            const double angle = (30.0 + 60.0 * k) * 3.14159265358979 / 180.0;
            const QPointF spot = top + QPointF(std::cos(angle) * 42.0, -std::sin(angle) * 42.0);
            painter.setBrush(QColor(0xe0, 0xe4, 0xe8));
            painter.drawRoundedRect(QRectF(spot - QPointF(5, 5), QSizeF(10, 10)), 2, 2);
        }
        painter.setBrush(Amber);
        QPainterPath listener;
        // The listener is an upward arrowhead with a notch at its back.
        listener.moveTo(top + QPointF(0, -8));
        listener.lineTo(top + QPointF(6, 6));
        listener.lineTo(top + QPointF(0, 3));
        listener.lineTo(top + QPointF(-6, 6));
        listener.closeSubpath();
        painter.drawPath(listener);
        break;
    }
    }
}
