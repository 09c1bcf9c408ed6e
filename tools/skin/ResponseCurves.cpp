/*
 * Computes example second-order filter sections at 48 kHz and their magnitude responses in dB.
 * Each design function builds raw coefficients from frequency, gain and Q, and Normalised divides
 * them by a0 so a section's denominator starts with 1, the form MagnitudeDb evaluates; LogSpaced
 * supplies the frequency axis.
 */
#include "tools/skin/ResponseCurves.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace ResponseCurves
{
namespace
{

constexpr double Rate = 48000.0;

Section Normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

} // namespace

Section Peak(double freq, double gainDb, double q)
{
    // a squared is the linear gain: at the centre the magnitude is (1 + alpha a) / (1 + alpha / a)
    // = a squared, so gainDb 6 gives a of about 1.41 and a peak of about 2.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2 * std::numbers::pi * freq / Rate;
    const double alpha = std::sin(w) / (2 * q);
    return Normalised(1 + alpha * a, -2 * std::cos(w), 1 - alpha * a, 1 + alpha / a, -2 * std::cos(w),
                      1 - alpha / a);
}

namespace
{

// A shelving section (slope 1): the low shelf, or with `high` the high shelf.
Section Shelf(double freq, double gainDb, bool high)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2 * std::numbers::pi * freq / Rate;
    const double s = std::sqrt(a) * std::sin(w) * std::sqrt(2.0);
    // The high shelf is the low shelf with cos w and the middle coefficients negated.
    const double c = high ? -std::cos(w) : std::cos(w);
    const double sign = high ? -1.0 : 1.0;
    return Normalised(a * ((a + 1) - (a - 1) * c + s), sign * 2 * a * ((a - 1) - (a + 1) * c),
                      a * ((a + 1) - (a - 1) * c - s), (a + 1) + (a - 1) * c + s,
                      sign * -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - s);
}

} // namespace

Section LowShelf(double freq, double gainDb)
{
    return Shelf(freq, gainDb, false);
}

Section HighShelf(double freq, double gainDb)
{
    return Shelf(freq, gainDb, true);
}

Section LowPass(double freq, double q)
{
    const double w = 2 * std::numbers::pi * freq / Rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return Normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Section HighPass(double freq, double q)
{
    const double w = 2 * std::numbers::pi * freq / Rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return Normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

std::vector<float> MagnitudeDb(const std::vector<Section> &cascade, const std::vector<float> &freqs)
{
    std::vector<float> result;
    result.reserve(freqs.size());
    for (float f : freqs)
    {
        // z1 is e^(-jw) on the unit circle, z2 its square, so the section's transfer function is
        // evaluated at f.
        const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f / Rate);
        const std::complex<double> z2 = z1 * z1;
        double db = 0;
        for (const auto &s : cascade)
        {
            const double m = std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
            // Flooring at 1e-12 keeps log10 finite at or near a zero, as a LowPass at 24 kHz, at
            // most -240 dB per section; dB of the cascade add.
            db += 20 * std::log10(std::max(m, 1e-12));
        }
        result.push_back(static_cast<float>(db));
    }
    return result;
}

std::vector<float> LogSpaced(double low, double high, int count)
{
    std::vector<float> result;
    for (int i = 0; i < count; ++i)
        result.push_back(static_cast<float>(
            low * std::pow(high / low, count > 1 ? static_cast<double>(i) / (count - 1) : 0.0)));
    return result;
}

} // namespace ResponseCurves
