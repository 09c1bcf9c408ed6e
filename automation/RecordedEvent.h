#pragma once

#include "automation/ControlIdTable.h"

#include <vector>

// One parameter change addressed by a ControlId: queued by the event dispatcher and stored in
// trajectories. Values are in the control's own units, or a raw MIDI controller value 0-127 as the
// first value when the event comes from MIDI.
class RecordedEvent
{
public:
    RecordedEvent(ControlId id, float value, bool fromMidi);
    RecordedEvent(ControlId id, float value0, float value1, bool fromMidi);
    RecordedEvent(ControlId id, std::vector<float> values, bool fromMidi);

    ControlId GetId() const { return id; }
    // Value i; throws std::out_of_range when i is not below ValueCount().
    float GetValue(unsigned i) const;
    int ValueCount() const { return static_cast<int>(values.size()); }
    const std::vector<float> &Values() const { return values; }
    bool IsFromMidi() const { return fromMidi; }

    // The first value mapped from 0..127 onto [min, max], in extended precision: 127 gives max.
    // Throws std::out_of_range on an event without values.
    long double ScaledValue(float min, float max) const;

    bool HasSameId(const RecordedEvent &other) const { return id == other.id; }
    // Same number of values and each equal to the other's (exact comparison); ids not compared.
    bool HasSameValues(const RecordedEvent &other) const { return values == other.values; }

private:
    ControlId id;
    std::vector<float> values;
    bool fromMidi;
};
