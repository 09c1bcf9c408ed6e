// Where the program's windows come up: fitted to the screens from any stored value, in one frame
// of reference over restarts whatever the main window's state, dialogs above the tool windows and
// centred on the main window, basic layouts inside the client area, menus with mnemonics.
#include "processing/TformInputMixer.h"
#include "processing/TformMaster.h"
#include "processing/TSPMSRoom.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSPMS.h"
#include "shell/TformGeneral.h"
#include "shell/TformHelp.h"
#include "shell/TformMainVantrel418.h"
#include "shell/WindowPlacement.h"
#include "tests/shell/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <set>

namespace
{

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool StaysOnTop(const QWidget *window)
{
    return window->windowHandle() != nullptr &&
           window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

std::string MainSettings(long long left, long long top, long long width, long long height, bool maximized)
{
    return "<formMain><left>" + std::to_string(left) + "</left><top>" + std::to_string(top) + "</top><width>" +
           std::to_string(width) + "</width><height>" + std::to_string(height) + "</height><maximized>" +
           (maximized ? "yes" : "no") + "</maximized></formMain>";
}

// The full settings with the main window's element replaced and the master window shown at a place.
std::string SettingsWith(const std::string &main, int masterLeft, int masterTop)
{
    std::string text = FullSettings();
    const auto replace = [&text](std::size_t from, const std::string &open, const std::string &close,
                                 const std::string &by)
    {
        const std::size_t start = text.find(open, from);
        const std::size_t end = text.find(close, start) + close.size();
        text.replace(start, end - start, by);
    };
    replace(0, "<formMain>", "</formMain>", main);
    const std::size_t master = text.find("<formMaster>");
    replace(master, "<left>", "</left>", "<left>" + std::to_string(masterLeft) + "</left>");
    replace(master, "<top>", "</top>", "<top>" + std::to_string(masterTop) + "</top>");
    replace(master, "<visible>", "</visible>", "<visible>yes</visible>");
    return text;
}

TEST(WindowPlacement, HostileRectanglesAreFittedOntoAScreen)
{
    const QRect area = Available();
    struct Case
    {
        const char *title;
        long long left, top, width, height;
    };
    const Case cases[] = {
        {"fits already", 10, 20, 300, 200},
        {"huge", 0, 0, 999999999, 999999999},
        {"far off left and top", -1354000, -2159000, 400, 300},
        {"far off right and bottom", 5000000, 4000000, 400, 300},
        {"negative size", 50, 50, -400, -300},
        {"zero size", 50, 50, 0, 0},
        {"extremes", -2147483648LL, 2147483647LL, 2147483647LL, -2147483648LL},
        {"half off the right edge", area.right() - 100, 40, 300, 200},
    };
    for (const Case &c : cases)
    {
        const QRect fitted = WindowPlacement::FitToScreens(c.left, c.top, c.width, c.height);
        EXPECT_TRUE(area.contains(fitted)) << c.title;
        EXPECT_GE(fitted.width(), 1) << c.title;
        EXPECT_GE(fitted.height(), 1) << c.title;
    }
    // What fits stays where it is.
    EXPECT_EQ(WindowPlacement::FitToScreens(10, 20, 300, 200), QRect(10, 20, 300, 200));
}

// A frame that adds to the size (title bar and borders) is fitted with the window: the whole
// frame lies on the screen, and so does a window placed relative to a client area.
TEST(WindowPlacement, TheWholeFrameIsFittedAndNewWindowsOpenInsideTheClientArea)
{
    const QRect area = Available();
    const QSize extra(8, 30);
    struct Fit
    {
        const char *title;
        long long left, top, width, height;
    };
    const Fit fits[] = {
        {"taller than the screen", area.left(), area.top(), 600, area.height() + 200},
        {"bottom row below the edge", area.left() + 10, area.bottom() - 100, 600, 400},
        {"exactly the screen", area.left(), area.top(), area.width(), area.height()},
        {"hostile", -99999, 99999, 2147483647LL, 2147483647LL},
    };
    for (const Fit &f : fits)
    {
        const QRect bounds = WindowPlacement::FitWithFrame(f.left, f.top, f.width, f.height, extra);
        EXPECT_TRUE(area.contains(QRect(bounds.topLeft(), bounds.size() + extra))) << f.title;
    }
    EXPECT_EQ(WindowPlacement::FitWithFrame(area.left() + 10, area.top() + 10, 300, 200, extra),
              QRect(area.left() + 10, area.top() + 10, 300, 200));

    const QRect client(area.left() + 50, area.top() + 40, 500, 400);
    struct Place
    {
        const char *title;
        long long left, top;
        QSize frame;
        QPoint expected;
    };
    const Place places[] = {
        {"the client's corner", 0, 0, QSize(200, 100), client.topLeft()},
        {"relative to the client", 30, 40, QSize(200, 100), client.topLeft() + QPoint(30, 40)},
        {"past the client's corner", 450, 350, QSize(200, 100), client.bottomRight() - QPoint(199, 99)},
        {"left of and above the client", -50, -50, QSize(200, 100), client.topLeft()},
        {"larger than the client", 10, 10, QSize(600, 450), client.topLeft()},
    };
    for (const Place &p : places)
        EXPECT_EQ(WindowPlacement::PlaceInClientArea(p.left, p.top, p.frame, client), p.expected) << p.title;
    // Without a client area the place is on the screens.
    EXPECT_EQ(WindowPlacement::PlaceInClientArea(area.left() + 5, area.top() + 6, QSize(50, 50), QRect()),
              area.topLeft() + QPoint(5, 6));
    EXPECT_TRUE(area.contains(
        QRect(WindowPlacement::PlaceInClientArea(-99999, 99999, QSize(50, 50), QRect()), QSize(50, 50))));
}

using WindowPlacementProgram = ProgramFixture;

namespace
{

// The full settings in stereo mode, the main window's element replaced.
std::string StereoSettings(const std::string &main)
{
    std::string text = SettingsWith(main, 0, 0);
    text.replace(text.find("<mode>VBAP</mode>"), 17, "<mode>SPMS</mode>");
    return text;
}

} // namespace

// A new system editor, and a tool window never placed (a first start), open inside the main
// window's client area, not over its menu bar; the editor at its point of the schematic, below the
// stereo view's tool bar.
TEST_F(WindowPlacementProgram, NewWindowsOpenInsideTheClientArea)
{
    Run(
        [&]
        {
            formMaster->ShowAndFlash();
            QApplication::processEvents();
            EXPECT_EQ(formMaster->pos(), WindowPlacement::ClientArea(formMainVantrel418).topLeft());
        });
    WriteSettings(StereoSettings(MainSettings(200, 150, 900, 650, false)));
    Run(
        [&]
        {
            const int before = SPMSRoom->GetSystemCount();
            SPMSRoom->AddSystem(1, 0, 0);
            ASSERT_EQ(SPMSRoom->GetSystemCount(), before + 1);
            TformGeneral *editor = SPMSRoom->GetSystemConfig(before);
            editor->ShowAndFlash();
            QApplication::processEvents();
            const QRect client = WindowPlacement::ClientArea(formMainVantrel418);
            const QPoint schematic = SPMSRoom->GetCanvas()->mapToGlobal(QPoint(0, 0));
            EXPECT_GT(schematic.y(), client.top()) << "the view's tool bar lies above the schematic";
            EXPECT_EQ(editor->pos(), schematic);
        });
}

// In stereo mode with the main window maximised, and in spatial mode normal, the system editors and
// the tool windows come back where they were left over two restarts, those at the screen's edges
// too, wholly on the screen.
TEST_F(WindowPlacementProgram, EditorsAndToolWindowsComeBackWhereTheyWereLeft)
{
    const QRect area = Available();
    for (const bool maximized : {true, false})
    {
        WriteSettings(StereoSettings(MainSettings(529, 233, 800, 600, maximized)));
        QPoint editorLeft;
        QPoint mixerRight;
        for (int start = 0; start < 3; ++start)
            Run(
                [&]
                {
                    ASSERT_GE(SPMSRoom->GetSystemCount(), 1);
                    TformGeneral *editor = SPMSRoom->GetSystemConfig(0);
                    if (start == 0)
                    {
                        editor->ShowAndFlash();
                        formOutputMixer->ShowAndFlash();
                        editor->move(area.left(), area.top() + 300);
                        formOutputMixer->move(area.right() + 1 - formOutputMixer->width(), area.top() + 50);
                        editorLeft = editor->pos();
                        mixerRight = formOutputMixer->pos();
                        return;
                    }
                    EXPECT_EQ(editor->pos(), editorLeft) << maximized << start;
                    EXPECT_EQ(formOutputMixer->pos(), mixerRight) << maximized << start;
                    EXPECT_TRUE(editor->isVisible()) << maximized << start;
                    EXPECT_TRUE(area.contains(editor->frameGeometry())) << maximized << start;
                    EXPECT_TRUE(area.contains(formOutputMixer->frameGeometry())) << maximized << start;
                });
    }
}

// The stereo setup view with hostile stored bounds comes up wholly inside the document area.
TEST_F(WindowPlacementProgram, AViewWithHostileBoundsComesUpInsideTheDocumentArea)
{
    const char *const views[] = {
        "<formSPMS><left>-99999</left><top>-99999</top><width>420</width><height>420</height><state>norm</state>",
        "<formSPMS><left>99999</left><top>99999</top><width>99999</width><height>99999</height><state>norm</state>",
        "<formSPMS><left>2147483647</left><top>2147483647</top><width>2147483647</width>"
        "<height>2147483647</height><state>norm</state>",
        "<formSPMS><left>-2147483648</left><top>-2147483648</top><width>-2147483648</width>"
        "<height>-2147483648</height><state>norm</state>",
    };
    for (const char *view : views)
    {
        std::string text = StereoSettings(MainSettings(100, 100, 900, 700, false));
        const std::size_t at = text.find("<formSPMS>");
        text.replace(at, text.find("<colorBackground>", at) - at, view);
        WriteSettings(text);
        Run(
            [&]
            {
                ASSERT_NE(formSPMS, nullptr);
                const QRect room(QPoint(0, 0), formMainVantrel418->mdiArea->viewport()->size());
                EXPECT_TRUE(room.contains(formSPMS->geometry())) << view;
                EXPECT_TRUE(formSPMS->isVisible()) << view;
            });
    }
}

// The help window, while it is active, has the tool windows step down below it; they are on top
// again once the main window is active.
TEST_F(WindowPlacementProgram, TheHelpWindowIsAboveTheToolWindowsWhileActive)
{
    Run(
        [&]
        {
            formMaster->ShowAndFlash();
            QApplication::processEvents();
            formMainVantrel418->HH(0, 0);
            auto *help = formMainVantrel418->findChild<TformHelp *>();
            ASSERT_NE(help, nullptr);
            QApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), help);
            EXPECT_TRUE(StaysOnTop(help));
            EXPECT_FALSE(StaysOnTop(formMaster));
            formMainVantrel418->activateWindow();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), formMainVantrel418);
            EXPECT_TRUE(StaysOnTop(formMaster));
            EXPECT_FALSE(StaysOnTop(help));
        });
}

TEST_F(WindowPlacementProgram, HostileMainWindowAndToolGeometryIsFittedAndWrittenBackFitted)
{
    const QRect area = Available();
    struct Case
    {
        const char *title;
        long long left, top, width, height;
        int masterLeft, masterTop;
    };
    const Case cases[] = {
        {"huge", 0, 0, 999999999, 999999999, 100, 100},
        {"far off", -1354, -2159, 700, 500, -5000, -5000},
        {"zero", 100, 100, 0, 0, 99999, 99999},
        {"off every screen", 100000, 100000, 700, 500, 100000, -100000},
    };
    for (const Case &c : cases)
    {
        WriteSettings(SettingsWith(MainSettings(c.left, c.top, c.width, c.height, false), c.masterLeft, c.masterTop));
        QRect main;
        QRect master;
        Run(
            [&]
            {
                main = formMainVantrel418->frameGeometry();
                master = formMaster->frameGeometry();
            });
        EXPECT_TRUE(area.contains(main)) << c.title;
        EXPECT_TRUE(area.contains(master)) << c.title;
        XmlDocument written;
        ASSERT_TRUE(ReadSettings(written)) << c.title;
        const XmlElement formMain = written.Root().Child("formMain");
        EXPECT_TRUE(area.contains(QRect(formMain.ReadInt("left"), formMain.ReadInt("top"), formMain.ReadInt("width"),
                                        formMain.ReadInt("height"))))
            << c.title;
        const XmlElement formMaster = written.Root().Child("formMaster");
        EXPECT_EQ(QPoint(formMaster.ReadInt("left"), formMaster.ReadInt("top")), master.topLeft()) << c.title;
    }
}

// Maximised, the main window moves to the screen's corner and the tool windows move with it;
// what is written is the normal place of both, so two restarts bring everything back the same.
TEST_F(WindowPlacementProgram, ToolWindowsKeepTheirPlaceOverRestartsMaximisedAndNormal)
{
    for (const bool maximized : {true, false})
    {
        WriteSettings(SettingsWith(MainSettings(100, 80, 600, 400, maximized), 150, 200));
        for (int start = 0; start < 2; ++start)
        {
            QPoint master;
            QPoint main;
            Run(
                [&]
                {
                    master = formMaster->pos();
                    main = formMainVantrel418->pos();
                });
            EXPECT_EQ(master - main, QPoint(50, 120)) << maximized << start;
            EXPECT_EQ(main, maximized ? Available().topLeft() : QPoint(100, 80)) << maximized << start;
            XmlDocument written;
            ASSERT_TRUE(ReadSettings(written));
            const XmlElement formMain = written.Root().Child("formMain");
            EXPECT_EQ(QRect(formMain.ReadInt("left"), formMain.ReadInt("top"), formMain.ReadInt("width"),
                            formMain.ReadInt("height")),
                      QRect(100, 80, 600, 400))
                << maximized << start;
            EXPECT_EQ(formMain.ReadText("maximized"), maximized ? "yes" : "no");
            const XmlElement formMaster = written.Root().Child("formMaster");
            EXPECT_EQ(QPoint(formMaster.ReadInt("left"), formMaster.ReadInt("top")), QPoint(150, 200))
                << maximized << start;
        }
    }
}

// Every modal dialog of the menus, with every tool window shown: it comes up on top, the tool
// windows step down while it is up and come back on top after, it is centred on the main window,
// and its buttons take clicks.
TEST_F(WindowPlacementProgram, DialogsComeUpAboveEveryToolWindowCentredAndUsable)
{
    const char *const items[] = {"Calibration1", "Loudspeakerssetup1", "Joysticks1", "SyncSetup1",
                                 "StandAloneModes1", "Options1", "About1", "Presets1"};
    std::vector<std::string> checked;
    Run(
        [&]
        {
            for (TformGeneral *tool : AllToolWindows())
                tool->ShowAndFlash();
            QApplication::processEvents();
            for (const char *name : items)
            {
                auto *item = formMainVantrel418->findChild<QAction *>(name);
                ASSERT_NE(item, nullptr) << name;
                bool inside = false;
                bool clicked = false;
                QTimer::singleShot(0, formMainVantrel418,
                                   [&]
                                   {
                                       QWidget *modal = QApplication::activeModalWidget();
                                       ASSERT_NE(modal, nullptr) << name;
                                       inside = true;
                                       EXPECT_TRUE(StaysOnTop(modal)) << name;
                                       for (TformGeneral *tool : AllToolWindows())
                                           EXPECT_FALSE(tool->isVisible() && StaysOnTop(tool))
                                               << name << " " << tool->windowTitle().toStdString();
                                       const QPoint centre = formMainVantrel418->frameGeometry().center();
                                       EXPECT_LE((modal->frameGeometry().center() - centre).manhattanLength(), 2)
                                           << name;
                                       EXPECT_TRUE(Available().contains(modal->frameGeometry())) << name;
                                       // A button that ends the dialog takes a real click.
                                       for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                                       {
                                           const QString text = button->text().remove('&');
                                           if (button->isVisible() && button->isEnabled() &&
                                               (text == "Close" || text == "Cancel" || text == "OK"))
                                           {
                                               QTest::mouseClick(button, Qt::LeftButton);
                                               clicked = true;
                                               break;
                                           }
                                       }
                                       if (QApplication::activeModalWidget() == modal)
                                           modal->close();
                                   });
                item->trigger();
                QApplication::processEvents();
                EXPECT_TRUE(inside) << name;
                EXPECT_TRUE(clicked) << name;
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << name;
                for (TformGeneral *tool : AllToolWindows())
                    EXPECT_TRUE(!tool->isVisible() || StaysOnTop(tool)) << name;
                checked.push_back(name);
            }
        });
    EXPECT_EQ(checked.size(), std::size(items));
}

TEST_F(WindowPlacementProgram, BasicLayoutsStayInsideTheClientArea)
{
    Run(
        [&]
        {
            formMainVantrel418->resize(500, 400);
            QApplication::processEvents();
            const QMdiArea *area = formMainVantrel418->mdiArea;
            formMainVantrel418->findChild<QAction *>("Basic1")->trigger();
            QApplication::processEvents();
            const QRect client(area->mapToGlobal(QPoint(0, 0)), area->size());
            EXPECT_EQ(formMaster->pos(), client.topLeft());
            // The input mixer with its equalisers is 920 pixels wide: a client it fits, and the
            // output mixer does not fit beside it.
            formMainVantrel418->resize(1000, 700);
            QApplication::processEvents();
            formMainVantrel418->findChild<QAction *>("StereoMode")->trigger();
            formMainVantrel418->findChild<QAction *>("Basic2")->trigger();
            QApplication::processEvents();
            const QRect stereoClient(area->mapToGlobal(QPoint(0, 0)), area->size());
            // A window wider than the screen (the test screen is 800 pixels wide) keeps its left
            // edge on the screen.
            EXPECT_EQ(formInputMixer->pos(),
                      QPoint(std::max(Available().left(),
                                      std::min(stereoClient.left(), Available().right() + 1 - formInputMixer->width())),
                             stereoClient.top()));
            ASSERT_GT(formInputMixer->width() + formOutputMixer->width(), stereoClient.width());
            for (QWidget *mixer : {static_cast<QWidget *>(formInputMixer), static_cast<QWidget *>(formOutputMixer)})
                EXPECT_LE(mixer->geometry().right(), stereoClient.right()) << mixer->windowTitle().toStdString();
        });
}

TEST_F(WindowPlacementProgram, EveryMenuHasDistinctMnemonics)
{
    Run(
        [&]
        {
            for (const auto *menus : {&formMainVantrel418->MainMenuVBAP, &formMainVantrel418->MainMenuSPMS})
            {
                std::set<int> bar;
                for (QMenu *menu : *menus)
                {
                    const QKeySequence key = QKeySequence::mnemonic(menu->title());
                    EXPECT_FALSE(key.isEmpty()) << menu->title().toStdString();
                    EXPECT_TRUE(bar.insert(key[0].toCombined()).second) << menu->title().toStdString();
                    std::set<int> items;
                    for (QAction *item : menu->actions())
                    {
                        if (item->isSeparator() || !item->isVisible() || item->objectName().startsWith("System"))
                            continue;
                        const QKeySequence itemKey = QKeySequence::mnemonic(item->text());
                        EXPECT_FALSE(itemKey.isEmpty()) << item->text().toStdString();
                        EXPECT_TRUE(items.insert(itemKey[0].toCombined()).second) << item->text().toStdString();
                    }
                }
            }
            // The captions read as before.
            EXPECT_EQ(formMainVantrel418->MainMenuVBAP.front()->title().remove('&'), "File");
        });
}

} // namespace
