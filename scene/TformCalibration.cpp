#include "scene/TformCalibration.h"

TformCalibration *formCalibration = nullptr;

TformCalibration::TformCalibration(QWidget *owner)
    : TformStandInDialog(owner, "Loudspeaker Calibration", QSize(329, 254))
{
}
