#pragma once

// The unit's 24-bit words and the one conversion from real values into them, and into the
// control positions that stand for them. Standard library only: the simulated unit in devlink
// compiles this file too.

#include <cstdint>
#include <optional>

// The program the unit runs, as announced by the mode byte of a connection.
enum class UnitMode : std::uint8_t
{
    Spatial = 0, // 40,000 samples per second
    Stereo = 1,  // 48,000 samples per second
};

// The mode of a mode byte; the firmware-update mode (2) and unknown bytes have no address map.
std::optional<UnitMode> UnitModeFromLinkMode(int linkMode);
const char *UnitModeName(UnitMode mode);

// How a word represents its value.
enum class Encoding : std::uint8_t
{
    Q23,       // value = word / 2^23
    Q22,       // value = word / 2^22
    Q21,       // value = word / 2^21, linear gains
    Q20,       // value = word / 2^20, biquad coefficients
    Mix,       // value = word / 8,388,607, dry and wet gains of the channel effects
    HalvedQ23, // the coefficient halved, then Q23: value = word / 2^22
    Samples,   // whole samples at the mode's rate
    Integer,   // a plain integer, code or bit mask
};

enum class WordRounding : std::uint8_t
{
    TowardZero,
    Nearest, // half up: floor(x + 0.5)
};

inline constexpr std::int32_t kWordMin = -0x800000;
inline constexpr std::int32_t kWordMax = 0x7FFFFF;
inline constexpr std::uint32_t kWordMask = 0xFFFFFF;

// The number a real value is multiplied by to give its word: 2^23 for Q23, 8,388,607 for mix,
// 2^22 for halved Q23 (the value is the coefficient itself), 1 for samples and integers.
long double EncodingScale(Encoding encoding);
const char *EncodingName(Encoding encoding);

// value * scale as a word: truncated toward zero unless rounding to nearest is asked for,
// saturated to kWordMin .. kWordMax (1.0 in Q23 gives 0x7FFFFF, never 0x800000, which the unit
// reads as -1.0), NaN gives 0. The product is formed in extended precision, so a float or double
// value times a power of two is exact.
std::int32_t ToWord24(long double value, long double scale = 1.0L,
                      WordRounding rounding = WordRounding::TowardZero);

// A stored, typed or played real as a control position or other integer: value * scale rounded
// half up (floor(x + 0.5)) unless truncation is asked for, and clamped to min .. max (min when max
// is below min; both within the word range), never wrapped. Nothing when the value is not finite:
// a reader refuses it as a damaged key. A control set to the result shows what it then sends.
std::optional<int> ToPosition(long double value, long double scale, int min, int max,
                              WordRounding rounding = WordRounding::Nearest);

// The value of that position, position / scale: what a control set from the real shows and what
// the model keeps and sends in place of the real, so the unit gets what the control shows. Nothing
// when the value is not finite.
std::optional<double> PositionValue(long double value, long double scale, int min, int max,
                                    WordRounding rounding = WordRounding::Nearest);

// The word of a real value in an encoding (ToWord24 with the encoding's scale).
std::int32_t EncodeWord(long double value, Encoding encoding,
                        WordRounding rounding = WordRounding::TowardZero);

// The real value a word stands for.
double WordValue(std::int32_t word, Encoding encoding);

// The 24 bits that go on the wire, and back to a signed word.
constexpr std::uint32_t WordBits(std::int32_t word)
{
    return static_cast<std::uint32_t>(word) & kWordMask;
}
constexpr std::int32_t SignExtendWord(std::uint32_t bits)
{
    bits &= kWordMask;
    return (bits & 0x800000u) ? static_cast<std::int32_t>(bits) - 0x1000000 : static_cast<std::int32_t>(bits);
}
