#pragma once

#include "shell/TformStandIn.h"

#include <cstdint>

// Stand-in for the Trajectory Editor - New tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformRecord : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformRecord(QWidget *owner);

    // Stand-in: the real editor colours its timeline lanes.
    void SetObjectColors(std::int32_t source1, std::int32_t source2, std::int32_t listener);
};

extern TformRecord *formRecord;
