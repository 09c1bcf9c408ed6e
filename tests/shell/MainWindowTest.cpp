/*
 * Tests that drive the main window through its menu actions and fixture-owned forms inside the
 * ProgramFixture's Run callback. They cover mode switches, tool windows following the main window,
 * the basic and stored window layouts, the mapping between layout captions and names, and the help
 * and update items. Each lambda first clears the recorded messages, then acts on the forms, and
 * sets a flag on its last line. The check on that flag after Run fails the test if the lambda
 * never ran or an ASSERT left it early. WriteLayouts writes a presets file, FillLayoutMenu turns
 * it into menu items, and LayoutItem finds them by caption.
 */
#include "automation/TformRecord.h"
#include "processing/TSPMSRoom.h"
#include "processing/TformEqualizer.h"
#include "processing/TformInputMixer.h"
#include "processing/TformMaster.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSPMS.h"
#include "scene/TformVBAP.h"
#include "scene/TformVirtualRoom.h"
#include "shell/TformGeneral.h"
#include "shell/TformHelp.h"
#include "shell/TformMainVantrel418.h"
#include "shell/TformMonitor.h"
#include "shell/TformPresets.h"
#include "tests/shell/ProgramFixture.h"
#include "widgets/TQORSwitch.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace
{

using Kind = RecordingMessages::Kind;
using MainWindow = ProgramFixture;

QAction *Item(const char *name)
{
    // Searches the main window's children by object name; it returns null when nothing has that
    // name, and callers trigger the result directly.
    return formMainVantrel418->findChild<QAction *>(name);
}

QAction *LayoutItem(QMenu *custom, const QString &caption)
{
    // Compares the shown text, so callers pass the escaped caption: "Mix && Master" finds the
    // layout named "Mix & Master". Returns null when nothing matches.
    for (QAction *item : custom->actions())
        if (item->text() == caption)
            return item;
    return nullptr;
}

// Writes a layout file of the presets folder with the given named layouts.
void WriteLayouts(const std::filesystem::path &file,
                  const std::vector<std::pair<std::string, XmlDocument *>> &layouts)
{
    XmlDocument document;
    // Each layout's root is copied under one "presets" root and tagged with a name attribute; the
    // element names of the layouts themselves are kept.
    XmlElement root = document.CreateRoot("presets");
    for (const auto &[name, layout] : layouts)
    {
        XmlElement preset = root.AddCopy(layout->Root());
        preset.SetAttribute("name", name);
    }
    // The presets folder may not exist yet in a fresh program home, so it is created before
    // saving.
    std::filesystem::create_directories(file.parent_path());
    document.SaveFile(file);
}

TEST_F(MainWindow, ModeSwitchesShowAgainExactlyTheWindowsThatWereOpen)
{
    // Becomes true only when the lambda has run to its end.
    bool ok = false;
    Run(
        [&]
        {
            messages.messages.clear();
            formEqualizer->ShowAndFlash();
            formMaster->ShowAndFlash();
            formMonitor->ShowAndFlash();
            // Closed by its own button before the switch, so the mode switch must not count it
            // among the open windows to bring back.
            QTest::mouseClick(formMaster->buttonClose, Qt::LeftButton);
            ASSERT_FALSE(formMaster->isVisible());

            // The stereo switch creates formSPMS and destroys formVBAP, which the null checks
            // below observe.
            Item("StereoMode")->trigger();
            ASSERT_NE(formSPMS, nullptr);
            ASSERT_EQ(formVBAP, nullptr);
            EXPECT_FALSE(formEqualizer->isVisible());
            EXPECT_TRUE(formMonitor->isVisible()) << "the monitor belongs to both modes";

            // Going back to spatial shows the equalizer again because it was open when spatial
            // mode was left.
            Item("SpatialMode")->trigger();
            ASSERT_NE(formVBAP, nullptr);
            ASSERT_EQ(formSPMS, nullptr);
            EXPECT_TRUE(formEqualizer->isVisible());
            EXPECT_FALSE(formMaster->isVisible()) << "closed by its button before the switch";
            EXPECT_TRUE(formMonitor->isVisible());
            ok = true;
        });
    EXPECT_TRUE(ok);
}

TEST_F(MainWindow, ToolWindowsFollowTheMainWindowHiddenOnesToo)
{
    bool ok = false;
    Run(
        [&]
        {
            messages.messages.clear();
            formMaster->ShowAndFlash();
            formEqualizer->hide();
            // Positions of every tool window are taken, including the equalizer that was just
            // hidden.
            std::map<TformGeneral *, QPoint> before;
            for (TformGeneral *tool : AllToolWindows())
                before[tool] = tool->pos();
            ASSERT_GE(before.size(), 13u);
            const QPoint start = formMainVantrel418->pos();
            formMainVantrel418->move(start + QPoint(10, 0));
            // Lets the move event be delivered so that the tool windows can follow before their
            // positions are read.
            QApplication::processEvents();
            // The window system may settle the window a little off the asked position: the tool
            // windows follow where it really went.
            const QPoint moved = formMainVantrel418->pos() - start;
            EXPECT_GE(moved.x(), 10);
            EXPECT_EQ(moved.y(), 0);
            for (const auto &[tool, position] : before)
                EXPECT_EQ(tool->pos(), position + moved) << tool->windowTitle().toStdString();
            ok = true;
        });
    EXPECT_TRUE(ok);
}

// What each basic layout shows, unfolds and closes; where it places the windows is told by the
// window placement's OnScreen cases.
TEST_F(MainWindow, BasicLayoutsPlaceTheirWindowsAndTheView)
{
    bool ok = false;
    Run(
        [&]
        {
            messages.messages.clear();
            formEqualizer->ShowAndFlash();
            // Switched off first, so the check below shows that Basic1 turned it on.
            formMaster->switchShowHide->SetStateOn(false);
            // Maximized first, so the State() check after the layout sees a state the layout had
            // to change.
            formVBAP->showMaximized();
            QApplication::processEvents();
            Item("Basic1")->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(formMaster->switchShowHide->StateOn());
            EXPECT_TRUE(formMaster->isVisible());
            EXPECT_TRUE(formVirtualRoom->isVisible());
            // The virtual room sits directly below the master: a master at (x, y) with height h
            // puts the room at (x, y + h).
            EXPECT_EQ(formVirtualRoom->pos(), formMaster->pos() + QPoint(0, formMaster->height()));
            EXPECT_FALSE(formEqualizer->isVisible());
            EXPECT_FALSE(formEqualizer->rememberedVisible);
            EXPECT_EQ(formVBAP->State(), 0);

            Item("StereoMode")->trigger();
            QApplication::processEvents();
            // Creates one system and its configuration editor and shows it; Basic2 must close this
            // editor.
            SPMSRoom->AddSystem(1, 0, 0);
            TformGeneral *editor = SPMSRoom->GetSystemConfig(0);
            editor->ShowAndFlash();
            // Both switches are turned off so the checks after Basic2 show it turned them on.
            formInputMixer->switchShowHideEQ->SetStateOn(false);
            formOutputMixer->switchShowHide->SetStateOn(false);
            formSPMS->showMinimized();
            Item("Basic2")->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(formInputMixer->switchShowHideEQ->StateOn());
            EXPECT_TRUE(formOutputMixer->switchShowHide->StateOn());
            EXPECT_TRUE(formInputMixer->isVisible());
            EXPECT_TRUE(formOutputMixer->isVisible());
            EXPECT_FALSE(editor->isVisible());
            EXPECT_EQ(formSPMS->State(), 0);
            ok = true;
        });
    EXPECT_TRUE(ok);
}

TEST_F(MainWindow, StoredLayoutsComeBackAndDamagedOnesChangeNothing)
{
    bool ok = false;
    Run(
        [&]
        {
            messages.messages.clear();
            formMaster->ShowAndFlash();
            formMaster->move(300, 200);
            formRecord->ShowAndFlash();
            formEqualizer->hide();
            // This geometry is saved into the layout and must come back exactly after "Mix &
            // Master".
            formVBAP->Place(5, 6, 560, 300, 0);
            XmlDocument mix;
            // The good layout; the three damaged ones are copies made by a round trip through text
            // and then altered.
            formMainVantrel418->SaveLayoutSpatial(mix.CreateRoot("preset"));
            XmlDocument noRecord;
            noRecord.LoadText(mix.ToText());
            // Without the child fgs9, this layout is expected to hide the record window without
            // any warning.
            noRecord.Root().Remove(noRecord.Root().Child("fgs9"));
            XmlDocument noView;
            noView.LoadText(mix.ToText());
            // Removing fs1 gives the "No view" entry, which must change nothing and warn.
            noView.Root().Remove(noView.Root().Child("fs1"));
            XmlDocument badState;
            badState.LoadText(mix.ToText());
            // A non-numeric left value makes this entry unreadable.
            badState.Root().Child("fgs2").Child("left").SetText("left");
            // A name longer than the preset dialog's name field takes is a damaged entry: no item.
            WriteLayouts(ProgramFile("presets/windowsspatial.xml"),
                         {{"Mix & Master", &mix},
                          {"No record", &noRecord},
                          {"No view", &noView},
                          {"Bad", &badState},
                          {std::string(TformPresets::MaxNameLength + 1, 'n'), &mix}});
            formMainVantrel418->FillLayoutMenu("windowsspatial.xml", formMainVantrel418->Custom1);
            // Six actions are expected from the five entries written, because the entry with the
            // over-long name adds no item.
            ASSERT_EQ(formMainVantrel418->Custom1->actions().size(), 6);

            // The state is disturbed so that each layout's effect can be seen.
            formMaster->move(20, 20);
            formMaster->hide();
            formEqualizer->ShowAndFlash();
            formVBAP->Place(50, 50, 200, 200, 0);
            // The caption doubles the ampersand because a single one would be taken as a mnemonic
            // marker.
            LayoutItem(formMainVantrel418->Custom1, "Mix && Master")->trigger();
            EXPECT_EQ(formMaster->pos(), QPoint(300, 200));
            EXPECT_TRUE(formMaster->isVisible());
            EXPECT_FALSE(formEqualizer->isVisible());
            EXPECT_TRUE(formRecord->isVisible());
            EXPECT_EQ(formVBAP->geometry(), QRect(5, 6, 560, 300));

            LayoutItem(formMainVantrel418->Custom1, "No record")->trigger();
            EXPECT_FALSE(formRecord->isVisible());
            EXPECT_TRUE(messages.messages.empty());

            formMaster->move(40, 40);
            // Each broken layout must leave the state exactly as the good layouts left it.
            for (const char *broken : {"No view", "Bad"})
            {
                LayoutItem(formMainVantrel418->Custom1, broken)->trigger();
                EXPECT_EQ(formMaster->pos(), QPoint(40, 40)) << broken;
                EXPECT_TRUE(formMaster->isVisible()) << broken;
                EXPECT_FALSE(formRecord->isVisible()) << broken;
                EXPECT_EQ(formVBAP->geometry(), QRect(5, 6, 560, 300)) << broken;
            }
            // One warning each for "No view" and "Bad"; "No record" gave none.
            EXPECT_EQ(messages.Texts(Kind::Warning).size(), 2u);
            ok = true;
        });
    EXPECT_TRUE(ok);
}

TEST_F(MainWindow, AStereoWindowWhoseStateCannotBeReadStaysAsItWas)
{
    bool ok = false;
    Run(
        [&]
        {
            messages.messages.clear();
            Item("StereoMode")->trigger();
            formInputMixer->ShowAndFlash();
            formInputMixer->move(100, 100);
            formOutputMixer->hide();
            XmlDocument layout;
            formMainVantrel418->SaveLayoutStereo(layout.CreateRoot("preset"));
            // The input mixer's entry becomes unreadable through a non-numeric top value, while
            // the output mixer's entry stays valid.
            layout.Root().Child("fgs0").Child("top").SetText("high");
            XmlElement output = layout.Root().Child("fgs1");
            output.Child("left").SetText("250");
            // The value "yes" is expected to be read as visible, because the output mixer shows
            // afterwards.
            output.Child("visible").SetText("yes");
            WriteLayouts(ProgramFile("presets/windowsstereo.xml"), {{"Stage", &layout}});
            formMainVantrel418->FillLayoutMenu("windowsstereo.xml", formMainVantrel418->Custom2);

            // Turned off so the check below shows that the layout left this switch untouched.
            formInputMixer->switchShowHide->SetStateOn(false);
            LayoutItem(formMainVantrel418->Custom2, "Stage")->trigger();
            EXPECT_EQ(formInputMixer->pos(), QPoint(100, 100));
            EXPECT_FALSE(formInputMixer->switchShowHide->StateOn()) << "left as it was before the layout";
            EXPECT_TRUE(formOutputMixer->isVisible());
            EXPECT_EQ(formOutputMixer->x(), 250);
            // An unreadable stereo window is skipped silently, unlike the damaged spatial layouts
            // above, which warn.
            EXPECT_TRUE(messages.messages.empty());
            ok = true;
        });
    EXPECT_TRUE(ok);
}

TEST(LayoutMenu, CaptionsGiveBackTheLayoutNames)
{
    const struct
    {
        const char *caption;
        const char *name;
    } cases[] = {{"Basic", "Basic"},
                 {"&Basic", "Basic"},
                 {"B&asic", "Basic"},
                 {"Mix && Master", "Mix & Master"},
                 {"&Mix && Master", "Mix & Master"},
                 {"&a&b", "a&b"}};
    // The first lone ampersand is dropped as a mnemonic marker and "&&" becomes "&". In "&a&b"
    // only the leading one goes, which gives "a&b".
    for (const auto &c : cases)
        EXPECT_EQ(TformMainVantrel418::LayoutNameOfCaption(c.caption).toStdString(), c.name) << c.caption;
    // A name containing "&" survives the trip to a caption and back.
    EXPECT_EQ(TformMainVantrel418::LayoutNameOfCaption(TformMainVantrel418::CaptionOfLayoutName("R&D")),
              "R&D");
}

TEST_F(MainWindow, HelpShowsItsContentsAndTheMainWindowTopicAndUpdateStartsTheUpdater)
{
    QString contents;
    QString context;
    Run(
        [&]
        {
            messages.messages.clear();
            Item("Help3")->trigger();
            auto *help = formMainVantrel418->findChild<TformHelp *>();
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(help->isVisible());
            contents = help->page->source().fileName();
            // HH(15, 1) is expected to open main-window.html in the same help window.
            formMainVantrel418->HH(15, 1);
            context = help->page->source().fileName();
            // Update1 is expected to start home/update/update through the fixture's launcher,
            // which is checked after Run.
            Item("Update1")->trigger();
        });
    EXPECT_EQ(contents, "index.html");
    EXPECT_EQ(context, "main-window.html");
    EXPECT_EQ(launcher.started, std::vector<std::filesystem::path>{home / "update/update"});
}

TEST_F(MainWindow, AHelpPageThatIsNoFileSaysSoAtOnce)
{
    // Nobody writes to the FIFOs: the help must not wait for a writer.
    for (const char *page : {"index.html", "contents.html"})
    {
        std::filesystem::remove(home / "help" / page);
        // A FIFO is not a regular file, and opening one for reading blocks until a writer appears,
        // so the help must refuse it before opening.
        ASSERT_EQ(mkfifo((home / "help" / page).c_str(), 0600), 0);
    }
    std::filesystem::remove(home / "help/main-window.html");
    // A directory stands where a page file is expected; it must also give the not-found text.
    std::filesystem::create_directory(home / "help/main-window.html");
    QStringList shown;
    Run(
        [&]
        {
            Item("Help3")->trigger();
            auto *help = formMainVantrel418->findChild<TformHelp *>();
            ASSERT_NE(help, nullptr);
            shown << help->page->toPlainText() << help->contents->toPlainText();
            formMainVantrel418->HH(15, 1);
            shown << help->page->toPlainText();
        });
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith("Help not found")) << shown[0].toStdString();
    // The contents panel stays empty when contents.html cannot be read.
    EXPECT_TRUE(shown[1].isEmpty());
    EXPECT_TRUE(shown[2].startsWith("Help not found")) << shown[2].toStdString();
}

} // namespace
