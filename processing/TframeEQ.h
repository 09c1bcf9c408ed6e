#pragma once

#include "widgets/TQORPanel.h"

#include <array>

class QLabel;
class TQOREdit;
class TQORKnob;

// One band of a way's parametric equaliser in the system editor: its kind (off, low shelf, high
// shelf, peak), frequency (20 Hz to 20 kHz, logarithmic), gain (-12.0 to +12.0 dB), and the Q of
// a peak (0.1 to 20.0) or the slope of a shelf (3.0 to 12.0), which share one place.
class TframeEQ : public TQORPanel
{
    Q_OBJECT

public:
    static constexpr int FrameWidth = 74;
    static constexpr int FrameHeight = 298;

    // band is 0 to 3 (the knobs' Index).
    TframeEQ(QWidget *parent, int band);

    void ApplySkin();
    // Off: frequency and gain disabled, Q and slope hidden; a shelf: the slope shown; a peak: Q.
    void UpdateEnabled();
    void kSetMouseUp();

    int Band() const { return band; }

    TQORKnob *kSet;
    TQORKnob *kFreq;
    TQORKnob *kGain;
    TQORKnob *kQ;
    TQORKnob *kSlope;
    QLabel *lFreq;
    QLabel *lGain;
    QLabel *lQ;
    QLabel *lSlope;

private:
    int band;
    std::array<QLabel *, 4> setLabels{};
};
