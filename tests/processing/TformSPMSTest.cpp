// The stereo view window in the main window: its tool bar, pop-up menu, the main window's system
// items, double clicks, the presets, and the state a connect pushes into a fresh unit.

#include "processing/InputMixer.h"
#include "processing/TSPMSActiveArea.h"
#include "processing/TSPMSConnectionPort.h"
#include "processing/TSPMSSettings.h"
#include "processing/TformInputMixer.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSPMS.h"
#include "processing/TformSystemConfig.h"
#include "processing/TframeGraphicEQ.h"
#include "processing/TframeMixer.h"
#include "shell/ProgramSessionUi.h"
#include "shell/TformMainVantrel418.h"
#include "shell/XmlDocument.h"
#include "tests/processing/StereoSetupFixture.h"
#include "tests/widgets/InputEvents.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>

namespace
{

using namespace InputEvents;

class TformSPMSTest : public StereoSetupFixture
{
protected:
    // The view and the mixers reach one another through globals, so each global is pointed at a
    // fixture member before the view is built. The MDI area is shown first, and the pending events
    // are run so that the view has been laid out before any test starts.
    TformSPMSTest()
    {
        // The view starts at the origin at 700 by 640 with window state 0. The closing test
        // resizes it to 500 wide and checks that the width and the state come back to these
        // fields.
        settings.left = 0;
        settings.top = 0;
        settings.width = 700;
        settings.height = 640;
        settings.windowState = 0;
        settingsSPMS = &settings;
        formMainVantrel418 = &main;
        formInputMixer = inputMixer;
        formOutputMixer = outputMixer;
        // The main window gives its system items; its first show would start the whole program.
        area.resize(1000, 800);
        area.show();
        view = new TformSPMS(&area);
        formSPMS = view;
        QApplication::processEvents();
    }
    // The view is deleted while the mixers, the room and the globals it uses still exist. The
    // mixer globals are cleared before their forms are deleted, and the globals are cleared in the
    // reverse order of the constructor.
    ~TformSPMSTest() override
    {
        delete view;
        formInputMixer = nullptr;
        formOutputMixer = nullptr;
        delete inputMixer;
        delete outputMixer;
        room.reset();
        formMainVantrel418 = nullptr;
        settingsSPMS = nullptr;
    }

    QWidget *Canvas() const { return view->Canvas(); }
    // There is no range check: k must be below the size of main.systemItems.
    QAction *SystemItem(int k) const { return main.systemItems[static_cast<std::size_t>(k)]; }

    TSPMSSettings settings;
    TformMainVantrel418 main;
    QMdiArea area;
    // Both mixers are children of main, which is declared above them and so exists when they are
    // made. The destructor deletes them before main is destroyed, and a deleted Qt child leaves
    // its parent, so main never deletes them a second time.
    TformInputMixer *inputMixer = new TformInputMixer(&main);
    TformOutputMixer *outputMixer = new TformOutputMixer(&main);
    TformSPMS *view = nullptr;
};

// The 3-way and then the 2-way use five ways, so only the 1-way button stays enabled.
TEST_F(TformSPMSTest, ToolButtonsPopUpItemsAndSystemItemsFollowTheSystems)
{
    EXPECT_EQ(room->GetCanvas(), Canvas());
    view->tbS3->trigger();
    view->tbS2->trigger();
    EXPECT_EQ(room->GetSystemCount(), 2);
    EXPECT_TRUE(view->tbS1->isEnabled());
    EXPECT_FALSE(view->tbS2->isEnabled());
    EXPECT_FALSE(view->tbS3->isEnabled());
    // The point (5.8, 1.2) in room coordinates is on no system. The menu there offers only the
    // 1-way insert and New1, and no delete.
    view->PopupMenuPopup(Pixel(5.8f, 1.2f));
    EXPECT_TRUE(view->Insert1->isVisible());
    EXPECT_FALSE(view->Insert2->isVisible());
    EXPECT_FALSE(view->Delete->isVisible());
    EXPECT_TRUE(view->New1->isVisible());
    view->PopupMenu->hide();
    // On the 2-way system: its settings, delete, no copy (one way is free), a complement.
    const TSPMSSystemData &two = System(1).Data();
    view->PopupMenuPopup(Pixel(two.lsX, two.lsY));
    EXPECT_TRUE(view->Settings->isVisible());
    EXPECT_TRUE(view->Delete->isVisible());
    EXPECT_FALSE(view->Copy->isVisible());
    EXPECT_TRUE(view->Complementary->isVisible());
    view->PopupMenu->hide();
    // The complement brings the count to three and disables even the 1-way button.
    view->Complementary->trigger();
    EXPECT_EQ(room->GetSystemCount(), 3);
    EXPECT_FALSE(view->tbS1->isEnabled());

    // Item k shows from k systems on, with the system's name.
    EXPECT_TRUE(SystemItem(0)->isVisible());
    EXPECT_TRUE(SystemItem(2)->isVisible());
    EXPECT_FALSE(SystemItem(3)->isVisible());
    EXPECT_EQ(SystemItem(2)->text(), "comp 2-way");
    room->GetSystemEditor(0)->eName->setText("Left & right");
    // A single ampersand in a QAction's text marks a mnemonic, so the item shows it doubled.
    EXPECT_EQ(SystemItem(0)->text(), "Left && right");
    SystemItem(1)->trigger();
    EXPECT_TRUE(room->GetSystemEditor(1)->isVisible());

    // ToolButton3 removes every system. All items hide and the tool buttons are enabled again.
    view->ToolButton3->trigger();
    EXPECT_EQ(room->GetSystemCount(), 0);
    EXPECT_FALSE(SystemItem(0)->isVisible());
    EXPECT_TRUE(view->tbS3->isEnabled());
}

// d is a reference into the system's data, so after the drag below it reads the moved position.
TEST_F(TformSPMSTest, DoubleClicksOpenTheMixersAndTheEditorsWithoutStartingAWire)
{
    view->tbS2->trigger();
    const TSPMSLoudspeakerSystem &system = System(0);
    const TSPMSSystemData &d = system.Data();
    const float quarter = system.FilterHeight() / 4.0f;
    // A point a quarter of the filter height past fY opens the output mixer with one strip, one
    // for each system. A point a quarter before fY opens the system editor instead.
    DoubleClick(Canvas(), Pixel(d.fX, d.fY + quarter));
    EXPECT_TRUE(outputMixer->isVisible());
    EXPECT_EQ(outputMixer->StripCount(), 1);
    DoubleClick(Canvas(), Pixel(d.fX, d.fY - quarter));
    EXPECT_TRUE(room->GetSystemEditor(0)->isVisible());
    DoubleClick(Canvas(), Pixel(room->MixerIcon(0)->X(), room->MixerIcon(0)->Y()));
    EXPECT_TRUE(inputMixer->isVisible());
    // A double click on a connector starts no wire.
    DoubleClick(Canvas(), PixelOf(*system.InputPort()));
    EXPECT_EQ(room->DraggedConnector(), nullptr);

    // Pressing and dragging moves the system; the pointer shows the hand over it.
    const QPoint speaker = Pixel(d.lsX, d.lsY);
    Move(Canvas(), speaker, Qt::NoButton);
    EXPECT_EQ(Canvas()->cursor().shape(), Qt::PointingHandCursor);
    Press(Canvas(), speaker);
    Move(Canvas(), speaker + QPoint(40, 0));
    Release(Canvas(), speaker + QPoint(40, 0));
    // The drag was 40 pixels, and the speaker's new x, turned back into pixels, must land within 1
    // pixel of that.
    EXPECT_NEAR(room->ToPixelX(d.lsX), speaker.x() + 40, 1);
    // (5.9, 0.1) is away from every system, so the hand cursor must go.
    Move(Canvas(), Pixel(5.9f, 0.1f), Qt::NoButton);
    EXPECT_NE(Canvas()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(TformSPMSTest, ClosingTheViewMinimisesItAndItsStateGoesBackToTheSettings)
{
    // A close only minimises the view. showNormal restores it, so window state 0 is stored.
    view->close();
    EXPECT_TRUE(view->isMinimized());
    view->showNormal();
    view->setGeometry(10, 20, 500, 450);
    // The fourth colour is the one checked later as colorLineActive.
    room->SetColors(1, 2, 3, 4);
    delete view;
    // The view is cleared so that the fixture destructor's delete does nothing.
    view = nullptr;
    EXPECT_EQ(formSPMS, nullptr);
    EXPECT_EQ(settings.windowState, 0);
    EXPECT_EQ(settings.width, 500);
    EXPECT_EQ(settings.colorLineActive, 4);
    EXPECT_EQ(room->GetCanvas(), nullptr);
}

TEST_F(TformSPMSTest, APresetHoldsTheSetupAndTheInputMixerAndADamagedOneChangesNothing)
{
    view->tbS3->trigger();
    System(0).SetOutput(2, 4);
    inputMixer->frameGraphicEQ2->sliders[7]->SetPosition(60);
    inputMixer->dMix->SetPosition(10);
    XmlDocument presets;
    XmlElement preset = presets.CreateRoot("presets").Add("preset");
    // The preset holds a 3-way with way 2 on output 4, slider 7 of the second equaliser at 60, and
    // dMix at 10.
    TformSPMS::WritePreset(preset);

    view->ToolButton3->trigger();
    view->tbS1->trigger();
    inputMixer->dMix->SetPosition(90);
    // Reading the preset replaces the 1-way and dMix at 90 with the stored state.
    TformSPMS::ReadPreset(preset);
    EXPECT_EQ(room->GetSystemCount(), 1);
    EXPECT_EQ(System(0).GetNumberOfDrivers(), 3);
    EXPECT_EQ(System(0).Data().outputs[2], 4);
    EXPECT_EQ(inputMixer->frameGraphicEQ2->sliders[7]->Position(), 60);
    EXPECT_EQ(inputMixer->dMix->Position(), 10);

    // Each copy of the preset lacks one child: the first system or the mix. Reading it must throw
    // an XmlError that names the missing key. It must also leave the room empty and dMix at 90, so
    // nothing of a rejected preset is applied.
    for (const char *key : {"speaker0", "dMix"})
    {
        SCOPED_TRACE(key);
        XmlDocument damaged;
        XmlElement copy = damaged.CreateRoot("preset");
        for (const XmlElement &child : preset.Children())
            if (child.Name() != key)
                copy.AddCopy(child);
        view->ToolButton3->trigger();
        inputMixer->dMix->SetPosition(90);
        try
        {
            TformSPMS::ReadPreset(copy);
            ADD_FAILURE() << "the damaged preset was taken";
        }
        catch (const XmlError &error)
        {
            EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
        }
        EXPECT_EQ(room->GetSystemCount(), 0);
        EXPECT_EQ(inputMixer->dMix->Position(), 90);
    }
}

TEST_F(TformSPMSTest, AConnectPushesTheWholeStereoStateIntoAFreshUnit)
{
    // Everything set while a unit listens, from the push of its own connect on...
    Connect();
    // live keeps the first unit after unit is replaced by the second Start.
    std::shared_ptr<SimulatedUnit> live = unit;
    ProgramSessionUi session;
    // The push that follows the first connect; every change after it must also reach the unit.
    session.SendFullState(false);
    view->tbS3->trigger();
    view->tbS2->trigger();
    TSPMSLoudspeakerSystem &three = System(0);
    TSPMSLoudspeakerSystem &two = System(1);
    three.SetInput(1);
    two.SetInput(2);
    three.SetOutput(0, 1);
    three.SetOutput(1, 2);
    three.SetOutput(2, 3);
    two.SetOutput(0, 5);
    two.SetOutput(1, 6);
    three.SetFilterType(0);
    three.SetLength(201);
    three.SetFreq2(400.0f);
    two.SetOrder(1, true);
    two.SetPhaseInvert(1, true);
    two.SetEqType(0, 1, 2);
    two.SetEqGain(0, 1, -6.0f);
    three.SetMute(false);
    three.SetLevel(-20.0f);
    two.SetDelay(0.003f);
    three.SetSmallDelay(2, 0.0005f);
    inputMixer->frameMixer1->sliderGain->SetPosition(-60);
    inputMixer->frameMixer1->switchMute->SetStateOn(true);
    inputMixer->frameMixer2->kDelay->SetValue(7.25f);
    inputMixer->dMix->SetPosition(25);
    inputMixer->frameGraphicEQ1->sliders[10]->SetPosition(45);
    inputMixer->frameGraphicEQ3->dBW->SetPosition(1);
    inputMixer->frameGraphicEQ3->switchStart->SetStateOn(true);
    // The snapshot is taken after every edit, to be compared with what a push alone produces.
    std::map<std::uint32_t, std::uint32_t> expected = live->Memory();
    const int outputMutes = live->OutputMuteMask();
    const int inputMutes = live->InputMuteMask();

    // ...and then pushed into a unit that has heard nothing.
    USBConnection::FreeInstance();
    Start();
    Connect();
    session.SendFullState(false);
    std::map<std::uint32_t, std::uint32_t> pushed = unit->Memory();
    // Word 0x33 is left out on both sides before the maps are compared.
    expected.erase(0x33);
    pushed.erase(0x33);
    // The sizes are checked first, so that an extra word on the fresh unit also fails.
    EXPECT_EQ(pushed.size(), expected.size());
    for (const auto &[address, word] : expected)
        EXPECT_EQ(pushed[address], word) << std::hex << address;
    EXPECT_EQ(unit->OutputMuteMask(), outputMutes);
    EXPECT_EQ(unit->InputMuteMask(), inputMutes);
    // Outputs 1 to 3 belong to the three-way and must match the live unit. Outputs 4 to 6 must
    // read 0 on the fresh unit.
    for (int o = 1; o <= 6; ++o)
        EXPECT_EQ(unit->OutputVolume(o), o <= 3 ? live->OutputVolume(o) : 0) << o;
}

} // namespace
