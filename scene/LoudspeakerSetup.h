#pragma once

#include "shell/XmlElement.h"

#include <array>
#include <cstdint>
#include <vector>

// The content of a loudspeaker setup as it is stored: the root element "vls" of a setup file and
// the child "settings" of "formLSSetup" in settings.xml. Lengths are metres, angles radians.
// Read checks everything a room relies on and throws XmlError otherwise, so that only a complete,
// valid setup ever reaches a room; Write produces what Read takes back unchanged, floats bit for
// bit.
struct LoudspeakerSetup
{
    // Storage limits of the real room.
    static constexpr int kMaxWallPoints = 99;
    static constexpr int kMaxObstacles = 100;
    static constexpr int kMaxObstaclePoints = 99;
    // The smallest view that still gives a finite, positive scale.
    static constexpr float kMinViewSize = 1.0f;

    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
        bool operator==(const Point &) const = default;
    };

    struct Loudspeaker
    {
        bool active = true;
        Point position;
        Point reference;
        bool operator==(const Loudspeaker &) const = default;
    };

    float viewSize = 5.0f;
    float viewOffsetX = 0.0f;
    float viewOffsetY = 0.0f;
    std::uint8_t setupType = 2; // 0 Fixed, 1 ITU 5.1, 2 Custom
    bool bindLoudspeakers = true;
    bool autoSS = false;
    bool subwoofer = false;
    float cutoffFreq = 150.0f;
    std::uint8_t filterType = 1; // 0 Butterworth, 1 Linkwitz-Riley
    int filterOrder = 2;
    Point sweetSpot{2.5f, 2.5f};
    float radius = 0.5f;
    float azimuth = 1.5707964f;
    std::array<Loudspeaker, 6> loudspeakers{};
    std::vector<Point> walls;
    std::vector<std::vector<Point>> obstacles;

    bool operator==(const LoudspeakerSetup &) const = default;
    // Equal with every decimal the same bit for bit (-0 is not 0).
    bool IdenticalTo(const LoudspeakerSetup &other) const;

    // Reads the children of `element` (its own name is not examined). Throws XmlError on a
    // missing element or attribute, a decimal that is not a finite single-precision number, a
    // count beyond the storage limits or negative, a setup type outside 0..2, a crossover type
    // outside 0..1, a negative sweet-spot radius or a view below 1 m. Integers that are no number
    // read -1; flags are false only when they read 0.
    static LoudspeakerSetup Read(const XmlElement &element);
    // Appends the children to `element`.
    void Write(XmlElement element) const;
};
