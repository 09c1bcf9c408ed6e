/*
 * Implements the sweet spot's hit test, drag and drawing on top of its owning room. HitTest picks
 * the part under the mouse and keeps it in dragPart; BeginDrag stores the grab in the room's grabX
 * and grabY; Drag then sends each move to that part's routine, which reads and updates the grab.
 * With bound loudspeakers, a centre or ring drag moves every active loudspeaker and its reference
 * too, and only when all the new positions are inside the walls. The handle test uses the
 * arrowhead corners last built by UpdateArrowhead, which Draw calls first.
 */
#include "scene/TRealSweetSpot.h"

#include "scene/TRealRoom.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// The angle of (px, py) about (cx, cy).
float AngleAbout(float cx, float cy, float px, float py)
{
    return point2D(px - cx, py - cy).angle;
}

} // namespace

bool TRealSweetSpot::HitTest(float px, float py)
{
    const float d = DistanceTo(px, py);
    const float s = room.scale;
    // The handle is the arrowhead's tip, turned from pixels back into metres so that it can be
    // compared with the mouse point.
    const point2D handle(room.ColumnToX(arrowhead[2].x()), room.RowToY(arrowhead[2].y()));
    // The tolerance is two-fifteenths of handleSize or three pixels, whichever is larger: with
    // handleSize 0.2 m and 100 pixels per metre, 0.027 m loses to 0.03 m. ITU51 offers no handle.
    if (room.setupType != TRealRoom::ITU51 &&
        TRealRoom::Distance(handle, point2D(px, py)) < std::max(handleSize * 2.0f / 15.0f, 3.0f / s))
    {
        dragPart = Handle;
        return true;
    }
    // A hit within three pixels of the circle takes the ring, except in Fixed.
    if (room.setupType != TRealRoom::Fixed && std::fabs(d - radius) < 3.0f / s)
    {
        dragPart = Ring;
        return true;
    }
    if (d < std::max(handleSize, 10.0f / s))
    {
        // Returns before dragPart is set, so it keeps the part of the last hit.
        if (room.autoSS && room.setupType == TRealRoom::Fixed)
            return false;
        dragPart = Move;
        return true;
    }
    return false;
}

void TRealSweetSpot::BeginDrag(float px, float py)
{
    switch (dragPart)
    {
    case Move:
        // The offset from mouse to centre keeps the grabbed spot under the cursor in DragCentre.
        room.grabX = x - px;
        room.grabY = y - py;
        break;
    case Ring:
        // The grab point is where DragRing measures its rotation from.
        room.grabX = px;
        room.grabY = py;
        break;
    default:
        room.grabX = 0.0f;
        room.grabY = 0.0f;
        break;
    }
}

void TRealSweetSpot::Drag(float px, float py)
{
    switch (dragPart)
    {
    case Move:
        DragCentre(px, py);
        break;
    case Ring:
        DragRing(px, py);
        break;
    case Handle:
        DragHandle(px, py);
        break;
    default:
        break;
    }
}

void TRealSweetSpot::DragCentre(float px, float py)
{
    const float tx = px + room.grabX;
    const float ty = py + room.grabY;
    const float dx = tx - x;
    const float dy = ty - y;
    // All targets are checked before anything moves, so a refused step leaves the centre and every
    // loudspeaker where they were.
    bool allowed = room.IsInside(tx, ty);
    if (room.bindLoudspeakers)
        for (const auto &loudspeaker : room.loudspeakers)
            if (allowed && loudspeaker->active)
                allowed = room.IsInside(loudspeaker->x + dx, loudspeaker->y + dy);
    if (!allowed)
        return;
    if (room.bindLoudspeakers)
        for (const auto &loudspeaker : room.loudspeakers)
            if (loudspeaker->active)
            {
                // Each active loudspeaker and its reference shift by the same dx, dy as the
                // centre.
                loudspeaker->Set(loudspeaker->x + dx, loudspeaker->y + dy);
                loudspeaker->reference.Set(loudspeaker->reference.x + dx, loudspeaker->reference.y + dy);
            }
    Set(tx, ty);
}

void TRealSweetSpot::DragRing(float px, float py)
{
    const float distance = DistanceTo(px, py);
    // Without bound loudspeakers, or from a circle of no size (no factor to scale by), the drag
    // only sets the radius.
    if (!room.bindLoudspeakers || radius == 0.0f)
    {
        radius = distance;
        if (room.bindLoudspeakers)
        {
            room.grabX = px;
            room.grabY = py;
        }
        room.UpdateBandDivisor();
        return;
    }
    // f scales and r turns every active loudspeaker about the centre. With radius 2 and the mouse
    // 3 m away, f is 1.5, so a loudspeaker 2 m away goes to 3 m.
    const float f = distance / radius;
    const float r = AngleAbout(x, y, px, py) - AngleAbout(x, y, room.grabX, room.grabY);
    std::array<point2D, TRealRoom::kLoudspeakers> candidates;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        const TRealLoudSpeaker &loudspeaker = *room.loudspeakers[i];
        if (!loudspeaker.active)
            continue;
        const point2D relative(loudspeaker.x - x, loudspeaker.y - y);
        const float a = WrapAngle(relative.angle + r);
        const float d = relative.distance * f;
        candidates[i].Set(x + d * std::cos(a), y + d * std::sin(a));
        // One candidate outside the walls cancels the whole step; radius and grab stay as they
        // were.
        if (!room.IsInside(candidates[i].x, candidates[i].y))
        {
            room.UpdateBandDivisor();
            return;
        }
    }
    radius = distance;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        TRealLoudSpeaker &loudspeaker = *room.loudspeakers[i];
        if (!loudspeaker.active)
            continue;
        loudspeaker.Set(candidates[i].x, candidates[i].y);
        const point2D reference(loudspeaker.reference.x - x, loudspeaker.reference.y - y);
        const float a = WrapAngle(reference.angle + r);
        const float d = reference.distance * f;
        loudspeaker.reference.Set(x + d * std::cos(a), y + d * std::sin(a));
    }
    // The grab moves to the mouse, so the next step's r counts only the turn since this one.
    room.grabX = px;
    room.grabY = py;
    // The arrangement turns with the listener; the heading stays one turn wide so that the
    // one-step wraps of the ITU order and the panning hold.
    if (room.setupType == TRealRoom::ITU51)
        azimuth = PositiveAngle(azimuth + r);
    room.UpdateBandDivisor();
}

void TRealSweetSpot::DragHandle(float px, float py)
{
    const float dx = px - x;
    const float dy = py - y;
    // A mouse level with the centre leaves the azimuth unchanged, which also keeps dx / dy finite.
    if (dy == 0.0f)
        return;
    // The result runs counter-clockwise from +x. With dx 1 and dy 1 it is pi/2 - pi/4 = pi/4; with
    // dx 0 and dy -1 it is pi/2 + pi = 3pi/2, facing -y.
    azimuth = kPi / 2.0f - std::atan(dx / dy);
    if (dy < 0.0f)
        azimuth += kPi;
}

void TRealSweetSpot::UpdateArrowhead()
{
    const QPoint c = room.DrawingPixel(x, y);
    // The arrow is handleSize long in pixels, but never shorter than 10 pixels.
    const float o = static_cast<float>(std::max(10, TRealRoom::Truncated(handleSize * room.scale)));
    const auto corner = [&](float angle)
    {
        return QPoint(TRealRoom::Truncated(static_cast<float>(c.x()) + o * std::cos(angle)),
                      TRealRoom::Truncated(static_cast<float>(c.y()) + o * std::sin(angle)));
    };
    // The angles are negated because pixel rows grow downward. At azimuth pi/2 the tip is at
    // -pi/2, straight above the centre, and the back corners are at pi/4 and 3pi/4, below it.
    arrowhead = {c, corner(3.0f * kPi / 4.0f - azimuth), corner(-azimuth), corner(5.0f * kPi / 4.0f - azimuth)};
}

void TRealSweetSpot::Draw(QPainter &painter)
{
    UpdateArrowhead();
    const QPoint c = arrowhead[0];
    const float s = room.scale;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 255, 0));
    painter.drawPolygon(arrowhead.data(), static_cast<int>(arrowhead.size()));
    if (room.setupType != TRealRoom::ITU51)
    {
        // The handle disc uses the same two-fifteenths of handleSize as HitTest, rounded, with a
        // minimum of 3 pixels.
        const int handle = std::max(3, static_cast<int>(std::floor(handleSize * s * 2.0f / 15.0f + 0.5f)));
        painter.setBrush(QColor(128, 128, 0));
        painter.drawEllipse(QPointF(arrowhead[2]), handle, handle);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 0), 2));
    if (room.setupType == TRealRoom::Fixed)
        return;
    const float ring = static_cast<float>(TRealRoom::Truncated(radius * s));
    // A ring larger than kDrawLimit is not drawn.
    if (ring <= TRealRoom::kDrawLimit)
        painter.drawEllipse(QPointF(c), ring, ring);
    if (room.setupType != TRealRoom::Custom)
        return;

    painter.setPen(QPen(QColor(255, 255, 0), 1));
    const float tol = room.angleTolerance;
    // The band is radius ± radius / bandDivisor. With radius 2 and bandDivisor 4 it runs from 1.5
    // m to 2.5 m.
    const float outer = radius * (1.0f + 1.0f / room.bandDivisor) * s;
    const float inner = radius * (1.0f - 1.0f / room.bandDivisor) * s;
    if (outer > TRealRoom::kDrawLimit)
        return;
    const auto at = [&](float r, float a)
    {
        return QPoint(TRealRoom::Truncated(static_cast<float>(c.x()) + r * std::cos(a)),
                      TRealRoom::Truncated(static_cast<float>(c.y()) - r * std::sin(a)));
    };
    for (const auto &loudspeaker : room.loudspeakers)
    {
        if (!loudspeaker->active)
            continue;
        const float aRef = AngleAbout(x, y, loudspeaker->reference.x, loudspeaker->reference.y);
        const float first = aRef - tol;
        const float last = aRef + tol;
        // The arcs are skipped when both sector ends land on the same pixel. Qt takes angles in
        // sixteenths of a degree, so a tolerance of pi/12 gives a span of 30 × 16 = 480.
        if (at(outer, first) != at(outer, last))
        {
            // Counter-clockwise from first to last, in sixteenths of a degree.
            const int start = static_cast<int>(std::lround(first * 180.0f / kPi * 16.0f));
            const int span = static_cast<int>(std::lround(2.0f * tol * 180.0f / kPi * 16.0f));
            painter.drawArc(QRectF(c.x() - outer, c.y() - outer, 2.0f * outer, 2.0f * outer), start, span);
            painter.drawArc(QRectF(c.x() - inner, c.y() - inner, 2.0f * inner, 2.0f * inner), start, span);
        }
        painter.drawLine(at(inner, first), at(outer, first));
        // With zero tolerance the two edges are the same line, so only one is drawn.
        if (tol != 0.0f)
            painter.drawLine(at(inner, last), at(outer, last));
    }
}
