#pragma once

#include "shell/TformGeneral.h"

#include <array>

class QLabel;
class TQORSlider;
class TQORSwitch;
class TSPMSLoudspeakerSystem;
class TframeMixer;

// The tool window "Output Mixer" of stereo mode: one strip per loudspeaker system of the stereo
// setup (its name, level, delay and mute) and a link that moves all level faders together,
// refused as a whole when one of them would pass its end. The strips are taken from the systems
// each time the window is shown; showing it changes no stored value.
class TformOutputMixer : public TformGeneral
{
    Q_OBJECT

public:
    static constexpr int Strips = 6;

    explicit TformOutputMixer(QWidget *owner);
    ~TformOutputMixer() override;

    void UpdateWidth() override;
    void UpdateHeight() override;
    void ApplySkin() override;

    // One strip per system of the stereo setup, each showing its system's values.
    void RefreshStrips();
    void UpdateDistanceUnits();
    int StripCount() const { return strips; }
    TSPMSLoudspeakerSystem *StripSystem(int strip) const { return systems[static_cast<std::size_t>(strip)]; }

    // Handlers.
    void frameMixerkDelayChange(int strip);
    void frameMixersliderGainBeforeChange(TQORSlider *sender, int newValue, bool &cancel);
    void frameMixersliderGainChange(TQORSlider *sender);
    void frameMixerswitchMuteChange(TQORSwitch *sender);

    std::array<TframeMixer *, Strips> frameMixers{};
    QLabel *lLink;
    TQORSwitch *sLink;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceLink();

    std::array<TSPMSLoudspeakerSystem *, Strips> systems{};
    // Set while the window moves faders itself: the link does not act.
    bool updating = false;
    // Set while the strips are taken from the systems: nothing is written back.
    bool refreshing = false;
    int linkOffset = 0;
    int strips = 0;
};

extern TformOutputMixer *formOutputMixer;
