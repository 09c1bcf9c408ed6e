#include "motion/CoupleSet.h"

void CoupleSet::SetSourceState(float newAzimuth, float newDistance, float newSpeed)
{
    azimuth.store(newAzimuth, std::memory_order_relaxed);
    distance.store(newDistance, std::memory_order_relaxed);
    speed.store(newSpeed, std::memory_order_relaxed);
}
