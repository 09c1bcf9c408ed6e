#pragma once

#include <cstdint>
#include <initializer_list>

// The unit's plate reverberator (input band-width filter, input diffusers, a tank of two branches
// with modulated decay diffusers, damping filters and decay gains): keeps its parameters, encodes
// them into the registers 512 to 557 and switches the reverberator task. Every setter stores its
// value, recomputes what depends on it and sends one group of writes at once; nothing is
// buffered. Without a device link the writes are skipped and SendAll brings the unit up to date
// after the next connect. GUI thread only; the virtual sound field window owns it.
class DattoroRev
{
public:
    static constexpr int kTaskReverb = 0x10000;

    // Registers; the second tank branch lies 14 above the first.
    static constexpr int kPredelay = 512;
    static constexpr int kBandwidthGain = 513;
    static constexpr int kBandwidth = 514;
    static constexpr int kInputDiffusion1 = 517;
    static constexpr int kInputDiffusion2 = 521;
    static constexpr int kLfo = 525;
    static constexpr int kExcursion = 526;
    static constexpr int kExcursionDelay1 = 527;
    static constexpr int kExcursionDelay2 = 528;
    static constexpr int kDecayDiffusion1 = 532;
    static constexpr int kDamping = 534;
    static constexpr int kDampingGain = 535;
    static constexpr int kDecayDiffusion2 = 540;
    static constexpr int kDecay = 541;
    static constexpr int kTank2 = 14;
    static constexpr int kVolume = 557;

    // The largest air-absorption index the look-ups use.
    static constexpr int kMaxIndex = 810;

    explicit DattoroRev(int sampleRate);

    void Start();
    void Stop();
    // All twenty registers in one group, with the stored poles (no look-up).
    void SendAll();

    void SetPredelay(float ms);
    void SetInputDiffusion1(float value);
    void SetInputDiffusion2(float value);
    void SetExcursion(float samples);
    void SetRate(float hz);
    void SetDecayDiffusion1(float value);
    void SetDecayDiffusion2(float value);
    void SetDecay(float value);
    void SetVolume(float value);
    void SetColour(float value);

    float GetPredelay() const { return predelay; }
    float GetInputDiffusion1() const { return inputDiffusion1; }
    float GetInputDiffusion2() const { return inputDiffusion2; }
    float GetExcursion() const { return excursion; }
    float GetRate() const { return rate; }
    float GetDecayDiffusion1() const { return decayDiffusion1; }
    float GetDecayDiffusion2() const { return decayDiffusion2; }
    float GetDecay() const { return decay; }
    float GetVolume() const { return volume; }
    float GetColour() const { return colour; }
    float GetBandwidth() const { return bandwidth; }
    float GetDamping() const { return damping; }

    // The air-absorption indexes of the two look-ups: the distance sound travels during the
    // pre-delay, and colour x 125.625 m, each scaled by the colour and rounded. An index outside
    // 0 .. 810 (negative ones included) takes 810.
    static int BandwidthIndex(float predelay, float colour);
    static int DampingIndex(float colour);

    // The word of one register from the stored parameters (0 for an address the reverberator
    // does not write).
    std::int32_t Word(int address) const;

private:
    void LookUpBandwidth();
    void LookUpDamping();
    // Sends the registers, in order, as one group of address/value pairs.
    void Send(std::initializer_list<int> addresses) const;

    float predelay = 0.0f;
    float inputDiffusion1 = 0.0f;
    float inputDiffusion2 = 0.0f;
    float excursion = 0.0f;
    float rate = 0.0f;
    float decayDiffusion1 = 0.0f;
    float decayDiffusion2 = 0.0f;
    float decay = 0.0f;
    float volume = 0.0f;
    float colour = 1.0f;
    float bandwidth = 0.0f;
    float damping = 0.0f;
    int sampleRate;
};
