/*
 * Passes the speed coupling's range to the base coupling with a scale of 1, so the fractions are
 * stored as given, then keeps the real scale and calls Prepare.
 */
#include "motion/CoupleSpeed.h"

void CoupleSpeed::Set(float newMinValue, float newMaxValue, float newMinParam, float newMaxParam,
                      bool newIsLin, bool newIsAsc, float newScale)
{
    Couple::Set(newMinValue, newMaxValue, newMinParam, newMaxParam, newIsLin, newIsAsc, 1.0f);
    scale = newScale;
    Prepare();
}

void CoupleSpeed::Get(float &outMinValue, float &outMaxValue, float &outMinParam, float &outMaxParam,
                      bool &outIsLin, bool &outIsAsc, float newScale)
{
    // Get also takes the caller's scale and calls Prepare, as Set does.
    Couple::Get(outMinValue, outMaxValue, outMinParam, outMaxParam, outIsLin, outIsAsc, 1.0f);
    scale = newScale;
    Prepare();
}
