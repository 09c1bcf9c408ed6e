#include "motion/TformAutoMove.h"

TformAutoMove *formAutoMove = nullptr;

TformAutoMove::TformAutoMove(QWidget *owner) : TformStandIn(owner, "Auto Move", QSize(496, 174), {"right"}) {}

void TformAutoMove::StopAll() {}
