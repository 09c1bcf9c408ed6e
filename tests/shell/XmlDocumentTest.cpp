/*
 * Exercises XmlDocument, XmlElement and XmlFragment only through their public calls. The tests
 * cover typed reads that throw XmlError on missing or malformed values, number formatting to
 * fifteen significant digits, and per-format size and markup limits checked before parsing. They
 * also cover refusal of files that are not regular, dropping of characters XML 1.0 cannot hold
 * when writing, and saving through a temporary name. Each test builds its own document, usually
 * writes it to text or to a file in a TempFolder, and reads it back to compare.
 */
#include "shell/XmlDocument.h"

#include "shell/XmlFragment.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace
{

// Binary mode keeps the saved bytes exactly as written, so the declaration and escapes can be
// compared byte for byte.
std::string ReadFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whitespace around " 42 " is accepted, but "12a", "1,5", "+-3" and an empty or missing element
// all throw. 99999999999 fits ReadInt64 but overflows ReadInt. ReadYesNo takes only lowercase
// "yes", so "Yes" reads false. ReadFlag treats -1 as true.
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
    // "inf" is refused as a float as well, alongside the cases that also fail as integers.
    for (const char *name : {"bad", "empty", "missing", "comma", "inf"})
        EXPECT_THROW(root.ReadFloat(name), XmlError) << name;
    EXPECT_THROW(root.ReadText("missing"), XmlError);
    // Find gives a null element for a missing child, where ReadText throws.
    EXPECT_TRUE(root.Find("missing").IsNull());
}

// ReadName passes non-ASCII UTF-8 bytes but throws for tab and other bytes below 0x20, for a raw
// escape sequence and for DEL 0x7f. This holds whether the byte arrives as a character reference
// or as a raw byte.
TEST(XmlElement, NamesHoldNoControlCharacter)
{
    XmlDocument document;
    ASSERT_TRUE(document.LoadText("<j><ok>Pad One \xc3\xa4</ok><bell>Pad&#7;</bell><tab>a&#9;b</tab>"
                                  "<raw>a\x1b[2J</raw><del>a\x7f</del></j>"));
    EXPECT_EQ(document.Root().ReadName("ok"), "Pad One \xc3\xa4");
    for (const char *name : {"bell", "tab", "raw", "del"})
        EXPECT_THROW(document.Root().ReadName(name), XmlError) << name;
    EXPECT_THROW(document.Root().ReadName("missing"), XmlError);
}

// FormatFloat keeps fifteen significant digits, drops trailing zeros and switches to exponent form
// for small values. 22.3f widened to double is 22.299999237060546875, which rounds at fifteen
// digits to "22.2999992370605".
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
    // Fifteen digits are enough that narrowing the value read back to float recovers 22.3f
    // exactly.
    EXPECT_EQ(static_cast<float>(root.ReadFloat("f")), 22.3f);
    // AddYesNo(false) writes "no" and AddFlag(true) writes -1, the same forms the readers accept.
    EXPECT_EQ(root.ReadText("y"), "no");
    EXPECT_EQ(root.ReadInt("t"), -1);
}

// A truncated file, an empty file and a missing file all end the same way: an empty root with the
// given name.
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

// Well-formed XML of exactly `size` bytes.
void WriteDocumentOfSize(const std::filesystem::path &file, std::uintmax_t size)
{
    // Spaces fill the gap between "<a>" and "</a>". The size must be at least 7, or the two
    // replacements overlap.
    std::string text(static_cast<std::size_t>(size), ' ');
    text.replace(0, 3, "<a>");
    text.replace(text.size() - 4, 4, "</a>");
    std::ofstream(file, std::ios::binary) << text;
}

// Every format's limit lies between 4 MiB and 64 MiB. One byte over it, LoadFile fails and leaves
// a null root, and LoadFileOrEmpty falls back to the named empty root.
TEST(XmlDocument, EachFormatsLimitIsCheckedBeforeReadingAndOnlyRegularFilesAreRead)
{
    TempFolder folder;
    for (const XmlFormat format : {XmlFormat::Settings, XmlFormat::Presets, XmlFormat::LoudspeakerSetup})
    {
        const std::uintmax_t limit = XmlDocument::MaxFileSize(format);
        SCOPED_TRACE(limit);
        EXPECT_GE(limit, std::uintmax_t{4} << 20) << "a format's limit is generous";
        EXPECT_LE(limit, std::uintmax_t{64} << 20) << "and bounded";
        WriteDocumentOfSize(folder / "over.xml", limit + 1);
        XmlDocument document;
        EXPECT_FALSE(document.LoadFile(folder / "over.xml", format));
        EXPECT_TRUE(document.Root().IsNull());
        document.LoadFileOrEmpty(folder / "over.xml", format, "presets");
        EXPECT_EQ(document.Root().Name(), "presets");
        EXPECT_EQ(document.Root().ChildCount(), 0);
    }
    // At the limit a document is read.
    WriteDocumentOfSize(folder / "setup.xml", XmlDocument::MaxFileSize(XmlFormat::LoudspeakerSetup));
    XmlDocument atLimit;
    EXPECT_TRUE(atLimit.LoadFile(folder / "setup.xml", XmlFormat::LoudspeakerSetup));
    EXPECT_EQ(atLimit.Root().Name(), "a");

    // A file well within its size but of little else than elements is refused: parsed, it would
    // take many times its size. At the markup limit it is read.
    for (const XmlFormat format : {XmlFormat::Settings, XmlFormat::Presets, XmlFormat::LoudspeakerSetup})
        for (const std::uintmax_t extra : {0u, 1u})
        {
            // The markup count takes one per '<', so "<r>" and "</r>" use two and the loop adds
            // the rest as "<e/>". For a budget N, extra 0 gives N-2 elements plus 2, exactly N,
            // which loads; extra 1 gives N+1, which fails.
            const std::uintmax_t elements = XmlDocument::MaxMarkup(format) + extra - 2; // the root's two
            std::string text = "<r>";
            for (std::uintmax_t i = 0; i < elements; ++i)
                text += "<e/>";
            text += "</r>";
            ASSERT_LE(text.size(), XmlDocument::MaxFileSize(format));
            std::ofstream(folder / "markup.xml", std::ios::binary | std::ios::trunc) << text;
            XmlDocument document;
            EXPECT_EQ(document.LoadFile(folder / "markup.xml", format), extra == 0) << elements;
        }

    // A FIFO (nobody writes to it) and a folder are refused at once, not waited on.
    ASSERT_EQ(mkfifo((folder / "fifo.xml").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.xml");
    for (const char *name : {"fifo.xml", "folder.xml"})
    {
        XmlDocument document;
        EXPECT_FALSE(document.LoadFile(folder / name, XmlFormat::Settings)) << name;
    }
}

// MarkupCount counts each '<' and each attribute. For the CDATA case that is "<r", "<![", "<e",
// "</r" and attribute a, giving 5. The declaration's version attribute is not counted, so that
// case gives 3.
TEST(XmlDocument, AttributesCountInTheMarkupBudget)
{
    // Every '<' and every attribute; what stands in quoted values, text, comments, CDATA sections
    // and the declaration neither counts nor hides a tag's attributes.
    const std::pair<const char *, std::uintmax_t> cases[] = {
        {"<r/>", 1},
        {"<r a=\"1\" b = '2'/>", 3},
        {"<r a=\"x=y>z\" b=''/>", 3},
        {"<r>a=b \"c</r>", 2},
        {"<!-- ' = --><r a=\"\" b=\"\"/>", 4},
        {"<r><![CDATA[ \" = ]]><e a=\"\"/></r>", 5},
        {"<?xml version=\"1.0\"?><r a=''/>", 3},
    };
    for (const auto &[text, markup] : cases)
        EXPECT_EQ(XmlDocument::MarkupCount(text), markup) << text;

    // A file of one element and empty attributes is read up to the budget and refused beyond it.
    TempFolder folder;
    const XmlFormat format = XmlFormat::LoudspeakerSetup;
    for (const std::uintmax_t extra : {0u, 1u})
    {
        std::string text = "<r";
        // The root element counts one and each empty attribute one. Extra 0 adds MaxMarkup-1
        // attributes, exactly the budget; extra 1 adds one more.
        for (std::uintmax_t i = 0; i + 1 < XmlDocument::MaxMarkup(format) + extra; ++i)
            text += " a" + std::to_string(i) + "=\"\"";
        text += "/>";
        ASSERT_LE(text.size(), XmlDocument::MaxFileSize(format));
        std::ofstream(folder / "attributes.xml", std::ios::binary | std::ios::trunc) << text;
        XmlDocument document;
        EXPECT_EQ(document.LoadFile(folder / "attributes.xml", format), extra == 0);
    }
}

// On write, control characters other than tab, newline and carriage return are dropped from text,
// attribute values and copied CDATA. None of them is turned into a character reference. Literal
// "&#01;" text has its '&' escaped, so it reads back unchanged.
TEST(XmlDocument, TheWriterLeavesOutWhatXml10CannotHold)
{
    XmlDocument source;
    // A CDATA section copied from a file that was read keeps its raw bytes until written.
    ASSERT_TRUE(source.LoadText(std::string("<kept><c><![CDATA[x\x02y]]></c></kept>")));
    XmlDocument document;
    XmlElement root = document.CreateRoot("settings");
    root.AddText("name", "a\001b\037\tc\nd");
    root.Add("preset").SetAttribute("name", "e\013f\ng");
    root.AddText("plain", "&#01; stays as written");
    // The copied CDATA still holds the raw 0x02 byte, which ToText must drop as well.
    root.AddCopy(source.Root());
    const std::string text = document.ToText();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        EXPECT_TRUE(c >= 0x20 || c == '\t' || c == '\n' || c == '\r') << "byte " << int(c) << " at " << i;
    }
    for (const char *reference : {"&#01;", "&#11;", "&#31;"})
        EXPECT_EQ(text.find(reference), std::string::npos) << reference;

    XmlDocument again;
    ASSERT_TRUE(again.LoadText(text));
    EXPECT_EQ(again.Root().ReadText("name"), "ab\tc\nd");
    EXPECT_EQ(again.Root().Child("preset").Attribute("name"), "ef\ng");
    EXPECT_EQ(again.Root().ReadText("plain"), "&#01; stays as written");
    EXPECT_EQ(again.Root().Child("kept").ReadText("c"), "xy");
}

// SaveFile starts with the UTF-8 declaration. '&', '<', '>' and quotes survive the round trip both
// in an attribute and in text.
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
    // rfind from position 0 returns 0 only when the text begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    XmlDocument again;
    ASSERT_TRUE(again.LoadFile(folder / "p.xml", XmlFormat::Presets));
    const XmlElement read = again.Root().Child("preset");
    EXPECT_EQ(read.Attribute("name"), "Süd & <Nord>");
    EXPECT_EQ(read.ReadText("text"), "a \"quoted\" value");
}

// A symlink at the target makes SaveFileReplacing throw. The link, the file it names and the
// temporary name are all left as they were.
TEST(XmlDocument, ReplacingKeepsTheOldFileWhenTheNewOneCannotBeWritten)
{
    TempFolder folder;
    std::ofstream(folder / "kept.xml") << "<settings><mode>SPMS</mode></settings>";
    XmlDocument document;
    document.CreateRoot("settings").AddText("mode", "VBAP");

    // The target is a link: a save never writes through it, and the file it names stays.
    std::filesystem::create_symlink(folder / "kept.xml", folder / "settings.xml");
    EXPECT_THROW(document.SaveFileReplacing(folder / "settings.xml", folder / "settings.$$$"), XmlError);
    EXPECT_EQ(ReadFile(folder / "kept.xml"), "<settings><mode>SPMS</mode></settings>");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "settings.xml"));
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.$$$"));

    // A folder at the temporary name is passed by: the file is written under another name.
    std::filesystem::remove(folder / "settings.xml");
    std::filesystem::create_directory(folder / "settings.$$$");
    // With a folder at the temporary name the save still succeeds. The folder stays, and the ".1"
    // name is not used either.
    document.SaveFileReplacing(folder / "settings.xml", folder / "settings.$$$");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "settings.$$$"));
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.$$$.1"));
    XmlDocument written;
    ASSERT_TRUE(written.LoadFile(folder / "settings.xml", XmlFormat::Settings));
    EXPECT_EQ(written.Root().ReadText("mode"), "VBAP");
}

// Keep copies each child except the named ones, keeping order, attributes and nested children.
// WriteInto appends the copies under another element.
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
