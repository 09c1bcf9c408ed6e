#pragma once

#include "shell/TformStandInDialog.h"

// Stand-in for the dialog "Loudspeaker Calibration" until its own work lands: its caption, size and global.
class TformCalibration : public TformStandInDialog
{
    Q_OBJECT

public:
    explicit TformCalibration(QWidget *owner);
};

extern TformCalibration *formCalibration;
