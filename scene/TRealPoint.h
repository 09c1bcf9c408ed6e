#pragma once

#include "scene/point2D.h"

class QPainter;
class TRealRoom;

// An editable point of the real room (a loudspeaker or the sweet spot): it measures in metres,
// decides whether the mouse hits it, draws itself into the room's composed image and moves by its
// own drag rules. None of its operations redraws; the room composes and shows afterwards.
class TRealPoint : public point2D
{
public:
    explicit TRealPoint(TRealRoom &owner) : room(owner) {}
    virtual ~TRealPoint() = default;
    TRealPoint(const TRealPoint &) = delete;
    TRealPoint &operator=(const TRealPoint &) = delete;

    virtual float DistanceTo(float px, float py) const;
    // Ten pixels of the view, but at least 10 cm.
    virtual bool HitTest(float px, float py);
    virtual void Draw(QPainter &painter) = 0;
    virtual void Drag(float px, float py) = 0;
    // The mouse went down on the point at (px, py) metres.
    virtual void BeginDrag(float px, float py) = 0;

    TRealRoom &room;
};
