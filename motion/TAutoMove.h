#pragma once

#include "motion/TMove.h"
#include "scene/point2D.h"

#include <cstdint>
#include <memory>

// The shape of a movement pattern; the value of the settings and preset key "type".
using AutoMoveKind = std::uint8_t;
namespace AutoMoveKinds
{
constexpr AutoMoveKind Elipse = 0;
constexpr AutoMoveKind Planetary = 1;
constexpr AutoMoveKind Spiral = 2;
constexpr AutoMoveKind Cardioid = 3;
} // namespace AutoMoveKinds

// Everything that makes a pattern besides its place: what GetParams reads and Init takes.
struct AutoMoveParams
{
    float a = 0.1f;
    float b = 0.1f;
    float rotation = 0.0f;
    float speed = 0.0f;
    std::int32_t direction = 1;
    float spin = 0.0f;
    double t = 0.0;
    std::int32_t order = 1;
    AutoMoveKind kind = AutoMoveKinds::Elipse;

    // The Auto Move window's knobs: the speed 0 .. MaxSpeed in SpeedSteps steps, the listener's
    // spin -MaxSpin .. MaxSpin in SpinSteps steps (the knob turns the other way).
    static constexpr float MaxSpeed = 0.025f;
    static constexpr int SpeedSteps = 100;
    static constexpr float MaxSpin = 0.02f;
    static constexpr int SpinSteps = 50;
};

// A movement pattern: a parametric path with a phase t, attached to one scene object, which the
// scene steps every 25 ms tick. The four shapes implement Fit, PositionAt, Draw, HitTest and Drag.
//
// The phase and the angles taken from it are double, so that a pattern left running for days
// still advances evenly; positions are single precision. PositionAt is finite for all finite
// parameters. The classes take no lock: whoever changes, replaces, detaches or deletes a pattern
// attached to a scene object holds the scene lock.
class TAutoMove : public TMove
{
public:
    // What a mouse drag on the pattern changes.
    enum DragMode : std::uint8_t
    {
        ResizeA = 0,
        ResizeB = 1,
        MoveCentre = 2,
        Rotate = 3,
        DrawShape = 4,
        NoDrag = 255,
    };

    // A stopped pattern of the kind; none for a kind outside 0 to 3.
    static std::unique_ptr<TAutoMove> Create(AutoMoveKind kind);

    // Sets every parameter (a and b divided by scale, the order clamped to 0..10) and places the
    // path through position at phase t.
    void Init(point2D position, float a, float b, float rotation, float speed, std::int32_t direction,
              float spin, double t, std::int32_t order, float scale);
    void Init(point2D position, const AutoMoveParams &params, float scale);
    // a and b times scale, and the other parameters as they are.
    AutoMoveParams GetParams(float scale) const;
    // Moves the centre so that the path passes through p at the current phase.
    void PlaceThrough(point2D p);

    void SetDirection(std::int32_t value);
    void SetSpeed(float value);
    void SetSpin(float value) { spin = value; }
    float GetSpin() const { return spin; }
    // Takes the order (clamped to 0..10) and re-fits the path so that the object stays where it is.
    void SetOrder(std::int32_t value);
    // At mouse-down after a hit: the centre drag keeps the centre's offset from the mouse; the
    // new-shape drag starts from rotation 0 and phase 0.
    void BeginDrag(point2D mouse);

    // Virtual operations, in slot order (after Step, AddSpin and Draw).

    // When running, advances the phase by direction x speed; returns the point at the new phase.
    point2D Step() override;
    float AddSpin(float x) override { return x + spin; }
    // Re-places the path through p at the current phase and the rotation handle 50 pixels from the
    // centre for a view of `scale` pixels per metre.
    virtual void Fit(point2D p, float scale) = 0;
    // The point of the path at the phase, metres. The planetary and spiral shapes adjust a stored
    // field on the way, so it is not const.
    virtual point2D PositionAt(double phase) = 0;
    // Whether the mouse (metres) lies on a handle or on the object; on a hit sets the drag mode
    // and hitKind (1 centre, 2 size handle, 3 rotation handle, 4 the object). distance, when
    // given, receives the smallest distance to any tested point, hit or not.
    virtual bool HitTest(point2D objectPosition, float objectRadius, point2D mouse, float scale,
                         std::uint8_t &hitKind, float *distance) = 0;
    // Applies the drag mode for a mouse move; returns where the object is to be.
    virtual point2D Drag(point2D objectPosition, point2D mouse, float scale) = 0;

    AutoMoveKind GetKind() const { return kind; }
    point2D GetCentre() const { return centre; }
    point2D GetHandle() const { return handle; }
    float GetA() const { return a; }
    float GetB() const { return b; }
    float GetRotation() const { return rotation; }
    float GetSpeed() const { return speed; }
    std::int32_t GetDirection() const { return direction; }
    std::int32_t GetOrder() const { return order; }
    float GetStep() const { return step; }
    double GetPhase() const { return t; }
    DragMode GetDragMode() const { return dragMode; }

    static constexpr std::int32_t kMaxOrder = 10;
    // Pixel sizes of the handles: hit distances of a size handle, the centre and the rotation
    // handle, the rotation handle's arm.
    static constexpr float kSizeHandlePx = 3.0f;
    static constexpr float kCentrePx = 6.0f;
    static constexpr float kRotationHandlePx = 4.0f;
    static constexpr float kArmPx = 50.0f;

protected:
    explicit TAutoMove(AutoMoveKind kind) : kind(kind) {}

    // centre + the local offset (u, v) turned by the rotation.
    point2D Place(double u, double v) const;
    // Fit with the rotation handle in direction rotation + extra.
    void FitWithHandle(point2D p, float scale, double extra);
    // The drag modes every shape shares: the centre drag (the object moves with its path) and the
    // rotation about the object; any other mode leaves everything as it is.
    point2D DragShared(point2D objectPosition, point2D mouse, float scale);
    // A new shape's start: the centre midway between the object and the mouse; returns half their
    // distance.
    float NewShapeRadius(point2D objectPosition, point2D mouse);
    // The hit test of every shape: the a and b handles at the given distances from the mouse, then
    // the centre, the rotation handle and the object, each against its threshold; the first that
    // holds sets the drag mode and the hit kind.
    bool HitHandles(float toA, float toB, point2D objectPosition, float objectRadius, point2D mouse,
                    float scale, std::uint8_t &hitKind, float *distance);
    // A size moved halfway towards the mouse's distance.
    static float Halfway(float from, float to);
    // A size or coordinate kept within single precision: beyond it the largest float of its sign,
    // no value 0. Nothing a pattern stores (and a slot writes) is ever infinite or NaN.
    static float Bounded(double value);
    // The centre, bounded.
    void SetCentre(double x, double y);
    static float Distance(point2D p, point2D q) { return point2D(p.x - q.x, p.y - q.y).distance; }

    point2D centre;
    point2D handle;
    float a = 1.0f;
    float b = 1.0f;
    float rotation = 0.0f;
    float speed = 0.0f;
    std::int32_t direction = 1;
    float spin = 0.0f;
    AutoMoveKind kind;
    std::int32_t order = 0;
    float step = 0.0f; // always direction * speed
    double t = 0.0;    // never wrapped
    DragMode dragMode = NoDrag;
    float dragOffsetX = 0.0f;
    float dragOffsetY = 0.0f;
};
