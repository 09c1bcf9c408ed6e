#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Equalizer tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformEqualizer : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformEqualizer(QWidget *owner);
};

extern TformEqualizer *formEqualizer;
