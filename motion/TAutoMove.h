#pragma once

#include "motion/TMove.h"
#include "scene/point2D.h"

#include <cstdint>
#include <functional>

class QPainter;

// A movement pattern: a parametric path with a phase t, attached to one scene object, which the
// scene steps every 25 ms tick. The shapes implement PositionAt, HitTest and Drag.
//
// Stand-in: only what the scene calls (Step, GetSpin, the speed and direction that make the step,
// the mouse operations it forwards and the drawing of the path). Initialisation, fitting, the
// drawing itself and the four shapes come with the motion control work.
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

    // When running, advances the phase by direction x speed; returns the point of the path at the
    // (new) phase.
    point2D Step() override;
    float AddSpin(float x) override { return x + spin; }

    void SetSpeed(float value);
    void SetDirection(std::int32_t value);
    void SetSpin(float value) { spin = value; }
    // The listener's heading change per tick, radians.
    float GetSpin() const { return spin; }
    float GetPhase() const { return t; }

    // The point of the path at phase t, metres.
    virtual point2D PositionAt(float phase) const = 0;
    // Whether the mouse lies on one of the pattern's handles; remembers the drag mode for the
    // following drag and sets the cursor kind (1 move the centre, 2 resize, 3 rotate, 4 draw).
    // distance, when given, receives the distance to the nearest handle.
    virtual bool HitTest(point2D position, float grabRadius, point2D mouse, float scale,
                         std::uint8_t &cursorKind, float *distance) = 0;
    // Applies the remembered drag mode to the path; returns where the object is to be placed.
    virtual point2D Drag(point2D position, point2D mouse, float scale) = 0;

    // Draws the path, its rotation handle and its centre marker on the scene's room picture;
    // toPixelX and toPixelY turn metres into its pixels, scale is pixels per metre. Stand-in: the
    // shapes draw themselves with the motion control work; until then a pattern draws nothing.
    virtual void Draw(QPainter &canvas, const std::function<int(float)> &toPixelX,
                      const std::function<int(float)> &toPixelY, float scale, std::int32_t pathColour,
                      std::int32_t roomColour) const;

    // At mouse-down after a hit: the centre drag keeps the centre's offset from the mouse; the
    // new-shape drag starts from rotation 0 and phase 0.
    void BeginDrag(point2D mouse);

protected:
    point2D centre;
    float a = 1.0f;
    float b = 1.0f;
    float rotation = 0.0f;
    float speed = 0.0f;
    std::int32_t direction = 1;
    float spin = 0.0f;
    float step = 0.0f; // always direction * speed
    float t = 0.0f;    // never wrapped
    DragMode dragMode = NoDrag;
    float dragOffsetX = 0.0f;
    float dragOffsetY = 0.0f;
};
