// Any bytes as a playlist file, and the same bytes as an XML element for the readers of the
// settings elements "formPlaylist" and "midiSettings". Only the reader's own rejections may
// escape; what reads is written back, and the written form reads to the same items.
#include "automation/MidiSettings.h"
#include "automation/PlaylistFile.h"
#include "shell/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

namespace
{

bool Same(const std::vector<PlaylistEntry> &a, const std::vector<PlaylistEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].data.path != b[i].data.path ||
            a[i].data.lengthText != b[i].data.lengthText || a[i].data.ticks != b[i].data.ticks)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try
    {
        const std::vector<PlaylistEntry> entries = PlaylistFile::Decode(bytes);
        std::vector<PlaylistEntry> again;
        try
        {
            again = PlaylistFile::Decode(PlaylistFile::Encode(entries));
        }
        catch (const std::exception &)
        {
            std::abort(); // what was read can be written and read again
        }
        if (!Same(entries, again))
            std::abort();
    }
    catch (const std::runtime_error &)
    {
    }

    XmlDocument document;
    if (!document.LoadText(std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    const XmlElement root = document.Root();
    try
    {
        const PlaylistSettings settings = PlaylistFile::ReadSettings(root);
        XmlDocument written;
        PlaylistFile::WriteSettings(written.CreateRoot("formPlaylist"), settings);
        if (!Same(PlaylistFile::ReadSettings(written.Root()).entries, settings.entries))
            std::abort();
    }
    catch (const XmlError &)
    {
    }
    try
    {
        const MidiSettings settings = MidiSettings::Read(root);
        if (settings.force < 0.01f || settings.force > 1.0f)
            std::abort();
        XmlDocument written;
        settings.Write(written.CreateRoot("midiSettings"));
        const MidiSettings back = MidiSettings::Read(written.Root());
        if (back.entries.size() != settings.entries.size() || back.force != settings.force)
            std::abort();
    }
    catch (const XmlError &)
    {
    }
    return 0;
}
