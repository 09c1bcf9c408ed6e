/*
 * Tests the air absorption table of filter poles, the rounding of a mean delay to a table index,
 * and the two-word pair built for a group of taps. The table must hit fixed anchor values and rise
 * in ever smaller steps. The index is rounded half up and held within 0 to 819. The pair follows
 * the energy-weighted mean delay of its taps, scaled by a colour factor.
 */
#include "scene/AirAbsorption.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

TEST(AirAbsorption, TablePassesThroughItsAnchorsIncreasingAndConcave)
{
    const auto &table = AirAbsorptionTable();
    const std::pair<int, float> anchors[] = {
        {0, -0.6572000f},  {1, -0.5455994f},  {2, -0.4685762f},  {5, -0.3163064f},  {7, -0.2455736f},
        {10, -0.1622983f}, {20, 0.0219503f},  {50, 0.3018427f},  {100, 0.5235888f}, {126, 0.5943590f},
        {200, 0.7236043f}, {400, 0.8718011f}, {600, 0.9285797f}, {810, 0.9571730f}, {819, 0.9580302f},
    };
    // Anchors compare exactly as floats, not within a tolerance.
    for (auto [index, pole] : anchors)
        EXPECT_EQ(table[index], pole) << index;
    // Each entry must be strictly above the one before, and each step smaller than the previous
    // one, so the curve is concave.
    for (int i = 1; i < kAirAbsorptionEntries; ++i)
    {
        ASSERT_GT(table[i], table[i - 1]) << i;
        if (i >= 2)
        {
            ASSERT_LT(table[i] - table[i - 1], table[i - 1] - table[i - 2]) << i;
        }
    }
}

TEST(AirAbsorption, IndexIsRoundedAndLimited)
{
    // 0.5 rounds up to 1; negative values and NaN give entry 0, while values past the end and
    // infinity give 819.
    const std::pair<float, int> cases[] = {
        {0.4f, 0},
        {0.5f, 1},
        {125.6f, 126},
        {819.4f, 819},
        {819.6f, 819},
        {5000.0f, 819},
        {-3.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 819},
    };
    for (auto [mean, index] : cases)
        EXPECT_EQ(AirAbsorptionIndex(mean), index) << mean;
    // The pole lookup holds an integer index to the same range.
    EXPECT_EQ(AirAbsorptionPole(-5), AirAbsorptionTable()[0]);
    EXPECT_EQ(AirAbsorptionPole(900), AirAbsorptionTable()[819]);
}

// Expected words for pole p are trunc((1 - p) / 2 * 2^23) and trunc(p * 2^23); for p = 0.5 that is
// 2097152 and 4194304.
std::array<std::int32_t, 2> Words(float p)
{
    return {static_cast<std::int32_t>(std::trunc((1.0f - p) * 0.5f * 8388608.0)),
            static_cast<std::int32_t>(std::trunc(p * 8388608.0))};
}

TEST(AirAbsorption, PairOfATapGroupFollowsItsEnergyWeightedMeanDelay)
{
    // Two taps: mean delay (4 * 100 + 1 * 400) / 5 = 160 samples; / 335 * 263.03 = 125.6 -> 126.
    const std::vector<float> gains = {2.0f, 1.0f};
    // Gains enter squared, so 2 weighs 4 against 1 and pulls the mean toward the first delay.
    const std::vector<std::int32_t> delays = {100, 400};
    EXPECT_EQ(AirAbsorptionPair(gains, delays, 263.03f), Words(0.5943590f));

    // Colour scales the index; a group without energy takes entry 0.
    EXPECT_EQ(AirAbsorptionPair(gains, delays, 0.0f), Words(-0.6572f));
    // With no taps, or only silent ones, the mean has no weight and entry 0 is used.
    EXPECT_EQ(AirAbsorptionPair({}, {}, 1.0f), Words(-0.6572f));
    const std::vector<float> silent = {0.0f, 0.0f};
    EXPECT_EQ(AirAbsorptionPair(silent, delays, 1.0f), Words(-0.6572f));
    // A huge colour pushes the index past the end, where it is held at 819.
    EXPECT_EQ(AirAbsorptionPair(gains, delays, 1e6f), Words(0.9580302f));
}

} // namespace
