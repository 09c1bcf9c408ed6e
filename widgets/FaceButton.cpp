/*
 * A push button that paints its own face image when one is set and otherwise falls back to
 * QPushButton's painting. SetFace stores the image and schedules a repaint.
 */
#include "widgets/FaceButton.h"

#include <QPainter>
#include <QStyleOptionButton>

FaceButton::FaceButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void FaceButton::SetFace(const QImage &image)
{
    face = image;
    update();
}

void FaceButton::paintEvent(QPaintEvent *event)
{
    if (face.isNull())
    {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), face);
    // A translucent black wash darkens the face while the button is pressed; a faint white wash
    // lightens it under the mouse, but only while it is enabled.
    if (isDown())
        painter.fillRect(rect(), QColor(0, 0, 0, 60));
    else if (underMouse() && isEnabled())
        painter.fillRect(rect(), QColor(255, 255, 255, 24));
    painter.setPen(isEnabled() ? QColor(0xE4, 0xE8, 0xEC) : QColor(0x70, 0x76, 0x7E));
    painter.setFont(font());
    painter.drawText(rect().translated(0, isDown() ? 1 : 0), Qt::AlignCenter, text());
}
