#pragma once

#include <atomic>

// The couplings of one spatial effects window: they make the window's effect and equaliser knobs
// follow the azimuth, distance or speed of its source.
//
// Stand-in: only the state that the scene tick hands over (three independent floats, written
// without a lock on the scene timer thread). The coupling thread and its couplings come with the
// motion control work.
class CoupleSet
{
public:
    // azimuth: radians, straight ahead pi/2, in (-pi, pi]; distance: metres; speed: metres per
    // 250 ms.
    void SetSourceState(float azimuth, float distance, float speed);

    float GetAzimuth() const { return azimuth.load(std::memory_order_relaxed); }
    float GetDistance() const { return distance.load(std::memory_order_relaxed); }
    float GetSpeed() const { return speed.load(std::memory_order_relaxed); }

private:
    std::atomic<float> azimuth{0.0f};
    std::atomic<float> distance{0.0f};
    std::atomic<float> speed{0.0f};
};
