#pragma once

// The stereo setup's element "SPMSRoom" (in settings.xml and in each preset of
// "presets/spms.xml"), read and checked without any window, and written back.
//
// "numberOfLoudspeakers", then one child "speaker<i>" per system: its name, the places of its
// icons, "numberOfDrivers", the keys of all three ways ("outputs<d>", "smallDelays<d>", ...,
// "eqOn<d><b>", ...), the remaining keys and last the editor's window state. Floats are written
// with 15 significant digits of their single-precision value, flags as -1 and 0.
//
// Reading takes "numberOfLoudspeakers" at most six and the ways below "numberOfDrivers". A key
// that is missing or unreadable, or a structural value out of range ("numberOfDrivers" 1 to 3,
// "outputs" 0 to 6, "input" 0 to 3, "filterType", "iirType" and "iirTypeLF" 0 or 1, "eqType" 0
// to 2, more than six ways in all), ends the read at that system with an error that names the
// key, and so does a name that holds a control character. Design values are brought into the
// ranges the filter designs take; the alignment (level, delay, the ways' delays and levels) reads
// as the values its controls show for it; a name is fitted to the editor's name field (FitName);
// a 1-way system stored as FIR reads as IIR; an output stored on two ways stays with the later
// one.

#include "processing/TSPMSSystemData.h"
#include "shell/XmlElement.h"

#include <optional>
#include <string>
#include <vector>

// The window state a tool window stores beside its settings (its place, whether its main panel
// is unfolded, whether it is to be shown).
struct ToolWindowState
{
    int left = 0;
    int top = 0;
    bool panelMain = true;
    bool visible = false;

    bool operator==(const ToolWindowState &) const = default;

    static ToolWindowState Read(const XmlElement &element);
    void Write(XmlElement element) const;
};

struct SPMSStoredSystem
{
    TSPMSSystemData data;
    ToolWindowState window;

    bool operator==(const SPMSStoredSystem &) const = default;
};

// What a read gave: the systems read completely and, when the read stopped early, why.
struct SPMSRoomContent
{
    std::vector<SPMSStoredSystem> systems;
    std::optional<std::string> error;

    bool operator==(const SPMSRoomContent &) const = default;
};

namespace SPMSRoomElement
{

constexpr int MaxSystems = 6;
constexpr int MaxWaysInAll = 6;

// A name as the editor's name field holds it: without blanks at its ends, cut to MaxNameLength
// characters (never inside one), and without the blanks such a cut leaves at its end.
std::string FitName(const std::string &name);
// Never throws; a read that stops early keeps the systems before the damaged one.
SPMSRoomContent Read(const XmlElement &element);
// One system's keys without the window state.
void WriteSystem(XmlElement speaker, const TSPMSSystemData &data);
// The whole element.
void Write(XmlElement element, const std::vector<SPMSStoredSystem> &systems);

} // namespace SPMSRoomElement
