#include "shell/TformMonitor.h"

TformMonitor *formMonitor = nullptr;

TformMonitor::TformMonitor(QWidget *owner) : TformStandIn(owner, "Monitor", QSize(190, 70)) {}
