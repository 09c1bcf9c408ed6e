#pragma once

// The analog Butterworth prototype of the most recent pole computation and the biquad sections
// designed from it by the bilinear transform with pre-warping. A set of sections is an array of
// floats: element 0 the number of sections S, then five words per section, each half the true
// coefficient: b0/2, b1/2, b2/2, a2/2, a1/2.
//
// The low-pass computes the poles at its own cut-off; the high-pass transforms the most recent
// prototype to its cut-off, so the order of calls matters. Odd-order low-pass sets have a gain of
// -1 at 0 Hz (their first-order section is negative); the loudspeaker systems rely on that polarity.

#include <array>
#include <complex>

class ButterworthPrototype
{
public:
    static constexpr int maxPoles = 8;

    explicit ButterworthPrototype(float fs) : fs(fs) {}

    // order must be one of the checked orders (1 .. 8).
    void SetOrder(int order) { this->order = order; }
    int GetOrder() const { return order; }

    // Number of sections of a low-pass or high-pass of the current order.
    int SectionCount(bool linkwitzRiley) const { return (order + 1) / 2 * (linkwitzRiley ? 2 : 1); }

    void ComputePoles(float fc);
    // Computes the poles at fc and writes the low-pass into set (capacity floats). Writes an empty
    // set (S = 0) when the sections would not fit.
    void DesignLowPass(float fc, float *set, int capacity, bool linkwitzRiley);
    // Writes the high-pass at fc, transformed from the most recent prototype, into set.
    void DesignHighPass(float fc, float *set, int capacity, bool linkwitzRiley);

    float GetOmegaA() const { return omegaA; }
    float GetProtoFreq() const { return protoFreq; }

private:
    // Writes the section count and repeats the sections for Linkwitz-Riley; false when they do not
    // fit.
    bool BeginSet(float *set, int capacity, bool linkwitzRiley) const;
    void FinishSet(float *set, bool linkwitzRiley) const;

    float fs;
    int order = 1;
    float omegaA = 0.0f;
    float protoFreq = 0.0f;
    std::array<std::complex<float>, maxPoles> poles{};
    float realPole = 0.0f;
};
