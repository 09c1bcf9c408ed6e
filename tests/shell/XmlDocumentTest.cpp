#include "shell/XmlDocument.h"

#include "shell/XmlFragment.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace
{

std::string ReadFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(XmlElement, TypedReadsFailOnMissingOrMalformedValues)
{
    XmlDocument document;
    ASSERT_TRUE(document.LoadText("<s><i> 42 </i><n>-7</n><big>99999999999</big><f>22.5</f><bad>12a</bad>"
                                  "<empty/><comma>1,5</comma><yes>yes</yes><Yes>Yes</Yes><flag>-1</flag>"
                                  "<inf>inf</inf><plusminus>+-3</plusminus></s>"));
    const XmlElement root = document.Root();
    EXPECT_EQ(root.ReadInt("i"), 42);
    EXPECT_EQ(root.ReadInt("n"), -7);
    EXPECT_EQ(root.ReadInt64("big"), 99999999999LL);
    EXPECT_THROW(root.ReadInt("big"), XmlError);
    EXPECT_DOUBLE_EQ(root.ReadFloat("f"), 22.5);
    EXPECT_TRUE(root.ReadYesNo("yes"));
    EXPECT_FALSE(root.ReadYesNo("Yes"));
    EXPECT_TRUE(root.ReadFlag("flag"));
    for (const char *name : {"bad", "empty", "missing", "comma", "plusminus"})
        EXPECT_THROW(root.ReadInt(name), XmlError) << name;
    for (const char *name : {"bad", "empty", "missing", "comma", "inf"})
        EXPECT_THROW(root.ReadFloat(name), XmlError) << name;
    EXPECT_THROW(root.ReadText("missing"), XmlError);
    EXPECT_TRUE(root.Find("missing").IsNull());
}

TEST(XmlElement, NumbersAreWrittenWithFifteenDigitsAndAPoint)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{25.0, "25"},
                 {22.3f, "22.2999992370605"},
                 {0.3f, "0.300000011920929"},
                 {-0.5, "-0.5"},
                 {1e-7, "1e-07"}};
    for (const auto &c : cases)
        EXPECT_EQ(XmlElement::FormatFloat(c.value), c.text);
    XmlDocument document;
    XmlElement root = document.CreateRoot("r");
    root.AddFloat("f", 22.3f);
    root.AddYesNo("y", false);
    root.AddFlag("t", true);
    EXPECT_EQ(static_cast<float>(root.ReadFloat("f")), 22.3f);
    EXPECT_EQ(root.ReadText("y"), "no");
    EXPECT_EQ(root.ReadInt("t"), -1);
}

TEST(XmlDocument, UnreadableFilesGiveTheEmptyDocumentOfTheirKind)
{
    TempFolder folder;
    std::ofstream(folder / "broken.xml") << "<settings><mode>VBAP</mode>";
    std::ofstream(folder / "empty.xml") << "";
    for (const char *name : {"broken.xml", "empty.xml", "missing.xml"})
    {
        XmlDocument document;
        document.LoadFileOrEmpty(folder / name, XmlFormat::Settings, "settings");
        EXPECT_EQ(document.Root().Name(), "settings") << name;
        EXPECT_EQ(document.Root().ChildCount(), 0) << name;
    }
}

TEST(XmlDocument, WritesUtf8WithDeclarationAndReadsItBack)
{
    TempFolder folder;
    XmlDocument document;
    XmlElement root = document.CreateRoot("presets");
    XmlElement preset = root.Add("preset");
    preset.SetAttribute("name", "Süd & <Nord>");
    preset.AddText("text", "a \"quoted\" value");
    document.SaveFile(folder / "p.xml");
    const std::string text = ReadFile(folder / "p.xml");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    XmlDocument again;
    ASSERT_TRUE(again.LoadFile(folder / "p.xml", XmlFormat::Presets));
    const XmlElement read = again.Root().Child("preset");
    EXPECT_EQ(read.Attribute("name"), "Süd & <Nord>");
    EXPECT_EQ(read.ReadText("text"), "a \"quoted\" value");
}

TEST(XmlDocument, ReplacingKeepsTheOldFileWhenTheNewOneCannotBeWritten)
{
    TempFolder folder;
    std::ofstream(folder / "settings.xml") << "<settings><mode>SPMS</mode></settings>";
    XmlDocument document;
    document.CreateRoot("settings").AddText("mode", "VBAP");

    // The temporary file cannot be created: a folder stands in its place.
    std::filesystem::create_directory(folder / "settings.$$$");
    EXPECT_THROW(document.SaveFileReplacing(folder / "settings.xml", folder / "settings.$$$"), XmlError);
    EXPECT_EQ(ReadFile(folder / "settings.xml"), "<settings><mode>SPMS</mode></settings>");

    std::filesystem::remove(folder / "settings.$$$");
    document.SaveFileReplacing(folder / "settings.xml", folder / "settings.$$$");
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.$$$"));
    XmlDocument written;
    ASSERT_TRUE(written.LoadFile(folder / "settings.xml", XmlFormat::Settings));
    EXPECT_EQ(written.Root().ReadText("mode"), "VBAP");
}

TEST(XmlFragment, KeepsChildrenExceptTheSkippedOnesAndWritesThemBack)
{
    XmlDocument source;
    ASSERT_TRUE(source.LoadText(
        "<formMaster><gain a=\"1\"><x>2</x></gain><left>5</left><mute>0</mute></formMaster>"));
    XmlFragment kept;
    kept.Keep(source.Root(), {"left"});
    XmlDocument target;
    XmlElement root = target.CreateRoot("formMaster");
    kept.WriteInto(root);
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.Children()[0].Name(), "gain");
    EXPECT_EQ(root.Children()[0].Attribute("a"), "1");
    EXPECT_EQ(root.Child("gain").ReadInt("x"), 2);
    EXPECT_EQ(root.Children()[1].Name(), "mute");
    EXPECT_TRUE(root.Find("left").IsNull());
}

} // namespace
