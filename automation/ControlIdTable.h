#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Identifier of an automatable parameter or command. The ids are stored in trajectory files and
// in the MIDI settings, so their values never change.
using ControlId = std::int32_t;

// How an event for an id is applied; chosen by the id's range.
enum class ControlKind
{
    None,          // outside every range: an event for it does nothing
    Knob,          // 0-899
    SpeedButton,   // 900-999, the playlist's transport
    Switch,        // 1000-1999
    DoubleKnob,    // 2000-2999
    SpatialVector, // 3000-3999, parameter vectors of the spatial effects windows, no control
    Slider,        // 4000-4999
    LocalControl,  // 5000-5999, scene forces and listener controls applied by the MIDI input itself
    MidiLearn,     // 10000: the values are a MIDI channel and a controller number
};

// The class of the control an id drives.
enum class ControlClass
{
    None,
    TQORKnob,
    TSpeedButton,
    TQORSwitch,
    TQORDoubleKnob,
    TQORSlider,
};

// One id of the table with everything the dispatcher knows of it. An id that has no control has an
// empty window and control name; "no entry" in a column is an empty optional or an empty name.
struct ControlIdRow
{
    ControlId id = 0;
    ControlClass controlClass = ControlClass::None;
    std::string_view window; // the global window that owns the control, as "formEffects1"
    std::string control;     // the control's name on that window, as "dFlangerLevel"
    std::optional<int> channel;
    std::optional<int> priority;
    std::optional<int> recordablePosition; // place in the recordable order
    std::string name;                      // the MIDI setup dialog's name; empty when it has none
};

// The fixed tables of the event dispatcher: the control of each id (by window and control name, so
// that the dispatcher binds them to the live windows), the recordable order, the drain priorities,
// the channels and the names. Built once on first use and never changed; safe to read from any
// thread.
class ControlIdTable
{
public:
    static constexpr ControlId MidiLearnId = 10000;

    // Every id of the table, ascending (167 ids).
    static std::span<const ControlIdRow> Rows();
    // The row of an id, or null when the table has none.
    static const ControlIdRow *Find(ControlId id);
    // The ids whose present values make up a recording snapshot, in snapshot order (110 ids).
    static std::span<const ControlId> Recordable();

    // 0 common, 1 channel or source 1, 2 channel or source 2; 0 for an id without an entry.
    static int ChannelOfId(ControlId id);
    // The drain pass 0 or 1 of an id; empty for an id without a priority.
    static std::optional<int> PriorityOfId(ControlId id);
    // The display name; the empty text for an id without a name.
    static const std::string &NameOfId(ControlId id);
    static ControlKind KindOfId(ControlId id);

    // For ids 3000-3999: the window that plays the vector ("formSpatialEffects1" for channel 1,
    // "formSpatialEffects2" for any other) and the parameter index on it.
    static int SpatialEffectsChannel(ControlId id);
    static std::string_view SpatialEffectsWindow(ControlId id);
    static int SpatialEffectsIndex(ControlId id);
};
