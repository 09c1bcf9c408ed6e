#pragma once

#include "shell/XmlElement.h"

#include <cstdint>

// What the spatial view window keeps between its lives and between runs: its geometry and window
// state, the scene colours, the listener's follow-path flag and the friction. It is the "formVBAP"
// element of settings.xml. Colours hold red in the low byte.
class TVBAPSettings
{
public:
    std::int32_t width = 300;
    std::int32_t height = 200;
    std::int32_t left = 50;
    std::int32_t top = 50;
    std::uint8_t windowState = 2; // 0 normal, 1 minimised, 2 maximised
    std::int32_t colorBackground = 0x000000;
    std::int32_t colorRoom = 0xFFFFFF;
    std::int32_t colorSource1 = 0x0000FF;
    std::int32_t colorSource2 = 0x008000;
    std::int32_t colorListener = 0xFF00FF;
    bool followPath = false;
    float friction = 25.0f;
    // The friction the Joystick Options dialog sets, 0 to this.
    static constexpr int MaxFriction = 50;

    void SetColours(std::int32_t background, std::int32_t room, std::int32_t source1, std::int32_t source2,
                    std::int32_t listener);
    void GetColours(std::int32_t &background, std::int32_t &room, std::int32_t &source1,
                    std::int32_t &source2, std::int32_t &listener) const;

    // A missing key other than "friction" throws XmlError. Geometry and colours that are not
    // integers read as -1; a "followPath" that is not a number reads as true; a missing or
    // malformed "friction" gives 25; another is read as the whole number the friction slider
    // (0 .. MaxFriction) shows for it.
    void LoadFromXML(const XmlElement &element);
    void SaveToXML(XmlElement element) const;
};

extern TVBAPSettings *settingsVBAP;
