/*
 * Converts a view window's numeric state to and from its settings text, and writes a window's
 * bounds and state as child elements.
 */
#include "shell/ViewWindowState.h"

namespace ViewWindowState
{

std::string ToText(std::uint8_t state)
{
    // Any number other than 1 or 2 is written as "norm".
    return state == 2 ? "max" : state == 1 ? "min" : "norm";
}

std::uint8_t FromText(const std::string &text)
{
    return text == "norm" ? 0 : text == "max" ? 2 : 1;
}

void WriteBounds(XmlElement element, std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height, std::uint8_t state)
{
    element.AddInt("left", left);
    element.AddInt("top", top);
    element.AddInt("width", width);
    element.AddInt("height", height);
    element.AddText("state", ToText(state));
}

} // namespace ViewWindowState
