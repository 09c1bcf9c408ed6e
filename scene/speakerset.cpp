/*
 * Prepares a loudspeaker layout for pairwise vector-base amplitude panning and computes each
 * image's output gains. The constructor turns the active loudspeakers into the sweet spot's frame
 * and sorts them by angle. It stores the determinant of each adjacent sorted pair and sets
 * per-output delays that align active and inactive loudspeakers with the farthest active one.
 * PanReflections then finds the sorted pair that encloses each image's angle and solves for the
 * two gains. SpreadNearField relies on the pair and gains that PanReflections set.
 */
#include "scene/speakerset.h"

#include "processing/UnitWords.h"
#include "scene/SortByKey.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr std::int32_t kMaxCompensation = 2023;

bool IsOutput(int output)
{
    return output >= 0 && output < kOutputCount;
}

} // namespace

std::int32_t CompensationSamples(float difference)
{
    // The metres times 40,000 in double, then / 335 in extended precision, as the unit's delay
    // line counts whole samples.
    const long double samples = static_cast<long double>(difference * 40000.0) * (1.0L / 335.0L);
    // A negative difference clamps to 0. Example: 1 m gives 40000 / 335 ≈ 119.4, rounded to 119
    // samples.
    return std::clamp(ToWord24(samples, 1.0L, WordRounding::Nearest), 0, kMaxCompensation);
}

speakerset::speakerset(std::span<const point2D> activePositions, std::span<const int> activeOutputs,
                       point2D centrePoint, float heading, std::span<const point2D> inactivePositions,
                       std::span<const int> inactiveOutputs)
    : centre(centrePoint)
{
    const float turn = std::numbers::pi_v<float> / 2.0f - heading;
    // Positions and output numbers are paired by index; extra entries in the longer span are
    // ignored.
    const std::size_t given = std::min(activePositions.size(), activeOutputs.size());
    for (std::size_t i = 0; i < given; ++i)
    {
        // An output number outside 0 .. 5 would index past the gains and compensation arrays, so
        // that loudspeaker is dropped and set indexes count only the kept ones.
        if (!IsOutput(activeOutputs[i]))
            continue;
        point2D r(activePositions[i].x - centre.x, activePositions[i].y - centre.y);
        r.Rotate(turn);
        relative.push_back(r);
        outputs.push_back(activeOutputs[i]);
    }
    count = static_cast<int>(relative.size());

    for (int i = 0; i < count; ++i)
    {
        const float a = relative[i].angle;
        directions.emplace_back(std::cos(a), std::sin(a));
        sortOrder.push_back(i);
        sortedAngles.push_back(a);
    }
    // sortOrder is permuted together with the angles, so sortOrder[k] is the set index of the k-th
    // smallest angle.
    SortByKeyFloat(sortedAngles, sortOrder);

    for (int k = 0; k < count; ++k)
    {
        const point2D &K = directions[sortOrder[k]];
        // The modulo closes the ring: the last sorted loudspeaker pairs with the first, across
        // +-pi. With one loudspeaker it pairs with itself and the determinant is 0.
        const point2D &J = directions[sortOrder[(k + 1) % count]];
        determinants.push_back(K.x * J.y - J.x * K.y);
    }

    float maxDistance = 0.0f;
    for (const point2D &r : relative)
        maxDistance = std::max(maxDistance, r.distance);
    // The farthest active loudspeaker gets 0 and nearer ones wait for the extra path. Outputs
    // without any loudspeaker keep 0.
    for (int i = 0; i < count; ++i)
        compensation[outputs[i]] = CompensationSamples(maxDistance - relative[i].distance);
    const std::size_t inactive = std::min(inactivePositions.size(), inactiveOutputs.size());
    for (std::size_t i = 0; i < inactive; ++i)
    {
        if (!IsOutput(inactiveOutputs[i]))
            continue;
        const point2D d(inactivePositions[i].x - centre.x, inactivePositions[i].y - centre.y);
        // Inactive loudspeakers are measured against the active maximum; one farther than it gives
        // a negative difference, clamped to 0.
        compensation[inactiveOutputs[i]] = CompensationSamples(maxDistance - d.distance);
    }
}

void speakerset::FindPair(float angle, int &k, int &j) const
{
    j = 0;
    // Finds the first sorted angle at or above the given one. Example with sorted angles -2, 0, 2:
    // angle 1 gives j = 2, k = 1; angle 3 runs off the end and wraps to j = 0, k = 2; angle -2.5
    // gives j = 0, k = 2.
    while (j < count && !(angle <= sortedAngles[j]))
        ++j;
    j %= count; // beyond the largest angle, or at or below the smallest: the pair across +-pi
    k = j == 0 ? count - 1 : j - 1;
}

void speakerset::PanReflections(std::span<reflection2D> images) const
{
    for (reflection2D &image : images)
    {
        image.gains.fill(0.0f);
        // Both pair fields name a real output even when the loop below leaves the image unpanned.
        image.pairFirst = image.pairSecond = count > 0 ? outputs[0] : 0;
        if (count == 0)
            continue;
        if (count == 1)
        {
            image.gains[outputs[0]] = 1.0f;
            continue;
        }
        const float t = image.angle;
        // A non-finite angle leaves every gain at 0.
        if (!std::isfinite(t))
            continue;
        int k = 0;
        int j = 0;
        FindPair(t, k, j);
        const point2D &K = directions[sortOrder[k]];
        const point2D &J = directions[sortOrder[j]];
        // determinants[k] belongs to sorted pair (k, k + 1 mod count), which is exactly (k, j).
        const float d = determinants[k];
        image.pairFirst = outputs[sortOrder[k]];
        image.pairSecond = outputs[sortOrder[j]];

        const double c = std::cos(static_cast<double>(t));
        const double s = std::sin(static_cast<double>(t));
        if (d != 0.0f && std::isfinite(d))
        {
            // Inverse of the 2x2 base [K J] applied to the direction (c, s), so gK K + gJ J = (c,
            // s). The norm then gives unit power. Example: loudspeakers at 0 and pi/2, image at
            // pi/4: d = 1, both gains 0.707, norm 1.
            const float gK = static_cast<float>((c * J.y - s * J.x) / d);
            const float gJ = static_cast<float>((s * K.x - c * K.y) / d);
            const float norm = std::sqrt(gK * gK + gJ * gJ);
            if (norm > 0.0f && std::isfinite(norm))
            {
                image.gains[image.pairFirst] = gK / norm;
                image.gains[image.pairSecond] = gJ / norm;
                continue;
            }
        }
        // Both loudspeakers of the pair point the same or opposite ways: the nearer one takes it.
        const double towardsK = c * K.x + s * K.y;
        const double towardsJ = c * J.x + s * J.y;
        // On a tie the second loudspeaker of the pair takes the image.
        image.gains[towardsK > towardsJ ? image.pairFirst : image.pairSecond] = 1.0f;
    }
}

void speakerset::SpreadNearField(reflection2D &image, listener2D listener, int exponent) const
{
    const float e = image.distance;
    const float r = listener.radius;
    // At or beyond the radius, or with a NaN distance, the panned gains stay as they are.
    if (!(e < r))
        return;
    float g = 0.0f;
    // g is the share kept by the panned gains. For a positive exponent it is 0 at the listener,
    // 0.5 at half the radius and approaches 1 at the radius. Example: exponent 2 and e = r / 4
    // give 0.5² = 0.25 and g = 1 - 1 / 1.25 = 0.2.
    if (r / 2.0f > e)
        g = static_cast<float>(1.0 - 1.0 / (std::pow(2.0 * e / r, exponent) + 1.0));
    else
        g = static_cast<float>(1.0 / (std::pow(2.0 * (r - e) / r, exponent) + 1.0));
    for (int i = 0; i < count; ++i)
    {
        // Each loudspeaker is placed on the listening circle at its turned angle. half is its
        // distance from the image over the diameter, so w falls from 1 at the image towards 0 on
        // the far side.
        const float a = directions[i].angle;
        const float px = std::cos(a) * r;
        const float py = std::sin(a) * r;
        const float dx = px - image.x;
        const float dy = py - image.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float half = distance / r * 0.5f;
        const float w = 1.0f - half * half;
        const int o = outputs[i];
        // The pair's outputs keep a g share of their panned gain. All other outputs are
        // overwritten with the spread alone.
        if (o == image.pairFirst || o == image.pairSecond)
            image.gains[o] = g * image.gains[o] + (1.0f - g) * w;
        else
            image.gains[o] = (1.0f - g) * w;
    }
}
