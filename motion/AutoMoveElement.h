#pragma once

#include "motion/TAutoMove.h"
#include "shell/XmlElement.h"

#include <memory>

// The element of one movement pattern in the settings ("amS10" ... "amL4") and in the preset file
// "presets/automove.xml": "a", "b", "azimuth" (the rotation), "speed", "dir", "spin", "t" as
// decimal text, "order" as an integer, "moving" "0" and "type" as an integer, in this order; a
// settings slot also has the attribute "set" ("yes", or "no" for an empty slot and nothing else).
namespace AutoMoveElement
{
// Adds the children of the parameters.
void WriteParams(XmlElement element, const AutoMoveParams &params);
// Reads them: a missing child, a malformed or non-finite number throws XmlError; the speed and
// the spin are read as the values their knobs show for them, the direction as -1 or 1 as its
// switch shows it; the type is read as it stands (a type outside 0 to 3 is the caller's to refuse).
AutoMoveParams ReadParams(const XmlElement &element);

// A slot: its pattern's parameters at scale 1, or only "set" = "no" for an empty one.
void WriteSlot(XmlElement element, const TAutoMove *pattern);
// The pattern of a slot element placed at the origin at scale 1; none for "set" = "no" or a type
// outside 0 to 3. A missing "set" attribute or key throws XmlError.
std::unique_ptr<TAutoMove> ReadSlot(const XmlElement &element);
} // namespace AutoMoveElement
