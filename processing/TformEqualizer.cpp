#include "processing/TformEqualizer.h"

TformEqualizer *formEqualizer = nullptr;

TformEqualizer::TformEqualizer(QWidget *owner)
    : TformStandIn(owner, "Equalizer", QSize(460, 220), {"plot"}), led1(AddLed("Channel 1", QPoint(14, 14))),
      led2(AddLed("Channel 2", QPoint(14, 38)))
{
}
