/*
 * Converts MIDI settings between a MidiSettings value and the keys of an XML element. Read
 * validates each value as it reads it and falls back to unassigned or default values; Write emits
 * the same keys in a fixed order.
 */
#include "automation/MidiSettings.h"
#include "processing/UnitWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

// A value of a key that must be an integer; -1 when it is not one or does not fit.
int IntegerOrMinusOne(const XmlElement &key)
{
    const auto value = XmlElement::ParseInteger(key.Text());
    // The bounds of a 32-bit int; a value outside them reads as -1, the same as a non-integer.
    return value && *value >= -2147483648LL && *value <= 2147483647LL ? static_cast<int>(*value) : -1;
}

// The shortest decimal that reads back as the same single-precision value ("0.7", not
// "0.699999988").
double ShortestDecimal(float value)
{
    char text[32];
    // std::to_chars on a float prints the shortest text that reads back as that float. Parsing it
    // as double gives 0.7 for 0.7f rather than 0.699999988079071, so the written text stays short.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc())
        return value;
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

} // namespace

MidiSettings MidiSettings::Read(const XmlElement &element)
{
    MidiSettings settings;
    const XmlElement index = element.Find("midiInIndex");
    const XmlElement offset = element.Find("midiOffset");
    // Both keys or neither: if either is missing, the defaults -1 and 0 stay.
    if (index && offset)
    {
        settings.deviceIndex = IntegerOrMinusOne(index);
        settings.offset = IntegerOrMinusOne(offset);
    }
    const int count = element.ReadInt("midiControlNr");
    // A count of zero or below yields no entries.
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        MIDIControlData entry;
        entry.id = element.ReadInt("midiControlId" + n);
        entry.channel = element.ReadInt("midiControlCH" + n);
        entry.controller = element.ReadInt("midiControlCC" + n);
        // An out-of-range channel or controller becomes -1, but the entry is still kept, so the
        // entry indices match the written ones.
        if (entry.channel < 0 || entry.channel > 15)
            entry.channel = -1;
        if (entry.controller < 0 || entry.controller > 127)
            entry.controller = -1;
        settings.entries.push_back(entry);
    }
    if (const XmlElement force = element.Find("midiToForce"))
        if (const auto value = XmlElement::ParseFloat(force.Text()))
            // The acceleration slider's value (1 to 100 hundredths), so the jog runs as it shows.
            if (const auto shown = PositionValue(*value, 100.0L, 1, 100))
                settings.force = static_cast<float>(*shown);
    return settings;
}

void MidiSettings::Write(XmlElement element) const
{
    element.AddInt("midiInIndex", deviceIndex);
    element.AddInt("midiOffset", offset);
    // Written as the shortest decimal of the float, so reading this text back gives the same
    // float.
    element.AddFloat("midiToForce", ShortestDecimal(force));
    element.AddInt("midiControlNr", static_cast<long long>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::string n = std::to_string(i);
        element.AddInt("midiControlId" + n, entries[i].id);
        element.AddInt("midiControlCH" + n, entries[i].channel);
        element.AddInt("midiControlCC" + n, entries[i].controller);
    }
}
