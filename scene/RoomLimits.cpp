/*
 * Clamps room sides to 1 to 30 m and tells whether a room would be built unchanged.
 */
#include "scene/RoomLimits.h"

#include "scene/room2D.h"

#include <algorithm>

float RoomLimits::ClampSide(float metres)
{
    return std::clamp(metres, MinSide, MaxSide);
}

bool RoomLimits::BuiltAsGiven(float length, float width, float height,
                              const std::array<float, 4> &coefficients)
{
    // The exact float comparison is true only when clamping left the side untouched.
    return room2D::Buildable(length, width, height, coefficients) && ClampSide(length) == length &&
           ClampSide(width) == width;
}
