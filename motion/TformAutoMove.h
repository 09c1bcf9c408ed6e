#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Auto Move tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformAutoMove : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformAutoMove(QWidget *owner);

    // Stand-in: the real window stops its fifteen memory-slot patterns.
    void StopAll();
};

extern TformAutoMove *formAutoMove;
