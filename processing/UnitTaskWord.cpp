/*
 * Holds the task-word bit table for both modes and answers lookups on it: the name of a mask, the
 * mask of a name, the bits a mode does not know, and a text description. Every lookup walks the
 * same static table through the mode's name column, so an entry whose name is null in a mode does
 * not exist for that mode. ForEachKnown strips matched masks from a word in table order, and
 * UnknownBits and Describe both build on it, so the position of a multi-bit value in the table
 * decides how a word is split. The last entry is a terminator that Bits() leaves out.
 */
#include "processing/UnitTaskWord.h"

#include <array>
#include <cstdio>

namespace
{

// The array size counts the end marker, so adding a bit means raising it by one; Bits() exposes
// size - 1 entries.
constexpr std::array<UnitTaskBit, 20> kBits{{
    {0x1, "controlPending", "controlPending", false, "USBConnection"},
    {0x2, "eqChannel1", "graphicEqInput1", false, "ParameterEqualizer / GraphicEqualizer"},
    {0x4, "eqChannel2", "graphicEqInput2", false, "ParameterEqualizer / GraphicEqualizer"},
    {0x8, nullptr, "graphicEqMix", false, "GraphicEqualizer"},
    {0x20, "calibration", nullptr, false, "TformCalibration"},
    {0x80, "subwooferCrossover", nullptr, false, "TVirtualRoom"},
    {0x200, "effectChannel1", nullptr, false, "Effect"},
    {0x400, "effectChannel2", "output1Routed", false, "Effect / OutputMixer"},
    {0x800, nullptr, "output2Routed", false, "OutputMixer"},
    {0x1000, nullptr, "output3Routed", false, "OutputMixer"},
    {0x2000, "earlyReflections", "output4Routed", false, "TVirtualRoom / OutputMixer"},
    {0x4000, nullptr, "output5Routed", false, "OutputMixer"},
    {0x8000, "lateReflections", "output6Routed", false, "TVirtualRoom / OutputMixer"},
    {0x10000, "reverb", nullptr, false, "DattoroRev"},
    {0x100000, "scene", nullptr, false, "TVirtualRoom"},
    {0x400000, "reflectionRegisters24", nullptr, false, "TVirtualRoom"},
    // One-shot values: 0x20040 must be matched before 0x20000.
    {0x200000, "sceneStop", nullptr, true, "TVirtualRoom"},
    {0x20040, "clearStandAlone", "clearStandAlone", true, "TformStandAloneModes"},
    {0x20000, "storeStandAlone", "storeStandAlone", true, "TformStandAloneModes"},
    {0x0, nullptr, nullptr, true, nullptr}, // end marker, never matched
}};

// Any mode other than Spatial reads the stereo column.
const char *NameIn(UnitMode mode, const UnitTaskBit &bit)
{
    return mode == UnitMode::Spatial ? bit.spatialName : bit.stereoName;
}

// Splits a task word into the known bits of the mode (in table order) and what is left.
template <typename Visit> std::uint32_t ForEachKnown(UnitMode mode, std::uint32_t word, Visit visit)
{
    // Entries with a zero mask or no name in the mode are skipped. A mask counts only when all its
    // bits are set, and clearing them at once keeps a later entry from matching them again.
    // Example in stereo mode: 0x20041 matches controlPending (0x1), then clearStandAlone
    // (0x20040), leaving 0, so 0x20000 is never reached.
    for (const UnitTaskBit &bit : kBits)
    {
        if (bit.mask == 0 || NameIn(mode, bit) == nullptr)
            continue;
        if ((word & bit.mask) == bit.mask)
        {
            visit(bit);
            word &= ~bit.mask;
        }
    }
    return word;
}

} // namespace

std::span<const UnitTaskBit> UnitTaskWord::Bits()
{
    // Leaves the trailing end marker out of the view.
    return std::span<const UnitTaskBit>(kBits.data(), kBits.size() - 1);
}

std::string_view UnitTaskWord::Name(UnitMode mode, std::uint32_t mask)
{
    // Only an exact mask matches, so a combination of bits has no name, while a multi-bit one-shot
    // value such as 0x20040 is found whole.
    for (const UnitTaskBit &bit : Bits())
        if (bit.mask == mask && NameIn(mode, bit) != nullptr)
            return NameIn(mode, bit);
    return {};
}

std::uint32_t UnitTaskWord::ByName(UnitMode mode, std::string_view name)
{
    // A name used in only one mode gives 0 in the other.
    for (const UnitTaskBit &bit : Bits())
        if (NameIn(mode, bit) != nullptr && name == NameIn(mode, bit))
            return bit.mask;
    return 0;
}

std::uint32_t UnitTaskWord::UnknownBits(UnitMode mode, std::uint32_t word)
{
    // The visitor ignores the matches; only the leftover bits are wanted.
    return ForEachKnown(mode, word, [](const UnitTaskBit &) {});
}

std::string UnitTaskWord::Describe(UnitMode mode, std::uint32_t word)
{
    std::string text;
    const std::uint32_t rest = ForEachKnown(mode, word,
                                            [&](const UnitTaskBit &bit)
                                            {
                                                if (!text.empty())
                                                    text += '|';
                                                text += NameIn(mode, bit);
                                            });
    // Leftover bits go last as one hex number: spatial 0x21 gives "controlPending|calibration",
    // 0x40 alone gives "0x40".
    if (rest != 0)
    {
        // Sixteen bytes hold "0x", up to eight hex digits and the terminator.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", rest);
        if (!text.empty())
            text += '|';
        text += hex;
    }
    // Only a word of 0 leaves the text empty, since any nonzero leftover is printed.
    return text.empty() ? "none" : text;
}

std::uint32_t UnitTaskWord::EqualizerBit(int n)
{
    // n = 1 gives 0x2, n = 2 gives 0x4, n = 3 and 4 give 0x8 and 0x10; n outside 1 .. 4 gives 0.
    return n >= 1 && n <= 4 ? 0x2u << (n - 1) : 0;
}

std::uint32_t UnitTaskWord::EffectBit(int n)
{
    // n = 1 .. 4 gives 0x200, 0x400, 0x800, 0x1000; any other n gives 0.
    return n >= 1 && n <= 4 ? 0x200u << (n - 1) : 0;
}
