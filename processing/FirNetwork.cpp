#include "processing/FirNetwork.h"

#include "processing/FilterMath.h"
#include "processing/UnitWords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr double pi = std::numbers::pi;

} // namespace

int FirNetwork::CheckedLength(int length)
{
    if (length < minLength)
        return minLength;
    if (length > maxLength)
        return maxLength;
    return length % 2 == 0 ? length - 1 : length;
}

float FirNetwork::CheckedBeta(float beta)
{
    return FilterMath::Limit(beta, 0.0f, maxBeta);
}

FirNetwork::FirNetwork(int length, float beta, float fs, float f1, float f2)
    : length(CheckedLength(length)), fs(fs), f1(0.0f), f2(0.0f), beta(CheckedBeta(beta)),
      omega(static_cast<float>(2.0 * pi / fs)), halfLength((this->length - 1) / 2)
{
    ComputeWindow();
    SetFrequencies(f1, f2);
}

float FirNetwork::BesselI0(float x)
{
    // Power series; stops at the first term that is not above 2e-9 times the sum.
    float sum = 1.0f;
    float term = 1.0f;
    float k = 0.0f;
    while (term - 2e-9f * sum > 0.0f)
    {
        k += 2.0f;
        term = term * (x * x) / (k * k);
        sum += term;
    }
    return sum;
}

void FirNetwork::ComputeWindow()
{
    const float denominator = BesselI0(beta);
    for (int i = 0; i < halfLength; ++i)
    {
        const float r = static_cast<float>(static_cast<double>(i) / halfLength - 1.0);
        const float q = static_cast<float>(1.0 - static_cast<double>(r) * r);
        const float x = static_cast<float>(std::sqrt(static_cast<double>(q)) * beta);
        window[i] = static_cast<float>(static_cast<double>(BesselI0(x)) / denominator);
    }
}

void FirNetwork::SetBeta(float beta)
{
    this->beta = CheckedBeta(beta);
    ComputeWindow();
    ComputeTaps();
}

void FirNetwork::SetLength(int length)
{
    this->length = CheckedLength(length);
    halfLength = (this->length - 1) / 2;
    ComputeWindow();
    SetFrequencies(f1, f2);
}

void FirNetwork::SetFrequencies(float f1, float f2)
{
    this->f1 = FilterMath::CheckedFrequency(f1, fs);
    this->f2 = f2 == 0.0f ? 0.0f : FilterMath::CheckedFrequency(f2, fs);
    const float w1 = static_cast<float>(2.0 * pi * this->f1 / fs);
    const float w2 = static_cast<float>(2.0 * pi * this->f2 / fs);
    const int m = halfLength;
    for (int i = 0; i < m; ++i)
    {
        const int n = i - m;
        const float arg1 = static_cast<float>(static_cast<double>(w1) * n);
        idealLow1[i] = static_cast<float>(std::sin(static_cast<double>(arg1)) / (n * pi));
        if (this->f2 != 0.0f)
        {
            const float arg2 = static_cast<float>(static_cast<double>(w2) * n);
            idealLow2[i] = static_cast<float>(std::sin(static_cast<double>(arg2)) / (n * pi));
        }
    }
    lowTaps[m] = static_cast<float>(w1 / pi);
    if (this->f2 == 0.0f)
    {
        highTaps[m] = static_cast<float>(1.0 - w1 / pi);
    }
    else
    {
        highTaps[m] = static_cast<float>(1.0 - w2 / pi);
        bandTaps[m] = static_cast<float>(w2 / pi - lowTaps[m]);
    }
    ComputeTaps();
}

void FirNetwork::ComputeTaps()
{
    // The taps around the centre; the centre taps are set with the frequencies and never windowed.
    for (int i = 0; i < halfLength; ++i)
    {
        lowTaps[i] = static_cast<float>(static_cast<double>(idealLow1[i]) * window[i]);
        if (f2 == 0.0f)
        {
            highTaps[i] = -lowTaps[i];
        }
        else
        {
            highTaps[i] = static_cast<float>(-static_cast<double>(idealLow2[i]) * window[i]);
            bandTaps[i] = static_cast<float>(-static_cast<double>(lowTaps[i]) - highTaps[i]);
        }
    }
}

const float *FirNetwork::GetTaps(std::uint8_t set) const
{
    switch (set)
    {
    case 0:
        return lowTaps.data();
    case 1:
        return bandTaps.data();
    case 2:
        return highTaps.data();
    default:
        return nullptr;
    }
}

void FirNetwork::GetCoefficients(std::uint8_t set, int *words) const
{
    const float *taps = GetTaps(set);
    if (taps == nullptr)
        return;
    words[0] = length - 1;
    for (int k = 0; k <= halfLength; ++k)
        words[1 + k] = ToWord24(taps[k], FilterMath::q22);
    for (int i = 0; i < halfLength; ++i)
        words[length - i] = words[1 + i];
}

void FirNetwork::GetResponse(std::uint8_t set, float *freqs, float *dB, int count, float fStart,
                             float fEnd) const
{
    const float *taps = GetTaps(set);
    if (taps == nullptr || !FilterMath::LogFrequencyGrid(freqs, count, fStart, fEnd))
        return;
    // A = 2 Σ taps[M - k] cos(x_k) + taps[M], k = 1 .. M, where x_k is omega × f × k rounded to float.
    // cos(kθ) and sin(kθ) come from a rotation (accurate to about 1e-13 over 255 steps); the
    // rounding d = x_k - kθ (at most a float half-ulp, < 4e-5 rad) enters through
    // cos(kθ + d) = cos kθ (1 - d²/2) - sin kθ · d, exact to about 1e-14. A cosine call per tap
    // would cost ten times as much. Lanes frequencies are worked on side by side: each one's
    // arithmetic is the same as alone, but their rotations no longer wait for one another.
    constexpr int lanes = 4;
    const int m = halfLength;
    for (int first = 0; first < count; first += lanes)
    {
        const int n = std::min(lanes, count - first);
        double theta[lanes] = {}, cosTheta[lanes] = {}, sinTheta[lanes] = {};
        double c[lanes], s[lanes], a[lanes] = {};
        for (int j = 0; j < lanes; ++j)
        {
            theta[j] = static_cast<double>(omega) * freqs[first + std::min(j, n - 1)];
            cosTheta[j] = std::cos(theta[j]);
            sinTheta[j] = std::sin(theta[j]);
            c[j] = 1.0;
            s[j] = 0.0;
        }
        for (int k = 1; k <= m; ++k)
        {
            const double tap = static_cast<double>(taps[m - k]);
            for (int j = 0; j < lanes; ++j)
            {
                const double nextC = c[j] * cosTheta[j] - s[j] * sinTheta[j];
                s[j] = s[j] * cosTheta[j] + c[j] * sinTheta[j];
                c[j] = nextC;
                const double exact = theta[j] * k;
                const double d = static_cast<double>(static_cast<float>(exact)) - exact;
                a[j] += tap * (c[j] * (1.0 - 0.5 * d * d) - s[j] * d);
            }
        }
        for (int j = 0; j < n; ++j)
        {
            double amplitude = 2.0 * a[j] + taps[m];
            if (!(amplitude >= 1e-9)) // also NaN
                amplitude = 1e-9;
            dB[first + j] = static_cast<float>(20.0 * std::log10(amplitude));
        }
    }
}
