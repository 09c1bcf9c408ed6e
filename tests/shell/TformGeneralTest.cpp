/*
 * Tests the shared tool-window behaviour of TformGeneral through a small subclass. The behaviours
 * covered are the caption blink after ShowAndFlash, remembered visibility across close and mode
 * switches, folding by double click on the title, hiding while the owner is minimised, and saving
 * and loading the window state as XML. TformTool fixes its panel sizes so that heights can be
 * checked as plain numbers. It also adds one key of its own, which shows where a subclass's state
 * lands among the base keys. The tests call the timer slot and other slots directly, so they need
 * no waiting.
 */
#include "shell/TformGeneral.h"
#include "shell/XmlDocument.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// A tool window 200 pixels wide with a main panel 100 pixels high and a window-state key of its own.
class TformTool : public TformGeneral
{
public:
    explicit TformTool(QWidget *owner = nullptr) : TformGeneral(owner, "Tool")
    {
        // The tests expect a height of 21 when folded and 121 when unfolded, which is the title
        // row alone and then the title row plus this 100-pixel main panel.
        panelHeights = {TitleHeight, 100};
        panelWidths = {200};
        setFixedWidth(200);
        UpdateHeight();
    }
    // Called last in the constructor, after both size lists are set, so the first height already
    // comes from these panels.
    void UpdateHeight() override { FitHeightToPanels(); }
    void LoadWindowState(const XmlElement &element) override
    {
        TformGeneral::LoadWindowState(element);
        // Read after the base keys, matching the order in which SaveWindowState writes them.
        plot = element.ReadYesNo("plot");
    }
    void SaveWindowState(XmlElement element) override
    {
        TformGeneral::SaveWindowState(element);
        // Appended after the base keys, so "plot" is always the last child, as the saved-names
        // check expects.
        element.AddYesNo("plot", plot);
    }

    bool plot = true;
};

class ToolWindow : public testing::Test
{
protected:
    TformTool window;
};

TEST_F(ToolWindow, BlinkShowsWhiteAndBlackThreeTimesThenTheRestingCaption)
{
    window.ShowAndFlash();
    // Six ticks are three white and black pairs. The seventh tick restores the resting colour and
    // stops the timer, so the loop collects exactly seven colours.
    EXPECT_EQ(window.blinkCount, 6);
    EXPECT_TRUE(window.timer->isActive());
    std::vector<QColor> colours;
    while (window.timer->isActive())
    {
        window.timerTimer();
        colours.push_back(window.label->palette().color(QPalette::WindowText));
    }
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const std::vector<QColor> expected = {
        white, black, white, black, white, black, TformGeneral::TitleColour};
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(window.timer->interval(), 300);
}

TEST_F(ToolWindow, RememberedVisibilityFollowsShowCloseAndModeSwitches)
{
    window.show();
    EXPECT_TRUE(window.rememberedVisible);
    window.HideRemembering();
    EXPECT_FALSE(window.isVisible());
    window.ShowIfRemembered();
    EXPECT_TRUE(window.isVisible());

    // Closing with the button clears rememberedVisible, which HideRemembering does not, so a later
    // mode switch leaves the window closed.
    QTest::mouseClick(window.buttonClose, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.rememberedVisible);
    window.HideRemembering();
    window.ShowIfRemembered();
    EXPECT_FALSE(window.isVisible()) << "closed windows stay closed across a mode switch";
}

TEST_F(ToolWindow, DoubleClickOnTheTitleFoldsOnlyWithAnEnabledSwitch)
{
    window.show();
    const QPoint place = window.pos();
    // A press, release and double click at one point must not move the window, so the title's drag
    // handling moves only on real motion.
    QTest::mouseDClick(window.panelTitle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.pos(), place) << "a double click is no drag";
    EXPECT_FALSE(window.switchShowHide->StateOn());
    EXPECT_TRUE(window.panelMain->isHidden());
    EXPECT_EQ(window.height(), 21);
    // The caption label passes a double click on to the same fold toggle as the title panel.
    QTest::mouseDClick(window.label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(window.switchShowHide->StateOn());
    EXPECT_EQ(window.height(), 121);

    // With the switch disabled, a double click neither folds the window nor changes its height.
    window.switchShowHide->setEnabled(false);
    QTest::mouseDClick(window.panelTitle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window.switchShowHide->StateOn());
    EXPECT_EQ(window.height(), 121);
}

// Tool windows hide while their owner (the main window) is minimised and come back with it as
// they were: a window the operator had closed stays closed, and what is remembered for the mode
// switches and the settings does not change.
TEST(ToolWindowOwner, HidesWhileTheOwnerIsMinimisedAndComesBackAsItWas)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    TformTool shown(&owner);
    TformTool folded(&owner);
    TformTool closed(&owner);
    shown.ShowAndFlash();
    folded.ShowAndFlash();
    folded.switchShowHide->SetStateOn(false);
    closed.ShowAndFlash();
    closed.close();
    const QPoint place = shown.pos();

    // Running two rounds shows that restoring the owner leaves every window ready to hide and
    // return again.
    for (int round = 0; round < 2; ++round)
    {
        owner.showMinimized();
        QApplication::processEvents();
        for (const TformTool *tool : {&shown, &folded, &closed})
            EXPECT_FALSE(tool->isVisible()) << round;
        EXPECT_TRUE(shown.rememberedVisible);
        EXPECT_FALSE(closed.rememberedVisible);

        owner.showNormal();
        QApplication::processEvents();
        EXPECT_TRUE(shown.isVisible()) << round;
        EXPECT_FALSE(shown.isMinimized()) << round;
        EXPECT_EQ(shown.pos(), place) << round;
        EXPECT_TRUE(folded.isVisible()) << round;
        EXPECT_FALSE(folded.switchShowHide->StateOn()) << round;
        EXPECT_FALSE(closed.isVisible()) << round;
        EXPECT_FALSE(closed.rememberedVisible) << round;
    }

    // Hidden for a mode switch while minimised, a window is remembered as shown.
    owner.showMinimized();
    // Hidden for a mode switch while the owner is minimised, the window must not reappear when the
    // owner is restored, though it stays remembered as shown.
    shown.HideRemembering();
    owner.showNormal();
    EXPECT_FALSE(shown.isVisible());
    EXPECT_TRUE(shown.rememberedVisible);
}

TEST_F(ToolWindow, AFoldedWindowIsStoredFoldedAndComesBackFolded)
{
    window.move(40, 50);
    // Folded before saving, so panelMain is written as "no". The window was never shown, so
    // "visible" is also "no".
    window.switchShowHide->SetStateOn(false);
    XmlDocument document;
    XmlElement element = document.CreateRoot("formTool");
    window.SaveWindowState(element);
    std::vector<std::string> names;
    for (const XmlElement &child : element.Children())
        names.push_back(child.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"left", "top", "panelMain", "visible", "plot"}));
    EXPECT_EQ(element.ReadText("panelMain"), "no");
    EXPECT_EQ(element.ReadText("visible"), "no");

    TformTool other;
    other.LoadWindowState(element);
    EXPECT_EQ(other.pos(), QPoint(40, 50));
    EXPECT_FALSE(other.switchShowHide->StateOn());
    EXPECT_TRUE(other.panelMain->isHidden());
    EXPECT_EQ(other.height(), 21);
    EXPECT_FALSE(other.isVisible()) << "the window state does not show the window";
}

TEST_F(ToolWindow, AWindowStateWithAMissingOrMalformedKeyFails)
{
    // Each text breaks one key: the first lacks panelMain, the second has a non-integer left of
    // 1.5, and the third lacks visible.
    for (const char *text : {"<w><left>1</left><top>2</top><visible>yes</visible><plot>no</plot></w>",
                             "<w><panelMain>yes</panelMain><left>1.5</left><top>2</top><visible>yes</visible>"
                             "<plot>no</plot></w>",
                             "<w><panelMain>yes</panelMain><left>1</left><top>2</top><plot>no</plot></w>"})
    {
        XmlDocument document;
        ASSERT_TRUE(document.LoadText(text));
        EXPECT_THROW(window.LoadWindowState(document.Root()), XmlError) << text;
    }
    // A capitalised "Yes" does not throw, but it reads as false for both keys.
    XmlDocument capital;
    ASSERT_TRUE(capital.LoadText(
        "<w><panelMain>Yes</panelMain><left>1</left><top>2</top><visible>Yes</visible><plot>no</plot></w>"));
    window.LoadWindowState(capital.Root());
    EXPECT_FALSE(window.switchShowHide->StateOn()) << "only \"yes\" unfolds";
    EXPECT_FALSE(window.rememberedVisible);
}

} // namespace
