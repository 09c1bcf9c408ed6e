#include "processing/TformMaster.h"

TformMaster *formMaster = nullptr;

TformMaster::TformMaster(QWidget *owner) : TformStandIn(owner, "Master", QSize(330, 250)) {}
