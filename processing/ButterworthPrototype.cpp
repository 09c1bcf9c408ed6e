/*
 * Designs Butterworth and Linkwitz-Riley low- and high-pass biquad sets. ComputePoles places the
 * analog poles on a circle of pre-warped radius. DesignLowPass maps each conjugate pair through
 * the bilinear transform into one halved section, and DesignHighPass applies a low-pass to
 * high-pass substitution to the stored prototype. BeginSet and FinishSet frame every set: BeginSet
 * writes the count, and FinishSet duplicates the sections for Linkwitz-Riley.
 */
#include "processing/ButterworthPrototype.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// π of the pole angles, as a float.
constexpr float piF = 3.1415927f;
constexpr double pi = std::numbers::pi;

using Complex = std::complex<double>;

} // namespace

void ButterworthPrototype::ComputePoles(float fc)
{
    protoFreq = fc;
    // Pre-warped radius 2·fs·tan(π·fc/fs), which puts the digital cut-off on fc; e.g. fs 48000 and
    // fc 1000 give about 6292 rad/s.
    omegaA = static_cast<float>(2.0 * fs * std::tan(pi * fc / fs));
    const int n = order;
    int index = 0;
    if (n % 2 == 1)
    {
        realPole = -omegaA;
        // Odd order uses angles π·k/n for k = (n+1)/2 .. (3n-1)/2 and skips k = n, the real pole
        // kept in realPole; for n = 3 that leaves k = 2 and 4, one conjugate pair.
        for (int k = (n + 1) / 2; k <= (3 * n - 1) / 2 && index < maxPoles; ++k)
        {
            if (k == n)
                continue;
            const double angle = static_cast<double>(piF) * k / n;
            poles[index++] = std::complex<float>(std::polar(static_cast<double>(omegaA), angle));
        }
    }
    else
    {
        // Even order uses angles π·(k/n + 1/(2n)) for k = n/2 .. 3n/2-1; for n = 2 that gives 3π/4
        // and 5π/4, both in the left half-plane.
        for (int k = n / 2; k <= 3 * n / 2 - 1 && index < maxPoles; ++k)
        {
            const float a = static_cast<float>(static_cast<double>(k) / n + 1.0 / (2.0 * n));
            const double angle = static_cast<double>(piF) * a;
            poles[index++] = std::complex<float>(std::polar(static_cast<double>(omegaA), angle));
        }
    }
}

bool ButterworthPrototype::BeginSet(float *set, int capacity, bool linkwitzRiley) const
{
    const int sections = SectionCount(linkwitzRiley);
    // Rejects orders outside 1 .. 8 and sets that would overflow; e.g. order 8 Linkwitz-Riley
    // needs 1 + 5·8 = 41 floats.
    if (order < 1 || order > maxPoles || 1 + 5 * sections > capacity)
    {
        set[0] = 0.0f;
        return false;
    }
    set[0] = static_cast<float>(sections);
    return true;
}

void ButterworthPrototype::FinishSet(float *set, bool linkwitzRiley) const
{
    if (!linkwitzRiley)
        return;
    // Each design writes 5·((order+1)/2) words, and Linkwitz-Riley copies them right after
    // themselves; e.g. order 3 copies words 1..10 to 11..20.
    const int words = 5 * ((order + 1) / 2);
    std::copy(set + 1, set + 1 + words, set + 1 + words);
}

void ButterworthPrototype::DesignLowPass(float fc, float *set, int capacity, bool linkwitzRiley)
{
    ComputePoles(fc);
    if (!BeginSet(set, capacity, linkwitzRiley))
        return;
    const double x = static_cast<double>(omegaA) / fs;
    float *w = set + 1;
    // Only the first order/2 stored poles are used; each one forms a section together with its
    // conjugate.
    for (int i = 0; i < order / 2; ++i, w += 5)
    {
        const Complex p = Complex(poles[i]) / static_cast<double>(fs);
        // Bilinear map of the normalised pole p = s/fs.
        const Complex z = (2.0 + p) / (2.0 - p);
        // The denominator |p|² + 4 - 4·Re p equals |2 - p|².
        const double g = x * x / (std::norm(p) + 4.0 - 4.0 * p.real());
        w[0] = static_cast<float>(g / 2);
        w[1] = static_cast<float>(g);
        w[2] = static_cast<float>(g / 2);
        // The pair's denominator is 1 - 2·Re z·z^-1 + |z|²·z^-2, so the halved a2 is |z|²/2 and
        // the halved a1 is -Re z.
        w[3] = static_cast<float>(std::norm(z) / 2);
        w[4] = static_cast<float>(-z.real());
    }
    if (order % 2 == 1)
    {
        // First-order section; its numerator is negative (gain -1 at 0 Hz) by design.
        const double l = x / (static_cast<double>(realPole) / fs - 2.0);
        // The first-order section fills the same five words, with b2 and a2 set to zero.
        w[0] = static_cast<float>(l / 2);
        w[1] = static_cast<float>(l / 2);
        w[2] = 0.0f;
        w[3] = 0.0f;
        w[4] = static_cast<float>(-(2.0 - x) / (2.0 * (2.0 + x)));
    }
    FinishSet(set, linkwitzRiley);
}

void ButterworthPrototype::DesignHighPass(float fc, float *set, int capacity, bool linkwitzRiley)
{
    if (!BeginSet(set, capacity, linkwitzRiley))
        return;
    // Low-pass to high-pass transform z^-1 -> -(z^-1 + alpha) / (1 + alpha z^-1).
    const double alpha = -std::cos(pi * (static_cast<double>(protoFreq) + fc) / fs) /
                         std::cos(pi * (static_cast<double>(protoFreq) - fc) / fs);
    const double x = static_cast<double>(omegaA) / fs;
    float *w = set + 1;
    for (int i = 0; i < order / 2; ++i, w += 5)
    {
        const Complex p = Complex(poles[i]) / static_cast<double>(fs);
        // Applies the bilinear map and the low-pass to high-pass substitution to each pole in one
        // step.
        const Complex z = -(alpha * (2.0 - p) + (2.0 + p)) / ((2.0 - p) + alpha * (2.0 + p));
        const double oneMinus = (1.0 - alpha) * (1.0 - alpha);
        const double g = oneMinus * x * x /
                         (oneMinus * std::norm(p) + 4.0 * (1.0 + alpha) * (1.0 + alpha) -
                          4.0 * (1.0 - alpha * alpha) * p.real());
        w[0] = static_cast<float>(g / 2);
        // Negating b1 moves the double zero from Nyquist to z = 1, which is 0 Hz.
        w[1] = static_cast<float>(-g);
        w[2] = static_cast<float>(g / 2);
        w[3] = static_cast<float>(std::norm(z) / 2);
        w[4] = static_cast<float>(-z.real());
    }
    if (order % 2 == 1)
    {
        const double d = 2.0 + x + (2.0 - x) * alpha;
        const double l = x * (1.0 - alpha) / d;
        w[0] = static_cast<float>(l / 2);
        w[1] = static_cast<float>(-l / 2);
        w[2] = 0.0f;
        w[3] = 0.0f;
        w[4] = static_cast<float>(((2.0 + x) * alpha + 2.0 - x) / (2.0 * d));
    }
    FinishSet(set, linkwitzRiley);
}
