/*
 * Shows a frameless, always-on-top 480 × 270 splash window, centred on the primary screen's free
 * area. SetStatus stores one status line and repaints at once. paintEvent draws a dark vertical
 * gradient, the emblem at the right, the title and subtitle, a rule at y 214 and the status text
 * beneath it.
 */
#include "shell/TformSplash.h"

#include "shell/ProgramEmblem.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TformSplash::TformSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("formSplash");
    setFixedSize(480, 270);
    // Without a primary screen the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TformSplash::SetStatus(const QString &text)
{
    status = text;
    // repaint() paints immediately instead of waiting for the event loop, so the status shows
    // during startup work.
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

    ProgramEmblem::Draw(painter, QPointF(area.width() - 96.0, 112.0), 70.0);

    painter.setPen(QColor(0xf2, 0xf4, 0xf6));
    QFont title = font();
    title.setPixelSize(36);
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
    // The half-pixel inset places the one-pixel border on the edge pixels instead of across two.
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}
