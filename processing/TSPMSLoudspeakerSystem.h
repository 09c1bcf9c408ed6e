#pragma once

#include "processing/OutputMixer.h"
#include "processing/TSPMSSystemData.h"

#include <QPointF>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>

class CustomIirFilter;
class FirNetwork;
class IirNetwork;
class ParametricEQ;
class TSPMSConnectionPort;
class TSPMSRoom;
class TformSystemConfig;

// One loudspeaker system of the stereo setup: one to three ways, each fed from one of the unit's
// outputs. It stores its values (TSPMSSystemData), owns the filter designs that turn them into
// coefficient words, and hands every value of a wired way to the room's OutputMixer. It also
// keeps its own place in the schematic: the loudspeaker icon, the filter box, the wires and the
// connectors, in room units.
//
// Every setter stores its value first and then acts on the ways that have an output. Changes of
// an IIR filter's structure and of the filter type are uploaded with the output muted for 10 ms
// around the upload. Design work runs at 48,000 Hz. GUI thread only.
class TSPMSLoudspeakerSystem
{
public:
    static constexpr float SampleRate = 48000.0f;

    explicit TSPMSLoudspeakerSystem(TSPMSRoom *room);
    ~TSPMSLoudspeakerSystem();
    TSPMSLoudspeakerSystem(const TSPMSLoudspeakerSystem &) = delete;
    TSPMSLoudspeakerSystem &operator=(const TSPMSLoudspeakerSystem &) = delete;

    // Every value back to its default (the name, the place and the ways stay), the equaliser
    // bands designed anew.
    void SetDefaults();
    // 1 to 3 ways: the FIR network of 2- and 3-way systems, the name and the schematic.
    void SetType(int ways);
    // Takes over every stored value (the wiring and the name included); nothing is sent.
    void SetData(const TSPMSSystemData &values);

    // Wiring. Input 0 releases the wired outputs (the ways keep them); output 0 unwires a way.
    void SetInput(int input);
    void SetOutput(int way, int output);
    // Routes and sends every wired way again (after a stored system was read).
    void Rewire();

    void SetDelay(float seconds);
    void SetLevel(float dB);
    void SetMute(bool on);
    void SetSmallDelay(int way, float seconds);
    void SetSmallLevel(int way, float dB);
    void SetPhaseInvert(int way, bool on);

    // 0 FIR, 1 IIR (a 1-way system has no FIR and stays IIR).
    void SetFilterType(std::uint8_t type);
    void SetFreq1(float hz);
    void SetFreq2(float hz);
    void SetFreq3(float hz);
    void SetLFCut(bool on);
    void SetBeta(float beta);
    void SetLength(int taps);
    void SetOrder(int order, bool linkwitzRiley);
    void SetLP(bool on);
    void SetOrderLF(int order, bool linkwitzRiley);
    void SetHP(bool on);

    void SetEqOn(int way, int band, bool on);
    // Also turns the band on.
    void SetEqType(int way, int band, std::uint8_t type);
    void SetEqFreq(int way, int band, float hz);
    void SetEqGain(int way, int band, float dB);
    void SetEqQ(int way, int band, float q);
    void SetEqSlope(int way, int band, float slope);

    // The schematic.
    void SetSpeakerPosition(float x, float y);
    void SetFilterPosition(float x, float y);
    void UpdateLayout();
    void UpdateSpeakerWires();
    void UpdateFilterWires();
    void UpdateGeometry();
    // Inside the loudspeaker icon or the filter box: records the grab offset and the part; for
    // the filter box tells whether the point lies above its centre.
    bool HitTest(float x, float y, bool &upperHalf);
    void DragTo(float x, float y);
    void SetName(const std::string &text);

    const TSPMSSystemData &Data() const { return data; }
    int GetNumberOfDrivers() const { return data.numberOfDrivers; }
    const std::string &GetName() const { return data.name; }
    // The output index (0 to 5) of a way, -1 when it has none.
    int OutputIndex(int way) const;
    // The mixer source of the system's input: input 1 gives 0, input 2 (3) gives 1, the mix (2)
    // gives 2, none -1.
    static int SourceOf(int input);

    FirNetwork *GetFirNetwork() const { return fir.get(); }
    IirNetwork *GetIirNetwork() const { return iir.get(); }
    CustomIirFilter *GetCustomIirFilter() const { return custom.get(); }
    ParametricEQ *GetEqualizer(int way) const;
    // The FIR band and IIR set of a way: 0 low, 1 middle (way 1 of three), 2 high.
    int BandOfWay(int way) const;

    TformSystemConfig *GetEditor() const;
    // Takes the editor window (null: none); the previous one is deleted.
    void SetEditor(TformSystemConfig *window);

    // Schematic geometry, room units.
    enum class Icon
    {
        SP1,
        SP2,
        SP3,
        LP,
        HP,
        BP,
        AP,
    };
    Icon SpeakerIcon() const { return speakerIcon; }
    Icon WayIcon(int way) const { return wayIcons[static_cast<std::size_t>(way)]; }
    float SpeakerWidth() const { return speakerWidth; }
    float SpeakerHeight() const { return speakerHeight; }
    float FilterWidth() const { return filterWidth; }
    float FilterHeight() const { return filterHeight; }
    // Three points from a way's output to the loudspeaker icon; four from the way's output to its
    // connector (ways 0 to 2) or from the input to the filter box (index 3).
    const std::array<QPointF, 3> &SpeakerWire(int way) const { return speakerWires[static_cast<std::size_t>(way)]; }
    const std::array<QPointF, 4> &FilterWire(int index) const { return filterWires[static_cast<std::size_t>(index)]; }
    TSPMSConnectionPort *InputPort() const { return inputPort.get(); }
    TSPMSConnectionPort *OutputPort(int way) const { return outputPorts[static_cast<std::size_t>(way)].get(); }
    bool SpeakerIsActive() const { return activeSpeaker; }

private:
    OutputMixer &Mixer() const;
    void SendFir(int way);
    void SendIir(int way);
    void UpdateEqBand(int way, int band);
    // Mutes the output, waits 10 ms while a link exists, uploads, and gives the output its mute back.
    void MutedUpload(int output, const std::function<void()> &upload);
    bool ValidWay(int way) const { return way >= 0 && way < TSPMSSystemData::MaxWays; }
    bool ValidBand(int way, int band) const { return ValidWay(way) && band >= 0 && band < TSPMSSystemData::EqBands; }
    void Highlight();

    TSPMSRoom *room;
    TSPMSSystemData data;
    std::unique_ptr<FirNetwork> fir;
    std::unique_ptr<IirNetwork> iir;
    std::unique_ptr<CustomIirFilter> custom;
    std::array<std::unique_ptr<ParametricEQ>, TSPMSSystemData::MaxWays> eqs;
    std::array<OutputMixer::EqWords, TSPMSSystemData::MaxWays> eqWords{};
    std::unique_ptr<TSPMSConnectionPort> inputPort;
    std::array<std::unique_ptr<TSPMSConnectionPort>, TSPMSSystemData::MaxWays> outputPorts;
    // The window is a child of the main window, which may delete it first at the very end.
    QPointer<TformSystemConfig> editor;

    float grabX = 0.0f;
    float grabY = 0.0f;
    bool activeSpeaker = false;
    Icon speakerIcon = Icon::SP1;
    std::array<Icon, TSPMSSystemData::MaxWays> wayIcons{Icon::LP, Icon::LP, Icon::LP};
    float speakerWidth = 0.0f;
    float speakerHeight = 0.0f;
    float filterWidth = 0.0f;
    float filterHeight = 0.0f;
    std::array<std::array<QPointF, 3>, TSPMSSystemData::MaxWays> speakerWires{};
    std::array<std::array<QPointF, 4>, 4> filterWires{};
};
