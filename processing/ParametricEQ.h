#pragma once

// Parametric equaliser of one way of a stereo-mode loudspeaker system: a fixed number of bands, each
// a low shelf, a high shelf or a peaking filter after the audio-equaliser cookbook, one biquad per
// band with a0 = 1. Coefficients are kept in the order b0, b1, b2, a2, a1.
//
// Values are brought into range before designing, so that every band is stable in its Q20 words
// and every coefficient fits them: frequency into 20 Hz .. 0.45 × fs (at 10 Hz a +12 dB shelf
// truncates to a pole on the unit circle), gain into ±12 dB (NaN is 0 dB; above it a shelf's b1,
// up to 2A², no longer fits below 8), Q into 0.1 .. 20, shelf slope into 0.1 .. 12 dB per octave
// (12 is the steepest monotonic shelf; beyond it the square root of the design is defined only for
// small gains).

#include <cstdint>
#include <vector>

class ParametricEQ
{
public:
    enum BandType : std::uint8_t
    {
        lowShelf = 0,
        highShelf = 1,
        peaking = 2,
    };

    static constexpr float lowestFrequency = 20.0f;
    static constexpr float maxGain = 12.0f;
    static constexpr float minQ = 0.1f;
    static constexpr float maxQ = 20.0f;
    static constexpr float minSlope = 0.1f;
    static constexpr float maxSlope = 12.0f;

    ParametricEQ(int bandCount, float fs);

    // The values a band takes, as SetBand brings them into range.
    static float CheckedGain(float gain);
    static float CheckedFrequency(float frequency, float fs);
    static float CheckedQOrSlope(float qOrSlope, std::uint8_t type);

    // Stores the band's values (brought into range) and recomputes it; a band outside 0 .. count - 1
    // is ignored.
    void SetBand(int band, float gain, float frequency, float qOrSlope, std::uint8_t type);
    void ComputeBand(int band);

    // words[k] = coefficient k × 2^20, k = 0 .. 4 (b0, b1, b2, a2, a1).
    void GetBandCoefficients(int band, int *words) const;
    // Log-spaced frequencies and the magnitude in dB of all bands; with add, the result is added to
    // the dB values already in the array. Writes nothing when count is below 2 or a bound is not
    // positive.
    void GetResponse(float *freqs, float *dB, int count, float fStart, float fEnd, bool add) const;

    int GetBandCount() const { return bandCount; }
    float GetGain(int band) const { return gain[band]; }
    float GetFrequency(int band) const { return frequency[band]; }
    float GetQOrSlope(int band) const { return qOrSlope[band]; }
    std::uint8_t GetType(int band) const { return type[band]; }
    // The five coefficients of a band.
    const float *GetCoefficients(int band) const { return coefficients.data() + 5 * band; }

private:
    bool IsBand(int band) const { return band >= 0 && band < bandCount; }

    int bandCount;
    float fs;
    std::vector<float> gain;
    std::vector<float> frequency;
    std::vector<float> qOrSlope;
    std::vector<float> coefficients;
    std::vector<std::uint8_t> type;
};
