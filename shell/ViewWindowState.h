#pragma once

#include "shell/XmlElement.h"

#include <cstdint>
#include <string>

// The window state of a view window as the settings store it: 0 normal "norm", 1 minimised
// "min", 2 maximised "max". Any text other than "norm" and "max" reads as minimised.
namespace ViewWindowState
{
std::string ToText(std::uint8_t state);
std::uint8_t FromText(const std::string &text);
// Writes "left", "top", "width", "height" and "state", in this order.
void WriteBounds(XmlElement element, std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height, std::uint8_t state);
} // namespace ViewWindowState
