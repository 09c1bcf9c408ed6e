#include "shell/TformStandAloneModes.h"

TformStandAloneModes *formStandAloneModes = nullptr;

TformStandAloneModes::TformStandAloneModes(QWidget *owner)
    : TformStandInDialog(owner, "Stand Alone Modes", QSize(330, 260))
{
}
