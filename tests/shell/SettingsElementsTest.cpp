/*
 * Unit tests of the XML read and write of three settings owners: TVBAPSettings, TSPMSSettings and
 * TJoystick. They cover lenient reading of values, keys in any order, defaults kept for missing
 * keys, round trips through SaveToXML and LoadFromXML, and the cases that throw XmlError: a
 * malformed number or a required key that is missing.
 */
#include "motion/TJoystick.h"
#include "processing/TSPMSSettings.h"
#include "scene/TVBAPSettings.h"
#include "shell/XmlDocument.h"

#include <gtest/gtest.h>

namespace
{

// Returns the root of document. The document must outlive the element, and a parse failure is
// reported but the root is still returned.
XmlElement Load(XmlDocument &document, const std::string &text)
{
    EXPECT_TRUE(document.LoadText(text)) << text;
    return document.Root();
}

TEST(TVBAPSettings, ReadsItsKeysLeniently)
{
    XmlDocument document;
    TVBAPSettings settings;
    settings.LoadFromXML(Load(document,
                              "<formVBAP><left>x</left><top>2</top><width>3</width><height>4</height>"
                              "<state>Max</state><colorBackground>1</colorBackground><colorRoom>2</colorRoom>"
                              "<colorSource1>3</colorSource1><colorSource2>4</colorSource2>"
                              "<colorListener>5</colorListener><followPath>yes</followPath></formVBAP>"));
    // Lenient cases: "x" for left gives -1, "Max" reads as state 1, "yes" reads as true, and a
    // missing friction keeps 25.
    EXPECT_EQ(settings.left, -1) << "not an integer";
    EXPECT_EQ(settings.windowState, 1) << "a misspelt state reads as minimised";
    EXPECT_TRUE(settings.followPath) << "a flag that is not a number reads as true";
    EXPECT_EQ(settings.friction, 25.0f) << "missing friction";

    XmlDocument written;
    settings.followPath = false;
    settings.windowState = 1;
    // State 1 is written as "min" and false as "0", and both read back unchanged.
    settings.SaveToXML(written.CreateRoot("formVBAP"));
    EXPECT_EQ(written.Root().ReadText("state"), "min");
    EXPECT_EQ(written.Root().ReadText("followPath"), "0");
    EXPECT_EQ(written.Root().ReadText("friction"), "25");
    TVBAPSettings again;
    again.LoadFromXML(written.Root());
    EXPECT_EQ(again.windowState, 1);
    EXPECT_FALSE(again.followPath);
    EXPECT_EQ(again.colorListener, 5);

    XmlDocument noLeft;
    // Without left the read throws, even though other malformed values in this owner are read
    // leniently.
    written.Root().Remove(written.Root().Child("left"));
    EXPECT_THROW(TVBAPSettings().LoadFromXML(written.Root()), XmlError);
}

TEST(TSPMSSettings, ReadsAnyOrderAndFailsOnAMalformedNumber)
{
    XmlDocument document;
    TSPMSSettings settings;
    settings.LoadFromXML(
        Load(document, "<formSPMS><colorLine>7</colorLine><state>norm</state><left>9</left></formSPMS>"));
    EXPECT_EQ(settings.colorLine, 7);
    EXPECT_EQ(settings.windowState, 0);
    EXPECT_EQ(settings.left, 9);
    // The missing width keeps its earlier value of 300, but "high" for top throws.
    EXPECT_EQ(settings.width, 300) << "missing keys keep their values";
    XmlDocument bad;
    EXPECT_THROW(settings.LoadFromXML(Load(bad, "<formSPMS><top>high</top></formSPMS>")), XmlError);
}

TEST(TJoystick, ElementRoundTripAndMissingKey)
{
    TJoystick pad(1);
    pad.name = "Stick";
    pad.id = 3;
    pad.pos2Force = 0.5f;
    pad.objectName = "Listener";
    pad.buttons[7] = 2;
    pad.actions[7] = 12;
    XmlDocument document;
    pad.SaveToXML(document.CreateRoot("j1"));
    // The saved element has 5 + 16 children. Removing "actions3" makes a fresh TJoystick(2) throw
    // on load.
    EXPECT_EQ(document.Root().ChildCount(), 5 + 16);
    TJoystick read(1);
    read.LoadFromXML(document.Root());
    EXPECT_EQ(read.name, "Stick");
    EXPECT_EQ(read.id, 3);
    EXPECT_EQ(read.objectName, "Listener");
    EXPECT_EQ(read.buttons[7], 2);
    EXPECT_EQ(read.actions[7], 12);
    document.Root().Remove(document.Root().Child("actions3"));
    EXPECT_THROW(TJoystick(2).LoadFromXML(document.Root()), XmlError);
}

} // namespace
