// Where the program's windows come up: fitted to the screens from any stored value, in one frame
// of reference over restarts whatever the main window's state, dialogs above the tool windows and
// centred on the main window, new windows cascading in the client area, basic layouts as laid out
// on the screen, views never smaller than they can be, menus with mnemonics.
#include "shell/WindowPlacement.h"

#include "processing/TSPMSRoom.h"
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
#include "shell/ViewWindow.h"
#include "tests/shell/ProgramFixture.h"
#include "widgets/TQORSwitch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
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

// The windows of a basic layout: each shown unfolded and wholly on the screen, each right after the
// one before (below it in a column, to its right in a row) and so over none of the others, the
// first at the corner of the client area unless the group must move to lie on the screen, and then
// moved as little as that.
void ExpectLaidOut(const std::vector<TformGeneral *> &windows, bool column, const std::string &title)
{
    const QRect screen = Available();
    QRect group;
    for (std::size_t k = 0; k < windows.size(); ++k)
    {
        const std::string name = title + " " + windows[k]->windowTitle().toStdString();
        const QRect frame = windows[k]->frameGeometry();
        EXPECT_TRUE(windows[k]->isVisible()) << name;
        EXPECT_TRUE(windows[k]->switchShowHide->StateOn()) << name;
        EXPECT_TRUE(screen.contains(frame)) << name;
        if (k > 0)
        {
            const QRect before = windows[k - 1]->frameGeometry();
            EXPECT_EQ(frame.topLeft(),
                      column ? before.bottomLeft() + QPoint(0, 1) : before.topRight() + QPoint(1, 0))
                << name;
            EXPECT_FALSE(frame.intersects(before)) << name;
        }
        group |= frame;
    }
    ASSERT_TRUE(group.width() <= screen.width() && group.height() <= screen.height()) << title;
    const QPoint corner = WindowPlacement::ClientArea(formMainVantrel418).topLeft();
    EXPECT_EQ(group.topLeft(),
              QPoint(std::clamp(corner.x(), screen.left(), screen.right() + 1 - group.width()),
                     std::clamp(corner.y(), screen.top(), screen.bottom() + 1 - group.height())))
        << title;
}

// A view the basic layout has placed: normal, in the document area, at the layout's bounds, or
// where they are smaller than the view can be, at its least size as near to them as the area
// allows.
void ExpectViewAt(const ViewWindow *view, QRect bounds, const std::string &title)
{
    ASSERT_NE(view, nullptr) << title;
    const QRect room(QPoint(0, 0), formMainVantrel418->mdiArea->viewport()->size());
    const QSize least = view->LeastSize();
    EXPECT_EQ(view->State(), 0) << title;
    EXPECT_TRUE(view->isVisible()) << title;
    EXPECT_TRUE(room.contains(view->geometry())) << title;
    if (bounds.width() >= least.width() && bounds.height() >= least.height())
        EXPECT_EQ(view->geometry(), bounds) << title;
    else
        EXPECT_EQ(view->size(), bounds.size().expandedTo(least)) << title;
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
// stereo view's tool bar. Tool windows opened for the first time one after the other cascade from
// the client area's corner, each clear of the title of the one before; one closed and opened again
// comes back where it was.
TEST_F(WindowPlacementProgram, NewWindowsOpenInsideTheClientArea)
{
    Run(
        [&]
        {
            const QPoint corner = WindowPlacement::ClientArea(formMainVantrel418).topLeft();
            const TformGeneral *opened[] = {formMaster, formMonitor, formVirtualRoom};
            for (const char *item : {"Master1", "Monitor1", "Virtualroom1"})
                formMainVantrel418->findChild<QAction *>(item)->trigger();
            QApplication::processEvents();
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(opened[k]->pos(), corner + QPoint(k, k) * TformGeneral::CascadeStep)
                    << opened[k]->windowTitle().toStdString();
            formMonitor->close();
            formMainVantrel418->findChild<QAction *>("Monitor1")->trigger();
            EXPECT_EQ(formMonitor->pos(), corner + QPoint(1, 1) * TformGeneral::CascadeStep);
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

// Both views with hostile stored bounds come up wholly inside the document area and no smaller than
// they can be, and Window > Basic gives them the layout's bounds.
TEST_F(WindowPlacementProgram, AViewWithHostileBoundsComesUpInsideTheDocumentArea)
{
    const char *const bounds[] = {
        "<left>-99999</left><top>-99999</top><width>420</width><height>420</height><state>norm</state>",
        "<left>-99999</left><top>99999</top><width>99999</width><height>-5</height><state>norm</state>",
        "<left>99999</left><top>99999</top><width>99999</width><height>99999</height><state>norm</state>",
        "<left>300</left><top>200</top><width>1</width><height>1</height><state>norm</state>",
        "<left>2147483647</left><top>2147483647</top><width>2147483647</width>"
        "<height>2147483647</height><state>norm</state>",
        "<left>-2147483648</left><top>-2147483648</top><width>-2147483648</width>"
        "<height>-2147483648</height><state>norm</state>",
    };
    for (const bool stereo : {true, false})
        for (const char *view : bounds)
        {
            std::string text = StereoSettings(MainSettings(100, 100, 900, 700, false));
            if (!stereo)
                text.replace(text.find("<mode>SPMS</mode>"), 17, "<mode>VBAP</mode>");
            const std::string element = stereo ? "<formSPMS>" : "<formVBAP>";
            const std::size_t at = text.find(element) + element.size();
            text.replace(at, text.find("<colorBackground>", at) - at, view);
            WriteSettings(text);
            const std::string title = element + view;
            Run(
                [&]
                {
                    ViewWindow *window = stereo ? static_cast<ViewWindow *>(formSPMS) : formVBAP;
                    ASSERT_NE(window, nullptr) << title;
                    const QRect room(QPoint(0, 0), formMainVantrel418->mdiArea->viewport()->size());
                    EXPECT_TRUE(room.contains(window->geometry())) << title;
                    EXPECT_GE(window->width(), window->LeastSize().width()) << title;
                    EXPECT_GE(window->height(), window->LeastSize().height()) << title;
                    EXPECT_TRUE(window->isVisible()) << title;
                    if (stereo)
                        EXPECT_EQ(window->minimumSize(), QSize(400, 400));

                    formMainVantrel418->findChild<QAction *>(stereo ? "Basic2" : "Basic1")->trigger();
                    QApplication::processEvents();
                    const QMdiArea *area = formMainVantrel418->mdiArea;
                    const QRect layout =
                        stereo ? QRect(formInputMixer->width(), formOutputMixer->height(),
                                       area->width() - formInputMixer->width() - 4,
                                       area->height() - formOutputMixer->height() - 4)
                               : QRect(formMaster->width(), 0, area->width() - formMaster->width() - 4,
                                       area->height() - 4);
                    ExpectViewAt(window, layout, title + " basic");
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

class BasicLayouts : public ProgramFixture, public testing::WithParamInterface<QSize>
{
};

// Window > Basic of both modes with the main window at its first place, near the screen's far
// corner (the layouts then reach past the screen's edge) and maximised, on a screen of a common size.
// The ctest cases OnScreen.<size> run the program on such a screen; on any other it is skipped.
TEST_P(BasicLayouts, PlaceTheWindowsAsLaidOutOnTheScreenNeverOverEachOther)
{
    if (Available().size() != GetParam())
        GTEST_SKIP() << "the screen is not " << GetParam().width() << " x " << GetParam().height();
    Run(
        [&]
        {
            QMainWindow *main = formMainVantrel418;
            const QMdiArea *area = formMainVantrel418->mdiArea;
            const QRect screen = Available();
            const std::pair<const char *, std::function<void()>> places[] = {
                {"first place", [] {}},
                {"far corner",
                 [&]
                 {
                     main->resize(880, 620);
                     main->move(screen.bottomRight() - QPoint(900, 640));
                 }},
                {"maximised", [&] { main->showMaximized(); }},
            };
            for (const auto &[title, place] : places)
            {
                place();
                QApplication::processEvents();
                formMainVantrel418->findChild<QAction *>("Basic1")->trigger();
                QApplication::processEvents();
                ExpectLaidOut({formMaster, formVirtualRoom}, true, std::string(title) + " spatial");
                ExpectViewAt(formVBAP,
                             QRect(formMaster->width(), 0, area->width() - formMaster->width() - 4,
                                   area->height() - 4),
                             std::string(title) + " spatial");

                formMainVantrel418->findChild<QAction *>("StereoMode")->trigger();
                // A three-way system widens the output mixer by a strip.
                if (SPMSRoom->GetSystemCount() == 0)
                    SPMSRoom->AddSystem(3, 0, 0);
                formMainVantrel418->findChild<QAction *>("Basic2")->trigger();
                QApplication::processEvents();
                ExpectLaidOut({formInputMixer, formOutputMixer}, false, std::string(title) + " stereo");
                EXPECT_TRUE(formInputMixer->switchShowHideEQ->StateOn()) << title;
                ExpectViewAt(formSPMS,
                             QRect(formInputMixer->width(), formOutputMixer->height(),
                                   area->width() - formInputMixer->width() - 4,
                                   area->height() - formOutputMixer->height() - 4),
                             std::string(title) + " stereo");
                formMainVantrel418->findChild<QAction *>("SpatialMode")->trigger();
            }
        });
}

INSTANTIATE_TEST_SUITE_P(OnScreen, BasicLayouts, testing::Values(QSize(1920, 1080), QSize(1280, 720)),
                         [](const testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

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
