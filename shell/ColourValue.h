#pragma once

#include <QColor>
#include <cstdint>

// The program's colour values: 32 bits with red in the low byte, green in the next and blue in
// the next (0x0000FF red, 0x008000 green).
namespace ColourValue
{
QColor ToQColor(std::int32_t value);
std::int32_t FromQColor(const QColor &colour);
} // namespace ColourValue
