#pragma once

// The filter pair of a one-way loudspeaker system: a low-pass (filter A) and a high-pass (filter B),
// each Butterworth or Linkwitz-Riley with its own order and cut-off. Order 0 switches a filter off:
// its set is one pass-through section. The export and the response run over the sections of A,
// then those of B.
//
// Values are brought into range before designing: orders to 0 or the nearest offered one,
// cut-offs into 10 Hz .. 0.45 × fs.

#include "processing/ButterworthPrototype.h"

#include <array>
#include <cstdint>

class CustomIirFilter
{
public:
    // Words an export can take: 1 + 5 × (4 + 4) sections.
    static constexpr int maxWords = 41;

    CustomIirFilter(float fs, std::uint8_t linkwitzRileyA, int orderA, float fA, std::uint8_t linkwitzRileyB,
                    int orderB, float fB);

    // which 0: filter A (low-pass); which 2: filter B (high-pass); any other value does nothing.
    void SetOrder(int order, std::uint8_t linkwitzRiley, std::uint8_t which);
    void SetFrequency(float cutoff, std::uint8_t which);

    // words[0] = SA + SB, then the halved words of A and of B × 2^23; returns 1 + 5SA + 5SB.
    int GetCoefficients(int *words) const;
    void GetResponse(float *freqs, float *dB, int count, float fStart, float fEnd) const;

    int GetOrderA() const { return orderA; }
    int GetOrderB() const { return orderB; }
    float GetFrequencyA() const { return fA; }
    float GetFrequencyB() const { return fB; }
    const float *GetSetA() const { return setA.data(); }
    const float *GetSetB() const { return setB.data(); }

private:
    void DesignA();
    void DesignB();

    float fs;
    float fA;
    float fB;
    int orderA;
    int orderB;
    std::array<float, 40> setA{};
    std::array<float, 40> setB{};
    ButterworthPrototype prototypeA; // poles, real pole and omegaA of A
    ButterworthPrototype prototypeB; // the same of B
    std::uint8_t linkwitzRileyA;
    std::uint8_t linkwitzRileyB;
};
