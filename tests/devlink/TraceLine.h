#pragma once

#include <optional>
#include <string>

// One line of the simulated unit's trace: "<ms> <direction> <bytes>", the milliseconds in decimal
// without leading zeros, ">" or "<", and two upper-case hexadecimal digits per byte, each pair
// after a single space.
struct TraceLine
{
    long long ms = 0;
    bool toUnit = false;
    std::string bytes; // "80 01 23"

    // Nothing when the line is not exactly of that form.
    static std::optional<TraceLine> Parse(const std::string &line);
};
