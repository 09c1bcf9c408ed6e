/*
 * Writes and reads one movement pattern's parameters as child elements, and wraps them in a
 * settings slot that may be empty. ReadSlot goes through ReadParams, which snaps the stored speed
 * and spin onto their knobs' positions with OnKnob. It then builds the pattern for the read kind
 * with TAutoMove::Create and places it at the origin at scale 1. WriteSlot writes the parameters
 * the pattern reports at scale 1.
 */
#include "motion/AutoMoveElement.h"

#include "processing/UnitWords.h"

#include <cmath>

namespace
{

// A stored value of a knob running linearly from lo to hi over positions 0 .. steps: the value of
// the position the knob takes for it, so the pattern moves as the knob shows.
float OnKnob(float value, float lo, float hi, int steps)
{
    // perUnit is knob positions per unit of value. PositionValue gets the offset from lo, and lo
    // is added back to its result. Long double keeps hi - lo and value - lo from losing low bits
    // before the float result.
    const long double perUnit = steps / (static_cast<long double>(hi) - lo);
    return static_cast<float>(lo + *PositionValue(static_cast<long double>(value) - lo, perUnit, 0, steps));
}

} // namespace

namespace AutoMoveElement
{

void WriteParams(XmlElement element, const AutoMoveParams &params)
{
    element.AddFloat("a", params.a);
    element.AddFloat("b", params.b);
    element.AddFloat("azimuth", params.rotation);
    element.AddFloat("speed", params.speed);
    element.AddFloat("dir", params.direction);
    element.AddFloat("spin", params.spin);
    element.AddFloat("t", params.t);
    element.AddInt("order", params.order);
    // "moving" is always written as "0", and ReadParams never reads it back.
    element.AddText("moving", "0");
    element.AddInt("type", params.kind);
}

AutoMoveParams ReadParams(const XmlElement &element)
{
    AutoMoveParams params;
    params.a = element.ReadSingle("a");
    params.b = element.ReadSingle("b");
    params.rotation = element.ReadSingle("azimuth");
    // The speed knob runs from 0 to MaxSpeed over SpeedSteps positions.
    params.speed = OnKnob(element.ReadSingle("speed"), 0.0f, AutoMoveParams::MaxSpeed, AutoMoveParams::SpeedSteps);
    // The direction switch shows -1 or 1.
    params.direction = element.ReadInt("dir") == -1 ? -1 : 1;
    constexpr float maxSpin = AutoMoveParams::MaxSpin;
    // The spin is negated, snapped on a knob running from -maxSpin to maxSpin, then negated back.
    // Writing 0.0f - x rather than -x turns a snapped zero into +0, never -0.
    params.spin = 0.0f - OnKnob(-element.ReadSingle("spin"), -maxSpin, maxSpin, AutoMoveParams::SpinSteps);
    params.t = element.ReadFloat("t");
    params.order = element.ReadInt("order");
    const int type = element.ReadInt("type");
    // Any other stored type, such as 7 or -1, becomes the same kind 255 before it reaches
    // TAutoMove::Create.
    params.kind = type >= 0 && type <= 3 ? static_cast<AutoMoveKind>(type) : AutoMoveKind(255);
    return params;
}

void WriteSlot(XmlElement element, const TAutoMove *pattern)
{
    // An empty slot has only this attribute and no parameter children.
    element.SetAttribute("set", pattern != nullptr ? "yes" : "no");
    if (pattern != nullptr)
        WriteParams(element, pattern->GetParams(1.0f));
}

std::unique_ptr<TAutoMove> ReadSlot(const XmlElement &element)
{
    if (!element.HasAttribute("set"))
        throw XmlError("the slot " + element.Name() + " has no attribute \"set\"");
    // Only the exact text "no" means empty. "yes" or any other value goes on to read the
    // parameters.
    if (element.Attribute("set") == "no")
        return nullptr;
    const AutoMoveParams params = ReadParams(element);
    std::unique_ptr<TAutoMove> pattern = TAutoMove::Create(params.kind);
    // A null from Create is returned as is, so the caller sees an empty slot.
    if (pattern != nullptr)
        pattern->Init(point2D(0.0f, 0.0f), params, 1.0f);
    return pattern;
}

} // namespace AutoMoveElement
