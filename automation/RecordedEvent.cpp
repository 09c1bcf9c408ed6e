/*
 * Holds one control change as an id, a list of float values and a MIDI flag, with bounds-checked
 * access through std::vector::at.
 */
#include "automation/RecordedEvent.h"

#include <utility>

RecordedEvent::RecordedEvent(ControlId id, float value, bool fromMidi)
    : id(id), values{value}, fromMidi(fromMidi)
{
}

RecordedEvent::RecordedEvent(ControlId id, float value0, float value1, bool fromMidi)
    : id(id), values{value0, value1}, fromMidi(fromMidi)
{
}

RecordedEvent::RecordedEvent(ControlId id, std::vector<float> values, bool fromMidi)
    : id(id), values(std::move(values)), fromMidi(fromMidi)
{
}

float RecordedEvent::GetValue(unsigned i) const
{
    return values.at(i);
}

long double RecordedEvent::ScaledValue(float min, float max) const
{
    // Example: value 64 on 0..1 gives 64 / 127, about 0.504.
    const long double v = values.at(0);
    const long double low = min;
    const long double high = max;
    return low + v * (high - low) / 127.0L;
}
