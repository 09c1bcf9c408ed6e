#pragma once

// The loudspeaker arrangement prepared for pairwise two-dimensional vector-base amplitude panning
// around the listening position (sweet spot), and the per-output delay compensation that aligns
// every loudspeaker to the farthest one.

#include "scene/listener2D.h"
#include "scene/point2D.h"
#include "scene/reflection2D.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class speakerset
{
public:
    // Active loudspeakers (room positions and output numbers 0 .. 5, in set order), the sweet spot
    // and the direction it faces, and the inactive loudspeakers (for the compensation only).
    // Loudspeakers with an output number outside 0 .. 5 are left out.
    speakerset(std::span<const point2D> activePositions, std::span<const int> activeOutputs,
               point2D centrePoint, float heading, std::span<const point2D> inactivePositions,
               std::span<const int> inactiveOutputs);

    // Sets the pair and all six gains of each image from its listener-relative angle: the two
    // loudspeakers that enclose the angle share the image with unit power. Never NaN: with no
    // loudspeaker every gain is 0, with one it takes gain 1, and a pair without a usable
    // determinant gives the image to its nearer loudspeaker.
    void PanReflections(std::span<reflection2D> images) const;

    // Blends an image's gains with an even spread over all loudspeakers while it lies inside the
    // listening radius (at the listener only the spread, at the radius only the panning).
    void SpreadNearField(reflection2D &image, listener2D listener, int exponent) const;

    // Set order: relative[i], directions[i] and outputs[i] belong to active loudspeaker i.
    std::vector<point2D> relative; // from the centre, turned so that its facing is pi/2
    point2D centre;
    std::vector<point2D> directions; // unit vectors of the turned angles
    std::vector<int> sortOrder;      // set indexes by ascending angle
    std::vector<int> outputs;
    std::vector<float> sortedAngles;
    std::vector<float> determinants; // of each adjacent sorted pair, the last with the first
    std::array<std::int32_t, kOutputCount> compensation{}; // samples per output, 0 .. 2023
    int count = 0;

private:
    // Pair search of one angle: sorted positions k and j of the enclosing loudspeakers.
    void FindPair(float angle, int &k, int &j) const;
};

// Delay compensation in samples of a loudspeaker that is nearer than the farthest one by
// difference metres: rounded to nearest, 0 .. 2023.
std::int32_t CompensationSamples(float difference);
