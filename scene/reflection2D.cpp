/*
 * Moves image sources into the listener's frame: each is copied, shifted by the listener's
 * position and turned so the listener faces pi/2. It is then given a sample delay from its
 * distance and, outside the listening radius, a gain scaled by radius over distance.
 */
#include "scene/reflection2D.h"

#include "processing/UnitWords.h"

#include <algorithm>
#include <numbers>

std::int32_t PropagationDelay(float distance)
{
    // Double precision: 8.375 m gives 1000 samples and 3.35 m gives 399 (in float the product of
    // 3.35 rounds up to exactly 400).
    return ToWord24(static_cast<double>(distance) * 40000.0 * (1.0 / 335.0));
}

void TransformToListener(const listener2D &listener, std::span<const reflection2D> source,
                         std::span<reflection2D> target, int n)
{
    n = std::min({n, static_cast<int>(source.size()), static_cast<int>(target.size())});
    const float turn = std::numbers::pi_v<float> / 2.0f - listener.heading;
    for (int i = 0; i < n; ++i)
    {
        reflection2D &image = target[i];
        image.Assign(source[i]);
        image.Set(image.x - listener.x, image.y - listener.y);
        image.Rotate(turn);
        image.delay = PropagationDelay(image.distance);
        // At or inside the radius the gain stays as generated. Example: radius 2 m and distance 4
        // m halve it.
        if (image.distance > listener.radius)
            image.gain = listener.radius / image.distance * image.gain;
    }
}
