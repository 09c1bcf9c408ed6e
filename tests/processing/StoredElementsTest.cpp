// The stored stereo elements read without any window: what is refused and names its key, what is
// brought into range, and that what is read writes and reads back the same.

#include "processing/InputMixerElement.h"
#include "processing/SPMSRoomElement.h"
#include "shell/XmlDocument.h"

#include <gtest/gtest.h>

namespace
{

// A stored 1-way system "s<i>" on output i + 1 with every key.
SPMSStoredSystem OneWay(int i)
{
    // Each stored system fills every key the read requires. Output numbers here are 1-based, so
    // system i goes on output i + 1, and ways 2 and 3 are left at 0.
    SPMSStoredSystem system;
    system.data.name = "s" + std::to_string(i);
    system.data.numberOfDrivers = 1;
    system.data.outputs = {i + 1, 0, 0};
    system.data.lsX = 1.0f;
    system.data.lsY = 4.0f;
    system.data.fX = 1.0f;
    system.data.fY = 2.0f;
    return system;
}

// Serialises the systems under an "SPMSRoom" root. The damaged inputs in the tests are made by
// editing this text rather than the structures, so they pass through the same writer.
std::string Text(const std::vector<SPMSStoredSystem> &systems)
{
    XmlDocument document;
    SPMSRoomElement::Write(document.CreateRoot("SPMSRoom"), systems);
    return document.ToText();
}

SPMSRoomContent Read(const std::string &text)
{
    XmlDocument document;
    // A parse failure is recorded, but the read still runs on whatever root the document holds.
    EXPECT_TRUE(document.LoadText(text));
    return SPMSRoomElement::Read(document.Root());
}

// The text with one key of speaker0 changed (or removed with a null value).
std::string WithKey(const std::string &text, const char *key, const char *value)
{
    // The text is parsed again on every call, so chained calls each see the edits made before
    // them. Only the first stored system, "speaker0", is ever changed.
    XmlDocument document;
    EXPECT_TRUE(document.LoadText(text));
    XmlElement speaker = document.Root().Child("speaker0");
    if (value == nullptr)
        speaker.Remove(speaker.Child(key));
    else
        speaker.Child(key).SetText(value);
    return document.ToText();
}

TEST(SPMSRoomElementTest, StructuralValuesOutOfRangeFailTheReadAndNameTheirKey)
{
    // A single stored system, so any failure falls on the first system read.
    const std::string text = Text({OneWay(0)});
    // The cases cover counts and indices past their range, values that are not finite or not
    // numbers, flags that are not numbers, and keys removed outright (a null value).
    const struct
    {
        const char *key;
        const char *value;
    } cases[] = {{"numberOfDrivers", "4"}, {"numberOfDrivers", "0"}, {"outputs0", "7"}, {"outputs0", "-1"},
                 {"input", "4"},           {"filterType", "2"},      {"iirType", "-1"}, {"iirTypeLF", "3"},
                 {"eqType02", "3"},        {"lsX", "nan"},           {"beta", "1e60"},  {"length", "x"},
                 {"mute", "yes"},          {"left", "1.5"},          {"freq2", nullptr}, {"visible", nullptr}};
    for (const auto &c : cases)
    {
        // A null value shows in the trace as "(missing)" so that the two removal cases can be told
        // apart.
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(missing)"));
        const SPMSRoomContent content = Read(WithKey(text, c.key, c.value));
        ASSERT_TRUE(content.error.has_value());
        EXPECT_NE(content.error->find(c.key), std::string::npos) << *content.error;
        // The damaged system is the first one, so nothing comes before it to keep.
        EXPECT_TRUE(content.systems.empty());
    }
}

TEST(SPMSRoomElementTest, DesignValuesAreBroughtIntoRangeAndStoredThere)
{
    SPMSStoredSystem system = OneWay(0);
    // Two ways, so that the way-2 keys edited below (eqGain13, eqFreq10, smallLevels1) are read at
    // all; ways beyond a system's count are skipped.
    system.data.numberOfDrivers = 2;
    std::string text = Text({system});
    text = WithKey(text, "length", "1000");
    text = WithKey(text, "beta", "-3");
    text = WithKey(text, "freq1", "30000");
    text = WithKey(text, "freq2", "-5");
    text = WithKey(text, "order", "5");
    text = WithKey(text, "eqGain13", "40");
    text = WithKey(text, "eqQ00", "0");
    text = WithKey(text, "eqFreq10", "5");
    // The alignment comes into the ranges of the controls that show it: the output mixer's fader
    // and delay knob, the editor's way faders.
    text = WithKey(text, "level", "1e30");
    text = WithKey(text, "delay", "1e30");
    text = WithKey(text, "smallDelays0", "1e30");
    text = WithKey(text, "smallLevels1", "-1e30");
    const SPMSRoomContent content = Read(text);
    ASSERT_FALSE(content.error) << *content.error;
    const TSPMSSystemData &d = content.systems.at(0).data;
    // The length is capped at 511, and an even length drops to the odd value below it: 100 reads
    // as 99 further down.
    EXPECT_EQ(d.length, 511);
    EXPECT_FLOAT_EQ(d.beta, 0.0f);
    // freq1 is capped at 21600 and freq2 is raised to 10. eqQ 0 becomes 0.1, eqFreq 5 becomes 20,
    // and a gain of 40 becomes 12.
    EXPECT_FLOAT_EQ(d.freq1, 21600.0f);
    EXPECT_FLOAT_EQ(d.freq2, 10.0f);
    EXPECT_EQ(d.order, 4);
    EXPECT_FLOAT_EQ(d.eqGain[1][3], 12.0f);
    EXPECT_FLOAT_EQ(d.eqQ[0][0], 0.1f);
    EXPECT_FLOAT_EQ(d.eqFreq[1][0], 20.0f);
    // These are compared exactly, so the expected values are built the way the grids make them. A
    // level of 1e30 tops out at 0 and a delay at 0.15 s. A way delay tops out at 480 samples at 48
    // kHz, which is 0.01 s, and a way level at -60 tenths of a dB.
    EXPECT_EQ(d.level, 0.0f);
    EXPECT_EQ(d.delay, 0.15f);
    EXPECT_EQ(d.smallDelays[0], 480 / 48000.0f);
    EXPECT_EQ(d.smallLevels[1], -60 * 0.1f);
    // Even in range, a stored length of 100 reads as 99.
    EXPECT_EQ(Read(WithKey(Text({OneWay(0)}), "length", "100")).systems.at(0).data.length, 99);
    const TSPMSSystemData low =
        Read(WithKey(WithKey(WithKey(Text({system}), "level", "-1e30"), "delay", "-2"), "smallLevels0",
                     "1e30"))
            .systems.at(0)
            .data;
    // The low ends: a level bottoms out at -720 tenths of a dB (-72), a negative delay at 0, and a
    // way level at +6.
    EXPECT_EQ(low.level, -720 * 0.1f);
    EXPECT_EQ(low.delay, 0.0f);
    EXPECT_EQ(low.smallLevels[0], 60 * 0.1f);
}

// Trimming happens before the cut: "  fourteen chars   and more" loses its leading blanks, its
// first 15 characters are "fourteen chars ", and the trailing blank is then trimmed. Lengths count
// UTF-16 units, so 14 'y' plus an emoji (2 units) would be 16, and the emoji is dropped whole.
// With 13 'y' the total is exactly 15, so it fits and only the '!' goes.
TEST(SPMSRoomElementTest, ANameIsCutToTheLengthOfTheNameField)
{
    std::string e20;
    for (int i = 0; i < 20; ++i)
        e20 += "\u00e9";
    const struct
    {
        std::string stored, read;
    } cases[] = {
        {"A name longer than the field", "A name longer t"},
        {std::string(1000000, 'x'), std::string(15, 'x')},
        {e20, e20.substr(0, 30)},                                         // 15 two-byte characters
        {std::string(14, 'y') + "\U0001F50A!", std::string(14, 'y')},    // a surrogate pair is not split
        {std::string(13, 'y') + "\U0001F50A!", std::string(13, 'y') + "\U0001F50A"},
        {"  fourteen chars   and more", "fourteen chars"},                // blanks at the cut are trimmed
        {"Exactly fifteen", "Exactly fifteen"},
    };
    for (const auto &c : cases)
    {
        // The name goes through the XML text, so both its escaping and its cut are exercised.
        const SPMSRoomContent content = Read(WithKey(Text({OneWay(0)}), "name", c.stored.c_str()));
        ASSERT_FALSE(content.error) << *content.error;
        EXPECT_EQ(content.systems.at(0).data.name, c.read) << c.stored.substr(0, 40);
    }
    // Pins the limit that every case above assumes.
    EXPECT_EQ(TSPMSSystemData::MaxNameLength, 15);
}

TEST(SPMSRoomElementTest, ANameWithAControlCharacterDamagesItsSystem)
{
    // The second system is the one damaged, which shows that the first is kept.
    const std::string text = Text({OneWay(0), OneWay(1)});
    const std::string stored = "<name>s1</name>";
    // Guards the replace below, which would throw on a position of npos.
    ASSERT_NE(text.find(stored), std::string::npos);
    // The cases include character references such as "&#9;". Those are decoded by the XML parser,
    // so the check applies to the decoded text and not only to raw bytes.
    for (const char *name :
         {"Main\tLeft", "Main\nLeft", "Main\rLeft", "\x01", "Left\x1b[2J", "Left\x7f", "Left&#9;", "&#x1f;"})
    {
        std::string damaged = text;
        damaged.replace(damaged.find(stored), stored.size(), std::string("<name>") + name + "</name>");
        const SPMSRoomContent content = Read(damaged);
        ASSERT_TRUE(content.error.has_value()) << name;
        // The message names both the key and the element it sits in.
        EXPECT_NE(content.error->find("\"name\" in \"speaker1\""), std::string::npos) << *content.error;
        ASSERT_EQ(content.systems.size(), 1u) << name;
        EXPECT_EQ(content.systems[0].data.name, "s0");
    }
}

TEST(SPMSRoomElementTest, CountsWaysAndOutputsAreMadeConsistent)
{
    // Eight systems stored: six are read.
    std::vector<SPMSStoredSystem> eight;
    // Eight 1-way systems; the last two reuse outputs 1 and 2.
    for (int i = 0; i < 8; ++i)
        eight.push_back(OneWay(i % 6));
    std::string text = Text(eight);
    XmlDocument document;
    ASSERT_TRUE(document.LoadText(text));
    EXPECT_EQ(SPMSRoomElement::Read(document.Root()).systems.size(), 6u);
    // A negative count reads no systems.
    document.Root().Child("numberOfLoudspeakers").SetText("-2");
    EXPECT_TRUE(SPMSRoomElement::Read(document.Root()).systems.empty());

    // More than six ways in all fail at the system that passes six, keeping those before.
    SPMSStoredSystem three = OneWay(0);
    three.data.numberOfDrivers = 3;
    three.data.outputs = {1, 2, 3};
    SPMSStoredSystem twoMore = three;
    twoMore.data.outputs = {4, 5, 6};
    SPMSStoredSystem oneMore = OneWay(5);
    // 3 + 3 ways use up six, so the third system's one extra way makes seven. The read stops there
    // with "speaker2" named, and the two systems before it are kept.
    const SPMSRoomContent tooMany = Read(Text({three, twoMore, oneMore}));
    ASSERT_TRUE(tooMany.error.has_value());
    EXPECT_NE(tooMany.error->find("speaker2"), std::string::npos);
    EXPECT_EQ(tooMany.systems.size(), 2u);

    // One output on two ways goes to the later way; a 1-way system stored as FIR reads as IIR;
    // the ways beyond the system's are not read.
    SPMSStoredSystem first = OneWay(2);
    first.data.filterType = 0;
    first.data.outputs = {3, 3, 3};
    SPMSStoredSystem second = OneWay(0);
    second.data.numberOfDrivers = 2;
    second.data.outputs = {3, 3, 0};
    // Inside the second system, output 3 on ways 1 and 2 stays with way 2. It also takes output 3
    // from the first system, whose ways 2 and 3 are not read at all, leaving it {0, 0, 0}.
    const SPMSRoomContent shared = Read(Text({first, second}));
    ASSERT_FALSE(shared.error);
    EXPECT_EQ(shared.systems[0].data.outputs, (TSPMSSystemData::PerWay<int>{0, 0, 0}));
    // filterType 0 on a 1-way system reads back as 1.
    EXPECT_EQ(shared.systems[0].data.filterType, 1);
    EXPECT_EQ(shared.systems[1].data.outputs, (TSPMSSystemData::PerWay<int>{0, 3, 0}));
}

TEST(SPMSRoomElementTest, WhatIsReadWritesTheSameText)
{
    SPMSStoredSystem system = OneWay(3);
    system.data.numberOfDrivers = 3;
    system.data.outputs = {4, 1, 0};
    // Characters that XML must escape, to check that they survive the round trip.
    system.data.name = "L <&> R";
    system.data.level = -0.3f;
    // 5 samples at 48 kHz, 0, and 96 samples; these are exactly on the grid, so reading does not
    // move them and the equality below holds.
    system.data.smallDelays = {5 / 48000.0f, 0.0f, 0.002f}; // on the way faders' grid
    system.data.eqOn[2][3] = true;
    system.window = {-20, 900, false, true};
    const std::string text = Text({system, OneWay(4)});
    // The float -0.3f is written with enough digits to give back the same float.
    EXPECT_NE(text.find("<level>-0.300000011920929</level>"), std::string::npos);
    // A set flag is stored as the number -1.
    EXPECT_NE(text.find("<mute>-1</mute>"), std::string::npos);
    const SPMSRoomContent content = Read(text);
    ASSERT_FALSE(content.error);
    // Both the data and the window state must compare equal after a write and a read. Writing
    // again must then give byte-identical text.
    EXPECT_EQ(content.systems.at(0), system);
    EXPECT_EQ(Text(content.systems), text);
}

TEST(InputMixerElementTest, ContentReadsBackAndClampsToTheControlsRanges)
{
    InputMixerContent content;
    GraphicEqContent eq;
    // Every slider is set to -7 except index 30, which is set to the 120 that a clamped slider
    // ends at below.
    eq.sliders.fill(-7);
    eq.sliders[30] = 120;
    eq.sliderGain = 11;
    eq.bandWidth = 1;
    content.eq1 = content.eq2 = content.eqMix = eq;
    content.mix1 = MixerStripContent{-100, true, 20.25f};
    content.mix2 = MixerStripContent{120, false, 0.0f};
    content.mixMix = MixerStripContent{-720, true, 300.0f};
    content.dMix = 0;
    XmlDocument document;
    content.Write(document.CreateRoot("formInputMixer"));
    // Untouched content reads back equal, so every field written is also read.
    EXPECT_EQ(InputMixerContent::Read(document.Root()), content);

    XmlElement root = document.Root();
    // Slider keys are 1-based: "slider4" holds sliders[3]. The value 500 is clamped to 120.
    root.Child("eq2").Child("slider4").SetText("500");
    root.Child("eq2").Child("bandWidth").SetText("-1");
    root.Child("mix2").Child("kDelay").SetText("1e6");
    // Any non-zero number reads as true; dMix 101 is clamped to 100 and kDelay 1e6 to 300.
    root.Child("mix2").Child("switchMute").SetText("7");
    root.Child("dMix").SetText("101");
    const InputMixerContent clamped = InputMixerContent::Read(root);
    ASSERT_FALSE(clamped.error);
    EXPECT_EQ(clamped.eq2->sliders[3], 120);
    EXPECT_EQ(clamped.eq2->bandWidth, 0);
    EXPECT_FLOAT_EQ(clamped.mix2->kDelay, 300.0f);
    EXPECT_TRUE(clamped.mix2->switchMute);
    EXPECT_EQ(clamped.dMix, 100);
}

TEST(InputMixerElementTest, AReadStopsAtTheFirstUnreadableChildKeepingWhatCameBefore)
{
    InputMixerContent content;
    // Every part is present, so Write emits every child that Read looks for.
    content.eq1 = content.eq2 = content.eqMix = GraphicEqContent{};
    content.mix1 = content.mix2 = content.mixMix = MixerStripContent{};
    content.dMix = 50;
    XmlDocument document;
    content.Write(document.CreateRoot("preset"));
    // Children are read in order; mix1 comes after eqMix, so eqMix is already kept when the read
    // fails.
    document.Root().Child("mix1").Child("sliderGain").SetText("loud");
    const InputMixerContent partial = InputMixerContent::Read(document.Root());
    ASSERT_TRUE(partial.error.has_value());
    EXPECT_NE(partial.error->find("sliderGain"), std::string::npos) << *partial.error;
    EXPECT_TRUE(partial.eqMix.has_value());
    EXPECT_FALSE(partial.mix1.has_value());
    EXPECT_FALSE(partial.Complete());
    // Removing eq2, which comes before the broken mix1, makes the read stop earlier; the error
    // then names eq2 instead.
    document.Root().Remove(document.Root().Child("eq2"));
    const InputMixerContent missing = InputMixerContent::Read(document.Root());
    EXPECT_NE(missing.error->find("eq2"), std::string::npos);
    EXPECT_TRUE(missing.eq1.has_value());
    EXPECT_FALSE(missing.eq2.has_value());
}

} // namespace
