#pragma once

#include "widgets/TQORPanel.h"

#include <array>

class QLabel;
class TQORKnob;
class TQORSwitch;

// The slope panel of an IIR crossover in the system editor: a slope knob labelled in dB per
// octave, the Butterworth / Linkwitz-Riley switch, an on/off switch (the 1-way filters) and the
// LF-cut switch (2- and 3-way systems).
//
// Butterworth positions 0 to 4 are 6, 12, 18, 24 and 48 dB per octave (orders 1, 2, 3, 4, 8);
// Linkwitz-Riley positions 0 to 2 are 12, 24 and 48 dB per octave (orders 1, 2, 4).
class TframeIIR : public TQORPanel
{
    Q_OBJECT

public:
    static constexpr int FrameWidth = 150;
    static constexpr int FrameHeight = 104;

    explicit TframeIIR(QWidget *parent, const char *name);

    void ApplySkin();
    // The knob's range and labels for the type now on the switch, keeping the slope where the
    // other type has it (Butterworth p from Linkwitz-Riley p: 2p + 1; back: p / 2).
    void sIIRTypeChange();
    // The order of the knob's position and the switch.
    int Order() const;
    bool LinkwitzRiley() const;
    // Switch and knob for an order.
    void ShowOrder(int order, bool linkwitzRiley);

    // True while sIIRTypeChange moves the knob: the knob's own change is then not a new slope.
    bool Retyping() const { return retyping; }

    TQORKnob *kSlope;
    std::array<QLabel *, 5> lS{};
    TQORSwitch *sIIRType;
    TQORSwitch *sONOFF;
    TQORSwitch *sLFCut;
    QLabel *lCaption;
    QLabel *lUnit;
    QLabel *lBUT;
    QLabel *lLR;
    QLabel *lON;
    QLabel *lOFF;
    QLabel *lLFCut;

private:
    void SetLabels(bool butterworth);

    bool retyping = false;
};
