#pragma once

#include "motion/Couple.h"
#include "shell/XmlElement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The stored couplings of a spatial effects window: 36 couples (4 effects x 3 parameters x 3
// kinds) and the 12 chosen kinds, as the settings element "formSpatialEffects1/2" and the presets
// of "presets/spatialeffects.xml" hold them.
//
// Couple elements "EQ00", "Flanger00", "Vibrato00", "Chorus00", "EQ01" ... "Chorus22" (parameter,
// then kind column, then effect), each with the attribute "init" ("0", or "-1" followed by
// "minValue", "maxValue", "minParam", "maxParam", "isLin", "isAsc"); then the kinds "ctEQ0",
// "ctFlanger0", ... "ctChorus2" as integer text. Integers that are not integers count as -1;
// floats must be finite decimals.
namespace SpatialEffectsElement
{
constexpr const char *EffectPrefixes[4] = {"EQ", "Flanger", "Vibrato", "Chorus"};

// One couple's stored settings; initialised false for "init" "0".
struct CoupleRecord
{
    bool initialised = false;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float minParam = 0.0f;
    float maxParam = 0.0f;
    bool isLin = true;
    bool isAsc = true;
};

struct Record
{
    // By effect x 3 + parameter, then kind column (0 azimuth, 1 distance, 2 speed).
    std::array<std::array<CoupleRecord, 3>, 12> couples{};
    // By effect, then parameter; any byte (a kind outside 0 to 3 leaves its knob alone).
    std::array<std::array<std::uint8_t, 3>, 4> kinds{};
};

// The stored settings of a couple, as they are (no re-basing).
CoupleRecord Of(const Couple &couple);
void WriteCouple(XmlElement element, const CoupleRecord &couple);
CoupleRecord ReadCouple(const XmlElement &element);

void Write(XmlElement element, const Record &record);
// Reads the whole element; a missing element, attribute or child, or a float that is no finite
// decimal, throws XmlError.
Record Read(const XmlElement &element);

// An integer child read leniently: text that is not an integer counts as -1. A missing child
// throws XmlError.
int LenientInt(const XmlElement &element, const std::string &name);
} // namespace SpatialEffectsElement
