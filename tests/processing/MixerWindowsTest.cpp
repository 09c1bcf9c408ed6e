// The input mixer with its graphic equalisers and the output mixer, driven with real input
// events; the unit checked where the window's change must reach it.

#include "processing/GraphicEqualizer.h"
#include "processing/InputMixer.h"
#include "processing/TformInputMixer.h"
#include "processing/TformOutputMixer.h"
#include "processing/TframeGraphicEQ.h"
#include "processing/TframeMixer.h"
#include "shell/TGlobalSettings.h"
#include "shell/XmlDocument.h"
#include "tests/processing/StereoSetupFixture.h"
#include "tests/widgets/InputEvents.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORMeter.h"
#include "widgets/TQORMeterScale.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <QTest>
#include <cmath>

namespace
{

using namespace InputEvents;

// Flips the switch with a real mouse press at its centre, so the switch's own handling runs.
void Toggle(TQORSwitch *control)
{
    Press(control, QPoint(control->width() / 2, control->height() / 2));
}

class TformInputMixerTest : public StereoSetupFixture
{
protected:
    TformInputMixerTest()
    {
        // The window reaches the settings and itself through these globals, so they are cleared in
        // the destructor before the members they point to are destroyed.
        settingsGlobal = &global;
        formInputMixer = &window;
        window.ApplySkin();
    }
    ~TformInputMixerTest() override
    {
        formInputMixer = nullptr;
        settingsGlobal = nullptr;
    }

    TGlobalSettings global;
    TformInputMixer window{nullptr};
};

TEST_F(TformInputMixerTest, StripsAndTheBalanceReachTheInputStage)
{
    Connect();
    window.frameMixer2->sliderGain->SetPosition(0);
    // Strip 2 is the mix. At 0 dB gain and the balance at its initial middle position, each mix
    // word is half of unity.
    EXPECT_EQ(Memory(0x805), 1048576);
    EXPECT_EQ(Memory(0x806), 1048576);
    // One wheel notch moves the balance from 50 to 51, and the ratio 1 - 51/100 = 0.49 goes to
    // 0x805.
    Wheel(window.dMix, 120);
    EXPECT_EQ(window.dMix->Position(), 51);
    EXPECT_EQ(Memory(0x805), static_cast<int>(std::trunc(2097152.0 * (1.0 - 0.51f))));
    window.frameMixer1->sliderGain->SetPosition(120);
    EXPECT_EQ(Memory(0x801), 8348912);
    // Strip 3 drives input 2. One notch raises its fader from -720 to -719 tenths of a dB, giving
    // 10^(-71.9/20) of unity.
    Wheel(window.frameMixer3->sliderGain, 120);
    EXPECT_EQ(Memory(0x803), static_cast<int>(std::trunc(std::pow(10.0, -0.1 * 0.05 * 719) * 2097152.0)));
    // The knob is in milliseconds: 300 ms at 48 kHz is 14400 samples.
    window.frameMixer3->kDelay->SetValue(300.0f);
    EXPECT_EQ(Memory(0x802), 14400);
}

TEST_F(TformInputMixerTest, MutingAnInputRestsItsMeter)
{
    window.meter1->SetValue(-20);
    // The first toggle unmutes input 1 and leaves the meter live; the second toggle mutes it.
    Toggle(window.frameMixer1->switchMute);
    EXPECT_TRUE(window.meter1->isEnabled());
    EXPECT_FALSE(window.GetInputMixer()->Mute1());
    window.meter1->SetValue(-20);
    Toggle(window.frameMixer1->switchMute);
    EXPECT_EQ(window.meter1->Value(), -63);
    EXPECT_FALSE(window.meter1->isEnabled());
    EXPECT_TRUE(window.GetInputMixer()->Mute1());
    // A muted input's meter ignores steps and stays at rest.
    window.meter1->StepIt(-10);
    EXPECT_EQ(window.meter1->Value(), -63);
    EXPECT_FALSE(window.frameMixer2->switchMute->isVisibleTo(&window)) << "the mix has no mute";
}

TEST_F(TformInputMixerTest, TheInputMetersHaveTheirDbScaleAndTheProgramMetersBallistics)
{
    EXPECT_EQ(window.meterScale->Labels(), (QStringList{"0", "-3", "-6", "-9", "-12", "-18", "-24", "-30", "-36",
                                                        "-42", "-48", "-54"}));
    // Between the two meters, over their full height, so that each label marks its segment.
    const QRect scale = window.meterScale->geometry();
    for (const TQORMeter *meter : {window.meter1, window.meter2})
    {
        EXPECT_EQ(meter->y(), scale.y());
        EXPECT_EQ(meter->height(), scale.height());
        EXPECT_FALSE(meter->geometry().intersects(scale));
        // One segment for each of the twelve labels; the meter rises 4 steps at a time and falls 1
        // at a time.
        EXPECT_EQ(meter->NumberOfRectangles(), 12);
        EXPECT_EQ(meter->IncrementValue(), 4);
        EXPECT_EQ(meter->DecrementValue(), 1);
    }
    EXPECT_LT(window.meter1->x(), scale.x());
    EXPECT_GT(window.meter2->x(), scale.x());
}

TEST_F(TformInputMixerTest, DelaysReadAsDistancesAndTypedDistancesSetTheDelay)
{
    TframeMixer &strip = *window.frameMixer1;
    strip.kDelay->SetValue(20.0f);
    // Delays read as distances at 346.5 m/s: 20 ms becomes 6.93 m.
    EXPECT_EQ(strip.eDelay->text(), "6.93");
    Connect();
    // 3.465 m becomes 10 ms, which is 480 samples, and the read-out is rewritten with two decimals
    // as 3.47.
    strip.eDelay->setText("3.465");
    QTest::keyClick(strip.eDelay, Qt::Key_Return);
    EXPECT_NEAR(strip.kDelay->GetValue(), 10.0f, 0.006f);
    EXPECT_EQ(strip.eDelay->text(), "3.47");
    EXPECT_EQ(Memory(0x800), 480);
    strip.eDelay->setText("6.93");
    QTest::keyClick(strip.eDelay, Qt::Key_Enter);
    EXPECT_NEAR(strip.kDelay->GetValue(), 20.0f, 0.006f);
    EXPECT_EQ(Memory(0x800), 960);
    // Not a number: the delay stays and the read-out is written anew.
    strip.eDelay->setText("far");
    QTest::keyClick(strip.eDelay, Qt::Key_Return);
    EXPECT_NEAR(strip.kDelay->GetValue(), 20.0f, 0.006f);
    EXPECT_EQ(strip.eDelay->text(), "6.93");
    // In feet.
    global.distanceUnits = 1;
    window.UpdateDistanceUnits();
    EXPECT_EQ(strip.lDist->text(), "ft");
    // Feet are metres times 3.28.
    EXPECT_EQ(strip.eDelay->text(), QString::number(6.93f * 3.28f, 'f', 2));
}

TEST_F(TformInputMixerTest, SettingsAndWindowStateReadBackAsWritten)
{
    window.frameGraphicEQ1->sliders[4]->SetPosition(-35);
    window.frameGraphicEQ3->dBW->SetPosition(2);
    window.frameGraphicEQ2->sliderGain->SetPosition(12);
    window.frameMixer3->kDelay->SetValue(12.5f);
    window.frameMixer1->switchMute->SetStateOn(true);
    window.dMix->SetPosition(80);
    window.switchLink->SetStateOn(true);
    window.switchShowHideEQ->SetStateOn(true);
    XmlDocument document;
    XmlElement element = document.CreateRoot("formInputMixer");
    window.SaveSettings(element);
    window.SaveWindowState(element);
    const std::string text = document.ToText();
    EXPECT_NE(text.find("<eq>yes</eq>"), std::string::npos);
    // Window state stores the panel as yes, and the link switch in the on state as -1.
    EXPECT_NE(text.find("<switchLink>-1</switchLink>"), std::string::npos);

    TformInputMixer other(nullptr);
    other.LoadSettings(document.Root());
    other.LoadWindowState(document.Root());
    EXPECT_EQ(other.frameGraphicEQ1->sliders[4]->Position(), -35);
    EXPECT_EQ(other.frameGraphicEQ3->dBW->Position(), 2);
    EXPECT_FLOAT_EQ(other.frameMixer3->kDelay->GetValue(), 12.5f);
    EXPECT_TRUE(other.switchLink->StateOn());
    EXPECT_TRUE(other.panelEQ->isVisibleTo(&other));
    // A balance position of 80 gives a mix ratio of 1 - 80/100.
    EXPECT_FLOAT_EQ(other.GetInputMixer()->MixRatio(), 0.2f);
    XmlDocument again;
    XmlElement copy = again.CreateRoot("formInputMixer");
    other.SaveSettings(copy);
    other.SaveWindowState(copy);
    // Reading back and saving again must give the same text, so nothing is lost or reordered.
    EXPECT_EQ(again.ToText(), text);

    // "eq2" is the bottom frame's, input 2; "mix2" the third strip's.
    EXPECT_EQ(document.Root().Child("eq2").ReadInt("bandWidth"), 2);
    EXPECT_EQ(document.Root().Child("mix2").ReadFloat("kDelay"), 12.5);
}

TEST_F(TformInputMixerTest, LinkedEqualisersMoveTheSameBandOnceEachWithoutEcho)
{
    Toggle(window.switchLink);
    Connect();
    // One notch on band 5 of the first equaliser must move band 5 of all three, and only once
    // each.
    Wheel(window.frameGraphicEQ1->sliders[4], 120);
    for (TframeGraphicEQ *frame : {window.frameGraphicEQ1, window.frameGraphicEQ2, window.frameGraphicEQ3})
        EXPECT_EQ(frame->sliders[4]->Position(), 1);
    // Each equaliser's band 5 sent once, nothing else.
    std::vector<int> bases;
    for (const auto &[address, value] : Registers())
        if (address % 0x100 == 20)
            bases.push_back(address & ~0xFF);
    EXPECT_EQ(bases, (std::vector<int>{0xC00, 0xB00, 0xA00}));
    // Three bands of five words, so neither the linked frames nor the echo of their moves sent
    // anything more.
    EXPECT_EQ(Registers().size(), 15u);
    // The output gain moves alone.
    window.frameGraphicEQ2->sliderGain->SetPosition(30);
    EXPECT_EQ(window.frameGraphicEQ1->sliderGain->Position(), 0);
    Toggle(window.switchLink);
    // After the link is switched off, frames move on their own.
    window.frameGraphicEQ3->sliders[0]->SetPosition(-50);
    EXPECT_EQ(window.frameGraphicEQ1->sliders[0]->Position(), 0);
}

TEST_F(TformInputMixerTest, TheEqualiserPanelShowsItsReadoutsAndItsControlsReachTheUnit)
{
    TframeGraphicEQ &eq = *window.frameGraphicEQ3;
    Connect();
    eq.sliders[18]->SetPosition(-35);
    // The read-outs show the band's centre and its gain, -35 tenths of a dB read as -3.50dB.
    EXPECT_EQ(eq.stB->text(), "1.25kHz");
    EXPECT_EQ(eq.stG->text(), "-3.50dB");
    // A double-click resets the band to 0 dB, which goes out as the pass-through section at base +
    // 90 for band 18.
    DoubleClick(eq.sliders[18], QPoint(5, 5));
    EXPECT_EQ(eq.sliders[18]->Position(), 0);
    EXPECT_EQ(Block(0xB00 + 90, 5), (std::vector<int>{1048576, 0, 0, 0, 0}));
    Clear();
    // Position 2 selects 2/3 octave and resends all 31 bands, five words each.
    eq.dBW->SetPosition(2);
    EXPECT_FLOAT_EQ(eq.GetEqualizer()->Bandwidth(), 2.0f / 3.0f);
    EXPECT_EQ(Registers().size(), 5u * 31u);
    eq.sliderGain->SetPosition(120);
    EXPECT_EQ(eq.stB->text(), "output");
    EXPECT_EQ(Memory(0xB00 + 155), 8348912);
    // This frame's equaliser has base 0xB00 and task bit 0x4.
    Toggle(eq.switchStart);
    EXPECT_EQ(TaskWord() & 0x4, 0x4);
    Toggle(eq.switchStart);
    EXPECT_EQ(TaskWord() & 0x4, 0);
}

class TformOutputMixerTest : public StereoSetupFixture
{
protected:
    TformOutputMixerTest()
    {
        formOutputMixer = &window;
        window.ApplySkin();
    }
    ~TformOutputMixerTest() override { formOutputMixer = nullptr; }

    TformOutputMixer window{nullptr};
};

TEST_F(TformOutputMixerTest, OneStripPerSystemShowingItsValuesWithoutChangingThem)
{
    TSPMSLoudspeakerSystem &a = Add(2);
    TSPMSLoudspeakerSystem &b = Add(1);
    // -3.04 dB appears as fader -30, but showing it must not write the rounded value back.
    a.SetLevel(-3.04f);
    a.SetDelay(0.0125f);
    b.SetMute(false);
    b.SetName("Sub");
    window.RefreshStrips();
    EXPECT_EQ(window.StripCount(), 2);
    // Only as many strips are shown as there are systems; the link switch shows only while there
    // is more than one strip.
    EXPECT_TRUE(window.frameMixers[1]->isVisibleTo(&window));
    EXPECT_FALSE(window.frameMixers[2]->isVisibleTo(&window));
    EXPECT_TRUE(window.sLink->isVisibleTo(&window));
    EXPECT_EQ(window.frameMixers[0]->sliderGain->Position(), -30);
    EXPECT_FLOAT_EQ(a.Data().level, -3.04f);
    EXPECT_NEAR(window.frameMixers[0]->kDelay->GetValue(), 12.5f, 0.003f);
    EXPECT_FLOAT_EQ(a.Data().delay, 0.0125f);
    EXPECT_EQ(window.frameMixers[1]->title->text(), "Sub");
    // The mute switch is on when the system passes sound: b was unmuted, while a kept its initial
    // state.
    EXPECT_TRUE(window.frameMixers[1]->switchMute->StateOn());
    EXPECT_FALSE(window.frameMixers[0]->switchMute->StateOn());
    // Levels off the faders' grid stay where they are stored.
    a.SetLevel(-0.04f);
    window.show();
    EXPECT_EQ(window.frameMixers[0]->sliderGain->Position(), 0);
    EXPECT_FLOAT_EQ(a.Data().level, -0.04f);
    window.hide();

    // The strips set their systems.
    a.SetInput(1);
    // Route a to output 2 so that its level can be read as that output's volume.
    a.SetOutput(0, 2);
    Connect();
    // One notch down from 0 gives -1 tenth, -0.1 dB, which is sent as round(10^(-0.1/20)·1023).
    Wheel(window.frameMixers[0]->sliderGain, -120);
    EXPECT_FLOAT_EQ(a.Data().level, -0.1f);
    EXPECT_EQ(unit->OutputVolume(2), static_cast<int>(std::floor(std::pow(10.0, -0.005) * 1023.0 + 0.5)));
    Toggle(window.frameMixers[0]->switchMute);
    EXPECT_FALSE(a.Data().mute);
    window.frameMixers[0]->kDelay->SetValue(20.0f);
    // 20 ms is 960 samples at 48 kHz.
    EXPECT_EQ(Memory(0x823), 960);
    // Removing a system removes its strip at once and hides the link switch again.
    room->RemoveSystem(0);
    EXPECT_EQ(window.StripCount(), 1);
    EXPECT_FALSE(window.sLink->isVisibleTo(&window));
}

TEST_F(TformOutputMixerTest, TheGangMovesAllLevelsOrNoneAtAll)
{
    const float levels[3] = {-70.0f, -10.0f, 0.0f};
    for (float level : levels)
        Add(1).SetLevel(level);
    window.RefreshStrips();
    Toggle(window.sLink);
    const struct
    {
        int step; // tenths of a dB on the middle fader
        bool moves;
    } cases[] = {{20, false}, {-20, true}, {-40, false}, {30, false}, {20, true}, {-1, true}, {-700, false}};
    int expected[3] = {-700, -100, 0};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.step);
        TQORSlider *middle = window.frameMixers[1]->sliderGain;
        // Each step is applied through the middle fader, and the gang carries it to the others.
        middle->SetPosition(middle->Position() + c.step);
        for (int k = 0; k < 3; ++k)
        {
            if (c.moves)
                expected[k] += c.step;
            EXPECT_EQ(window.frameMixers[static_cast<std::size_t>(k)]->sliderGain->Position(), expected[k]) << k;
            // Each system's stored level is its fader position in tenths of a dB.
            EXPECT_NEAR(System(k).Data().level, expected[k] * 0.1f, 1e-4f) << k;
        }
    }
}

} // namespace
