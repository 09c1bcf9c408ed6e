#pragma once

// One of the unit's three 31-band graphic equalisers of stereo mode (input 1, input 2, the
// mix): peaking biquads on the one-third-octave centres from 20 Hz to 20 kHz at 48,000 Hz with a
// common bandwidth, and an output gain. Band b's words b0, b1, b2, a2, a1 (Q20) go to base + 5b,
// the output gain (Q21) to base + 155; a task-word bit runs the equaliser. The design is in
// single precision. Writes are skipped without a link and SendAll restores them after a connect.
// GUI thread only.

#include <array>

class GraphicEqualizer
{
public:
    static constexpr int Bands = 31;
    static constexpr int SampleRate = 48000;
    static constexpr std::array<float, Bands> CentreFrequencies = {
        20.0f,   25.0f,   31.5f,   40.0f,   50.0f,   63.0f,    80.0f,    100.0f,   125.0f,   160.0f,   200.0f,
        250.0f,  315.0f,  400.0f,  500.0f,  630.0f,  800.0f,   1000.0f,  1250.0f,  1600.0f,  2000.0f,  2500.0f,
        3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f};

    // Every band at 0 dB, bandwidth 1/3 octave, output gain 0 dB; the bands are sent when a link
    // exists.
    GraphicEqualizer(int base, int taskBit);

    void Start();
    void Stop();
    void SetBandwidth(float octaves);
    void SetGain(float dB);
    void SetBandGain(float dB, int band);
    void SendBand(int band);
    void SendGain(bool last);
    // Every band, then the output gain.
    void SendAll();

    // The five words of a band as they are sent: b0, b1, b2, a2, a1 in Q20.
    std::array<int, 5> BandWords(int band) const;
    int GainWord() const;

    float Bandwidth() const { return bandwidth; }
    float Gain() const { return gain; }
    float BandGain(int band) const { return bandGain[Checked(band)]; }
    int Base() const { return base; }
    int TaskBit() const { return taskBit; }
    int GainRegister() const { return base + 5 * Bands; }
    int BandRegister(int band) const { return base + 5 * static_cast<int>(Checked(band)); }

private:
    static std::size_t Checked(int band);
    void ComputeAlpha(std::size_t band);
    void ComputeAmplitude(std::size_t band);
    void ComputeCoefficients(std::size_t band);

    int base;
    int taskBit;
    float bandwidth = 1.0f / 3.0f;
    float gain = 0.0f;
    std::array<float, Bands> bandGain{};
    std::array<float, Bands> w0{};
    std::array<float, Bands> alpha{};
    std::array<float, Bands> amplitude{};
    std::array<float, Bands> b0{}, b1{}, b2{}, a1{}, a2{};
};
