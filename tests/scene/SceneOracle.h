#pragma once

// An independent computation, in double precision and from first principles, of what the scene
// must send for a listener at the centre of four loudspeakers at right, ahead, left and behind
// (outputs 0 to 3): image positions by grid offset, ring order, delays, distance attenuation,
// panning between two orthogonal loudspeakers, frame accounting and delay slopes. The end-to-end
// tests compare the unit's decoded memory and blocks with it.

#include <array>
#include <utility>
#include <vector>

namespace SceneOracle
{

struct Room
{
    double length, width, wall; // all four walls share the coefficient
};

struct Listener
{
    double x, y, heading, radius;
};

struct Image
{
    int reflections = 0;
    double distance = 0.0;
    int delay = 0;
    double samples = 0.0;                  // the delay before truncation
    double gain = 0.0;                     // wall product and distance attenuation
    std::array<double, 6> pan{};           // panning gain per output
    int firstOutput = 0, secondOutput = 0; // the two loudspeakers that share the image

    // trunc(2^23 x pan x gain) of an output.
    int Word(int output) const;
};

// Grid offsets (u, v) of ring position p: the direct source, then ring m = 1, 2, ... running
// clockwise from (-m, 0).
std::pair<int, int> RingOffsets(int p);

// The image of a source at grid offsets (u, v) as the listener hears it.
Image ImageAt(const Room &room, double sx, double sy, const Listener &listener, int u, int v);
Image RingImage(const Room &room, double sx, double sy, const Listener &listener, int p);

// Frame accounting of ticks of the given lengths from an empty account.
struct Timing
{
    double accumulated = 0.0;
    int frames = 0;
    double lead = 0.0;
    double elapsed = 0.0;
    void Tick(double ms);
};

// The slope that closes half the gap to the target interpolated to the end of the frames, before
// it is rounded down (the slope is the floor of it).
double SlopeValue(int target, int previousTarget, int current, int previousSlope, const Timing &timing);

// How far a value is from the nearest whole number: where the library's single precision may
// round the other way, a whole-number result is allowed to differ by one.
double DistanceToWhole(double value);

} // namespace SceneOracle
