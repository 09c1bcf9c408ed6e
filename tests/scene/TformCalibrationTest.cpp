// The calibration dialog with the master window and the loudspeaker setup as the program has them:
// buttons and slider clicked, the unit's decoded writes checked.

#include "scene/TCalibrationRoom.h"
#include "tests/scene/SetupDialogFixture.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace
{

// Before each test the dialog is shown over a Fixed setup with two loudspeakers withdrawn, and
// Clear discards what applying the setup sent, so the tests see only the calibration's own writes.
class TformCalibrationTest : public SetupDialogFixture
{
protected:
    void SetUp() override
    {
        ConnectSpatial();
        // A Fixed setup of four loudspeakers: outputs 1 ahead-right, 3 behind-right, 4 behind-left,
        // 6 ahead-left of a listener at (3, 3) facing +y.
        TRealRoom &room = Room();
        room.SetSetupType(TRealRoom::Fixed);
        // Indices 1 and 4, at (3, 5) and (3, 1), are withdrawn below, leaving outputs 1, 3, 4 and
        // 6 and a count of 4.
        const std::pair<float, float> places[] = {{4, 4}, {3, 5}, {4, 2}, {2, 2}, {3, 1}, {2, 4}};
        for (int k = 0; k < 6; ++k)
            room.loudspeakers[k]->Set(places[k].first, places[k].second);
        room.sweetSpot->Set(3, 3);
        ASSERT_TRUE(room.Withdraw(1));
        ASSERT_TRUE(room.Withdraw(4));
        dialog->ApplySetup();
        calibration->show();
        Clear();
    }

    QSlider *Slider() const { return calibration->slider; }
};

TEST_F(TformCalibrationTest, TheDialogStepsThroughTheSetupAndSetsLevelsOnTheMasterFaders)
{
    EXPECT_TRUE(master->gangBusy) << "held while the dialog is shown";
    EXPECT_FALSE(calibration->bNext->isEnabled());
    EXPECT_FALSE(Slider()->isEnabled());
    EXPECT_EQ(calibration->GetRoom()->Count(), 4);

    QTest::mouseClick(calibration->bStart, Qt::LeftButton);
    EXPECT_EQ(calibration->bStart->text(), "Stop");
    // Starting mutes all six outputs (0x3F) and both inputs (0x3).
    EXPECT_EQ(unit->OutputMuteMask(), 0x3F);
    EXPECT_EQ(unit->InputMuteMask(), 0x3);
    ASSERT_TRUE(calibration->bNext->isEnabled());

    // Clockwise from the largest angle about the listener: ahead-left (6), ahead-right (1),
    // behind-right (3), behind-left (4), and round again.
    for (int output : {6, 1, 3, 4, 6})
    {
        QTest::mouseClick(calibration->bNext, Qt::LeftButton);
        EXPECT_EQ(calibration->label->text(), QString("out %1").arg(output));
        EXPECT_EQ(unit->OutputMuteMask(), 0x3F & ~(1 << (output - 1)));
        EXPECT_EQ(Slider()->value(), -master->sliders[output - 1]->Position());
    }

    // The master's gang is on, but the calibration moves one fader alone.
    master->switchLink->SetStateOn(true);
    Clear();
    Slider()->setFocus();
    // Sixty presses move output 6 from −720 to −660, while output 1, linked in the master, stays
    // at −720; each volume word sent names output 6.
    for (int k = 0; k < 60; ++k)
        QTest::keyClick(Slider(), Qt::Key_Up);
    EXPECT_EQ(master->sliders[5]->Position(), -660);
    EXPECT_EQ(unit->OutputVolume(6), INOUT::TOutput::VolumeWord(-660));
    EXPECT_EQ(master->sliders[0]->Position(), -720);
    for (const ControlWord &word : Controls())
    {
        if (word.kind == ControlWord::Volume)
        {
            EXPECT_EQ(word.output, 6);
        }
    }

    // Reset returns the slider to 720 and the fader to −720.
    QTest::mouseClick(calibration->bReset, Qt::LeftButton);
    EXPECT_EQ(Slider()->value(), 720);
    EXPECT_EQ(master->sliders[5]->Position(), -720);
}

TEST_F(TformCalibrationTest, ClosingWhileRunningStopsAndReleasesTheGang)
{
    QTest::mouseClick(calibration->bStart, Qt::LeftButton);
    QTest::mouseClick(calibration->bNext, Qt::LeftButton);
    Clear();
    QTest::keyClick(calibration.get(), Qt::Key_Escape);
    EXPECT_FALSE(calibration->isVisible());
    EXPECT_FALSE(calibration->GetRoom()->IsRunning());
    EXPECT_FALSE(master->gangBusy);
    ASSERT_FALSE(TaskWords().empty());
    // Closing clears bit 0x20 of the last task word and unmutes the inputs; 0x12 is bits 1 and 4,
    // outputs 2 and 5.
    EXPECT_EQ(TaskWords().back() & 0x20, 0);
    EXPECT_EQ(unit->InputMuteMask(), 0);
    EXPECT_EQ(unit->OutputMuteMask(), 0x12) << "only the withdrawn outputs stay muted";

    // Shown again, the dialog starts idle.
    calibration->show();
    EXPECT_EQ(calibration->bStart->text(), "Start");
    EXPECT_TRUE(calibration->label->text().isEmpty());
    QTest::mouseClick(calibration->bClose, Qt::LeftButton);
    EXPECT_FALSE(master->gangBusy);
}

TEST_F(TformCalibrationTest, StopByButtonAndNextBeforeAnySetup)
{
    QTest::mouseClick(calibration->bStart, Qt::LeftButton);
    // A second press on Start stops and leaves only the withdrawn outputs muted.
    QTest::mouseClick(calibration->bStart, Qt::LeftButton);
    EXPECT_EQ(calibration->bStart->text(), "Start");
    EXPECT_FALSE(calibration->bNext->isEnabled());
    EXPECT_FALSE(Slider()->isEnabled());
    EXPECT_EQ(unit->OutputMuteMask(), 0x12);

    // A dialog never given a setup: Next finds no loudspeaker, so the label stays empty and the
    // slider stays off.
    TformCalibration fresh(nullptr);
    fresh.show();
    QTest::mouseClick(fresh.bStart, Qt::LeftButton);
    QTest::mouseClick(fresh.bNext, Qt::LeftButton);
    EXPECT_TRUE(fresh.label->text().isEmpty());
    EXPECT_FALSE(fresh.slider->isEnabled());
    fresh.close();
}

} // namespace
