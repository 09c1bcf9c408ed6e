#pragma once

// The unit's output stage in stereo mode: for each of the six outputs the routing (which input
// signal feeds it), a delay, a gain with polarity, a mute, a volume, the filter type and the
// coefficient words of its FIR crossover, IIR crossover and parametric equaliser. Every change is
// written to the unit at once when a link exists; the values are kept either way and SendAll
// writes them all again after a connect. Outputs are numbered 0 to 5 (the unit's 1 to 6).
//
// No output plays while its filters may be stale or while it is not routed: an output whose
// source is negative stays muted on the unit whatever its stored mute says, and SendAll routes
// every output with the output muted, applying the stored mutes only at its end.
//
// GUI thread only (the connection thread reaches SendAll through the GUI bridge).

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class OutputMixer
{
public:
    static constexpr int Outputs = 6;
    static constexpr int EqWordCount = 20; // four bands of b0, b1, b2, a2, a1 in Q20
    static constexpr int SampleRate = 48000;
    static constexpr int FilterTypeRegister = 0x63;
    using EqWords = std::array<int, EqWordCount>;

    OutputMixer();

    // A negative source unroutes the output: it is muted and, when it has a FIR array and a
    // link exists, gets a one-tap FIR, the FIR filter type and its task bit removed. A source
    // 0 (input 1), 1 (input 2) or 2 (mix) routes it, applies its stored mute and sets its task bit.
    void SetSource(int output, int source);
    void SetDelay(int output, float seconds);
    void SetGain(int output, float dB);
    void SetPhaseInvert(int output, bool invert);
    void SetMute(int output, bool mute);
    bool IsMuted(int output) const;
    void SetVolume(int output, float dB);
    // 0 the output runs its FIR words, 1 its IIR words.
    void SetFilterType(int output, std::uint8_t type);
    // The words are kept and sent: FIR [N - 1][N taps in Q22], IIR [S][5S halved words in Q23],
    // equaliser four bands in Q20.
    void SetFIRCoefficients(int output, std::vector<int> words);
    void SetIIRCoefficients(int output, std::vector<int> words);
    void SetEQCoefficients(int output, const EqWords &words);
    // The kept arrays (empty while none was given).
    const std::vector<int> &GetFIRCoefficients(int output) const;
    const std::vector<int> &GetIIRCoefficients(int output) const;

    void SendSource(int output, bool last);
    void SendDelay(int output, bool last);
    void SendGain(int output, bool last);
    void SendFilterTypes(bool last);
    void SendFIR(int output);
    void SendIIR(int output);
    void SendEQ(int output);
    // Routes the output (muted while it is routed), then its delay, gain and filter words.
    void SendOutput(int output);
    // Every output, the filter-type mask, then every output's volume and mute.
    void SendAll();

    int GetSource(int output) const { return outputs[Index(output)].source; }
    float GetDelay(int output) const { return outputs[Index(output)].delay; }
    float GetGain(int output) const { return outputs[Index(output)].gain; }
    bool GetPhaseInvert(int output) const { return outputs[Index(output)].phaseInvert; }
    float GetVolume(int output) const { return outputs[Index(output)].volume; }
    std::uint8_t GetFilterType(int output) const { return outputs[Index(output)].filterType; }
    int FilterTypeMask() const;

    // The words the unit gets. The delay is the nearest sample, 0 to 7,679; the gain 2^22 times
    // the amplitude, truncated and negated when inverted; the volume level the amplitude on a
    // scale of 1023, rounded and kept within 0 to 1023.
    static int DelaySamples(float seconds);
    static int GainWord(float dB, bool invert);
    static int VolumeLevel(float dB);

    static int SourceRegister(int output) { return 0x820 + 2 * output; }
    static int DelayRegister(int output) { return 0x821 + 2 * output; }
    static int GainRegister(int output) { return 0x840 + output; }
    static int FirAddress(int output) { return 0x6000 + 0x200 * output; }
    static int IirAddress(int output) { return 0x6C00 + 0x40 * output; }
    static int EqAddress(int output) { return 0x700 + 0x14 * output; }
    static int TaskBit(int output) { return 0x400 << output; }

private:
    struct Output
    {
        int source = -1;
        float delay = 0.0f;
        float gain = 0.0f;
        bool phaseInvert = false;
        bool mute = true;
        float volume = -72.0f;
        std::uint8_t filterType = 0;
        std::vector<int> firWords;
        std::vector<int> iirWords;
        std::optional<EqWords> eqWords;
    };

    static std::size_t Index(int output);
    // The unit's mute of the output: muted when asked for or while it is not routed.
    void SendMute(int output);

    std::array<Output, Outputs> outputs;
};
