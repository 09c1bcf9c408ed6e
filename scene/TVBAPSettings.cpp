/*
 * Reads and writes the spatial view window's settings element and holds the global settingsVBAP
 * pointer. Loading reads every integer key through ParseInteger and turns a value that is not an
 * integer into -1. Saving writes the bounds and window state through ViewWindowState::WriteBounds,
 * then the colours, the flag and the friction.
 */
#include "scene/TVBAPSettings.h"

#include "processing/UnitWords.h"
#include "shell/ViewWindowState.h"

#include <algorithm>
#include <cmath>
#include <limits>

TVBAPSettings *settingsVBAP = nullptr;

namespace
{

// The key's text as an integer, -1 when it is not one; a missing key throws.
long long IntegerOrMinusOne(const XmlElement &element, const char *name)
{
    return XmlElement::ParseInteger(element.ReadText(name)).value_or(-1);
}

std::int32_t Int32OrMinusOne(const XmlElement &element, const char *name)
{
    // A value outside the int32 range is narrowed by the cast, not clamped.
    return static_cast<std::int32_t>(IntegerOrMinusOne(element, name));
}

} // namespace

void TVBAPSettings::SetColours(std::int32_t background, std::int32_t room, std::int32_t source1,
                               std::int32_t source2, std::int32_t listener)
{
    colorBackground = background;
    colorRoom = room;
    colorSource1 = source1;
    colorSource2 = source2;
    colorListener = listener;
}

void TVBAPSettings::GetColours(std::int32_t &background, std::int32_t &room, std::int32_t &source1,
                               std::int32_t &source2, std::int32_t &listener) const
{
    background = colorBackground;
    room = colorRoom;
    source1 = colorSource1;
    source2 = colorSource2;
    listener = colorListener;
}

void TVBAPSettings::LoadFromXML(const XmlElement &element)
{
    windowState = ViewWindowState::FromText(element.ReadText("state"));
    left = Int32OrMinusOne(element, "left");
    top = Int32OrMinusOne(element, "top");
    width = Int32OrMinusOne(element, "width");
    height = Int32OrMinusOne(element, "height");
    colorBackground = Int32OrMinusOne(element, "colorBackground");
    colorRoom = Int32OrMinusOne(element, "colorRoom");
    colorSource1 = Int32OrMinusOne(element, "colorSource1");
    colorSource2 = Int32OrMinusOne(element, "colorSource2");
    colorListener = Int32OrMinusOne(element, "colorListener");
    followPath = IntegerOrMinusOne(element, "followPath") != 0;
    // The default is set before the lookup, so a missing or rejected key leaves 25.
    friction = 25.0f;
    if (const XmlElement value = element.Find("friction"))
    {
        const auto number = XmlElement::ParseFloat(value.Text());
        // Infinities, values beyond the float range and NaN are all rejected here; NaN fails
        // because any comparison with it is false. This check comes before the narrowing cast.
        if (number && std::fabs(*number) <= std::numeric_limits<float>::max())
            friction = static_cast<float>(*PositionValue(*number, 1.0L, 0, MaxFriction));
    }
}

void TVBAPSettings::SaveToXML(XmlElement element) const
{
    ViewWindowState::WriteBounds(element, left, top, width, height, windowState);
    element.AddInt("colorBackground", colorBackground);
    element.AddInt("colorRoom", colorRoom);
    element.AddInt("colorSource1", colorSource1);
    element.AddInt("colorSource2", colorSource2);
    element.AddInt("colorListener", colorListener);
    element.AddFlag("followPath", followPath);
    element.AddFloat("friction", friction);
}
