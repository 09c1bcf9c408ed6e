#include "motion/TformSpatialEffects.h"

TformSpatialEffects *formSpatialEffects1 = nullptr;
TformSpatialEffects *formSpatialEffects2 = nullptr;

TformSpatialEffects::TformSpatialEffects(QWidget *owner, int channel)
    : TformStandIn(owner, "Spatial Effects - Channel " + QString::number(channel), QSize(330, 230)),
      channel(channel)
{
}

void TformSpatialEffects::AllEffectsOff() {}

void TformSpatialEffects::PlayParameter(int, const std::vector<float> &) {}
