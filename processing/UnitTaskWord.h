#pragma once

// The bits of the unit's task word (unit word 0x62) in both modes. The same bit means different
// things in the two programs (0x400 is the channel 2 effect in spatial mode and output 1 routed in
// stereo mode). Standard library only, like the address map.

#include "processing/UnitWords.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct UnitTaskBit
{
    std::uint32_t mask;
    const char *spatialName; // null: not used in spatial mode
    const char *stereoName;  // null: not used in stereo mode
    bool oneShot;            // sent once with a task write, never kept in the host copy
    const char *owner;       // the class that sets it
};

struct UnitTaskWord
{
    // Every bit of the table: kept bits first, then the one-shot values.
    static std::span<const UnitTaskBit> Bits();

    // The name of one bit (or one-shot value) in a mode; empty when the mode does not use it.
    static std::string_view Name(UnitMode mode, std::uint32_t mask);
    // The mask of a named bit in a mode; 0 for an unknown name.
    static std::uint32_t ByName(UnitMode mode, std::string_view name);

    // Bits of a task write that mean nothing in the mode. A one-shot value counts only as a whole
    // (0x40 alone is not known; 0x20040 clears a stand-alone mode).
    static std::uint32_t UnknownBits(UnitMode mode, std::uint32_t word);

    // "eqChannel1|scene", unknown bits in hex at the end, "none" for 0.
    static std::string Describe(UnitMode mode, std::uint32_t word);

    // The bits that the device link's numbered start operations set (1 to 4).
    static std::uint32_t EqualizerBit(int n);
    static std::uint32_t EffectBit(int n);
};
