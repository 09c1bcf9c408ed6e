#pragma once

#include <cstdint>

// A movement range in ticks {start, end}, both included; lists of it go to the trajectory timeline.
struct TRange
{
    std::int32_t start = 0;
    std::int32_t end = 0;

    bool operator==(const TRange &) const = default;
};
