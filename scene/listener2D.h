#pragma once

#include "scene/point2D.h"

// A listener's geometry. The position is a virtual base, so a scene object that is also a
// listener has one position that the listener transform reads and dragging changes.
struct listener2D : virtual public point2D
{
    float heading = 0.0f; // direction the listener faces, radians; pi/2 faces +y
    float radius = 0.0f;  // listening radius, metres: no distance attenuation and the near-field
                          // spread inside it

    listener2D() = default;
    listener2D(float px, float py, float facing, float listeningRadius)
        : point2D(px, py), heading(facing), radius(listeningRadius)
    {
    }
};
