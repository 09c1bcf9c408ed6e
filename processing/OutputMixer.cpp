/*
 * Keeps each output's settings and writes them to the unit as register commands, DMA filter arrays
 * and link calls for mute and volume. Every per-output call first goes through Index, which throws
 * std::out_of_range for any output outside 0 to 5. Setters store the value and then send it, so a
 * missing link only drops the write. Routing and unrouting also add or remove the output's task
 * bit on the link. SendOutput and SendAll replay the stored state.
 */
#include "processing/OutputMixer.h"

#include "devlink/USBConnection.h"
#include "processing/UnitAddressMap.h"
#include "processing/UnitWords.h"

#include <cmath>
#include <stdexcept>

namespace
{

// The FIR of one tap of 1.0 that an unrouted output is left with: [N - 1 = 0][1.0 in Q22].
constexpr int kOneTapFir[2] = {0, 0x400000};

std::shared_ptr<USBConnection> Link()
{
    return USBConnection::GetInstance(false);
}

} // namespace

OutputMixer::OutputMixer() = default;

std::size_t OutputMixer::Index(int output)
{
    if (output < 0 || output >= Outputs)
        throw std::out_of_range("output " + std::to_string(output) + " is not 0 to 5");
    return static_cast<std::size_t>(output);
}

int OutputMixer::DelaySamples(float seconds)
{
    // Rounds half up at 48,000 per second, so 0.01 s gives 480. The negated test also sends NaN to
    // 0, and larger results are held at kMaxOutputDelay.
    const double samples = std::floor(SampleRate * static_cast<double>(seconds) + 0.5);
    if (!(samples > 0.0))
        return 0;
    if (samples > UnitAddressMap::kMaxOutputDelay)
        return UnitAddressMap::kMaxOutputDelay;
    return static_cast<int>(samples);
}

int OutputMixer::GainWord(float dB, bool invert)
{
    const double amplitude = std::pow(10.0, static_cast<double>(dB) * 0.05);
    // Inversion only negates the amplitude: -6 dB inverted is about -0.501 on the Q22 scale.
    return ToWord24(invert ? -amplitude : amplitude, EncodingScale(Encoding::Q22));
}

int OutputMixer::VolumeLevel(float dB)
{
    // 0 dB gives 1023 and -6 dB gives 0.501 × 1023 = 512.7, which rounds to 513. The default -72
    // dB gives 0.257, which rounds to 0. Levels above 0 dB are held at kMaxVolumeLevel.
    const double level = std::floor(std::pow(10.0, static_cast<double>(dB) * 0.05) * 1023.0 + 0.5);
    if (!(level > 0.0))
        return 0;
    if (level > UnitAddressMap::kMaxVolumeLevel)
        return UnitAddressMap::kMaxVolumeLevel;
    return static_cast<int>(level);
}

void OutputMixer::SendMute(int output)
{
    const Output &o = outputs[Index(output)];
    if (auto link = Link())
    {
        // The link numbers outputs 1 to 6, one more than the index used here.
        if (o.mute || o.source < 0)
            link->MuteOutput(output + 1);
        else
            link->OnOutput(output + 1);
    }
}

void OutputMixer::SetSource(int output, int source)
{
    Output &o = outputs[Index(output)];
    // Every negative source is stored as -1.
    o.source = source < 0 ? -1 : source;
    if (source < 0)
    {
        SetMute(output, true);
        auto link = Link();
        // Only the unit's FIR is replaced; firWords keeps the stored array for later sends.
        if (link && !o.firWords.empty())
        {
            link->SendDataDMA(FirAddress(output), kOneTapFir, 2);
            o.filterType = 0;
            SendFilterTypes(true);
            link->RemoveComTask(TaskBit(output));
        }
        return;
    }
    // The source is sent before the stored mute is reapplied, and the task bit is set last.
    SendSource(output, true);
    SetMute(output, o.mute);
    if (auto link = Link())
        link->AddComTask(TaskBit(output));
}

void OutputMixer::SetDelay(int output, float seconds)
{
    outputs[Index(output)].delay = seconds;
    SendDelay(output, true);
}

void OutputMixer::SetGain(int output, float dB)
{
    outputs[Index(output)].gain = dB;
    SendGain(output, true);
}

void OutputMixer::SetPhaseInvert(int output, bool invert)
{
    outputs[Index(output)].phaseInvert = invert;
    SendGain(output, true);
}

void OutputMixer::SetMute(int output, bool mute)
{
    outputs[Index(output)].mute = mute;
    SendMute(output);
}

bool OutputMixer::IsMuted(int output) const
{
    return outputs[Index(output)].mute;
}

void OutputMixer::SetVolume(int output, float dB)
{
    outputs[Index(output)].volume = dB;
    if (auto link = Link())
        link->SetOutputVolume(output + 1, VolumeLevel(dB));
}

void OutputMixer::SetFilterType(int output, std::uint8_t type)
{
    // Any nonzero type is stored as 1.
    outputs[Index(output)].filterType = type != 0 ? 1 : 0;
    SendFilterTypes(true);
}

void OutputMixer::SetFIRCoefficients(int output, std::vector<int> words)
{
    outputs[Index(output)].firWords = std::move(words);
    SendFIR(output);
}

void OutputMixer::SetIIRCoefficients(int output, std::vector<int> words)
{
    outputs[Index(output)].iirWords = std::move(words);
    SendIIR(output);
}

void OutputMixer::SetEQCoefficients(int output, const EqWords &words)
{
    outputs[Index(output)].eqWords = words;
    SendEQ(output);
}

const std::vector<int> &OutputMixer::GetFIRCoefficients(int output) const
{
    return outputs[Index(output)].firWords;
}

const std::vector<int> &OutputMixer::GetIIRCoefficients(int output) const
{
    return outputs[Index(output)].iirWords;
}

void OutputMixer::SendSource(int output, bool last)
{
    const Output &o = outputs[Index(output)];
    // Nothing is sent for an unrouted output; SetSource handles that case.
    if (o.source < 0)
        return;
    if (auto link = Link())
        link->SendCommand(SourceRegister(output), o.source, last);
}

void OutputMixer::SendDelay(int output, bool last)
{
    const Output &o = outputs[Index(output)];
    if (auto link = Link())
        link->SendCommand(DelayRegister(output), DelaySamples(o.delay), last);
}

void OutputMixer::SendGain(int output, bool last)
{
    const Output &o = outputs[Index(output)];
    if (auto link = Link())
        link->SendCommand(GainRegister(output), GainWord(o.gain, o.phaseInvert), last);
}

int OutputMixer::FilterTypeMask() const
{
    int mask = 0;
    for (int i = 0; i < Outputs; ++i)
        if (outputs[static_cast<std::size_t>(i)].filterType == 1)
            mask |= 1 << i;
    return mask;
}

void OutputMixer::SendFilterTypes(bool last)
{
    if (auto link = Link())
        link->SendCommand(FilterTypeRegister, FilterTypeMask(), last);
}

void OutputMixer::SendFIR(int output)
{
    const Output &o = outputs[Index(output)];
    // Empty arrays are skipped, so an output that was never given words leaves the unit's array as
    // it is.
    if (o.firWords.empty())
        return;
    if (auto link = Link())
        link->SendDataDMA(FirAddress(output), o.firWords.data(), static_cast<int>(o.firWords.size()));
}

void OutputMixer::SendIIR(int output)
{
    const Output &o = outputs[Index(output)];
    if (o.iirWords.empty())
        return;
    if (auto link = Link())
        link->SendDataDMA(IirAddress(output), o.iirWords.data(), static_cast<int>(o.iirWords.size()));
}

void OutputMixer::SendEQ(int output)
{
    const Output &o = outputs[Index(output)];
    if (!o.eqWords)
        return;
    if (auto link = Link())
        link->SendData(EqAddress(output), o.eqWords->data(), EqWordCount);
}

void OutputMixer::SendOutput(int output)
{
    const Output &o = outputs[Index(output)];
    // An unrouted output goes through the unrouting path of SetSource, which mutes it.
    if (o.source < 0)
        SetSource(output, -1);
    else if (auto link = Link())
    {
        // Routed with the output muted: its filters may still be those of an earlier session.
        link->MuteOutput(output + 1);
        SendSource(output, true);
        link->AddComTask(TaskBit(output));
    }
    // The delay is sent with last false and the gain closes with true.
    SendDelay(output, false);
    SendGain(output, true);
    SendFIR(output);
    SendIIR(output);
    SendEQ(output);
}

void OutputMixer::SendAll()
{
    for (int output = 0; output < Outputs; ++output)
        SendOutput(output);
    // The mask is sent once, after every output's filter words.
    SendFilterTypes(true);
    for (int output = 0; output < Outputs; ++output)
    {
        // Each output's stored volume is sent before its mute; the default -72 dB becomes level 0.
        if (auto link = Link())
            link->SetOutputVolume(output + 1, VolumeLevel(outputs[static_cast<std::size_t>(output)].volume));
        SendMute(output);
    }
}
