/*
 * Computes, in double precision, what the scene is expected to send. RingOffsets turns a ring
 * position into grid offsets. ImageAt mirrors the source into that cell and derives the distance,
 * the delay in samples, the wall and distance attenuation, and a pan between two adjacent outputs.
 * RingImage chains the two. Timing carries a frame remainder from one Tick to the next, and
 * SlopeValue reads that account, so Tick must run for a tick before its slope is asked for.
 */
#include "tests/scene/SceneOracle.h"

#include <cmath>
#include <numbers>

namespace SceneOracle
{

namespace
{

constexpr double kPi = std::numbers::pi;

// An even offset shifts the source by whole room extents, and an odd one mirrors it about a wall.
// For example, with source 2 and extent 8, offset 1 gives 16 - 2 = 14 and offset -1 gives 0 - 2 =
// -2. A negative odd offset has remainder -1, so it also takes the mirror branch.
double ImageCoordinate(int offset, double source, double extent)
{
    return offset % 2 == 0 ? source + offset * extent : (offset + 1) * extent - source;
}

} // namespace

int Image::Word(int output) const
{
    return static_cast<int>(std::trunc(8388608.0 * pan[static_cast<std::size_t>(output)] * gain));
}

std::pair<int, int> RingOffsets(int p)
{
    // Ring m holds the 4m offsets with |u| + |v| = m, and 2m(m-1) + 1 positions come before it.
    // The loop finds the ring, t is the index inside it, and each quarter of m steps is one side
    // of the diamond. For example, p = 1 to 4 give (-1, 0), (0, 1), (1, 0), (0, -1), and p = 5
    // opens ring 2 at (-2, 0).
    if (p == 0)
        return {0, 0};
    int m = 1;
    while (2 * m * (m + 1) + 1 <= p)
        ++m;
    const int t = p - (2 * m * (m - 1) + 1);
    const int q = t % m;
    switch (t / m)
    {
    case 0:
        return {-m + q, q};
    case 1:
        return {q, m - q};
    case 2:
        return {m - q, -q};
    default:
        return {-q, -m + q};
    }
}

Image ImageAt(const Room &room, double sx, double sy, const Listener &listener, int u, int v)
{
    Image image;
    const double dx = ImageCoordinate(u, sx, room.length) - listener.x;
    const double dy = ImageCoordinate(v, sy, room.width) - listener.y;
    image.reflections = std::abs(u) + std::abs(v);
    image.distance = std::hypot(dx, dy);
    // The delay grows linearly with distance, so 8.375 gives exactly 1000 samples.
    image.samples = image.distance * 40000.0 / 335.0;
    image.delay = static_cast<int>(std::trunc(image.samples));
    image.gain = std::pow(room.wall, image.reflections);
    // Inside the listener's radius only the wall product applies.
    if (image.distance > listener.radius)
        image.gain *= listener.radius / image.distance;
    // The angle is measured from the listener's heading and folded into [0, 2 pi). For example,
    // with heading pi / 2 an image straight along +y gives angle pi / 2, so k = 1 and phi = 0, and
    // output 1 gets the whole gain.
    double angle = std::atan2(dy, dx) + kPi / 2.0 - listener.heading;
    angle = std::fmod(angle, 2.0 * kPi);
    if (angle < 0.0)
        angle += 2.0 * kPi;
    // The % 4 folds an angle that rounds up to exactly 2 pi back to output 0.
    const int k = static_cast<int>(angle / (kPi / 2.0)) % 4;
    const double phi = angle - k * kPi / 2.0;
    image.firstOutput = k;
    image.secondOutput = (k + 1) % 4;
    image.pan[static_cast<std::size_t>(k)] = std::cos(phi);
    image.pan[static_cast<std::size_t>((k + 1) % 4)] = std::sin(phi);
    return image;
}

Image RingImage(const Room &room, double sx, double sy, const Listener &listener, int p)
{
    const auto [u, v] = RingOffsets(p);
    return ImageAt(room, sx, sy, listener, u, v);
}

void Timing::Tick(double ms)
{
    elapsed = ms;
    accumulated += ms;
    // Ticks are rounded to whole 12.8 ms frames, and the remainder, which may be negative, carries
    // into the next tick. For example, 25 ms gives 2 frames, leaving -0.6, and lead 25.6.
    frames = static_cast<int>(std::floor(accumulated / 12.8 + 0.5));
    accumulated -= frames * 12.8;
    lead = elapsed - accumulated;
}

double SlopeValue(int target, int previousTarget, int current, int previousSlope, const Timing &timing)
{
    if (timing.frames == 0)
        return 0.0;
    // The target is interpolated to the end of the frames. For example, with target 1000 from 0,
    // current 0, no previous slope and a 25.6 ms tick, the gap is 1000 and the result is 250.5,
    // whose floor is 250.
    const double interpolated = previousTarget + (target - previousTarget) * timing.lead / timing.elapsed;
    const double gap = interpolated - current;
    return (gap / timing.frames + previousSlope) * 0.5 + 0.5;
}

double DistanceToWhole(double value)
{
    return std::fabs(value - std::round(value));
}

} // namespace SceneOracle
