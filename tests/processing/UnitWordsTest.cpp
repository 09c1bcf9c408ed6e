#include "processing/UnitWords.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
constexpr long double inf = std::numeric_limits<long double>::infinity();

TEST(UnitWords, EncodeTruncatesSaturatesAndNeverWraps)
{
    struct Case
    {
        long double value;
        Encoding encoding;
        WordRounding rounding;
        std::int32_t word;
    };
    const auto zero = WordRounding::TowardZero;
    const auto nearest = WordRounding::Nearest;
    const Case cases[] = {
        {1.0L, Encoding::Q23, zero, 8388607}, // not 0x800000, which the unit reads as -1.0
        {-1.0L, Encoding::Q23, zero, -8388608},
        {-1.0L, Encoding::Q22, zero, -4194304}, // 0 dB with inverted polarity
        {std::pow(10.0, 0.6), Encoding::Q21, zero, 8348912},
        {std::pow(10.0f, 0.6f), Encoding::Q21, zero, 8348913}, // the float power lies above
        {std::pow(10.0, 0.61), Encoding::Q21, zero, 8388607},  // beyond +12.04 dB: saturated
        {-100.0L, Encoding::Q20, zero, -8388608},
        {1.0L, Encoding::Mix, zero, 8388607},
        {std::sqrt(0.75), Encoding::Mix, zero, 7264746},
        {0.5L, Encoding::HalvedQ23, zero, 2097152}, // the coefficient, not its half
        {-2.7L, Encoding::Samples, zero, -2},
        {7679.99L, Encoding::Samples, zero, 7679},
        {2.5L, Encoding::Samples, nearest, 3},
        {-2.5L, Encoding::Samples, nearest, -2}, // half up
        {nan, Encoding::Q23, zero, 0},
        {nan, Encoding::Integer, nearest, 0},
        {inf, Encoding::Q21, zero, 8388607},
        {-inf, Encoding::Samples, nearest, -8388608},
        {1e30L, Encoding::Integer, zero, 8388607},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeWord(c.value, c.encoding, c.rounding), c.word)
            << static_cast<double>(c.value) << " " << EncodingName(c.encoding);
    EXPECT_EQ(ToWord24(0.25L, 2097152.0L), 524288);
}

TEST(UnitWords, StoredRealsBecomePositionsInTheControlsRange)
{
    struct Case
    {
        long double value;
        long double scale;
        int min;
        int max;
        std::optional<int> position;
    };
    const Case cases[] = {
        {-1.04f, 10, -60, 60, -10},  // a stored level on the fader's grid
        {0.25L, 10, -60, 60, 3},     // half up
        {-0.25L, 10, -60, 60, -2},   // half up below zero too
        {0.0001f, 48000, 0, 480, 5}, // a way delay in samples
        {1e30L, 10, -720, 0, 0},     // far beyond the top: the top, never a wrapped int
        {-1e30L, 10, -720, 0, -720}, // far below the bottom: the bottom
        {3e38L, 20000, 0, 100, 100}, // beyond the word range as well
        {1e30L, 48000, 0, 480, 480},
        {2147483647.0L, 1, -5, 5, 5}, // INT_MAX itself
        {7, 1, 10, 5, 10},            // max below min: min
        {nan, 10, -60, 60, std::nullopt},
        {inf, 10, -60, 60, std::nullopt}, // non-finite is a damaged key, not an end of the range
        {-inf, 10, -60, 60, std::nullopt},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(ToPosition(c.value, c.scale, c.min, c.max), c.position) << static_cast<double>(c.value);
        // The value a control set from the real shows, and the model keeps in its place.
        const auto shown = PositionValue(c.value, c.scale, c.min, c.max);
        ASSERT_EQ(shown.has_value(), c.position.has_value());
        if (shown)
            EXPECT_EQ(*shown, static_cast<double>(*c.position / c.scale)) << static_cast<double>(c.value);
    }
    EXPECT_EQ(PositionValue(-12.34f, 10, -720, 0), -12.3);
}

TEST(UnitWords, WireBitsAndBack)
{
    EXPECT_EQ(WordBits(-4194304), 0xC00000u);
    EXPECT_EQ(WordBits(-1), 0xFFFFFFu);
    EXPECT_EQ(SignExtendWord(0xC00000u), -4194304);
    EXPECT_EQ(SignExtendWord(0x7FFFFFu), 8388607);
    EXPECT_EQ(SignExtendWord(0xFF800000u), -8388608); // bits above 24 are ignored
    for (std::int32_t word : {0, 1, -1, 1048576, kWordMin, kWordMax})
        EXPECT_EQ(SignExtendWord(WordBits(word)), word);
}

TEST(UnitWords, DecodedValues)
{
    EXPECT_EQ(WordValue(1048576, Encoding::Q21), 0.5);
    EXPECT_EQ(WordValue(-4194304, Encoding::Q22), -1.0);
    EXPECT_EQ(WordValue(4194304, Encoding::HalvedQ23), 1.0);
    EXPECT_EQ(WordValue(8388607, Encoding::Mix), 1.0);
    EXPECT_EQ(WordValue(480, Encoding::Samples), 480.0);
    EXPECT_EQ(UnitModeFromLinkMode(1), UnitMode::Stereo);
    EXPECT_FALSE(UnitModeFromLinkMode(2).has_value());
}

} // namespace
