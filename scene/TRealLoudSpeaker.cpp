/*
 * Implements a loudspeaker's drag and its drawing. Drags run through the room's constraints and
 * keep the offset stored at the grab, and in the ITU layout an active loudspeaker moves the sweet
 * spot instead.
 */
#include "scene/TRealLoudSpeaker.h"

#include "scene/TRealRoom.h"
#include "scene/TRealSweetSpot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

void TRealLoudSpeaker::BeginDrag(float px, float py)
{
    // The offset from the mouse to the centre is stored on the room and added back in Drag, so the
    // point does not jump to the cursor.
    room.grabX = x - px;
    room.grabY = y - py;
}

void TRealLoudSpeaker::Drag(float px, float py)
{
    float tx = px;
    float ty = py;
    // The room may refuse a target outside the walls, or pull it into this loudspeaker's sector.
    // The grab offset is added only after that.
    if (room.ConstrainLoudspeaker(tx, ty, *this))
    {
        if (active && room.setupType == TRealRoom::ITU51)
        {
            // The ITU arrangement moves as a whole: shift the sweet spot so that this
            // loudspeaker arrives at the target.
            TRealSweetSpot &spot = *room.sweetSpot;
            spot.dragPart = TRealSweetSpot::Move;
            spot.Drag(spot.x + (tx - x), spot.y + (ty - y));
        }
        else
            Set(tx + room.grabX, ty + room.grabY);
    }
    // This runs even when the room refused the move.
    if (room.autoSS && room.setupType == TRealRoom::Fixed)
        room.AutoSweetSpot();
}

void TRealLoudSpeaker::Draw(QPainter &painter)
{
    const QPoint centre = room.DrawingPixel(x, y);
    // At least 10 pixels, otherwise 10 cm at the view scale.
    const int radius = std::max(10, TRealRoom::Truncated(0.1f * room.scale));
    const QColor fill = active ? QColor(0, 128, 0) : QColor(170, 170, 170);
    const QColor line = active ? QColor(Qt::black) : QColor(136, 136, 136);
    painter.setPen(QPen(line, 1));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(centre), radius, radius);
    const QString text = QString::number(number);
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    painter.drawText(QRect(centre.x() - width / 2, centre.y() - height / 2, width, height),
                     Qt::AlignCenter, text);
}
