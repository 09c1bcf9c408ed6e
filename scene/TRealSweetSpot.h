#pragma once

#include "scene/TRealPoint.h"

#include <QPoint>
#include <array>
#include <cstdint>

// The listening position of the real room: its centre, the radius of the listening circle and
// the direction the listener faces. A drag moves the centre, the ring (radius, and with bound
// loudspeakers the whole arrangement) or the rotation handle at the arrowhead's tip.
class TRealSweetSpot : public TRealPoint
{
public:
    enum DragPart : std::uint8_t
    {
        Move = 0,
        Ring = 1,
        Handle = 2,
    };

    explicit TRealSweetSpot(TRealRoom &owner) : TRealPoint(owner) {}

    // Hits the handle, the ring or the centre, in that order, and chooses dragPart; a miss leaves
    // it as it was. The automatic sweet spot of a Fixed setup cannot be moved by hand.
    bool HitTest(float px, float py) override;
    // The arrowhead (and its handle, ring and the loudspeakers' sectors, by setup type).
    void Draw(QPainter &painter) override;
    void Drag(float px, float py) override;
    void BeginDrag(float px, float py) override;

    // The arrowhead's corners for the current position, scale and azimuth: centre, back-left,
    // tip (the rotation handle), back-right, in pixels of the view.
    void UpdateArrowhead();

    std::uint8_t dragPart = Move;
    float radius = 0.5f;
    float handleSize = 0.2f;
    std::array<QPoint, 4> arrowhead{};
    float azimuth = 1.5707964f; // pi/2: facing +y

private:
    void DragCentre(float px, float py);
    void DragRing(float px, float py);
    void DragHandle(float px, float py);
};
