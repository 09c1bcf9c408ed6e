/*
 * Describes the unit's register and DMA address space as a constant table, and checks or prints
 * words written to it. Each row gives a base address, a count of elements spaced stride apart, and
 * the words per element. It also gives the program maps the row belongs to, how its words are
 * encoded and laid out, an allowed word range, an owning class name and an optional special check.
 * Lookup finds the row, element and word for an address in one mode, and UnitAddress turns that
 * into a name, an encoding and a range. Format prints one write, CheckWrite validates one, and
 * CheckBlock validates a run of consecutive words, including whole FIR and IIR filter blocks.
 */
#include "processing/UnitAddressMap.h"

#include "processing/UnitTaskWord.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{

// As row bounds, kAny and kMost together accept every word, so OutOfRange never fails for such a
// row.
constexpr std::int32_t kAny = kWordMin;  // with kWordMax: every word
constexpr std::int32_t kMost = kWordMax; // largest word

// The mode bits of a row; InMode tests the one for the requested program.
constexpr std::uint8_t S = kSpatialMap;
constexpr std::uint8_t T = kStereoMap;
constexpr std::uint8_t B = kBothMaps;

constexpr WordLayout Plain = WordLayout::Plain;
constexpr WordLayout Biquads = WordLayout::Biquads;
constexpr WordLayout TapPairs = WordLayout::TapPairs;

// The last flag of N and A rows: a register row or a DMA area.
constexpr bool Reg = false;
constexpr bool Dma = true;

constexpr Encoding Q23 = Encoding::Q23;
constexpr Encoding Q22 = Encoding::Q22;
constexpr Encoding Q21 = Encoding::Q21;
constexpr Encoding Q20 = Encoding::Q20;
constexpr Encoding Mix = Encoding::Mix;
constexpr Encoding HalvedQ23 = Encoding::HalvedQ23;
constexpr Encoding Samples = Encoding::Samples;
constexpr Encoding Integer = Encoding::Integer;

// A single register.
constexpr UnitAddressRow R(std::uint32_t address, std::uint8_t modes, const char *name, Encoding encoding,
                           std::int32_t minWord, std::int32_t maxWord, const char *owner,
                           RowCheck check = RowCheck::None)
{
    // One element of one word, with stride 1 and numbering from 0, so only the base address
    // matches.
    return {address, 1, 1, 1, modes, 0, name, encoding, Plain, minWord, maxWord, owner, Reg, check};
}

// A row of `elements` copies `stride` apart, each of `words` words, numbered from `first`.
constexpr UnitAddressRow N(std::uint32_t base, std::uint16_t elements, std::uint16_t stride,
                           std::uint16_t words, std::uint8_t first, std::uint8_t modes, const char *name,
                           Encoding encoding, WordLayout layout, std::int32_t minWord, std::int32_t maxWord,
                           const char *owner, bool dma, RowCheck check = RowCheck::None)
{
    // The initialiser takes modes before first, the reverse of the parameter order.
    return {base,     elements, stride,  words,   modes, first, name,
            encoding, layout,   minWord, maxWord, owner, dma,   check};
}

// An area of `words` words with no repeats.
constexpr UnitAddressRow A(std::uint32_t base, std::uint16_t words, std::uint8_t modes, const char *name,
                           Encoding encoding, WordLayout layout, const char *owner, bool dma)
{
    // The stride equals the word count, so the single element spans the whole area, and its range
    // admits every word.
    return {base, 1, words, words, modes, 0, name, encoding, layout, kAny, kMost, owner, dma, RowCheck::None};
}

constexpr const char *kEffect = "Effect";
constexpr const char *kEq = "ParameterEqualizer";
constexpr const char *kReverb = "DattoroRev";
constexpr const char *kRoom = "TVirtualRoom";
constexpr const char *kSource = "TVirtualSource";
constexpr const char *kInput = "InputMixer";
constexpr const char *kOutput = "OutputMixer";
constexpr const char *kGraphic = "GraphicEqualizer";

// clang-format off
constexpr UnitAddressRow kRows[] = {
    // Both programs.
    R(0x33, B, "controlWord", Integer, 0x1000, 0xD003, "USBConnection", RowCheck::ControlWord),
    R(0x3F, B, "standAloneMode", Integer, 2, 8, "TformStandAloneModes", RowCheck::StandAloneMode),
    R(0x62, B, "taskWord", Integer, 0, kMost, "USBConnection", RowCheck::TaskWord),

    // Spatial registers.
    R(0x64, S, "effectLink", Integer, 0, 3, kEffect, RowCheck::EffectLink),
    R(0x66, S, "crossoverMask", Integer, 0, 0x3F, kRoom),
    N(0xC0, 6, 1, 1, 1, S, "output#.compensation", Samples, Plain, 0, 2023, kRoom, Reg),
    // Effect slots 1 and 2 (base 257 + 32 (s - 1)); slots 3 and 4 are never built.
    N(0x101, 2, 32, 1, 1, S, "effect#.lfoCoefficient", Q23, Plain, kAny, kMost, kEffect, Reg),
    N(0x103, 2, 32, 1, 1, S, "effect#.excursion", Samples, Plain, 0, kMost, kEffect, Reg),
    N(0x104, 2, 32, 1, 1, S, "effect#.baseDelay", Samples, Plain, 0, kMost, kEffect, Reg),
    N(0x110, 2, 32, 1, 1, S, "effect#.level", Q21, Plain, kAny, kMost, kEffect, Reg),
    N(0x111, 2, 32, 1, 1, S, "effect#.baseDelay2", Samples, Plain, 0, kMost, kEffect, Reg),
    N(0x112, 2, 32, 1, 1, S, "effect#.feedbackCoefficient", Q23, Plain, kAny, kMost, kEffect, Reg),
    N(0x113, 2, 32, 1, 1, S, "effect#.flags", Integer, Plain, 0, 1, kEffect, Reg),
    N(0x114, 2, 32, 1, 1, S, "effect#.coefficientA", Q23, Plain, kAny, kMost, kEffect, Reg),
    N(0x115, 2, 32, 1, 1, S, "effect#.coefficientB", Q23, Plain, kAny, kMost, kEffect, Reg),
    N(0x116, 2, 32, 1, 1, S, "effect#.dry", Mix, Plain, 0, kMost, kEffect, Reg),
    N(0x117, 2, 32, 1, 1, S, "effect#.wet", Mix, Plain, 0, kMost, kEffect, Reg),
    // Parametric equalisers of channels 1 and 2 (base 384 + 14 (c - 1)).
    N(384, 2, 14, 1, 1, S, "eq#.highShelf", Q23, Plain, kAny, kMost, kEq, Reg),
    N(385, 2, 14, 1, 1, S, "eq#.highGain", Q21, Plain, kAny, kMost, kEq, Reg),
    N(387, 2, 14, 1, 1, S, "eq#.lowShelf", Q23, Plain, kAny, kMost, kEq, Reg),
    N(389, 2, 14, 1, 1, S, "eq#.lowGain", Q21, Plain, kAny, kMost, kEq, Reg),
    N(390, 2, 14, 1, 1, S, "eq#.mid1AllPass", Q22, Plain, kAny, kMost, kEq, Reg),
    N(391, 2, 14, 1, 1, S, "eq#.mid1Centre", Q22, Plain, kAny, kMost, kEq, Reg),
    N(393, 2, 14, 1, 1, S, "eq#.mid1Gain", Q21, Plain, kAny, kMost, kEq, Reg),
    N(394, 2, 14, 1, 1, S, "eq#.mid2AllPass", Q22, Plain, kAny, kMost, kEq, Reg),
    N(395, 2, 14, 1, 1, S, "eq#.mid2Centre", Q22, Plain, kAny, kMost, kEq, Reg),
    N(397, 2, 14, 1, 1, S, "eq#.mid2Gain", Q21, Plain, kAny, kMost, kEq, Reg),
    // Plate reverberator; the two tank branches are 14 registers apart.
    R(512, S, "reverb.predelay", Samples, 0, kMost, kReverb),
    R(513, S, "reverb.bandwidthGain", Q23, kAny, kMost, kReverb),
    R(514, S, "reverb.bandwidth", Q23, kAny, kMost, kReverb),
    R(517, S, "reverb.inputDiffusion1", Q23, kAny, kMost, kReverb),
    R(521, S, "reverb.inputDiffusion2", Q23, kAny, kMost, kReverb),
    R(525, S, "reverb.lfoCoefficient", Q23, kAny, kMost, kReverb),
    R(526, S, "reverb.excursion", Samples, 0, kMost, kReverb),
    R(527, S, "reverb.excursionDelay1", Samples, 0, kMost, kReverb),
    R(528, S, "reverb.excursionDelay2", Samples, 0, kMost, kReverb),
    N(532, 2, 14, 1, 1, S, "reverb.tank#.decayDiffusion1", Q23, Plain, kAny, kMost, kReverb, Reg),
    N(534, 2, 14, 1, 1, S, "reverb.tank#.damping", Q23, Plain, kAny, kMost, kReverb, Reg),
    N(535, 2, 14, 1, 1, S, "reverb.tank#.dampingGain", Q23, Plain, kAny, kMost, kReverb, Reg),
    N(540, 2, 14, 1, 1, S, "reverb.tank#.decayDiffusion2", Q23, Plain, kAny, kMost, kReverb, Reg),
    N(541, 2, 14, 1, 1, S, "reverb.tank#.decay", Q23, Plain, kAny, kMost, kReverb, Reg),
    R(557, S, "reverb.volume", Q23, kAny, kMost, kReverb),
    // Scene delays at scene start.
    N(0x302, 2, 6, 1, 1, S, "source#.directDelay", Samples, Plain, 0, kMost, kRoom, Reg),
    N(0x402, 24, 4, 1, 0, S, "source1.reflection#.delay", Samples, Plain, 0, kMost, kRoom, Reg),
    N(0x463, 24, 4, 1, 0, S, "source2.reflection#.delay", Samples, Plain, 0, kMost, kRoom, Reg),
    // Subwoofer crossover: [S][5S halved words], at most 4 sections each.
    R(0x640, S, "crossoverLowPass.sections", Integer, 0, 4, kRoom),
    N(0x641, 1, 20, 20, 0, S, "crossoverLowPass", HalvedQ23, Biquads, kAny, kMost, kRoom, Reg),
    R(0x660, S, "crossoverHighPass.sections", Integer, 0, 4, kRoom),
    N(0x661, 1, 20, 20, 0, S, "crossoverHighPass", HalvedQ23, Biquads, kAny, kMost, kRoom, Reg),

    // Spatial DMA areas. Direct Doppler rings: 18 blocks of 14 words.
    N(0x5700, 18, 14, 1, 0, S, "directRing1.block#.header", Integer, Plain, kAny, kMost, kSource, Dma),
    N(0x5701, 18, 14, 1, 0, S, "directRing1.block#.slope", Samples, Plain, kAny, kMost, kSource, Dma),
    N(0x5702, 18, 14, 6, 0, S, "directRing1.block#.startGain", Q23, Plain, kAny, kMost, kSource, Dma),
    N(0x5708, 18, 14, 6, 0, S, "directRing1.block#.increment", Q23, Plain, kAny, kMost, kSource, Dma),
    N(0x5800, 18, 14, 1, 0, S, "directRing2.block#.header", Integer, Plain, kAny, kMost, kSource, Dma),
    N(0x5801, 18, 14, 1, 0, S, "directRing2.block#.slope", Samples, Plain, kAny, kMost, kSource, Dma),
    N(0x5802, 18, 14, 6, 0, S, "directRing2.block#.startGain", Q23, Plain, kAny, kMost, kSource, Dma),
    N(0x5808, 18, 14, 6, 0, S, "directRing2.block#.increment", Q23, Plain, kAny, kMost, kSource, Dma),
    // Reflection gain rows: 6 rows of R gains and the air pair, at most 6 * 24 + 12 words.
    A(0x5900, 156, S, "reflectionGains1", Q23, Plain, kSource, Dma),
    A(0x5A00, 156, S, "reflectionGains2", Q23, Plain, kSource, Dma),
    // Reflection Doppler rings: blocks of a header and R slopes, 507 words for R = 12.
    A(0x5C00, 507, S, "reflectionRing1", Samples, Plain, kSource, Dma),
    A(0x5E00, 507, S, "reflectionRing2", Samples, Plain, kSource, Dma),
    // Late taps per output: [G][2G delay, gain pairs] and the air pair at +0xFD.
    N(0x6000, 6, 0x100, 1, 1, S, "lateTaps1.output#.count", Integer, Plain, 0, 63, kSource, Dma),
    N(0x6001, 6, 0x100, 252, 1, S, "lateTaps1.output#.tap", Q23, TapPairs, kAny, kMost, kSource, Dma),
    N(0x60FD, 6, 0x100, 1, 1, S, "lateTaps1.output#.airGain", Q23, Plain, kAny, kMost, kSource, Dma),
    N(0x60FE, 6, 0x100, 1, 1, S, "lateTaps1.output#.airPole", Q23, Plain, kAny, kMost, kSource, Dma),
    N(0x6600, 6, 0x100, 1, 1, S, "lateTaps2.output#.count", Integer, Plain, 0, 63, kSource, Dma),
    N(0x6601, 6, 0x100, 252, 1, S, "lateTaps2.output#.tap", Q23, TapPairs, kAny, kMost, kSource, Dma),
    N(0x66FD, 6, 0x100, 1, 1, S, "lateTaps2.output#.airGain", Q23, Plain, kAny, kMost, kSource, Dma),
    N(0x66FE, 6, 0x100, 1, 1, S, "lateTaps2.output#.airPole", Q23, Plain, kAny, kMost, kSource, Dma),

    // Stereo registers.
    R(0x63, T, "filterTypeMask", Integer, 0, 0x3F, kOutput),
    N(0x700, 6, 0x14, 20, 1, T, "output#.eq", Q20, Biquads, kAny, kMost, kOutput, Reg),
    R(0x800, T, "delay1", Samples, 0, kMost, kInput),
    R(0x801, T, "gain1", Q21, kAny, kMost, kInput),
    R(0x802, T, "delay2", Samples, 0, kMost, kInput),
    R(0x803, T, "gain2", Q21, kAny, kMost, kInput),
    R(0x804, T, "mixDelay", Samples, 0, kMost, kInput),
    R(0x805, T, "mixGainA", Q21, kAny, kMost, kInput),
    R(0x806, T, "mixGainB", Q21, kAny, kMost, kInput),
    N(0x820, 6, 2, 1, 1, T, "output#.source", Integer, Plain, 0, 2, kOutput, Reg),
    N(0x821, 6, 2, 1, 1, T, "output#.delay", Samples, Plain, 0, UnitAddressMap::kMaxOutputDelay, kOutput, Reg,
      RowCheck::OutputDelay),
    N(0x840, 6, 1, 1, 1, T, "output#.gain", Q22, Plain, kAny, kMost, kOutput, Reg),
    A(0xA00, 155, T, "graphicEqInput1", Q20, Biquads, kGraphic, Reg),
    R(0xA9B, T, "graphicEqInput1.gain", Q21, kAny, kMost, kGraphic),
    A(0xB00, 155, T, "graphicEqInput2", Q20, Biquads, kGraphic, Reg),
    R(0xB9B, T, "graphicEqInput2.gain", Q21, kAny, kMost, kGraphic),
    A(0xC00, 155, T, "graphicEqMix", Q20, Biquads, kGraphic, Reg),
    R(0xC9B, T, "graphicEqMix.gain", Q21, kAny, kMost, kGraphic),

    // Stereo DMA areas: FIR [N - 1][N taps] in 0x200 words, IIR [S][5S words] in 0x40 words.
    N(0x6000, 6, 0x200, 1, 1, T, "output#.firLength", Integer, Plain, 0, 510, kOutput, Dma, RowCheck::FirStart),
    N(0x6001, 6, 0x200, 511, 1, T, "output#.fir", Q22, Plain, kAny, kMost, kOutput, Dma, RowCheck::FirBody),
    N(0x6C00, 6, 0x40, 1, 1, T, "output#.iirSections", Integer, Plain, 0, 8, kOutput, Dma, RowCheck::IirStart),
    N(0x6C01, 6, 0x40, 40, 1, T, "output#.iir", HalvedQ23, Biquads, kAny, kMost, kOutput, Dma, RowCheck::IirBody),
};
// clang-format on

bool InMode(const UnitAddressRow &row, UnitMode mode)
{
    // A row belongs to a mode when it carries that mode's bit. Spatial and stereo rows share
    // addresses such as 0x6000 and 0x6001 and are told apart only here.
    return (row.modes & (mode == UnitMode::Spatial ? kSpatialMap : kStereoMap)) != 0;
}

[[gnu::format(printf, 1, 2)]] std::string Printf(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Text longer than 255 characters is cut off by vsnprintf.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The word as the encoding shows it: a real value, a sample count or an integer (with its hex
// form once it is no longer a small number).
std::string FormatValue(std::int32_t word, Encoding encoding)
{
    switch (encoding)
    {
    case Encoding::Samples:
        return Printf("%d", word);
    case Encoding::Integer:
        // Integers outside 0..9 also print WordBits of the word in hex; 0 to 9 print plain.
        if (word < 0 || word > 9)
            return Printf("%d (0x%X)", word, WordBits(word));
        return Printf("%d", word);
    default:
        // Every other encoding goes through WordValue and prints with up to 8 significant digits.
        return Printf("%.8g", WordValue(word, encoding));
    }
}

MapProblem OutOfRange(const UnitAddress &found, std::uint32_t address, std::int32_t word)
{
    // Both bounds are inclusive; a word in range means no problem.
    if (word >= found.MinWord() && word <= found.MaxWord())
        return std::nullopt;
    return Printf("0x%X %s = %d is outside %d .. %d", address, found.Name().c_str(), word, found.MinWord(),
                  found.MaxWord());
}

} // namespace

std::string UnitAddress::Name() const
{
    if (!row)
        return {};
    std::string name;
    // Each '#' becomes the element plus firstNumber. Element 0 of output#.compensation, numbered
    // from 1, gives output1.compensation.
    for (const char *c = row->name; *c; ++c)
    {
        if (*c == '#')
            name += std::to_string(element + row->firstNumber);
        else
            name += *c;
    }
    // Single-word rows need no word index.
    if (row->words == 1)
        return name;
    static constexpr const char *kBiquadWords[] = {"b0", "b1", "b2", "a2", "a1"};
    switch (row->layout)
    {
    case WordLayout::Plain:
        return name + "[" + std::to_string(word) + "]";
    case WordLayout::Biquads:
        // Five words make one section, so word 7 is section 7 / 5 = 1, word 7 % 5 = 2, giving
        // [1].b2.
        return name + "[" + std::to_string(word / 5) + "]." + kBiquadWords[word % 5];
    case WordLayout::TapPairs:
        // Words alternate between delay and gain, so word 3 is [1].gain.
        return name + "[" + std::to_string(word / 2) + (word % 2 == 0 ? "].delay" : "].gain");
    }
    return name;
}

Encoding UnitAddress::WordEncoding() const
{
    if (!row)
        return Encoding::Integer;
    // Even words of a tap-pair row are delays and read as sample counts, whatever the row's
    // encoding.
    if (row->layout == WordLayout::TapPairs && word % 2 == 0)
        return Encoding::Samples;
    return row->encoding;
}

std::int32_t UnitAddress::MinWord() const
{
    if (!row)
        return 0;
    // Tap delays are bounded below by 0, while the gains keep the row's minimum. Both keep the
    // row's maximum.
    if (row->layout == WordLayout::TapPairs && word % 2 == 0)
        return 0; // a tap delay
    return row->minWord;
}

std::int32_t UnitAddress::MaxWord() const
{
    return row ? row->maxWord : 0;
}

// The whole table, for callers that list or scan every row.
std::span<const UnitAddressRow> UnitAddressMap::Rows()
{
    return kRows;
}

UnitAddress UnitAddressMap::Lookup(UnitMode mode, std::uint32_t address)
{
    // A linear scan in table order that returns the first row covering the address. For example,
    // take 0x5705 in spatial mode. The header row gives element 0, word 5, but it has only one
    // word. The slope row gives word 4, again too many. The startGain row at 0x5702 gives element
    // 0, word 3 of 6, and matches as directRing1.block0.startGain[3].
    for (const UnitAddressRow &row : kRows)
    {
        // Addresses below the base are skipped before subtracting, so the unsigned offset cannot
        // wrap.
        if (!InMode(row, mode) || address < row.base)
            continue;
        const std::uint32_t offset = address - row.base;
        const std::uint32_t element = offset / row.stride;
        const std::uint32_t word = offset % row.stride;
        // The offset must fall within both the element count and the word count. Offsets between
        // the last word of an element and the next stride match nothing.
        if (element < row.elements && word < row.words)
            return {&row, static_cast<int>(element), static_cast<int>(word)};
    }
    // An empty UnitAddress tests false and has no row.
    return {};
}

std::string UnitAddressMap::Format(UnitMode mode, std::uint32_t address, std::int32_t word)
{
    const UnitAddress found = Lookup(mode, address);
    // Unmatched addresses still print the word in decimal and as WordBits in hex.
    if (!found)
        return Printf("0x%X (not in the %s map) = %d (0x%X)", address, UnitModeName(mode), word,
                      WordBits(word));
    const Encoding encoding = found.WordEncoding();
    // The name and the encoding's name, then the value in that encoding.
    std::string text = Printf("0x%X %s %s = ", address, found.Name().c_str(), EncodingName(encoding));
    text += FormatValue(word, encoding);
    // Task and control words get a decoded description after the value.
    if (found.row->check == RowCheck::TaskWord)
        text += " " + UnitTaskWord::Describe(mode, WordBits(word));
    else if (found.row->check == RowCheck::ControlWord)
        text += " " + DescribeControlWord(word);
    return text;
}

MapProblem UnitAddressMap::CheckWrite(UnitMode mode, std::uint32_t address, std::int32_t word)
{
    const UnitAddress found = Lookup(mode, address);
    if (!found)
    {
        // Spatial addresses inside effect slots 3 and 4 get their own message instead of the plain
        // not-in-map one.
        const int slot = mode == UnitMode::Spatial ? EffectSlotOf(address) : 0;
        if (slot > 2)
            return CheckEffectSlot(slot);
        return Printf("0x%X is not in the %s map", address, UnitModeName(mode));
    }
    // A special check replaces the range test; rows with no special check fall through to
    // OutOfRange.
    switch (found.row->check)
    {
    case RowCheck::ControlWord:
        return CheckControlWord(word);
    case RowCheck::TaskWord:
        return CheckTaskWord(mode, word);
    case RowCheck::StandAloneMode:
        // Stricter than the row's 2..8 range: 3, 5, 6 and 7 are refused.
        if (word != 2 && word != 4 && word != 8)
            return Printf("stand-alone mode code %d is not 2, 4 or 8", word);
        return std::nullopt;
    case RowCheck::EffectLink:
        // A word of 2 is refused, although the row's range allows 0..3.
        if (word != 0 && word != 1 && word != 3)
            return Printf("effect link word %d is not 0, 1 or 3", word);
        return std::nullopt;
    case RowCheck::OutputDelay:
        return CheckOutputDelay(word);
    default:
        break;
    }
    return OutOfRange(found, address, word);
}

MapProblem UnitAddressMap::CheckBlock(UnitMode mode, std::uint32_t address,
                                      std::span<const std::int32_t> words)
{
    if (words.empty())
        return Printf("empty block at 0x%X", address);
    const UnitAddress first = Lookup(mode, address);
    if (first)
    {
        const RowCheck check = first.row->check;
        // A block starting at a FIR or IIR length word is first checked as a whole filter.
        if (check == RowCheck::FirStart)
            if (MapProblem problem = CheckFirBlock(words))
                return Printf("0x%X: ", address) + *problem;
        if (check == RowCheck::IirStart)
            if (MapProblem problem = CheckIirBlock(words))
                return Printf("0x%X: ", address) + *problem;
        // Starting inside a FIR or IIR body is refused: the block must begin at the length or
        // section word.
        if (check == RowCheck::FirBody || check == RowCheck::IirBody)
            return Printf("0x%X %s: a filter block must start at its area", address, first.Name().c_str());
    }
    // Each word is then looked up at its own address and range-checked. A block may therefore
    // cross row borders as long as every address is mapped.
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::uint32_t at = address + static_cast<std::uint32_t>(i);
        const UnitAddress found = Lookup(mode, at);
        if (!found)
        {
            // Only the last word may be unmapped, and only when it is zero and the block has an
            // even word count. Four words ending in 0 past the map pass; three do not.
            const bool padding = i + 1 == words.size() && words.size() % 2 == 0 && words[i] == 0;
            if (padding)
                break;
            return Printf("block at 0x%X: word %zu at 0x%X is not in the %s map", address, i, at,
                          UnitModeName(mode));
        }
        // A block that starts before a filter area may not reach that area's length word.
        if (found.row->check == RowCheck::FirStart || found.row->check == RowCheck::IirStart)
            if (i != 0)
                return Printf("block at 0x%X runs into the filter area at 0x%X", address, at);
        if (MapProblem problem = OutOfRange(found, at, words[i]))
            return problem;
    }
    return std::nullopt;
}

MapProblem UnitAddressMap::CheckOutputDelay(std::int32_t samples)
{
    if (samples < 0 || samples > kMaxOutputDelay)
        return Printf("output delay %d is outside 0 .. %d samples", samples, kMaxOutputDelay);
    return std::nullopt;
}

MapProblem UnitAddressMap::CheckFirBlock(std::span<const std::int32_t> words)
{
    if (words.empty())
        return std::string("empty FIR block");
    // The block may hold at most kMaxFirWords words.
    if (words.size() > static_cast<std::size_t>(kMaxFirWords))
        return Printf("FIR block of %zu words is longer than %d", words.size(), kMaxFirWords);
    // The first word holds N - 1. Widening to 64 bits keeps N = word + 1 from overflowing at the
    // largest word.
    const std::int64_t taps = std::int64_t{words[0]} + 1;
    // N must be odd and between 1 and kMaxFirWords - 1. A first word of 254 gives N = 255.
    if (taps < 1 || taps > kMaxFirWords - 1 || taps % 2 == 0)
        return Printf("FIR length N = %lld is not odd from 1 to %d", static_cast<long long>(taps),
                      kMaxFirWords - 1);
    // The block needs the length word plus N taps, so N = 255 needs at least 256 words.
    if (words.size() < static_cast<std::size_t>(taps) + 1)
        return Printf("FIR block of %zu words is shorter than N + 1 = %lld", words.size(),
                      static_cast<long long>(taps) + 1);
    return std::nullopt;
}

MapProblem UnitAddressMap::CheckIirBlock(std::span<const std::int32_t> words)
{
    if (words.empty())
        return std::string("empty IIR block");
    const std::int32_t sections = words[0];
    if (sections < 0 || sections > kMaxIirSections)
        return Printf("IIR block has S = %d sections, not 0 to %d", sections, kMaxIirSections);
    // One count word plus five coefficients per section, so S = 8 needs 41 words.
    const std::size_t needed = 1 + 5 * static_cast<std::size_t>(sections);
    if (words.size() < needed)
        return Printf("IIR block of %zu words is shorter than 5S + 1 = %zu", words.size(), needed);
    // Each output's IIR area is 0x40 words, so a longer block is refused.
    if (words.size() > 0x40)
        return Printf("IIR block of %zu words is longer than its area of 64 words", words.size());
    // Only the S sections after the count word are decoded; any words past 5S + 1 get no stability
    // check.
    const std::vector<Biquad> biquads = DecodeBiquads(words.subspan(1, needed - 1), Encoding::HalvedQ23);
    for (std::size_t s = 0; s < biquads.size(); ++s)
        if (!IsStable(biquads[s]))
            return Printf("IIR section %zu is unstable: a1 = %.8g, a2 = %.8g", s, biquads[s].a1,
                          biquads[s].a2);
    return std::nullopt;
}

MapProblem UnitAddressMap::CheckEffectSlot(int slot)
{
    // Slots 1 and 2 pass. CheckWrite only calls this for slots above 2.
    if (slot == 1 || slot == 2)
        return std::nullopt;
    return Printf("effect slot %d is not built: only slots 1 and 2 are used", slot);
}

MapProblem UnitAddressMap::CheckControlWord(std::int32_t word)
{
    const ControlWord control = DecodeControlWord(word);
    switch (control.kind)
    {
    case ControlWord::Volume:
        if (control.level > kMaxVolumeLevel)
            return Printf("output %d volume level %d is above %d", control.output, control.level,
                          kMaxVolumeLevel);
        return std::nullopt;
    case ControlWord::InputMutes:
        // Input mutes have two bits and output mutes six; any higher bit is refused.
        if (control.mask > 0x3)
            return Printf("input mute mask 0x%X has bits beyond inputs 1 and 2", control.mask);
        return std::nullopt;
    case ControlWord::OutputMutes:
        if (control.mask > 0x3F)
            return Printf("output mute mask 0x%X has bits beyond outputs 1 to 6", control.mask);
        return std::nullopt;
    case ControlWord::Invalid:
        break;
    }
    // Reached for Invalid and for any kind the switch does not return on.
    return Printf("control word 0x%X is neither a volume nor a mute mask", WordBits(word));
}

MapProblem UnitAddressMap::CheckTaskWord(UnitMode mode, std::int32_t word)
{
    // The word passes only when none of its bits are unknown to the mode's program.
    const std::uint32_t unknown = UnitTaskWord::UnknownBits(mode, WordBits(word));
    if (unknown == 0)
        return std::nullopt;
    return Printf("task word 0x%X has bits 0x%X that the %s program does not use", WordBits(word), unknown,
                  UnitModeName(mode));
}

ControlWord UnitAddressMap::DecodeControlWord(std::int32_t word)
{
    const std::uint32_t bits = WordBits(word);
    ControlWord control;
    // The group is everything above the low 12 bits: 0x3200 is group 3 with a low part of 0x200.
    const std::uint32_t group = bits >> 12;
    const int low = static_cast<int>(bits & 0xFFF);
    // Group 0xD holds input mutes, group 1 output mutes, and groups 2 to 7 volumes.
    if (group == 0xD)
    {
        control.kind = ControlWord::InputMutes;
        control.mask = low;
    }
    else if (group == 0x1)
    {
        control.kind = ControlWord::OutputMutes;
        control.mask = low;
    }
    else if (group >= 0x2 && group <= 0x7)
    {
        control.kind = ControlWord::Volume;
        // Volume groups 2 to 7 name outputs 1 to 6, so 0x3200 is output 2 at level 512.
        control.output = static_cast<int>(group) - 1;
        control.level = low;
    }
    // Any other group leaves the control as default-constructed.
    return control;
}

std::string UnitAddressMap::DescribeControlWord(std::int32_t word)
{
    const ControlWord control = DecodeControlWord(word);
    switch (control.kind)
    {
    case ControlWord::Volume:
        return Printf("(output %d volume %d)", control.output, control.level);
    case ControlWord::InputMutes:
        return Printf("(input mutes 0x%X)", control.mask);
    case ControlWord::OutputMutes:
        return Printf("(output mutes 0x%X)", control.mask);
    case ControlWord::Invalid:
        break;
    }
    return "(invalid)";
}

std::vector<Biquad> UnitAddressMap::DecodeBiquads(std::span<const std::int32_t> words, Encoding encoding)
{
    std::vector<Biquad> sections;
    sections.reserve(words.size() / 5);
    // Only whole sections are read: 7 words give one section, and the last 2 words are ignored.
    for (std::size_t i = 0; i + 5 <= words.size(); i += 5)
        sections.push_back({WordValue(words[i], encoding), WordValue(words[i + 1], encoding),
                            WordValue(words[i + 2], encoding), WordValue(words[i + 3], encoding),
                            WordValue(words[i + 4], encoding)});
    return sections;
}

bool UnitAddressMap::IsStable(const Biquad &section)
{
    // Tests that the poles lie inside the stability triangle. a1 = -1.8 with a2 = 0.81 passes,
    // since 1.8 < 1.81; a1 = -1.9 with the same a2 fails.
    return std::abs(section.a2) < 1.0 && std::abs(section.a1) < 1.0 + section.a2;
}

int UnitAddressMap::EffectSlotOf(std::uint32_t address)
{
    // Addresses 257 to 384 cover four slots of 32 registers; any other address belongs to no slot.
    if (address < 257 || address >= 257 + 4 * 32)
        return 0;
    const std::uint32_t offset = (address - 257) % 32;
    // Offsets 0 to 22 in a slot match the span 0x101 to 0x117 of slot 1; the rest of the slot
    // returns 0. Address 321 is 64 past 257, so it is slot 3.
    return offset <= 22 ? static_cast<int>((address - 257) / 32) + 1 : 0;
}
