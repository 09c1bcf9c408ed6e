/*
 * Paints the emblem from painter primitives scaled by radius; Icon renders it onto dark rounded
 * squares of 16, 32 and 64 pixels gathered into one QIcon.
 */
#include "shell/ProgramEmblem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace ProgramEmblem
{

void Draw(QPainter &painter, QPointF centre, double radius)
{
    // Saving and restoring gives the caller back its own pen, brush and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is radius/70 wide but never thinner than 1, so small icons keep visible rings.
    painter.setPen(QPen(QColor(0x4f, 0xc3, 0xf7, 90), std::max(1.0, radius / 70.0)));
    painter.setBrush(Qt::NoBrush);
    for (int ring = 1; ring <= 4; ++ring)
        painter.drawEllipse(centre, radius * ring / 4.8, radius * ring / 4.8);
    const double box = radius / 6.0;
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < 6; ++k)
    {
        // The six spots sit at 30, 90 and so on up to 330 degrees. The sine is negated because
        // screen y grows downwards, so 90 degrees is straight up.
        const double angle = (30.0 + 60.0 * k) * 3.14159265358979 / 180.0;
        const QPointF spot = centre + QPointF(std::cos(angle) * radius, -std::sin(angle) * radius);
        painter.setBrush(QColor(0xe0, 0xe4, 0xe8));
        painter.drawRoundedRect(QRectF(spot - QPointF(box, box), QSizeF(2 * box, 2 * box)), box / 2.5,
                                box / 2.5);
        painter.setBrush(QColor(0x2b, 0x30, 0x36));
        painter.drawEllipse(spot, box / 2.0, box / 2.0);
    }
    // The arrow tip is 1.4a above the centre, the wings are a below it on each side, and the notch
    // is at 0.5a.
    const double a = radius / 7.5;
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(0, -1.4 * a));
    arrow.lineTo(centre + QPointF(a, a));
    arrow.lineTo(centre + QPointF(0, 0.5 * a));
    arrow.lineTo(centre + QPointF(-a, a));
    arrow.closeSubpath();
    painter.setBrush(QColor(0xff, 0xb3, 0x00));
    painter.drawPath(arrow);
    painter.restore();
}

QIcon Icon()
{
    QIcon icon;
    for (int size : {16, 32, 64})
    {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x25, 0x29, 0x2e));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        // Example: at size 64 the radius is 23.04 and the loudspeaker boxes reach 3.84 beyond it,
        // to 26.88, which stays within the half-width of 32.
        Draw(painter, QPointF(size / 2.0, size / 2.0), size * 0.36);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ProgramEmblem
