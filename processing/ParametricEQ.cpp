/*
 * Holds a set of biquad bands, each with a gain, frequency, Q or slope and type, and keeps five
 * normalised coefficients per band in one flat array. SetBand limits each input and then calls
 * ComputeBand, which rewrites that band's coefficients from the shelf or peaking formulas. A gain
 * of 0 or NaN gives the pass-through band. GetBandCoefficients turns one band into Q20 words, and
 * GetResponse evaluates the whole cascade through FilterMath.
 */
#include "processing/ParametricEQ.h"

#include "processing/FilterMath.h"
#include "processing/UnitWords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// b0 = 1 and the rest 0 is the pass-through band, stored in the order b0, b1, b2, a2, a1.
constexpr float transparent[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

// A negative band count gives no bands at all.
ParametricEQ::ParametricEQ(int bandCount, float fs)
    : bandCount(std::max(bandCount, 0)), fs(fs), gain(this->bandCount, 0.0f),
      frequency(this->bandCount, 20.0f), qOrSlope(this->bandCount, 6.0f),
      coefficients(5 * static_cast<std::size_t>(this->bandCount), 0.0f), type(this->bandCount, lowShelf)
{
    // Default bands have a gain of 0, so ComputeBand keeps the pass-through coefficients copied
    // here.
    for (int band = 0; band < this->bandCount; ++band)
    {
        std::copy(std::begin(transparent), std::end(transparent), coefficients.begin() + 5 * band);
        ComputeBand(band);
    }
}

float ParametricEQ::CheckedGain(float gain)
{
    // NaN becomes 0 dB, which ComputeBand then treats as pass-through.
    return std::isnan(gain) ? 0.0f : FilterMath::Limit(gain, -maxGain, maxGain);
}

float ParametricEQ::CheckedFrequency(float frequency, float fs)
{
    return FilterMath::CheckedFrequency(frequency, fs, lowestFrequency);
}

float ParametricEQ::CheckedQOrSlope(float qOrSlope, std::uint8_t type)
{
    // Every type other than peaking is limited to the slope range.
    return type == peaking ? FilterMath::Limit(qOrSlope, minQ, maxQ) : FilterMath::Limit(qOrSlope, minSlope, maxSlope);
}

void ParametricEQ::SetBand(int band, float gain, float frequency, float qOrSlope, std::uint8_t type)
{
    if (!IsBand(band))
        return;
    this->gain[band] = CheckedGain(gain);
    this->frequency[band] = CheckedFrequency(frequency, fs);
    this->qOrSlope[band] = CheckedQOrSlope(qOrSlope, type);
    this->type[band] = type;
    ComputeBand(band);
}

void ParametricEQ::ComputeBand(int band)
{
    if (!IsBand(band))
        return;
    float *co = coefficients.data() + 5 * band;
    if (gain[band] == 0.0f || std::isnan(gain[band]))
    {
        std::copy(std::begin(transparent), std::end(transparent), co);
        return;
    }
    const std::uint8_t t = type[band];
    // An unknown type leaves the band's previous coefficients in place.
    if (t != lowShelf && t != highShelf && t != peaking)
        return;

    // A = 10^(gain/40), rounded to float: 12 dB gives about 1.995.
    const double A = static_cast<float>(std::sqrt(std::pow(10.0, gain[band] * 0.05)));
    const double w0 = static_cast<float>(2.0 * std::numbers::pi * frequency[band] / fs);
    double alpha;
    if (t == peaking)
    {
        alpha = std::sin(w0) / (2.0 * qOrSlope[band]);
    }
    else
    {
        // Slope in dB per octave; 12 is the cookbook's shelf slope 1, the steepest monotonic shelf.
        const double underRoot = static_cast<float>((A + 1.0 / A) * (12.0 / qOrSlope[band] - 1.0) + 2.0);
        alpha = std::sin(w0) / 2.0 * std::sqrt(underRoot);
    }
    const double c = std::cos(w0);
    // r = sqrt(A) is the 2·sqrt(A)·alpha factor that the shelf formulas need.
    const double r = std::sqrt(A);
    double b0, b1, b2, a1, a2, a0;
    switch (t)
    {
    case lowShelf:
        a0 = static_cast<float>((A + 1) + (A - 1) * c + 2 * r * alpha);
        b0 = A * ((A + 1) - (A - 1) * c + 2 * r * alpha);
        b1 = 2 * A * ((A - 1) - (A + 1) * c);
        b2 = A * ((A + 1) - (A - 1) * c - 2 * r * alpha);
        a2 = (A + 1) + (A - 1) * c - 2 * r * alpha;
        a1 = -2 * ((A - 1) + (A + 1) * c);
        break;
    case highShelf:
        a0 = static_cast<float>((A + 1) - (A - 1) * c + 2 * r * alpha);
        b0 = A * ((A + 1) + (A - 1) * c + 2 * r * alpha);
        b1 = -2 * A * ((A - 1) + (A + 1) * c);
        b2 = A * ((A + 1) + (A - 1) * c - 2 * r * alpha);
        a2 = (A + 1) - (A - 1) * c - 2 * r * alpha;
        a1 = 2 * ((A - 1) - (A + 1) * c);
        break;
    default:
        a0 = static_cast<float>(1 + alpha / A);
        b0 = 1 + alpha * A;
        b1 = -2 * c;
        b2 = 1 - alpha * A;
        a2 = 1 - alpha / A;
        a1 = -2 * c;
        break;
    }
    // Dividing by a0 makes a0 = 1 implicit, and a2 is stored before a1.
    co[0] = static_cast<float>(b0 / a0);
    co[1] = static_cast<float>(b1 / a0);
    co[2] = static_cast<float>(b2 / a0);
    co[3] = static_cast<float>(a2 / a0);
    co[4] = static_cast<float>(a1 / a0);
}

void ParametricEQ::GetBandCoefficients(int band, int *words) const
{
    if (!IsBand(band))
        return;
    const float *co = GetCoefficients(band);
    // Each of the five coefficients becomes one word on the Q20 scale.
    for (int k = 0; k < 5; ++k)
        words[k] = ToWord24(co[k], FilterMath::q20);
}

void ParametricEQ::GetResponse(float *freqs, float *dB, int count, float fStart, float fEnd, bool add) const
{
    // The whole flat array is evaluated as one cascade of bandCount sections with an overall gain
    // of 1.0.
    const FilterMath::BiquadCascade cascade{coefficients.data(), bandCount, 1.0f};
    FilterMath::CascadeResponse(&cascade, 1, fs, freqs, dB, count, fStart, fEnd, add);
}
