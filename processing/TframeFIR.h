#pragma once

#include "widgets/TQORPanel.h"

class TQORKnob;

// The FIR crossover panel of the system editor: the Kaiser window's beta (0.0 to 50.0 in steps
// of 0.1) and the filter length (21 to 511 taps in steps of 2).
class TframeFIR : public TQORPanel
{
    Q_OBJECT

public:
    explicit TframeFIR(QWidget *parent);

    void ApplySkin();

    TQORKnob *kBeta;
    TQORKnob *kLength;
};
