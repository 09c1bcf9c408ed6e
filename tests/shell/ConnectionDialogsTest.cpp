// The preset dialog, the stand-alone modes dialog without a connection, the about box, the
// firmware dialog's own states and the firmware images the program carries.
#include "devlink/USBConnection.h"
#include "shell/FirmwareImages.h"
#include "shell/MonitorThread.h"
#include "shell/TformAbout.h"
#include "shell/TformPresets.h"
#include "shell/TformStandAloneModes.h"
#include "shell/TformUpdateFirmware.h"
#include "shell/XmlDocument.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/SimUnitFixture.h"
#include "tests/support/TempFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace
{

using Kind = RecordingMessages::Kind;

// Reads the whole file as raw bytes, so files are compared exactly as stored; a path that cannot
// be opened yields an empty string rather than an error.
std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A preset dialog on a file of its own, with an owner whose state is one number.
class Presets : public testing::Test
{
protected:
    // Builds a fresh dialog on the same file each time, so a test can close one dialog and check
    // what reached disk before it opens the next. The reader and the writer check their failure
    // flags when they are called, not when the dialog is built, so a test may switch the flags on
    // after Open.
    std::unique_ptr<TformPresets> Open()
    {
        return std::make_unique<TformPresets>(
            nullptr, "Test Presets", file,
            [this](XmlElement preset)
            {
                if (readerFails)
                    throw std::runtime_error("unreadable preset");
                // The reader only records the preset's value, which shows which preset, if any,
                // was loaded.
                loaded.push_back(preset.ReadInt("value"));
            },
            [this](XmlElement preset)
            {
                if (writerFails)
                    throw std::runtime_error("no state");
                // The writer stores the current state, 7 unless a test changes it, which tells a
                // saved preset apart from one seeded in the file with another value.
                preset.AddInt("value", state);
            });
    }

    static void Select(TformPresets &dialog, int row)
    {
        // After the row is set, the click handler is called directly, so the name field and the
        // selection change as they would after a user click.
        dialog.listBoxNames->setCurrentRow(row);
        dialog.listBoxNamesClick();
    }

    static std::vector<std::string> Names(const TformPresets &dialog)
    {
        // Names are collected in row order, so a comparison also checks the order of the list.
        std::vector<std::string> names;
        for (int row = 0; row < dialog.listBoxNames->count(); ++row)
            names.push_back(dialog.listBoxNames->item(row)->text().toStdString());
        return names;
    }

    TempFolder folder;
    // The presets subfolder does not exist at first: tests that seed a file create it, and the
    // first test shows that saving creates it.
    std::filesystem::path file = folder / "presets/test.xml";
    RecordingMessages messages;
    int state = 7;
    bool readerFails = false;
    bool writerFails = false;
    std::vector<int> loaded;
};

TEST_F(Presets, SavingANewPresetWritesItWhenTheDialogCloses)
{
    {
        auto dialog = Open();
        dialog->editName->setText("Warm");
        dialog->buttonSaveClick();
        // While the dialog is open nothing is on disk yet; the write happens when the dialog is
        // destroyed at the end of this block.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    XmlDocument saved;
    ASSERT_TRUE(saved.LoadFile(file, XmlFormat::Presets));
    EXPECT_EQ(saved.ToText().find("<preset name=\"Warm\">") != std::string::npos, true);
    EXPECT_EQ(saved.Root().Child("preset").ReadInt("value"), 7);
    // No temporary file with the .$$$ suffix is left beside the result.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".$$$"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Presets, ANameInOtherCaseAsksToOverwriteAndKeepsTheAttributes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file)
        << R"(<presets><preset name="Warm" id="4"><value>1</value><extra/></preset></presets>)";
    // The same overwrite runs twice on the same file. The first run is answered No, which must
    // leave value 1 and the extra child. The second is answered Yes, which replaces the content
    // with value 7 but keeps the stored name's case and its id attribute.
    for (const bool yes : {false, true})
    {
        messages.messages.clear();
        messages.answers = {yes};
        {
            auto dialog = Open();
            dialog->editName->setText("WARM");
            dialog->buttonSaveClick();
            // The list keeps the single existing entry under its stored spelling; the name typed
            // in capitals adds no second entry.
            EXPECT_EQ(Names(*dialog), std::vector<std::string>{"Warm"});
        }
        EXPECT_EQ(messages.Texts(Kind::Confirm),
                  std::vector<std::string>{"Preset Warm already exists.\nDo you want to overwrite it?"});
        XmlDocument saved;
        ASSERT_TRUE(saved.LoadFile(file, XmlFormat::Presets));
        const XmlElement preset = saved.Root().Child("preset");
        EXPECT_EQ(preset.ReadInt("value"), yes ? 7 : 1);
        EXPECT_EQ(preset.Find("extra").IsNull(), yes);
        EXPECT_EQ(preset.Attribute("id"), "4");
        EXPECT_EQ(preset.Attribute("name"), "Warm");
    }
}

TEST_F(Presets, DeletingTheLastPresetLeavesAnEmptyDocument)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"(<presets><preset name="Only"><value>3</value></preset></presets>)";
    // One Yes answers the delete confirmation.
    messages.answers = {true};
    {
        auto dialog = Open();
        Select(*dialog, 0);
        EXPECT_EQ(dialog->editName->text(), "Only");
        dialog->buttonDeleteClick();
        EXPECT_EQ(dialog->listBoxNames->count(), 0);
        EXPECT_TRUE(dialog->editName->text().isEmpty());
    }
    EXPECT_EQ(messages.Texts(Kind::Confirm),
              std::vector<std::string>{"Are you sure you want to delete Only presets?"});
    XmlDocument saved;
    ASSERT_TRUE(saved.LoadFile(file, XmlFormat::Presets));
    EXPECT_EQ(saved.Root().Name(), "presets");
    // The file is rewritten as an empty presets root rather than removed.
    EXPECT_EQ(saved.Root().ChildCount(), 0);
}

TEST_F(Presets, LoadAndDeleteNeedASelectionAndSaveAName)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file)
        << R"(<presets><preset name="A"><value>1</value></preset><other name="B"><value>2</value></other>)"
           R"(<preset><value>9</value></preset></presets>)";
    {
        auto dialog = Open();
        // Every named child is listed, whatever its element name; a child without a name is not.
        EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"A", "B"}));
        // With nothing selected and an empty name field, Load and Delete each report "No element
        // is selected." and Save asks for a name, which gives the three messages checked below;
        // the reader is never called.
        dialog->buttonLoadClick();
        dialog->buttonDeleteClick();
        dialog->buttonSaveClick();
        EXPECT_TRUE(loaded.empty());
        Select(*dialog, 1);
        // Row 1 is B, whose element is not named preset; loading it still reaches the reader, with
        // value 2.
        dialog->listBoxNamesDblClick();
        EXPECT_EQ(loaded, std::vector<int>{2});
    }
    EXPECT_EQ(messages.Texts(Kind::Information),
              (std::vector<std::string>{"No element is selected.", "No element is selected.",
                                        "Please give a name for preset to save."}));
    // Nothing changed: the file is as it was.
    EXPECT_NE(ReadFile(file).find("<preset><value>9</value></preset>"), std::string::npos);
}

TEST_F(Presets, APresetFileThatIsNoFileIsNeitherReadNorKeptNorWrittenThrough)
{
    std::filesystem::create_directories(file.parent_path());
    // The outside file lies one folder above the presets folder, so the directory check below
    // never sees it. It is the target of the link case and must stay byte for byte as written.
    const std::filesystem::path outside = file.parent_path().parent_path() / "outside.xml";
    const std::string precious = R"(<presets><preset name="Elsewhere"/></presets>)";
    const struct
    {
        const char *title;
        std::function<void()> make;
        const char *reason;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(file); }, "a folder stands in its place"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "a FIFO stands in its place"},
        {"a link", [&] { std::filesystem::create_symlink(outside, file); },
         "it is a link, and a save never writes through a link"},
    };
    // Each case clears what the previous one left, rewrites the outside file and puts a different
    // non-regular entry where the preset file should be. std::filesystem::remove handles the empty
    // folder, the FIFO and the link alike.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(file);
        std::ofstream(outside) << precious;
        c.make();
        messages.messages.clear();
        {
            // Nobody writes to the FIFO: the dialog must open without waiting for a writer.
            auto dialog = Open();
            dialog->editName->setText("New");
            dialog->buttonSaveClick();
        }
        // The warning ends with a reason that names the kind of entry found, as listed in the
        // cases.
        EXPECT_EQ(messages.Texts(Kind::Warning),
                  std::vector<std::string>{"The presets could not be saved: cannot write " + file.string() + ": " +
                                           c.reason});
        EXPECT_EQ(ReadFile(outside), precious);
        // Only the blocking entry itself may remain in the presets folder, so a failed save leaves
        // no temporary or set-aside copy.
        for (const auto &entry : std::filesystem::directory_iterator(file.parent_path()))
            EXPECT_EQ(entry.path(), file) << "nothing else is left beside it";
    }
}

TEST_F(Presets, AnUnreadableFileIsNeverEmptiedAndIsKeptAsideOnChange)
{
    std::filesystem::create_directories(file.parent_path());
    const std::string damaged = "<presets><preset name=\"A\"><value>1</val";
    std::ofstream(file) << damaged;
    {
        auto dialog = Open();
        // A damaged file lists nothing, and opening and closing the dialog without a change must
        // neither rewrite it nor warn.
        EXPECT_EQ(dialog->listBoxNames->count(), 0);
    }
    EXPECT_EQ(ReadFile(file), damaged);
    EXPECT_TRUE(messages.messages.empty());

    {
        auto dialog = Open();
        dialog->editName->setText("New");
        dialog->buttonSaveClick();
    }
    // On the first change the damaged content is moved aside, unchanged, under the .unreadable
    // suffix. The warning names both files by file name only, and the new file then holds just the
    // new preset.
    EXPECT_EQ(ReadFile(file.string() + ".unreadable"), damaged);
    EXPECT_EQ(messages.Texts(Kind::Warning),
              std::vector<std::string>{"The preset file test.xml could not be read. It is kept as "
                                       "test.xml.unreadable."});
    XmlDocument saved;
    ASSERT_TRUE(saved.LoadFile(file, XmlFormat::Presets));
    EXPECT_EQ(saved.Root().Child("preset").Attribute("name"), "New");
}

TEST_F(Presets, NamesWithControlCharactersAreNeitherListedNorTyped)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<presets><preset name=\"A\"><value>1</value></preset>"
                           "<preset name=\"B&#7;\"><value>2</value></preset></presets>";
    {
        auto dialog = Open();
        // B's name holds a BEL character, written as a character reference, so it is not offered
        // in the list.
        EXPECT_EQ(Names(*dialog), std::vector<std::string>{"A"});
        // The whole insertion is refused, not only its control characters, so the field stays
        // empty; the plain C typed next is accepted.
        dialog->editName->insert(QString::fromLatin1("C\x1b[2J"));
        EXPECT_EQ(dialog->editName->text(), QString()) << "a paste with a control character is refused";
        dialog->editName->insert("C");
        dialog->buttonSaveClick();
        EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"A", "C"}));
    }
    // The unlisted preset stays in the file, without the character the file cannot hold.
    XmlDocument saved;
    ASSERT_TRUE(saved.LoadFile(file, XmlFormat::Presets));
    std::vector<std::string> names;
    for (const XmlElement &preset : saved.Root().Children())
        names.push_back(preset.Attribute("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Presets, NamesLongerThanTheNameFieldAreNotListed)
{
    // Counted in the characters the field counts: a character beyond U+FFFF is two of them.
    const auto repeat = [](const std::string &character, std::size_t times)
    {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += character;
        return text;
    };
    const std::size_t max = TformPresets::MaxNameLength;
    const std::string e = "\u00e9", clef = "\U0001D11E";
    // Each name is paired with whether it should be listed. Plain letters and é each take one
    // UTF-16 unit, so max of them fit and max + 1 do not. The clef takes two units, so max / 2
    // clefs take at most max units and one more clef goes over. The last name, 15 MiB of c, is far
    // beyond the limit.
    const std::vector<std::pair<std::string, bool>> names = {
        {std::string(max, 'a'), true},
        {std::string(max + 1, 'b'), false},
        {repeat(e, max), true},
        {repeat(e, max + 1), false},
        {repeat(clef, max / 2), true},
        {repeat(clef, max / 2 + 1), false},
        {std::string(15u << 20, 'c'), false},
    };
    XmlDocument document;
    XmlElement root = document.CreateRoot("presets");
    for (const auto &[name, listed] : names)
        root.Add("preset").SetAttribute("name", name);
    std::filesystem::create_directories(file.parent_path());
    // The document is saved through XmlDocument, so the file holds the names in the form the
    // dialog reads.
    document.SaveFile(file);

    auto dialog = Open();
    std::vector<std::string> expected;
    for (const auto &[name, listed] : names)
        if (listed)
            expected.push_back(name);
    EXPECT_EQ(Names(*dialog), expected);
    // The name field is limited by the same constant, so any name that can be typed can also be
    // listed.
    EXPECT_EQ(dialog->editName->maxLength(), TformPresets::MaxNameLength);
}

TEST_F(Presets, FailingReadersAndWritersBecomeWarnings)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"(<presets><preset name="A"><value>1</value></preset></presets>)";
    const std::string before = ReadFile(file);
    messages.answers = {true};
    {
        auto dialog = Open();
        // The writer fails only from here on; opening the dialog did not call it.
        writerFails = true;
        dialog->editName->setText("B");
        dialog->buttonSaveClick(); // a new one: not added
        // a differs from A only in case, so this save is an overwrite; the single Yes in answers
        // is used by its confirmation.
        dialog->editName->setText("a");
        dialog->buttonSaveClick(); // an overwrite: the old content stays
        EXPECT_EQ(Names(*dialog), std::vector<std::string>{"A"});
        readerFails = true;
        Select(*dialog, 0);
        dialog->buttonLoadClick();
    }
    EXPECT_EQ(messages.Texts(Kind::Warning),
              (std::vector<std::string>{"The preset could not be saved: no state",
                                        "The preset could not be saved: no state",
                                        "The preset could not be loaded: unreadable preset"}));
    // Neither the failed saves nor the failed load changed the file.
    EXPECT_EQ(ReadFile(file), before);
}

TEST(StandAloneModes, StoreWithoutAConnectionSaysSo)
{
    RecordingMessages messages;
    TformStandAloneModes dialog(nullptr);
    MonitorThread *connection = nullptr;
    // The lambda reads the local pointer when it is called, so assigning to connection below
    // switches the dialog to the idle thread without rebuilding it.
    dialog.connection = [&connection] { return connection; };
    dialog.RefreshModeList();
    // Never connected: the form's own items, Mode 1 chosen.
    EXPECT_EQ(dialog.ItemText(0), "Mode 1");
    EXPECT_EQ(dialog.ItemIndex(), 0);
    dialog.Button2Click();
    EXPECT_EQ(dialog.StatusText(), "Not Connected!");
    EXPECT_FALSE(dialog.Working());

    // A connection thread that is not connected: the list shows the empty modes, none chosen.
    MonitorThread idle(true, false);
    // Only mode 2 is marked stored, so it alone is listed without the (EMPTY) suffix.
    idle.modeStored[1] = true;
    connection = &idle;
    dialog.RefreshModeList();
    EXPECT_EQ(dialog.ItemText(0), "Mode 1 (EMPTY)");
    EXPECT_EQ(dialog.ItemText(1), "Mode 2");
    EXPECT_EQ(dialog.ItemText(2), "Mode 3 (EMPTY)");
    EXPECT_EQ(dialog.ItemIndex(), -1);
    // Clear with no mode chosen asks for one. Once mode 3 is chosen, it fails for lack of a
    // connection and leaves the thread unpaused.
    dialog.Button3Click();
    EXPECT_EQ(dialog.StatusText(), "Please choose the mode.");
    dialog.SetItemIndex(2);
    dialog.Button3Click();
    EXPECT_EQ(dialog.StatusText(), "Not Connected!");
    EXPECT_FALSE(idle.paused);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(AboutBox, ShowsTheInstalledVersionAndTheUnit)
{
    TempFolder home;
    // The home variable points at a temporary folder, where the about box looks for version.ini.
    // The USB connection instance is freed, so the serial number reads not connected.
    setenv("VANTREL418_HOME", home.Path().c_str(), 1);
    USBConnection::FreeInstance();
    TformAbout about(nullptr);
    const struct
    {
        const char *file; // nullptr: no version.ini
        const char *shown;
    } cases[] = {{nullptr, ""}, {"Version=1.2.3\n", "1.2.3"}, {"[General]\nOther=1\n", ""}};
    for (const auto &c : cases)
    {
        std::filesystem::remove(home / "version.ini");
        if (c.file != nullptr)
            std::ofstream(home / "version.ini") << c.file;
        about.FormShow();
        EXPECT_EQ(about.lSecret1->text(), "Software version:");
        EXPECT_EQ(about.lSecret2->text(), c.shown);
        EXPECT_EQ(about.lSecret3->text(), "Serial number:");
        EXPECT_EQ(about.lSN->text(), "not connected");
    }
    // A double click on the first label swaps the four labels for firmware information; the
    // current firmware is the connection's version formatted with one decimal.
    QTest::mouseDClick(about.lSecret1, Qt::LeftButton);
    EXPECT_EQ(about.lSecret1->text(), "Accepted firmwares:");
    EXPECT_EQ(about.lSecret2->text(), "1.1");
    EXPECT_EQ(about.lSecret3->text(), "Current firmware:");
    EXPECT_EQ(about.lSN->text(), QString::number(USBConnection::GetVersion(), 'f', 1));
    // The variable is cleared, so later tests do not read this temporary folder.
    unsetenv("VANTREL418_HOME");
}

TEST(FirmwareDialog, UpdateWithoutALinkFailsAndOffersReconnect)
{
    RecordingMessages messages;
    USBConnection::FreeInstance();
    TformUpdateFirmware dialog(nullptr);
    // Opened from the menu, the dialog offers only Connect; opened for an offer, it offers only
    // Update.
    dialog.OpenFromMenu();
    EXPECT_TRUE(dialog.bConnect->isEnabled());
    EXPECT_FALSE(dialog.bUpdate->isEnabled());
    dialog.OpenForOffer();
    EXPECT_FALSE(dialog.bConnect->isEnabled());
    EXPECT_TRUE(dialog.bUpdate->isEnabled());
    // Without a connection instance the transfer fails at once: the status asks for a reconnect,
    // the buttons go back to the menu state, the dialog is not busy and no message box appears.
    dialog.TransferFirmware();
    EXPECT_EQ(dialog.StatusText(), "Error! Try reconnecting.");
    EXPECT_TRUE(dialog.bConnect->isEnabled());
    EXPECT_FALSE(dialog.bUpdate->isEnabled());
    EXPECT_FALSE(dialog.Busy());
    EXPECT_TRUE(messages.messages.empty());
}

// A unit linked over the libftdi1 port on a fake chip counts as real: the stand-in images are
// not sent, the dialog says why.
class FirmwareDialogOnARealPort : public SimUnitFixture
{
protected:
    // The port is set in the constructor, so it is in place before any of the fixture's set-up
    // runs.
    FirmwareDialogOnARealPort() { port = Port::FakeChip; }
};

TEST_F(FirmwareDialogOnARealPort, UpdateWithStandInImagesSendsNothing)
{
    ASSERT_TRUE(FirmwareImages::StandIns());
    RecordingMessages messages;
    auto link = ConnectInMode(2);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->RealUnit());
    TformUpdateFirmware dialog(nullptr);
    dialog.OpenForOffer();
    dialog.TransferFirmware();
    EXPECT_EQ(messages.Texts(RecordingMessages::Kind::Warning),
              std::vector<std::string>{FirmwareImages::NoFirmware});
    EXPECT_EQ(dialog.StatusText(), "Error! Try reconnecting.");
    EXPECT_FALSE(dialog.Busy());
    // Neither the log nor the unit saw any transfer: the refusal comes before the first record is
    // sent.
    EXPECT_TRUE(log->Writes().empty());
    EXPECT_EQ(unit->ImagesReceived(), 0);
}

TEST(FirmwareImages, ThreeWellFormedImagesOfTheExpectedLengths)
{
    // The expected line counts of images 1 to 3, indexed by k - 1.
    const int lines[] = {26, 458, 62};
    for (int k = 1; k <= FirmwareImages::Count; ++k)
    {
        SCOPED_TRACE(k);
        const QByteArray image = FirmwareImages::Image(k);
        EXPECT_EQ(FirmwareImages::LineCount(image), lines[k - 1]);
        // Splitting on LF leaves an empty piece after the final line ending, which is skipped.
        // Every other piece must end in CR, so lines end in CR LF.
        for (const QByteArray &line : image.split('\n'))
        {
            if (line.isEmpty())
                continue;
            ASSERT_TRUE(line.endsWith('\r'));
            const QByteArray record = line.chopped(1);
            ASSERT_TRUE(record.startsWith("S1"));
            // A 70-character record is "S1" plus 68 hex digits, which is 34 bytes. The first byte
            // counts the bytes after it, so it must read 33.
            EXPECT_EQ(record.size(), 70);
            const QByteArray bytes = QByteArray::fromHex(record.mid(2));
            // QByteArray::fromHex skips characters that are not hex digits, so this length check
            // proves the record is hex throughout.
            ASSERT_EQ(bytes.size() * 2, record.size() - 2);
            EXPECT_EQ(static_cast<unsigned char>(bytes[0]), bytes.size() - 1);
            unsigned sum = 0;
            for (char byte : bytes)
                sum += static_cast<unsigned char>(byte);
            EXPECT_EQ(sum & 0xFF, 0xFFu); // the checksum completes the sum to 0xFF
        }
    }
    // An index past Count gives an empty image rather than failing.
    EXPECT_TRUE(FirmwareImages::Image(4).isEmpty());
}

TEST(FirmwareImages, CopiesLiveInAPrivateFolderThatGoesWithThem)
{
    std::filesystem::path folder;
    {
        FirmwareImages images;
        // WriteFiles writes one copy per image into a new folder. The folder's permission bits
        // must be exactly 0700, and the copies are named f1.$$$ to f3.$$$ in image order.
        ASSERT_TRUE(images.WriteFiles());
        ASSERT_EQ(images.Files().size(), 3u);
        EXPECT_EQ(images.LineCounts(), (std::vector<int>{26, 458, 62}));
        folder = std::filesystem::path(images.Files()[0]).parent_path();
        struct stat info = {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        for (int k = 1; k <= 3; ++k)
        {
            const std::filesystem::path copy = images.Files()[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(copy.filename(), "f" + std::to_string(k) + ".$$$");
            EXPECT_EQ(QByteArray::fromStdString(ReadFile(copy)), FirmwareImages::Image(k));
        }
    }
    // Destroying the FirmwareImages object removed the folder along with its files.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
