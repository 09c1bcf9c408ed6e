/*
 * Holds what every movement pattern shares. Create makes a shape, and Init stores its parameters
 * and places its centre so the path passes through the object's position at phase t. step is
 * recomputed whenever direction or speed changes, and Bounded keeps every stored size and
 * coordinate finite. Mouse handling comes in three stages: a shape's HitTest goes through
 * HitHandles, which sets dragMode; BeginDrag then records the offsets; and each Drag finally
 * applies the mode, with DragShared covering the centre drag and rotation.
 */
#include "motion/TAutoMove.h"

#include "motion/AutoMoveGeometry.h"
#include "motion/TAutoMoveCardioid.h"
#include "motion/TAutoMoveElipse.h"
#include "motion/TAutoMovePlanetary.h"
#include "motion/TAutoMoveSpiral.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Kinds 4 to 255 give no pattern.
std::unique_ptr<TAutoMove> TAutoMove::Create(AutoMoveKind kind)
{
    switch (kind)
    {
    case AutoMoveKinds::Elipse:
        return std::make_unique<TAutoMoveElipse>();
    case AutoMoveKinds::Planetary:
        return std::make_unique<TAutoMovePlanetary>();
    case AutoMoveKinds::Spiral:
        return std::make_unique<TAutoMoveSpiral>();
    case AutoMoveKinds::Cardioid:
        return std::make_unique<TAutoMoveCardioid>();
    default:
        return nullptr;
    }
}

void TAutoMove::Init(point2D position, float newA, float newB, float newRotation, float newSpeed,
                     std::int32_t newDirection, float newSpin, double newT, std::int32_t newOrder,
                     float scale)
{
    centre.Set(0.0f, 0.0f);
    // For example, a = 50 with scale 100 stores 0.5, and GetParams(100) gives back 50.
    a = Bounded(static_cast<double>(newA) / scale);
    b = Bounded(static_cast<double>(newB) / scale);
    rotation = newRotation;
    speed = newSpeed;
    direction = newDirection;
    spin = newSpin;
    t = newT;
    // An order of 15 becomes 10, and -2 becomes 0.
    order = std::clamp(newOrder, 0, kMaxOrder);
    // For example, direction -1 and speed 0.02 give a step of -0.02 per Step.
    step = Bounded(static_cast<double>(direction) * speed);
    PlaceThrough(position);
}

void TAutoMove::Init(point2D position, const AutoMoveParams &params, float scale)
{
    Init(position, params.a, params.b, params.rotation, params.speed, params.direction, params.spin, params.t,
         params.order, scale);
}

AutoMoveParams TAutoMove::GetParams(float scale) const
{
    AutoMoveParams params;
    params.a = Bounded(static_cast<double>(a) * scale);
    params.b = Bounded(static_cast<double>(b) * scale);
    params.rotation = rotation;
    params.speed = speed;
    params.direction = direction;
    params.spin = spin;
    params.t = t;
    params.order = order;
    params.kind = kind;
    return params;
}

void TAutoMove::PlaceThrough(point2D p)
{
    // Place adds the centre to a rotated offset, so shifting the centre by p - q puts the point at
    // phase t on p. For example, centre (0,0), q = (1,0) and p = (3,2) move the centre to (2,2).
    const point2D q = PositionAt(t);
    SetCentre(static_cast<double>(centre.x) + (static_cast<double>(p.x) - q.x),
              static_cast<double>(centre.y) + (static_cast<double>(p.y) - q.y));
}

void TAutoMove::SetDirection(std::int32_t value)
{
    direction = value;
    step = Bounded(static_cast<double>(direction) * speed);
}

void TAutoMove::SetSpeed(float value)
{
    speed = value;
    step = Bounded(static_cast<double>(direction) * speed);
}

void TAutoMove::SetOrder(std::int32_t value)
{
    // The position is read before the order changes, so that Fit lays the new path through the
    // same point.
    const point2D p = PositionAt(t);
    order = std::clamp(value, 0, kMaxOrder);
    // Fit gets scale 1 here, so the rotation handle ends up kArmPx units from the centre until a
    // later Fit at the view's scale.
    Fit(p, 1.0f);
}

void TAutoMove::BeginDrag(point2D mouse)
{
    // The offsets are cleared first, so that modes other than MoveCentre never carry offsets from
    // an earlier drag.
    dragOffsetX = 0.0f;
    dragOffsetY = 0.0f;
    if (dragMode == MoveCentre)
    {
        dragOffsetX = centre.x - mouse.x;
        dragOffsetY = centre.y - mouse.y;
    }
    else if (dragMode == DrawShape)
    {
        rotation = 0.0f;
        t = 0.0;
    }
}

point2D TAutoMove::Step()
{
    // t is never wrapped. A stopped pattern still returns its point at the current phase.
    if (running)
        t += step;
    return PositionAt(t);
}

point2D TAutoMove::Place(double u, double v) const
{
    // A non-finite offset, or a result that overflows float, falls back to the centre. With
    // rotation pi/2, the offset (1,0) lands at the centre plus (0,1).
    if (!std::isfinite(u) || !std::isfinite(v))
        return centre;
    const double r = rotation;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const point2D p(static_cast<float>(centre.x + (u * c - v * s)),
                    static_cast<float>(centre.y + (u * s + v * c)));
    return std::isfinite(p.x) && std::isfinite(p.y) ? p : centre;
}

void TAutoMove::FitWithHandle(point2D p, float scale, double extra)
{
    PlaceThrough(p);
    // At 100 pixels per metre the arm is 0.5 metres. A scale of 0 gives an infinite arm, which
    // leaves the handle where it was.
    const double arm = static_cast<double>(kArmPx) / scale;
    if (std::isfinite(arm))
        handle = AutoMoveGeometry::Polar(centre, arm, AutoMoveGeometry::WrapAngle(rotation + extra));
}

point2D TAutoMove::DragShared(point2D objectPosition, point2D mouse, float scale)
{
    if (dragMode == MoveCentre)
    {
        // The path moves with the mouse, and the returned point at the unchanged phase moves the
        // object along with it.
        SetCentre(static_cast<double>(mouse.x) + dragOffsetX, static_cast<double>(mouse.y) + dragOffsetY);
        return PositionAt(t);
    }
    if (dragMode == Rotate)
    {
        const float towardsMouse = point2D(mouse.x - objectPosition.x, mouse.y - objectPosition.y).angle;
        const float towardsHandle = point2D(handle.x - objectPosition.x, handle.y - objectPosition.y).angle;
        // The rotation turns by the angle between object-to-handle and object-to-mouse. For
        // example, a handle at angle 0 and the mouse at pi/2 add pi/2. Fit then re-places the path
        // so the object stays put.
        rotation = WrapAngle(rotation + towardsMouse - towardsHandle);
        Fit(objectPosition, scale);
    }
    return objectPosition;
}

float TAutoMove::NewShapeRadius(point2D objectPosition, point2D mouse)
{
    // For example, an object at (0,0) and the mouse at (4,0) put the centre at (2,0), and the
    // function returns 2.
    SetCentre((static_cast<double>(objectPosition.x) + mouse.x) * 0.5,
              (static_cast<double>(objectPosition.y) + mouse.y) * 0.5);
    return Bounded(static_cast<double>(Distance(mouse, objectPosition)) * 0.5);
}

bool TAutoMove::HitHandles(float toA, float toB, point2D objectPosition, float objectRadius, point2D mouse,
                           float scale, std::uint8_t &hitKind, float *distance)
{
    const float toCentre = Distance(mouse, centre);
    const float toHandle = Distance(mouse, handle);
    const float toObject = Distance(mouse, objectPosition);
    if (distance != nullptr)
        *distance = std::min({toObject, toHandle, toCentre, toB, toA});
    const struct
    {
        bool holds;
        std::uint8_t kind;
        DragMode mode;
    } rules[] = {
        {toA < kSizeHandlePx / scale, 2, ResizeA},     {toB < kSizeHandlePx / scale, 2, ResizeB},
        {toCentre < kCentrePx / scale, 1, MoveCentre}, {toHandle < kRotationHandlePx / scale, 3, Rotate},
        {toObject < objectRadius, 4, DrawShape},
    };
    for (const auto &rule : rules)
        if (rule.holds)
        {
            hitKind = rule.kind;
            dragMode = rule.mode;
            return true;
        }
    // On a miss, dragMode and hitKind are left as they were.
    return false;
}

float TAutoMove::Halfway(float from, float to)
{
    // From 2 towards 4 gives 3.
    return Bounded(from + (static_cast<double>(to) - from) * 0.5);
}

float TAutoMove::Bounded(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    // NaN becomes 0, and an infinity or an out-of-range value becomes the largest float of its
    // sign.
    if (std::isnan(value))
        return 0.0f;
    return static_cast<float>(std::clamp(value, -largest, largest));
}

void TAutoMove::SetCentre(double x, double y)
{
    centre.Set(Bounded(x), Bounded(y));
}
