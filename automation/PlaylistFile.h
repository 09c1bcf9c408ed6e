#pragma once

#include "shell/XmlElement.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One item of the trajectory playlist: the trajectory file, its length as text and in 25 ms ticks.
struct TrajectoryData
{
    std::string path;
    std::string lengthText;
    int ticks = 0;
};

// A playlist item with the name it is shown under.
struct PlaylistEntry
{
    std::string name;
    TrajectoryData data;
};

// What the settings element "formPlaylist" keeps: the repeat, "All" and "1" switches and the
// items.
struct PlaylistSettings
{
    bool repeat = false;
    bool all = true;
    bool one = false;
    std::vector<PlaylistEntry> entries;
};

// The playlist file (".vpf"): UTF-8 text, four lines per item (display name, path, length text,
// ticks as a decimal integer), lines ending in CR LF. Both directions work on memory buffers.
//
// Limits, shared with the settings element "formPlaylist": an item has 1 to MaxTicks ticks and
// the whole list at most MaxTicks, so that the playlist's end times (25 ms a tick) fit a 32-bit
// integer; no field holds a control character (a CR or LF would shift every later item, and the
// settings document cannot hold most of the others); a list has at most MaxItems items and a field
// at most MaxTextLength bytes, which bounds the settings file a list makes.
class PlaylistFile
{
public:
    static constexpr long long MaxTicks = 85899345; // 25 x 85,899,345 = 2,147,483,625
    static constexpr int MaxItems = 1000;
    static constexpr std::size_t MaxTextLength = 4096; // a path's limit on Linux
    // The largest file the limits allow: four lines per item, the ticks of at most 10 digits.
    static constexpr std::uint64_t MaxFileSize = MaxItems * (3 * (MaxTextLength + 2) + 12);

    // The items of a whole file. LF and CR LF both end a line; a final line break adds no line.
    // Throws std::runtime_error when the file is not a playlist: a group of fewer than four
    // lines, a CR inside a line, a line longer than MaxTextLength, more than MaxItems items,
    // ticks that are not an integer within the limits, a total beyond them. Nothing is returned then; the caller's list stays as it was.
    static std::vector<PlaylistEntry> Decode(std::span<const std::uint8_t> file);
    // The file of the items, CR LF line ends. Throws std::invalid_argument for an item that
    // breaks a limit.
    static std::vector<std::uint8_t> Encode(const std::vector<PlaylistEntry> &entries);

    // Whether a name or path can be stored: no control character, at most MaxTextLength bytes.
    static bool ValidText(std::string_view text);
    static bool ValidTicks(long long ticks) { return ticks >= 1 && ticks <= MaxTicks; }
    // The ticks as the file and the settings write them, read back: a decimal integer with an
    // optional sign and nothing else; false when it is not one within the limits.
    static bool ParseTicks(std::string_view text, int &ticks);
    // The total of the entries' ticks when every item and the total keep the limits.
    static bool ValidTotal(const std::vector<PlaylistEntry> &entries, long long &total);

    // The element "formPlaylist": "sRepeat", "sAll", "s1" (integers, non-zero on), "plCount",
    // then "plName"i, "plPath"i, "plTime"i and "plLength"i (the first of each name counts). A
    // missing key, a value that is not an integer, or an item beyond the limits throws XmlError;
    // nothing is read then. The children are read in one pass.
    static PlaylistSettings ReadSettings(const XmlElement &element);
    // Writes the switches as "-1" or "0" and the items.
    static void WriteSettings(XmlElement element, const PlaylistSettings &settings);
};
