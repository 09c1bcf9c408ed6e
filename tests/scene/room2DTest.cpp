/*
 * Exercises the image-source model of room2D: the counts SetOrder sets, the one-dimensional mirror
 * series, and the positions, orders and gains that ComputeImageSources writes. It also covers the
 * ring table that reorders those images, TransformToListener, reflection2D::Assign and
 * SabineReverbTime. Where orders grow, the generator is checked against an independent mirroring
 * helper rather than fixed numbers.
 */
#include "scene/room2D.h"

#include "scene/ImageRings.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;

// Builds a room of height 2 and then applies the order, since the constructor alone leaves the
// order-0 tables with one power entry.
room2D Room(float length, float width, std::array<float, 4> coefficients, int order)
{
    room2D room(length, width, 2.0f, coefficients);
    room.SetOrder(order);
    return room;
}

TEST(room2D, SetOrderCountsImagesAndSizesThePowerTables)
{
    room2D room(5.0f, 4.0f, 2.0f, {0.9f, 0.9f, 0.9f, 0.9f});
    EXPECT_EQ(room.Powers(0).size(), 1u);
    // Each tuple is order, image count and power-table length. Images number 2N² + 2N + 1, so N =
    // 3 gives 25 and N = 8 gives 145. Tables hold 2·max(2, N) + 1 entries, so orders 0 and 1 still
    // get 5. Order -2 counts as 0, and 25 counts as 20, giving 841 images and 41 entries.
    const std::tuple<int, int, int> cases[] = {
        {0, 1, 5},    {1, 5, 5},  {3, 25, 7},   {8, 145, 17},
        {9, 181, 19}, {-2, 1, 5}, {25, 841, 41}}; // orders outside 0 .. 20 are clamped
    for (auto [order, images, entries] : cases)
    {
        EXPECT_EQ(room.SetOrder(order), images);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(room.Powers(t).size(), static_cast<std::size_t>(entries));
    }
}

TEST(room2D, ReflectionCountsOfTheSeries)
{
    // Odd series indices negate the image before them, adding one reflection at the zero wall, and
    // a + b equals ceil(i / 2), the reflection order of that image.
    const int a[] = {0, 1, 0, 1, 1, 2, 1, 2, 2, 3, 2};
    const int b[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(ReflectionsAtZero(i), a[i]) << i;
        EXPECT_EQ(ReflectionsAtLength(i), b[i]) << i;
    }
    // s = 3, L = 5: 3, -3, 7, -7, 13, -13, 17, -17, 23
    const float positions[] = {3, -3, 7, -7, 13, -13, 17, -17, 23};
    // The positive entries step through 2L - s, 2L + s, 4L - s and 4L + s: 7, 13, 17, 23.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ImagePosition(i, 3.0f, 5.0f), positions[i]) << i;
}

TEST(room2D, ImagesOfTheWorkedRoom)
{
    const room2D room = Room(5.0f, 4.0f, {0.9f, 0.9f, 0.9f, 0.9f}, 3);
    std::vector<reflection2D> images(room.GeneratedImageCount());
    ASSERT_EQ(images.size(), 25u);
    room.ComputeImageSources(point2D(3.0f, 2.5f), images);

    struct Expected
    {
        int index;
        float x, y;
        int order;
    };
    // With all walls at 0.9, each gain is 0.9 raised to the order. Indices 0 to 2, 5 and 6 keep x
    // = 3 and follow the y series; for example, 5 is -(2·4 + 2.5) = -10.5. Indices 7, 8, 23 and 24
    // keep y = 2.5 and follow the x series.
    const Expected cases[] = {
        {0, 3, 2.5f, 0},   {1, 3, -2.5f, 1}, {2, 3, 5.5f, 1},    {7, -3, 2.5f, 1},  {8, 7, 2.5f, 1},
        {5, 3, -10.5f, 3}, {6, 3, 13.5f, 3}, {23, -13, 2.5f, 3}, {24, 17, 2.5f, 3},
    };
    for (const auto &c : cases)
    {
        const reflection2D &image = images[c.index];
        EXPECT_EQ(image.x, c.x) << c.index;
        EXPECT_EQ(image.y, c.y) << c.index;
        EXPECT_EQ(image.order, c.order) << c.index;
        EXPECT_FLOAT_EQ(image.gain, std::pow(0.9f, static_cast<float>(c.order))) << c.index;
    }
}

// Images by repeated mirroring: crossing the wall at c * L maps x to 2cL - x; even c are walls
// "at 0" (coefficients 0 and 2), odd c walls "at L" (1 and 3).
struct Mirrored
{
    double position;
    int atZero;
    int atLength;
};

// Worked case: offset 2 with s = 3 and L = 5 crosses x = 5 to give 7 (one reflection at L), then x
// = 10 to give 13 (one at 0), matching series index 4. Offset -2 crosses 0 to give -3, then -5 to
// give -7.
Mirrored Mirror(int offset, double s, double extent)
{
    Mirrored m{s, 0, 0};
    for (int c = 1; c <= offset; ++c)
    {
        m.position = 2 * c * extent - m.position;
        (c % 2 == 0 ? m.atZero : m.atLength)++;
    }
    for (int c = 0; c > offset; --c)
    {
        m.position = 2 * c * extent - m.position;
        (c % 2 == 0 ? m.atZero : m.atLength)++;
    }
    return m;
}

TEST(room2D, GeneratorWritesEveryImageUpToTheOrderOnce)
{
    const std::array<float, 4> r = {0.9f, 0.8f, 0.7f, 0.6f};
    const float length = 7.3f, width = 4.1f;
    const point2D source(1.7f, 3.2f);
    for (int order : {0, 2, 3, 5, 8})
    {
        const room2D room = Room(length, width, r, order);
        // The generator always fills at least the order-2 set, so order 0 still yields 13 images
        // although SetOrder(0) reports 1.
        const int m = std::max(2, order);
        std::vector<reflection2D> images(room.GeneratedImageCount());
        ASSERT_EQ(static_cast<int>(images.size()), ImageCount(m));
        room.ComputeImageSources(source, images);

        // Expected: every grid offset (u, v) with |u| + |v| <= m.
        std::multiset<std::tuple<float, float, int>> expected, generated;
        std::map<std::pair<float, float>, float> gains;
        for (int u = -m; u <= m; ++u)
            for (int v = -(m - std::abs(u)); v <= m - std::abs(u); ++v)
            {
                const Mirrored mx = Mirror(u, source.x, length);
                const Mirrored my = Mirror(v, source.y, width);
                const float x = static_cast<float>(mx.position), y = static_cast<float>(my.position);
                expected.insert({x, y, std::abs(u) + std::abs(v)});
                // Coefficients 0 and 1 belong to the x walls at 0 and at length; 2 and 3 belong to
                // the y walls.
                gains[{x, y}] = static_cast<float>(std::pow(r[0], mx.atZero) * std::pow(r[1], mx.atLength) *
                                                   std::pow(r[2], my.atZero) * std::pow(r[3], my.atLength));
            }
        for (const auto &image : images)
        {
            generated.insert({image.x, image.y, image.order});
            // An unexpected position inserts a zero gain here, and the multiset comparison below
            // also reports it.
            EXPECT_NEAR(image.gain, (gains[{image.x, image.y}]), 1e-6f) << image.x << "," << image.y;
        }
        EXPECT_EQ(generated, expected) << "order " << order;
    }
}

TEST(room2D, GeneratorStaysWithinTheArrayItIsGiven)
{
    const room2D room = Room(5.0f, 4.0f, {0.9f, 0.9f, 0.9f, 0.9f}, 8);
    // This gives five slots for an order-8 room, so the generator must stop at the span it is
    // given. Slot 4 still holds y-series image 4, which is 2·4 + 2.5 = 10.5.
    std::vector<reflection2D> images(5);
    room.ComputeImageSources(point2D(3.0f, 2.5f), images);
    EXPECT_EQ(images[4].y, ImagePosition(4, 2.5f, 4.0f));
}

TEST(ImageRings, RowsListTheGeneratorsImagesRingByRing)
{
    // Each row maps a ring position to a generator index; row 2 lists the 13 images of order 2 and
    // row 3 the 25 of order 3.
    const std::vector<int> row2 = {0, 5, 2, 6, 1, 11, 9, 4, 10, 12, 8, 3, 7};
    const std::vector<int> row3 = {0,  7,  2,  8, 1,  17, 11, 4,  12, 18, 10, 3, 9,
                                   23, 21, 15, 6, 16, 22, 24, 20, 14, 5,  13, 19};
    auto asVector = [](std::span<const int> s) { return std::vector<int>(s.begin(), s.end()); };
    EXPECT_EQ(asVector(RingTableRow(2)), row2);
    EXPECT_EQ(asVector(RingTableRow(3)), row3);
    EXPECT_EQ(asVector(RingTableRow(0)), std::vector<int>{0});
    // Order 10 has no row, so callers get an empty span.
    EXPECT_TRUE(RingTableRow(10).empty());

    // From order 2 on the generator uses rows of 2N + 1 one-dimensional images: every index
    // appears once, ring m holds the images of reflection order m, clockwise from (-m, 0).
    for (int order = 2; order < kRingTableOrders; ++order)
    {
        const room2D room = Room(6.0f, 5.0f, {0.9f, 0.9f, 0.9f, 0.9f}, order);
        std::vector<reflection2D> images(ImageCount(order));
        room.ComputeImageSources(point2D(2.0f, 2.0f), images);
        const auto row = RingTableRow(order);
        ASSERT_EQ(static_cast<int>(row.size()), ImageCount(order));
        EXPECT_EQ(std::set<int>(row.begin(), row.end()).size(), row.size());
        // Position 0 is the direct source, ring 0. Ring m then holds 4m images, so 1 + 4 + ... +
        // 4N gives 2N² + 2N + 1.
        int position = 1;
        for (int m = 1; m <= order; ++m)
        {
            const reflection2D &first = images[row[position]];
            // Offset -m along x is series index 2m - 1; for m = 1 that is the mirror -s at the
            // zero wall.
            EXPECT_EQ(first.x, ImagePosition(2 * m - 1, 2.0f, 6.0f)) << "ring " << m; // offset (-m, 0)
            EXPECT_EQ(first.y, 2.0f);
            for (int k = 0; k < 4 * m; ++k, ++position)
                EXPECT_EQ(images[row[position]].order, m) << "order " << order << " position " << position;
        }
    }
}

TEST(TransformToListener, DelayAttenuationAndTurn)
{
    struct Case
    {
        float distance, radius, gain;
        int delay;
    };
    // Delays run at 1000 samples per 8.375 m and are truncated, so 0.5 m gives 59.7, stored as 59,
    // and 4 m gives 477.6, stored as 477. Beyond the radius, the wall gain is divided by the
    // distance: 0.9 / 4 = 0.225.
    const Case cases[] = {
        {8.375f, 1.0f, 0.9f / 8.375f, 1000},
        {3.35f, 1.0f, 0.9f / 3.35f, 399}, // falls just short of 400
        {0.5f, 1.0f, 0.9f, 59},           // inside the radius: the wall product stays
        {4.0f, 1.0f, 0.225f, 477},
    };
    const listener2D listener(2.0f, 0.0f, pi / 2, 0.0f);
    for (const Case &c : cases)
    {
        listener2D inner = listener;
        inner.radius = c.radius;
        std::vector<reflection2D> source(1), target(1);
        // The image sits straight up from the listener at (2, 0), so the relative distance equals
        // c.distance.
        source[0].Set(2.0f, c.distance);
        source[0].gain = 0.9f;
        TransformToListener(inner, source, target, 1);
        EXPECT_EQ(target[0].delay, c.delay) << c.distance;
        EXPECT_FLOAT_EQ(target[0].gain, c.gain) << c.distance;
        EXPECT_FLOAT_EQ(target[0].distance, c.distance);
    }

    // A listener facing +x hears an image straight ahead of it at pi/2, one to its left at pi.
    const listener2D east(1.0f, 1.0f, 0.0f, 1.0f);
    // Seen from (1, 1), image 0 lies 3 m along +x, the facing direction, and lands on +y at pi/2
    // with x near 0. Image 1 lies 2 m along +y, to the left, and lands at pi.
    std::vector<reflection2D> source(2), target(2);
    source[0].Set(4.0f, 1.0f);
    source[1].Set(1.0f, 3.0f);
    source[1].gains = {1, 2, 3, 4, 5, 6};
    TransformToListener(east, source, target, 5); // n limited to the arrays
    EXPECT_FLOAT_EQ(target[0].angle, pi / 2);
    EXPECT_NEAR(target[0].x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(target[0].y, 3.0f);
    EXPECT_FLOAT_EQ(target[1].angle, pi);
    // The per-image gains array is carried to the target unchanged.
    EXPECT_EQ(target[1].gains, source[1].gains);
}

TEST(reflection2D, AssignCopiesEverythingIntoItsOwnGains)
{
    reflection2D a;
    a.Set(1.0f, 2.0f);
    a.gain = 0.5f;
    a.order = 2;
    a.delay = 77;
    a.pairFirst = 1;
    a.pairSecond = 4;
    a.gains = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    reflection2D b;
    b.Assign(a);
    // Changing a after the copy must leave b alone, so Assign copies the gain values rather than
    // sharing them; self-assignment keeps them.
    a.gains[0] = 9.0f;
    EXPECT_EQ(b.gains[0], 0.1f);
    EXPECT_EQ(b.delay, 77);
    EXPECT_EQ(b.pairSecond, 4);
    EXPECT_FLOAT_EQ(b.angle, a.angle);
    b.Assign(b);
    EXPECT_EQ(b.gains[5], 0.6f);
}

TEST(SabineReverbTime, RoomsAndTheRoomWithoutAbsorption)
{
    const room2D room(5.0f, 4.0f, 2.0f, {0.9f, 0.9f, 0.9f, 0.9f});
    // Worked value: volume 5·4·2 = 40 gives 0.16·40 = 6.4. Each wall absorbs 1 - 0.81 = 0.19 per
    // square metre, so 2·(4·2 + 5·2)·0.19 + 2·20·0.19 = 14.44.
    EXPECT_NEAR(SabineReverbTime(room), 6.4 / 14.44, 1e-5);
    const room2D mixed(6.0f, 3.0f, 2.5f, {0.5f, 0.9f, 0.7f, 0.8f});
    const double rm = (0.5 + 0.9 + 0.7 + 0.8) / 4;
    // The width-by-height walls use coefficients 0 and 1 and the others use 2 and 3, while floor
    // and ceiling use the square of the mean coefficient.
    const double expected =
        0.16 * 6 * 3 * 2.5 /
        (3 * 2.5 * (2 - 0.25 - 0.81) + 6 * 2.5 * (2 - 0.49 - 0.64) + 2 * 6 * 3 * (1 - rm * rm));
    EXPECT_NEAR(SabineReverbTime(mixed), expected, 1e-5);
    const room2D hard(5.0f, 4.0f, 2.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    // With every coefficient at 1, nothing absorbs and the result is infinity.
    EXPECT_EQ(SabineReverbTime(hard), std::numeric_limits<float>::infinity());

    // However tall (or long) the room, its time is finite: in a 5 x 4 m room with walls of 0.9 it
    // grows towards 0.16 · 20 / (4 · 0.38 + 5 · 0.38) = 0.9357 s, also where the float products
    // of the sizes overflow.
    const float largest = std::numeric_limits<float>::max();
    double previous = 0.0;
    for (const float height : {2.0f, 1e6f, 1e30f, 8.5e37f, 1e38f, 3e38f, largest})
    {
        const long double h = height;
        // The reference is computed in long double: the 40·0.19 floor and ceiling term stays fixed
        // while the wall terms grow with h, so the time rises towards 3.2 / 3.42.
        const long double expected = 0.16L * 20 * h / (4 * h * 0.38L + 5 * h * 0.38L + 40 * 0.19L);
        const float time = SabineReverbTime(room2D(5.0f, 4.0f, height, {0.9f, 0.9f, 0.9f, 0.9f}));
        EXPECT_NEAR(time, expected, 2e-6L * expected) << height;
        EXPECT_GE(time, previous) << height;
        previous = time;
    }
    EXPECT_NEAR(previous, 3.2 / 3.42, 1e-6);
    // A cube of the largest float: 0.16 L / (the absorption per square metre), L = 3.4e38.
    const long double cube = 0.16L * largest / (2 - 0.25L - 0.81L + 2 - 0.49L - 0.64L + 2 * (1 - rm * rm));
    EXPECT_NEAR(SabineReverbTime(room2D(largest, largest, largest, {0.5f, 0.9f, 0.7f, 0.8f})), cube,
                1e-6L * cube);
    // Zero absorption stays infinite even at the largest height.
    EXPECT_EQ(SabineReverbTime(room2D(5.0f, 4.0f, largest, {1.0f, 1.0f, 1.0f, 1.0f})),
              std::numeric_limits<float>::infinity());
}

} // namespace
