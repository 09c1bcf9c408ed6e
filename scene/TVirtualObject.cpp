/*
 * Implements the scene object base: clamped placement, mouse dragging and hit testing in room
 * metres, a per-tick motion physics, stepping along an attached pattern, colour derivation and the
 * saving and restoring of the pixels under an object's square. Dragging, nudging, physics and
 * pattern steps all place the object through the virtual SetPosition, so a subclass override
 * applies to each of them. A drag runs BeginDrag (grab offset, scene's dragged and selected
 * object), then DragTo for each mouse move, then EndDrag. Painting reads only what CopyForPaint
 * copied; SaveBox keeps the pixels that RestoreBackground later puts back.
 */
#include "scene/TVirtualObject.h"

#include "motion/TAutoMove.h"
#include "scene/TVirtualRoom.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

struct Yuv
{
    float y;
    float u;
    float v;
};

// RGB channels in 0..1 to luminance y and chroma u, v; pure red (1, 0, 0) gives y 0.299, u -0.147,
// v 0.615.
Yuv ToYuv(float r, float g, float b)
{
    return {0.299f * r + 0.587f * g + 0.114f * b, -0.147f * r - 0.289f * g + 0.436f * b,
            0.615f * r - 0.515f * g - 0.1f * b};
}

// Rounds half up and clamps to a byte: 0.5 gives floor(128.0) = 128, 1.2 gives 255, -0.1 gives 0.
int Channel(float value)
{
    const float scaled = std::floor(value * 255.0f + 0.5f);
    return static_cast<int>(std::max(std::min(scaled, 255.0f), 0.0f));
}

// The colour of the chroma u, v at the luminance y.
TColor Compose(const Yuv &chroma, float y)
{
    const int r = Channel(y + 1.14f * chroma.v);
    const int g = Channel(y - 0.395f * chroma.u - 0.581f * chroma.v);
    const int b = Channel(y + 2.032f * chroma.u);
    // Packs red into the low byte, as TColor expects.
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

} // namespace

TVirtualObject::TVirtualObject(TVirtualRoom *scene, float grabRadius) : scene(scene), grabRadius(grabRadius)
{
}

void TVirtualObject::SetPosition(float px, float py)
{
    // Every move ends here: a point that is not finite (a damaged file, a device gone wild) is
    // no place, and the object stays where it is.
    if (!std::isfinite(px) || !std::isfinite(py))
        return;
    // Keeps grabRadius clear of each wall; the min is applied last, so in a room narrower than
    // twice the grab radius the upper limit wins. With roomX 5 and grabRadius 0.3, px 6 becomes
    // 4.7 and px 0.1 becomes 0.3.
    const float clampedX = std::min(std::max(px, grabRadius), scene->roomX - grabRadius);
    const float clampedY = std::min(std::max(py, grabRadius), scene->roomY - grabRadius);
    Set(clampedX, clampedY);
}

point2D TVirtualObject::MousePoint(int px, int py) const
{
    return point2D(scene->PixelToWorldX(px), scene->PixelToWorldY(py));
}

void TVirtualObject::DragTo(int px, int py)
{
    const point2D mouse = MousePoint(px, py);
    if (pattern != nullptr)
    {
        // The pattern decides where a drag takes the object; fullRedraw is set because the
        // pattern's drawing in the room bitmap may change with it.
        const point2D target = pattern->Drag(point2D(x, y), mouse, scene->scale);
        scene->fullRedraw = true;
        SetPosition(target.x, target.y);
        return;
    }
    // The offset from BeginDrag keeps the grabbed spot under the mouse instead of snapping the
    // centre to it.
    SetPosition(mouse.x + grabOffsetX, mouse.y + grabOffsetY);
}

bool TVirtualObject::HitTest(int px, int py, float *hitDistance)
{
    // During playback only recorded objects can be grabbed; the others are placed from the
    // sequence each tick.
    if (scene->playing && !recordFlag)
        return false;
    const point2D mouse = MousePoint(px, py);
    if (pattern != nullptr)
        return pattern->HitTest(point2D(x, y), grabRadius, mouse, scene->scale, cursorKind, hitDistance);
    const float d = point2D(mouse.x - x, mouse.y - y).distance;
    if (hitDistance != nullptr)
        *hitDistance = d;
    if (d < grabRadius)
    {
        // cursorKind 1 is what MouseMove hands back for the cursor shape.
        cursorKind = 1;
        return true;
    }
    return false;
}

void TVirtualObject::BeginDrag(int px, int py)
{
    const point2D mouse = MousePoint(px, py);
    if (pattern != nullptr)
        pattern->BeginDrag(mouse);
    else
    {
        // Stored as object minus mouse so DragTo can add it back to each new mouse point.
        grabOffsetX = x - mouse.x;
        grabOffsetY = y - mouse.y;
    }
    scene->dragged = this;
    Select();
}

void TVirtualObject::EndDrag()
{
    grabOffsetX = 0.0f;
    grabOffsetY = 0.0f;
    scene->dragged = nullptr;
}

void TVirtualObject::Select()
{
    if (scene->selected != nullptr)
        scene->selected->state = Idle;
    state = Selected;
    scene->selected = this;
    // objectsMoved makes the next Repaint redraw the objects.
    scene->objectsMoved = true;
}

void TVirtualObject::MoveBy(float dx, float dy)
{
    SetPosition(x + dx, y + dy);
}

void TVirtualObject::MotionStep()
{
    if (pattern != nullptr)
    {
        AutoMoveStep();
        return;
    }
    // Joystick force lasts one tick, external force stays until changed; both push together.
    float forceX = joystickForceX + externalForceX;
    float forceY = joystickForceY + externalForceY;
    // A force that is not finite pushes nothing.
    if (!std::isfinite(forceX) || !std::isfinite(forceY))
    {
        forceX = 0.0f;
        forceY = 0.0f;
    }
    const float friction = scene->friction;

    // Friction decelerates by friction * kTimeStep along the direction of motion; if that would
    // reverse the motion the object stops. With friction 2 the step is 0.02 m/s, so a speed of
    // 0.015 m/s becomes 0.
    const float speed = std::sqrt(velocityX * velocityX + velocityY * velocityY);
    if (speed != 0.0f)
    {
        if (friction * kTimeStep >= speed)
        {
            velocityX = 0.0f;
            velocityY = 0.0f;
        }
        else
        {
            velocityX += kTimeStep * (-friction * velocityX / speed);
            velocityY += kTimeStep * (-friction * velocityY / speed);
        }
    }
    // Forces are integrated after friction, so a force applied from rest moves the object in the
    // same tick.
    if (std::sqrt(forceX * forceX + forceY * forceY) != 0.0f)
    {
        velocityX += kTimeStep * forceX;
        velocityY += kTimeStep * forceY;
    }
    // Forces that add up beyond single precision stop the object rather than lose it.
    if (!std::isfinite(velocityX) || !std::isfinite(velocityY))
    {
        velocityX = 0.0f;
        velocityY = 0.0f;
    }
    if (velocityX != 0.0f || velocityY != 0.0f)
    {
        // If SetPosition placed a coordinate anywhere but the target (a wall clamp or an override
        // that refused the move), that velocity component is reversed and scaled: 1 m/s into a
        // wall becomes -0.7 m/s.
        const float targetX = x + kTimeStep * velocityX;
        const float targetY = y + kTimeStep * velocityY;
        SetPosition(targetX, targetY);
        if (x != targetX)
            velocityX *= kBounce;
        if (y != targetY)
            velocityY *= kBounce;
    }
}

void TVirtualObject::Relayout()
{
    // Calls the base version explicitly, bypassing overrides, so the object is only re-clamped
    // into the new room size.
    TVirtualObject::SetPosition(x, y);
}

void TVirtualObject::AutoMoveStep()
{
    // With no pattern, or one that is not running, the object stands still.
    if (pattern != nullptr && pattern->IsRunning())
        PatternStep();
    else
    {
        velocityX = 0.0f;
        velocityY = 0.0f;
    }
}

void TVirtualObject::PatternStep()
{
    const float oldX = x;
    const float oldY = y;
    const point2D next = pattern->Step();
    SetPosition(next.x, next.y);
    // Velocity is taken from the move actually made after clamping, not from the pattern's point.
    velocityX = (x - oldX) / kTimeStep;
    velocityY = (y - oldY) / kTimeStep;
}

void TVirtualObject::SetColour(TColor value)
{
    colour = value;
    // Unpacks red from the low byte, as Compose packs it.
    const float r = static_cast<float>(value & 0xFF) / 255.0f;
    const float g = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
    const Yuv own = ToYuv(r, g, b);
    // Shade keeps the object's own luminance but at most 0.5; highlight and dark use fixed
    // luminances 0.75 and 0.125 with the same chroma.
    shadeColour = Compose(own, std::min(own.y, 0.5f));
    highlightColour = Compose(own, 0.75f);
    darkColour = Compose(own, 0.125f);
    // The inverse colours use the chroma of the RGB complement.
    const Yuv complement = ToYuv(1.0f - r, 1.0f - g, 1.0f - b);
    inverseShadeColour = Compose(complement, std::min(complement.y, 0.5f));
    inverseHighlightColour = Compose(complement, 0.75f);
}

void TVirtualObject::SetAutoMove(TAutoMove *value)
{
    pattern = value;
    state = pattern != nullptr ? WithPattern : Idle;
    // Redrawn in full because the pattern's path is drawn into the room bitmap.
    scene->fullRedraw = true;
}

void TVirtualObject::SetForce(float fx, float fy)
{
    joystickForceX = fx;
    joystickForceY = fy;
}

void TVirtualObject::AddForce(float fx, float fy)
{
    // Several joysticks in one tick add up; the scene clears the sum after the tick.
    joystickForceX += fx;
    joystickForceY += fy;
}

void TVirtualObject::CopyForPaint()
{
    // Taken under the scene lock so painting on the GUI thread reads a consistent state.
    look.x = x;
    look.y = y;
    look.grabRadius = grabRadius;
    look.state = state;
}

void TVirtualObject::SaveBox(const QImage &picture, const PixelBox &box)
{
    // Pixels beyond the picture come back as 0 and are clipped again when restored.
    background = box.side > 0 ? picture.copy(box.left, box.top, box.side, box.side) : QImage();
    // The dirty box spans both squares: saved {10, 10, 20} and new {14, 12, 20} give left 10, top
    // 10, side max(2, 4) + 20 = 24, covering 10..34, which holds both 10..30 and 14..34.
    dirtyBox.left = std::min(savedBox.left, box.left);
    dirtyBox.top = std::min(savedBox.top, box.top);
    dirtyBox.side = std::max(std::abs(savedBox.top - box.top), std::abs(savedBox.left - box.left)) +
                    std::max(savedBox.side, box.side);
    // The new square replaces the old, so the next RestoreBackground puts back these pixels at
    // this place.
    savedBox = box;
}

void TVirtualObject::RestoreBackground(QPainter &painter) const
{
    // A zero-sized square saved no pixels, so nothing is restored.
    if (!background.isNull())
        painter.drawImage(savedBox.left, savedBox.top, background);
}
