/*
 * Checks speakerset panning, near-field spread, delay compensation and ordering against
 * hand-worked values and a reference pairwise VBAP. Helpers place loudspeakers on a circle around
 * a centre in the room frame, build a set with no inactive loudspeakers, and place image sources
 * by angle and distance. Each test runs PanReflections on some images, sometimes followed by
 * SpreadNearField, and then reads the per-output gains and the chosen pair. Gains and
 * pairFirst/pairSecond are indexed by output number, not by the loudspeaker's position in the
 * input. The last tests check that SortByKey sorts stably with its payload and that loudspeakers
 * at equal angles keep their input order.
 */
#include "scene/speakerset.h"

#include "scene/SortByKey.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace
{

constexpr double pi = std::numbers::pi;

// Loudspeakers at the given angles (radians, room frame) and distances around a centre.
struct Layout
{
    std::vector<point2D> positions;
    // Parallel to positions: outputs[i] is the output number of the loudspeaker at positions[i].
    std::vector<int> outputs;
};

// Places loudspeaker i at radius from centre at angles[i], so outputs must be at least as long as
// angles; with centre (2, 3), angle pi/2 and radius 2 the loudspeaker lands at about (2, 5).
Layout Around(point2D centre, const std::vector<double> &angles, const std::vector<int> &outputs,
              float radius = 2.0f)
{
    Layout layout;
    for (std::size_t i = 0; i < angles.size(); ++i)
    {
        layout.positions.emplace_back(centre.x + radius * static_cast<float>(std::cos(angles[i])),
                                      centre.y + radius * static_cast<float>(std::sin(angles[i])));
        layout.outputs.push_back(outputs[i]);
    }
    return layout;
}

// Builds a set from the layout alone, passing empty lists for the inactive loudspeakers and their
// outputs.
speakerset Build(const Layout &layout, point2D centre, float heading)
{
    return speakerset(layout.positions, layout.outputs, centre, heading, {}, {});
}

// The distance is measured from the room origin, not from a layout's centre, and only x and y are
// given through Set.
reflection2D ImageAt(double angle, float distance = 3.0f)
{
    reflection2D image;
    image.Set(distance * static_cast<float>(std::cos(angle)), distance * static_cast<float>(std::sin(angle)));
    return image;
}

// fmod keeps the sign of a, so negative input needs the extra 2pi: -pi/2 becomes 3pi/2, and the
// result always lies in [0, 2pi).
double Wrap(double a)
{
    a = std::fmod(a, 2 * pi);
    return a < 0 ? a + 2 * pi : a;
}

// Textbook pairwise VBAP: the loudspeaker nearest counter-clockwise from t (or at t) and the one
// nearest clockwise strictly below it; gK = sin(J - t) / sin(J - K), gJ = sin(t - K) / sin(J - K),
// normalised to unit power.
std::array<double, 6> Oracle(const std::vector<double> &speakerAngles, const std::vector<int> &outputs,
                             double t)
{
    std::size_t kIndex = 0;
    std::size_t jIndex = 0;
    // The starting best of 10 exceeds 2pi, so the first loudspeaker always takes the lead for J; J
    // wins on the smallest counter-clockwise distance, which is 0 for a loudspeaker exactly at t.
    double bestJ = 10;
    double bestK = 10;
    for (std::size_t i = 0; i < speakerAngles.size(); ++i)
    {
        const double ahead = Wrap(speakerAngles[i] - t);
        const double behind = Wrap(t - speakerAngles[i]);
        if (ahead < bestJ)
            bestJ = ahead, jIndex = i;
        // behind > 0 keeps a loudspeaker exactly at t out of K, so it serves only as J, where gJ =
        // sin(t - K) / sin(t - K) = 1 and gK = 0.
        if (behind > 0 && behind < bestK)
            bestK = behind, kIndex = i;
    }
    const double K = speakerAngles[kIndex];
    const double J = speakerAngles[jIndex];
    // When the pair spans more than pi counter-clockwise from K to J, sin(J - K) is negative and
    // both gains can come out negative, as the half-plane test expects.
    double gK = std::sin(J - t) / std::sin(J - K);
    double gJ = std::sin(t - K) / std::sin(J - K);
    const double norm = std::hypot(gK, gJ);
    // Outputs outside the pair stay 0.
    std::array<double, 6> gains{};
    gains[outputs[kIndex]] = gK / norm;
    gains[outputs[jIndex]] = gJ / norm;
    return gains;
}

TEST(speakerset, HexagonGivesFullGainOnALoudspeakerAndEqualGainsMidway)
{
    const point2D centre(2.0f, 3.0f);
    std::vector<double> angles;
    for (int i = 0; i < 6; ++i)
        angles.push_back(i * pi / 3);
    const speakerset set = Build(Around(centre, angles, {0, 1, 2, 3, 4, 5}), centre, pi / 2);

    for (int i = 0; i < 6; ++i)
    {
        // Exactly at the loudspeaker's own angle, and halfway to the next one.
        std::vector<reflection2D> images(2);
        // The second image lies pi/6 past loudspeaker i, halfway to loudspeaker i + 1.
        images[0].angle = set.relative[i].angle;
        images[1].angle = WrapAngle(set.relative[i].angle + static_cast<float>(pi / 6));
        set.PanReflections(images);
        EXPECT_NEAR(images[0].gains[i], 1.0f, 1e-6f) << "loudspeaker " << i;
        EXPECT_NEAR(images[0].gains[(i + 5) % 6], 0.0f, 1e-6f);
        // A loudspeaker exactly at the image angle is reported as pairSecond, and its clockwise
        // neighbour gets gain 0.
        EXPECT_EQ(images[0].pairSecond, i);
        EXPECT_NEAR(images[1].gains[i], 0.7071068f, 1e-6f);
        EXPECT_NEAR(images[1].gains[(i + 1) % 6], 0.7071068f, 1e-6f);
        for (int o = 0; o < 6; ++o)
        {
            if (o != i && o != (i + 1) % 6)
            {
                EXPECT_EQ(images[1].gains[o], 0.0f);
            }
        }
    }
}

// 200 random layouts with 20 random images each are compared with Oracle to within 2e-5; the fixed
// seed makes any failure repeatable.
TEST(speakerset, AgreesWithTextbookVbapForRandomLayouts)
{
    std::mt19937 random(418);
    std::uniform_real_distribution<double> angle(-pi, pi);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        // count cycles through 3, 4, 5 and 6 with trial % 4, while the radius below cycles through
        // 1, 2 and 3 with trial % 3.
        const int count = 3 + trial % 4;
        const point2D centre(coordinate(random), coordinate(random));
        const float heading = static_cast<float>(angle(random));
        std::vector<double> roomAngles;
        std::vector<int> outputs = {0, 1, 2, 3, 4, 5};
        std::shuffle(outputs.begin(), outputs.end(), random);
        outputs.resize(count);
        // Spread the loudspeakers so that every adjacent pair spans less than pi.
        const double start = angle(random);
        // Each loudspeaker stays within 0.2 of a spacing of its even slot, so adjacent gaps range
        // from 0.6 to 1.4 spacings; for three loudspeakers that is at most 1.4 * 2pi/3, about
        // 2.93, still below pi.
        for (int i = 0; i < count; ++i)
            roomAngles.push_back(start + (i + 0.2 * (angle(random) / pi)) * 2 * pi / count);
        const speakerset set = Build(Around(centre, roomAngles, outputs, 1.0f + trial % 3), centre, heading);

        // The oracle works in the listener frame: room angle turned by pi/2 - heading.
        std::vector<double> turned;
        for (double a : roomAngles)
            turned.push_back(Wrap(a + pi / 2 - heading + pi) - pi);
        for (int n = 0; n < 20; ++n)
        {
            const double t = angle(random);
            std::vector<reflection2D> image = {ImageAt(t)};
            set.PanReflections(image);
            // The oracle takes the angle found on the image after PanReflections, so only the
            // gains and the pair choice are compared here.
            const auto expected = Oracle(turned, outputs, image[0].angle);
            for (int o = 0; o < 6; ++o)
                ASSERT_NEAR(image[0].gains[o], expected[o], 2e-5) << "trial " << trial << " output " << o;
        }
    }
}

// With the centre at the origin and heading pi/2, the listener-frame angles equal the room angles
// -2.5, -1.0, 0.5 and 2.0, on outputs 3, 0, 4 and 1.
TEST(speakerset, SeamPairServesAnglesBeyondTheLargestAndAtTheSmallest)
{
    const point2D centre;
    const std::vector<double> angles = {-2.5, -1.0, 0.5, 2.0};
    const speakerset set = Build(Around(centre, angles, {3, 0, 4, 1}), centre, pi / 2);
    ASSERT_EQ(set.sortedAngles.size(), 4u);

    // Above the largest angle, exactly at the smallest, and on both sides of the pi seam, each of
    // these four angles falls to the wrap-around pair, which is reported by output numbers.
    for (float t : {set.sortedAngles[3] + 0.1f, set.sortedAngles[0], -3.0f, 3.1f})
    {
        std::vector<reflection2D> image(1);
        image[0].angle = t;
        set.PanReflections(image);
        EXPECT_EQ(image[0].pairFirst, 1) << t;  // largest angle, 2.0
        EXPECT_EQ(image[0].pairSecond, 3) << t; // smallest angle, -2.5
    }
}

// Outputs 2 and 5 carry no loudspeaker; neither panning nor the spread may give them gain, and
// each pair may name only active outputs.
TEST(speakerset, InactiveOutputsStaySilentAlsoAfterTheNearFieldSpread)
{
    const point2D centre(1.0f, 1.0f);
    const speakerset set = Build(Around(centre, {0.3, 1.9, 3.4, 4.9}, {0, 1, 3, 4}), centre, 0.2f);
    const listener2D listener(0.0f, 0.0f, pi / 2, 1.5f);
    for (int n = 0; n < 36; ++n)
    {
        // The 36 images sweep the whole circle at distances from 0.2 to 1.95, on both sides of the
        // listener's radius of 1.5.
        std::vector<reflection2D> image = {ImageAt(n * pi / 18 - pi + 0.01, 0.2f + n * 0.05f)};
        set.PanReflections(image);
        set.SpreadNearField(image[0], listener, 3);
        for (int o : {2, 5})
            EXPECT_EQ(image[0].gains[o], 0.0f);
        for (int o : {image[0].pairFirst, image[0].pairSecond})
            EXPECT_TRUE(o == 0 || o == 1 || o == 3 || o == 4);
    }
}

// Four loudspeakers sit on the axes at distance r = 2 from a listener at the origin; the spread
// weight w = 1 - (d / 2r)^2 falls as the distance d from a loudspeaker to the image grows.
TEST(speakerset, NearFieldBlendsPanningWithTheSpread)
{
    const point2D centre;
    std::vector<double> angles = {0, pi / 2, pi, -pi / 2};
    const speakerset set = Build(Around(centre, angles, {0, 1, 2, 3}), centre, pi / 2);
    const float r = 2.0f;
    const listener2D listener(0.0f, 0.0f, pi / 2, r);

    // At the listener the panning weight g is 0: every output gets w = 1 - (r / r * 0.5)^2.
    std::vector<reflection2D> image = {ImageAt(0.4, 0.0f)};
    // At distance 0 each d equals r, so w = 1 - 0.25 = 0.75 for every output and the panned gains
    // drop out entirely.
    set.PanReflections(image);
    set.SpreadNearField(image[0], listener, 3);
    for (int o = 0; o < 4; ++o)
        EXPECT_FLOAT_EQ(image[0].gains[o], 0.75f);

    // At r / 2, g = 0.5: half the panned gain plus half the spread.
    const double t = 0.4;
    image = {ImageAt(t, r / 2)};
    set.PanReflections(image);
    const auto panned = image[0].gains;
    set.SpreadNearField(image[0], listener, 3);
    for (int o = 0; o < 4; ++o)
    {
        const double px = r * std::cos(angles[o]), py = r * std::sin(angles[o]);
        const double d = std::hypot(px - image[0].x, py - image[0].y);
        // For loudspeaker 0 at (2, 0) and the image at (cos 0.4, sin 0.4), d is about 1.147 and w
        // about 0.918.
        const double w = 1 - (d / r * 0.5) * (d / r * 0.5);
        const bool inPair = o == image[0].pairFirst || o == image[0].pairSecond;
        // Outputs outside the pair had a panned gain of 0, so they get half the spread alone.
        EXPECT_NEAR(image[0].gains[o], (inPair ? 0.5 * panned[o] : 0.0) + 0.5 * w, 1e-6) << o;
    }

    // At and beyond the radius nothing changes.
    for (float e : {r, r + 1.0f})
    {
        image = {ImageAt(t, e)};
        set.PanReflections(image);
        const auto before = image[0].gains;
        set.SpreadNearField(image[0], listener, 3);
        // The whole gains array is compared exactly, so even rounding changes at or beyond r would
        // fail.
        EXPECT_EQ(image[0].gains, before);
    }
}

// Nearer loudspeakers are delayed to line up with the farthest active one; each metre of path
// difference is 40000 / 335, about 119.4 samples, rounded half up.
TEST(speakerset, DelayCompensationAlignsToTheFarthestLoudspeaker)
{
    const point2D centre(5.0f, 5.0f);
    const std::vector<point2D> active = {point2D(8.0f, 5.0f), point2D(5.0f, 7.0f), point2D(5.0f, 5.5f)};
    const std::vector<int> outputs = {2, 0, 5};
    // Inactive loudspeakers are measured against the farthest active one as well, and they get 0
    // when they are farther still, as at 4 m and 25 m.
    const std::vector<point2D> inactive = {point2D(5.0f, 1.0f), point2D(4.0f, 5.0f), point2D(5.0f, -20.0f)};
    const std::vector<int> inactiveOutputs = {1, 3, 4};
    const speakerset set(active, outputs, centre, 1.0f, inactive, inactiveOutputs);
    EXPECT_EQ(set.compensation[2], 0);   // 3 m, the farthest
    EXPECT_EQ(set.compensation[0], 119); // 2 m: floor(40000 / 335 + 0.5)
    EXPECT_EQ(set.compensation[5], 299); // 0.5 m: floor(2.5 * 40000 / 335 + 0.5)
    EXPECT_EQ(set.compensation[1], 0);   // inactive at 4 m, farther than every active one
    EXPECT_EQ(set.compensation[3], 239); // inactive at 1 m
    EXPECT_EQ(set.compensation[4], 0);

    // The test expects a ceiling of 2023: 16.9 m gives floor(2017.9 + 0.5) = 2018, while 17 m
    // would give 2030 and is held at 2023.
    EXPECT_EQ(CompensationSamples(17.0f), 2023);
    EXPECT_EQ(CompensationSamples(16.9f), 2018);
    EXPECT_EQ(CompensationSamples(100.0f), 2023);
}

// The same three images pass through each set in turn, so the later checks also show that panning
// overwrites the gains the previous set left.
TEST(speakerset, DegenerateSetsNeverGiveNaN)
{
    const point2D centre;
    std::vector<reflection2D> images = {ImageAt(0.3), ImageAt(-2.0), ImageAt(3.0)};

    const speakerset none({}, {}, centre, 0.0f, {}, {});
    none.PanReflections(images);
    for (const auto &image : images)
        for (float g : image.gains)
            EXPECT_EQ(g, 0.0f);

    // A single loudspeaker takes every image at full gain and fills both pair slots.
    const speakerset one = Build(Around(centre, {1.0}, {4}), centre, pi / 2);
    one.PanReflections(images);
    for (const auto &image : images)
    {
        EXPECT_EQ(image.gains[4], 1.0f);
        EXPECT_EQ(image.pairFirst, 4);
        EXPECT_EQ(image.pairSecond, 4);
    }

    // Two loudspeakers in one place: every determinant is 0; one of them takes the image.
    Layout same = Around(centre, {1.0}, {2}, 1.0f);
    same.positions.push_back(same.positions[0]);
    same.outputs.push_back(3);
    const speakerset collinear = Build(same, centre, pi / 2);
    collinear.PanReflections(images);
    for (const auto &image : images)
    {
        float sum = 0;
        for (float g : image.gains)
        {
            EXPECT_TRUE(std::isfinite(g));
            sum += g;
        }
        // The exact sum of 1 rules out an equal-power split, which would sum to about 1.414, and
        // shows that the 1 on output 4 from the single-loudspeaker set was cleared.
        EXPECT_EQ(sum, 1.0f);
    }

    // An image without a direction gets no gain rather than NaN.
    std::vector<reflection2D> lost = {ImageAt(0.0)};
    lost[0].angle = std::numeric_limits<float>::quiet_NaN();
    const speakerset four = Build(Around(centre, {0, 1.5, 3, 4.5}, {0, 1, 2, 3}), centre, pi / 2);
    four.PanReflections(lost);
    for (float g : lost[0].gains)
        EXPECT_EQ(g, 0.0f);
}

TEST(speakerset, PairSpanningMoreThanPiGivesNegativeGains)
{
    // Loudspeakers in one half plane only: the pair across the empty half spans 3pi/2, and an
    // image there gets the phase-inverted gains of VBAP.
    const point2D centre;
    const speakerset set = Build(Around(centre, {0.0, pi / 4, pi / 2}, {0, 1, 2}), centre, pi / 2);
    // At pi the pair is K = pi/2 (output 2) and J = 0 (output 0), with sin(J - K) = -1, so gK =
    // sin(-pi) / -1 = 0 and gJ = sin(pi/2) / -1 = -1.
    std::vector<reflection2D> image = {ImageAt(pi)};
    set.PanReflections(image);
    EXPECT_EQ(image[0].pairFirst, 2);
    EXPECT_EQ(image[0].pairSecond, 0);
    EXPECT_NEAR(image[0].gains[0], -1.0f, 1e-6f);
    EXPECT_NEAR(image[0].gains[2], 0.0f, 1e-6f);

    // At -3pi/4, which is 5pi/4, both numerators are sqrt(2)/2 over a denominator of -1, giving
    // -0.7071068 on each output.
    image = {ImageAt(-3 * pi / 4)};
    set.PanReflections(image);
    EXPECT_NEAR(image[0].gains[0], -0.7071068f, 1e-6f);
    EXPECT_NEAR(image[0].gains[2], -0.7071068f, 1e-6f);
}

// Output 7 is dropped from the set, leaving count 2 and the outputs 0 and 2 in input order.
TEST(speakerset, OutputNumbersOutsideTheUnitAreLeftOut)
{
    const point2D centre;
    const speakerset set = Build(Around(centre, {0.0, 2.0, 4.0}, {0, 7, 2}), centre, pi / 2);
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.outputs, (std::vector<int>{0, 2}));
}

// Equal keys keep their input order, and the payload moves with its keys: the three 0.5 keys carry
// payloads 0, 2 and 5 in that order.
TEST(SortByKey, StableAscendingWithPayload)
{
    std::vector<float> keys = {0.5f, -1.0f, 0.5f, 2.0f, -1.0f, 0.5f};
    std::vector<int> payload = {0, 1, 2, 3, 4, 5};
    SortByKeyFloat(keys, payload);
    EXPECT_EQ(keys, (std::vector<float>{-1.0f, -1.0f, 0.5f, 0.5f, 0.5f, 2.0f}));
    EXPECT_EQ(payload, (std::vector<int>{1, 4, 0, 2, 5, 3}));

    std::vector<int> intKeys = {3, 0, 3, 1, 0};
    std::vector<int> intPayload = {10, 11, 12, 13, 14};
    SortByKeyInt(intKeys, intPayload);
    EXPECT_EQ(intKeys, (std::vector<int>{0, 0, 1, 3, 3}));
    EXPECT_EQ(intPayload, (std::vector<int>{11, 14, 13, 10, 12}));

    // A single element is already sorted, and its payload is left in place.
    std::vector<float> single = {1.0f};
    std::vector<int> singlePayload = {7};
    SortByKeyFloat(single, singlePayload);
    EXPECT_EQ(singlePayload[0], 7);
}

// With heading pi/2, (1, 0) at angle 0 sorts first, and the three loudspeakers on the positive y
// axis share pi/2 at distances 2, 3 and 1, so they keep their input order 0, 2, 3 whatever their
// distance.
TEST(speakerset, EqualAnglesKeepTheirInputOrder)
{
    const point2D centre;
    const std::vector<point2D> positions = {point2D(0.0f, 2.0f), point2D(1.0f, 0.0f), point2D(0.0f, 3.0f),
                                            point2D(0.0f, 1.0f)};
    const std::vector<int> outputs = {0, 1, 2, 3};
    const speakerset set(positions, outputs, centre, pi / 2, {}, {});
    EXPECT_EQ(set.sortOrder, (std::vector<int>{1, 0, 2, 3}));
}

} // namespace
