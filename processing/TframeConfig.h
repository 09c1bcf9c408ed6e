#pragma once

#include "widgets/TQORPanel.h"

#include <array>

class QFrame;
class QLabel;
class TQORSlider;
class TQORSwitch;

// The alignment panel of the system editor for 2- and 3-way systems: per way a delay fader
// (0 to 480 samples at 48,000 Hz, so 0 to 10 ms), a level fader (-6.0 to +6.0 dB in tenths) and
// a polarity switch, and read-outs of the way whose fader has the focus: its delay as time and as
// the distance sound travels in it, and its level.
class TframeConfig : public TQORPanel
{
    Q_OBJECT

public:
    static constexpr int FrameWidth = 304;
    static constexpr int FrameHeight = 170;

    explicit TframeConfig(QWidget *parent);

    void ApplySkin();
    // Shows the controls of n ways.
    void SetWayCount(int n);
    // The read-outs of the first way whose delay or level fader has the focus.
    void UpdateReadout();

    std::array<TQORSlider *, 3> sDelay{};
    std::array<TQORSlider *, 3> sGain{};
    std::array<TQORSwitch *, 3> sPhaseInvert{};
    QLabel *stSpeaker;
    QLabel *stTime;
    QLabel *stDistance;
    QLabel *stLevel;

private:
    std::array<QLabel *, 3> wayCaptions{};
    std::array<QLabel *, 6> sliderCaptions{};
    std::array<QLabel *, 4> readoutCaptions{};
    std::array<QLabel *, 5> scale{};
    std::array<QFrame *, 3> guides{};
};
