/*
 * Converts the trajectory playlist between item lists and two stored forms: the text file with
 * four lines per item, and the keys of the settings element, both held to the same limits.
 * ValidText, ParseTicks and ValidTotal are the shared checks. Decode and ReadSettings apply them
 * to each item and then to the total, throwing before anything is returned. Encode applies the
 * same checks before it writes any text.
 */
#include "automation/PlaylistFile.h"

#include <array>
#include <charconv>
#include <iterator>
#include <stdexcept>

namespace
{

constexpr char NotAPlaylist[] = "not a playlist file";

// The lines of a text: LF or CR LF end a line; a final line break adds no line.
std::vector<std::string_view> Lines(std::string_view text)
{
    // Example: a CR LF b LF gives the lines a and b, while a LF LF b gives a, an empty line and b.
    // Only the CR just before each LF is removed; any other CR stays in the line for ValidText to
    // see.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // After the last line, start jumps to the end; otherwise it moves past the LF, so a text
        // ending in LF stops without an empty line.
        start = last ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

bool PlaylistFile::ValidText(std::string_view text)
{
    // The length is counted in bytes, not characters.
    return text.size() <= MaxTextLength && !XmlElement::HasControlCharacter(text);
}

bool PlaylistFile::ParseTicks(std::string_view text, int &ticks)
{
    const std::optional<long long> value = XmlElement::ParseInteger(text);
    // ParseInteger decides the accepted syntax, and the range check keeps the value within int
    // before the cast.
    if (!value || !ValidTicks(*value))
        return false;
    ticks = static_cast<int>(*value);
    return true;
}

bool PlaylistFile::ValidTotal(const std::vector<PlaylistEntry> &entries, long long &total)
{
    total = 0;
    for (const PlaylistEntry &entry : entries)
    {
        if (!ValidTicks(entry.data.ticks))
            return false;
        // Each ticks value is at most MaxTicks and the loop stops as soon as the sum passes that
        // limit, so the long long sum cannot overflow; on failure the total left behind is
        // partial.
        total += entry.data.ticks;
        if (total > MaxTicks)
            return false;
    }
    return true;
}

std::vector<PlaylistEntry> PlaylistFile::Decode(std::span<const std::uint8_t> file)
{
    const std::string_view text(reinterpret_cast<const char *>(file.data()), file.size());
    // Checked before splitting, so an oversized buffer is rejected without being scanned; the
    // limit is 1000 x (3 x 4098 + 12) = 12306000 bytes.
    if (file.size() > MaxFileSize)
        throw std::runtime_error(NotAPlaylist);
    const std::vector<std::string_view> lines = Lines(text);
    // A line count that is not a multiple of four means a broken item; the cap on the item count
    // comes next.
    if (lines.size() % 4 != 0 || lines.size() / 4 > static_cast<std::size_t>(MaxItems))
        throw std::runtime_error(NotAPlaylist);
    std::vector<PlaylistEntry> entries;
    entries.reserve(lines.size() / 4);
    for (std::size_t i = 0; i < lines.size(); i += 4)
    {
        PlaylistEntry entry;
        entry.name = lines[i];
        entry.data.path = lines[i + 1];
        entry.data.lengthText = lines[i + 2];
        // The fourth line holds the ticks; the name, path and length text must each pass
        // ValidText.
        if (!ParseTicks(lines[i + 3], entry.data.ticks) || !ValidText(entry.name) || !ValidText(entry.data.path) ||
            !ValidText(entry.data.lengthText))
            throw std::runtime_error(NotAPlaylist);
        entries.push_back(std::move(entry));
    }
    long long total = 0;
    // With every item valid, the total of all ticks must still stay within MaxTicks.
    if (!ValidTotal(entries, total))
        throw std::runtime_error(NotAPlaylist);
    return entries;
}

std::vector<std::uint8_t> PlaylistFile::Encode(const std::vector<PlaylistEntry> &entries)
{
    long long total = 0;
    // Checked before any text is built, so a failure returns no partial file.
    if (entries.size() > static_cast<std::size_t>(MaxItems) || !ValidTotal(entries, total))
        throw std::invalid_argument("playlist item beyond the limits");
    std::string text;
    for (const PlaylistEntry &entry : entries)
    {
        const TrajectoryData &data = entry.data;
        if (!ValidText(entry.name) || !ValidText(data.path) || !ValidText(data.lengthText))
            throw std::invalid_argument("playlist item with a line break");
        // Same order as Decode reads: name, path, length text, ticks; each line ends with CR LF,
        // the last one included.
        for (const std::string &line : {entry.name, data.path, data.lengthText, std::to_string(data.ticks)})
        {
            text += line;
            text += "\r\n";
        }
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

PlaylistSettings PlaylistFile::ReadSettings(const XmlElement &element)
{
    PlaylistSettings settings;
    settings.repeat = element.ReadFlag("sRepeat");
    settings.all = element.ReadFlag("sAll");
    settings.one = element.ReadFlag("s1");
    // The bounds check on the count also sizes the index table below.
    const int count = element.ReadInt("plCount");
    if (count < 0 || count > MaxItems)
        throw XmlError("plCount: more items than a playlist holds");

    // Each item's four keys, found in one pass over the children.
    constexpr std::string_view keys[] = {"plName", "plPath", "plTime", "plLength"};
    // found[i][k] holds the child for key k of item i and stays empty until one is seen; indices
    // of count or above are ignored.
    std::vector<std::array<pugi::xml_node, 4>> found(static_cast<std::size_t>(count));
    for (const pugi::xml_node child : element.Node().children())
    {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        for (std::size_t k = 0; k < std::size(keys); ++k)
        {
            // No key is a prefix of another, so the first match is the only possible one and the
            // loop stops there.
            if (!name.starts_with(keys[k]))
                continue;
            const std::string_view digits = name.substr(keys[k].size());
            std::size_t index = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // Only the index as the writer writes it: no sign, no leading zero.
            if (error == std::errc() && end == digits.data() + digits.size() &&
                (digits.size() == 1 || digits.front() != '0') && index < found.size() && !found[index][k])
                found[index][k] = child;
            // A child with a key prefix but a bad index, or a repeat of one already found, is
            // skipped without an error.
            break;
        }
    }

    settings.entries.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
    {
        const std::string n = std::to_string(i);
        for (std::size_t k = 0; k < std::size(keys); ++k)
            if (!found[i][k])
                throw XmlError("missing element \"" + std::string(keys[k]) + n + "\" in \"" + element.Name() + "\"");
        PlaylistEntry entry;
        // Keys map to fields by their position in keys: plTime holds the length text and plLength
        // the ticks.
        entry.name = found[i][0].child_value();
        entry.data.path = found[i][1].child_value();
        entry.data.lengthText = found[i][2].child_value();
        if (!ParseTicks(found[i][3].child_value(), entry.data.ticks) || !ValidText(entry.name) ||
            !ValidText(entry.data.path) || !ValidText(entry.data.lengthText))
            throw XmlError("plLength" + n + ": not a playlist item");
        settings.entries.push_back(std::move(entry));
    }
    long long total = 0;
    // As in Decode, the sum over all items is checked last.
    if (!ValidTotal(settings.entries, total))
        throw XmlError("formPlaylist: the items are longer than a playlist holds");
    return settings;
}

void PlaylistFile::WriteSettings(XmlElement element, const PlaylistSettings &settings)
{
    // The switches and plCount come first, then each item's four keys with its index appended, the
    // order ReadSettings expects.
    element.AddFlag("sRepeat", settings.repeat);
    element.AddFlag("sAll", settings.all);
    element.AddFlag("s1", settings.one);
    element.AddInt("plCount", static_cast<long long>(settings.entries.size()));
    for (std::size_t i = 0; i < settings.entries.size(); ++i)
    {
        const std::string n = std::to_string(i);
        const PlaylistEntry &entry = settings.entries[i];
        element.AddText("plName" + n, entry.name);
        element.AddText("plPath" + n, entry.data.path);
        element.AddText("plTime" + n, entry.data.lengthText);
        element.AddInt("plLength" + n, entry.data.ticks);
    }
}
