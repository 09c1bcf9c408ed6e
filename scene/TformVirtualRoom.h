#pragma once

#include "shell/TformStandIn.h"

class RecordedSequence;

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

    // Stand-in until the window's own work lands: the lock while a trajectory plays or records,
    // and the room stored with a trajectory, which this stand-in neither compares nor applies
    // (false: no room differs).
    void Lock();
    void Unlock();
    bool ApplySequenceRoom(RecordedSequence *sequence, bool apply);
    bool IsLocked() const { return locked; }

private:
    bool locked = false;
};

extern TformVirtualRoom *formVirtualRoom;
