#include "scene/room2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

float ImagePosition(int i, float s, float extent)
{
    // Directly from the grid offset u (even u: s + uL, odd u: (u + 1)L - s) rather than by the
    // recurrence, so that far images carry no accumulated rounding.
    const int u = ImageGridOffset(i);
    const double position = u % 2 == 0 ? static_cast<double>(s) + static_cast<double>(u) * extent
                                       : static_cast<double>(u + 1) * extent - static_cast<double>(s);
    return static_cast<float>(position);
}

room2D::room2D(float roomLength, float roomWidth, float roomHeight, const std::array<float, 4> &coefficients)
    : length(roomLength), width(roomWidth), height(roomHeight), wallCoefficients(coefficients)
{
    for (auto &table : powers)
        table.assign(1, 0.0f);
}

int room2D::SetOrder(int newOrder)
{
    order = std::clamp(newOrder, 0, kMaxImageOrder);
    const int entries = std::max(5, 2 * order + 1);
    for (int t = 0; t < 4; ++t)
    {
        const double r = wallCoefficients[t];
        std::vector<float> &table = powers[t];
        table.resize(entries);
        for (int i = 0; i < entries; ++i)
        {
            // Tables 0 and 2 count reflections off the walls at 0, tables 1 and 3 off the far walls.
            const int exponent = t % 2 == 0 ? ReflectionsAtZero(i) : ReflectionsAtLength(i);
            table[i] = static_cast<float>(std::pow(r, exponent));
        }
    }
    return ImageCount(order);
}

int room2D::SeriesLength() const
{
    return std::max(5, 2 * order + 1);
}

int room2D::GeneratedImageCount() const
{
    return ImageCount((SeriesLength() - 1) / 2);
}

void room2D::ComputeImageSources(point2D source, std::span<reflection2D> images) const
{
    const int n = SeriesLength();
    if (static_cast<int>(powers[0].size()) < n)
        return; // SetOrder has not run
    std::array<float, 2 * kMaxImageOrder + 1> xs{};
    std::array<float, 2 * kMaxImageOrder + 1> ys{};
    for (int i = 0; i < n; ++i)
    {
        xs[i] = ImagePosition(i, source.x, length);
        ys[i] = ImagePosition(i, source.y, width);
    }
    const std::vector<float> &p0 = powers[0];
    const std::vector<float> &p1 = powers[1];
    const std::vector<float> &p2 = powers[2];
    const std::vector<float> &p3 = powers[3];

    std::size_t next = 0;
    auto put = [&](int jx, int ky)
    {
        if (next >= images.size())
            return;
        reflection2D &image = images[next++];
        image.x = xs[jx];
        image.y = ys[ky];
        image.order = ImageReflections(jx) + ImageReflections(ky);
        image.gain = p0[jx] * p1[jx] * p2[ky] * p3[ky];
    };
    // The column of the source's own x first, then pairs of columns left and right of the room,
    // each shorter by two so that no image exceeds the order.
    for (int k = 0; k < n; ++k)
        put(0, k);
    for (int j = 1; j < n; j += 2)
        for (int k = 0; k <= n - j - 2; ++k)
        {
            put(j, k);
            put(j + 1, k);
        }
}

namespace
{

// The two sides of the Sabine formula in the precision of T: 0.16 V and the absorbing area A.
template <typename T>
std::pair<T, T> SabineTerms(const room2D &room)
{
    const T l = room.length;
    const T w = room.width;
    const T h = room.height;
    const auto &c = room.wallCoefficients;
    const T r[4] = {c[0], c[1], c[2], c[3]};
    const T rm = (r[0] + r[1] + r[2] + r[3]) * T(0.25);
    const T absorption = w * h * ((T(1) - r[0] * r[0]) + (T(1) - r[1] * r[1])) +
                         l * h * ((T(1) - r[2] * r[2]) + (T(1) - r[3] * r[3])) +
                         T(2) * l * w * (T(1) - rm * rm);
    return {T(0.16) * l * w * h, absorption};
}

} // namespace

float SabineReverbTime(const room2D &room)
{
    const auto [volume, absorption] = SabineTerms<float>(room);
    if (std::isfinite(absorption) && std::isfinite(volume))
        return absorption == 0.0f ? std::numeric_limits<float>::infinity() : volume / absorption;

    // A room so tall (or long) that the products pass the largest float: the same formula in
    // double precision, where every product of float sizes fits. The time stays finite: as the
    // height grows it tends to 0.16 L W / (W ((1 - r0²) + (1 - r1²)) + L ((1 - r2²) + (1 - r3²))).
    const auto [wideVolume, wideAbsorption] = SabineTerms<double>(room);
    const double time = wideVolume / wideAbsorption;
    if (!(time <= std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(time);
}
