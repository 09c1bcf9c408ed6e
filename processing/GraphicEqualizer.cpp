/*
 * Designs one 31-band peaking equaliser in single precision and writes its words to the unit
 * through the USBConnection instance whenever one exists. The constructor computes w0 and alpha
 * for each band once, then sends every band at 0 dB. A band setter recomputes the amplitude and
 * then the coefficients before sending the band. A bandwidth change recomputes alpha and the
 * coefficients for every band. Start and Stop only add or remove the task bit.
 */
#include "processing/GraphicEqualizer.h"

#include "devlink/USBConnection.h"
#include "processing/UnitWords.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

GraphicEqualizer::GraphicEqualizer(int base, int taskBit) : base(base), taskBit(taskBit)
{
    for (std::size_t b = 0; b < Bands; ++b)
    {
        // w0 is in radians per sample. For example, 1000 Hz gives 2π·1000/48000 ≈ 0.1309.
        w0[b] = 2.0f * std::numbers::pi_v<float> * CentreFrequencies[b] / static_cast<float>(SampleRate);
        ComputeAlpha(b);
    }
    for (int b = 0; b < Bands; ++b)
        SetBandGain(0.0f, b);
}

std::size_t GraphicEqualizer::Checked(int band)
{
    // A band outside 0 to 30 throws std::out_of_range.
    if (band < 0 || band >= Bands)
        throw std::out_of_range("band " + std::to_string(band) + " is not 0 to 30");
    return static_cast<std::size_t>(band);
}

void GraphicEqualizer::ComputeAlpha(std::size_t b)
{
    const float s = std::sin(w0[b]);
    // Converts the bandwidth in octaves to alpha for each band's own w0.
    alpha[b] = s * std::sinh(std::numbers::ln2_v<float> / 2.0f * bandwidth * w0[b] / s);
}

void GraphicEqualizer::ComputeAmplitude(std::size_t b)
{
    amplitude[b] = std::pow(10.0f, bandGain[b] * 0.05f);
}

void GraphicEqualizer::ComputeCoefficients(std::size_t b)
{
    // Exactly 0 dB gives the exact pass-through words: b0 = 1 and all the rest 0.
    if (amplitude[b] == 1.0f)
    {
        b0[b] = 1.0f;
        b1[b] = b2[b] = a1[b] = a2[b] = 0.0f;
        return;
    }
    // The section is divided through by d = 1 + alpha/r, so a0 becomes 1. For example, +6 dB gives
    // A ≈ 1.995 and r ≈ 1.413.
    const float r = std::sqrt(amplitude[b]);
    const float d = 1.0f + alpha[b] / r;
    b0[b] = (1.0f + alpha[b] * r) / d;
    b1[b] = -2.0f * std::cos(w0[b]) / d;
    a1[b] = b1[b];
    b2[b] = (1.0f - alpha[b] * r) / d;
    a2[b] = (1.0f - alpha[b] / r) / d;
}

void GraphicEqualizer::Start()
{
    // When GetInstance(false) yields no link, Start does nothing and the task bit stays unset.
    if (auto link = USBConnection::GetInstance(false))
        link->AddComTask(taskBit);
}

void GraphicEqualizer::Stop()
{
    if (auto link = USBConnection::GetInstance(false))
        link->RemoveComTask(taskBit);
}

void GraphicEqualizer::SetBandwidth(float octaves)
{
    // The bandwidth is not range-checked, and every one of the 31 bands is resent.
    bandwidth = octaves;
    for (std::size_t b = 0; b < Bands; ++b)
    {
        ComputeAlpha(b);
        ComputeCoefficients(b);
        SendBand(static_cast<int>(b));
    }
}

void GraphicEqualizer::SetGain(float dB)
{
    gain = dB;
    SendGain(true);
}

void GraphicEqualizer::SetBandGain(float dB, int band)
{
    const std::size_t b = Checked(band);
    bandGain[b] = dB;
    ComputeAmplitude(b);
    ComputeCoefficients(b);
    SendBand(band);
}

std::array<int, 5> GraphicEqualizer::BandWords(int band) const
{
    const std::size_t b = Checked(band);
    const long double q20 = EncodingScale(Encoding::Q20);
    return {ToWord24(b0[b], q20), ToWord24(b1[b], q20), ToWord24(b2[b], q20), ToWord24(a2[b], q20),
            ToWord24(a1[b], q20)};
}

int GraphicEqualizer::GainWord() const
{
    // The gain goes from dB to linear in double precision. For example, 0 dB gives 1.0 before
    // scaling by Q21.
    return ToWord24(std::pow(10.0, static_cast<double>(gain) / 20.0), EncodingScale(Encoding::Q21));
}

void GraphicEqualizer::SendBand(int band)
{
    const std::array<int, 5> words = BandWords(band);
    // The words are built even without a link. BandWords also range-checks the band first.
    if (auto link = USBConnection::GetInstance(false))
        link->SendData(BandRegister(band), words.data(), 5);
}

void GraphicEqualizer::SendGain(bool last)
{
    if (auto link = USBConnection::GetInstance(false))
        link->SendCommand(GainRegister(), GainWord(), last);
}

void GraphicEqualizer::SendAll()
{
    // All bands are sent first, and only the gain is sent with last set to true.
    for (int b = 0; b < Bands; ++b)
        SendBand(b);
    SendGain(true);
}
