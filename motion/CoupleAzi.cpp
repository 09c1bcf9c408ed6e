/*
 * Prepares the azimuth coupling from the unscaled source range. The slope spans pi radians from
 * the range start, and the fold is chosen by where the range lies against (-pi, pi]. Set and Get
 * pass scale 1 whatever they are given.
 */
#include "motion/CoupleAzi.h"

#include <cmath>
#include <numbers>

void CoupleAzi::Prepare()
{
    UpdateParamRange();
    const float a = rangeMin;
    const float b = rangeMax;
    exponential = !isLin && LogarithmicPossible();
    if (exponential)
    {
        slope = static_cast<float>(std::log(static_cast<double>(maxValue) / minValue) * kInversePi);
        offset = static_cast<float>(std::log(static_cast<double>(minValue))) - a * slope;
    }
    else
    {
        // Example: minValue 0, maxValue 10, range start -1 give slope about 3.183 and offset about
        // 3.183. So azimuth -1 maps to 0 and -1 + pi maps to 10.
        slope = static_cast<float>((maxValue - minValue) * kInversePi);
        offset = minValue - a * slope;
    }
    // The azimuth arrives in single precision within (-pi, pi] of single precision: the folds
    // compare with the same pi.
    constexpr float pi = std::numbers::pi_v<float>;
    // An end above pi wins even when the start also lies below -pi.
    if (b > pi)
        fold = Fold::WrapAbove;
    else if (a >= -pi)
        fold = Fold::Inside;
    else
        fold = Fold::WrapBelow;
}

void CoupleAzi::UpdateParamRange()
{
    rangeMin = minParam;
    rangeMax = maxParam;
}

void CoupleAzi::Set(float newMinValue, float newMaxValue, float newMinParam, float newMaxParam, bool newIsLin,
                    bool newIsAsc, float)
{
    Couple::Set(newMinValue, newMaxValue, newMinParam, newMaxParam, newIsLin, newIsAsc, 1.0f);
}

void CoupleAzi::Get(float &outMinValue, float &outMaxValue, float &outMinParam, float &outMaxParam,
                    bool &outIsLin, bool &outIsAsc, float)
{
    Couple::Get(outMinValue, outMaxValue, outMinParam, outMaxParam, outIsLin, outIsAsc, 1.0f);
}
