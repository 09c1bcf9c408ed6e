#pragma once

// The rectangular room of the image-source model (floor and ceiling are not mirrored).
//
// One-dimensional image series along an axis of extent L with the source at s: index 0 is s,
// odd indexes lie on the negative side (grid offset -(i + 1) / 2), even ones on the positive side
// (grid offset i / 2): s, -s, 2L - s, s - 2L, s + 2L, -s - 2L, 4L - s, ... Image i has m(i) =
// (i + 1) / 2 reflections, a(i) of them off the wall at 0 and b(i) off the wall at L.

#include "scene/point2D.h"
#include "scene/reflection2D.h"

#include <array>
#include <cmath>
#include <span>
#include <vector>

// Orders up to this are prepared (tables of 41 one-dimensional images).
inline constexpr int kMaxImageOrder = 20;

// Images of an order N: 2N(N + 1) + 1.
constexpr int ImageCount(int order)
{
    return 2 * order * (order + 1) + 1;
}

// Reflections of one-dimensional image i: in all, off the wall at 0 (a), off the wall at L (b).
constexpr int ImageReflections(int i)
{
    return (i + 1) / 2;
}
constexpr int ReflectionsAtZero(int i)
{
    const int m = ImageReflections(i);
    return i % 2 == 1 ? (m + 1) / 2 : m / 2;
}
constexpr int ReflectionsAtLength(int i)
{
    return ImageReflections(i) - ReflectionsAtZero(i);
}

// Room copy of one-dimensional image i: 0, -1, 1, -2, 2, ...
constexpr int ImageGridOffset(int i)
{
    return i % 2 == 1 ? -(i + 1) / 2 : i / 2;
}

// Position of one-dimensional image i of a source at s on an axis of extent L.
float ImagePosition(int i, float s, float extent);

class room2D
{
public:
    float length = 0.0f; // along x, metres
    float width = 0.0f;  // along y
    float height = 0.0f; // only the reverberation time uses it
    // Amplitude reflection coefficients of the walls x = 0, x = length, y = 0, y = width.
    std::array<float, 4> wallCoefficients{};

    room2D(float roomLength, float roomWidth, float roomHeight, const std::array<float, 4> &coefficients);

    // Whether sizes (metres) and wall coefficients describe a room the scene can be built in:
    // finite sizes (length and width are then clamped to the scene's range), a height above 0
    // and coefficients within 0..1. The one rule for a room from the sound field panel, a
    // settings element, a preset or a trajectory's header.
    static bool Buildable(float length, float width, float height, const std::array<float, 4> &coefficients)
    {
        if (!std::isfinite(length) || !std::isfinite(width) || !std::isfinite(height) || !(height > 0.0f))
            return false;
        for (const float c : coefficients)
            if (!(c >= 0.0f && c <= 1.0f))
                return false;
        return true;
    }

    // Prepares order N (0 .. kMaxImageOrder, clamped) and returns its image count I(N). The power
    // tables get max(5, 2N + 1) entries.
    int SetOrder(int order);
    int Order() const { return order; }

    // Power table t (0 .. 3): r0^a(i), r1^b(i), r2^a(i), r3^b(i) per one-dimensional index i.
    std::span<const float> Powers(int table) const { return powers[table]; }

    // Images the generator writes for the prepared order: those of max(2, N), at least 13.
    int GeneratedImageCount() const;

    // Writes the images of a source in room coordinates: x, y, gain and order (the polar form
    // follows with the listener transform). Writes no more than the array holds.
    void ComputeImageSources(point2D source, std::span<reflection2D> images) const;

private:
    int SeriesLength() const;

    int order = 0;
    std::array<std::vector<float>, 4> powers;
};

// Sabine reverberation time in seconds; a room that absorbs nothing gives infinity, any other a
// finite time, however large its sizes.
float SabineReverbTime(const room2D &room);
