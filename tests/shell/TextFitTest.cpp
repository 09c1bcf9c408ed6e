// Every window of both modes, opened at its default size in the operator's font: the text of every
// visible label, caption, button and combo item fits its control, no caption runs into another
// caption or a control, none sits on a panel's frame lines, and no control sticks out of the
// panel that holds it (it would be cut). A window added or changed later is held to the same.
#include "automation/TformInsertStillness.h"
#include "automation/TformRecord.h"
#include "automation/TformSyncSetup.h"
#include "motion/TformJoystickOptions.h"
#include "processing/TSPMSLoudspeakerSystem.h"
#include "processing/TSPMSRoom.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSystemConfig.h"
#include "scene/TformCalibration.h"
#include "scene/TformLSSetup.h"
#include "shell/TformAbout.h"
#include "shell/TformGeneral.h"
#include "shell/TformMainVantrel418.h"
#include "shell/TformOptions.h"
#include "shell/TformStandAloneModes.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/shell/TextFit.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <QFont>
#include <string>
#include <vector>

namespace
{

// The font the program gets from the platform when none is set (fontconfig's "Sans Serif", 9 pt,
// which is DejaVu Sans), which is a size larger than the tests' own font.
class OperatorFont
{
public:
    OperatorFont() : saved(QApplication::font()) { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9)); }
    ~OperatorFont() { QApplication::setFont(saved); }

private:
    QFont saved;
};

using TextFitProgram = ProgramFixture;

// The modal dialogs of the settings menu, shown without their own event loop.
std::vector<QWidget *> Dialogs()
{
    return {formLSSetup, formCalibration, formJoystickOptions, formSyncSetup, formOptions, formStandAloneModes,
            formAbout};
}

void CheckShown(const std::vector<QWidget *> &windows, std::vector<std::string> &findings)
{
    for (QWidget *window : windows)
    {
        if (window == nullptr)
            continue;
        const bool wasVisible = window->isVisible();
        window->show();
        QApplication::processEvents();
        for (std::string &finding : TextFit::Check(window))
            findings.push_back(std::move(finding));
        if (!wasVisible)
            window->hide();
    }
}

std::vector<QWidget *> ToolWindows()
{
    std::vector<QWidget *> windows;
    for (TformGeneral *tool : AllToolWindows())
        windows.push_back(tool);
    return windows;
}

TEST_F(TextFitProgram, EveryCaptionOfEveryWindowOfBothModesIsReadable)
{
    OperatorFont font;
    std::vector<std::string> findings;
    int windowsChecked = 0;
    EXPECT_EQ(Run(
                  [&]
                  {
                      // Spatial mode: the tool windows, the view, the dialogs, the insert dialog.
                      std::vector<QWidget *> spatial = ToolWindows();
                      spatial.push_back(formMainVantrel418);
                      for (QWidget *dialog : Dialogs())
                          spatial.push_back(dialog);
                      TformInsertStillness insert(formRecord, formRecord->Sequence());
                      spatial.push_back(&insert);
                      CheckShown(spatial, findings);
                      windowsChecked += static_cast<int>(spatial.size());

                      // Stereo mode with one system of each kind: the mixers' strips and the
                      // three kinds of system editor.
                      formMainVantrel418->SetStereoMode(false);
                      ASSERT_NE(SPMSRoom, nullptr);
                      for (int ways : {3, 2, 1})
                          SPMSRoom->AddSystem(ways, 0, 0);
                      // A name longer than a mixer strip.
                      SPMSRoom->GetSystem(0)->SetName("Left main loudspeakers");
                      formOutputMixer->RefreshStrips();
                      std::vector<QWidget *> stereo = ToolWindows();
                      stereo.push_back(formMainVantrel418);
                      for (int i = 0; i < 3; ++i)
                          stereo.push_back(SPMSRoom->GetSystemEditor(i));
                      CheckShown(stereo, findings);
                      windowsChecked += static_cast<int>(stereo.size());
                      // The output mixer at its narrowest with a link switch: two strips.
                      SPMSRoom->RemoveSystem(2);
                      formOutputMixer->RefreshStrips();
                      CheckShown({formOutputMixer}, findings);
                  }),
              0);
    EXPECT_GT(windowsChecked, 30);
    std::string all;
    for (const std::string &finding : findings)
        all += finding + "\n";
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:\n" << all;
}

TEST(TextFit, FindsCutCaptionsOverlapsHiddenCaptionsAndCutControls)
{
    QWidget window;
    window.resize(300, 200);
    const auto label = [&](const QString &text, QRect bounds)
    {
        auto *caption = new QLabel(text, &window);
        caption->setGeometry(bounds);
        return caption;
    };
    label("Fits", QRect(10, 10, 60, 16));
    auto *combo = new QComboBox(&window);
    combo->setGeometry(10, 40, 200, 22);
    combo->addItems({"Brick", "Wood"});
    EXPECT_TRUE(TextFit::Check(&window).empty());

    label("A caption far too long", QRect(10, 70, 40, 16));
    label("Left", QRect(100, 100, 40, 16));
    label("Right", QRect(100, 100, 40, 16));
    auto *control = new TQORSwitch(&window);
    control->setGeometry(200, 120, 40, 20);
    label("Hidden", QRect(200, 120, 60, 20));
    combo->addItem("A material with a very long name indeed");
    auto *button = new QPushButton("Apply", &window);
    button->setGeometry(270, 170, 60, 24); // past the window's right edge
    const std::vector<std::string> findings = TextFit::Check(&window);
    const auto found = [&](const std::string &part)
    {
        return std::any_of(findings.begin(), findings.end(),
                           [&](const std::string &finding) { return finding.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(found("\"A caption far too long\" needs"));
    EXPECT_TRUE(found("\"Right\" runs into QLabel \"Left\""));
    EXPECT_TRUE(found("\"Hidden\" lies under TQORSwitch"));
    EXPECT_TRUE(found("item \"A material with a very long name indeed\""));
    EXPECT_TRUE(found("QPushButton 60x24@270,170 sticks out"));
    EXPECT_EQ(findings.size(), 5U);
}

} // namespace
