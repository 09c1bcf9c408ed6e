#pragma once

#include "shell/TformStandInDialog.h"
#include "shell/XmlElement.h"

#include <map>
#include <utility>

// The MIDI setup dialog. Until the MIDI work lands it is a stand-in dialog that keeps the
// element "midiSettings" itself: the input device, the time-code offset and the map from a MIDI
// channel and controller to a control id, which the MIDI dispatcher takes over later.
class TformSyncSetup : public TformStandInDialog
{
    Q_OBJECT

public:
    explicit TformSyncSetup(QWidget *owner);

    // Reads "midiInIndex" and "midiOffset" (missing: -1 and 0; not an integer: -1), then
    // "midiControlNr" and for each entry i "midiControlId"i, "midiControlCH"i and
    // "midiControlCC"i. A missing count or entry key, or an entry key that is not an integer,
    // throws XmlError. "midiToForce" is not read: every start begins with the force scale 0.5.
    virtual void LoadSettings(const XmlElement &element);
    // Writes "midiInIndex", "midiOffset", "midiToForce", "midiControlNr" and the entries in key
    // order.
    virtual void SaveSettings(XmlElement element);

    // Stand-in: the real dialog shows a learned channel and controller on its selected row.
    void AssignLearnedEvent(int channel, int controller);

    int midiInIndex = -1;
    int midiOffset = 0;
    double midiToForce = 0.5;
    // (channel, controller) -> control id.
    std::map<std::pair<int, int>, int> assignments;
};

extern TformSyncSetup *formSyncSetup;
