#pragma once

#include "processing/TInput.h"
#include "processing/TOutput.h"
#include "shell/TformGeneral.h"

#include <array>
#include <memory>

class QToolButton;
class TQORMeter;
class TQORMeterScale;
class TQORSlider;
class TQORSwitch;

// The master window: the spatial-mode front panel of the unit's two inputs and six outputs. Each
// input has an on/off switch and a level meter (set from the status frames), each output an
// on/off switch and a fader (-72.0 to 0.0 dB); "link" gangs the six faders, and two master
// switches mute all inputs or all outputs (on means the channels pass). The loudspeaker setup
// enables and disables outputs, the calibration moves and mutes them through `outputs` and holds
// `gangBusy` while it is shown, and the virtual sound field mutes around a change of its model.
class TformMaster : public TformGeneral
{
    Q_OBJECT

public:
    explicit TformMaster(QWidget *owner);
    ~TformMaster() override;

    void UpdateHeight() override;
    void ApplySkin() override;
    // "master" (ReadMaster), then "link". Nothing changes when the element cannot be read whole.
    void LoadSettings(const XmlElement &element) override;
    // "link", then "master" (WriteMaster).
    void SaveSettings(XmlElement element) override;

    // The content of the element "master" and of a master preset: for each output "sliderN"
    // (position) and "switchOutN" (-1 on, 0 off), then "switchIn1" and "switchIn2". The reader
    // checks the whole element first (XmlError, nothing changed) and then sets the controls,
    // which send, with the gang suspended so that every fader gets its own stored level.
    void WriteMaster(XmlElement element) const;
    void ReadMaster(const XmlElement &element);

    // After a connect: every input's and output's state and every output's level.
    void SendAll();

    // Handlers, as the controls are bound to them.
    void sliderChange(TQORSlider *sender);
    void sliderBeforeChange(TQORSlider *sender, int newPosition, bool &cancel);
    void switchOutOn(TQORSwitch *sender);
    void switchOutOff(TQORSwitch *sender);
    void switchInOn(TQORSwitch *sender);
    void switchInOff(TQORSwitch *sender);
    void switchMuteInsOn();
    void switchMuteInsOff();
    void switchMuteOutsOn();
    void switchMuteOutsOff();
    void buttonPresetsClick();

    // Set while a ganged move runs, and held by the calibration while it is shown: then a fader
    // moves its own output alone.
    bool gangBusy = false;

    TQORMeter *meter1;
    TQORMeter *meter2;
    TQORMeterScale *meterScale;
    TQORMeterScale *faderScale;
    std::array<TQORSlider *, 6> sliders;        // slider1 .. slider6
    std::array<TQORSwitch *, 6> switchesOut;    // switchOut1 .. switchOut6
    std::array<TQORSwitch *, 2> switchesIn;     // switchIn1, switchIn2
    TQORSwitch *switchMuteIns;
    TQORSwitch *switchMuteOuts;
    TQORSwitch *switchLink;
    QToolButton *buttonPresets;

    // Inputs 1 and 2 and outputs 1 to 6 (index 0 is channel 1).
    std::array<std::unique_ptr<INOUT::TInput>, 2> inputs;
    std::array<std::unique_ptr<INOUT::TOutput>, 6> outputs;

private:
    void FormCreate();
    void FormDestroy();

    std::array<std::unique_ptr<INOUT::InputControls>, 2> inputControls;
    std::array<std::unique_ptr<INOUT::OutputControls>, 6> outputControls;
    // Set while a ganged move moves the other faders, whose own events then do nothing.
    bool gangMoving = false;
};

extern TformMaster *formMaster;
