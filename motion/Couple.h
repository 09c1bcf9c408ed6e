#pragma once

#include <cstdint>

class TQORKnob;

// The quantity of a source a coupling follows; the position of the spatial effects windows'
// coupling knobs: 0 off, 1 azimuth, 2 distance, 3 speed.
using CouplingKind = std::uint8_t;

// A coupling: one effect or equaliser knob follows one quantity of a sound source. The quantity
// is folded or clamped into the source range, mapped linearly or exponentially onto the target
// range and set as the knob's value, so that the knob's own change carries it to the unit.
//
// The source range is stored divided by the scale given to Set (the room's diagonal for a
// distance), and acts multiplied by the scale of the last Set or Get. A logarithmic mapping needs
// both target bounds above 0; otherwise it maps linearly. Apply never hands the knob a value that
// is not finite. GUI thread only.
class Couple
{
public:
    // The knob is not owned.
    explicit Couple(TQORKnob *targetKnob);
    virtual ~Couple() = default;
    Couple(const Couple &) = delete;
    Couple &operator=(const Couple &) = delete;

    // Virtual operations, in slot order.

    // The slope, offset, fold and value map from the stored settings.
    virtual void Prepare() = 0;
    // The effective source range from the stored one and the scale.
    virtual void UpdateParamRange() = 0;
    // Sets the target knob to the value of the source quantity x.
    virtual void Apply(float x);
    // The knob becomes inactive while the coupling drives it, and active again.
    virtual void Capture();
    virtual void Release();
    virtual void Set(float minValue, float maxValue, float minParam, float maxParam, bool isLin, bool isAsc,
                     float scale);
    // The stored settings with the source range times scale; the coupling then acts on that scale.
    virtual void Get(float &minValue, float &maxValue, float &minParam, float &maxParam, bool &isLin,
                     bool &isAsc, float scale);
    virtual CouplingKind Kind() const = 0;

    bool IsInitialised() const { return initialised; }
    TQORKnob *Target() const { return targetKnob; }
    // The target value of the source quantity x (folded or clamped, then mapped).
    float Map(float x) const;

    // The stored settings as they are, without re-basing (what the settings keep).
    float StoredMinValue() const { return minValue; }
    float StoredMaxValue() const { return maxValue; }
    float StoredMinParam() const { return minParam; }
    float StoredMaxParam() const { return maxParam; }
    bool StoredIsLin() const { return isLin; }
    bool StoredIsAsc() const { return isAsc; }
    float GetScale() const { return scale; }
    float RangeMin() const { return rangeMin; }
    float RangeMax() const { return rangeMax; }

    // 1/pi as the mappings hold it.
    static constexpr double kInversePi = 0.3183098861837907;

protected:
    enum class Fold : std::uint8_t
    {
        Clamp,
        Inside,
        WrapAbove,
        WrapBelow,
    };

    // Whether a logarithmic mapping has a value: both target bounds above 0.
    bool LogarithmicPossible() const;
    float Folded(float x) const;

    TQORKnob *targetKnob;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float minParam = 0.0f;
    float maxParam = 0.0f;
    bool isLin = true;
    bool isAsc = true;
    float slope = 0.0f;
    float offset = 0.0f;
    bool initialised = false;
    Fold fold = Fold::Clamp;
    bool exponential = false; // the value map: e^(slope x + offset) rather than slope x + offset
    float scale = 1.0f;
    float rangeMin = 0.0f;
    float rangeMax = 0.0f;
};
