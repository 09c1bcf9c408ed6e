#include "scene/ImageRings.h"

#include "scene/room2D.h"

#include <array>

namespace
{

// One-dimensional index of a grid offset: 0, then -1 -> 1, 1 -> 2, -2 -> 3, 2 -> 4, ...
constexpr int SeriesIndex(int offset)
{
    return offset < 0 ? -2 * offset - 1 : 2 * offset;
}

// Index in the generator's order (room2D::ComputeImageSources) of the image with x index jx and
// y index ky, for a series of n one-dimensional images.
constexpr int GeneratorIndex(int jx, int ky, int n)
{
    if (jx == 0)
        return ky;
    const int pair = jx % 2 == 1 ? jx : jx - 1; // odd column of the pair
    int index = n;
    for (int j = 1; j < pair; j += 2)
        index += 2 * (n - j - 1);
    return index + 2 * ky + (jx == pair ? 0 : 1);
}

constexpr int RowStart(int order)
{
    int start = 0;
    for (int n = 0; n < order; ++n)
        start += ImageCount(n);
    return start;
}

constexpr int kEntries = RowStart(kRingTableOrders);

constexpr std::array<int, kEntries> BuildTable()
{
    std::array<int, kEntries> table{};
    for (int order = 0; order < kRingTableOrders; ++order)
    {
        const int n = 2 * order + 1;
        int at = RowStart(order);
        auto put = [&](int u, int v) { table[at++] = GeneratorIndex(SeriesIndex(u), SeriesIndex(v), n); };
        put(0, 0);
        for (int m = 1; m <= order; ++m)
        {
            for (int t = 0; t < m; ++t)
                put(-m + t, t);
            for (int t = 0; t < m; ++t)
                put(t, m - t);
            for (int t = 0; t < m; ++t)
                put(m - t, -t);
            for (int t = 0; t < m; ++t)
                put(-t, -m + t);
        }
    }
    return table;
}

constexpr std::array<int, kEntries> kTable = BuildTable();

} // namespace

std::span<const int> RingTableRow(int order)
{
    if (order < 0 || order >= kRingTableOrders)
        return {};
    return std::span<const int>(kTable).subspan(RowStart(order), ImageCount(order));
}
