#include "automation/TformRecord.h"

TformRecord *formRecord = nullptr;

TformRecord::TformRecord(QWidget *owner) : TformStandIn(owner, "Trajectory Editor - New", QSize(496, 210)) {}

void TformRecord::SetObjectColors(std::int32_t, std::int32_t, std::int32_t) {}
