#pragma once

#include "processing/ParameterEqualizer.h"
#include "shell/TformGeneral.h"

#include <array>
#include <memory>

class QToolButton;
class TQOREqualizerPlot;
class TQORKnob;
class TQORLed;
class TQORPanel;
class TQORSwitch;

// The equaliser window: the four-band equalisers of both input channels in spatial mode, with a
// start switch, an activity lamp (set from the status frames) and presets per channel, and the
// response of each channel drawn beside its knobs. The knobs' Index is their parameter index in
// the encoder (10 per channel); a knob that a coupling drives (not Active) sends through the send
// buffer.
class TformEqualizer : public TformGeneral
{
    Q_OBJECT

public:
    // The knobs of one channel, in parameter order, without the channel digit of their names.
    static constexpr const char *KnobNames[ParameterEqualizer::ParametersPerChannel] = {
        "dHiFreq", "dHiGain", "dLoFreq", "dLoGain", "dMid1Freq", "dMid1Q", "dMid1Gain", "dMid2Freq", "dMid2Q", "dMid2Gain"};

    explicit TformEqualizer(QWidget *owner);
    ~TformEqualizer() override;

    void UpdateWidth() override;
    void UpdateHeight() override;
    void ApplySkin() override;
    // "plot", then the base keys.
    void LoadWindowState(const XmlElement &element) override;
    void SaveWindowState(XmlElement element) override;
    // "eq1" and "eq2": the attribute "on" and the channel's values.
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

    // The values of one channel (settings and presets): one child per knob, named as in
    // KnobNames, holding its value. The reader checks the whole element first (XmlError, nothing
    // changed) and then sets the knobs, which send.
    void WriteChannel(XmlElement element, int channel) const;
    void ReadChannel(const XmlElement &element, int channel);

    // After a connect: both channels' words, then each channel's task by its start switch.
    void SendAll();

    // Handlers, as the controls are bound to them.
    void dChange(TQORKnob *sender);
    void switchStartOn(TQORSwitch *sender);
    void switchStartOff(TQORSwitch *sender);
    void switchShowHidePlotsOn();
    void switchShowHidePlotsOff();
    void buttonPresets1Click();
    void buttonPresets2Click();

    // Computes the channel's response at its plot's width and draws it.
    void DrawResponse(int channel);

    std::unique_ptr<ParameterEqualizer> equalizer;
    // Channel 1's ten knobs, then channel 2's (dHiFreq1 .. dMid2Gain2).
    std::array<TQORKnob *, 2 * ParameterEqualizer::ParametersPerChannel> knobs;
    TQORSwitch *switchStart1;
    TQORSwitch *switchStart2;
    TQORLed *led1;
    TQORLed *led2;
    QToolButton *buttonPresets1;
    QToolButton *buttonPresets2;
    TQORSwitch *switchShowHidePlots;
    TQORPanel *panelInput1;
    TQORPanel *panelInput2;
    TQORPanel *panelPlot;
    TQOREqualizerPlot *plot1;
    TQOREqualizerPlot *plot2;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void PresetsOf(int channel);

    std::vector<float> curve;
};

extern TformEqualizer *formEqualizer;
