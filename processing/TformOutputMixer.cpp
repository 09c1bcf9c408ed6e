#include "processing/TformOutputMixer.h"

TformOutputMixer *formOutputMixer = nullptr;

TformOutputMixer::TformOutputMixer(QWidget *owner) : TformStandIn(owner, "Output Mixer", QSize(420, 280)) {}

void TformOutputMixer::UpdateDistanceUnits() {}
