/*
 * Holds one loudspeaker system: its stored settings (data), one equaliser per way, the crossover
 * designs (a FIR network for 2 or 3 ways, an IIR network, and a custom IIR filter for 1 way) and
 * its schematic geometry. Each setter stores its value in data and pushes it through the room's
 * OutputMixer to every way that has an output, with filter uploads done under a mute. SetData
 * designs everything without sending; Rewire then sends it through SetOutput. UpdateLayout clamps
 * the icons and places the ports before the wire routines read them, and HitTest must pick an item
 * before DragTo moves it.
 */
#include "processing/TSPMSLoudspeakerSystem.h"

#include "devlink/DeviceClock.h"
#include "devlink/USBConnection.h"
#include "processing/CustomIirFilter.h"
#include "processing/FirNetwork.h"
#include "processing/IirNetwork.h"
#include "processing/ParametricEQ.h"
#include "processing/TSPMSConnectionPort.h"
#include "processing/TSPMSRoom.h"
#include "processing/TformSystemConfig.h"

#include <algorithm>
#include <chrono>

namespace
{

// Filter A of the 1-way filter is its low-pass, filter B its high-pass.
constexpr std::uint8_t kLowPass = 0;
constexpr std::uint8_t kHighPass = 2;

// The wait between muting an output and uploading into it.
constexpr std::chrono::milliseconds kMuteSettle{10};

float Clamped(float value, float lo, float hi)
{
    // A box wider than the room stays centred on the room's lower bound.
    return std::max(lo, std::min(value, hi));
}

} // namespace

// The equalisers exist before SetDefaults because it designs every band. The IIR designs are built
// afterwards, so they start from the default order, types and frequencies. No FIR network exists
// until SetType makes a 2- or 3-way system, and the ports sit at the origin until UpdateLayout
// places them.
TSPMSLoudspeakerSystem::TSPMSLoudspeakerSystem(TSPMSRoom *room)
    : room(room), inputPort(std::make_unique<TSPMSConnectionPort>(room, 0.0f, 0.0f))
{
    for (auto &port : outputPorts)
        port = std::make_unique<TSPMSConnectionPort>(room, 0.0f, 0.0f);
    for (auto &eq : eqs)
        eq = std::make_unique<ParametricEQ>(TSPMSSystemData::EqBands, SampleRate);
    SetDefaults();
    iir = std::make_unique<IirNetwork>(data.iirType, data.order, SampleRate, data.freq2, 0.0f, 0.0f);
    custom = std::make_unique<CustomIirFilter>(SampleRate, data.iirType, data.order, data.freq2, data.iirTypeLF,
                                               data.orderLF, data.freq1);
}

TSPMSLoudspeakerSystem::~TSPMSLoudspeakerSystem()
{
    // The system owns its editor window and deletes it along with itself.
    delete editor.data();
}

TformSystemConfig *TSPMSLoudspeakerSystem::GetEditor() const
{
    return editor.data();
}

void TSPMSLoudspeakerSystem::SetEditor(TformSystemConfig *window)
{
    // A window handed in again is kept; any other previous window is deleted.
    if (editor.data() != window)
        delete editor.data();
    editor = window;
}

OutputMixer &TSPMSLoudspeakerSystem::Mixer() const
{
    return room->GetOutputMixer();
}

ParametricEQ *TSPMSLoudspeakerSystem::GetEqualizer(int way) const
{
    // Returns nullptr for a way outside the valid range.
    return ValidWay(way) ? eqs[static_cast<std::size_t>(way)].get() : nullptr;
}

int TSPMSLoudspeakerSystem::OutputIndex(int way) const
{
    // Gives the mixer's 0-based index of the way's output, so output 4 gives 3. It gives -1 for an
    // invalid way, a way at or beyond numberOfDrivers, an unwired way (0), or a number past
    // OutputMixer::Outputs.
    if (!ValidWay(way) || way >= data.numberOfDrivers)
        return -1;
    const int output = data.outputs[static_cast<std::size_t>(way)];
    return output >= 1 && output <= OutputMixer::Outputs ? output - 1 : -1;
}

int TSPMSLoudspeakerSystem::SourceOf(int input)
{
    // Maps a system input to a mixer source: 1 to 0, 2 to 2, 3 to 1. Input 0 and anything else
    // give -1, meaning no source.
    switch (input)
    {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return -1;
    }
}

int TSPMSLoudspeakerSystem::BandOfWay(int way) const
{
    // The crossover band a way takes: way 0 the lowest (0), way 1 the middle (1) only in a 3-way
    // system, and any other way the highest (2). In a 2-way system, way 1 therefore gets band 2.
    if (way == 0)
        return 0;
    if (way == 1 && data.numberOfDrivers == 3)
        return 1;
    return 2;
}

void TSPMSLoudspeakerSystem::SetDefaults()
{
    // The name, the icon places and the driver count survive; everything else takes
    // TSPMSSystemData's defaults, and every band of all three ways is redesigned.
    TSPMSSystemData defaults;
    defaults.name = data.name;
    defaults.lsX = data.lsX;
    defaults.lsY = data.lsY;
    defaults.fX = data.fX;
    defaults.fY = data.fY;
    defaults.numberOfDrivers = data.numberOfDrivers;
    data = defaults;
    for (int way = 0; way < TSPMSSystemData::MaxWays; ++way)
        for (int band = 0; band < TSPMSSystemData::EqBands; ++band)
            UpdateEqBand(way, band);
}

void TSPMSLoudspeakerSystem::SetType(int ways)
{
    // Out-of-range counts are clamped: 0 becomes one way and 5 becomes three.
    data.numberOfDrivers = std::clamp(ways, 1, TSPMSSystemData::MaxWays);
    // The FIR network is rebuilt from a fixed starting design. The stored beta, length and
    // frequencies reach it only through SetFilterType.
    fir.reset();
    // Each driver count sets its own default name, replacing any name given before.
    switch (data.numberOfDrivers)
    {
    case 1:
        data.name = "1-way";
        data.filterType = 1;
        break;
    case 2:
        fir = std::make_unique<FirNetwork>(21, 8.0f, SampleRate, 10000.0f, 0.0f);
        data.name = "2-way";
        break;
    default:
        fir = std::make_unique<FirNetwork>(21, 8.0f, SampleRate, 8000.0f, 16000.0f);
        data.name = "3-way";
        break;
    }
    // Ways beyond the new count lose their outputs, so OutputIndex and the wire routines skip
    // them.
    for (int way = data.numberOfDrivers; way < TSPMSSystemData::MaxWays; ++way)
        data.outputs[static_cast<std::size_t>(way)] = 0;
    // Nothing is sent to the unit here; only the stored data and the geometry change.
    UpdateGeometry();
}

void TSPMSLoudspeakerSystem::SetData(const TSPMSSystemData &values)
{
    // SetType first rebuilds the FIR network and clamps the count. values then overwrite
    // everything, the name included, and the clamped count is put back, so numberOfDrivers 5 still
    // yields three ways.
    SetType(values.numberOfDrivers);
    const int ways = data.numberOfDrivers;
    data = values;
    data.numberOfDrivers = ways;
    if (ways == 1)
        data.filterType = 1;
    // The bands are designed before the outputs are taken over: nothing is sent until Rewire.
    const auto outputs = data.outputs;
    data.outputs = {};
    for (int way = 0; way < TSPMSSystemData::MaxWays; ++way)
        for (int band = 0; band < TSPMSSystemData::EqBands; ++band)
            UpdateEqBand(way, band);
    // Only ways below the count take their stored outputs back; the rest stay 0.
    for (int way = 0; way < ways; ++way)
        data.outputs[static_cast<std::size_t>(way)] = outputs[static_cast<std::size_t>(way)];
    UpdateGeometry();
}

// Wiring.

void TSPMSLoudspeakerSystem::SetInput(int input)
{
    // An input outside 0 to 3 becomes 0, no input. Each wired way then either loses its source
    // (input 0) or is wired again to the same output, which sends its source, alignment, crossover
    // and EQ.
    data.input = input < 0 || input > 3 ? 0 : input;
    for (int way = 0; way < data.numberOfDrivers; ++way)
    {
        const int output = OutputIndex(way);
        if (output < 0)
            continue;
        if (data.input == 0)
            Mixer().SetSource(output, -1);
        else
            SetOutput(way, output + 1);
    }
    UpdateFilterWires();
    room->MarkBackgroundDirty();
}

void TSPMSLoudspeakerSystem::SetOutput(int way, int output)
{
    if (!ValidWay(way))
        return;
    // An output outside 0 to Outputs, or one set on a way beyond the driver count, unwires the
    // way.
    if (output < 0 || output > OutputMixer::Outputs || way >= data.numberOfDrivers)
        output = 0;
    // The old output loses its source first, so moving way 1 from output 2 to output 5 detaches
    // mixer output 1 before mixer output 4 is set up.
    const int previous = OutputIndex(way);
    if (previous >= 0)
        Mixer().SetSource(previous, -1);
    data.outputs[static_cast<std::size_t>(way)] = output;
    if (output != 0)
    {
        const int o = output - 1;
        OutputMixer &mixer = Mixer();
        // The output stays muted until its crossover words and the mask are up.
        if (!mixer.IsMuted(o))
            mixer.SetMute(o, true);
        mixer.SetSource(o, SourceOf(data.input));
        // An output's delay is the system's delay plus the way's own, for example 0.002 s + 0.0001
        // s = 0.0021 s.
        mixer.SetDelay(o, data.delay + data.smallDelays[static_cast<std::size_t>(way)]);
        mixer.SetPhaseInvert(o, data.phaseInverts[static_cast<std::size_t>(way)]);
        mixer.SetGain(o, data.smallLevels[static_cast<std::size_t>(way)]);
        mixer.SetVolume(o, data.level);
        // This sends crossover and EQ words to every wired way of the system, not only to this
        // one.
        SetFilterType(data.filterType);
        // The mute ends at the system's mute setting, not at the state the output had before.
        mixer.SetMute(o, data.mute);
    }
    UpdateSpeakerWires();
    UpdateFilterWires();
    room->MarkBackgroundDirty();
}

void TSPMSLoudspeakerSystem::Rewire()
{
    // Each way's stored output goes through SetOutput again, which re-sends everything it pushes;
    // SetData relies on this to reach the unit.
    for (int way = 0; way < data.numberOfDrivers; ++way)
        SetOutput(way, data.outputs[static_cast<std::size_t>(way)]);
}

// Whole-system and per-way values.

void TSPMSLoudspeakerSystem::SetDelay(float seconds)
{
    // Every wired way gets the new delay plus its own small delay.
    data.delay = seconds;
    for (int way = 0; way < data.numberOfDrivers; ++way)
        if (const int o = OutputIndex(way); o >= 0)
            Mixer().SetDelay(o, seconds + data.smallDelays[static_cast<std::size_t>(way)]);
}

void TSPMSLoudspeakerSystem::SetLevel(float dB)
{
    data.level = dB;
    for (int way = 0; way < data.numberOfDrivers; ++way)
        if (const int o = OutputIndex(way); o >= 0)
            Mixer().SetVolume(o, dB);
}

void TSPMSLoudspeakerSystem::SetMute(bool on)
{
    data.mute = on;
    for (int way = 0; way < data.numberOfDrivers; ++way)
        if (const int o = OutputIndex(way); o >= 0)
            Mixer().SetMute(o, on);
}

void TSPMSLoudspeakerSystem::SetSmallDelay(int way, float seconds)
{
    if (!ValidWay(way))
        return;
    // The value is stored for an unwired way too and reaches the mixer when SetOutput wires the
    // way.
    data.smallDelays[static_cast<std::size_t>(way)] = seconds;
    if (const int o = OutputIndex(way); o >= 0)
        Mixer().SetDelay(o, data.delay + seconds);
}

void TSPMSLoudspeakerSystem::SetSmallLevel(int way, float dB)
{
    if (!ValidWay(way))
        return;
    data.smallLevels[static_cast<std::size_t>(way)] = dB;
    if (const int o = OutputIndex(way); o >= 0)
        Mixer().SetGain(o, dB);
}

void TSPMSLoudspeakerSystem::SetPhaseInvert(int way, bool on)
{
    if (!ValidWay(way))
        return;
    data.phaseInverts[static_cast<std::size_t>(way)] = on;
    if (const int o = OutputIndex(way); o >= 0)
        Mixer().SetPhaseInvert(o, on);
}

// Coefficient uploads.

void TSPMSLoudspeakerSystem::SendFir(int way)
{
    const int o = OutputIndex(way);
    // Nothing is sent for an unwired way or for a system without a FIR network.
    if (o < 0 || !fir)
        return;
    std::vector<int> words(static_cast<std::size_t>(fir->GetLength()) + 1);
    fir->GetCoefficients(static_cast<std::uint8_t>(BandOfWay(way)), words.data());
    Mixer().SetFIRCoefficients(o, std::move(words));
}

void TSPMSLoudspeakerSystem::SendIir(int way)
{
    const int o = OutputIndex(way);
    if (o < 0)
        return;
    std::vector<int> words(IirNetwork::maxWords);
    // A 1-way system takes its whole filter from the custom design; other counts take the way's
    // band of the network. count is the number of words filled.
    const int count = data.numberOfDrivers == 1
                          ? custom->GetCoefficients(words.data())
                          : iir->GetCoefficients(static_cast<std::uint8_t>(BandOfWay(way)), words.data());
    // The buffer is trimmed to the words used but never below one, so a count of 0 still sends a
    // one-word vector.
    words.resize(static_cast<std::size_t>(std::max(count, 1)));
    Mixer().SetIIRCoefficients(o, std::move(words));
}

void TSPMSLoudspeakerSystem::UpdateEqBand(int way, int band)
{
    const auto w = static_cast<std::size_t>(way);
    const auto b = static_cast<std::size_t>(band);
    const std::uint8_t type = data.eqType[w][b];
    // A peaking band takes Q; both shelves take the slope.
    const float q = type == ParametricEQ::peaking ? data.eqQ[w][b] : data.eqSlope[w][b];
    ParametricEQ &eq = *eqs[w];
    // A band that is switched off is designed at 0 dB, while its stored gain is kept for when it
    // is switched on again.
    eq.SetBand(band, data.eqOn[w][b] ? data.eqGain[w][b] : 0.0f, data.eqFreq[w][b], q, type);
    const int o = OutputIndex(way);
    // For an unwired way the design is kept in the equaliser only. SetFilterType redoes every band
    // once the way is wired, which fills eqWords.
    if (o < 0)
        return;
    // Band b fills words 5b to 5b + 4 of the way's array (band 2 fills 10 to 14), and the way's
    // full array goes to the mixer.
    eq.GetBandCoefficients(band, eqWords[w].data() + 5 * b);
    Mixer().SetEQCoefficients(o, eqWords[w]);
}

void TSPMSLoudspeakerSystem::MutedUpload(int output, const std::function<void()> &upload)
{
    OutputMixer &mixer = Mixer();
    // The earlier state is restored at the end, so an output muted before stays muted.
    const bool wasMuted = mixer.IsMuted(output);
    mixer.SetMute(output, true);
    // Without a link there is no output to let fall silent.
    if (USBConnection::GetInstance(false))
        DeviceClock::Current()->Sleep(kMuteSettle);
    upload();
    mixer.SetMute(output, wasMuted);
}

// Crossover.

void TSPMSLoudspeakerSystem::SetFilterType(std::uint8_t type)
{
    // IIR (1) is forced for a 1-way system or when no FIR network exists. Otherwise any nonzero
    // type means IIR and 0 means FIR.
    data.filterType = data.numberOfDrivers == 1 || !fir ? 1 : (type != 0 ? 1 : 0);
    if (data.filterType == 0)
    {
        // The FIR network takes the stored beta, length and frequencies before its words go out. A
        // 2-way system passes 0 as the second crossover.
        fir->SetBeta(data.beta);
        fir->SetLength(data.length);
        if (data.numberOfDrivers == 2)
            fir->SetFrequencies(data.freq2, 0.0f);
        else
        {
            fir->SetFrequencies(data.freq2, data.freq3);
            // Way 2 exists only in a 3-way system.
            SendFir(2);
        }
        SendFir(0);
        SendFir(1);
    }
    else if (data.numberOfDrivers == 1)
    {
        // The high-pass is designed at freq1 with orderLF while hp is on and with order 0 while it
        // is off; the low-pass does the same at freq2 with lp and order.
        custom->SetFrequency(data.freq1, kHighPass);
        custom->SetOrder(data.hp ? data.orderLF : 0, data.iirTypeLF, kHighPass);
        custom->SetFrequency(data.freq2, kLowPass);
        custom->SetOrder(data.lp ? data.order : 0, data.iirType, kLowPass);
        SendIir(0);
    }
    else
    {
        iir->SetOrder(data.order, data.iirType);
        // The second frequency is freq3 only for three ways, and the third is freq1 only while the
        // LF cut is on; otherwise each is 0.
        iir->SetFrequencies(data.freq2, data.numberOfDrivers == 3 ? data.freq3 : 0.0f,
                            data.lfCut ? data.freq1 : 0.0f);
        SendIir(0);
        SendIir(1);
        if (data.numberOfDrivers == 3)
            SendIir(2);
    }
    // Every wired way then gets the chosen filter type under a mute, and all its EQ bands are sent
    // again.
    for (int way = 0; way < data.numberOfDrivers; ++way)
    {
        const int o = OutputIndex(way);
        if (o < 0)
            continue;
        MutedUpload(o, [&] { Mixer().SetFilterType(o, data.filterType); });
        for (int band = 0; band < TSPMSSystemData::EqBands; ++band)
            UpdateEqBand(way, band);
    }
}

void TSPMSLoudspeakerSystem::SetFreq1(float hz)
{
    data.freq1 = hz;
    // freq1 is the 1-way high-pass frequency or, with more ways, the network's LF cut. Only way 0
    // is sent again.
    if (data.numberOfDrivers == 1)
        custom->SetFrequency(hz, kHighPass);
    else
        iir->SetFrequencies(data.freq2, data.numberOfDrivers == 3 ? data.freq3 : 0.0f, data.lfCut ? hz : 0.0f);
    SendIir(0);
}

void TSPMSLoudspeakerSystem::SetFreq2(float hz)
{
    data.freq2 = hz;
    // In FIR mode freq2 is the first crossover, and ways 0 and 1 are sent again.
    if (data.filterType == 0 && fir)
    {
        fir->SetFrequencies(hz, data.numberOfDrivers == 2 ? 0.0f : data.freq3);
        SendFir(0);
        SendFir(1);
    }
    else if (data.numberOfDrivers == 1)
    {
        custom->SetFrequency(hz, kLowPass);
        SendIir(0);
    }
    else
    {
        iir->SetFrequencies(hz, data.numberOfDrivers == 3 ? data.freq3 : 0.0f, data.lfCut ? data.freq1 : 0.0f);
        SendIir(0);
        SendIir(1);
    }
}

void TSPMSLoudspeakerSystem::SetFreq3(float hz)
{
    data.freq3 = hz;
    // freq3 is stored for any count but shapes only a 3-way system.
    if (data.numberOfDrivers != 3)
        return;
    if (data.filterType == 0 && fir)
    {
        fir->SetFrequencies(data.freq2, hz);
        SendFir(1);
        SendFir(2);
    }
    else
    {
        iir->SetFrequencies(data.freq2, hz, data.lfCut ? data.freq1 : 0.0f);
        SendIir(1);
        SendIir(2);
    }
}

void TSPMSLoudspeakerSystem::SetLFCut(bool on)
{
    data.lfCut = on;
    // The network is redesigned in either filter mode, but way 0 is uploaded, under a mute, only
    // in IIR mode.
    if (data.numberOfDrivers >= 2)
    {
        iir->SetFrequencies(data.freq2, data.numberOfDrivers == 2 ? 0.0f : data.freq3, on ? data.freq1 : 0.0f);
        if (data.filterType == 1)
            if (const int o = OutputIndex(0); o >= 0)
                MutedUpload(o, [this] { SendIir(0); });
    }
    // Way 0's icon switches between LP and BP, so the layout and the background are redone.
    UpdateLayout();
    room->MarkBackgroundDirty(); // the filter box shows another icon
    Highlight();
}

void TSPMSLoudspeakerSystem::SetBeta(float beta)
{
    data.beta = beta;
    if (!fir)
        return;
    fir->SetBeta(beta);
    for (int way = 0; way < data.numberOfDrivers; ++way)
        SendFir(way);
}

void TSPMSLoudspeakerSystem::SetLength(int taps)
{
    data.length = taps;
    if (!fir)
        return;
    fir->SetLength(taps);
    for (int way = 0; way < data.numberOfDrivers; ++way)
        SendFir(way);
}

void TSPMSLoudspeakerSystem::SetOrder(int order, bool linkwitzRiley)
{
    data.order = order;
    // Linkwitz-Riley maps to iirType 1, anything else to 0.
    data.iirType = linkwitzRiley ? 1 : 0;
    // In a 1-way system the order reaches the low-pass only while lp is on; order 0 keeps it off.
    if (data.numberOfDrivers == 1)
        custom->SetOrder(data.lp ? order : 0, data.iirType, kLowPass);
    else
        iir->SetOrder(order, data.iirType);
    // Every wired way is sent again under a mute.
    for (int way = 0; way < data.numberOfDrivers; ++way)
        if (const int o = OutputIndex(way); o >= 0)
            MutedUpload(o, [this, way] { SendIir(way); });
}

void TSPMSLoudspeakerSystem::SetLP(bool on)
{
    data.lp = on;
    // The custom design follows lp whatever the driver count, but it is uploaded only for a 1-way
    // system.
    custom->SetOrder(on ? data.order : 0, data.iirType, kLowPass);
    if (data.numberOfDrivers == 1)
        if (const int o = OutputIndex(0); o >= 0)
            MutedUpload(o, [this] { SendIir(0); });
    UpdateLayout();
    room->MarkBackgroundDirty(); // the filter box shows another icon
    Highlight();
}

void TSPMSLoudspeakerSystem::SetOrderLF(int order, bool linkwitzRiley)
{
    data.orderLF = order;
    data.iirTypeLF = linkwitzRiley ? 1 : 0;
    // The values are stored for any count, but the design changes only in a 1-way system.
    if (data.numberOfDrivers != 1)
        return;
    custom->SetOrder(data.hp ? order : 0, data.iirTypeLF, kHighPass);
    if (const int o = OutputIndex(0); o >= 0)
        MutedUpload(o, [this] { SendIir(0); });
}

void TSPMSLoudspeakerSystem::SetHP(bool on)
{
    data.hp = on;
    // As with SetLP: the custom design always follows hp, and the upload happens only for a 1-way
    // system.
    custom->SetOrder(on ? data.orderLF : 0, data.iirTypeLF, kHighPass);
    if (data.numberOfDrivers == 1)
        if (const int o = OutputIndex(0); o >= 0)
            MutedUpload(o, [this] { SendIir(0); });
    UpdateLayout();
    room->MarkBackgroundDirty(); // the filter box shows another icon
    Highlight();
}

// Equaliser.

void TSPMSLoudspeakerSystem::SetEqOn(int way, int band, bool on)
{
    if (!ValidBand(way, band))
        return;
    data.eqOn[static_cast<std::size_t>(way)][static_cast<std::size_t>(band)] = on;
    UpdateEqBand(way, band);
}

void TSPMSLoudspeakerSystem::SetEqType(int way, int band, std::uint8_t type)
{
    // Types above peaking (2) are refused.
    if (!ValidBand(way, band) || type > ParametricEQ::peaking)
        return;
    data.eqType[static_cast<std::size_t>(way)][static_cast<std::size_t>(band)] = type;
    // Choosing a type also switches the band on.
    data.eqOn[static_cast<std::size_t>(way)][static_cast<std::size_t>(band)] = true;
    UpdateEqBand(way, band);
}

void TSPMSLoudspeakerSystem::SetEqFreq(int way, int band, float hz)
{
    if (!ValidBand(way, band))
        return;
    data.eqFreq[static_cast<std::size_t>(way)][static_cast<std::size_t>(band)] = hz;
    UpdateEqBand(way, band);
}

void TSPMSLoudspeakerSystem::SetEqGain(int way, int band, float dB)
{
    if (!ValidBand(way, band))
        return;
    data.eqGain[static_cast<std::size_t>(way)][static_cast<std::size_t>(band)] = dB;
    UpdateEqBand(way, band);
}

void TSPMSLoudspeakerSystem::SetEqQ(int way, int band, float q)
{
    if (!ValidBand(way, band))
        return;
    data.eqQ[static_cast<std::size_t>(way)][static_cast<std::size_t>(band)] = q;
    UpdateEqBand(way, band);
}

void TSPMSLoudspeakerSystem::SetEqSlope(int way, int band, float slope)
{
    if (!ValidBand(way, band))
        return;
    data.eqSlope[static_cast<std::size_t>(way)][static_cast<std::size_t>(band)] = slope;
    UpdateEqBand(way, band);
}

// The schematic.

void TSPMSLoudspeakerSystem::Highlight()
{
    room->SetHighlight(this);
}

void TSPMSLoudspeakerSystem::SetSpeakerPosition(float x, float y)
{
    data.lsX = x;
    data.lsY = y;
    UpdateLayout();
    UpdateSpeakerWires();
}

void TSPMSLoudspeakerSystem::SetFilterPosition(float x, float y)
{
    data.fX = x;
    data.fY = y;
    UpdateLayout();
    UpdateFilterWires();
}

void TSPMSLoudspeakerSystem::UpdateLayout()
{
    const int ways = data.numberOfDrivers;
    if (ways < 1)
        return;
    const float w = TSPMSRoom::W;
    const float h = TSPMSRoom::H;
    const float s = room->Scale();
    // The speaker icon depends on the way count. Its size in room units is the icon's pixel size
    // divided by the room's scale.
    speakerIcon = ways == 1 ? Icon::SP1 : ways == 2 ? Icon::SP2 : Icon::SP3;
    const QSize speakerPixels = room->IconSize(speakerIcon);
    speakerWidth = static_cast<float>(speakerPixels.width()) / s;
    speakerHeight = static_cast<float>(speakerPixels.height()) / s;

    // For 1 way: BP with both filters, HP or LP with one, AP with none. For more ways: way 0 is BP
    // with the LF cut and LP without it, the top way is HP, and a 3-way system's middle way is BP.
    if (ways == 1)
        wayIcons[0] = data.hp && data.lp ? Icon::BP : data.hp ? Icon::HP : data.lp ? Icon::LP : Icon::AP;
    else
    {
        wayIcons[0] = data.lfCut ? Icon::BP : Icon::LP;
        wayIcons[1] = ways == 2 ? Icon::HP : Icon::BP;
        wayIcons[2] = Icon::HP;
    }
    const QSize wayPixels = room->IconSize(wayIcons[0]);
    // The filter box is one way icon wide per way, sized from way 0's icon.
    filterWidth = static_cast<float>(ways * wayPixels.width()) / s;
    filterHeight = static_cast<float>(wayPixels.height()) / s;

    // The speaker is kept between H/2 and H and the filter box between H/6 and H/2, both within 0
    // to W, each at least half its own size from every bound.
    data.lsX = Clamped(data.lsX, speakerWidth / 2.0f, w - speakerWidth / 2.0f);
    data.lsY = Clamped(data.lsY, h / 2.0f + speakerHeight / 2.0f, h - speakerHeight / 2.0f);
    data.fX = Clamped(data.fX, filterWidth / 2.0f, w - filterWidth / 2.0f);
    data.fY = Clamped(data.fY, h / 6.0f + filterHeight / 2.0f, h / 2.0f - filterHeight / 2.0f);

    // The input port sits on the box edge at fY minus half the height; the output ports sit on the
    // opposite edge.
    inputPort->SetPosition(data.fX, data.fY - filterHeight / 2.0f);
    for (int i = 0; i < TSPMSSystemData::MaxWays; ++i)
    {
        // Each way's port sits at the centre of its equal slot: offsets of -1/3, 0 and +1/3 of the
        // box width for three ways, and -1/4 and +1/4 for two.
        const float offset = (2.0f * static_cast<float>(i) + 1.0f) / (2.0f * static_cast<float>(ways)) - 0.5f;
        outputPorts[static_cast<std::size_t>(i)]->SetPosition(data.fX + offset * filterWidth,
                                                              data.fY + filterHeight / 2.0f);
    }
}

void TSPMSLoudspeakerSystem::UpdateSpeakerWires()
{
    const int ways = data.numberOfDrivers;
    if (ways < 1)
        return;
    // The outputs' connector line lies one output-icon height past H/2, in room units.
    const float outputTop = TSPMSRoom::H / 2.0f + static_cast<float>(room->OutputIconHeight()) / room->Scale();
    for (int i = 0; i < ways; ++i)
    {
        const int output = data.outputs[static_cast<std::size_t>(i)];
        // Unwired ways draw no new wire.
        if (output < 1)
            continue;
        // Output n's connector sits at n × W/7, so output 3 is at 3W/7.
        const float x = static_cast<float>(output) * TSPMSRoom::W / 7.0f;
        // The wire meets the speaker at the way's slot along its height, by the same slot formula
        // as the ports.
        const float y = data.lsY + ((2.0f * static_cast<float>(i) + 1.0f) / (2.0f * static_cast<float>(ways)) - 0.5f) *
                                       speakerHeight;
        speakerWires[static_cast<std::size_t>(i)] = {QPointF(x, outputTop), QPointF(x, y), QPointF(data.lsX, y)};
    }
}

void TSPMSLoudspeakerSystem::UpdateFilterWires()
{
    const int ways = data.numberOfDrivers;
    if (ways < 1)
        return;
    const float h = TSPMSRoom::H;
    const float top = data.fY + filterHeight / 2.0f;
    for (int i = 0; i < ways; ++i)
    {
        const int output = data.outputs[static_cast<std::size_t>(i)];
        if (output < 1)
            continue;
        const float x = static_cast<float>(output) * TSPMSRoom::W / 7.0f;
        // Way i runs across at (i + 1)/(ways + 1) of the gap between the box edge and H/2; for two
        // ways that is 1/3 and 2/3, so the runs do not overlap.
        const float y = top + (h / 2.0f - top) * static_cast<float>(i + 1) / static_cast<float>(ways + 1);
        const float portX = outputPorts[static_cast<std::size_t>(i)]->X();
        // The wire runs from the output at H/2 to its height, across to the way's port, then to
        // the box's centre height.
        filterWires[static_cast<std::size_t>(i)] = {QPointF(x, h / 2.0f), QPointF(x, y), QPointF(portX, y),
                                                    QPointF(portX, data.fY)};
    }
    // Slot 3 holds the input wire, drawn only for inputs 1 to 3.
    if (data.input >= 1 && data.input <= 3)
    {
        // Input n's connector sits at n × W/4 on the line H/6.
        const float x = static_cast<float>(data.input) * TSPMSRoom::W / 4.0f;
        const float bottom = data.fY - filterHeight / 2.0f;
        // The horizontal run lies halfway between H/6 and the box edge that carries the input
        // port.
        const float m = (bottom + h / 6.0f) / 2.0f;
        filterWires[3] = {QPointF(x, h / 6.0f), QPointF(x, m), QPointF(data.fX, m), QPointF(data.fX, data.fY)};
    }
}

void TSPMSLoudspeakerSystem::UpdateGeometry()
{
    // The layout comes first because the wires read the ports' positions and the box size.
    UpdateLayout();
    UpdateSpeakerWires();
    UpdateFilterWires();
}

bool TSPMSLoudspeakerSystem::HitTest(float x, float y, bool &upperHalf)
{
    const auto inside = [x, y](float cx, float cy, float w, float h)
    { return x > cx - w / 2.0f && x < cx + w / 2.0f && y > cy - h / 2.0f && y < cy + h / 2.0f; };
    // The speaker is tested first, so a point on both items picks the speaker.
    if (inside(data.lsX, data.lsY, speakerWidth, speakerHeight))
    {
        activeSpeaker = true;
        // The grab offset keeps the clicked point under the pointer while DragTo moves the item.
        grabX = x - data.lsX;
        grabY = y - data.lsY;
        return true;
    }
    if (inside(data.fX, data.fY, filterWidth, filterHeight))
    {
        activeSpeaker = false;
        // upperHalf is set only on a filter-box hit, true when y is greater than the box centre;
        // otherwise it keeps the caller's value.
        upperHalf = y > data.fY;
        grabX = x - data.fX;
        grabY = y - data.fY;
        return true;
    }
    return false;
}

void TSPMSLoudspeakerSystem::DragTo(float x, float y)
{
    // Moves whichever item the last successful HitTest picked; UpdateLayout clamps the new
    // position.
    if (activeSpeaker)
        SetSpeakerPosition(x - grabX, y - grabY);
    else
        SetFilterPosition(x - grabX, y - grabY);
}

void TSPMSLoudspeakerSystem::SetName(const std::string &text)
{
    // The name is stored as given, without FitName.
    data.name = text;
    activeSpeaker = true;
    room->MarkBackgroundDirty();
    Highlight();
}
