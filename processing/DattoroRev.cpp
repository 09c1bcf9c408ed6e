/*
 * Keeps the plate reverberator's parameters and turns them into register words. Each setter stores
 * its value, refreshes any air-absorption look-up the value feeds, and sends the affected
 * registers as address/value pairs over the device link. Word encodes every register, so SendAll
 * and the setters share one encoding. Start and Stop add or remove the reverberator's
 * communication task.
 */
#include "processing/DattoroRev.h"

#include "devlink/USBConnection.h"
#include "processing/UnitWords.h"
#include "scene/AirAbsorption.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// floor(x + 0.5) as a table index; anything outside 0 .. 810 (negative, too large, NaN) is 810,
// as an unsigned comparison with 810 would make it.
int RoundedIndex(double x)
{
    // e.g. 2.5 rounds to 3 and -0.4 to 0; the negated range test also catches NaN, because every
    // comparison with NaN is false.
    const double rounded = std::floor(x + 0.5);
    if (!(rounded >= 0.0 && rounded <= DattoroRev::kMaxIndex))
        return DattoroRev::kMaxIndex;
    return static_cast<int>(rounded);
}

std::int32_t Q23(double value)
{
    return EncodeWord(value, Encoding::Q23);
}

} // namespace

DattoroRev::DattoroRev(int sampleRate) : sampleRate(sampleRate) {}

int DattoroRev::BandwidthIndex(float predelay, float colour)
{
    // 335 × ms × 0.001 gives the distance sound travels during the pre-delay; e.g. 100 ms at
    // colour 1 gives 33.5, which rounds to index 34.
    return RoundedIndex(335.0 * predelay * colour * 0.001);
}

int DattoroRev::DampingIndex(float colour)
{
    // e.g. colour 1 gives 125.625, index 126; a colour above about 6.45 exceeds 810 and clamps.
    return RoundedIndex(colour * 1005.0 * 0.125);
}

void DattoroRev::LookUpBandwidth()
{
    bandwidth = AirAbsorptionTable()[static_cast<std::size_t>(BandwidthIndex(predelay, colour))];
}

void DattoroRev::LookUpDamping()
{
    damping = AirAbsorptionTable()[static_cast<std::size_t>(DampingIndex(colour))];
}

std::int32_t DattoroRev::Word(int address) const
{
    switch (address)
    {
    case kPredelay:
        // Pre-delay in samples; e.g. 48000 Hz × 20 ms gives 960.
        return ToWord24(static_cast<double>(sampleRate) * predelay * 0.001);
    case kBandwidthGain:
        return Q23((1.0 - bandwidth) * 0.5);
    case kBandwidth:
        return Q23(bandwidth);
    case kInputDiffusion1:
        return Q23(inputDiffusion1);
    case kInputDiffusion2:
        return Q23(inputDiffusion2);
    case kLfo:
        // LFO coefficient 2·sin(π·rate/fs); e.g. 1 Hz at 48000 Hz gives about 1.31e-4.
        return Q23(2.0 * std::sin(std::numbers::pi * rate / sampleRate));
    case kExcursion:
        return ToWord24(excursion);
    case kExcursionDelay1:
        // The base lengths of 16762 and 2138 samples, less the excursion.
        return ToWord24(16762.0f - excursion);
    case kExcursionDelay2:
        return ToWord24(2138.0f - excursion);
    case kDecayDiffusion1:
    // Both tank-branch addresses get the same value, so one parameter drives both branches.
    case kDecayDiffusion1 + kTank2:
        return Q23(decayDiffusion1);
    case kDamping:
    case kDamping + kTank2:
        return Q23(damping);
    case kDampingGain:
    case kDampingGain + kTank2:
        // The damping gain includes decay, so both SetDecay and SetColour resend it.
        return Q23((1.0 - damping) * 0.5 * decay);
    case kDecayDiffusion2:
    case kDecayDiffusion2 + kTank2:
        return Q23(decayDiffusion2);
    case kDecay:
    case kDecay + kTank2:
        return Q23(decay);
    case kVolume:
        return Q23(volume);
    default:
        return 0;
    }
}

void DattoroRev::Send(std::initializer_list<int> addresses) const
{
    // With no link, the values are only stored.
    const std::shared_ptr<USBConnection> link = USBConnection::GetInstance(false);
    if (!link)
        return;
    std::vector<int> words;
    // Two ints per register: the address, then its word.
    words.reserve(2 * addresses.size());
    for (const int address : addresses)
    {
        words.push_back(address);
        words.push_back(Word(address));
    }
    // A single SendCommands call carries the whole group.
    link->SendCommands(words.data(), static_cast<int>(words.size()), true);
}

void DattoroRev::Start()
{
    if (const std::shared_ptr<USBConnection> link = USBConnection::GetInstance(false))
        link->AddComTask(kTaskReverb);
}

void DattoroRev::Stop()
{
    if (const std::shared_ptr<USBConnection> link = USBConnection::GetInstance(false))
        link->RemoveComTask(kTaskReverb);
}

void DattoroRev::SendAll()
{
    Send({kPredelay, kInputDiffusion1, kInputDiffusion2, kExcursion, kExcursionDelay1, kExcursionDelay2, kLfo,
          kDecayDiffusion1, kDecayDiffusion1 + kTank2, kDecayDiffusion2, kDecayDiffusion2 + kTank2, kDecay,
          kDecay + kTank2, kVolume, kBandwidth, kBandwidthGain, kDamping, kDampingGain, kDamping + kTank2,
          kDampingGain + kTank2});
}

void DattoroRev::SetPredelay(float ms)
{
    predelay = ms;
    LookUpBandwidth();
    // Bandwidth depends on the pre-delay, so its two registers are sent along with it.
    Send({kPredelay, kBandwidth, kBandwidthGain});
}

void DattoroRev::SetInputDiffusion1(float value)
{
    inputDiffusion1 = value;
    Send({kInputDiffusion1});
}

void DattoroRev::SetInputDiffusion2(float value)
{
    inputDiffusion2 = value;
    Send({kInputDiffusion2});
}

void DattoroRev::SetExcursion(float samples)
{
    excursion = samples;
    Send({kExcursion, kExcursionDelay1, kExcursionDelay2});
}

void DattoroRev::SetRate(float hz)
{
    rate = hz;
    Send({kLfo});
}

void DattoroRev::SetDecayDiffusion1(float value)
{
    decayDiffusion1 = value;
    Send({kDecayDiffusion1, kDecayDiffusion1 + kTank2});
}

void DattoroRev::SetDecayDiffusion2(float value)
{
    decayDiffusion2 = value;
    Send({kDecayDiffusion2, kDecayDiffusion2 + kTank2});
}

void DattoroRev::SetDecay(float value)
{
    decay = value;
    LookUpDamping();
    // The damping look-up depends only on colour, but the damping gain includes decay, so all four
    // damping registers are resent.
    Send({kDecay, kDecay + kTank2, kDamping, kDampingGain, kDamping + kTank2, kDampingGain + kTank2});
}

void DattoroRev::SetVolume(float value)
{
    volume = value;
    Send({kVolume});
}

void DattoroRev::SetColour(float value)
{
    colour = value;
    LookUpBandwidth();
    LookUpDamping();
    // Colour feeds both look-ups, so the registers of both filters are resent.
    Send({kBandwidth, kBandwidthGain, kDamping, kDampingGain, kDamping + kTank2, kDampingGain + kTank2});
}
