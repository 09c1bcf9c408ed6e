#include "widgets/HintPlate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSize>
#include <QString>

// Draws and measures the value-hint plate from the same font metrics, so the drawing fits exactly
// inside the size HintPlateSize reports.
void DrawHintPlate(QPainter &painter, const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(font);
    const QRect plate(QPoint(0, 0), HintPlateSize(font, text));
    // save and restore hand the caller's painter back with its state unchanged.
    painter.save();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRoundedRect(plate, 2, 2);
    painter.setPen(QColor(0xF2, 0xF2, 0xEE));
    painter.drawText(QPoint(2, 1 + metrics.ascent()), text);
    painter.restore();
}

QSize HintPlateSize(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    // The plate adds 2 pixels on each side and 1 above and below. Text 40 wide and 14 high gives a
    // 44 x 16 plate, matching the text origin at x 2 and baseline 1 plus ascent.
    return QSize(metrics.horizontalAdvance(text) + 4, metrics.height() + 2);
}
