#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Virtual Sound Field tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformVirtualRoom : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformVirtualRoom(QWidget *owner);

    ~TformVirtualRoom() override;

    // Stand-in: the real window applies the sound field to the scene and the unit.
    void Apply();
    void UpdateUnits();
    void SendReverb();
};

extern TformVirtualRoom *formVirtualRoom;
