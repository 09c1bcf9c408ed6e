#pragma once

#include "scene/TRealRoom.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <numbers>
#include <utility>

// A real room without a canvas, seeded so that its first positions are the same on every run.
class RealRoomFixture : public testing::Test
{
protected:
    static constexpr float kPi = std::numbers::pi_v<float>;
    static constexpr float kDegree = kPi / 180.0f;

    // A closed wall outline (editMode Ready).
    void SetWalls(std::initializer_list<std::pair<float, float>> points)
    {
        room.wallCount = 0;
        for (const auto &[x, y] : points)
            room.walls[room.wallCount++].Set(x, y);
        room.editMode = TRealRoom::Ready;
    }

    void PlaceLoudspeaker(int index, float x, float y)
    {
        room.loudspeakers[index]->Set(x, y);
        room.loudspeakers[index]->reference.Set(x, y);
    }

    // Angle (radians) and distance of a point about the sweet spot.
    std::pair<float, float> Polar(const point2D &p) const
    {
        const point2D r(p.x - room.sweetSpot->x, p.y - room.sweetSpot->y);
        return {r.angle, r.distance};
    }

    TRealLoudSpeaker &Speaker(int index) { return *room.loudspeakers[index]; }
    TRealSweetSpot &Spot() { return *room.sweetSpot; }

    TRealRoom room{nullptr, 7};
};

// The difference of two directions, in (-pi, pi].
inline float AngleBetween(float a, float b)
{
    const double d = std::remainder(static_cast<double>(a) - b, 2.0 * std::numbers::pi);
    return static_cast<float>(d);
}
