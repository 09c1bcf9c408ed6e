/*
 * Checks the equalizer window against the simulated unit that the UnitWrites fixture provides. The
 * tests cover how knobs are named and indexed, when a knob change is written at once and when it
 * waits in the send buffer, how the plots follow the show/hide switch, how a start switched on
 * while disconnected is sent at the next connect, and how presets and settings round-trip. Each
 * test reads the unit's side through the fixture's Registers(), Writes() and TaskWords(). SetUp
 * leaves those records empty, so a test sees only what its own steps cause.
 */
#include "processing/TformEqualizer.h"
#include "shell/XmlDocument.h"
#include "shell/XmlError.h"
#include "tests/processing/UnitWrites.h"
#include "widgets/TQOREqualizerPlot.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <map>
#include <memory>

namespace
{

class EqualizerWindow : public UnitWrites
{
protected:
    // The window is built after the unit connects, and Clear() then drops whatever connecting and
    // construction recorded, so the checks below see only the test's own writes.
    void SetUp() override
    {
        ConnectSpatial();
        window = std::make_unique<TformEqualizer>(nullptr);
        Clear();
    }

    // Looks the knob up by its Qt object name and yields null when no child has that name, which
    // the first test asserts against.
    TQORKnob *Knob(const char *name) const { return window->findChild<TQORKnob *>(name); }

    std::unique_ptr<TformEqualizer> window;
};

TEST_F(EqualizerWindow, KnobsCarryTheirNamesAndParameterIndexes)
{
    // Each name is KnobNames[k] followed by the channel digit, and its index is 10 * (c - 1) + k;
    // for example, channel 2 with k = 3 gives index 13, which must also sit in knobs[13].
    for (int c = 1; c <= 2; ++c)
        for (int k = 0; k < 10; ++k)
        {
            TQORKnob *knob = Knob((std::string(TformEqualizer::KnobNames[k]) + std::to_string(c)).c_str());
            ASSERT_NE(knob, nullptr);
            EXPECT_EQ(knob->Index(), 10 * (c - 1) + k);
            EXPECT_EQ(window->knobs[10 * (c - 1) + k], knob);
        }
    EXPECT_EQ(window->switchStart1->Index(), 1);
    EXPECT_EQ(window->switchStart2->Index(), 2);
    // These are the defaults the window starts from; the plots start shown, so the width includes
    // the extra 262 beyond 640.
    EXPECT_FLOAT_EQ(Knob("dMid1Q2")->GetValue(), 9.0f);
    EXPECT_FLOAT_EQ(Knob("dLoFreq1")->GetValue(), 1025.0f);
    EXPECT_TRUE(window->switchShowHidePlots->StateOn());
    EXPECT_EQ(window->width(), 640 + 262);
}

TEST_F(EqualizerWindow, AKnobSendsAtOnceOrThroughTheBufferWhenACouplingDrivesIt)
{
    Knob("dHiGain2")->SetValue(6.0f);
    // The expected word is the linear gain of 6 dB, 10^(6/20) = 10^0.3, scaled by 2097152 and
    // truncated to int, and it goes to register 399 as the only write.
    EXPECT_EQ(Registers(), (std::vector<Pair>{{399, static_cast<int>(std::pow(10.0f, 0.3) * 2097152.0)}}));

    Clear();
    TQORKnob *q = Knob("dMid2Q1");
    // An inactive knob (the state a coupling puts it in) only queues its value, so nothing reaches
    // the unit until FlushSendBuffer, which then writes registers 394 and 395 in that order.
    q->SetActive(false);
    q->SetValue(3.0f);
    EXPECT_TRUE(Writes().empty());
    USBConnection::GetInstance(false)->FlushSendBuffer();
    const auto registers = Registers();
    ASSERT_EQ(registers.size(), 2u);
    EXPECT_EQ(registers[0].first, 394);
    EXPECT_EQ(registers[1].first, 395);
}

TEST_F(EqualizerWindow, HiddenPlotsDrawNothingAndShowingThemRedrawsBothChannels)
{
    // LinePoints(0) holds one point per pixel column of the plot; the curve taken before any gain
    // change serves as the flat reference.
    const int width = window->plot1->GetPlotWidth();
    ASSERT_GT(width, 10);
    EXPECT_EQ(window->plot1->LinePoints(0).size(), width);
    const QPolygon flat = window->plot1->LinePoints(0);

    // Hiding the plots narrows the window to 640 and stops redrawing, while the knob still sends
    // its registers.
    window->switchShowHidePlots->SetStateOn(false);
    EXPECT_EQ(window->width(), 640);
    Knob("dLoGain1")->SetValue(-12.0f);
    EXPECT_EQ(window->plot1->LinePoints(0), flat);
    EXPECT_FALSE(Registers().empty());

    // Showing the plots again redraws channel 1 to its new gain; channel 2 stays flat until one of
    // its own knobs moves.
    window->switchShowHidePlots->SetStateOn(true);
    EXPECT_NE(window->plot1->LinePoints(0), flat);
    EXPECT_EQ(window->plot2->LinePoints(0), flat);
    Knob("dHiGain2")->SetValue(12.0f);
    EXPECT_NE(window->plot2->LinePoints(0), flat);
}

TEST_F(EqualizerWindow, AnEqualizerSwitchedOnWithoutAUnitStartsAtTheNextConnect)
{
    // With no connection instance, these changes cannot be sent; the power cycle and reconnect
    // stand for the unit coming back.
    USBConnection::FreeInstance();
    Knob("dMid1Freq1")->SetValue(500.0f);
    Knob("dLoGain2")->SetValue(-4.5f);
    window->switchStart2->SetStateOn(true);
    unit->PowerCycle();
    ConnectSpatial();

    // SendAll stops channel 1 and starts channel 2 in the task words and writes 14 registers per
    // channel, 28 in all.
    window->SendAll();
    EXPECT_EQ(TaskWords(), (std::vector<int>{0, 0x4})) << "channel 1 stopped, channel 2 started";
    EXPECT_EQ(Registers().size(), 2u * 14u);
    const auto image = unit->Memory();

    // The unit holds what a fresh encoder of the knobs' values sends.
    Clear();
    // The knob values in knobs[] order feed a fresh ParameterEqualizer, whose construction is
    // recorded after Clear() so its writes can be compared with the unit image.
    float values[20];
    for (int i = 0; i < 20; ++i)
        values[i] = window->knobs[i]->GetValue();
    ParameterEqualizer fresh(40000, values);
    // (It sends each mid band first with the Q of 1 it starts from, then with its own.)
    std::map<int, int> last;
    for (const auto &[address, word] : Registers())
        last[address] = word;
    ASSERT_EQ(last.size(), 20u);
    for (const auto &[address, word] : last)
        EXPECT_EQ(SignExtendWord(image.at(static_cast<std::uint32_t>(address))), word) << address;
}

TEST_F(EqualizerWindow, APresetOfChannelOneLoadsIntoChannelTwo)
{
    Knob("dHiFreq1")->SetValue(9000.0f);
    Knob("dMid2Gain1")->SetValue(-7.5f);
    Knob("dMid1Q1")->SetValue(12.3f);
    XmlDocument presets;
    XmlElement preset = presets.CreateRoot("preset");
    // WriteChannel stores the knobs without their channel digit (the first child is dHiFreq),
    // which is what lets ReadChannel apply channel 1's preset to channel 2 and send it.
    window->WriteChannel(preset, 1);
    EXPECT_EQ(preset.Children().front().Name(), "dHiFreq");
    Clear();
    window->ReadChannel(preset, 2);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(window->knobs[10 + k]->Position(), window->knobs[k]->Position()) << k;
    EXPECT_FALSE(Registers().empty());
}

TEST_F(EqualizerWindow, SettingsAndWindowStateRoundTripAndADamagedElementChangesNothing)
{
    Knob("dLoFreq2")->SetValue(333.0f);
    window->switchStart1->SetStateOn(true);
    window->switchShowHidePlots->SetStateOn(false);
    XmlDocument settings;
    XmlElement element = settings.CreateRoot("formEqualizer");
    // Settings and window state go into the same element: the start switches under eq1/eq2 and the
    // plot switch as the text of "plot".
    window->SaveSettings(element);
    window->SaveWindowState(element);
    EXPECT_EQ(element.Child("eq1").Attribute("on"), "yes");
    EXPECT_EQ(element.ReadText("plot"), "no");

    TformEqualizer restored(nullptr);
    restored.LoadSettings(element);
    restored.LoadWindowState(element);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(restored.knobs[i]->Position(), window->knobs[i]->Position()) << i;
    EXPECT_TRUE(restored.switchStart1->StateOn());
    EXPECT_FALSE(restored.switchStart2->StateOn());
    EXPECT_FALSE(restored.switchShowHidePlots->StateOn());
    EXPECT_EQ(restored.width(), 640);

    TformEqualizer untouched(nullptr);
    Clear();
    // A value that is not a number makes LoadSettings throw XmlError; the fresh window must keep
    // its defaults and write nothing to the unit.
    element.Child("eq2").Child("dMid2Gain").SetText("loud");
    EXPECT_THROW(untouched.LoadSettings(element), XmlError);
    EXPECT_FALSE(untouched.switchStart1->StateOn());
    EXPECT_EQ(untouched.knobs[12]->Position(), 1025);
    EXPECT_TRUE(Writes().empty());
}

} // namespace
