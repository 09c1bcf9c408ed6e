// The spatial effects windows on the real equaliser and effects windows: choosing and ending
// effects, coupling kinds, what is recorded and in which order, parameter vectors, settings and
// presets.
#include "automation/EventDispatcher.h"
#include "automation/RecordedSequence.h"
#include "motion/CoupleSet.h"
#include "motion/TAutoMove.h"
#include "motion/TformSpatialEffects.h"
#include "processing/Effect.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "shell/TSkinBitmaps.h"
#include "shell/XmlDocument.h"
#include "tests/motion/SceneUnitLink.h"
#include "tests/scene/SceneFixture.h"
#include "widgets/TQORDoubleKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSwitch.h"

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;
using Kind = TformSpatialEffects::SpatialEffectKind;

class SpatialEffectsTest : public SceneFixture
{
protected:
    SpatialEffectsTest()
    {
        SetModel(TVirtualRoom::MotionOptimized, 16.0f, 12.0f); // diagonal 20 m
        equalizer = std::make_unique<TformEqualizer>(nullptr);
        formEqualizer = equalizer.get();
        effects1 = std::make_unique<TformEffects>(nullptr, 1);
        effects2 = std::make_unique<TformEffects>(nullptr, 2);
        formEffects1 = effects1.get();
        formEffects2 = effects2.get();
        window1 = std::make_unique<TformSpatialEffects>(nullptr, 1);
        window2 = std::make_unique<TformSpatialEffects>(nullptr, 2);
        formSpatialEffects1 = window1.get();
        formSpatialEffects2 = window2.get();
        for (auto *window : {window1.get(), window2.get()})
            window->GetCoupleSet()->Stop(); // the tests run the passes themselves
    }

    ~SpatialEffectsTest() override
    {
        room->StopSequence();
        room->AttachSequence(nullptr);
        formSpatialEffects1 = formSpatialEffects2 = nullptr;
        window1.reset();
        window2.reset();
        formEffects1 = formEffects2 = nullptr;
        effects1.reset();
        effects2.reset();
        formEqualizer = nullptr;
        equalizer.reset();
    }

    // Events are recorded into `sequence` from here on.
    void Record()
    {
        room->AttachSequence(&sequence);
        room->StartRecording(false, false, false, true);
        snapshot = sequence.EventCount();
    }

    // The events recorded after the start's snapshot, as id and, for a switch, its value; vectors
    // as their id alone.
    std::vector<std::pair<int, float>> Recorded() const
    {
        std::vector<std::pair<int, float>> events;
        for (auto it = std::next(sequence.Events().begin(), static_cast<long>(snapshot));
             it != sequence.Events().end(); ++it)
            events.emplace_back(it->second.GetId(),
                                it->second.ValueCount() == 1 ? it->second.GetValue(0) : -1.0f);
        return events;
    }

    TQORKnob *Target(int channel, int effect, int row)
    {
        return TformSpatialEffects::TargetKnob(channel, effect, row);
    }

    std::unique_ptr<TformEqualizer> equalizer;
    std::unique_ptr<TformEffects> effects1;
    std::unique_ptr<TformEffects> effects2;
    std::unique_ptr<TformSpatialEffects> window1;
    std::unique_ptr<TformSpatialEffects> window2;
    RecordedSequence sequence;
    std::size_t snapshot = 0;
};

TEST_F(SpatialEffectsTest, ChoosingTheEqualizerWithNoCouplingShowsItsRowsAndRecordsEachTwice)
{
    TformSpatialEffects &w = *window1;
    EXPECT_EQ(w.windowTitle(), "Spatial Effects - Channel 1");
    EXPECT_EQ(w.height(), 21 + 24) << "no rows without an effect";
    Record();
    w.sEQ->SetStateOn(true);

    EXPECT_EQ(w.height(), 333);
    EXPECT_EQ(w.CurrentEffect(), Kind::EQ);
    EXPECT_TRUE(equalizer->switchStart1->StateOn());
    const char *captions[3] = {"Frequency", "Gain", "Q"};
    for (std::size_t r = 0; r < 3; ++r)
    {
        EXPECT_EQ(w.rowLabels[r]->text().toStdString(), captions[r]);
        EXPECT_EQ(w.couplingKnobs[r]->Position(), 0);
        EXPECT_FALSE(w.targetRangeKnobs[r]->isEnabled());
        EXPECT_FALSE(w.sweepSwitches[r]->isEnabled());
        EXPECT_FALSE(w.directionSwitches[r]->isEnabled());
        EXPECT_FLOAT_EQ(w.azimuthKnobs[r]->GetValue(), 180.0f);
        EXPECT_EQ(w.targetRangeKnobs[r]->Position1(), w.targetRangeKnobs[r]->Min());
        EXPECT_EQ(w.targetRangeKnobs[r]->Position2(), w.targetRangeKnobs[r]->Max());
        EXPECT_TRUE(w.sweepSwitches[r]->StateOn());
        EXPECT_TRUE(w.directionSwitches[r]->StateOn());
    }
    EXPECT_NEAR(w.targetRangeKnobs[0]->GetValue1(), 50.0f, 0.01f);
    EXPECT_NEAR(w.targetRangeKnobs[0]->GetValue2(), 14600.0f, 1.0f);
    EXPECT_FLOAT_EQ(w.targetRangeKnobs[1]->GetValue1(), -12.0f);
    // The choice, the equaliser's own switch, then each row's vector by its kind change and again
    // at the end of the choice.
    EXPECT_EQ(Recorded(), (std::vector<std::pair<int, float>>{{1200, 1.0f},
                                                              {1100, 1.0f},
                                                              {3000, -1},
                                                              {3001, -1},
                                                              {3002, -1},
                                                              {3000, -1},
                                                              {3001, -1},
                                                              {3002, -1}}));
}

TEST_F(SpatialEffectsTest, ADistanceCouplingDrivesItsKnobAndReleasesItWhenTheEffectEnds)
{
    TformSpatialEffects &w = *window2;
    w.sEQ->SetStateOn(true);
    Record();
    w.couplingKnobs[1]->SetPosition(2);

    EXPECT_EQ(Source(2).GetCoupleSet(), w.GetCoupleSet());
    EXPECT_EQ(w.sourceLabels[1]->text(), "Distance");
    EXPECT_TRUE(w.sourceRangeKnobs[1]->isVisible() || !w.isVisible());
    EXPECT_FALSE(w.azimuthKnobs[1]->isEnabled());
    EXPECT_FLOAT_EQ(w.sourceRangeKnobs[1]->GetValue1(), 0.0f);
    EXPECT_FLOAT_EQ(w.sourceRangeKnobs[1]->GetValue2(), 20.0f);
    EXPECT_TRUE(w.directionSwitches[1]->isEnabled());
    EXPECT_FALSE(w.sweepSwitches[1]->isEnabled()) << "the gain sweeps linearly only";
    TQORKnob *gain = Target(2, Kind::EQ, 1);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->objectName(), "dMid2Gain2");
    EXPECT_FALSE(gain->Active());
    Couple *couple = w.GetCouple(Kind::EQ, 1, 1);
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(1), couple);
    EXPECT_TRUE(couple->IsInitialised());
    EXPECT_EQ(w.GetKind(Kind::EQ, 1), 2);
    EXPECT_EQ(Recorded(), (std::vector<std::pair<int, float>>{{3021, -1}, {3021, -1}}));

    // The source 15 m from the listener: three quarters up the gain range.
    w.GetCoupleSet()->SetSourceState(0.0f, 15.0f, 0.0f);
    w.GetCoupleSet()->ApplyAll();
    EXPECT_NEAR(gain->GetValue(), 6.0f, 0.11f);

    // Flanger chosen: the equaliser goes off, its coupling lets go of the gain knob.
    w.sFlanger->SetStateOn(true);
    EXPECT_FALSE(w.sEQ->StateOn());
    EXPECT_FALSE(equalizer->switchStart2->StateOn());
    EXPECT_TRUE(gain->Active());
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(1), nullptr);
    EXPECT_EQ(w.couplingKnobs[1]->Position(), 0) << "the Flanger's own kinds";
    EXPECT_EQ(w.rowLabels[2]->text(), "Mix");
    if (TQORSwitch *flanger = TformSpatialEffects::TargetSwitch(2, Kind::Flanger))
    {
        EXPECT_TRUE(flanger->StateOn());
    }

    // And back: the equaliser's rows and coupling as they were.
    w.sEQ->SetStateOn(true);
    EXPECT_EQ(w.couplingKnobs[1]->Position(), 2);
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(1), couple);
    EXPECT_FALSE(gain->Active());
    EXPECT_FLOAT_EQ(w.sourceRangeKnobs[1]->GetValue2(), 20.0f);

    w.AllEffectsOff();
    EXPECT_TRUE(gain->Active());
    EXPECT_EQ(w.CurrentEffect(), Kind::None);
}

TEST_F(SpatialEffectsTest, AnAzimuthCouplingEndsItsRangeInTheKnobsDirection)
{
    TformSpatialEffects &w = *window1;
    w.sEQ->SetStateOn(true);
    w.couplingKnobs[2]->SetPosition(1);
    EXPECT_EQ(w.sourceLabels[2]->text(), "Azimuth");
    EXPECT_TRUE(w.azimuthKnobs[2]->isEnabled());
    EXPECT_FALSE(w.directionSwitches[2]->isEnabled());
    w.azimuthKnobs[2]->SetValue(90.0f);
    Couple *couple = w.GetCouple(Kind::EQ, 2, 0);
    EXPECT_NEAR(couple->StoredMinParam(), -kPi / 2, 1e-6f);
    EXPECT_NEAR(couple->StoredMaxParam(), kPi / 2, 1e-6f);
    // Q ranges 1 to 18: ahead (pi/2) gives 18, behind 1, to the side the middle.
    TQORKnob *q = Target(1, Kind::EQ, 2);
    w.GetCoupleSet()->SetSourceState(kPi / 2, 0, 0);
    w.GetCoupleSet()->ApplyAll();
    EXPECT_NEAR(q->GetValue(), 18.0f, 0.1f);
    w.GetCoupleSet()->SetSourceState(-kPi / 2, 0, 0);
    w.GetCoupleSet()->ApplyAll();
    EXPECT_NEAR(q->GetValue(), 1.0f, 0.1f);
    w.GetCoupleSet()->SetSourceState(kPi, 0, 0);
    w.GetCoupleSet()->ApplyAll();
    EXPECT_NEAR(q->GetValue(), 9.5f, 0.1f);
}

TEST_F(SpatialEffectsTest, ParameterVectorsSetTheRowsAndAKindPlayedBeforeTheEffectActsOnceChosen)
{
    TformSpatialEffects &w = *window1;
    // No effect chosen: the row's controls move, no coupling is made.
    w.PlayParameter(1, {2, 180, -6, 6, 5, 10, 1, 0});
    EXPECT_EQ(w.couplingKnobs[1]->Position(), 2);
    EXPECT_FLOAT_EQ(w.targetRangeKnobs[1]->GetValue1(), -6.0f);
    EXPECT_FALSE(w.directionSwitches[1]->StateOn());
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(1), nullptr);
    // Nothing for a row out of range or a short vector.
    w.PlayParameter(5, {3, 0, 0, 0, 0, 0, 0, 0});
    w.PlayParameter(0, {3, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(w.couplingKnobs[0]->Position(), 0);

    // The equaliser's gain row stored as a distance coupling: choosing it acts although the knob
    // already stands at 2.
    XmlDocument document;
    XmlElement settings = document.CreateRoot("formSpatialEffects1");
    w.SaveSettings(settings);
    settings.Child("ctEQ1").SetText("2");
    w.LoadSettings(settings);
    w.sEQ->SetStateOn(true);
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(1), w.GetCouple(Kind::EQ, 1, 1));
    EXPECT_FALSE(Target(1, Kind::EQ, 1)->Active());
    EXPECT_EQ(w.sourceLabels[1]->text(), "Distance");

    // Played while the effect is chosen, a vector re-shapes the coupling.
    w.PlayParameter(1, {2, 180, -12, 0, 2, 4, 1, 1});
    Couple *couple = w.GetCouple(Kind::EQ, 1, 1);
    EXPECT_FLOAT_EQ(couple->StoredMinValue(), -12.0f);
    EXPECT_NEAR(couple->RangeMax(), 4.0f, 0.11f);
}

TEST_F(SpatialEffectsTest, SettingsKeepEveryCoupleAndKindInTheirOrder)
{
    TformSpatialEffects &w = *window1;
    XmlDocument document;
    XmlElement fresh = document.CreateRoot("fresh");
    w.SaveSettings(fresh);
    std::vector<std::string> names;
    for (const XmlElement &child : fresh.Children())
        names.push_back(child.Name());
    ASSERT_EQ(names.size(), 48u);
    EXPECT_EQ(names[0], "EQ00");
    EXPECT_EQ(names[1], "Flanger00");
    EXPECT_EQ(names[4], "EQ01");
    EXPECT_EQ(names[35], "Chorus22");
    EXPECT_EQ(names[36], "ctEQ0");
    EXPECT_EQ(names[47], "ctChorus2");
    for (std::size_t n = 0; n < 36; ++n)
        EXPECT_EQ(fresh.Children()[n].Attribute("init"), "0");
    EXPECT_EQ(fresh.ReadText("ctVibrato1"), "0");

    // A distance coupling of 5 to 10 m in a room of 20 m diagonal.
    w.sFlanger->SetStateOn(true);
    w.couplingKnobs[0]->SetPosition(2);
    w.sourceRangeKnobs[0]->SetValues(5.0f, 10.0f);
    Couple *couple = w.GetCouple(Kind::Flanger, 0, 1);
    const float rangeBefore = couple->RangeMax();
    XmlElement saved = document.CreateRoot("formSpatialEffects1");
    w.SaveSettings(saved);
    EXPECT_EQ(couple->RangeMax(), rangeBefore) << "saving leaves a live coupling alone";
    const XmlElement stored = saved.Child("Flanger01");
    EXPECT_EQ(stored.Attribute("init"), "-1");
    EXPECT_NEAR(stored.ReadFloat("minParam"), 0.25, 1e-6);
    EXPECT_NEAR(stored.ReadFloat("maxParam"), 0.5, 1e-6);
    EXPECT_EQ(stored.ReadText("isLin"), "-1");
    EXPECT_EQ(saved.ReadText("ctFlanger0"), "2");

    // Read into a window in a room of twice the diagonal: 10 to 20 m.
    SetModel(TVirtualRoom::MotionOptimized, 32.0f, 24.0f);
    TformSpatialEffects other(nullptr, 1);
    other.GetCoupleSet()->Stop();
    other.LoadSettings(saved);
    EXPECT_EQ(other.GetKind(Kind::Flanger, 0), 2);
    other.sFlanger->SetStateOn(true);
    EXPECT_NEAR(other.sourceRangeKnobs[0]->GetValue1(), 10.0f, 0.4f);
    EXPECT_NEAR(other.sourceRangeKnobs[0]->GetValue2(), 20.0f, 0.4f);
    other.AllEffectsOff();

    // A stored range beyond the knobs' ends runs as the knobs show it.
    XmlElement hostile = saved.Child("Flanger01");
    hostile.Child("minValue").SetText("-1e30");
    hostile.Child("maxValue").SetText("1e30");
    hostile.Child("maxParam").SetText("1e30");
    TformSpatialEffects third(nullptr, 1);
    third.GetCoupleSet()->Stop();
    third.LoadSettings(saved);
    third.sFlanger->SetStateOn(true);
    float minValue = 0, maxValue = 0, minParam = 0, maxParam = 0;
    bool isLin = false, isAsc = false;
    third.GetCouple(Kind::Flanger, 0, 1)->Get(minValue, maxValue, minParam, maxParam, isLin, isAsc,
                                               room->GetDiagonal());
    EXPECT_EQ(minValue, third.targetRangeKnobs[0]->GetValue1());
    EXPECT_EQ(maxValue, third.targetRangeKnobs[0]->GetValue2());
    EXPECT_FLOAT_EQ(minParam, third.sourceRangeKnobs[0]->GetValue1());
    EXPECT_FLOAT_EQ(maxParam, third.sourceRangeKnobs[0]->GetValue2());
    EXPECT_NEAR(maxParam, 40.0f, 0.4f);
    third.AllEffectsOff();
}

TEST_F(SpatialEffectsTest, IntegersThatAreNoIntegersCountAsMinusOne)
{
    struct Case
    {
        const char *text;
        int value;
    };
    const Case cases[] = {{"0", 0},  {"-1", -1},  {"2", 2}, {" 3 ", 3},
                          {"x", -1}, {"1.5", -1}, {"", -1}, {"99999999999", -1}};
    for (const Case &c : cases)
    {
        XmlDocument document;
        XmlElement element = document.CreateRoot("e");
        element.AddText("k", c.text);
        EXPECT_EQ(SpatialEffectsElement::LenientInt(element, "k"), c.value) << c.text;
    }
    // "init" that is no integer counts as initialised, and then its floats must be there.
    XmlDocument document;
    XmlElement couple = document.CreateRoot("EQ00");
    couple.SetAttribute("init", "yes");
    EXPECT_THROW(SpatialEffectsElement::ReadCouple(couple), XmlError);
    couple.AddFloat("minValue", 1);
    couple.AddFloat("maxValue", 2);
    couple.AddFloat("minParam", 0);
    couple.AddText("maxParam", "nan");
    couple.AddText("isLin", "?");
    couple.AddText("isAsc", "0");
    EXPECT_THROW(SpatialEffectsElement::ReadCouple(couple), XmlError) << "no value that is not finite";
    couple.Child("maxParam").SetText("1");
    const auto read = SpatialEffectsElement::ReadCouple(couple);
    EXPECT_TRUE(read.initialised);
    EXPECT_TRUE(read.isLin);
    EXPECT_FALSE(read.isAsc);
}

TEST_F(SpatialEffectsTest, APresetChoosesItsEffectAndIsCheckedWholeFirst)
{
    TformSpatialEffects &w = *window1;
    w.sVibrato->SetStateOn(true);
    w.couplingKnobs[2]->SetPosition(3);
    XmlDocument file;
    XmlElement preset = file.CreateRoot("presets").Add("preset");
    w.SavePreset(preset);
    EXPECT_EQ(preset.ReadInt("what"), Kind::Vibrato);
    EXPECT_EQ(preset.Children()[1].Name(), "EQ00");
    w.AllEffectsOff();

    // Loaded while EQ is on: EQ goes off, Vibrato comes on with its speed coupling acting.
    w.sEQ->SetStateOn(true);
    w.LoadPreset(preset);
    EXPECT_FALSE(w.sEQ->StateOn());
    EXPECT_TRUE(w.sVibrato->StateOn());
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(2), w.GetCouple(Kind::Vibrato, 2, 2));

    // Loaded while Vibrato is already on: chosen again, so its couplings act.
    w.LoadPreset(preset);
    EXPECT_TRUE(w.sVibrato->StateOn());
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(2), w.GetCouple(Kind::Vibrato, 2, 2));
    EXPECT_EQ(w.couplingKnobs[2]->Position(), 3);

    // A preset without "what", or with a damaged couple, changes nothing.
    XmlDocument damaged;
    XmlElement partial = damaged.CreateRoot("preset");
    w.SaveSettings(partial);
    EXPECT_THROW(w.LoadPreset(partial), XmlError);
    partial.AddInt("what", 1);
    partial.Remove(partial.Child("Chorus22"));
    EXPECT_THROW(w.LoadPreset(partial), XmlError);
    EXPECT_TRUE(w.sVibrato->StateOn());
    EXPECT_EQ(w.GetCoupleSet()->GetCouple(2), w.GetCouple(Kind::Vibrato, 2, 2));

    // A couple stored as never used keeps the window's own.
    XmlElement fresh = file.Root().Add("fresh");
    TformSpatialEffects(nullptr, 2).SavePreset(fresh);
    Couple *speed = w.GetCouple(Kind::Vibrato, 2, 2);
    const float before = speed->StoredMaxValue();
    w.LoadPreset(fresh);
    EXPECT_TRUE(speed->IsInitialised());
    EXPECT_EQ(speed->StoredMaxValue(), before);
    EXPECT_EQ(w.CurrentEffect(), Kind::None);
}

TEST_F(SpatialEffectsTest, StoppingForTheEndReleasesEveryKnobAndClosingDetachesTheSet)
{
    TformSpatialEffects &w = *window1;
    w.sEQ->SetStateOn(true);
    w.couplingKnobs[0]->SetPosition(2);
    TQORKnob *frequency = Target(1, Kind::EQ, 0);
    ASSERT_FALSE(frequency->Active());
    w.StopCouplings();
    EXPECT_TRUE(frequency->Active());
    EXPECT_FALSE(w.GetCoupleSet()->IsRunning());
    ASSERT_EQ(Source(1).GetCoupleSet(), w.GetCoupleSet());
    formSpatialEffects1 = nullptr;
    window1.reset();
    EXPECT_EQ(Source(1).GetCoupleSet(), nullptr);
    Tick();
}

// With the program's skin (dark knob faces) every Range knob of both windows shows its range: across
// the arc, half way between the pointers, one pixel takes the grey of the pen and the arc covers
// more than one pixel (compared with the knob drawn without it).
TEST_F(SpatialEffectsTest, RangeKnobsShowTheirRangeInAGreyArcOnTheSkin)
{
    TSkinBitmaps skin;
    ASSERT_TRUE(skin.LoadSkinFile(VANTREL_SKIN_FILE));
    SkinBitmaps = &skin;
    const auto grey = [](QRgb p) {
        return std::max({std::abs(qRed(p) - 0x80), std::abs(qGreen(p) - 0x80), std::abs(qBlue(p) - 0x80)}) <=
               8;
    };
    for (TformSpatialEffects *w : {window1.get(), window2.get()})
    {
        w->ApplySkin();
        for (std::size_t i = 0; i < 3; ++i)
            for (TQORDoubleKnob *knob : {w->targetRangeKnobs[i], w->sourceRangeKnobs[i]})
            {
                const std::string name = knob->objectName().toStdString();
                ASSERT_NE(knob->Angle1(), knob->Angle2()) << name;
                const QImage drawn = knob->grab().toImage();
                const QPen pen = knob->Pen();
                knob->SetPen(QPen(Qt::NoPen));
                const QImage face = knob->grab().toImage();
                knob->SetPen(pen);
                // Half way between the pointers' angles (tenths of a degree, 1800 straight up).
                const double theta = ((knob->Angle1() + knob->Angle2()) / 2.0 - 900.0) * kPi / 1800.0;
                int covered = 0;
                bool penGrey = false;
                for (int r = knob->PointerRadius() - 3; r <= knob->PointerRadius() + 3; ++r)
                {
                    const QPoint at(static_cast<int>(std::lround(std::cos(theta) * r + knob->Centre().x())),
                                    static_cast<int>(std::lround(
                                        knob->height() - (std::sin(theta) * r + knob->Centre().y()))));
                    ASSERT_TRUE(drawn.valid(at)) << name;
                    covered += drawn.pixel(at) != face.pixel(at) ? 1 : 0;
                    penGrey = penGrey || grey(drawn.pixel(at));
                }
                EXPECT_TRUE(penGrey) << name;
                EXPECT_GE(covered, 2) << name;
            }
    }
    SkinBitmaps = nullptr;
}

// The same windows with the simulated unit behind the scene and the effects.
class SpatialEffectsUnitTest : public SpatialEffectsTest
{
protected:
    SceneUnitLink unit{*room};
};

constexpr auto FlangerRate1 = static_cast<std::uint32_t>(Effect::Base(1)); // the rate leads the block

TEST_F(SpatialEffectsUnitTest, ACoupledRateFollowsTheSourceAlongItsPatternIntoTheUnit)
{
    SetSquareSpeakers();
    room->StartScene();
    ASSERT_TRUE(room->IsStarted());
    TformSpatialEffects &w = *window1;
    w.sFlanger->SetStateOn(true);
    ASSERT_TRUE(effects1->switchFlangerStart->StateOn());
    w.couplingKnobs[0]->SetPosition(2); // the rate follows the distance, 0 to 20 m over 0.01 to 10 Hz
    TQORKnob *rate = Target(1, Kind::Flanger, 0);
    ASSERT_FALSE(rate->Active());

    // An ellipse from 4 m right of the listener through the listener and back.
    const point2D listener(Listener().x, Listener().y);
    Source(1).SetPosition(listener.x + 4.0f, listener.y);
    std::unique_ptr<TAutoMove> pattern = TAutoMove::Create(AutoMoveKinds::Elipse);
    pattern->Init(point2D(Source(1).x, Source(1).y), 2.0f, 1.0f, 0.0f, 0.1f, 1, 0.0f, 0.0, 1, 1.0f);
    pattern->Start();
    {
        const std::lock_guard lock(room->SceneLock());
        Source(1).SetAutoMove(pattern.get());
    }
    Tick();
    unit.TakeWrites(0);

    // Each tick the source moves, the pass after it sets the knob, and the next tick's flush
    // carries the new rate to the unit.
    std::vector<std::uint32_t> words;
    for (int tick = 0; tick < 20; ++tick)
    {
        w.GetCoupleSet()->ApplyAll();
        const float distance = std::hypot(Source(1).x - listener.x, Source(1).y - listener.y);
        EXPECT_NEAR(rate->GetValue(), 0.01f + 9.99f * distance / 20.0f, 0.06f) << "tick " << tick;
        Tick();
        const std::vector<std::uint32_t> sent = unit.TakeWrites(FlangerRate1);
        ASSERT_LE(sent.size(), 1u) << "tick " << tick;
        words.insert(words.end(), sent.begin(), sent.end());
    }
    {
        const std::lock_guard lock(room->SceneLock());
        Source(1).SetAutoMove(nullptr);
    }
    // The source came nearer every tick (half a turn takes 31 ticks): each tick sent a lower rate.
    EXPECT_EQ(words.size(), 20u);
    EXPECT_TRUE(std::adjacent_find(words.begin(), words.end(), std::less_equal<>()) == words.end());
}

} // namespace
