// Any bytes as a stored stereo setup: the document's root read as the element "SPMSRoom", as the
// input mixer's content and as a graphic-equaliser preset, each without any window. What is read
// is written, the text parsed again and read again, and must come back equal.
#include "processing/InputMixerElement.h"
#include "processing/SPMSRoomElement.h"
#include "shell/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{

// The element written by `write` into a fresh document, serialised and parsed again.
template <typename Write> void Again(XmlDocument &document, Write write)
{
    XmlDocument written;
    write(written.CreateRoot("stored"));
    if (!document.LoadText(written.ToText()))
        std::abort();
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    XmlDocument document;
    if (!document.LoadText(std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    const XmlElement root = document.Root();

    const SPMSRoomContent room = SPMSRoomElement::Read(root);
    XmlDocument roomAgain;
    Again(roomAgain, [&](XmlElement element) { SPMSRoomElement::Write(element, room.systems); });
    const SPMSRoomContent roomRead = SPMSRoomElement::Read(roomAgain.Root());
    Require(!roomRead.error && roomRead.systems == room.systems);

    const InputMixerContent mixer = InputMixerContent::Read(root);
    XmlDocument mixerAgain;
    Again(mixerAgain, [&](XmlElement element) { mixer.Write(element); });
    InputMixerContent mixerRead = InputMixerContent::Read(mixerAgain.Root());
    // Only the error may differ: a read that stopped early stops again at the child left out.
    Require(mixerRead.error.has_value() == !mixer.Complete());
    mixerRead.error = mixer.error;
    Require(mixerRead == mixer);

    try
    {
        const GraphicEqContent eq = GraphicEqContent::Read(root);
        XmlDocument eqAgain;
        Again(eqAgain, [&](XmlElement element) { eq.Write(element); });
        Require(GraphicEqContent::Read(eqAgain.Root()) == eq);
    }
    catch (const XmlError &)
    {
    }
    return 0;
}
