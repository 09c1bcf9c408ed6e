#pragma once

// IIR crossover network of a two-way or three-way system (and of the spatial subwoofer crossover):
// Butterworth or Linkwitz-Riley sections for a low band, a middle band and a high band, with an
// optional low-frequency cut in the low band.
//
// Sets: 0 low-pass at f1, or band-pass f3 .. f1 with the LF cut; 1 band-pass f1 .. f2 (three ways);
// 2 high-pass at f1 (two ways) or f2 (three ways); 3 scratch low-pass at f3. f2 and f3 exactly 0
// mean "two ways" and "no LF cut"; a set the current layout does not design keeps its content.
//
// Values are brought into range before designing: the order to the nearest offered one (Butterworth
// 1, 2, 3, 4, 8; Linkwitz-Riley 1, 2, 4), frequencies other than the 0 marks into 10 Hz .. 0.45 × fs.

#include "processing/ButterworthPrototype.h"

#include <array>
#include <cstdint>

class IirNetwork
{
public:
    // Words an export can take: 1 + 5 × 8 sections.
    static constexpr int maxWords = 41;

    IirNetwork(std::uint8_t linkwitzRiley, int order, float fs, float f1, float f2, float f3);

    void SetOrder(int order, std::uint8_t linkwitzRiley);
    void SetFrequencies(float f1, float f2, float f3);
    void Design();

    // words[0] = S, then the 5S halved words × 2^23; returns 5S + 1 (0 for a set above 3).
    int GetCoefficients(std::uint8_t set, int *words) const;
    // Log-spaced frequencies and the set's magnitude in dB. Writes nothing for a set above 3, count
    // below 2 or a bound that is not positive.
    void GetResponse(std::uint8_t set, float *freqs, float *dB, int count, float fStart, float fEnd) const;

    int GetOrder() const { return order; }
    bool IsLinkwitzRiley() const { return linkwitzRiley != 0; }
    float GetF1() const { return f1; }
    float GetF2() const { return f2; }
    float GetF3() const { return f3; }
    // The stored (float, halved) words of a set; nullptr for a set above 3.
    const float *GetSet(std::uint8_t set) const;

private:
    void DesignLowPass(float fc, float *set, int capacity);
    void DesignHighPass(float fc, float *set, int capacity);
    void DesignBandPass(float fLow, float fHigh, float *set, int capacity);

    float fs;
    float f1;
    float f2;
    float f3;
    int order;
    std::array<float, 40> set3{};
    std::array<float, maxWords> set0{};
    std::array<float, maxWords> set1{};
    std::array<float, 21> set2{};
    ButterworthPrototype prototype; // poles, real pole, omegaA and protoFreq of the last computation
    std::uint8_t linkwitzRiley;
};
