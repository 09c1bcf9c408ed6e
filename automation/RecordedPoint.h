#pragma once

#include "scene/point2D.h"

// One 25 ms sample of the scene's geometry: where the two sources and the listener stand and where
// the listener faces. Fourteen floats, copied freely by value.
struct RecordedPoint
{
    point2D source1;
    point2D source2;
    point2D listener;
    float listenerAzimuth = 0.0f;   // heading in radians; pi/2 faces +y
    float listenerReference = 0.0f; // listening radius in metres

    // True when source 1 (source 2) stands at the same x and y in both points.
    bool Source1Equals(const RecordedPoint &other) const;
    bool Source2Equals(const RecordedPoint &other) const;
    // True when the listener stands at the same x and y and has the same azimuth and reference.
    bool ListenerEquals(const RecordedPoint &other) const;
};
