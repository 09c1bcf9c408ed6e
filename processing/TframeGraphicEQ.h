#pragma once

#include "processing/InputMixerElement.h"
#include "widgets/TQORPanel.h"

#include <array>

class GraphicEqualizer;
class QLabel;
class QToolButton;
class TQORKnob;
class TQORLed;
class TQORSlider;
class TQORSwitch;

// The panel of one 31-band graphic equaliser: a fader per band and one for the output gain
// (-12.0 to +12.0 dB in tenths), the bandwidth knob (1/3, 1/2 or 2/3 octave), the on switch, the
// clip LED, read-outs of the fader under the pointer, and the presets "Input EQs". With link
// partners, moving a band fader moves the same band on the partners, once each and with no echo.
class TframeGraphicEQ : public TQORPanel
{
    Q_OBJECT

public:
    static constexpr int Bands = 31;
    static constexpr int FrameWidth = 596;
    static constexpr int FrameHeight = 130;
    static const std::array<const char *, Bands> BandLabels;

    TframeGraphicEQ(QWidget *parent, const char *name);

    void ApplySkin();
    void SetEqualizer(GraphicEqualizer *equalizer) { this->equalizer = equalizer; }
    GraphicEqualizer *GetEqualizer() const { return equalizer; }
    void SetLinkPartners(TframeGraphicEQ *first, TframeGraphicEQ *second);

    // The faders and the knob from stored content (their handlers send everything).
    void LoadContent(const GraphicEqContent &content);
    GraphicEqContent Content() const;

    void sliderChange(TQORSlider *slider);
    void sliderEnter(TQORSlider *slider);
    void sliderDblClick(TQORSlider *slider);
    void sliderGainChange();
    void dBWChange();
    void switchStartOn();
    void switchStartOff();
    void buttonPresetsClick();

    QLabel *title;
    std::array<TQORSlider *, Bands> sliders{};
    TQORSlider *sliderGain;
    TQORKnob *dBW;
    TQORSwitch *switchStart;
    TQORLed *led;
    QLabel *stB;
    QLabel *stG;
    QToolButton *buttonPresets;

private:
    void ShowReadouts(const QString &band, int position);

    GraphicEqualizer *equalizer = nullptr;
    std::array<TframeGraphicEQ *, 2> partners{};
    bool updating = false;
};
