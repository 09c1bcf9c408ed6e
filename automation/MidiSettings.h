#pragma once

#include "automation/ControlIdTable.h"
#include "shell/XmlElement.h"

#include <vector>

// One row of the MIDI map: the control id and the MIDI channel (0-15) and controller (0-127)
// that drive it, -1 where unassigned.
struct MIDIControlData
{
    ControlId id = -1;
    int channel = -1;
    int controller = -1;
};

// What the settings element "midiSettings" keeps: the MIDI input device (by index, -1 none), the
// time-code offset in ms, the force scale of the MIDI jog controls and the MIDI map.
struct MidiSettings
{
    static constexpr float DefaultForce = 0.5f;

    int deviceIndex = -1;
    int offset = 0;
    float force = DefaultForce;
    std::vector<MIDIControlData> entries;

    // Reads "midiInIndex" and "midiOffset" (both needed, else -1 and 0; a value that is not an
    // integer reads as -1), "midiControlNr" and its entries "midiControlId"i, "midiControlCH"i
    // and "midiControlCC"i, and "midiToForce" (present and finite: clamped to 0.01..1, else 0.5).
    // A channel outside 0..15 or a controller outside 0..127 reads as unassigned. A missing or
    // malformed count or entry key throws XmlError.
    static MidiSettings Read(const XmlElement &element);
    // Writes "midiInIndex", "midiOffset", "midiToForce", "midiControlNr" and the entries in their
    // order.
    void Write(XmlElement element) const;
};
