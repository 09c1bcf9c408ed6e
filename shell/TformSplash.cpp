#include "shell/TformSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

TformSplash::TformSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("formSplash");
    setFixedSize(480, 270);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TformSplash::SetStatus(const QString &text)
{
    status = text;
    repaint();
}

void TformSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();

    QLinearGradient ground(area.topLeft(), area.bottomLeft());
    ground.setColorAt(0.0, QColor(0x2b, 0x30, 0x36));
    ground.setColorAt(1.0, QColor(0x16, 0x19, 0x1d));
    painter.fillRect(area, ground);

    // Six loudspeakers on a circle around a listener, with the sound field between them.
    const QPointF centre(area.width() - 120.0, 118.0);
    painter.setPen(QPen(QColor(0x4f, 0xc3, 0xf7, 70), 1.2));
    for (int ring = 1; ring <= 4; ++ring)
        painter.drawEllipse(centre, ring * 18.0, ring * 18.0);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < 6; ++k)
    {
        const double angle = (30.0 + 60.0 * k) * 3.14159265358979 / 180.0;
        const QPointF spot = centre + QPointF(std::cos(angle) * 86.0, -std::sin(angle) * 86.0);
        painter.setBrush(QColor(0xe0, 0xe4, 0xe8));
        painter.drawRoundedRect(QRectF(spot - QPointF(7, 7), QSizeF(14, 14)), 3, 3);
        painter.setBrush(QColor(0x2b, 0x30, 0x36));
        painter.drawEllipse(spot, 3.5, 3.5);
    }
    painter.setBrush(QColor(0xff, 0xb3, 0x00));
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(0, -11));
    arrow.lineTo(centre + QPointF(8, 8));
    arrow.lineTo(centre + QPointF(0, 4));
    arrow.lineTo(centre + QPointF(-8, 8));
    arrow.closeSubpath();
    painter.drawPath(arrow);

    painter.setPen(QColor(0xf2, 0xf4, 0xf6));
    QFont title = font();
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(28, 52, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, "Vantrel 418");
    QFont subtitle = font();
    subtitle.setPixelSize(14);
    painter.setFont(subtitle);
    painter.setPen(QColor(0x9a, 0xa5, 0xb1));
    painter.drawText(QRectF(30, 102, 300, 22), Qt::AlignLeft | Qt::AlignVCenter, "Spatial Sound Processor");

    painter.setPen(QColor(0x4f, 0xc3, 0xf7));
    painter.drawLine(QPointF(30, 214), QPointF(area.width() - 30, 214));
    QFont line = font();
    line.setPixelSize(12);
    painter.setFont(line);
    painter.setPen(QColor(0xd0, 0xd6, 0xdc));
    painter.drawText(QRectF(30, 222, area.width() - 60, 24), Qt::AlignLeft | Qt::AlignVCenter, status);

    painter.setPen(QColor(0x3a, 0x40, 0x47));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}
