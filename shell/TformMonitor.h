#pragma once

#include "shell/TformGeneral.h"

class TQORCPUMonitor;
class QLabel;

// The tool window "Monitor": the host's CPU load, refreshed every 500 ms, and the unit's DSP
// load, which the connection sets from every status frame; both lime, red above 80 %.
class TformMonitor : public TformGeneral
{
    Q_OBJECT

public:
    explicit TformMonitor(QWidget *owner);
    ~TformMonitor() override;

    void UpdateHeight() override;
    void ApplySkin() override;

    QLabel *labelCPU;
    QLabel *labelDSP;
    TQORCPUMonitor *QORCPUMonitor1;
    TQORCPUMonitor *monitorDSP;

private:
    void FormCreate();
    void FormDestroy();
};

extern TformMonitor *formMonitor;
