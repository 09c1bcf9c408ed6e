/*
 * Builds one sorted table of control-id rows, on first use, from two constant lists: pairs that
 * give a channel 1 and a channel 2 id for one parameter, and runs of consecutive ids whose texts
 * are numbered through '#'. It then gives each id of recordableRuns its snapshot position. Build
 * throws std::logic_error when an id appears twice or a recordable id lacks exactly one row.
 * TheTables keeps the result in a function-local static, so every public lookup reads the same
 * rows. Find binary-searches the ascending rows, and the per-id accessors fall back to 0, empty or
 * the shared empty name. KindOfId and the spatial-effects helpers work from the id's number alone,
 * without the table.
 */
#include "automation/ControlIdTable.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace
{

using enum ControlClass;

// An empty priority keeps an id out of drain passes 0 and 1, so its events wait for the final
// queue-order pass.
constexpr std::optional<int> noPriority;

// A parameter of both input channels. The channel 1 id has channel 1 and is driven on window1, the
// channel 2 id has channel 2 and is driven on window2. Every pair is recordable.
struct PairOfChannels
{
    // Build turns each pair into two rows, channel 1 for id1 and channel 2 for id2; both rows
    // share the class and the priority.
    ControlId id1;
    ControlId id2;
    // The effects pairs use two windows with the same control names; the equalizer pairs use one
    // window with two control names.
    std::string_view window1;
    std::string_view window2;
    std::string_view control1;
    std::string_view control2;
    ControlClass controlClass;
    // Drain pass 0 or 1, copied to both rows of the pair.
    std::optional<int> priority;
    std::string_view name1; // the channel 1 name; empty when the pair has none
};

// Window global names, matched as text by the dispatcher's window lookup; sfx1 and sfx2 are also
// what SpatialEffectsWindow returns.
constexpr std::string_view fx1 = "formEffects1";
constexpr std::string_view fx2 = "formEffects2";
constexpr std::string_view eq = "formEqualizer";
constexpr std::string_view sfx1 = "formSpatialEffects1";
constexpr std::string_view sfx2 = "formSpatialEffects2";

// clang-format off
constexpr PairOfChannels pairs[] = {
    {0, 20, fx1, fx2, "dFlangerLevel", "dFlangerLevel", TQORKnob, noPriority, "Effects Channel 1 Flanger Level"},
    {1, 21, fx1, fx2, "dFlangerRate", "dFlangerRate", TQORKnob, noPriority, "Effects Channel 1 Flanger Rate"},
    {2, 22, fx1, fx2, "dFlangerDelay", "dFlangerDelay", TQORKnob, noPriority, "Effects Channel 1 Flanger Delay"},
    {3, 23, fx1, fx2, "dFlangerDepth", "dFlangerDepth", TQORKnob, noPriority, "Effects Channel 1 Flanger Depth"},
    {4, 24, fx1, fx2, "dFlangerFeedback", "dFlangerFeedback", TQORKnob, noPriority, "Effects Channel 1 Flanger Feedback"},
    {5, 25, fx1, fx2, "dFlangerMix", "dFlangerMix", TQORKnob, noPriority, "Effects Channel 1 Flanger Mix"},
    {6, 26, fx1, fx2, "dVibratoLevel", "dVibratoLevel", TQORKnob, noPriority, "Effects Channel 1 Vibrato Level"},
    {7, 27, fx1, fx2, "dVibratoRate", "dVibratoRate", TQORKnob, noPriority, "Effects Channel 1 Vibrato Rate"},
    {8, 28, fx1, fx2, "dVibratoDelay", "dVibratoDelay", TQORKnob, noPriority, "Effects Channel 1 Vibrato Delay"},
    {9, 29, fx1, fx2, "dVibratoMix", "dVibratoMix", TQORKnob, noPriority, "Effects Channel 1 Vibrato Mix"},
    {10, 30, fx1, fx2, "dChorusLevel", "dChorusLevel", TQORKnob, noPriority, "Effects Channel 1 Chorus Level"},
    {11, 31, fx1, fx2, "dChorusRate", "dChorusRate", TQORKnob, noPriority, "Effects Channel 1 Chorus Rate"},
    {12, 32, fx1, fx2, "dChorusDelay", "dChorusDelay", TQORKnob, noPriority, "Effects Channel 1 Chorus Delay"},
    {13, 33, fx1, fx2, "dChorusDepth", "dChorusDepth", TQORKnob, noPriority, "Effects Channel 1 Chorus Depth"},
    {14, 34, fx1, fx2, "dChorusMix", "dChorusMix", TQORKnob, noPriority, "Effects Channel 1 Chorus Mix"},
    {1001, 1011, fx1, fx2, "switchFlangerStart", "switchFlangerStart", TQORSwitch, noPriority, "Effects Channel 1 Flanger On/Off"},
    {1002, 1012, fx1, fx2, "switchFlangerStrong", "switchFlangerStrong", TQORSwitch, noPriority, "Effects Channel 1 Flanger Strong"},
    {1003, 1013, fx1, fx2, "switchVibratoStart", "switchVibratoStart", TQORSwitch, noPriority, "Effects Channel 1 Vibrato On/Off"},
    {1004, 1014, fx1, fx2, "switchChorusStart", "switchChorusStart", TQORSwitch, noPriority, "Effects Channel 1 Chorus On/Off"},
    {100, 120, eq, eq, "dHiFreq1", "dHiFreq2", TQORKnob, noPriority, "EQ Channel 1 High Freq"},
    {101, 121, eq, eq, "dHiGain1", "dHiGain2", TQORKnob, noPriority, "EQ Channel 1 High Gain"},
    {102, 122, eq, eq, "dMid1Freq1", "dMid1Freq2", TQORKnob, noPriority, "EQ Channel 1 Mid 1 Freq"},
    {103, 123, eq, eq, "dMid1Q1", "dMid1Q2", TQORKnob, noPriority, "EQ Channel 1 Mid 1 Q"},
    {104, 124, eq, eq, "dMid1Gain1", "dMid1Gain2", TQORKnob, noPriority, "EQ Channel 1 Mid 1 Gain"},
    {105, 125, eq, eq, "dMid2Freq1", "dMid2Freq2", TQORKnob, noPriority, "EQ Channel 1 Mid 2 Freq"},
    {106, 126, eq, eq, "dMid2Q1", "dMid2Q2", TQORKnob, noPriority, "EQ Channel 1 Mid 2 Q"},
    {107, 127, eq, eq, "dMid2Gain1", "dMid2Gain2", TQORKnob, noPriority, "EQ Channel 1 Mid 2 Gain"},
    {108, 128, eq, eq, "dLoFreq1", "dLoFreq2", TQORKnob, noPriority, "EQ Channel 1 Low Freq"},
    {109, 129, eq, eq, "dLoGain1", "dLoGain2", TQORKnob, noPriority, "EQ Channel 1 Low Gain"},
    {1100, 1101, eq, eq, "switchStart1", "switchStart2", TQORSwitch, noPriority, "EQ Channel 1 On/Off"},
    {200, 220, sfx1, sfx2, "kCoupling1", "kCoupling1", TQORKnob, 1, ""},
    {201, 221, sfx1, sfx2, "kCoupling2", "kCoupling2", TQORKnob, 1, ""},
    {202, 222, sfx1, sfx2, "kCoupling3", "kCoupling3", TQORKnob, 1, ""},
    {203, 223, sfx1, sfx2, "kRange1", "kRange1", TQORKnob, noPriority, ""},
    {204, 224, sfx1, sfx2, "kRange2", "kRange2", TQORKnob, noPriority, ""},
    {205, 225, sfx1, sfx2, "kRange3", "kRange3", TQORKnob, noPriority, ""},
    {1200, 1220, sfx1, sfx2, "sEQ", "sEQ", TQORSwitch, 0, "Spatial EQ On/Off Ch1"},
    {1201, 1221, sfx1, sfx2, "sFlanger", "sFlanger", TQORSwitch, 0, "Spatial Flanger On/Off Ch1"},
    {1202, 1222, sfx1, sfx2, "sVibrato", "sVibrato", TQORSwitch, 0, "Spatial Vibrato On/Off Ch1"},
    {1203, 1223, sfx1, sfx2, "sChorus", "sChorus", TQORSwitch, 0, "Spatial Chorus On/Off Ch1"},
    {1204, 1224, sfx1, sfx2, "sSweep1", "sSweep1", TQORSwitch, noPriority, ""},
    {1205, 1225, sfx1, sfx2, "sDirection1", "sDirection1", TQORSwitch, noPriority, ""},
    {1206, 1226, sfx1, sfx2, "sSweep2", "sSweep2", TQORSwitch, noPriority, ""},
    {1207, 1227, sfx1, sfx2, "sDirection2", "sDirection2", TQORSwitch, noPriority, ""},
    {1208, 1228, sfx1, sfx2, "sSweep3", "sSweep3", TQORSwitch, noPriority, ""},
    {1209, 1229, sfx1, sfx2, "sDirection3", "sDirection3", TQORSwitch, noPriority, ""},
    {2000, 2020, sfx1, sfx2, "dkRange1", "dkRange1", TQORDoubleKnob, noPriority, ""},
    {2001, 2021, sfx1, sfx2, "dkRange11", "dkRange11", TQORDoubleKnob, noPriority, ""},
    {2002, 2022, sfx1, sfx2, "dkRange2", "dkRange2", TQORDoubleKnob, noPriority, ""},
    {2003, 2023, sfx1, sfx2, "dkRange21", "dkRange21", TQORDoubleKnob, noPriority, ""},
    {2004, 2024, sfx1, sfx2, "dkRange3", "dkRange3", TQORDoubleKnob, noPriority, ""},
    {2005, 2025, sfx1, sfx2, "dkRange31", "dkRange31", TQORDoubleKnob, noPriority, ""},
};
// clang-format on

// Ids of one window or of the scene; a run of count ids from first, where '#' in the control and
// the name stands for the run's position 1, 2, ... An empty window means the id has no control.
struct RunOfIds
{
    // Build gives the run the ids first to first + count - 1, so a count of 1 yields just first.
    ControlId first;
    int count;
    std::string_view window;
    // Numbered replaces only the first '#'. An empty control gives the rows no control, since the
    // dispatcher's ControlOfId skips empty control names.
    std::string_view control;
    ControlClass controlClass;
    // Copied unchanged to every row of the run; noChannel leaves the channel empty, which
    // ChannelOfId reports as 0.
    std::optional<int> channel;
    std::optional<int> priority;
    std::string_view name;
};

constexpr std::optional<int> noChannel;
constexpr std::string_view noWindow;

// clang-format off
constexpr RunOfIds runs[] = {
    {1000, 1, fx1, "switchStereoLink", TQORSwitch, 0, noPriority, ""},
    {300, 1, "formVirtualRoom", "dPredelay", TQORKnob, 0, 1, "Late Reverb Predelay"},
    {301, 1, "formVirtualRoom", "dColour", TQORKnob, 0, noPriority, "Reverb Colour"},
    {302, 1, "formVirtualRoom", "dVolume", TQORKnob, 0, noPriority, "Late Reverb Volume"},
    {1400, 1, "formVirtualRoom", "sModulation", TQORSwitch, 0, noPriority, "Late Reverb Modulation On/Off"},
    {1401, 1, "formVirtualRoom", "sBoom", TQORSwitch, 0, noPriority, "Boom On/Off"},
    {500, 1, "formAutoMove", "dSpeedS1", TQORKnob, 1, 1, "Source 1 Automove Speed"},
    {501, 1, "formAutoMove", "dSpeedS2", TQORKnob, 2, 1, "Source 2 Automove Speed"},
    {502, 1, "formAutoMove", "dSpeedL", TQORKnob, 0, 1, "Listener Automove Speed"},
    {1500, 1, "formAutoMove", "switchDirectionS1", TQORSwitch, 1, 1, "Source 1 Automove Direction"},
    {1501, 5, "formAutoMove", "sS1#", TQORSwitch, 1, 1, "Source 1 Automove # Start/Stop"},
    {1520, 1, "formAutoMove", "switchDirectionS2", TQORSwitch, 2, 1, "Source 2 Automove Direction"},
    {1521, 5, "formAutoMove", "sS2#", TQORSwitch, 2, 1, "Source 2 Automove # Start/Stop"},
    {1540, 1, "formAutoMove", "switchDirectionL", TQORSwitch, 0, 1, "Listener Automove Direction"},
    {1541, 5, "formAutoMove", "sL#", TQORSwitch, 0, 1, "Listener Automove # Start/Stop"},
    {900, 1, "formPlaylist", "sbMIDI", TSpeedButton, 0, 1, "Playlist - Sync"},
    {901, 1, "formPlaylist", "sbPrev", TSpeedButton, 0, 1, "Playlist - Previous"},
    {902, 1, "formPlaylist", "sbPlay", TSpeedButton, 0, 1, "Playlist - Play"},
    {903, 1, "formPlaylist", "sbStop", TSpeedButton, 0, 1, "Playlist - Stop"},
    {904, 1, "formPlaylist", "sbNext", TSpeedButton, 0, 1, "Playlist - Next"},
    {1300, 6, "formMaster", "switchOut#", TQORSwitch, noChannel, noPriority, "Master Mute Output #"},
    {1310, 2, "formMaster", "switchIn#", TQORSwitch, noChannel, noPriority, "Master Mute Input #"},
    {1320, 1, "formMaster", "switchLink", TQORSwitch, noChannel, noPriority, ""},
    {1321, 1, "formMaster", "switchMuteOuts", TQORSwitch, noChannel, noPriority, ""},
    {1322, 1, "formMaster", "switchMuteIns", TQORSwitch, noChannel, noPriority, ""},
    {4000, 6, "formMaster", "slider#", TQORSlider, noChannel, noPriority, "Master Volume #"},
    {3000, 3, noWindow, "", None, 1, 1, ""},
    {3020, 3, noWindow, "", None, 2, 1, ""},
    {5000, 1, noWindow, "", None, noChannel, noPriority, "Source 1 Fx"},
    {5001, 1, noWindow, "", None, noChannel, noPriority, "Source 1 Fy"},
    {5002, 1, noWindow, "", None, noChannel, noPriority, "Source 2 Fx"},
    {5003, 1, noWindow, "", None, noChannel, noPriority, "Source 2 Fy"},
    {5004, 1, noWindow, "", None, noChannel, noPriority, "Listener Fx"},
    {5005, 1, noWindow, "", None, noChannel, noPriority, "Listener Fy"},
    {5006, 1, noWindow, "", None, noChannel, noPriority, "Listener Azimuth"},
    {5007, 1, noWindow, "", None, noChannel, noPriority, "Listener Reference"},
};
// clang-format on

// The snapshot order, as runs of ascending ids.
constexpr std::array<std::array<ControlId, 2>, 16> recordableRuns{{
    {0, 14},
    {20, 34},
    {1000, 1000},
    {1001, 1004},
    {1011, 1014},
    {100, 109},
    {120, 129},
    {1100, 1101},
    {200, 205},
    {220, 225},
    {1200, 1209},
    {1220, 1229},
    {2000, 2005},
    {2020, 2025},
    {300, 302},
    {1400, 1401},
}};

// Replaces only the first occurrence of what; a text without it comes back unchanged.
std::string Replace(std::string text, std::string_view what, std::string_view with)
{
    const auto at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// The channel 2 name of a pair: "Channel 2" for "Channel 1" and "Ch2" for "Ch1".
std::string ChannelTwoName(std::string_view name1)
{
    // Example: "Effects Channel 1 Flanger Level" becomes "Effects Channel 2 Flanger Level", and
    // "Spatial EQ On/Off Ch1" becomes "Spatial EQ On/Off Ch2".
    return Replace(Replace(std::string(name1), "Channel 1", "Channel 2"), "Ch1", "Ch2");
}

// A run's text for its n-th id (n from 1): '#' becomes the digit n.
std::string Numbered(std::string_view pattern, int n)
{
    // Example: the run {1501, 5, "sS1#"} with n = 3 gives the control "sS13" and the name "Source
    // 1 Automove 3 Start/Stop".
    return Replace(std::string(pattern), "#", std::to_string(n));
}

struct Tables
{
    std::vector<ControlIdRow> rows; // ascending id
    // Ids in snapshot order; a row's recordablePosition is its index here.
    std::vector<ControlId> recordable;
};

// Runs inside TheTables' static initialisation, so a thrown std::logic_error reaches the first
// caller, and a later call attempts the build again.
Tables Build()
{
    Tables tables;
    auto &rows = tables.rows;
    for (const auto &p : pairs)
    {
        // A pair without a channel 1 name gets no channel 2 name either.
        const std::string name2 = p.name1.empty() ? std::string() : ChannelTwoName(p.name1);
        // recordablePosition starts empty and is filled below only for the ids of recordableRuns.
        rows.push_back({p.id1, p.controlClass, p.window1, std::string(p.control1), 1, p.priority,
                        std::nullopt, std::string(p.name1)});
        rows.push_back(
            {p.id2, p.controlClass, p.window2, std::string(p.control2), 2, p.priority, std::nullopt, name2});
    }
    // Example: {1300, 6, "switchOut#"} gives ids 1300 to 1305, with controls switchOut1 to
    // switchOut6 and names "Master Mute Output 1" to "Master Mute Output 6".
    for (const auto &r : runs)
        for (int n = 1; n <= r.count; ++n)
            rows.push_back({r.first + n - 1, r.controlClass, r.window, Numbered(r.control, n), r.channel,
                            r.priority, std::nullopt, Numbered(r.name, n)});

    // The sort serves the binary searches below and in Find, and also adjacent_find, which only
    // sees repeats that sit next to each other.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    const auto repeated = std::adjacent_find(rows.begin(), rows.end(),
                                             [](const auto &a, const auto &b) { return a.id == b.id; });
    if (repeated != rows.end())
        throw std::logic_error("control id listed twice: " + std::to_string(repeated->id));

    // Walks each inclusive run in list order, so recordableRuns, not id order, fixes the snapshot
    // order: ids 300-302 come after 2025.
    for (const auto &[first, last] : recordableRuns)
        for (ControlId id = first; id <= last; ++id)
        {
            auto row = std::lower_bound(rows.begin(), rows.end(), id,
                                        [](const ControlIdRow &r, ControlId v) { return r.id < v; });
            // The test is whether the position has a value, not what it is, so position 0 still
            // counts as set; this catches an id listed twice in recordableRuns.
            if (row == rows.end() || row->id != id || row->recordablePosition)
                throw std::logic_error("recordable id without a single row: " + std::to_string(id));
            row->recordablePosition = static_cast<int>(tables.recordable.size());
            tables.recordable.push_back(id);
        }
    return tables;
}

const Tables &TheTables()
{
    // Built once, on the first call from any thread; concurrent first callers wait for that one
    // build.
    static const Tables tables = Build();
    return tables;
}

// Static storage, so NameOfId can return a reference to it for an id without a row.
const std::string emptyName;

} // namespace

std::span<const ControlIdRow> ControlIdTable::Rows()
{
    // The span views the static vector, so it stays valid for the rest of the program.
    return TheTables().rows;
}

// The returned pointer points into the static rows; ControlOfId relies on this to compute the
// row's index.
const ControlIdRow *ControlIdTable::Find(ControlId id)
{
    const auto &rows = TheTables().rows;
    const auto row = std::lower_bound(rows.begin(), rows.end(), id,
                                      [](const ControlIdRow &r, ControlId v) { return r.id < v; });
    return row != rows.end() && row->id == id ? &*row : nullptr;
}

std::span<const ControlId> ControlIdTable::Recordable()
{
    return TheTables().recordable;
}

int ControlIdTable::ChannelOfId(ControlId id)
{
    const auto *row = Find(id);
    // A missing row and a row without a channel both give 0, as do the formMaster rows.
    return row ? row->channel.value_or(0) : 0;
}

std::optional<int> ControlIdTable::PriorityOfId(ControlId id)
{
    const auto *row = Find(id);
    // An empty result keeps the id out of drain passes 0 and 1.
    return row ? row->priority : std::nullopt;
}

const std::string &ControlIdTable::NameOfId(ControlId id)
{
    const auto *row = Find(id);
    return row ? row->name : emptyName;
}

// Works from the number alone, so an id without a row still gets a kind: 850 has no row yet
// reports Knob.
ControlKind ControlIdTable::KindOfId(ControlId id)
{
    // Checked before the range test, since 10000 lies above 5999.
    if (id == MidiLearnId)
        return ControlKind::MidiLearn;
    if (id < 0 || id > 5999)
        return ControlKind::None;
    // Indexed by id / 1000, which is 0 to 5 after the range test; for example, 4003 / 1000 = 4
    // gives Slider.
    static constexpr ControlKind byThousand[] = {ControlKind::Knob,       ControlKind::Switch,
                                                 ControlKind::DoubleKnob, ControlKind::SpatialVector,
                                                 ControlKind::Slider,     ControlKind::LocalControl};
    // Tested before the array, since 900-999 would otherwise map to index 0, Knob.
    if (id >= 900 && id <= 999)
        return ControlKind::SpeedButton;
    return byThousand[id / 1000];
}

int ControlIdTable::SpatialEffectsChannel(ControlId id)
{
    // No range check is made: 3000-3019 give 1, 3020-3039 give 2, and 3040 gives 3.
    return (id - 3000) / 20 + 1;
}

std::string_view ControlIdTable::SpatialEffectsWindow(ControlId id)
{
    // Any channel other than 1 picks sfx2, so 3040 also maps to formSpatialEffects2.
    return SpatialEffectsChannel(id) == 1 ? sfx1 : sfx2;
}

int ControlIdTable::SpatialEffectsIndex(ControlId id)
{
    // Subtracts the channel's base of 3000 or 3020: 3021 gives 3021 - 2980 - 40 = 1, and 3000
    // gives 0.
    return id - 2980 - 20 * SpatialEffectsChannel(id);
}
