#pragma once

// Shared pieces of the crossover and equaliser designs: the ranges that every design value is
// brought into before designing, the logarithmic frequency grid of the response plots and the
// magnitude of a cascade of biquads. Exports convert through ToWord24 of the unit address map.

#include <cstdint>

namespace FilterMath
{

// Q scales of the exports.
constexpr double q20 = 1048576.0; // 2^20, equaliser coefficients
constexpr double q22 = 4194304.0; // 2^22, FIR taps
constexpr double q23 = 8388608.0; // 2^23, halved IIR section words

// Design frequency ranges: 10 Hz up to 0.45 × the sampling rate for crossover cut-offs.
constexpr float lowestFrequency = 10.0f;
constexpr float highestFrequencyRatio = 0.45f;

// v limited to lo .. hi; NaN gives lo. hi below lo gives lo.
float Limit(float v, float lo, float hi);

// A crossover or centre frequency brought into lowest .. 0.45 × fs (NaN gives lowest).
float CheckedFrequency(float hz, float fs, float lowest = lowestFrequency);

// A crossover order brought to the nearest order the system editor offers (Butterworth 1, 2, 3, 4,
// 8; Linkwitz-Riley base 1, 2, 4), the lower one on a tie. With allowOff, 0 and below give 0 (a
// filter switched off).
int CheckedOrder(int order, bool linkwitzRiley, bool allowOff);

// Fills count frequencies from fStart, each the previous times (fEnd / fStart)^(1 / (count - 1))
// (the ratio as float). Returns false, writing nothing, when count is below 2 or a bound is not a
// positive finite number.
bool LogFrequencyGrid(float *freqs, int count, float fStart, float fEnd);

// A cascade of biquads (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2) stored as five words
// per section in the order b0, b1, b2, a2, a1; a0 is the same for every section (0.5 for the
// halved crossover words, 1 for the equaliser).
struct BiquadCascade
{
    const float *words;
    int sections;
    float a0;
};

// Fills the log-spaced grid (see LogFrequencyGrid) and 20 log10 |H| of the product of the cascades
// there, with 2π taken as the float 6.2831855. With add, |H| is first multiplied by the linear
// gain of the dB value already in the array. Returns false, writing nothing, for an unusable grid.
bool CascadeResponse(const BiquadCascade *cascades, int cascadeCount, float fs, float *freqs, float *dB,
                     int count, float fStart, float fEnd, bool add);

} // namespace FilterMath
