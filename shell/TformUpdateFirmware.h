#pragma once

#include "shell/TformStandInDialog.h"

// Stand-in for the dialog "Firmware Update" until its own work lands: its caption, size and global.
class TformUpdateFirmware : public TformStandInDialog
{
    Q_OBJECT

public:
    explicit TformUpdateFirmware(QWidget *owner);
};

extern TformUpdateFirmware *formUpdateFirmware;
