#include "automation/RecordedPoint.h"

#include <cmath>

namespace
{

// Positions are equal when their distance, computed in single precision, is exactly zero: only
// differences so small that their squares vanish in a float count as no difference.
bool SamePosition(const point2D &a, const point2D &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float squared = dx * dx + dy * dy;
    return std::sqrt(squared) == 0.0f;
}

} // namespace

bool RecordedPoint::Source1Equals(const RecordedPoint &other) const
{
    return SamePosition(source1, other.source1);
}

bool RecordedPoint::Source2Equals(const RecordedPoint &other) const
{
    return SamePosition(source2, other.source2);
}

bool RecordedPoint::ListenerEquals(const RecordedPoint &other) const
{
    return SamePosition(listener, other.listener) && listenerAzimuth == other.listenerAzimuth &&
           listenerReference == other.listenerReference;
}
