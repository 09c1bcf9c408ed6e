#pragma once

#include <vector>

// Example filter responses for the review pictures: second-order sections at 48 kHz and their
// magnitude in dB. Only the review sheet uses them; the program's filters are elsewhere.
namespace ResponseCurves
{
struct Section
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

Section Peak(double freq, double gainDb, double q);
Section LowShelf(double freq, double gainDb);
Section HighShelf(double freq, double gainDb);
Section LowPass(double freq, double q = 0.7071);
Section HighPass(double freq, double q = 0.7071);

// The magnitude in dB of the cascade at each frequency.
std::vector<float> MagnitudeDb(const std::vector<Section> &cascade, const std::vector<float> &freqs);

// `count` frequencies spaced evenly on a logarithmic axis from `low` to `high`.
std::vector<float> LogSpaced(double low, double high, int count);
} // namespace ResponseCurves
