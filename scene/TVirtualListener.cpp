/*
 * Implements the virtual room's listener: a position, a heading and a listening radius that the
 * mouse, a motion pattern or direct calls change. A change of position or heading goes through
 * Changed, which sets moved, rebuilds the arrowhead markers in pixels and sets the scene's
 * objectsMoved; SetRadius sets the flags but builds no new markers. While a pattern is attached,
 * dragging and hit testing go to TVirtualObject. Painting reads the lookRadius, lookMarkers and
 * lookLocked copies taken by CopyForPaint, not the live fields.
 */
#include "scene/TVirtualListener.h"

#include "motion/TAutoMove.h"
#include "scene/TVirtualRoom.h"
#include "shell/ColourValue.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

TVirtualListener::TVirtualListener(TVirtualRoom *scene)
    : listener2D(0.0f, 0.0f, kPi / 2.0f, 0.15f), TVirtualObject(scene, 0.1f)
{
}

void TVirtualListener::Changed()
{
    moved = true;
    UpdateMarkers();
    scene->objectsMoved = true;
}

void TVirtualListener::SetPosition(float px, float py)
{
    if (locked)
        return;
    const float oldX = x;
    const float oldY = y;
    TVirtualObject::SetPosition(px, py);
    // Before and after are compared, so a call that leaves the point in place does not mark the
    // scene as moved.
    if (x != oldX || y != oldY)
        Changed();
}

void TVirtualListener::DragTo(int px, int py)
{
    if (pattern != nullptr)
    {
        TVirtualObject::DragTo(px, py);
        return;
    }
    const point2D mouse = MousePoint(px, py);
    switch (dragMode)
    {
    case Move:
        // The grab offset keeps the spot the user grabbed under the cursor.
        SetPosition(mouse.x + grabOffsetX, mouse.y + grabOffsetY);
        break;
    case Turn:
        TurnTowards(mouse.x, mouse.y);
        break;
    case Resize:
        SetRadiusTo(mouse.x, mouse.y);
        break;
    default:
        break;
    }
}

bool TVirtualListener::HitTest(int px, int py, float *hitDistance)
{
    if (pattern != nullptr)
        return TVirtualObject::HitTest(px, py, hitDistance);
    // During playback, only a listener that is recording can be grabbed.
    if (scene->playing && !recordFlag)
        return false;
    const point2D mouse = MousePoint(px, py);
    const float r = grabRadius;
    const float dc = point2D(mouse.x - x, mouse.y - y).distance;
    const float noseX = x + r * std::cos(heading);
    const float noseY = y + r * std::sin(heading);
    const float dn = point2D(mouse.x - noseX, mouse.y - noseY).distance;
    const float dr = std::fabs(dc - radius);
    if (hitDistance != nullptr)
        *hitDistance = std::min({dr, dn, dc});
    // The nose is tested first, then the ring, then the body, each within a tenth of grabRadius.
    // In a 10 × 5 room grabRadius is 0.2, so the nose must be within 0.02 m.
    if (dn < 0.1f * r)
    {
        cursorKind = 3;
        dragMode = Turn;
        return true;
    }
    if (scene->fieldModel != TVirtualRoom::PanningOnly && dr < 0.1f * r)
    {
        cursorKind = 2;
        dragMode = Resize;
        return true;
    }
    if (dc < r && !locked)
    {
        cursorKind = 1;
        dragMode = Move;
        return true;
    }
    return false;
}

void TVirtualListener::Relayout()
{
    // The lock is lifted first so that SetPosition can move the listener to the room's centre, and
    // set again afterwards for PanningOnly.
    locked = false;
    const float l = scene->roomX;
    const float w = scene->roomY;
    grabRadius = (l + w) / 75.0f;
    // The radius is capped at an eighth of the side sum, the same cap GetMaxRadius uses; for a 10
    // × 5 room that is 1.875.
    radius = std::min(std::max(grabRadius, kMinRadius), (l + w) / 8.0f);
    heading = kPi / 2.0f;
    SetPosition(l / 2.0f, w / 2.0f);
    locked = scene->fieldModel == TVirtualRoom::PanningOnly;
    UpdateMarkers();
    TVirtualObject::Relayout();
}

void TVirtualListener::AutoMoveStep()
{
    if (pattern == nullptr || !pattern->IsRunning())
    {
        // A stopped pattern leaves the listener standing, like every object.
        velocityX = 0.0f;
        velocityY = 0.0f;
        return;
    }
    const float spin = pattern->GetSpin();
    TurnBy(spin);
    const point2D old(x, y);
    PatternStep();
    // The heading follows the step only while the pattern has no spin, so it does not overwrite
    // the pattern's own turn.
    if (followPath && (x != old.x || y != old.y) && spin == 0.0f)
    {
        heading = point2D(x - old.x, y - old.y).angle;
        Changed();
    }
}

void TVirtualListener::SetHeading(float angle)
{
    if (!std::isfinite(angle))
        return;
    heading = angle;
    Changed();
}

void TVirtualListener::TurnBy(float delta)
{
    // Any finite turn, however many rounds, ends in (-pi, pi]; a turn that is not finite is none.
    if (!std::isfinite(delta))
        return;
    heading = std::remainder(heading + delta, 2.0f * kPi);
    if (heading <= -kPi)
        heading += 2.0f * kPi;
    Changed();
}

void TVirtualListener::FollowPath(float maxStep)
{
    if (x == previousPosition.x && y == previousPosition.y)
        return;
    // The target is the direction of travel from the previous position, brought into (-pi, pi].
    float target = point2D(previousPosition.x - x, previousPosition.y - y).angle - kPi;
    if (target < -kPi)
        target += 2.0f * kPi;
    const float h = heading;
    float a = 0.0f; // counter-clockwise
    float b = 0.0f; // clockwise
    if (target > h)
    {
        a = target - h;
        b = 2.0f * kPi - a;
    }
    else
    {
        b = h - target;
        a = 2.0f * kPi - b;
    }
    float next = target;
    // The turn takes the shorter way and moves at most maxStep per call. From heading 0 toward
    // pi/2 with maxStep 0.1, the next heading is 0.1. When both ways are equal, it jumps straight
    // to the target.
    if (a < b)
        next = a > maxStep ? h + maxStep : target;
    else if (b < a)
        next = b > maxStep ? h - maxStep : target;
    if (next > kPi)
        next -= 2.0f * kPi;
    else if (next < -kPi)
        next += 2.0f * kPi;
    heading = next;
    previousPosition.Set(x, y);
    Changed();
}

float TVirtualListener::GetMaxRadius() const
{
    return (scene->roomX + scene->roomY) / 8.0f;
}

void TVirtualListener::SetRadius(float value)
{
    const float limited = std::min(std::max(value, kMinRadius), GetMaxRadius());
    // An unchanged radius returns early, so no flags are set.
    if (limited == radius)
        return;
    radius = limited;
    moved = true;
    scene->objectsMoved = true;
}

void TVirtualListener::SetFromPoint(float px, float py, float newHeading, float newRadius)
{
    const float oldRadius = radius;
    const float oldHeading = heading;
    if (std::isfinite(newHeading))
        heading = newHeading;
    if (std::isfinite(newRadius))
        radius = std::min(std::max(newRadius, kMinRadius), GetMaxRadius());
    const bool headingChanged = heading != oldHeading;
    moved = moved || headingChanged || radius != oldRadius;
    if (moved)
        scene->objectsMoved = true;
    if (headingChanged)
        UpdateMarkers();
    if (std::isfinite(px) && std::isfinite(py))
        SetPosition(px, py);
}

void TVirtualListener::UpdateMarkers()
{
    const float s = scene->scale;
    const int cx = scene->WorldToPixelX(x);
    const int cy = scene->WorldToPixelY(y);
    // The arrow size is grabRadius in pixels, truncated; the corners use the same negated angles
    // as the sweet spot's arrowhead, because rows grow downward.
    const int rp = static_cast<int>(grabRadius * s);
    const auto corner = [&](float angle)
    {
        return PixelPoint{
            static_cast<std::int32_t>(static_cast<float>(cx) + static_cast<float>(rp) * std::cos(angle)),
            static_cast<std::int32_t>(static_cast<float>(cy) + static_cast<float>(rp) * std::sin(angle))};
    };
    markers[0] = PixelPoint{cx, cy};
    markers[1] = corner(3.0f * kPi / 4.0f - heading);
    markers[2] = corner(-heading);
    markers[3] = corner(5.0f * kPi / 4.0f - heading);
}

void TVirtualListener::TurnTowards(float mx, float my)
{
    const float dx = mx - x;
    const float dy = my - y;
    // A mouse level with the listener keeps the heading, but Changed still runs.
    if (dy != 0.0f)
    {
        heading = kPi / 2.0f - std::atan(dx / dy);
        if (dy < 0.0f)
            heading += kPi;
    }
    Changed();
}

void TVirtualListener::SetRadiusTo(float mx, float my)
{
    SetRadius(point2D(mx - x, my - y).distance);
}

void TVirtualListener::CopyForPaint()
{
    TVirtualObject::CopyForPaint();
    lookRadius = radius;
    lookMarkers = markers;
    lookLocked = locked;
}

void TVirtualListener::SaveBackground(const QImage &picture)
{
    const float s = scene->scale;
    // The saved square must hold the larger of the arrow with its nose disc (1.14 grabRadius) and
    // the 3-pixel-wide ring. Its top edge is at y + half because world y grows upward.
    const float half = std::max(1.14f * look.grabRadius, 3.0f / s + lookRadius);
    PixelBox box;
    box.left = scene->WorldToPixelX(look.x - half);
    box.top = scene->WorldToPixelY(look.y + half);
    box.side = static_cast<std::int32_t>(std::ceil(2.0f * half * s));
    SaveBox(picture, box);
}

void TVirtualListener::Paint(QPainter &painter) const
{
    const float s = scene->scale;
    const bool selected = look.state == Selected;
    const PixelPoint centre = lookMarkers[0];
    // A locked listener shows no ring, which matches HitTest offering no move when locked.
    if (!lookLocked)
    {
        const int rp = static_cast<int>(std::floor(lookRadius * s + 0.5f));
        painter.setPen(QPen(ColourValue::ToQColor(selected ? shadeColour : darkColour), 3.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPoint(centre.x, centre.y), rp, rp);
    }
    painter.setPen(QPen(ColourValue::ToQColor(scene->backgroundColour), 1.0));
    painter.setBrush(ColourValue::ToQColor(selected ? highlightColour : shadeColour));
    QPolygon arrow;
    for (const PixelPoint &corner : lookMarkers)
        arrow << QPoint(corner.x, corner.y);
    painter.drawPolygon(arrow);
    // The nose disc's radius is two-fifteenths of grabRadius in pixels.
    const int e = static_cast<int>(std::floor(look.grabRadius * s * 0.13333333f + 0.5f));
    painter.setBrush(ColourValue::ToQColor(selected ? inverseHighlightColour : inverseShadeColour));
    painter.drawEllipse(QPoint(lookMarkers[2].x, lookMarkers[2].y), e, e);
}
