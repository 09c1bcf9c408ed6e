#include "scene/SortByKey.h"

#include <algorithm>

namespace
{

// Insertion sort: stable, allocation-free and fast for the few dozen entries sorted here. A NaN
// key compares false and stays where it is instead of breaking the order of the others.
template <typename Key> void SortByKey(std::span<Key> keys, std::span<int> payload)
{
    const std::size_t n = std::min(keys.size(), payload.size());
    for (std::size_t i = 1; i < n; ++i)
    {
        const Key key = keys[i];
        const int value = payload[i];
        std::size_t j = i;
        while (j > 0 && key < keys[j - 1])
        {
            keys[j] = keys[j - 1];
            payload[j] = payload[j - 1];
            --j;
        }
        keys[j] = key;
        payload[j] = value;
    }
}

} // namespace

void SortByKeyFloat(std::span<float> keys, std::span<int> payload)
{
    SortByKey(keys, payload);
}

void SortByKeyInt(std::span<int> keys, std::span<int> payload)
{
    SortByKey(keys, payload);
}
