#pragma once

#include "scene/listener2D.h"
#include "scene/point2D.h"

#include <array>
#include <cstdint>
#include <span>

inline constexpr int kOutputCount = 6;

// One image source (or the direct source itself). The point is the image's position: in room
// coordinates when generated, listener-relative after TransformToListener.
struct reflection2D : public point2D
{
    float gain = 0.0f;           // product of the wall coefficients; then also distance attenuation
    std::int32_t order = 0;      // number of wall reflections
    std::int32_t delay = 0;      // whole samples at 40,000 per second
    std::int32_t pairFirst = 0;  // output of the first loudspeaker of the panning pair
    std::int32_t pairSecond = 0; // output of the second
    std::array<float, kOutputCount> gains{}; // panning gain per output

    // Copies everything, the six gains into this image's own array; self-assignment is a no-op.
    void Assign(const reflection2D &other)
    {
        if (this != &other)
            *this = other;
    }
};

// Fills target[0 .. n-1] with source[0 .. n-1] in the listener's frame (facing direction pi/2):
// position relative to the listener, turned by pi/2 - heading; delay = distance * 40000 / 335
// truncated, in double precision; outside the listening radius the gain is scaled by
// radius / distance. n is limited to the shorter array.
void TransformToListener(const listener2D &listener, std::span<const reflection2D> source,
                         std::span<reflection2D> target, int n);

// Propagation delay in whole samples at 40,000 per second of a distance in metres (335 m/s).
std::int32_t PropagationDelay(float distance);
