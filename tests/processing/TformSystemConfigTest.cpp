// The system editor driven with real input events over a system of the stereo setup, the unit
// checked where the editor's change must reach it.

#include "processing/OutputMixer.h"
#include "processing/ParametricEQ.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSystemConfig.h"
#include "processing/TframeConfig.h"
#include "processing/TframeEQ.h"
#include "processing/TframeFIR.h"
#include "processing/TframeIIR.h"
#include "processing/TframeMixer.h"
#include "shell/XmlDocument.h"
#include "tests/processing/StereoSetupFixture.h"
#include "tests/widgets/InputEvents.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORFrequencyResponsePlot.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QLabel>
#include <cmath>

namespace
{

using namespace InputEvents;

class TformSystemConfigTest : public StereoSetupFixture
{
protected:
    // The editor pointer from the room is dereferenced without a check, so system i must exist.
    TformSystemConfig &Editor(int i) { return *room->GetSystemEditor(i); }
    // Only a press is sent, at the switch's centre. The tests count on that press alone to flip
    // the switch.
    static void Toggle(TQORSwitch *control) { Press(control, QPoint(control->width() / 2, control->height() / 2)); }
    // An exact colour match is needed: every pixel is checked until the first hit. Antialiased
    // shades of a colour do not count.
    static bool Shows(const QImage &image, QColor colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    }
};

// With iirType 0, slope position 2 is order 3. Switching to type 1 keeps the steepness: position 1
// with a maximum of 2 gives order 2, labelled 24 at position 2. Switching back gives position 3,
// which is order 4, labelled 48 at position 4.
TEST_F(TformSystemConfigTest, TheSlopeKeepsItsSteepnessAcrossTheFilterTypes)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    TformSystemConfig &editor = Editor(0);
    TframeIIR &frame = *editor.frameIIR;
    frame.kSlope->SetPosition(2);
    EXPECT_EQ(system.Data().order, 3);
    Toggle(frame.sIIRType);
    EXPECT_EQ(frame.kSlope->Position(), 1);
    EXPECT_EQ(frame.kSlope->Max(), 2);
    EXPECT_EQ(system.Data().order, 2);
    EXPECT_EQ(system.Data().iirType, 1);
    EXPECT_EQ(frame.lS[1]->text(), "");
    EXPECT_EQ(frame.lS[2]->text(), "24");
    Toggle(frame.sIIRType);
    EXPECT_EQ(frame.kSlope->Position(), 3);
    EXPECT_EQ(system.Data().order, 4);
    EXPECT_EQ(system.Data().iirType, 0);
    EXPECT_EQ(frame.lS[4]->text(), "48");
    // The wheel steps the slope: 48 dB per octave is order 8.
    Wheel(frame.kSlope, 120);
    EXPECT_EQ(system.Data().order, 8);
}

TEST_F(TformSystemConfigTest, TwelveDbPerOctaveInvertsTheSecondWayOnTheUnitToo)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    system.SetInput(1);
    system.SetOutput(0, 1);
    system.SetOutput(1, 2);
    Connect();
    TformSystemConfig &editor = Editor(0);
    // Position 1 is order 2. The editor then inverts way 2, and word 0x841 becomes -0x400000,
    // which is minus 1.0 in Q22 (4194304). Order 4 at position 3 clears the inversion and writes
    // +0x400000 back.
    editor.frameIIR->kSlope->SetPosition(1);
    EXPECT_EQ(system.Data().order, 2);
    EXPECT_FALSE(editor.frameConfig->sPhaseInvert[0]->StateOn());
    EXPECT_TRUE(editor.frameConfig->sPhaseInvert[1]->StateOn());
    EXPECT_TRUE(system.Data().phaseInverts[1]);
    EXPECT_EQ(Memory(0x841), -0x400000);
    editor.frameIIR->kSlope->SetPosition(3);
    EXPECT_FALSE(editor.frameConfig->sPhaseInvert[1]->StateOn());
    EXPECT_EQ(Memory(0x841), 0x400000);
    // The operator's own polarity reaches the unit as well.
    Toggle(editor.frameConfig->sPhaseInvert[0]);
    EXPECT_EQ(Memory(0x840), -0x400000);
}

TEST_F(TformSystemConfigTest, FrequencyKnobsFollowTheFilterTypeAndTheirSwitches)
{
    TSPMSLoudspeakerSystem &system = Add(3);
    TformSystemConfig &editor = Editor(0);
    EXPECT_TRUE(editor.kFreqs[0]->isEnabled());
    // With the low-frequency cut off, the first frequency knob is disabled. It is also disabled
    // under FIR (filterType 0), where the FIR frame replaces the IIR frame.
    Toggle(editor.frameIIR->sLFCut);
    EXPECT_FALSE(editor.kFreqs[0]->isEnabled());
    EXPECT_FALSE(system.Data().lfCut);
    Toggle(editor.frameIIR->sLFCut);
    Toggle(editor.sFIRIIR);
    EXPECT_EQ(system.Data().filterType, 0);
    EXPECT_FALSE(editor.kFreqs[0]->isEnabled());
    EXPECT_TRUE(editor.frameFIR->isVisibleTo(&editor));
    EXPECT_FALSE(editor.frameIIR->isVisibleTo(&editor));
    Toggle(editor.sFIRIIR);
    EXPECT_TRUE(editor.kFreqs[0]->isEnabled());
    // The crossover knob reaches the system through its fine steps.
    const float before = system.Data().freq2;
    // One wheel notch raises freq2, and the edit box shows the new value to within 0.01.
    Wheel(editor.kFreqs[1], 120);
    EXPECT_GT(system.Data().freq2, before);
    EXPECT_NEAR(editor.eFreqs[1]->text().toFloat(), system.Data().freq2, 0.01f);
    EXPECT_TRUE(editor.kFreqs[2]->isVisibleTo(&editor));

    // A 1-way has no third knob and no FIR/IIR switch. Its two frames turn the high-pass and the
    // low-pass off, each disabling its own frequency knob.
    TSPMSLoudspeakerSystem &oneWay = Add(1);
    TformSystemConfig &single = Editor(1);
    EXPECT_FALSE(single.kFreqs[2]->isVisibleTo(&single));
    EXPECT_FALSE(single.sFIRIIR->isVisibleTo(&single));
    EXPECT_EQ(single.lFiltering->text(), "Lowpass");
    Toggle(single.frameIIRLF->sONOFF);
    EXPECT_FALSE(oneWay.Data().hp);
    EXPECT_FALSE(single.kFreqs[0]->isEnabled());
    Toggle(single.frameIIR->sONOFF);
    EXPECT_FALSE(oneWay.Data().lp);
    EXPECT_FALSE(single.kFreqs[1]->isEnabled());
}

TEST_F(TformSystemConfigTest, EqPagesShowTheirWaysBandsAndABandThatIsOffShowsDisabled)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    // Way index 1, band 2 is a peak at 2000 Hz that is switched off. Band 0 on the same way is
    // type 0.
    system.SetEqType(1, 2, 2);
    system.SetEqFreq(1, 2, 2000.0f);
    system.SetEqOn(1, 2, false);
    system.SetEqType(1, 0, 0);
    TformSystemConfig &editor = Editor(0);
    Toggle(editor.sEQs[1]);
    EXPECT_EQ(editor.EqPage(), 1);
    EXPECT_TRUE(editor.panelEQ->isVisibleTo(&editor));
    EXPECT_FALSE(editor.sXover->StateOn());
    EXPECT_FALSE(editor.sEQs[1]->Active());
    // EQ pages plot down to -24 dB.
    EXPECT_FLOAT_EQ(editor.fr->MindB(), -24.0f);
    TframeEQ &off = *editor.frameEQs[2];
    // The kind knob reads 0 for a band that is off, and the type plus 1 otherwise: type 0 is
    // position 1 and the peak (type 2) is position 3. A band that is off keeps its 2000 Hz on the
    // disabled frequency knob.
    EXPECT_EQ(off.kSet->Position(), 0);
    EXPECT_FALSE(off.kFreq->isEnabled());
    EXPECT_FALSE(off.kGain->isEnabled());
    EXPECT_NEAR(off.kFreq->GetValue(), 2000.0f, 20.0f);
    TframeEQ &shelf = *editor.frameEQs[0];
    EXPECT_EQ(shelf.kSet->Position(), 1);
    EXPECT_TRUE(shelf.kSlope->isVisibleTo(&editor));
    EXPECT_FALSE(shelf.kQ->isVisibleTo(&editor));
    // Releasing the kind knob at "peak" turns the band on as a peak.
    off.kSet->SetPosition(3);
    // The new kind is applied on release, not on SetPosition.
    Release(off.kSet, QPoint(10, 10));
    EXPECT_TRUE(system.Data().eqOn[1][2]);
    EXPECT_EQ(system.Data().eqType[1][2], 2);
    EXPECT_TRUE(off.kQ->isVisibleTo(&editor));
    Wheel(off.kGain, -120);
    EXPECT_LT(system.Data().eqGain[1][2], 0.0f);
    // Way 1's bands stay as they were.
    EXPECT_FALSE(system.Data().eqOn[0][2]);
}

TEST_F(TformSystemConfigTest, EveryWaysBandsTakeWhatThePagesKnobsShowThoughTheKnobsStayPut)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    system.SetInput(1);
    system.SetOutput(1, 4);
    // The same values between the knobs' steps on both ways: the first page moves the knobs
    // there, the second finds them standing there already.
    for (int way : {0, 1})
        for (int band = 0; band < 4; ++band)
        {
            // Band 0 is a type-0 band set by slope, and bands 1 to 3 are peaks set by Q. Every
            // value lies between knob steps, for example a gain of 2.04 shows as 2.0.
            system.SetEqType(way, band, band == 0 ? 0 : 2);
            system.SetEqFreq(way, band, 333.0f);
            system.SetEqGain(way, band, 2.04f);
            system.SetEqQ(way, band, 3.33f);
            system.SetEqSlope(way, band, 7.77f);
        }
    TformSystemConfig &editor = Editor(0);
    Connect();
    for (int page : {0, 1})
    {
        SCOPED_TRACE(page);
        // On page 0 the knobs move to the snapped values. On page 1 they are already there and do
        // not move, yet way 2's data must still be snapped to what they show.
        Toggle(editor.sEQs[static_cast<std::size_t>(page)]);
        ASSERT_EQ(editor.EqPage(), page);
        const TSPMSSystemData &data = system.Data();
        for (const TframeEQ *frame : editor.frameEQs)
        {
            const auto b = static_cast<std::size_t>(frame->Band());
            const auto w = static_cast<std::size_t>(page);
            EXPECT_EQ(data.eqFreq[w][b], frame->kFreq->GetValue());
            EXPECT_EQ(data.eqGain[w][b], frame->kGain->GetValue());
            EXPECT_FLOAT_EQ(frame->kGain->GetValue(), 2.0f);
            EXPECT_EQ(data.eqQ[w][b], frame->kQ->GetValue());
            EXPECT_EQ(data.eqSlope[w][b], frame->kSlope->GetValue());
        }
    }
    // Way 2's output holds the bands designed at what the knobs show.
    ParametricEQ shown(4, 48000.0f);
    std::vector<int> words(20);
    for (const TframeEQ *frame : editor.frameEQs)
    {
        const int b = frame->Band();
        shown.SetBand(b, frame->kGain->GetValue(), frame->kFreq->GetValue(),
                      b == 0 ? frame->kSlope->GetValue() : frame->kQ->GetValue(), b == 0 ? 0 : 2);
        shown.GetBandCoefficients(b, words.data() + 5 * b);
    }
    EXPECT_EQ(Block(OutputMixer::EqAddress(3), 20), words);
}

TEST_F(TformSystemConfigTest, AStoredSmallDelayComesBackOnTheFadersGrid)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    // 0.0001 s is 4.8 samples at 48 kHz, so the fader takes position 5 and the data becomes
    // 5/48000. A level of -1.04 dB lands on position -10 in 0.1 dB steps, which is -1.0 dB.
    system.SetSmallDelay(1, 0.0001f);
    system.SetSmallLevel(0, -1.04f);
    // A new editor is made so that it reads the stored values itself.
    system.SetEditor(new TformSystemConfig(nullptr, &system, 0, 0));
    TformSystemConfig &editor = Editor(0);
    TQORSlider *delay = editor.frameConfig->sDelay[1];
    EXPECT_EQ(delay->Position(), 5);
    EXPECT_FLOAT_EQ(system.Data().smallDelays[1], 5.0f / 48000.0f);
    EXPECT_EQ(editor.frameConfig->sGain[0]->Position(), -10);
    EXPECT_FLOAT_EQ(system.Data().smallLevels[0], -1.0f);
    editor.show();
    delay->setFocus();
    QApplication::processEvents();
    // Up then Down returns the fader to 5 and fills the read-outs. 5 samples is 0.104 ms, shown as
    // 0.10ms.
    Key(delay, Qt::Key_Up);
    Key(delay, Qt::Key_Down);
    EXPECT_EQ(editor.frameConfig->stSpeaker->text(), "2");
    EXPECT_EQ(editor.frameConfig->stTime->text(), "0.10ms");
    EXPECT_EQ(editor.frameConfig->stDistance->text(), "0.04m");
    EXPECT_EQ(editor.frameConfig->stLevel->text(), "0.00dB");
}

TEST_F(TformSystemConfigTest, ThePlotShowsEveryWayAndOnEqPagesThePagesEqualiserInOlive)
{
    TSPMSLoudspeakerSystem &system = Add(3);
    // A lift where the high way's crossover has long cut: only the equaliser alone shows it.
    system.SetEqType(2, 0, 2);
    system.SetEqFreq(2, 0, 200.0f);
    system.SetEqGain(2, 0, 9.0f);
    TformSystemConfig &editor = Editor(0);
    // The plot is redrawn before each grab so that the image holds the current curves.
    editor.Replot();
    const QImage crossover = editor.fr->grab().toImage();
    EXPECT_TRUE(Shows(crossover, Qt::red));
    EXPECT_TRUE(Shows(crossover, Qt::blue));
    EXPECT_TRUE(Shows(crossover, QColor(0x00, 0x80, 0x00)));
    EXPECT_FALSE(Shows(crossover, QColor(0x80, 0x80, 0x00)));
    Toggle(editor.sEQs[2]);
    EXPECT_TRUE(Shows(editor.fr->grab().toImage(), QColor(0x80, 0x80, 0x00)));
}

TEST_F(TformSystemConfigTest, RenamingRetitlesTheEditorAndRenamesTheSystem)
{
    TSPMSLoudspeakerSystem &system = Add(1);
    TformSystemConfig &editor = Editor(0);
    EXPECT_EQ(editor.windowTitle(), "System Config - 1-way");
    editor.eName->setText("Sub left");
    EXPECT_EQ(system.GetName(), "Sub left");
    EXPECT_EQ(editor.label->text(), "System Config - Sub left");
    // Names are held to 15 characters.
    EXPECT_EQ(editor.eName->maxLength(), 15);
    // A paste with a control character is refused whole.
    editor.eName->end(false);
    // The insert contains a bell character, so the whole edit is refused and the name stays as it
    // was.
    editor.eName->insert(QString::fromLatin1(" \007bell"));
    EXPECT_EQ(system.GetName(), "Sub left");
}

TEST_F(TformSystemConfigTest, StoredAlignmentReachesTheUnitAsItsControlsShowIt)
{
    TformOutputMixer mixer(nullptr);
    // The output mixer here lives on the stack, and the global is cleared at the end.
    formOutputMixer = &mixer;
    TSPMSLoudspeakerSystem &made = Add(2);
    made.SetInput(1);
    made.SetOutput(0, 1);
    made.SetOutput(1, 2);
    made.SetPhaseInvert(1, true);
    // 0.01234 s is 592.32 samples, so a way's fraction of a sample can move the rounded sum.
    made.SetDelay(0.01234f); // 592.32 samples: a way's fraction of a sample can tip the sum
    XmlDocument document;
    XmlElement stored = document.CreateRoot("SPMSRoom");
    room->SaveToXML(stored);
    XmlElement speaker = stored.Child("speaker0");
    Connect();

    const struct
    {
        const char *key;
        const char *text;
    } cases[] = {
        {"level", "-12.34"},         {"level", "1e30"},           {"level", "-1e30"},
        {"delay", "0.0123436"},      {"delay", "1e30"},           {"delay", "-1e30"},
        {"smallDelays1", "0.0000083"}, {"smallDelays0", "1e30"},    {"smallDelays1", "-1e30"},
        {"smallLevels0", "-1.26"},   {"smallLevels1", "1e30"},    {"smallLevels0", "-1e30"},
        {"level", "nan"},            {"smallDelays0", "2147483647"}, {"smallLevels1", "inf"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        // Each case changes one key and puts the old text back afterwards, so the cases do not
        // build on one another.
        const std::string before = speaker.ReadText(c.key);
        speaker.Child(c.key).SetText(c.text);
        if (std::string(c.text) == "nan" || std::string(c.text) == "inf")
        {
            // Not a number: a damaged key, the system is not read.
            EXPECT_THROW(room->LoadFromXML(stored), XmlError);
            EXPECT_EQ(room->GetSystemCount(), 0);
            speaker.Child(c.key).SetText(before);
            continue;
        }
        // The fixture is cleared first, so the words checked afterwards come from this load.
        Clear();
        room->LoadFromXML(stored);
        speaker.Child(c.key).SetText(before);
        ASSERT_EQ(room->GetSystemCount(), 1);
        const TframeMixer &strip = *mixer.frameMixers[0];
        const TframeConfig &ways = *Editor(0).frameConfig;
        const double level = strip.sliderGain->Position() * 0.1;
        const double delayMs = strip.kDelay->GetValue();
        for (int way = 0; way < 2; ++way)
        {
            SCOPED_TRACE(way);
            const auto w = static_cast<std::size_t>(way);
            // The words the shown values give: 48 kHz samples, the volume out of 1023, the way's
            // gain in Q22 (negated when inverted, truncated).
            const int samples = static_cast<int>(std::floor(48.0 * delayMs + ways.sDelay[w]->Position() + 0.5));
            EXPECT_EQ(Memory(OutputMixer::DelayRegister(way)), samples);
            // The slider reads in 0.1 dB steps. Position -123 is -12.3 dB, and floor(0.2427 × 1023
            // + 0.5) gives 248.
            EXPECT_EQ(unit->OutputVolume(way + 1), static_cast<int>(std::floor(std::pow(10.0, level / 20) * 1023 + 0.5)));
            const double gain = std::pow(10.0, ways.sGain[w]->Position() * 0.1 / 20) * (way == 1 ? -1 : 1);
            // Way 2 is inverted, so at fader position 0 its word is -4194304.
            EXPECT_EQ(Memory(OutputMixer::GainRegister(way)), static_cast<int>(std::trunc(gain * 4194304.0)));
        }
    }
    formOutputMixer = nullptr;
}

} // namespace
