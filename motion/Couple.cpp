/*
 * Base behaviour of the couplings. Set stores the target and source settings, dividing the source
 * bounds by the scale, and calls the subclass's Prepare. Get reports the settings back times a new
 * scale and prepares again with that scale. Apply maps a quantity through Folded, then through the
 * slope, offset, fold and exponential flag that Prepare left, and sets the knob. Capture and
 * Release switch the knob's activity.
 */
#include "motion/Couple.h"

#include "widgets/TQORKnob.h"

#include <cmath>
#include <numbers>

Couple::Couple(TQORKnob *targetKnob) : targetKnob(targetKnob) {}

void Couple::Apply(float x)
{
    const float value = Map(x);
    // A NaN or infinite result, such as an exponential map that overflows float, leaves the knob
    // at its last value.
    if (targetKnob != nullptr && std::isfinite(value))
        targetKnob->SetValue(value);
}

void Couple::Capture()
{
    if (targetKnob != nullptr)
        targetKnob->SetActive(false);
}

void Couple::Release()
{
    if (targetKnob != nullptr)
        targetKnob->SetActive(true);
}

void Couple::Set(float newMinValue, float newMaxValue, float newMinParam, float newMaxParam, bool newIsLin,
                 bool newIsAsc, float newScale)
{
    initialised = true;
    minValue = newMinValue;
    maxValue = newMaxValue;
    // With a scale of 10, a source bound of 5 is stored as 0.5. A subclass's UpdateParamRange
    // decides whether to multiply it back.
    minParam = newMinParam / newScale;
    maxParam = newMaxParam / newScale;
    isLin = newIsLin;
    isAsc = newIsAsc;
    scale = newScale;
    Prepare();
}

void Couple::Get(float &outMinValue, float &outMaxValue, float &outMinParam, float &outMaxParam,
                 bool &outIsLin, bool &outIsAsc, float newScale)
{
    outMinValue = minValue;
    outMaxValue = maxValue;
    outMinParam = minParam * newScale;
    outMaxParam = maxParam * newScale;
    outIsLin = isLin;
    outIsAsc = isAsc;
    // Get changes the scale the coupling acts on, not only what it reports, because Prepare runs
    // again with it.
    scale = newScale;
    Prepare();
}

bool Couple::LogarithmicPossible() const
{
    return minValue > 0.0f && maxValue > 0.0f;
}

float Couple::Folded(float x) const
{
    constexpr float pi = std::numbers::pi_v<float>;
    const float a = rangeMin;
    const float b = rangeMax;
    switch (fold)
    {
    case Fold::Clamp:
    {
        // Example for range [1, 4]: x = 5 gives 4 and x = -2 gives 1.
        const float c = x >= b ? b : x;
        return a >= c ? a : c;
    }
    case Fold::Inside:
        // The value is mirrored once about the crossed bound. For range [-1, 2], -1.5 gives -0.5
        // and 3 gives 1.
        if (x < a)
            return 2.0f * a - x;
        if (x > b)
            return 2.0f * b - x;
        return x;
    case Fold::WrapAbove:
        // Example for a = 2, b = 4: -3 lies within [-pi, b - 2 pi] and becomes about 3.283. 0
        // matches neither test and is mirrored about a to 4.
        if (a <= x && x <= pi)
            return x;
        if (-pi <= x && x <= b - 2.0f * pi)
            return x + 2.0f * pi;
        return 2.0f * a - x;
    case Fold::WrapBelow:
        // This fold is the counterpart for a range starting below -pi. Angles up to b stay, those
        // just past b are mirrored about b, and the rest move down by 2 pi.
        if (-pi <= x && x <= b)
            return x;
        if (b < x && x < a + 2.0f * pi)
            return 2.0f * b - x;
        return x - 2.0f * pi;
    }
    // This is reached only for a fold value outside the four enumerators.
    return x;
}

float Couple::Map(float x) const
{
    const float y = Folded(x);
    const float linear = slope * y + offset;
    // The exponential is taken in double and narrowed. A linear value above about 88.7 becomes an
    // infinite float, which Apply refuses.
    return exponential ? static_cast<float>(std::exp(static_cast<double>(linear))) : linear;
}
