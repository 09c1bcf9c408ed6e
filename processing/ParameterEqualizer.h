#pragma once

#include <array>

// The four-band equaliser of each input channel in spatial mode: a high shelf, a low shelf and two
// peaking bands, each built on an all-pass section at 40,000 samples per second. It turns the ten
// settings of a channel into the unit's register words, switches each channel's equaliser task on
// and off, and computes the magnitude response for display.
//
// Parameter i = 10 (channel - 1) + k, k in the order: high-shelf frequency, high-shelf gain,
// low-shelf frequency, low-shelf gain, mid 1 frequency, Q and gain, mid 2 frequency, Q and gain.
// Frequencies are in Hz, gains in dB. Everything is computed in double precision and each derived
// value is stored in single precision before it is scaled to its word.
//
// Writes go out at once, or into the device link's send buffer (flushed by the next scene tick)
// when asked to be buffered; without a connected unit nothing is sent and only the values change.
class ParameterEqualizer
{
public:
    static constexpr int ParametersPerChannel = 10;
    // The arrays hold four channels; the program uses two.
    static constexpr int ChannelCapacity = 4;
    static constexpr int Size = ParametersPerChannel * ChannelCapacity;

    // Sets and sends the first twenty parameters from values, in index order.
    ParameterEqualizer(int sampleRate, const float values[20]);

    // Stores the value of parameter index, computes what depends on it and sends its words: one
    // pair for a shelf frequency or a gain, both words of the band for a mid frequency or a Q.
    void SetParameter(float value, int index, bool buffered);
    // Sends the channel's ten parameters again, at once.
    void ResendChannel(int channel);
    // The channel's equaliser task on or off.
    void Start(int channel);
    void Stop(int channel);

    // The channel's magnitude in dB at count points from 16 Hz up to 20 kHz on a logarithmic scale.
    void GetResponse(float *curve, int count, int channel) const;

    // The first register of a channel's block (384 for channel 1, 398 for channel 2).
    static int ChannelBase(int channel) { return 384 + 14 * (channel - 1); }

    std::array<float, Size> params;
    // Per index: the shelf coefficient at a shelf frequency, the linear gain at a gain, the all-pass
    // coefficient a at a mid frequency and -cos w0 of that band at its Q.
    std::array<float, Size> derived;
    std::array<int, Size> registers;
    const int sampleRate;

private:
    void SendPair(int index, float value, double scale, bool buffered) const;
    void SendBand(int frequencyIndex, bool buffered) const;
    double Omega(double frequency) const;
};
