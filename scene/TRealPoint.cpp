/*
 * Gives the Euclidean distance in metres and a hit test against the larger of 10 view pixels and
 * 0.1 m.
 */
#include "scene/TRealPoint.h"

#include "scene/TRealRoom.h"

#include <algorithm>
#include <cmath>

float TRealPoint::DistanceTo(float px, float py) const
{
    const float dx = x - px;
    const float dy = y - py;
    return std::sqrt(dx * dx + dy * dy);
}

bool TRealPoint::HitTest(float px, float py)
{
    return DistanceTo(px, py) < std::max(10.0f / room.scale, 0.1f);
}
