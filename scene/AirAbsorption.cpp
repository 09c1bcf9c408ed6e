/*
 * Builds the 820-entry pole table once from fixed anchors and turns a group of taps into the two
 * Q23 words of the pole their energy-weighted mean delay selects. BuildTable fills each gap
 * between anchors by interpolating ln(1 - p) linearly and converting back to p; AirAbsorptionTable
 * keeps the result in a function-local static. AirAbsorptionPair forms the mean, scales it, picks
 * an index through AirAbsorptionIndex and encodes that entry with AirAbsorptionWords.
 */
#include "scene/AirAbsorption.h"

#include "processing/UnitWords.h"

#include <algorithm>
#include <cmath>

namespace
{

// A table index and the pole stored there exactly.
struct Anchor
{
    int index;
    float pole;
};

// The table's fixed entries. Between them ln(1 - p) runs linearly, which keeps the table
// strictly increasing and concave.
constexpr Anchor kAnchors[] = {
    {0, -0.6572000f},  {1, -0.5455994f},  {2, -0.4685762f},  {5, -0.3163064f},  {7, -0.2455736f},
    {10, -0.1622983f}, {20, 0.0219503f},  {50, 0.3018427f},  {100, 0.5235888f}, {126, 0.5943590f},
    {200, 0.7236043f}, {400, 0.8718011f}, {600, 0.9285797f}, {810, 0.9571730f}, {819, 0.9580302f},
};

std::array<float, kAirAbsorptionEntries> BuildTable()
{
    std::array<float, kAirAbsorptionEntries> table{};
    // Each pass writes the lower anchor and the entries strictly between it and the next; the next
    // pass writes the upper one. Anchor indexes must rise for this to cover every entry. Example:
    // between 2 and 5, entries 3 and 4 take q one third and two thirds of the way from qlo to qhi.
    for (std::size_t a = 0; a + 1 < std::size(kAnchors); ++a)
    {
        const Anchor lo = kAnchors[a];
        const Anchor hi = kAnchors[a + 1];
        const double qlo = std::log(1.0 - lo.pole);
        const double qhi = std::log(1.0 - hi.pole);
        table[lo.index] = lo.pole;
        for (int i = lo.index + 1; i < hi.index; ++i)
        {
            const double q = qlo + (qhi - qlo) * (i - lo.index) / (hi.index - lo.index);
            table[i] = static_cast<float>(1.0 - std::exp(q));
        }
    }
    // The last anchor sits at 819, the one entry no pass of the loop writes.
    table[kAirAbsorptionEntries - 1] = kAnchors[std::size(kAnchors) - 1].pole;
    return table;
}

} // namespace

const std::array<float, kAirAbsorptionEntries> &AirAbsorptionTable()
{
    // Built on first call; C++11 and later make this initialisation thread-safe.
    static const std::array<float, kAirAbsorptionEntries> table = BuildTable();
    return table;
}

float AirAbsorptionPole(int index)
{
    // Indexes outside 0 .. 819 take the nearest end.
    return AirAbsorptionTable()[std::clamp(index, 0, kAirAbsorptionEntries - 1)];
}

std::array<std::int32_t, 2> AirAbsorptionWords(float pole)
{
    // The gain (1 - p) / 2 shared by both numerator taps comes first, then p; both are truncated
    // toward zero, EncodeWord's default.
    return {EncodeWord((1.0f - pole) * 0.5f, Encoding::Q23), EncodeWord(pole, Encoding::Q23)};
}

int AirAbsorptionIndex(float scaledMean)
{
    // Negative and NaN means (no energy, odd colours) take entry 0; the top is 819.
    if (!(scaledMean > 0.0f))
        return 0;
    // Values at or above 819, +infinity included, stop here before the float-to-int cast could
    // overflow.
    if (scaledMean >= static_cast<float>(kAirAbsorptionEntries - 1))
        return kAirAbsorptionEntries - 1;
    // Rounds half up: 12.5 gives 13, 12.49 gives 12.
    return std::min(kAirAbsorptionEntries - 1, static_cast<int>(std::floor(scaledMean + 0.5f)));
}

std::array<std::int32_t, 2> AirAbsorptionPair(std::span<const float> gains,
                                              std::span<const std::int32_t> delays, float colour)
{
    // Gains or delays beyond the shorter span are ignored.
    const std::size_t n = std::min(gains.size(), delays.size());
    float energy = 0.0f;
    float weighted = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float g2 = gains[i] * gains[i];
        energy += g2;
        weighted += g2 * static_cast<float>(delays[i]);
    }
    int index = 0;
    // Zero energy would make the mean 0/0, so such a group keeps entry 0. Example: one tap of
    // delay 670 with colour 1 gives 670 / 335 = 2, index 2.
    if (energy != 0.0f)
        index = AirAbsorptionIndex(weighted / (energy * 335.0f) * colour);
    return AirAbsorptionWords(AirAbsorptionTable()[index]);
}
