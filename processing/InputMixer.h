#pragma once

// The unit's input stage in stereo mode: the delays, gains and mutes of the two inputs and the
// delay, gain and balance of their mix, written to the registers 0x800 to 0x806 and the input
// mutes. Every change is written at once when a link exists; the values are kept either way and
// SendAll writes them again after a connect. GUI thread only.

class InputMixer
{
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Delay1Register = 0x800;
    static constexpr int Gain1Register = 0x801;
    static constexpr int Delay2Register = 0x802;
    static constexpr int Gain2Register = 0x803;
    static constexpr int MixDelayRegister = 0x804;
    static constexpr int MixGainARegister = 0x805;
    static constexpr int MixGainBRegister = 0x806;

    InputMixer() = default;

    void SetDelay1(float seconds);
    void SetDelay2(float seconds);
    void SetMixDelay(float seconds);
    void SetGain1(float dB);
    void SetGain2(float dB);
    void SetMixGain(float dB);
    // The share of input 1 in the mix, 0 to 1; input 2 gets the rest.
    void SetMixRatio(float ratio);
    void SetMute1(bool mute);
    void SetMute2(bool mute);

    // The two mix gains in units of 2^-21 from the mix gain and the balance.
    void ComputeMixGains();
    void SendMixGains(bool last);
    // The delays and gains of both inputs, the mix delay and the mix gains, then both mutes.
    void SendAll();

    float Delay1() const { return delay1; }
    float Delay2() const { return delay2; }
    float MixDelay() const { return mixDelay; }
    float Gain1() const { return gain1; }
    float Gain2() const { return gain2; }
    float MixGain() const { return mixGain; }
    float MixRatio() const { return mixRatio; }
    bool Mute1() const { return mute1; }
    bool Mute2() const { return mute2; }
    double MixGainA() const { return mixGainA; }
    double MixGainB() const { return mixGainB; }

    // The nearest whole sample (no upper limit; nothing below 0) and a gain in Q21, truncated.
    static int DelayWord(float seconds);
    static int GainWord(float dB);

private:
    void Send(int address, int word, bool last);
    void SendMute(int input, bool mute);

    float delay1 = 0.0f;
    float gain1 = 0.0f;
    bool mute1 = true;
    float delay2 = 0.0f;
    float gain2 = 0.0f;
    bool mute2 = true;
    float mixDelay = 0.0f;
    float mixGain = 0.0f;
    float mixRatio = 0.5f;
    // Both 0 until the mix gain or the balance is first set.
    double mixGainA = 0.0;
    double mixGainB = 0.0;
};
