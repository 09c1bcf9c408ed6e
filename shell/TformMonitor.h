#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Monitor tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformMonitor : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformMonitor(QWidget *owner);
};

extern TformMonitor *formMonitor;
