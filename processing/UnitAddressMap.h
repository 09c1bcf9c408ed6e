#pragma once

// Everything the program writes into the unit, as one table of data: register addresses and DMA
// areas of both modes with their names, encodings, allowed words and the class that writes them,
// plus the checks a decoded write must pass. Standard library only: the simulated unit compiles
// this file too, to print its traffic as names and real values and to flag bad writes.

#include "processing/UnitWords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Which program a row belongs to (bit mask).
inline constexpr std::uint8_t kSpatialMap = 1;
inline constexpr std::uint8_t kStereoMap = 2;
inline constexpr std::uint8_t kBothMaps = kSpatialMap | kStereoMap;

// How the words of one element are named (and, for tap pairs, encoded).
enum class WordLayout : std::uint8_t
{
    Plain,    // name[k]
    Biquads,  // name[section].b0 .. a1, five words per section in the order b0, b1, b2, a2, a1
    TapPairs, // name[pair].delay (samples) and name[pair].gain (the row's encoding)
};

// Rows that need more than a range check.
enum class RowCheck : std::uint8_t
{
    None,
    ControlWord,
    TaskWord,
    StandAloneMode, // 2, 4 or 8
    EffectLink,     // 0, 1 or 3
    OutputDelay,    // at most 7,679 samples
    FirStart,       // first word of a FIR block: N - 1
    FirBody,
    IirStart, // first word of an IIR block: S
    IirBody,
};

// One row of the table: `elements` copies, `stride` words apart, of `words` consecutive words.
struct UnitAddressRow
{
    std::uint32_t base;
    std::uint16_t elements;
    std::uint16_t stride;
    std::uint16_t words;
    std::uint8_t modes;
    std::uint8_t firstNumber; // number of element 0 in the name ('#' in `name`)
    const char *name;
    Encoding encoding;
    WordLayout layout;
    std::int32_t minWord; // allowed words
    std::int32_t maxWord;
    const char *owner; // the class that writes it
    bool dma;          // written as DMA blocks rather than register writes
    RowCheck check;
};

// One address found in the table.
struct UnitAddress
{
    const UnitAddressRow *row = nullptr;
    int element = 0; // which copy of the row
    int word = 0;    // word within the element

    explicit operator bool() const { return row != nullptr; }
    // "output1.delay", "graphicEqMix[30].a1", "lateTaps1.output1.tap[3].gain"
    std::string Name() const;
    Encoding WordEncoding() const;
    std::int32_t MinWord() const;
    std::int32_t MaxWord() const;
    double MinValue() const { return WordValue(MinWord(), WordEncoding()); }
    double MaxValue() const { return WordValue(MaxWord(), WordEncoding()); }
    const char *Owner() const { return row ? row->owner : ""; }
};

// A biquad (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) as decoded from its words.
struct Biquad
{
    double b0, b1, b2, a2, a1;
};

// The control word (unit word 0x33) taken apart.
struct ControlWord
{
    enum Kind
    {
        Volume,      // 0x1000 * (output + 1) + level, outputs 1 to 6
        InputMutes,  // 0xD000 + mask
        OutputMutes, // 0x1000 + mask
        Invalid,
    };
    Kind kind = Invalid;
    int output = 0; // 1 to 6 for a volume
    int level = 0;
    int mask = 0;
};

// A check's finding; no value means the write is fine.
using MapProblem = std::optional<std::string>;

struct UnitAddressMap
{
    static std::span<const UnitAddressRow> Rows();

    // The row, element and word of an address in a mode's map; empty when the mode has none.
    static UnitAddress Lookup(UnitMode mode, std::uint32_t address);

    // "0x805 mixGainA Q21 = 0.5"; the task word and the control word are also spelled out.
    static std::string Format(UnitMode mode, std::uint32_t address, std::int32_t word);

    // A register write: the address must be in the mode's map and the word in its range.
    static MapProblem CheckWrite(UnitMode mode, std::uint32_t address, std::int32_t word);
    // A DMA or Doppler block of decoded words from a start address. A final zero word that falls
    // outside the map is taken as the padding of an odd count. FIR and IIR blocks are checked
    // whole.
    static MapProblem CheckBlock(UnitMode mode, std::uint32_t address, std::span<const std::int32_t> words);

    // The checks of single values and blocks, on decoded data.
    static MapProblem CheckOutputDelay(std::int32_t samples);             // at most 7,679
    static MapProblem CheckFirBlock(std::span<const std::int32_t> words); // [N - 1][N taps]
    static MapProblem CheckIirBlock(std::span<const std::int32_t> words); // [S][5S words]
    static MapProblem CheckEffectSlot(int slot);                          // 1 or 2
    static MapProblem CheckControlWord(std::int32_t word);                // level at most 1023
    static MapProblem CheckTaskWord(UnitMode mode, std::int32_t word);

    static ControlWord DecodeControlWord(std::int32_t word);
    static std::string DescribeControlWord(std::int32_t word);
    // Sections of five words b0, b1, b2, a2, a1 in an encoding (Q20 or halved Q23).
    static std::vector<Biquad> DecodeBiquads(std::span<const std::int32_t> words, Encoding encoding);
    // Both poles strictly inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
    static bool IsStable(const Biquad &section);

    // The effect slot (1 to 4) whose registers contain an address, 0 for none.
    static int EffectSlotOf(std::uint32_t address);

    static constexpr std::int32_t kMaxOutputDelay = 7679;
    static constexpr int kMaxFirWords = 512;
    static constexpr int kMaxIirSections = 8;
    static constexpr int kMaxVolumeLevel = 1023;
};
