#pragma once

#include "processing/Effect.h"
#include "shell/TformGeneral.h"

#include <array>
#include <memory>

class QLabel;
class QToolButton;
class TQORKnob;
class TQORLed;
class TQORPanel;
class TQORSwitch;

// The effects window of one input channel in spatial mode (formEffects1, formEffects2): a
// flanger, a vibrato and a chorus section, each with a start switch, knobs, an activity lamp, a
// presets button and a show/hide switch; at most one section runs, and the window hands every
// change of the running one to the channel's Effect (slot = channel). "Stereo link" in the title
// bar makes channel 1's effect act on both channels: channel 2's window then folds to its title
// bar. Knobs that a coupling drives (not Active) send rate, delay, depth and mix buffered.
class TformEffects : public TformGeneral
{
    Q_OBJECT

public:
    enum Section
    {
        FlangerSection = 1,
        VibratoSection = 2,
        ChorusSection = 3,
    };

    TformEffects(QWidget *owner, int channel);
    ~TformEffects() override;

    void UpdateHeight() override;
    void ApplySkin() override;
    // "visibleFlanger", "visibleVibrato", "visibleChorus", then the base keys.
    void LoadWindowState(const XmlElement &element) override;
    void SaveWindowState(XmlElement element) override;
    // "flanger", "vibrato", "chorus": the attribute "on" and the section's "settings". Nothing
    // changes when the element cannot be read whole.
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

    // A section's settings (and presets): its knob positions ("rate", "delay", ...) and, for the
    // flanger, "strong". The reader checks the whole element first (XmlError, nothing changed) and
    // then sets the knobs, which send while the section runs.
    void WriteSection(XmlElement element, int section) const;
    void ReadSection(const XmlElement &element, int section);

    // Switches the other sections off, sends every value of the section and starts it.
    void StartEffect(int index);
    // After a connect (and on channel 2 when the link is released): starts the section whose
    // switch is on.
    void SendActiveEffect();
    // The preset dialog's title of a section: "Chorus - Channel 2", or "Chorus - Linked".
    QString PresetTitle(const char *sectionName) const;
    // The lamps of the running section, from the unit's activity bit of the channel.
    void SetLeds(bool active);

    // Handlers, as the controls are bound to them.
    void switchStartOn(TQORSwitch *sender);
    void switchStartOff(TQORSwitch *sender);
    void switchFlangerStrongChange();
    void dFlangerRateChange();
    void dFlangerDelayChange();
    void dFlangerDepthChange();
    void dFlangerFeedbackChange();
    void dFlangerMixChange();
    void dFlangerLevelChange();
    void dVibratoRateChange();
    void dVibratoDelayChange();
    void dVibratoMixChange();
    void dVibratoLevelChange();
    void dChorusRateChange();
    void dChorusDelayChange();
    void dChorusDepthChange();
    void dChorusMixChange();
    void dChorusLevelChange();
    void switchStereoLinkOn();
    void switchStereoLinkOff();
    void switchShowHideSectionOn(TQORSwitch *sender);
    void switchShowHideSectionOff(TQORSwitch *sender);
    void buttonFlangerPresetsClick();
    void buttonVibratoPresetsClick();
    void buttonChorusPresetsClick();

    std::unique_ptr<Effect> effect;
    const int channel;
    const QString titleText;
    bool linkedView = false;
    bool savedShowHide = true;

    TQORSwitch *switchStereoLink;
    TQORPanel *panelFlangerTitle, *panelFlanger, *panelVibratoTitle, *panelVibrato, *panelChorusTitle, *panelChorus;
    TQORSwitch *switchFlangerStart, *switchVibratoStart, *switchChorusStart;
    TQORSwitch *switchShowHideFlanger, *switchShowHideVibrato, *switchShowHideChorus;
    TQORLed *ledFlanger, *ledVibrato, *ledChorus;
    QToolButton *buttonFlangerPresets, *buttonVibratoPresets, *buttonChorusPresets;
    TQORKnob *dFlangerRate, *dFlangerDelay, *dFlangerDepth, *dFlangerFeedback, *dFlangerMix, *dFlangerLevel;
    TQORSwitch *switchFlangerStrong;
    QLabel *labelStrong;
    TQORKnob *dVibratoRate, *dVibratoDelay, *dVibratoMix, *dVibratoLevel;
    TQORKnob *dChorusRate, *dChorusDelay, *dChorusDepth, *dChorusMix, *dChorusLevel;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    TformEffects *Other() const;
    // The section's switch is on: its values go to the encoder.
    static bool Runs(const TQORSwitch *start);
    static bool Buffered(const TQORKnob *knob);
    // A knob's value to the encoder while its section runs (rate, delay and depth through the send
    // buffer while a coupling drives the knob), then the change recorded.
    void KnobChange(TQORKnob *knob, const TQORSwitch *start, void (Effect::*set)(float, bool));
    void MixChange(TQORKnob *knob, const TQORSwitch *start, bool chorusLaw);
    // The level always goes out at once.
    void LevelChange(TQORKnob *knob, const TQORSwitch *start);
    void Record(TQORKnob *knob) const;
    void Record(TQORSwitch *control) const;
    void LinkView();
    void UnlinkView();
    void PresetsOf(int section, const char *file, const char *name);
    TQORSwitch *StartSwitch(int section) const;
};

extern TformEffects *formEffects1;
extern TformEffects *formEffects2;
