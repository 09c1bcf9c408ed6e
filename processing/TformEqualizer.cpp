#include "processing/TformEqualizer.h"

TformEqualizer *formEqualizer = nullptr;

TformEqualizer::TformEqualizer(QWidget *owner) : TformStandIn(owner, "Equalizer", QSize(460, 220), {"plot"})
{
}
