/*
 * Tests the playlist file format and its settings-element form. Decode turns file bytes into
 * entries of four lines each: name, path, length text and ticks. Encode writes entries back with a
 * CRLF after every line. WriteSettings and ReadSettings store the same list under indexed keys in
 * an XML element. All three readers enforce the same item count, text length, character and tick
 * limits, failing as runtime_error in Decode, invalid_argument in Encode and XmlError in
 * ReadSettings.
 */
#include "automation/PlaylistFile.h"
#include "shell/XmlDocument.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{

// The characters are copied as bytes, with line ends left exactly as written.
std::vector<std::uint8_t> Bytes(const std::string &text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> DataFile(const char *name)
{
    // Binary mode keeps CRLF breaks intact. A file that cannot be opened yields an empty vector,
    // so the size check fails instead of the test throwing.
    std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PlaylistFile, TheGoldenFileReadsAndIsWrittenAgainByteForByte)
{
    const std::vector<std::uint8_t> golden = DataFile("two_items.vpf");
    const std::vector<PlaylistEntry> entries = PlaylistFile::Decode(golden);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "take");
    EXPECT_EQ(entries[0].data.path, "/home/op/trajectories/take.1.vtf");
    EXPECT_EQ(entries[0].data.lengthText, "00:10");
    EXPECT_EQ(entries[0].data.ticks, 400);
    EXPECT_EQ(entries[1].data.ticks, 200);
    // Encoding the decoded entries must reproduce the golden file byte for byte, line ends
    // included.
    EXPECT_EQ(PlaylistFile::Encode(entries), golden);
}

TEST(PlaylistFile, LineEndsAndWhatIsNoPlaylist)
{
    struct Case
    {
        const char *text;
        int items; // -1: not a playlist
    };
    // Items come in groups of four lines. Empty input decodes to no items rather than failing.
    const Case cases[] = {
        {"", 0},
        {"a\nb\nc\n7\n", 1},           // LF
        {"a\r\nb\r\nc\r\n7", 1},       // no final break
        {"a\nb\nc\n7\n\n", -1},        // a second break adds an empty line: a short group
        {"a\nb\nc\n", -1},             // three lines
        {"a\nb\nc\nseven\n", -1},      // ticks not an integer
        {"a\nb\nc\n0\n", -1},          // no ticks
        {"a\nb\nc\n-5\n", -1},         // negative
        {"a\nb\nc\n85899345\n", 1},    // the most a playlist holds
        {"a\nb\nc\n85899346\n", -1},   // one more
        {"a\nb\nc\n99999999999999999999\n", -1},
        {"a\nb\nc\n85899345\nd\ne\nf\n1\n", -1}, // the total passes the limit
        {" a \n\n\n 12 \n", 1},        // blanks around the ticks are allowed, empty fields too
        {"a\rb\nc\nd\n7\n", -1},       // a CR inside a line
        {"a\tb\nc\nd\n7\n", -1},       // another control character
        {"a\nb\x01\nc\n7\n", -1},
        {"a\nb\nc\x7f\n7\n", -1},
    };
    // Every rejected text must throw runtime_error, and the text is printed with any failure.
    for (const Case &c : cases)
    {
        if (c.items < 0)
        {
            EXPECT_THROW(PlaylistFile::Decode(Bytes(c.text)), std::runtime_error) << c.text;
        }
        else
        {
            EXPECT_EQ(PlaylistFile::Decode(Bytes(c.text)).size(), static_cast<std::size_t>(c.items)) << c.text;
        }
    }
}

// A list of n one-second items whose names are `nameLength` characters long.
std::vector<PlaylistEntry> ListOf(int n, std::size_t nameLength = 1)
{
    // Each entry is a copy with 40 ticks. A list of MaxItems such entries is accepted below, so
    // its total stays within the tick limit.
    return std::vector<PlaylistEntry>(static_cast<std::size_t>(n),
                                      PlaylistEntry{std::string(nameLength, 'n'), {"/t/a.vtf", "00:01", 40}});
}

TEST(PlaylistFile, TheItemAndLengthLimitsHoldInFilesAndSettingsAlike)
{
    struct Case
    {
        int items;
        std::size_t nameLength;
        // Whether all three readers accept the list.
        bool taken;
    };
    const Case cases[] = {
        {PlaylistFile::MaxItems, PlaylistFile::MaxTextLength, true},
        {PlaylistFile::MaxItems + 1, 1, false},
        {1, PlaylistFile::MaxTextLength + 1, false},
        {1, 100000, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.items) + " items, names of " + std::to_string(c.nameLength));
        const std::vector<PlaylistEntry> entries = ListOf(c.items, c.nameLength);
        // The file as another program might write it.
        std::string text;
        for (const PlaylistEntry &entry : entries)
            text += entry.name + "\r\n" + entry.data.path + "\r\n" + entry.data.lengthText + "\r\n40\r\n";
        PlaylistSettings settings;
        settings.entries = entries;
        XmlDocument document;
        // WriteSettings runs for every case outside EXPECT_THROW, so it writes even lists that the
        // readers then reject.
        PlaylistFile::WriteSettings(document.CreateRoot("formPlaylist"), settings);
        if (c.taken)
        {
            // The largest accepted list still fits within MaxFileSize.
            EXPECT_LE(text.size(), PlaylistFile::MaxFileSize);
            EXPECT_EQ(PlaylistFile::Decode(Bytes(text)).size(), entries.size());
            EXPECT_EQ(PlaylistFile::Encode(entries), Bytes(text));
            EXPECT_EQ(PlaylistFile::ReadSettings(document.Root()).entries.size(), entries.size());
        }
        else
        {
            // One item or one name character over a limit fails all three readers, each with its
            // own exception type.
            EXPECT_THROW(PlaylistFile::Decode(Bytes(text)), std::runtime_error);
            EXPECT_THROW(PlaylistFile::Encode(entries), std::invalid_argument);
            EXPECT_THROW(PlaylistFile::ReadSettings(document.Root()), XmlError);
        }
    }
}

// The largest list a playlist takes, with every character one the writer spells out in five, still
// makes a settings file the next start reads: the list's limits and the settings file's limit
// agree, with room for every other owner's settings.
TEST(PlaylistFile, TheLargestListFitsTheSettingsFileLimit)
{
    // Filling every field with a character the writer spells out in five makes the written
    // settings as large as possible.
    const std::string text(PlaylistFile::MaxTextLength, '&');
    PlaylistSettings settings;
    // Giving each item MaxTicks / MaxItems ticks keeps the total at or below MaxTicks.
    settings.entries.assign(PlaylistFile::MaxItems, PlaylistEntry{text, {text, text, PlaylistFile::MaxTicks / PlaylistFile::MaxItems}});
    XmlDocument document;
    XmlElement root = document.CreateRoot("settings");
    PlaylistFile::WriteSettings(root.Add("formPlaylist"), settings);
    // 2 << 20 reserves 2 MiB for the settings of every other owner.
    const std::uintmax_t otherOwners = std::uintmax_t{2} << 20;
    EXPECT_LE(document.ToText().size() + otherOwners, XmlDocument::MaxFileSize(XmlFormat::Settings));
}

TEST(PlaylistFile, TheSettingsReaderTakesTheFirstOfEachKeyAndOnlyWrittenIndexes)
{
    XmlDocument document;
    // The keys come in no particular order. Booleans are written as 0 or -1, matching what
    // WriteSettings writes.
    ASSERT_TRUE(document.LoadText("<formPlaylist><sRepeat>0</sRepeat><sAll>-1</sAll><s1>0</s1><plCount>2</plCount>"
                                  "<plLength1>7</plLength1><plName01>x</plName01><plPath1>/b</plPath1>"
                                  "<plTime1>00:00</plTime1><plName1>b</plName1><plName1>c</plName1>"
                                  "<plName0>a</plName0><plPath0>/a</plPath0><plTime0>00:01</plTime0>"
                                  "<plLength0>40</plLength0></formPlaylist>"));
    // Items are read by index 0 to plCount - 1 under the plName, plPath, plTime and plLength keys.
    // The first plName1 wins over the second, and plName01 is never read.
    const PlaylistSettings settings = PlaylistFile::ReadSettings(document.Root());
    ASSERT_EQ(settings.entries.size(), 2u);
    EXPECT_EQ(settings.entries[0].name, "a");
    EXPECT_EQ(settings.entries[1].name, "b");
    EXPECT_EQ(settings.entries[1].data.path, "/b");
    EXPECT_EQ(settings.entries[1].data.ticks, 7);

    // "plName01" is not "plName1": without "plName1" the item is missing.
    document.Root().Remove(document.Root().Child("plName1"));
    document.Root().Remove(document.Root().Child("plName1"));
    EXPECT_THROW(PlaylistFile::ReadSettings(document.Root()), XmlError);
}

TEST(PlaylistFile, ItemsBeyondTheLimitsAreNotWritten)
{
    PlaylistEntry good{"a", {"/t/a.vtf", "00:01", 40}};
    EXPECT_NO_THROW(PlaylistFile::Encode({good}));
    PlaylistEntry broken = good;
    broken.data.path = "/t/two\nlines.vtf";
    // One bad entry fails the whole list, even when a good entry comes before it.
    EXPECT_THROW(PlaylistFile::Encode({good, broken}), std::invalid_argument);
    PlaylistEntry empty = good;
    empty.data.ticks = 0;
    // Zero ticks are refused on write just as they are on read.
    EXPECT_THROW(PlaylistFile::Encode({empty}), std::invalid_argument);
}

TEST(PlaylistFile, TheSettingsElementRoundTripsAndFailsWhole)
{
    PlaylistSettings settings;
    settings.repeat = true;
    settings.all = false;
    settings.one = true;
    settings.entries = {{"take", {"/t/take.1.vtf", "00:10", 400}}, {"walk", {"/t/walk.vtf", "00:05", 200}}};
    XmlDocument document;
    PlaylistFile::WriteSettings(document.CreateRoot("formPlaylist"), settings);
    // True is written as -1 and false as 0.
    EXPECT_EQ(document.Root().ReadText("sRepeat"), "-1");
    EXPECT_EQ(document.Root().ReadText("sAll"), "0");
    const PlaylistSettings back = PlaylistFile::ReadSettings(document.Root());
    EXPECT_TRUE(back.repeat);
    EXPECT_TRUE(back.one);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[1].data.path, "/t/walk.vtf");
    EXPECT_EQ(back.entries[1].data.ticks, 200);

    // The damages are zero ticks, ticks one over the limit, ticks that are not a number, a count
    // above the items present, a line break, a flag that is not 0 or -1, and control characters.
    const char *damages[][2] = {{"plLength1", "0"},        {"plLength0", "85899346"}, {"plLength1", "x"},
                                {"plCount", "3"},          {"plName0", "two\nlines"}, {"sAll", "yes"},
                                {"plPath1", "/t/\x01.vtf"}, {"plName1", "tab\there"}};
    for (const auto &[key, value] : damages)
    {
        XmlDocument damaged;
        // Each damage starts from a fresh parse of the good document, so exactly one key differs.
        ASSERT_TRUE(damaged.LoadText(document.ToText()));
        damaged.Root().Child(key).SetText(value);
        EXPECT_THROW(PlaylistFile::ReadSettings(damaged.Root()), XmlError) << key << " = " << value;
    }
    XmlDocument missing;
    ASSERT_TRUE(missing.LoadText(document.ToText()));
    missing.Root().Remove(missing.Root().Child("plTime1"));
    // A missing key for any item within the count fails the whole read.
    EXPECT_THROW(PlaylistFile::ReadSettings(missing.Root()), XmlError);

    XmlDocument huge;
    ASSERT_TRUE(huge.LoadText("<formPlaylist><sRepeat>0</sRepeat><sAll>-1</sAll><s1>0</s1>"
                              "<plCount>2000000000</plCount></formPlaylist>"));
    // A huge count with no items behind it must fail as XmlError.
    EXPECT_THROW(PlaylistFile::ReadSettings(huge.Root()), XmlError) << "a count reserves nothing";
}

} // namespace
