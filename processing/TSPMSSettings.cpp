/*
 * Keeps a window's bounds and state plus four colour values, hands the colours in and out as a
 * group, and reads and writes everything as children of one XML element.
 */
#include "processing/TSPMSSettings.h"

#include "shell/ViewWindowState.h"

#include <string>

TSPMSSettings *settingsSPMS = nullptr;

void TSPMSSettings::SetColors(std::int32_t background, std::int32_t room, std::int32_t line,
                              std::int32_t activeLine)
{
    colorBackground = background;
    colorRoom = room;
    colorLine = line;
    colorLineActive = activeLine;
}

void TSPMSSettings::GetColors(std::int32_t &background, std::int32_t &room, std::int32_t &line,
                              std::int32_t &activeLine) const
{
    background = colorBackground;
    room = colorRoom;
    line = colorLine;
    activeLine = colorLineActive;
}

void TSPMSSettings::LoadFromXML(const XmlElement &element)
{
    struct Key
    {
        const char *name;
        std::int32_t *field;
    };
    // Maps each child element's name to the integer field it fills, so one loop reads them all;
    // children with other names are ignored, and a name that occurs twice keeps its last value.
    const Key keys[] = {{"left", &left},
                        {"top", &top},
                        {"width", &width},
                        {"height", &height},
                        {"colorBackground", &colorBackground},
                        {"colorRoom", &colorRoom},
                        {"colorLine", &colorLine},
                        {"colorLineActive", &colorLineActive}};
    for (const XmlElement &child : element.Children())
    {
        const std::string name = child.Name();
        // The window state is text, so it is parsed by ViewWindowState instead of being read as an
        // integer.
        if (name == "state")
        {
            windowState = ViewWindowState::FromText(child.Text());
            continue;
        }
        for (const Key &key : keys)
            if (name == key.name)
                *key.field = child.AsInt();
    }
}

void TSPMSSettings::SaveToXML(XmlElement element) const
{
    ViewWindowState::WriteBounds(element, left, top, width, height, windowState);
    // The colours are written under the same names the load table looks for.
    element.AddInt("colorBackground", colorBackground);
    element.AddInt("colorRoom", colorRoom);
    element.AddInt("colorLine", colorLine);
    element.AddInt("colorLineActive", colorLineActive);
}
