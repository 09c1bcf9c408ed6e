#pragma once

#include <span>

// Stable ascending sorts in place: equal keys keep their order, and each payload entry moves with
// its key. The shorter of the two arrays sets the count.
void SortByKeyFloat(std::span<float> keys, std::span<int> payload);
void SortByKeyInt(std::span<int> keys, std::span<int> payload);
