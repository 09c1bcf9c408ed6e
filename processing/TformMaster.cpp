#include "processing/TformMaster.h"

TformMaster *formMaster = nullptr;

TformMaster::TformMaster(QWidget *owner)
    : TformStandIn(owner, "Master", QSize(330, 250)), meter1(AddMeter("In 1", QPoint(18, 18), 190)),
      meter2(AddMeter("In 2", QPoint(46, 18), 190))
{
}
