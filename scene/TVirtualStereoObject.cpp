/*
 * Keeps a stereo handle and the two sources in step, each as seen from the listener. Moving the
 * handle keeps its direction and clamps its distance, or holds the distance when locked, then
 * calls MoveSources to place both sources. Moving a source calls back into UpdateFromSources,
 * which places the handle from the sources' angles. The movingSources flag breaks this loop while
 * the handle is placing the sources. Painting reads only the values that CopyForPaint copies.
 */
#include "scene/TVirtualStereoObject.h"

#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "shell/ColourValue.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Brings an angle at most one turn outside into (−pi, pi].
float Wrap(float angle)
{
    if (angle <= -kPi)
        return angle + 2.0f * kPi;
    if (angle > kPi)
        return angle - 2.0f * kPi;
    return angle;
}

} // namespace

TVirtualStereoObject::TVirtualStereoObject(TVirtualRoom *scene) : TVirtualObject(scene, 0.1f) {}

void TVirtualStereoObject::SetPosition(float px, float py)
{
    const TVirtualListener &listener = *scene->listener;
    const point2D target(px - listener.x, py - listener.y);
    // Only the direction is taken from the drag point; for example, a drag 3 m away lands at
    // kMaxDistance and one 0.2 m away lands at 0.5 m.
    const float d = locked ? point2D(x - listener.x, y - listener.y).distance
                           : std::min(std::max(target.distance, kMinDistance), kMaxDistance);
    const float oldX = x;
    const float oldY = y;
    TVirtualObject::SetPosition(listener.x + d * std::cos(target.angle),
                                listener.y + d * std::sin(target.angle));
    if (x != oldX || y != oldY)
    {
        moved = true;
        MoveSources();
        scene->objectsMoved = true;
    }
}

void TVirtualStereoObject::MoveSources()
{
    const TVirtualListener &listener = *scene->listener;
    const point2D handle(x - listener.x, y - listener.y);
    // Distance 0.5 gives spread 0 and distance 2 gives a full turn, 4pi/3 per metre beyond 0.5.
    const float spread = std::max(handle.distance - 0.5f, 0.0f) * 2.0f * kPi * 2.0f / 3.0f;
    TVirtualSource &source1 = *scene->source1;
    TVirtualSource &source2 = *scene->source2;
    const float d1 = point2D(source1.x - listener.x, source1.y - listener.y).distance;
    const float d2 = point2D(source2.x - listener.x, source2.y - listener.y).distance;
    const float a1 = Wrap(handle.angle + spread / 2.0f);
    const float a2 = Wrap(handle.angle - spread / 2.0f);
    // Each source's SetPosition calls UpdateFromSources, which this flag makes return at once so
    // the handle is not re-placed from half-moved sources.
    movingSources = true;
    source1.SetPosition(listener.x + d1 * std::cos(a1), listener.y + d1 * std::sin(a1));
    source2.SetPosition(listener.x + d2 * std::cos(a2), listener.y + d2 * std::sin(a2));
    movingSources = false;
}

void TVirtualStereoObject::UpdateFromSources()
{
    // The null checks let sources report moves before the scene has built the listener and both
    // sources.
    if (movingSources || !scene->listener || !scene->source1 || !scene->source2)
        return;
    const TVirtualListener &listener = *scene->listener;
    float a1 = point2D(scene->source1->x - listener.x, scene->source1->y - listener.y).angle;
    const float a2 = point2D(scene->source2->x - listener.x, scene->source2->y - listener.y).angle;
    // Lifting a1 by a turn makes the counter-clockwise spread from source 2 to source 1 fall in
    // [0, 2pi).
    if (a1 < a2)
        a1 += 2.0f * kPi;
    const float spread = a1 - a2;
    const float mid = Wrap(a2 + spread / 2.0f);
    // For example, a1 = pi/4 and a2 = −pi/4 give spread pi/2, mid 0 and distance 0.875, which
    // MoveSources maps back to spread pi/2.
    const float distance = 0.5f + 1.5f * spread / (2.0f * kPi);
    const float oldX = x;
    const float oldY = y;
    // The base SetPosition is called directly so the handle is not clamped and does not move the
    // sources back.
    TVirtualObject::SetPosition(listener.x + distance * std::cos(mid), listener.y + distance * std::sin(mid));
    if (x != oldX || y != oldY)
    {
        moved = true;
        scene->objectsMoved = true;
    }
}

void TVirtualStereoObject::ToggleLock()
{
    locked = !locked;
    // Marked moved so the cross is repainted with or without its radial bar.
    moved = true;
    scene->objectsMoved = true;
}

void TVirtualStereoObject::Relayout()
{
    locked = false;
    grabRadius = (scene->roomX + scene->roomY) * 0.01f;
    TVirtualObject::Relayout();
    // After the layout, the handle is placed from the sources' new positions.
    UpdateFromSources();
}

void TVirtualStereoObject::CopyForPaint()
{
    TVirtualObject::CopyForPaint();
    lookListenerX = scene->listener->x;
    lookListenerY = scene->listener->y;
    lookLocked = locked;
}

void TVirtualStereoObject::SaveBackground(const QImage &picture)
{
    const float r = look.grabRadius;
    const float s = scene->scale;
    PixelBox box;
    box.left = scene->WorldToPixelX(look.x - r) - 3;
    box.top =
        static_cast<std::int32_t>(static_cast<float>(scene->WorldToPixelY(look.y - r)) - 2.0f * r * s - 3.0f);
    // The 3-pixel margin on each side leaves room for the 3-pixel pen with round caps.
    box.side = static_cast<std::int32_t>(std::floor(2.0f * r * s + 0.5f) + 6.0f);
    SaveBox(picture, box);
}

void TVirtualStereoObject::Paint(QPainter &painter) const
{
    QPen pen(ColourValue::ToQColor(look.state == Selected ? highlightColour : shadeColour), 3.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const float phi = point2D(look.x - lookListenerX, look.y - lookListenerY).angle;
    const float c = std::cos(phi) * look.grabRadius;
    const float s = std::sin(phi) * look.grabRadius;
    const auto bar = [&](float x1, float y1, float x2, float y2)
    {
        painter.drawLine(scene->WorldToPixelX(x1), scene->WorldToPixelY(y1), scene->WorldToPixelX(x2),
                         scene->WorldToPixelY(y2));
    };
    if (!lookLocked)
        bar(look.x - c / 2.0f, look.y - s / 2.0f, look.x + c / 2.0f, look.y + s / 2.0f);
    // The cross bar runs along (s, −c), perpendicular to the direction to the listener; each bar
    // is one grab radius long.
    bar(look.x - s / 2.0f, look.y + c / 2.0f, look.x + s / 2.0f, look.y - c / 2.0f);
}
