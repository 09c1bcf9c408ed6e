// The stored loudspeaker setup: what the writer writes reads back bit for bit, and what a damaged or
// hostile element holds is either taken as the rules say or refused as a whole.

#include "scene/LoudspeakerSetup.h"
#include "shell/XmlDocument.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>

namespace
{

// Both comparisons must agree. The -0 check below shows that == treats 0 and -0 as equal while
// IdenticalTo tells them apart.
void ExpectBitExact(const LoudspeakerSetup &a, const LoudspeakerSetup &b)
{
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.IdenticalTo(b));
}

std::string Written(const LoudspeakerSetup &setup)
{
    XmlDocument document;
    // The setup is written under a root named "vls", and the whole document is returned as text.
    setup.Write(document.CreateRoot("vls"));
    return document.ToText();
}

LoudspeakerSetup ReadText(const std::string &text)
{
    XmlDocument document;
    // A parse failure is thrown as XmlError, so callers catch the same error for bad text as for a
    // bad element.
    if (!document.LoadText(text))
        throw XmlError("not XML");
    return LoudspeakerSetup::Read(document.Root());
}

// The largest room the storage holds, with values that test the number forms.
LoudspeakerSetup LargestRoom()
{
    // A fixed seed gives the same room on every run, so a failure can be reproduced.
    std::mt19937 random(418);
    std::uniform_real_distribution<float> metres(-1000.0f, 1000.0f);
    const float special[] = {-0.0f,
                             0.1f,
                             1.0f / 3.0f,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             16777217.0f,
                             1e-30f,
                             123456.789f};
    std::size_t next = 0;
    const auto value = [&]
    {
        ++next;
        // Every seventh call returns the next special value in turn, and the other calls draw from
        // +/-1000 m. For example, call 7 gives special[1] = 0.1f, call 14 gives special[2], and
        // call 70 wraps round to special[0] = -0.0f.
        return next % 7 == 0 ? special[(next / 7) % std::size(special)] : metres(random);
    };
    LoudspeakerSetup setup;
    setup.viewSize = 12.3456789f;
    setup.viewOffsetX = -0.0f;
    // 1e-40 is below the smallest normal float, so the view offset exercises denormal writing.
    setup.viewOffsetY = 1e-40f;
    setup.setupType = 0;
    setup.bindLoudspeakers = false;
    setup.autoSS = true;
    setup.subwoofer = true;
    setup.cutoffFreq = 87.5f;
    setup.filterType = 0;
    setup.filterOrder = 8;
    setup.sweetSpot = {value(), value()};
    setup.radius = 0.333333343f;
    setup.azimuth = 6.28318501f; // just below a whole turn
    for (auto &l : setup.loudspeakers)
    {
        // The flag uses the call count so far, so whether a loudspeaker is active depends on how
        // many values were drawn before it.
        l.active = (next % 3) != 0;
        l.position = {value(), value()};
        l.reference = {value(), value()};
    }
    // Walls, obstacles and obstacle points are each filled to their limits, so this is the largest
    // element the reader must accept.
    for (int i = 0; i < LoudspeakerSetup::kMaxWallPoints; ++i)
        setup.walls.push_back({value(), value()});
    setup.obstacles.resize(LoudspeakerSetup::kMaxObstacles);
    for (auto &outline : setup.obstacles)
        for (int j = 0; j < LoudspeakerSetup::kMaxObstaclePoints; ++j)
            outline.push_back({value(), value()});
    return setup;
}

TEST(LoudspeakerSetupTest, TheLargestRoomReadsBackBitForBit)
{
    const LoudspeakerSetup setup = LargestRoom();
    const std::string text = Written(setup);
    const LoudspeakerSetup read = ReadText(text);
    ExpectBitExact(setup, read);
    // Writing the read setup gives the same text, so the written form is stable across a round
    // trip.
    EXPECT_EQ(Written(read), text);
    LoudspeakerSetup positiveZero = read;
    positiveZero.viewOffsetX = 0.0f; // written and read as -0
    EXPECT_TRUE(positiveZero == setup);
    EXPECT_FALSE(positiveZero.IdenticalTo(setup));
    // Obstacle 1, point 10 and obstacle 11, point 0 share the name "x110".
    EXPECT_NE(text.find("<x110>"), text.rfind("<x110>"));
}

TEST(LoudspeakerSetupTest, CountsAboveTheLimitsAreRefusedThoughEveryElementIsThere)
{
    // One more than the largest room holds, written whole: only the limit can refuse it.
    constexpr std::size_t kWalls = LoudspeakerSetup::kMaxWallPoints;
    constexpr std::size_t kObstacles = LoudspeakerSetup::kMaxObstacles;
    constexpr std::size_t kPoints = LoudspeakerSetup::kMaxObstaclePoints;
    // Each case starts from a small valid setup and grows one count past its limit. Every element
    // is still written, so only the limit check can refuse it.
    const auto oneMore = [](const std::function<void(LoudspeakerSetup &)> &grow)
    {
        LoudspeakerSetup setup;
        setup.walls = {{0, 0}, {6, 0}, {6, 5}};
        setup.obstacles = {{{1, 1}, {2, 1}, {2, 2}}};
        grow(setup);
        return Written(setup);
    };
    const struct
    {
        const char *what;
        std::string text;
    } cases[] = {
        {"walls", oneMore([](auto &s) { s.walls.resize(kWalls + 1, {3, 3}); })},
        {"obstacles", oneMore([](auto &s) { s.obstacles.resize(kObstacles + 1, s.obstacles[0]); })},
        {"obstacle points", oneMore([](auto &s) { s.obstacles[0].resize(kPoints + 1, {1.5f, 1.5f}); })},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ReadText(c.text), XmlError);
    }
}

TEST(LoudspeakerSetupTest, TheDefaultSetupHasTheDocumentedForm)
{
    LoudspeakerSetup setup;
    setup.walls = {{0, 0}, {4, 0}, {4, 3}};
    setup.obstacles = {{{1, 1}, {2, 1}, {2, 2}}};
    const std::string text = Written(setup);
    // These fragments pin the stored form: true flags are written as -1, the azimuth of pi/2 is
    // written with 15 significant digits, and counts are written as number attributes or numberN
    // elements.
    for (const char *part :
         {"<viewSize>5</viewSize>", "<setupType>2</setupType>", "<bindLoudspeakers>-1</bindLoudspeakers>",
          "<autoSS>0</autoSS>", "<cutoffFreq>150</cutoffFreq>", "<type>1</type>", "<order>2</order>",
          "<azi>1.57079637050629</azi>", "<active5>-1</active5>", "<walls number=\"3\">", "<y2>3</y2>",
          "<obstacles number=\"1\">", "<number0>3</number0>", "<x02>2</x02>"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    ExpectBitExact(setup, ReadText(text));
}

// A valid element, changed by one edit: read as the rules say, or refused.
struct Edit
{
    const char *what;
    std::function<void(XmlElement)> change;
    bool refused;
    std::function<void(const LoudspeakerSetup &)> check = {};
};

// Follows a slash-separated path one child at a time; "obstacles/number0", for example, goes to
// obstacles, then its number0. On the last segment, find returns npos and substr takes the rest of
// the path.
void SetText(XmlElement root, const std::string &path, const std::string &text)
{
    XmlElement element = root;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t slash = path.find('/', start);
        element = element.Child(path.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    element.SetText(text);
}

std::function<void(XmlElement)> Text(const std::string &path, const std::string &text)
{
    return [=](XmlElement root) { SetText(root, path, text); };
}

std::function<void(XmlElement)> Count(const std::string &element, const std::string &number)
{
    // Sets the number attribute on a direct child of the root, which is where the wall and
    // obstacle counts are kept.
    return [=](XmlElement root) { root.Child(element).SetAttribute("number", number); };
}

TEST(LoudspeakerSetupTest, DamagedAndHostileElements)
{
    LoudspeakerSetup base;
    // Four walls and two obstacles of three points each give the edits real counts to make too
    // large or too small.
    base.walls = {{0, 0}, {6, 0}, {6, 5}, {0, 5}};
    base.obstacles = {{{1, 1}, {2, 1}, {2, 2}}, {{3, 3}, {4, 3}, {4, 4}}};
    const std::string text = Written(base);
    constexpr float kPi = std::numbers::pi_v<float>;

    const Edit edits[] = {
        {"missing viewSize", [](XmlElement r) { r.Remove(r.Child("viewSize")); }, true},
        {"missing sweetSpot", [](XmlElement r) { r.Remove(r.Child("sweetSpot")); }, true},
        {"missing active flag", [](XmlElement r) { r.Child("loudspeakers").Remove(r.Child("loudspeakers").Child("active3")); }, true},
        {"missing walls count", [](XmlElement r) { r.Child("walls").Node().remove_attribute("number"); }, true},
        {"nan", Text("viewOffsetX", "nan"), true},
        {"infinity", Text("sweetSpot/x", "inf"), true},
        {"hexadecimal float", Text("cutoffFreq", "0x1p4"), true},
        {"beyond single precision", Text("loudspeakers/x2", "1e39"), true},
        {"empty decimal", Text("walls/y1", ""), true},
        {"decimal comma", Text("viewOffsetY", "0,5"), true},
        {"viewSize 0", Text("viewSize", "0"), true},
        {"viewSize below 1 m", Text("viewSize", "0.999"), true},
        {"viewSize 1 m", Text("viewSize", "1"), false, [](auto &s) { EXPECT_EQ(s.viewSize, 1.0f); }},
        {"setup type 7", Text("setupType", "7"), true},
        {"setup type not a number", Text("setupType", "ITU"), true},
        {"crossover type 2", Text("type", "2"), true},
        {"radius -1", Text("sweetSpot/radius", "-1"), true},
        {"radius 0", Text("sweetSpot/radius", "0"), false, [](auto &s) { EXPECT_EQ(s.radius, 0.0f); }},
        {"walls 100", Count("walls", "100"), true},
        {"walls -1", Count("walls", "-1"), true},
        {"walls not a number", Count("walls", "four"), true},
        {"walls 5 with 4 stored", Count("walls", "5"), true},
        {"walls 0 with obstacles", Count("walls", "0"), false,
         [](auto &s)
         {
             EXPECT_TRUE(s.walls.empty());
             EXPECT_EQ(s.obstacles.size(), 2u);
         }},
        {"obstacles 101", Count("obstacles", "101"), true},
        {"obstacle points 100", Text("obstacles/number1", "100"), true},
        {"obstacle points -1", Text("obstacles/number0", "-1"), true},
        {"fewer obstacle points than stored", Text("obstacles/number0", "2"), false,
         [](auto &s)
         {
             EXPECT_EQ(s.obstacles.at(0).size(), 2u);
             EXPECT_EQ(s.obstacles.at(1).size(), 3u);
         }},
        {"obstacle points out of order",
         [](XmlElement r)
         {
             XmlElement o = r.Child("obstacles");
             o.Node().insert_move_after(o.Child("x01").Node(), o.Child("y01").Node());
         },
         true},
        {"obstacle count 0 and no points",
         [](XmlElement r)
         {
             XmlElement o = r.Child("obstacles");
             o.RemoveChildren();
             o.SetAttribute("number", "1");
             o.AddInt("number0", 0);
         },
         false, [](auto &s) { EXPECT_TRUE(s.obstacles.at(0).empty()); }},
        {"flags: only 0 is false", Text("bindLoudspeakers", "0"), false,
         [](auto &s) { EXPECT_FALSE(s.bindLoudspeakers); }},
        {"flags: 1 is true", Text("autoSS", "1"), false, [](auto &s) { EXPECT_TRUE(s.autoSS); }},
        {"flags: no number is true", Text("subwoofer", "yes"), false, [](auto &s) { EXPECT_TRUE(s.subwoofer); }},
        {"no active loudspeaker",
         [](XmlElement r)
         {
             for (int k = 0; k < 6; ++k)
                 SetText(r, "loudspeakers/active" + std::to_string(k), "0");
         },
         false,
         [](auto &s)
         {
             for (const auto &l : s.loudspeakers)
                 EXPECT_FALSE(l.active);
         }},
        {"order 9 kept", Text("order", "9"), false, [](auto &s) { EXPECT_EQ(s.filterOrder, 9); }},
        {"order no number reads -1", Text("order", "x"), false, [](auto &s) { EXPECT_EQ(s.filterOrder, -1); }},
        {"cut-off 30000 kept", Text("cutoffFreq", "30000"), false, [](auto &s) { EXPECT_EQ(s.cutoffFreq, 30000.0f); }},
        {"azimuth turned into one turn", Text("sweetSpot/azi", "7.5"), false,
         [=](auto &s) { EXPECT_NEAR(s.azimuth, 7.5f - 2.0f * kPi, 1e-6f); }},
        {"negative azimuth", Text("sweetSpot/azi", "-1"), false,
         [=](auto &s) { EXPECT_NEAR(s.azimuth, 2.0f * kPi - 1.0f, 1e-6f); }},
        {"blanks and a plus sign", Text("viewOffsetX", " +2.5 "), false,
         [](auto &s) { EXPECT_EQ(s.viewOffsetX, 2.5f); }},
        {"elements in another order",
         [](XmlElement r) { r.Node().insert_move_before(r.Child("obstacles").Node(), r.Child("viewSize").Node()); },
         false, [](auto &s) { EXPECT_EQ(s.obstacles.size(), 2u); }},
    };
    for (const Edit &edit : edits)
    {
        SCOPED_TRACE(edit.what);
        // Each edit starts from a fresh parse of the same text, so no edit affects the next.
        XmlDocument document;
        ASSERT_TRUE(document.LoadText(text));
        edit.change(document.Root());
        if (edit.refused)
        {
            EXPECT_THROW(LoudspeakerSetup::Read(document.Root()), XmlError);
            continue;
        }
        LoudspeakerSetup read;
        // The assignment sits inside the assertion, so an unexpected throw stops this edit before
        // check runs on a default setup.
        ASSERT_NO_THROW(read = LoudspeakerSetup::Read(document.Root()));
        if (edit.check)
            edit.check(read);
    }
}

} // namespace
