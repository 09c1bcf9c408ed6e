#pragma once

#include "processing/SPMSRoomElement.h"
#include "shell/TformGeneral.h"

#include <array>
#include <vector>

class QLabel;
class TQOREdit;
class TQORFineKnob;
class TQORFrequencyResponsePlot;
class TQORLed;
class TQORSwitch;
class TSPMSLoudspeakerSystem;
class TframeConfig;
class TframeEQ;
class TframeFIR;
class TframeIIR;

// The editor of one loudspeaker system, "System Config - <name>": on the left its crossover
// (filter type, slopes, LF cut, FIR parameters) and the alignment of its ways, or on three
// further pages the four-band equaliser of each way; on the right the name, a clip LED per way,
// the crossover frequencies and the response of every way. Every control ends in the system's
// setter, and so in the unit. The stereo setup creates and deletes it with its system; it is
// created hidden.
class TformSystemConfig : public TformGeneral
{
    Q_OBJECT

public:
    TformSystemConfig(QWidget *owner, TSPMSLoudspeakerSystem *system, int left, int top);
    ~TformSystemConfig() override;

    void UpdateHeight() override;
    void ApplySkin() override;

    // Sets every control from the system, then sends the system's crossover and equalisers to
    // its wired ways.
    void LoadFromSystem();
    // The response of every way (curves 1 to 6) and, on an equaliser page, the page's equaliser
    // alone (curve 7).
    void Replot();
    void FlashClipLed(int way);

    // The window state the stereo setup stores with the system.
    ToolWindowState WindowState();
    void SetWindowState(const ToolWindowState &state);

    TSPMSLoudspeakerSystem *System() const { return system; }
    int EqPage() const { return eqPage; }
    bool Loading() const { return loading; }

    // Handlers.
    void kFreq1Change();
    void kFreq2Change();
    void kFreq3Change();
    void sFIRIIRChange();
    void frameIIRsLFCutChange();
    void frameIIRsONOFFChange();
    void frameIIRLFsONOFFChange();
    void frameIIR1kSlopeChange();
    void frameIIR1sIIRTypeChange();
    void frameIIRLFkSlopeChange();
    void frameIIRLFsIIRTypeChange();
    void frameFIRkBetaChange();
    void frameFIRkLengthChange();
    void frameConfigsDelayChange(int way);
    void frameConfigsGainChange(int way);
    void frameConfigsPhaseInvert1Change(TQORSwitch *sender);
    void frZoomChange();
    void sXoverOn();
    void sEQOn(int page);
    void LoadEqPage();
    void frameEQkFreqChange(int band);
    void frameEQkGainChange(int band);
    void frameEQ4kQChange(int band);
    void frameEQkSlopeChange(int band);
    void frameEQkSetMouseUp(int band);
    void SuggestPolarity();
    void eNameChange();

    QLabel *lFiltering;
    QLabel *lHighpass;
    QLabel *lFIR;
    QLabel *lIIR;
    QLabel *lPolarity;
    TQOREdit *eName;
    TQORFrequencyResponsePlot *fr;
    std::array<TQORLed *, 3> leds{};
    std::array<TQORFineKnob *, 3> kFreqs{};
    std::array<TQOREdit *, 3> eFreqs{};
    std::array<QLabel *, 3> lFreqs{};
    TQORSwitch *sXover;
    std::array<TQORSwitch *, 3> sEQs{};
    TQORSwitch *sFIRIIR;
    TQORSwitch *sPhaseInvert;
    TframeIIR *frameIIR;
    TframeIIR *frameIIRLF;
    TframeFIR *frameFIR;
    TframeConfig *frameConfig;
    std::array<TframeEQ *, 4> frameEQs{};
    TQORPanel *panelTabs;
    TQORPanel *panelXover;
    TQORPanel *panelEQ;
    TQORPanel *panelFreq;

private:
    // A way's crossover response as last computed, with what it was computed from: a knob step
    // redesigns some ways only, and the others keep their curves.
    struct WayCurve
    {
        std::vector<float> key;
        std::vector<float> freqs;
        std::vector<float> dB;
    };
    // The coefficients a way's crossover response depends on, with the plot's grid.
    std::vector<float> CrossoverKey(int way, int count, float low, float high) const;

    void ArrangeForWays();
    void ConnectHandlers();
    void UpdateFreq1Enabled();
    void SelectTab(TQORSwitch *tab);
    void SetTitle();

    TSPMSLoudspeakerSystem *system;
    bool loading = false;
    bool loadingPage = false;
    int eqPage = 0;
    std::array<WayCurve, 3> wayCurves;
};
