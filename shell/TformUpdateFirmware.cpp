#include "shell/TformUpdateFirmware.h"

TformUpdateFirmware *formUpdateFirmware = nullptr;

TformUpdateFirmware::TformUpdateFirmware(QWidget *owner)
    : TformStandInDialog(owner, "Firmware Update", QSize(400, 260))
{
}
