/*
 * Brings crossover and equaliser design values into range and evaluates the magnitude of biquad
 * cascades on a logarithmic frequency grid. Limit is the common clamp, and CheckedFrequency is
 * built on it. CascadeResponse first fills the grid through LogFrequencyGrid, then asks the local
 * helper for |H| at each frequency. The helper multiplies the complex response of every section of
 * every cascade.
 */
#include "processing/FilterMath.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>

namespace FilterMath
{

namespace
{

// |H| of the product of the cascades at f; omega is 2π / fs in rad per Hz.
double CascadeMagnitude(const BiquadCascade *cascades, int cascadeCount, double omega, double f)
{
    // z1 is e^(-j omega f) and z2 is its square, both taken straight from std::polar.
    const std::complex<double> z1 = std::polar(1.0, -omega * f);
    const std::complex<double> z2 = std::polar(1.0, -2.0 * omega * f);
    std::complex<double> h = 1.0;
    for (int c = 0; c < cascadeCount; ++c)
    {
        const BiquadCascade &cascade = cascades[c];
        for (int s = 0; s < cascade.sections; ++s)
        {
            const float *w = cascade.words + 5 * s;
            const std::complex<double> num =
                static_cast<double>(w[0]) + static_cast<double>(w[1]) * z1 + static_cast<double>(w[2]) * z2;
            // The denominator reads w[4] as a1 and w[3] as a2, which follows the stored order b0,
            // b1, b2, a2, a1.
            const std::complex<double> den = static_cast<double>(cascade.a0) +
                                             static_cast<double>(w[4]) * z1 + static_cast<double>(w[3]) * z2;
            h *= num / den;
        }
    }
    return std::abs(h);
}

} // namespace

float Limit(float v, float lo, float hi)
{
    // Every comparison with NaN is false, so the negated test sends NaN to lo.
    if (!(v >= lo)) // also NaN
        return lo;
    if (v > hi)
        return hi < lo ? lo : hi;
    return v;
}

float CheckedFrequency(float hz, float fs, float lowest)
{
    return Limit(hz, lowest, highestFrequencyRatio * fs);
}

int CheckedOrder(int order, bool linkwitzRiley, bool allowOff)
{
    // Without allowOff, 0 and negative orders are treated like any other order and go to the
    // nearest offered one, which is 1.
    if (allowOff && order <= 0)
        return 0;
    static constexpr int butterworth[] = {1, 2, 3, 4, 8};
    static constexpr int linkwitzRileyBase[] = {1, 2, 4};
    const int *offered = linkwitzRiley ? linkwitzRileyBase : butterworth;
    const int count = linkwitzRiley ? 3 : 5;
    int best = offered[0];
    // The strict < keeps the earlier and lower order on a tie. For example, Butterworth order 6
    // has distance 2 to both 4 and 8, so it stays at 4.
    for (int i = 1; i < count; ++i)
    {
        // Distances as 64-bit values so that extreme orders cannot overflow.
        const long long d = std::llabs(static_cast<long long>(order) - offered[i]);
        if (d < std::llabs(static_cast<long long>(order) - best))
            best = offered[i];
    }
    return best;
}

bool LogFrequencyGrid(float *freqs, int count, float fStart, float fEnd)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // NaN fails the > 0 tests, and infinity is rejected explicitly.
    if (count < 2 || !(fStart > 0.0f) || !(fEnd > 0.0f) || fStart == inf || fEnd == inf)
        return false;
    // For count 3 from 20 Hz to 20 kHz, the ratio is about 31.62, giving 20, about 632.5 and about
    // 20000. The last value carries the rounding of every multiplication, so it may miss fEnd
    // slightly.
    const float ratio = static_cast<float>(std::pow(static_cast<double>(fEnd) / fStart, 1.0 / (count - 1)));
    freqs[0] = fStart;
    for (int i = 1; i < count; ++i)
        freqs[i] = freqs[i - 1] * ratio;
    return true;
}

bool CascadeResponse(const BiquadCascade *cascades, int cascadeCount, float fs, float *freqs, float *dB,
                     int count, float fStart, float fEnd, bool add)
{
    if (!LogFrequencyGrid(freqs, count, fStart, fEnd))
        return false;
    const double omega = static_cast<double>(6.2831855f) / fs;
    for (int i = 0; i < count; ++i)
    {
        double h = CascadeMagnitude(cascades, cascadeCount, omega, freqs[i]);
        // With add, the curves combine in dB. For example, 6 dB already stored multiplies h by
        // about 1.995.
        if (add)
            h *= std::pow(10.0, dB[i] * 0.05);
        // A zero magnitude gives minus infinity here.
        dB[i] = static_cast<float>(20.0 * std::log10(h));
    }
    return true;
}

} // namespace FilterMath
