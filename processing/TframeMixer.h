#pragma once

#include "processing/InputMixerElement.h"
#include "widgets/TQORPanel.h"

class QLabel;
class TQOREdit;
class TQORFineKnob;
class TQORSlider;
class TQORSwitch;

// A mixer strip of the input and output mixers: its name, a gain fader in tenths of a dB, a
// delay knob in milliseconds with its read-out and, beside it, the distance sound travels in that
// delay (typed distances set the delay with Enter), and the mute switch (on: sound on).
class TframeMixer : public TQORPanel
{
    Q_OBJECT

public:
    static constexpr int StripWidth = 84;
    static constexpr int StripHeight = 332;
    static constexpr int DelayCoarseSteps = 300;
    static constexpr int DelayFineSteps = 100;

    // gainMax in tenths of a dB; the delay runs from 0 to delayMax ms in DelayCoarseSteps coarse
    // steps, each divided into DelayFineSteps fine steps.
    TframeMixer(QWidget *parent, const char *name, const QString &caption, int gainMax, float delayMax);

    void ApplySkin();
    // The speed of sound at the temperature of the global settings, in metres per second.
    static float SpeedOfSound();
    void ShowDistance();
    // Reads the typed distance and sets the delay sound needs for it; text that is no number
    // changes nothing. The read-out is written anew in either case.
    void ApplyDistance();
    // The distance unit of the global settings, and the read-out in it.
    void UpdateDistanceUnit();

    void LoadContent(const MixerStripContent &content);
    MixerStripContent Content() const;

    // Shows a strip name in the title: a name too long for the strip ends in "…", the whole name
    // in the tool tip.
    void SetTitle(const QString &name);

    QLabel *title;
    TQORSlider *sliderGain;
    TQORFineKnob *kDelay;
    TQOREdit *eDelayMs;
    TQOREdit *eDelay;
    QLabel *lDist;
    TQORSwitch *switchMute;
};
