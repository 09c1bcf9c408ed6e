/*
 * Prepares the distance coupling: the stored range times the scale, always clamped, mapped
 * linearly or exponentially from its start to minValue.
 */
#include "motion/CoupleDist.h"

#include <cmath>

void CoupleDist::Prepare()
{
    UpdateParamRange();
    const float p = rangeMin;
    const float q = rangeMax;
    const float t0 = minValue;
    const float t1 = maxValue;
    exponential = !isLin && LogarithmicPossible();
    // A zero-width range on either side keeps the target at minValue.
    const bool flat = t1 == t0 || q == p;
    // Example: p 2, q 6, t0 1, t1 5. Ascending gives slope 1 and offset -1, so 2 maps to 1.
    // Descending gives slope -1 and offset 7, so 6 maps to 1 and 2 maps to 5.
    const float span = isAsc ? q - p : p - q;
    const float start = isAsc ? p : q;
    if (exponential)
    {
        // When the range is flat, slope 0 leaves the offset alone, which gives minValue or its
        // log, and the division by a zero span is never made.
        slope = flat ? 0.0f : static_cast<float>(std::log(static_cast<double>(t1) / t0) / span);
        offset = static_cast<float>(std::log(static_cast<double>(t0))) - start * slope;
    }
    else
    {
        slope = flat ? 0.0f : (t1 - t0) / span;
        offset = t0 - start * slope;
    }
    fold = Fold::Clamp;
}

void CoupleDist::UpdateParamRange()
{
    rangeMin = minParam * scale;
    rangeMax = maxParam * scale;
}
