/*
 * Holds each equaliser parameter, a single-precision value derived from it and the register it is
 * written to, and sends words through the USB link. SetParameter dispatches on k = index mod 10: a
 * shelf frequency or gain sends one word, while a mid frequency or Q recomputes the band's
 * all-pass coefficient and sends both band words through SendBand. The constructor fills every
 * value with 1.0 before setting the first twenty parameters. A mid frequency is therefore first
 * computed with a Q of 1, then recomputed when its Q is set next. GetResponse multiplies the four
 * sections' squared magnitudes, taken from the derived values.
 */
#include "processing/ParameterEqualizer.h"

#include "devlink/USBConnection.h"
#include "processing/UnitWords.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr double Q23 = 8388608.0;
constexpr double GainScale = Q23 * 0.25;   // gains in units of 2^21
constexpr double HalvedScale = Q23 * 0.5;  // mid-band coefficients in units of 2^22

// The register offset of each k within a channel's block.
constexpr int Offsets[ParameterEqualizer::ParametersPerChannel] = {0, 1, 3, 5, 6, 7, 9, 10, 11, 13};

enum Kind
{
    ShelfFrequency,
    Gain,
    MidFrequency,
    MidQ,
};

// k of 1, 3, 6 and 9 fall to the default and are gains.
Kind KindOf(int k)
{
    switch (k)
    {
    case 0:
    case 2:
        return ShelfFrequency;
    case 4:
    case 7:
        return MidFrequency;
    case 5:
    case 8:
        return MidQ;
    default:
        return Gain;
    }
}

// The all-pass coefficient of a mid band: tan(pi f / (fs Q)) mapped to (1 - x) / (1 + x).
float MidAllPass(double frequency, double q, int sampleRate)
{
    // With f = 1,000 Hz, Q = 1 and 48,000 per second, x = tan(pi/48) ≈ 0.0655 and the coefficient
    // ≈ 0.877.
    const double x = std::tan(std::numbers::pi * frequency / (sampleRate * q));
    return static_cast<float>((1.0 - x) / (1.0 + x));
}

// Squared magnitudes of the sections at cos w and cos 2w.
double LowShelf(double c, double g, double cw)
{
    const double low = ((1 - c) * g) * ((1 - c) * g);
    const double high = (1 + c) * (1 + c);
    // At cw = 1 this reduces to g², the squared gain at 0 Hz; HighShelf likewise gives g² at cw =
    // -1.
    return (low + high + (low - high) * cw) / 2 / (1 + c * c - 2 * c * cw);
}

double HighShelf(double c, double g, double cw)
{
    const double high = ((1 + c) * g) * ((1 + c) * g);
    const double low = (1 - c) * (1 - c);
    return (high + low + (low - high) * cw) / 2 / (1 + c * c - 2 * c * cw);
}

double MidBand(double a, double d, double g, double cw, double c2w)
{
    const double p = (1 + a) * (1 + a);
    const double m = ((1 - a) * g) * ((1 - a) * g);
    const double pd = ((1 + a) * d) * ((1 + a) * d);
    // At cw = c2w = 1 the numerator and denominator both reduce to (1 + a)²(1 + d)², so a mid band
    // is 1 at 0 Hz whatever its gain.
    const double numerator = (p + m + 2 * pd + 4 * d * p * cw + (p - m) * c2w) / 2;
    const double denominator = pd + 1 + a * a + 2 * d * p * cw + 2 * a * c2w;
    return numerator / denominator;
}

} // namespace

ParameterEqualizer::ParameterEqualizer(int sampleRate, const float values[20]) : sampleRate(sampleRate)
{
    params.fill(1.0f);
    derived.fill(1.0f);
    // For example, index 13 (channel 2, k 3) maps to 398 + Offsets[3] = 398 + 5 = 403.
    for (int i = 0; i < Size; ++i)
        registers[i] = ChannelBase(i / ParametersPerChannel + 1) + Offsets[i % ParametersPerChannel];
    // These are unbuffered sends; channels 3 and 4 keep 1.0 in params and derived.
    for (int i = 0; i < 20; ++i)
        SetParameter(values[i], i, false);
}

double ParameterEqualizer::Omega(double frequency) const
{
    return 2.0 * std::numbers::pi * frequency / sampleRate;
}

void ParameterEqualizer::SetParameter(float value, int index, bool buffered)
{
    // Indices outside 0 to Size - 1 are ignored without storing anything.
    if (index < 0 || index >= Size)
        return;
    params[index] = value;
    switch (KindOf(index % ParametersPerChannel))
    {
    case ShelfFrequency:
    {
        const double c = std::cos(Omega(value));
        // s is |sin w|, because the square root is never negative.
        const double s = std::sqrt(1.0 - c * c);
        // (1 - |sin w|) / cos w lies within (-1, 1) below half the sample rate; at a cosine of
        // exactly 0 the coefficient is 0.
        double coefficient = c == 0.0 ? 0.0 : (1.0 - s) / c;
        // The two roots (1 - s)/c and (1 + s)/c are reciprocals, and this picks the one inside
        // (-1, 1). At w = pi/4, c = s ≈ 0.707 and the first root is about 0.414.
        if (std::trunc(coefficient) != 0.0)
            coefficient = (1.0 + s) / c;
        derived[index] = static_cast<float>(coefficient);
        SendPair(index, derived[index], Q23, buffered);
        break;
    }
    case Gain:
        // 6 dB stores about 1.995, which is sent in units of 2^21.
        derived[index] = static_cast<float>(std::pow(10.0, 0.05 * value));
        SendPair(index, derived[index], GainScale, buffered);
        break;
    case MidFrequency:
        // A mid frequency changes both values of its band; a Q changes only the coefficient at
        // index - 1.
        derived[index] = MidAllPass(value, params[index + 1], sampleRate);
        derived[index + 1] = static_cast<float>(-std::cos(Omega(value)));
        SendBand(index, buffered);
        break;
    case MidQ:
        derived[index - 1] = MidAllPass(params[index - 1], value, sampleRate);
        SendBand(index - 1, buffered);
        break;
    }
}

void ParameterEqualizer::SendPair(int index, float value, double scale, bool buffered) const
{
    const auto link = USBConnection::GetInstance(false);
    if (!link)
        return;
    const int word = ToWord24(value, scale);
    if (buffered)
        link->AddCommandToSendBuffer(registers[index], word, true);
    else
        link->SendCommand(registers[index], word, true);
}

void ParameterEqualizer::SendBand(int frequencyIndex, bool buffered) const
{
    const auto link = USBConnection::GetInstance(false);
    if (!link)
        return;
    const double a = derived[frequencyIndex];
    const double d = derived[frequencyIndex + 1];
    const int words[4] = {registers[frequencyIndex], ToWord24(a, HalvedScale), registers[frequencyIndex + 1],
                          ToWord24((a + 1.0) * d, HalvedScale)};
    if (buffered)
        link->AddCommandsToSendBuffer(words, 4, true);
    else
        link->SendCommands(words, 4, true);
}

void ParameterEqualizer::ResendChannel(int channel)
{
    if (channel < 1 || channel > ChannelCapacity)
        return;
    const int first = ParametersPerChannel * (channel - 1);
    // Each mid band goes out twice, once for its frequency and once for its Q.
    for (int i = first; i < first + ParametersPerChannel; ++i)
        SetParameter(params[i], i, false);
}

void ParameterEqualizer::Start(int channel)
{
    if (const auto link = USBConnection::GetInstance(false))
        link->StartEqualizer(channel);
}

void ParameterEqualizer::Stop(int channel)
{
    if (const auto link = USBConnection::GetInstance(false))
        link->StopEqualizer(channel);
}

void ParameterEqualizer::GetResponse(float *curve, int count, int channel) const
{
    if (count <= 0 || channel < 1 || channel > ChannelCapacity)
        return;
    const float *v = &derived[ParametersPerChannel * (channel - 1)];
    // Points start at ln 16 and step by (ln 20000 - ln 16)/count; j stops at count - 1, so the
    // last point is one step below 20 kHz.
    const double lowest = std::log(16.0);
    const float step = static_cast<float>((std::log(20000.0) - lowest) / count);
    for (int j = 0; j < count; ++j)
    {
        const float frequency = static_cast<float>(std::exp(lowest + j * static_cast<double>(step)));
        const double w = Omega(frequency);
        const double cw = std::cos(w);
        const double c2w = std::cos(2.0 * w);
        // The gain arguments are the stored linear gains; multiplying the squared magnitudes gives
        // the cascade's power, and 10 log10 turns it into dB.
        const double power = HighShelf(v[0], v[1], cw) * LowShelf(v[2], v[3], cw) *
                             MidBand(v[4], v[5], v[6], cw, c2w) * MidBand(v[7], v[8], v[9], cw, c2w);
        curve[j] = static_cast<float>(10.0 * std::log10(power));
    }
}
