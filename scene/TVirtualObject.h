#pragma once

#include "scene/point2D.h"

#include <QImage>
#include <cstdint>
#include <string>

class QPainter;
class TAutoMove;
class TVirtualRoom;

// A colour with red in the low byte, green in the next and blue in the next (0x0000FF is red).
using TColor = std::int32_t;

// A square of the room picture: left, top and side in pixels.
struct PixelBox
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t side = 0;

    bool operator==(const PixelBox &) const = default;
};

// A drawable, draggable object of the scene (a source, the listener or the stereo handle): a
// position in room coordinates, a grab radius that is also its clearance from the walls, colours
// derived from one colour, a small motion physics, an optional movement pattern, and mouse
// dragging and hit testing. The position is the virtual base point2D, so the listener's
// geometry and its object part share one point.
//
// Objects hold no lock: every change of position, heading, radius, forces, selection or pattern
// runs under the scene lock. The picture is drawn on the GUI thread from a copy that
// CopyForPaint takes under the scene lock; each object saves the pixels under its square before
// it paints, and puts them back before it is painted again elsewhere.
class TVirtualObject : public virtual point2D
{
public:
    // What the object's square on the picture is drawn as.
    enum State : std::uint8_t
    {
        Idle = 1,
        Selected = 2,    // the object last grabbed, drawn highlighted
        WithPattern = 3, // a movement pattern is attached (drawn as idle)
    };

    TVirtualObject(TVirtualRoom *scene, float grabRadius);
    // Never deletes an attached pattern: the auto-move window owns every pattern.
    virtual ~TVirtualObject() = default;
    TVirtualObject(const TVirtualObject &) = delete;
    TVirtualObject &operator=(const TVirtualObject &) = delete;

    // Virtual operations, in slot order.

    // Clamps the point into the room, kept grabRadius clear of the walls, and assigns it.
    virtual void SetPosition(float px, float py);
    // Follows the mouse (window pixels) during a drag.
    virtual void DragTo(int px, int py);
    // Whether the mouse point (window pixels) is on the object; the distance to it, when asked.
    virtual bool HitTest(int px, int py, float *hitDistance);
    // Starts a drag at the mouse point: the object becomes the scene's dragged and selected one.
    virtual void BeginDrag(int px, int py);
    // One physics step of the scene tick: forces, friction, wall bounce, or the pattern's step.
    virtual void MotionStep();
    // Re-applies the position after a room or field-model change.
    virtual void Relayout();
    virtual std::string GetName() const = 0;
    // One step along the attached pattern.
    virtual void AutoMoveStep();

    // Drawing (GUI thread).

    // Under the scene lock: copies what SaveBackground and Paint read of the object.
    virtual void CopyForPaint();
    // Saves the picture's pixels under the object's new square; the dirty box becomes the square
    // that covers the old square and the new one.
    virtual void SaveBackground(const QImage &picture) = 0;
    // Draws the object inside its saved square.
    virtual void Paint(QPainter &painter) const = 0;
    // Puts the saved pixels back where they were taken.
    void RestoreBackground(QPainter &painter) const;
    const PixelBox &GetSavedBox() const { return savedBox; }
    const PixelBox &GetDirtyBox() const { return dirtyBox; }

    // Stores the colour and derives the shade, highlight, inverse and dark colours from it.
    void SetColour(TColor value);
    TColor GetColour() const { return colour; }
    TColor GetShadeColour() const { return shadeColour; }
    TColor GetHighlightColour() const { return highlightColour; }
    TColor GetInverseShadeColour() const { return inverseShadeColour; }
    TColor GetInverseHighlightColour() const { return inverseHighlightColour; }
    TColor GetDarkColour() const { return darkColour; }

    // SetPosition(x + dx, y + dy) through the virtual slot (the arrow keys).
    void MoveBy(float dx, float dy);
    // Ends a drag: the grab offset and the scene's dragged object are cleared.
    void EndDrag();
    // Makes this the scene's selected object; the previous one becomes idle.
    void Select();

    // Attaches a movement pattern (null detaches); never takes ownership.
    void SetAutoMove(TAutoMove *pattern);
    TAutoMove *GetAutoMove() const { return pattern; }
    // The joystick force of this tick (m/s^2); the scene step clears it after every tick.
    void SetForce(float fx, float fy);
    void AddForce(float fx, float fy);
    // The MIDI force components (m/s^2); they stay until changed.
    void SetExternalForceX(float fx) { externalForceX = fx; }
    void SetExternalForceY(float fy) { externalForceY = fy; }
    float GetExternalForceX() const { return externalForceX; }
    float GetExternalForceY() const { return externalForceY; }

    float GetGrabRadius() const { return grabRadius; }
    std::uint8_t GetState() const { return state; }
    std::uint8_t GetCursorKind() const { return cursorKind; }
    bool IsMoved() const { return moved; }
    bool IsRecorded() const { return recordFlag; }
    float GetVelocityX() const { return velocityX; }
    float GetVelocityY() const { return velocityY; }
    const point2D &GetSpeedReference() const { return speedReference; }

    // The time one motion step advances, seconds.
    static constexpr float kTimeStep = 0.01f;
    // The share of its speed an object keeps, reversed, when a wall stops it.
    static constexpr float kBounce = -0.7f;

protected:
    friend class TVirtualRoom;

    // The mouse point in metres.
    point2D MousePoint(int px, int py) const;
    // The base step along a running pattern: placed at its next point, velocity from the move.
    void PatternStep();
    // Takes the square's pixels from the picture and keeps the dirty box.
    void SaveBox(const QImage &picture, const PixelBox &box);

    // What painting reads of the object, copied under the scene lock.
    struct Look
    {
        float x = 0.0f;
        float y = 0.0f;
        float grabRadius = 0.0f;
        std::uint8_t state = Idle;
    };

    TAutoMove *pattern = nullptr;
    float joystickForceX = 0.0f;
    float joystickForceY = 0.0f;
    float externalForceX = 0.0f;
    float externalForceY = 0.0f;
    float grabOffsetX = 0.0f;
    float grabOffsetY = 0.0f;
    TVirtualRoom *scene;
    float grabRadius;
    std::uint8_t state = Idle;
    TColor colour = 0;
    TColor shadeColour = 0;
    TColor highlightColour = 0;
    TColor inverseShadeColour = 0;
    TColor inverseHighlightColour = 0;
    TColor darkColour = 0;
    point2D speedReference;
    bool recordFlag = false;
    bool moved = false;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    std::uint8_t cursorKind = 0;

    // GUI thread only.
    Look look;
    QImage background;
    PixelBox savedBox;
    PixelBox dirtyBox;
};
