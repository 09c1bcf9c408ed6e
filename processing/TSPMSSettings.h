#pragma once

#include "shell/XmlElement.h"

#include <cstdint>

// What the stereo setup view keeps between its lives and between runs: its geometry, window
// state and colours. It is the "formSPMS" element of settings.xml. Colours hold red in the low
// byte.
class TSPMSSettings
{
public:
    std::int32_t width = 300;
    std::int32_t height = 200;
    std::int32_t left = 50;
    std::int32_t top = 50;
    std::uint8_t windowState = 2; // 0 normal, 1 minimised, 2 maximised
    std::int32_t colorBackground = 0;
    std::int32_t colorRoom = 16777215;
    std::int32_t colorLine = 0;
    std::int32_t colorLineActive = 255;

    void SetColors(std::int32_t background, std::int32_t room, std::int32_t line, std::int32_t activeLine);
    void GetColors(std::int32_t &background, std::int32_t &room, std::int32_t &line,
                   std::int32_t &activeLine) const;

    // The keys are read in any order; a missing key keeps its value, one that is not an integer
    // throws XmlError.
    void LoadFromXML(const XmlElement &element);
    void SaveToXML(XmlElement element) const;
};

extern TSPMSSettings *settingsSPMS;
