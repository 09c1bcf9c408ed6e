#pragma once

#include <cstdint>

// The modulated-delay effect of one input channel in spatial mode (flanger, chorus or vibrato, one
// at a time), as the register words of its effect slot on the unit at 40,000 samples per second,
// and the slot's task bit. Slot s uses registers 257 + 32 (s - 1) + k and task bit 0x200 << (s - 1);
// register 100 tells the unit the stereo link: 0 unlinked or stopped, 1 linked flanger, 3 linked
// chorus or vibrato.
//
// When the two channels are linked, channel 1's encoder (linked to channel 2's) also starts and
// stops slot 2's task and alone writes the link word; channel 2's encoder is then `drivenByLink`
// and leaves both alone, while its parameter writes still go out.
//
// Writes go out at once, or into the device link's send buffer (flushed by the next scene tick)
// where a setter is asked to buffer; without a connected unit nothing is sent, nothing waits, and
// only the values change.
class Effect
{
public:
    enum Mode : std::uint8_t
    {
        Stopped = 0,
        Flanger = 1,
        Chorus = 2,
        Vibrato = 3,
    };

    // The registers of a slot: the base and the offsets of each value.
    static constexpr int Base(int slot) { return 257 + 32 * (slot - 1); }
    static constexpr int LinkRegister = 100;

    Effect(int sampleRate, int slot);

    void SetRate(float hz, bool buffered);
    void SetDelay(float ms, bool buffered);
    void SetDepth(float percent, bool buffered);
    void SetFeedback(float percent, bool buffered);
    // The wet share; the dry gain follows the chorus law sqrt(1 - wet) or the flanger law
    // sqrt(1 - wet^2).
    void SetMix(float percent, bool chorusLaw, bool buffered);
    void SetLevel(float dB);
    void SetStrong(bool on);

    // Each sets the mode's fixed coefficients and, with a unit connected, waits startDelayMs and
    // starts the slot's task (and the linked slot's). The caller sends the mode's parameters first.
    void StartFlanger();
    void StartChorus();
    void StartVibrato();
    void Stop();

    // The stereo link, on channel 1's encoder with channel 2's.
    void Link(Effect *other);
    void Unlink();
    // The word of register 100 for the present mode and link.
    int LinkWord() const;

    float rate = 0.01f;     // Hz
    float delay = 0.05f;    // ms
    float depth = 0.0f;     // percent
    float feedback = 0.0f;  // percent, -100 .. 100
    float mix = 0.0f;       // percent
    float level = 0.0f;     // dB
    float lfoCoefficient;   // 2 sin(pi rate / sampleRate)
    float excursion;        // samples
    float baseDelay;        // samples
    float feedbackCoefficient;
    float coefficientA = 0.0f;
    float coefficientB = 0.0f;
    float dry = 1.0f;
    float wet = 0.0f;
    // B+0, B+2, B+3, B+16, B+17, B+19, B+20, B+21, B+22, B+15.
    int lfoRegister, excursionRegister, baseDelayRegister, baseDelayRegister2, feedbackRegister, coefficientARegister,
        coefficientBRegister, dryRegister, wetRegister, levelRegister;
    int flags = 0; // bit 0: strong flanging
    int flagRegister;
    const int slot;
    const int sampleRate;
    std::uint8_t mode = Stopped;
    Effect *linked = nullptr; // channel 2's encoder while linked; not owned
    int startDelayMs = 13;
    // Set on channel 2's encoder while the link is on: channel 1's encoder drives this slot's task
    // bit and the link word.
    bool drivenByLink = false;

private:
    void Start(Mode newMode);
    void ComputeDelays();
    void SendPairs(const int *words, int count, bool buffered) const;
    void SendLinkMode() const;
};
