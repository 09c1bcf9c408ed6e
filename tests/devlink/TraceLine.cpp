/*
 * Checks one trace line against the strict form and splits it into its parts: decimal
 * milliseconds, the direction sign, then groups of a space and two hex digits.
 */
#include "tests/devlink/TraceLine.h"

namespace
{

bool IsHexDigit(char c)
{
    // Upper-case only, so a line written with lower-case hex digits is rejected.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<TraceLine> TraceLine::Parse(const std::string &line)
{
    std::size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    // Allowing at most 15 digits keeps stoll well inside the long long range. A leading zero is
    // allowed only for the value 0 itself.
    if (i == 0 || i > 15 || (i > 1 && line[0] == '0'))
        return std::nullopt;
    TraceLine parsed;
    parsed.ms = std::stoll(line.substr(0, i));
    // The i + 5 length demands the space, the sign and at least one three-character byte group.
    if (line.size() < i + 5 || line[i] != ' ' || (line[i + 1] != '>' && line[i + 1] != '<'))
        return std::nullopt;
    parsed.toUnit = line[i + 1] == '>';
    const std::string bytes = line.substr(i + 2);
    if (bytes.size() % 3 != 0)
        return std::nullopt;
    for (std::size_t b = 0; b < bytes.size(); b += 3)
        if (bytes[b] != ' ' || !IsHexDigit(bytes[b + 1]) || !IsHexDigit(bytes[b + 2]))
            return std::nullopt;
    // Drops the space in front of the first byte, so "5 > 80 01" yields bytes "80 01".
    parsed.bytes = bytes.substr(1);
    return parsed;
}
