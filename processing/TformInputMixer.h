#pragma once

#include "processing/InputMixerElement.h"
#include "shell/TformGeneral.h"

#include <memory>

class GraphicEqualizer;
class InputMixer;
class QLabel;
class TQORKnob;
class TQORLed;
class TQORMeter;
class TQORMeterScale;
class TQORSwitch;
class TframeGraphicEQ;
class TframeMixer;

// The tool window "Input Mixer" of stereo mode: the strips of input 1, the input mix and input 2
// (gain, delay, mute), the balance of the mix, the two input meters and three clip LEDs, and in a
// panel that folds away the graphic equalisers of input 1, the mix and input 2. It owns the
// InputMixer and the three GraphicEqualizer models. The meters and LEDs follow the unit's status
// frames.
class TformInputMixer : public TformGeneral
{
    Q_OBJECT

public:
    explicit TformInputMixer(QWidget *owner);
    ~TformInputMixer() override;

    void UpdateWidth() override;
    void UpdateHeight() override;
    void ApplySkin() override;
    void LoadWindowState(const XmlElement &element) override;
    void SaveWindowState(XmlElement element) override;
    // The content, then "switchLink". A content that stops early keeps what came before it and
    // throws XmlError.
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

    // The strips, equalisers and balance from stored content; what is present is applied.
    void ApplyContent(const InputMixerContent &content);
    InputMixerContent Content() const;
    // ApplyContent of what the element holds; throws XmlError when it stops early.
    void LoadContent(const XmlElement &element);
    void SaveContent(XmlElement element) const;

    // Each strip's distance read-out in the unit of the global settings.
    void UpdateDistanceUnits();
    InputMixer *GetInputMixer() const { return inputMixer.get(); }

    // Handlers.
    void frameMixer1kDelayChange();
    void frameMixer2kDelayChange();
    void frameMixer3kDelayChange();
    void frameMixer1sliderGainChange();
    void frameMixer2sliderGainChange();
    void frameMixer3sliderGainChange();
    void dMixChange();
    void frameMixer1switchMuteChange();
    void frameMixer3switchMuteChange();
    void switchLinkOn();
    void switchLinkOff();
    void switchShowHideEQOn();
    void switchShowHideEQOff();

    TQORPanel *panelMixer;
    TQORPanel *panelEQ;
    TframeMixer *frameMixer1;
    TframeMixer *frameMixer2;
    TframeMixer *frameMixer3;
    TframeGraphicEQ *frameGraphicEQ1; // input 1
    TframeGraphicEQ *frameGraphicEQ2; // the mix
    TframeGraphicEQ *frameGraphicEQ3; // input 2
    TQORKnob *dMix;
    TQORSwitch *switchLink;
    TQORSwitch *switchShowHideEQ;
    TQORMeter *meter1;
    TQORMeter *meter2;
    TQORMeterScale *meterScale;
    TQORLed *led1;
    TQORLed *ledM;
    TQORLed *led2;

private:
    void MeterFollowsMute(TQORMeter *meter, bool soundOn);
    // The model takes every value the strips and the balance show that it does not hold yet.
    void ModelTakesControls();

    std::unique_ptr<InputMixer> inputMixer;
    std::unique_ptr<GraphicEqualizer> equalizer1;
    std::unique_ptr<GraphicEqualizer> equalizerMix;
    std::unique_ptr<GraphicEqualizer> equalizer2;
};

extern TformInputMixer *formInputMixer;
