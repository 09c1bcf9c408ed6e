// Any bytes as settings.xml: the document is loaded, every model owner's reader gets its element
// (a reader may only fail with XmlError), the kept copies are written back and the document is
// serialised again.
#include "motion/TJoystick.h"
#include "processing/TSPMSSettings.h"
#include "scene/LoudspeakerSetup.h"
#include "scene/TVBAPSettings.h"
#include "shell/TGlobalSettings.h"
#include "shell/XmlDocument.h"
#include "shell/XmlFragment.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace
{

// Swallows only XmlError, so any other exception from a reader escapes and stops the fuzzer.
template <typename Read> void Try(Read read)
{
    try
    {
        read();
    }
    catch (const XmlError &)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    XmlDocument document;
    // Bytes that do not parse as XML end the input here.
    if (!document.LoadText(std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    const XmlElement root = document.Root();
    TGlobalSettings global;
    TVBAPSettings vbap;
    TSPMSSettings spms;
    TJoystick joystick(1);
    Try([&] { global.LoadFromXML(root.Child("globalSettings")); });
    Try([&] { vbap.LoadFromXML(root.Child("formVBAP")); });
    Try([&] { spms.LoadFromXML(root.Child("formSPMS")); });
    Try([&] { joystick.LoadFromXML(root.Child("j1")); });
    // Built before the read so the write below has a value even when Read throws; it is replaced
    // only when Read returns.
    LoudspeakerSetup setup;
    Try([&] { setup = LoudspeakerSetup::Read(root.Child("formLSSetup").Child("settings")); });
    // The values read are dropped; only whether reading throws matters.
    Try([&] {
        const XmlElement main = root.Child("formMain");
        main.ReadInt("width");
        main.ReadInt("height");
        main.ReadInt("top");
        main.ReadInt("left");
        main.ReadYesNo("maximized");
    });

    XmlDocument written;
    XmlElement out = written.CreateRoot("settings");
    for (const XmlElement &element : root.Children())
    {
        XmlFragment kept;
        kept.Keep(element, {"left", "top", "panelMain", "visible"});
        // A child with an empty name is written under "element".
        kept.WriteInto(out.Add(element.Name().empty() ? "element" : element.Name()));
    }
    // The models are written whether or not their reads failed part-way.
    global.SaveToXML(out.Add("globalSettings"));
    vbap.SaveToXML(out.Add("formVBAP"));
    spms.SaveToXML(out.Add("formSPMS"));
    joystick.SaveToXML(out.Add("j1"));
    setup.Write(out.Add("formLSSetup").Add("settings"));
    XmlDocument again;
    // The reload's result is ignored; only reparsing the serialised text is exercised.
    again.LoadText(written.ToText());
    return 0;
}
