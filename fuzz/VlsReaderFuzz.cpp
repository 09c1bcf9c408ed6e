// Any bytes as a loudspeaker setup file, through the program's reader: only XmlError may escape
// it, and a setup that reads is written and read again to the very same setup, floats bit for bit.
#include "scene/LoudspeakerSetup.h"
#include "shell/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    XmlDocument document;
    if (!document.LoadText(std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    LoudspeakerSetup setup;
    try
    {
        setup = LoudspeakerSetup::Read(document.Root());
    }
    catch (const XmlError &)
    {
        return 0;
    }
    XmlDocument written;
    setup.Write(written.CreateRoot("vls"));
    XmlDocument again;
    if (!again.LoadText(written.ToText()))
        std::abort();
    const LoudspeakerSetup reread = LoudspeakerSetup::Read(again.Root()); // throws: a failure
    if (!setup.IdenticalTo(reread))
        std::abort();
    return 0;
}
