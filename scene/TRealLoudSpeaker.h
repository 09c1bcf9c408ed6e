#pragma once

#include "scene/TRealPoint.h"

// A loudspeaker of the real room: its number (1 to 6, also the unit output it feeds), whether it
// takes part in panning, and its reference position, the centre of its sector in Custom setups.
class TRealLoudSpeaker : public TRealPoint
{
public:
    TRealLoudSpeaker(int number, TRealRoom &owner) : TRealPoint(owner), number(number) {}

    // A green (active) or grey (inactive) circle with the number.
    void Draw(QPainter &painter) override;
    // Moves within the room's rules; in ITU 5.1 an active loudspeaker moves the sweet spot (and
    // the arrangement) instead. An automatic sweet spot follows.
    void Drag(float px, float py) override;
    void BeginDrag(float px, float py) override;

    const int number;
    bool active = true;
    point2D reference;
};
