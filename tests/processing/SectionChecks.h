#pragma once

// Checks on exported biquad words shared by the crossover and equaliser tests.

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

// A section 1 + a1 z^-1 + a2 z^-2 with its words scaled so that 1.0 is `one` has both poles inside
// the unit circle (the stability triangle, strict).
inline bool StableSection(std::int64_t a2, std::int64_t a1, std::int64_t one)
{
    return std::llabs(a2) < one && std::llabs(a1) < one + a2;
}

// True when every section of an exported IIR set [S, 5S words] is stable; words are halved
// coefficients × 2^23, so 1.0 is 2^22.
inline bool StableIirExport(const int *words)
{
    const int sections = words[0];
    for (int s = 0; s < sections; ++s)
    {
        const int *w = words + 1 + 5 * s;
        if (!StableSection(w[3], w[4], 1 << 22))
            return false;
    }
    return true;
}

// Complex response at f of a stored IIR set [S, then S sections of halved words].
inline std::complex<double> IirSetResponse(const float *set, double f, double fs)
{
    const double w = 2.0 * 3.14159265358979323846 * f / fs;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    std::complex<double> h = 1.0;
    for (int s = 0; s < static_cast<int>(set[0]); ++s)
    {
        const float *x = set + 1 + 5 * s;
        h *= (double(x[0]) + double(x[1]) * z1 + double(x[2]) * z2) /
             (0.5 + double(x[4]) * z1 + double(x[3]) * z2);
    }
    return h;
}
