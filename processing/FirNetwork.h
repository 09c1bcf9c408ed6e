#pragma once

// Linear-phase FIR crossover of a two-way or three-way loudspeaker system: Kaiser-windowed ideal
// low-passes give a low-pass, a band-pass and a high-pass set that add up to a unit impulse. Only
// the first half of each symmetric set is kept (taps 0 .. M, M = (N - 1) / 2).
//
// Sets: 0 low-pass at f1; 1 band-pass f1 .. f2 (three ways); 2 high-pass at f1 (two ways, f2 = 0)
// or at f2 (three ways).
//
// Values are brought into range before designing: the length to an odd value in 21 .. 511, beta
// into 0 .. 50, frequencies into 10 Hz .. 0.45 × fs (f2 exactly 0 stays the two-way mark).

#include <array>
#include <cstdint>

class FirNetwork
{
public:
    static constexpr int minLength = 21;
    static constexpr int maxLength = 511;
    static constexpr int maxHalfLength = (maxLength - 1) / 2; // 255
    static constexpr float maxBeta = 50.0f;

    FirNetwork(int length, float beta, float fs, float f1, float f2);

    // The length and beta a design takes: an odd length in 21 .. 511 (an even one goes to the odd
    // length below it), beta in 0 .. 50 (NaN gives 0).
    static int CheckedLength(int length);
    static float CheckedBeta(float beta);

    void SetBeta(float beta);
    void SetFrequencies(float f1, float f2);
    void SetLength(int length);

    // Writes length + 1 words: length - 1, then all taps of the set in Q22. A set other than 0, 1
    // or 2 writes nothing.
    void GetCoefficients(std::uint8_t set, int *words) const;

    // count log-spaced frequencies from fStart to fEnd and the set's amplitude in dB there (-180 dB
    // where the zero-phase amplitude is not positive). Writes nothing when count is below 2, a
    // bound is not positive or the set is not 0, 1 or 2.
    void GetResponse(std::uint8_t set, float *freqs, float *dB, int count, float fStart, float fEnd) const;

    static float BesselI0(float x);

    int GetLength() const { return length; }
    float GetBeta() const { return beta; }
    float GetF1() const { return f1; }
    float GetF2() const { return f2; }
    // Taps 0 .. M of a set (nullptr for another set number), and the window values 0 .. M - 1.
    const float *GetTaps(std::uint8_t set) const;
    const float *GetWindow() const { return window.data(); }

private:
    void ComputeWindow();
    void ComputeTaps();

    int length;
    float fs;
    float f1;
    float f2;
    float beta;
    std::array<float, maxHalfLength> idealLow1{};
    std::array<float, maxHalfLength> idealLow2{};
    std::array<float, maxHalfLength + 1> highTaps{};
    std::array<float, maxHalfLength + 1> bandTaps{};
    std::array<float, maxHalfLength + 1> lowTaps{};
    std::array<float, maxHalfLength> window{};
    float omega;
    int halfLength;
};
