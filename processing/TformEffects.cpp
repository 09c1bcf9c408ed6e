#include "processing/TformEffects.h"

TformEffects *formEffects1 = nullptr;
TformEffects *formEffects2 = nullptr;

TformEffects::TformEffects(QWidget *owner, int channel)
    : TformStandIn(owner, "Effects - Channel " + QString::number(channel), QSize(270, 330),
                   {"visibleFlanger", "visibleVibrato", "visibleChorus"}),
      channel(channel)
{
}

void TformEffects::SendActiveEffect() {}
