/*
 * Tests that run the whole program through ProgramFixture::Run and check what happens at start and
 * at exit: how settings.xml is read, kept aside when damaged, and written back in the writer's
 * order; how stale save temporaries are removed; how the exit save handles links, FIFOs and
 * folders in its way; the single-instance lock; an unreadable skin; and close requests over the
 * local socket. Each body runs inside the program's message loop after the first show, so it can
 * reach the global forms. Checks after Run read the files the exit left in the fixture's program
 * folder. ChildNames and Canonical compare saved and expected elements by name order and raw text.
 */
#include "platform/SingleInstanceLock.h"
#include "processing/TformMaster.h"
#include "processing/TformSPMS.h"
#include "scene/TCalibrationRoom.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformCalibration.h"
#include "scene/TformVBAP.h"
#include "shell/TformMainVantrel418.h"
#include "tests/shell/ProgramFixture.h"

#include <QAction>
#include <QEventLoop>
#include <QLocalSocket>
#include <QMenuBar>
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace
{

using Kind = RecordingMessages::Kind;
// The one warning expected whenever the stored settings cannot be used as a whole: no file at
// first start, a damaged element, text that is not XML, or a file above the size limit.
const char *const SettingsWarning = "Invalid or illegal settings file. Default settings are used.";

// Collects the names of the direct children in document order, for comparison with WriterOrder.
std::vector<std::string> ChildNames(const XmlElement &element)
{
    std::vector<std::string> names;
    for (const XmlElement &child : element.Children())
        names.push_back(child.Name());
    return names;
}

// Serialises with pugi::format_raw, so there is no indentation and no line breaks. Two elements
// compare equal only when their names, attributes, text and children match in order. A null
// element gives "(missing)", which never equals a serialised element because those always start
// with "<".
std::string Canonical(const XmlElement &element)
{
    if (element.IsNull())
        return "(missing)";
    std::ostringstream text;
    element.Node().print(text, "", pugi::format_raw);
    return text.str();
}

// Reads the global main window, so it works only inside a Run body, and it needs a non-empty list.
// It is true when the first menu's action is on the menu bar.
bool MenuShown(const std::vector<QMenu *> &menus)
{
    return formMainVantrel418->menuBar()->actions().contains(menus.front()->menuAction());
}

// Sends CLOSE to the running program and waits, in an event loop of its own, for the answer.
QByteArray SendClose(QLocalSocket &client, const std::filesystem::path &runtime)
{
    // The server name is the path "TformMainVantrel418" inside the fixture's runtime folder.
    client.connectToServer(QString::fromStdString((runtime / "TformMainVantrel418").string()));
    client.write("CLOSE\n");
    client.flush();
    QEventLoop loop;
    QObject::connect(&client, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    // The 5000 ms timer bounds the wait. If the program never answers, the loop still ends and
    // readAll returns whatever arrived, possibly nothing.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // If the answer line is already buffered, readyRead may not fire again, so exec is skipped
    // rather than waiting out the timer.
    if (!client.canReadLine())
        loop.exec();
    return client.readAll();
}

using ProgramLife = ProgramFixture;

TEST_F(ProgramLife, FirstStartWarnsKeepsTheDefaultsAndStartsInSpatialMode)
{
    // A leftover log from before the first start; the start is expected to remove it.
    std::filesystem::create_directories(home / "logs");
    std::ofstream(home / "logs/log.log") << "left by an earlier version";
    bool spatial = false;
    // The forms exist only while the program runs, so the mode is sampled in the body. After Run
    // the main window pointer is null again.
    EXPECT_EQ(Run(
                  [&] {
                      spatial = formVBAP != nullptr && formSPMS == nullptr &&
                                MenuShown(formMainVantrel418->MainMenuVBAP);
                  }),
              0);
    EXPECT_TRUE(spatial);
    EXPECT_EQ(messages.Texts(Kind::Warning), std::vector<std::string>{SettingsWarning});
    EXPECT_TRUE(messages.Texts(Kind::Error).empty());
    EXPECT_FALSE(std::filesystem::exists(home / "logs/log.log"));

    XmlDocument saved;
    ASSERT_TRUE(ReadSettings(saved));
    // Even with nothing read, the exit writes every element the writer knows, in its order.
    EXPECT_EQ(ChildNames(saved.Root()), WriterOrder());
    EXPECT_EQ(saved.Root().ReadText("mode"), "VBAP");
    EXPECT_EQ(saved.Root().Child("globalSettings").ReadText("temperature"), "25");
    EXPECT_FALSE(std::filesystem::exists(home / "settings.$$$"));
    EXPECT_FALSE(std::filesystem::exists(home / "settings.xml.unreadable"))
        << "a missing file is not damaged";
    EXPECT_EQ(formMainVantrel418, nullptr);
}

// The file holds every owner's element with non-default values, but in reverse order. Reading must
// not depend on order, and no message may appear.
TEST_F(ProgramLife, RestoreThenSaveKeepsEveryOwnerInTheWritersOrder)
{
    // The same elements in reverse order: the writer's order comes back.
    XmlDocument full;
    ASSERT_TRUE(full.LoadText(FullSettings()));
    XmlDocument reversed;
    XmlElement root = reversed.CreateRoot("settings");
    const std::vector<XmlElement> children = full.Root().Children();
    // Copying the children from last to first builds the reversed document.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        root.AddCopy(*child);
    WriteSettings(reversed.ToText());

    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(messages.messages.empty());
    XmlDocument saved;
    ASSERT_TRUE(ReadSettings(saved));
    EXPECT_EQ(ChildNames(saved.Root()), WriterOrder());
    // Each element is compared in raw form, so every value must survive restore and save
    // unchanged.
    for (const std::string &name : WriterOrder())
        EXPECT_EQ(Canonical(saved.Root().Find(name)), Canonical(full.Root().Find(name))) << name;
}

// Each row names an element and one way to make its reader fail. The damage is applied to
// FullSettings before a fresh Run.
TEST_F(ProgramLife, ADamagedElementEndsTheRestoreThere)
{
    // The reader's order; each damage makes that element's reader fail.
    const struct
    {
        const char *name;
        const char *damage; // the key to spoil, "-key" to remove that key, nullptr to remove the element
    } readerOrder[] = {{"globalSettings", "temperature"},
                       {"formMain", "width"},
                       {"formVBAP", "-left"},
                       {"formSPMS", nullptr},
                       {"formMaster", "left"},
                       {"formEqualizer", "top"},
                       {"formVirtualRoom", "left"},
                       {"formMonitor", "left"},
                       {"formAutoMove", "left"},
                       {"formEffects1", "left"},
                       {"formEffects2", "left"},
                       {"formSpatialEffects1", "left"},
                       {"formSpatialEffects2", "left"},
                       {"formRecord", "left"},
                       {"formPlaylist", "left"},
                       {"formLSSetup", nullptr},
                       {"j1", "id"},
                       {"j2", "buttonsNr"},
                       {"j3", "actions7"},
                       {"formInputMixer", "left"},
                       {"formOutputMixer", "left"},
                       {"SPMSRoom", nullptr},
                       {"midiSettings", "midiControlNr"}};
    const std::size_t count = std::size(readerOrder);
    // Each failing index gets its own Run in the same fixture folders, overwriting the
    // settings.xml the previous run's exit wrote.
    for (std::size_t failing = 0; failing < count; ++failing)
    {
        SCOPED_TRACE(readerOrder[failing].name);
        XmlDocument settings;
        ASSERT_TRUE(settings.LoadText(FullSettings()));
        XmlElement damaged = settings.Root().Child(readerOrder[failing].name);
        const char *damage = readerOrder[failing].damage;
        // Three kinds of damage: a null damage removes the whole element, a leading '-' removes
        // that key, and otherwise the key's text becomes "x1".
        if (damage == nullptr)
            settings.Root().Remove(damaged);
        else if (damage[0] == '-')
            damaged.Remove(damaged.Child(damage + 1));
        else
            damaged.Child(damage).SetText("x1");
        WriteSettings(settings.ToText());
        // Cleared so this run's single warning is counted alone.
        messages.messages.clear();

        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(messages.Texts(Kind::Warning), std::vector<std::string>{SettingsWarning});
        XmlDocument full;
        ASSERT_TRUE(full.LoadText(FullSettings()));
        XmlDocument saved;
        ASSERT_TRUE(ReadSettings(saved));
        // FullSettings gives every owner a non-default value, so an owner that was not restored
        // writes its defaults and differs. Only owners before the failing one match. For example,
        // with formVBAP failing (index 2), globalSettings and formMain match and formSPMS onward
        // differ.
        for (std::size_t owner = 0; owner < count; ++owner)
        {
            // The damaged element itself is not compared.
            if (owner == failing)
                continue;
            const char *name = readerOrder[owner].name;
            const bool restored = Canonical(saved.Root().Find(name)) == Canonical(full.Root().Find(name));
            EXPECT_EQ(restored, owner < failing) << name;
        }
    }
}

TEST_F(ProgramLife, ADamagedSettingsFileIsKeptAsideBeforeItIsReplacedAndNoEarlierCopyIsLost)
{
    XmlDocument damagedElement;
    ASSERT_TRUE(damagedElement.LoadText(FullSettings()));
    damagedElement.Root().Child("formMaster").Child("left").SetText("x1");
    // A whole settings document, but larger than a settings file may be.
    std::string oversized = FullSettings();
    // The text is padded with spaces to one byte over
    // XmlDocument::MaxFileSize(XmlFormat::Settings). It stays a whole document, so only its size
    // makes it unreadable.
    oversized.resize(static_cast<std::size_t>(XmlDocument::MaxFileSize(XmlFormat::Settings)) + 1, ' ');
    // The starts run in order in one folder. A start with empty text writes nothing and reads the
    // file the previous run's exit wrote, which must load with no message and be kept nowhere. The
    // kept names take the next free suffix, so an earlier copy is never overwritten.
    const struct
    {
        const char *title;
        std::string text;
        const char *kept; // nullptr: nothing is kept
    } starts[] = {{"a damaged element", damagedElement.ToText(), "settings.xml.unreadable"},
                  {"not XML", "<settings><formMain>", "settings.xml.unreadable.1"},
                  {"above the limit", oversized, "settings.xml.unreadable.2"},
                  {"the file written by the last exit", "", nullptr}};
    std::vector<std::pair<std::string, std::string>> keptSoFar;
    for (const auto &start : starts)
    {
        SCOPED_TRACE(start.title);
        if (!start.text.empty())
            WriteSettings(start.text);
        messages.messages.clear();
        // The kept path is reported on stderr rather than through the recorded messages, so stderr
        // is captured around Run.
        testing::internal::CaptureStderr();
        ASSERT_EQ(Run(), 0);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (start.kept != nullptr)
        {
            // The copy is recorded before the checks, so the loop below checks it along with the
            // earlier ones.
            keptSoFar.emplace_back(start.kept, start.text);
            EXPECT_EQ(messages.Texts(Kind::Warning), std::vector<std::string>{SettingsWarning});
            EXPECT_NE(errors.find("could not be read; it is kept as " + (home / start.kept).string()),
                      std::string::npos)
                << errors;
        }
        else
            EXPECT_TRUE(messages.messages.empty());
        // Every copy kept so far is there, unchanged, and the program wrote a readable file.
        for (const auto &[name, text] : keptSoFar)
        {
            std::ifstream in(home / name, std::ios::binary);
            std::stringstream read;
            read << in.rdbuf();
            EXPECT_TRUE(read.str() == text) << name;
        }
        // After k kept copies the names used are "", ".1" … ".k-1", so ".k" must not exist. After
        // the fourth start k is still 3, so ".3" must be absent.
        EXPECT_FALSE(
            std::filesystem::exists(home / ("settings.xml.unreadable." + std::to_string(keptSoFar.size()))));
        XmlDocument saved;
        ASSERT_TRUE(ReadSettings(saved));
        EXPECT_EQ(ChildNames(saved.Root()), WriterOrder());
    }
}

TEST_F(ProgramLife, StaleTemporariesOfTheProgramsOwnSavesAreRemovedAtStart)
{
    // Stale names are "<name>.$$$" or "<name>.$$$.<digits>" of the program's save targets in their
    // folders. The others differ in folder, base name, extension or suffix, and must survive.
    for (const char *folder : {"presets", "setups", "trajectories/takes"})
        std::filesystem::create_directories(home / folder);
    // A save writes under "<name>.$$$.<number>" when something not its own holds "<name>.$$$".
    const std::vector<std::string> stale = {"settings.$$$",
                                            "settings.$$$.1",
                                            "presets/eq.xml.$$$",
                                            "setups/room.vls.$$$",
                                            "trajectories/take.vtf.$$$",
                                            "trajectories/take.vtf.$$$.12",
                                            "trajectories/list.vpf.$$$"};
    const std::vector<std::string> others = {"notes.$$$",
                                             "settings.$$$.x1",
                                             "settings.$$$.",
                                             "settings.xml.$$$",
                                             "eq.xml.$$$",
                                             "presets/readme.txt.$$$",
                                             "presets/eq.xml",
                                             "trajectories/.vtf.$$$",
                                             "setups/room.vls",
                                             "trajectories/takes/take.vtf.$$$",
                                             "trajectories/take.vtf"};
    for (const auto &name : stale)
        std::ofstream(home / name) << "cut off";
    for (const auto &name : others)
        std::ofstream(home / name) << "not the program's";
    // A folder and a link whose names look stale must be left in place as well.
    std::filesystem::create_directory(home / "setups/folder.vls.$$$");
    std::filesystem::create_symlink(home / "trajectories/take.vtf", home / "trajectories/link.vtf.$$$");

    // Checked inside the body, so the removal must be complete by the first show, not done at
    // exit.
    std::vector<std::string> leftAtStart;
    EXPECT_EQ(Run(
                  [&]
                  {
                      for (const auto &name : stale)
                          if (std::filesystem::exists(home / name))
                              leftAtStart.push_back(name);
                  }),
              0);
    EXPECT_EQ(leftAtStart, std::vector<std::string>{});
    for (const auto &name : others)
        EXPECT_TRUE(std::filesystem::exists(home / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(home / "setups/folder.vls.$$$"));
    EXPECT_TRUE(std::filesystem::is_symlink(home / "trajectories/link.vtf.$$$"));
}

TEST_F(ProgramLife, TheExitSaveNeverWritesThroughWhatStandsInItsWay)
{
    TempFolder elsewhere;
    const std::filesystem::path outside = elsewhere / "precious.txt";
    const auto fileText = [](const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // symlink_status reports a link as a link instead of following it to its target.
    const auto kind = [](const std::filesystem::path &file) { return std::filesystem::symlink_status(file).type(); };
    using Type = std::filesystem::file_type;
    const struct
    {
        const char *title;
        std::function<void()> make;
        Type left;
    } temporaries[] = {
        {"settings.$$$ a link to an outside file",
         [&] { std::filesystem::create_symlink(outside, home / "settings.$$$"); }, Type::symlink},
        {"settings.$$$ a FIFO", [&] { ASSERT_EQ(mkfifo((home / "settings.$$$").c_str(), 0600), 0); }, Type::fifo},
    };
    for (const auto &c : temporaries)
    {
        SCOPED_TRACE(c.title);
        // Each case starts clean: no temporary, the outside file reset, and a full settings.xml.
        std::filesystem::remove(home / "settings.$$$");
        std::ofstream(outside) << "outside";
        WriteSettings(FullSettings());
        // The blocker is made after the settings are written, so it is already in place when the
        // program starts and when the exit save runs.
        c.make();
        messages.messages.clear();
        // The close request the updater sends; the exit must not wait on the FIFO.
        QLocalSocket client;
        QByteArray answer;
        // closeAfter is false because the close request ends the program itself, and the program
        // must answer "OK\n" first.
        EXPECT_EQ(Run([&] { answer = SendClose(client, runtime.Path()); }, false), 0);
        EXPECT_EQ(answer, "OK\n");
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(fileText(outside), "outside");
        // The blocker keeps its type, the outside file its text, and settings.xml is still a
        // regular file that loads in the writer's order.
        EXPECT_EQ(kind(home / "settings.$$$"), c.left);
        EXPECT_EQ(kind(home / "settings.xml"), Type::regular);
        XmlDocument saved;
        ASSERT_TRUE(ReadSettings(saved));
        EXPECT_EQ(ChildNames(saved.Root()), WriterOrder());
        EXPECT_FALSE(std::filesystem::exists(home / "settings.$$$.2")) << "the other name is renamed";
    }

    // settings.xml itself a folder: the exit says that file cannot be written and leaves nothing
    // behind.
    std::filesystem::remove(home / "settings.$$$");
    std::filesystem::remove(home / "settings.xml");
    // With a folder standing at settings.xml, the exit must report exactly one error.
    std::filesystem::create_directory(home / "settings.xml");
    messages.messages.clear();
    Run();
    const std::vector<std::string> errors = messages.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "cannot write " + (home / "settings.xml").string() + ": a folder stands in its place");
    EXPECT_TRUE(std::filesystem::is_empty(home / "settings.xml"));
    // rfind(…, 0) == 0 tests for the prefix. Every entry starting with "settings" must be
    // settings.xml itself, so no temporary or kept copy remains.
    for (const auto &entry : std::filesystem::directory_iterator(home.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("settings", 0) == 0,
                  entry.path().filename() == "settings.xml")
            << entry.path();
}

TEST_F(ProgramLife, TheFirstShowHandsTheStoredLoudspeakerSetupToTheScene)
{
    WriteSettings(FullSettings());
    std::vector<int> outputs;
    bool crossover = false;
    int mask = 0;
    int calibrated = 0;
    int activeMasters = 0;
    EXPECT_EQ(Run(
                  [&]
                  {
                      // With no speaker set, outputs stays empty and the comparison below fails.
                      if (const speakerset *set = virtualRoom->GetSpeakerSet())
                          outputs = set->outputs;
                      crossover = virtualRoom->IsCrossoverOn();
                      mask = virtualRoom->GetCrossoverMask();
                      calibrated = formCalibration->GetRoom()->Count();
                      for (const auto &output : formMaster->outputs)
                          activeMasters += output->active ? 1 : 0;
                  }),
              0);
    // These values come from the loudspeaker setup stored in FullSettings.
    EXPECT_EQ(outputs, (std::vector<int>{0, 2, 3, 5}));
    EXPECT_TRUE(crossover);
    EXPECT_EQ(mask, 0x12) << "the withdrawn outputs 2 and 5 carry the subwoofer";
    EXPECT_EQ(calibrated, 4);
    EXPECT_EQ(activeMasters, 6);
}

TEST_F(ProgramLife, ModeSpmsStartsInStereoModeAndOnlyYesMaximizes)
{
    XmlDocument settings;
    ASSERT_TRUE(settings.LoadText(FullSettings()));
    settings.Root().Child("mode").SetText("SPMS");
    settings.Root().Child("formMain").Child("maximized").SetText("Yes");
    WriteSettings(settings.ToText());
    bool stereo = false;
    // Starts as true, so the body must actually read false. "Yes" with a capital letter must not
    // maximise.
    bool maximized = true;
    EXPECT_EQ(Run(
                  [&]
                  {
                      stereo = formSPMS != nullptr && formVBAP == nullptr &&
                               MenuShown(formMainVantrel418->MainMenuSPMS);
                      maximized = formMainVantrel418->isMaximized();
                  }),
              0);
    EXPECT_TRUE(stereo);
    EXPECT_FALSE(maximized) << "only \"yes\" maximizes";
    EXPECT_TRUE(messages.messages.empty());
    XmlDocument saved;
    ASSERT_TRUE(ReadSettings(saved));
    EXPECT_EQ(saved.Root().ReadText("mode"), "SPMS");
}

TEST_F(ProgramLife, ASecondInstanceSaysSoAndCreatesNothing)
{
    // The lock is held by the test process, so the program finds it taken. It still returns 0,
    // without running the body or writing settings.
    SingleInstanceLock running(runtime / "Vantrel418.lock");
    ASSERT_TRUE(running.TryAcquire());
    bool bodyRan = false;
    EXPECT_EQ(Run([&] { bodyRan = formMainVantrel418 != nullptr; }), 0);
    EXPECT_FALSE(bodyRan);
    EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{"Vantrel 418 is already running!"});
    EXPECT_FALSE(std::filesystem::exists(home / "settings.xml"));
}

TEST_F(ProgramLife, ASkinThatCannotBeReadEndsTheProgramWithoutWritingSettings)
{
    WriteSettings(FullSettings());
    // The skin file is overwritten with text, and settings.xml must remain byte for byte what was
    // written.
    std::ofstream(home / "skins/default_skin.rcc", std::ios::trunc) << "not a resource file";
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(messages.Texts(Kind::Error),
              std::vector<std::string>{"Invalid skin file. Application will be terminated."});
    std::ifstream kept(home / "settings.xml");
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), FullSettings());
}

TEST_F(ProgramLife, ACloseRequestIsRefusedDuringAFirmwareTransferAndRunsTheNormalCloseOtherwise)
{
    QLocalSocket busyClient;
    QLocalSocket client;
    QByteArray busyAnswer;
    EXPECT_EQ(Run(
                  [&]
                  {
                      formMainVantrel418->SetFirmwareBusy(true);
                      // While the firmware flag is set, the request is answered "BUSY\n" and the
                      // program keeps running.
                      busyAnswer = SendClose(busyClient, runtime.Path());
                      formMainVantrel418->SetFirmwareBusy(false);
                      // The second request is written without waiting. The program handles it
                      // after the body returns to its loop, and the answer is read only after Run
                      // returns.
                      client.connectToServer(
                          QString::fromStdString((runtime / "TformMainVantrel418").string()));
                      client.write("CLOSE\n");
                      client.flush();
                  },
                  false),
              0);
    EXPECT_EQ(busyAnswer, "BUSY\n");
    client.waitForReadyRead(5000);
    EXPECT_EQ(client.readAll(), "OK\n");
    XmlDocument saved;
    EXPECT_TRUE(ReadSettings(saved));
}

TEST_F(ProgramLife, ACloseDuringAConnectionStepWaitsForTheStepToReturn)
{
    bool waitedDuringStep = false;
    // The hook runs while a message box is shown. It closes the window during the connection error
    // box and checks that the window is still up and no settings were written yet.
    messages.whileShown = [&](const RecordingMessages::Message &message)
    {
        // Only the connection error box triggers the close; other messages are ignored.
        if (message.text.rfind("Error Connecting.", 0) != 0)
            return;
        // The close button, or the updater, while the connection thread waits for this box.
        formMainVantrel418->close();
        waitedDuringStep = formMainVantrel418->isVisible() && !std::filesystem::exists(home / "settings.xml");
    };
    EXPECT_EQ(Run([&] { formMainVantrel418->Connect1->trigger(); }, false), 0);
    EXPECT_TRUE(waitedDuringStep);
    EXPECT_EQ(
        messages.Texts(Kind::Error),
        std::vector<std::string>{"Error Connecting. Check if Vantrel 418 is correctly plugged an reset it."});
    XmlDocument saved;
    EXPECT_TRUE(ReadSettings(saved));
}

TEST_F(ProgramLife, ClosingWhileConnectedEndsTheConnectionBeforeWritingSettings)
{
    bool settingsBeforeThreadEnded = true;
    // Records whether settings.xml existed when the connection's error box appeared. It must not
    // have, so the connection ends before the exit writes settings.
    messages.whileShown = [&](const RecordingMessages::Message &)
    { settingsBeforeThreadEnded = std::filesystem::exists(home / "settings.xml"); };
    EXPECT_EQ(Run(
                  [&]
                  {
                      formMainVantrel418->Connect1->trigger();
                      formMainVantrel418->close();
                  }),
              0);
    EXPECT_EQ(messages.Texts(Kind::Error).size(), 1u);
    EXPECT_FALSE(settingsBeforeThreadEnded);
    XmlDocument saved;
    EXPECT_TRUE(ReadSettings(saved));
}

} // namespace
