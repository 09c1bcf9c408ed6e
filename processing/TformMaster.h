#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Master tool window until its own work lands: the caption, size, global
// and settings element of the window, with the two input meters that the status frames drive.
class TformMaster : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformMaster(QWidget *owner);

    // Stand-in: the real window re-sends its inputs and outputs after a connect.
    void SendAll() {}

    TQORMeter *meter1;
    TQORMeter *meter2;
};

extern TformMaster *formMaster;
