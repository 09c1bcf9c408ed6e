#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Master tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformMaster : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformMaster(QWidget *owner);
};

extern TformMaster *formMaster;
