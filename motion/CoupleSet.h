#pragma once

#include <array>
#include <atomic>
#include <memory>

class Couple;
class QTimer;

// The active couplings of one spatial effects window (up to three, one per parameter row of its
// chosen effect) and the state of its source. The scene tick writes the source's azimuth, distance
// and speed (three independent floats, no lock, only while the set is attached to the source);
// every 40 ms a timer on the GUI thread applies each coupling to its knob.
//
// Everything but SetSourceState runs on the GUI thread. The set owns no coupling.
class CoupleSet
{
public:
    static constexpr int PeriodMs = 40;

    // Starts applying at once when the program has an event loop.
    CoupleSet();
    ~CoupleSet();
    CoupleSet(const CoupleSet &) = delete;
    CoupleSet &operator=(const CoupleSet &) = delete;

    void SetCouple(Couple *couple, int slot);
    Couple *GetCouple(int slot) const;
    // Releases every coupling in a slot (its knob becomes active again) and empties the slots.
    void Clear();

    // azimuth: radians, straight ahead pi/2, in (-pi, pi]; distance: metres; speed: metres per
    // 250 ms.
    void SetSourceState(float azimuth, float distance, float speed);
    float GetAzimuth() const { return azimuth.load(std::memory_order_relaxed); }
    float GetDistance() const { return distance.load(std::memory_order_relaxed); }
    float GetSpeed() const { return speed.load(std::memory_order_relaxed); }

    // One pass: each coupling of slots 0, 1, 2 gets the quantity of its kind.
    void ApplyAll();
    // Ends the periodic passes for good (at program end, before the target knobs go).
    void Stop();
    bool IsRunning() const;
    // The timer of the passes; none without an event loop.
    QTimer *Timer() const { return timer.get(); }

private:
    std::atomic<float> azimuth{0.0f};
    std::atomic<float> distance{0.0f};
    std::atomic<float> speed{0.0f};
    std::array<Couple *, 3> couples{};
    std::unique_ptr<QTimer> timer;
};
