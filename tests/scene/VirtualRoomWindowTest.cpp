// The virtual sound field window against the simulated unit in virtual time: Apply in every field
// model with its writes, the autoset, refused values, the exact values behind the edits, the
// settings, presets and trajectory rooms, the lock and the late-reverberation controls.

#include "automation/ControlIdTable.h"
#include "automation/RecordedSequence.h"
#include "processing/DattoroRev.h"
#include "processing/TformMaster.h"
#include "processing/UnitAddressMap.h"
#include "processing/UnitWords.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVirtualRoom.h"
#include "scene/TformLSSetup.h"
#include "shell/TGlobalSettings.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformPresets.h"
#include "shell/XmlDocument.h"
#include "shell/XmlError.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/SimUnitFixture.h"
#include "tests/support/TempFolder.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cmath>
#include <tuple>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Kind = SimMessage::Kind;
// Bit masks tested against the task words the unit receives: kReverbTask set means the
// reverberator runs, kSceneTask set means the scene runs, and a word with kSceneStop set is read
// as the scene stopping, so comparisons between consecutive task words mask that bit out.
constexpr std::uint32_t kReverbTask = 0x10000;
constexpr std::uint32_t kSceneTask = 0x100000;
constexpr std::uint32_t kSceneStop = 0x200000;

// Converts to signed fixed point with 23 fraction bits by scaling by 2^23 and truncating toward
// zero: 0.5 gives 4194304 and -0.25 gives -2097152. The long double product keeps a widened float
// exact before the cut.
std::int32_t Q23(long double value)
{
    return static_cast<std::int32_t>(std::trunc(value * 8388608.0L));
}

// The decay the late reverberation takes for a reverberation time, as the formula reads.
double ExpectedDecay(double t)
{
    // The cubic's value at t = 1 is -0.22208, so the decay is 1 - exp(-0.22208) = 0.19915. At t =
    // 0 it is 1 - exp(0.34642) = -0.41399, and below about 0.58 s the result is negative.
    const double decay = 1.0 - std::exp(-0.00287766045715 * t * t * t + 0.06996466986914 * t * t -
                                        0.63558674970216 * t + 0.34641615185943);
    // The cap keeps the decay at or below 0.85 for long times, such as 10.2 s and beyond.
    return std::min(decay, 0.85);
}

// The Sabine time of a room in extended precision, where no float size overflows.
long double ExpectedReverbTime(long double l, long double w, long double h, const std::array<float, 4> &r)
{
    // A wall keeps the square of its coefficient, so absorption is 1 - r²; a material stored as
    // sqrt(factor) absorbs exactly 1 - factor.
    const auto absorbs = [&](std::size_t i) { return 1.0L - static_cast<long double>(r[i]) * r[i]; };
    // Floor and ceiling have no coefficient of their own and take the mean of the four walls.
    const long double rm = (static_cast<long double>(r[0]) + r[1] + r[2] + r[3]) / 4.0L;
    // Sabine's 0.16 V / A, with the two w·h walls, the two l·h walls and floor plus ceiling
    // counted as 2·l·w. Brick 8 × 6 × 3 m (r² = 0.97): A = 18·0.06 + 24·0.06 + 96·0.03 = 5.4, V =
    // 144, so T = 4.27 s.
    return 0.16L * l * w * h /
           (w * h * (absorbs(0) + absorbs(1)) + l * h * (absorbs(2) + absorbs(3)) +
            2.0L * l * w * (1.0L - rm * rm));
}

// Each test gets its own simulated unit connected in mode 0, a fresh scene in the global
// virtualRoom and a window registered as formVirtualRoom, so the window finds the settings, scene
// and connection through those globals.
class VirtualRoomWindowTest : public SimUnitFixture
{
protected:
    VirtualRoomWindowTest()
    {
        // The settings pointer is set before the connection and the window, which read it while
        // being built.
        settingsGlobal = &globalSettings;
        link = ConnectInMode(0);
        // The scene must exist before the window is constructed.
        MakeScene();
        window = new TformVirtualRoom(nullptr);
        formVirtualRoom = window;
        // Clears the writes made while connecting and building the window, so each test sees only
        // its own traffic.
        unit->ClearMessages();
    }

    ~VirtualRoomWindowTest() override
    {
        // Every message the unit received during the test must have framed correctly and carry no
        // annotated problem.
        for (const SimMessage &message : unit->Messages())
        {
            EXPECT_NE(message.kind, Kind::FramingError);
            EXPECT_TRUE(message.annotation.problem.empty()) << message.annotation.text;
        }
        delete window; // frees the scene
        formVirtualRoom = nullptr;
        // Deleting the window must leave the global scene pointer null; a later MakeScene relies
        // on that.
        EXPECT_EQ(virtualRoom, nullptr);
        settingsGlobal = nullptr;
        link.reset();
    }

    // A scene with the loudspeaker setup's loudspeakers, as the start-up hands them over.
    static void MakeScene()
    {
        // Replaces the global scene; the previous one must already have been freed by deleting the
        // window.
        virtualRoom = new TVirtualRoom();
        // A temporary setup window hands its loudspeakers to the new scene and is destroyed at the
        // end of the statement.
        TformLSSetup(nullptr).ApplySetup();
    }

    // The room's edits and combos.
    void TypeRoom(const QString &length, const QString &width, const QString &height,
                  const std::vector<QString> &materials = {"Brick", "Brick", "Brick", "Brick"})
    {
        // Only sets the text; nothing reaches the scene until Apply or a model switch. The
        // materials vector must hold at least four entries, one per wall combo.
        window->editX->setText(length);
        window->editY->setText(width);
        window->editZ->setText(height);
        for (std::size_t i = 0; i < 4; ++i)
            window->MaterialCombos()[i]->setEditText(materials[i]);
    }

    // Switches the model on as the operator's click would, or presses Apply when it is on.
    void ChooseModel(int model)
    {
        // Setting an already-on switch on again would not fire, so in that case Apply is pressed
        // instead; either path applies the field. The model must be a valid index into the four
        // switches.
        TQORSwitch *control = window->ModelSwitches()[static_cast<std::size_t>(model)];
        if (control->StateOn())
            window->buttonApply->click();
        else
            control->SetStateOn(true);
    }

    // Keeps the unit's messages of one kind in the order received.
    std::vector<SimMessage> Of(Kind kind) const
    {
        std::vector<SimMessage> found;
        for (const SimMessage &message : unit->Messages())
            if (message.kind == kind)
                found.push_back(message);
        return found;
    }

    // Returns 0 when no task word was written since the last clear.
    std::uint32_t LastTaskWord() const
    {
        const std::vector<SimMessage> tasks = Of(Kind::TaskWrite);
        return tasks.empty() ? 0 : tasks.back().value;
    }

    // A missing word fails the expectation and yields 0, so comparisons against it still report
    // instead of crashing.
    std::int32_t Word(std::uint32_t address) const
    {
        const std::optional<std::uint32_t> word = unit->Word(address);
        EXPECT_TRUE(word.has_value()) << address;
        return word ? SignExtendWord(*word) : 0;
    }

    // Sized from the image count minus one and clamped at zero, so a scene with no images asks for
    // an empty response instead of a wrapped size.
    std::vector<float> Delays() const
    {
        std::vector<float> delays(static_cast<std::size_t>(std::max(0, virtualRoom->GetImageCount() - 1)));
        std::vector<float> gains(delays.size());
        virtualRoom->GetImpulseResponse(delays, gains);
        return delays;
    }

    // Referenced by settingsGlobal for the fixture's whole life; tests change its units directly.
    TGlobalSettings globalSettings;
    // Records every message box shown, so a test can require that none appeared.
    RecordingMessages messages;
    std::shared_ptr<USBConnection> link;
    // Owned by the fixture and deleted in the destructor; tests that rebuild the window delete and
    // replace it themselves.
    TformVirtualRoom *window = nullptr;
};

TEST_F(VirtualRoomWindowTest, ApplyInEveryModelRebuildsTheSceneAndRunsTheReverbOnlyWithLateReverberation)
{
    // roomControls is whether Apply and the first material combo are enabled, boom whether the
    // Boom switch is, reverb whether the late reverberation runs in that model.
    struct Case
    {
        int model;
        bool roomControls;
        bool boom;
        bool reverb;
    };
    // The order 2, 0, 3, 1, 3 moves between models with and without late reverberation, so both
    // reverb-stop and no-stop transitions are checked.
    const Case cases[] = {{2, true, true, true}, {0, false, false, false}, {3, true, true, true},
                          {1, false, true, false}, {3, true, true, true}};
    TypeRoom("7", "5.5", "3", {"Wood", "Glass", "Carpet", "0.8"});
    for (const Case &c : cases)
    {
        // Taken before the clear, so the first task word of this round is compared with the state
        // the previous round left; the first round starts from 0.
        std::uint32_t previousTask = LastTaskWord();
        unit->ClearMessages();
        const long long before = ElapsedMs();
        ChooseModel(c.model);
        SCOPED_TRACE(c.model);
        // Exactly 200 ms of virtual time pass per Apply.
        EXPECT_EQ(ElapsedMs() - before, 200); // the two waits around the change
        EXPECT_EQ(virtualRoom->GetFieldModel(), c.model);
        EXPECT_TRUE(virtualRoom->IsStarted());
        for (int m = 0; m < 4; ++m)
        {
            // Only the chosen model's switch is on, and that one is inactive, so it cannot be
            // clicked again.
            EXPECT_EQ(window->ModelSwitches()[static_cast<std::size_t>(m)]->StateOn(), m == c.model);
            EXPECT_EQ(window->ModelSwitches()[static_cast<std::size_t>(m)]->Active(), m != c.model);
        }
        EXPECT_EQ(window->buttonApply->isEnabled(), c.roomControls);
        EXPECT_EQ(window->cb0->isEnabled(), c.roomControls);
        EXPECT_EQ(window->sBoom->isEnabled(), c.boom);
        const std::uint32_t task = LastTaskWord();
        EXPECT_EQ((task & kReverbTask) != 0, c.reverb);
        EXPECT_NE(task & kSceneTask, 0u);

        // Order on the wire: the scene stops (when it ran), the reverberator's task goes, its
        // registers follow, it starts again, and the scene starts last.
        std::vector<std::string> steps;
        for (const SimMessage &message : unit->Messages())
        {
            std::string step;
            // Addresses 512 to 557 are counted as the reverberator's register block and every
            // other address as the scene's.
            if (message.kind == Kind::RegisterWrite)
                step = message.address >= 512 && message.address <= 557 ? "reverb registers" : "scene registers";
            else if (message.kind == Kind::TaskWrite)
            {
                // Bits that differ from the previous state, ignoring the stop bit. From 0x110000
                // to 0x210000: the stop bit is set, changed = 0x300000 & ~0x200000 = 0x100000, so
                // the step is "scene stop".
                const std::uint32_t changed = (message.value ^ previousTask) & ~kSceneStop;
                // A scene step is a start only when the scene bit is set without the stop bit;
                // anything else touching the scene counts as a stop.
                if ((message.value & kSceneStop) != 0 || (changed & kSceneTask) != 0)
                    step = (message.value & kSceneStop) != 0 || (message.value & kSceneTask) == 0 ? "scene stop"
                                                                                                : "scene start";
                else if ((changed & kReverbTask) != 0)
                    step = (message.value & kReverbTask) != 0 ? "reverb start" : "reverb stop";
                // The stop bit is dropped so the next word is compared with the plain running
                // state.
                previousTask = message.value & ~kSceneStop;
            }
            // Repeated neighbours collapse, so a run of register writes counts as one step.
            if (!step.empty() && (steps.empty() || steps.back() != step))
                steps.push_back(step);
        }
        std::vector<std::string> expected;
        // The first case starts from nothing running, so there is no scene stop to expect.
        if (&c != &cases[0])
            expected.push_back("scene stop");
        // The pointer step back to the previous case is valid because the first case is excluded;
        // the reverberator stops only if that case ran it.
        if (&c != &cases[0] && (&c - 1)->reverb)
            expected.push_back("reverb stop");
        if (c.reverb)
            expected.insert(expected.end(), {"reverb registers", "reverb start"});
        expected.insert(expected.end(), {"scene registers", "scene start"});
        EXPECT_EQ(steps, expected);
    }
    // Every round applied the room typed before the loop: Glass gives wall 1 float(sqrt(0.96)) and
    // the typed 0.8 goes to wall 3 as it stands.
    EXPECT_FLOAT_EQ(virtualRoom->GetRoomLength(), 7.0f);
    EXPECT_FLOAT_EQ(virtualRoom->GetRoomWidth(), 5.5f);
    EXPECT_FLOAT_EQ(virtualRoom->GetWallCoefficient(3), 0.8f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(1), static_cast<float>(std::sqrt(0.96)));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(VirtualRoomWindowTest, AutosetFollowsTheRoomAndTheKnobsSendTheirRoundedValues)
{
    for (const int model : {2, 3})
    {
        SCOPED_TRACE(model);
        TypeRoom("12", "9", "4", {"Wood", "Marble", "Heavy Velour", "Brick"});
        ChooseModel(model);
        const std::vector<float> delays = Delays();
        ASSERT_FALSE(delays.empty());

        // The autoset from the previewed images, computed independently.
        const double largest = *std::max_element(delays.begin(), delays.end());
        // The end time is 0.025 times the latest image delay, times 0.75 in model 2 and 0.62 in
        // model 3: a largest delay of 4000 gives 75 or 62.
        const double tEnd = 0.025 * largest * (model == 2 ? 0.75 : 0.62);
        // Only length and width enter the mean dimension.
        const double meanDim = (12.0 + 9.0) / 2.0;
        double product = 1.0;
        // Wood, Marble, Heavy Velour and Brick, each rounded to float as the combos hold them; g
        // is their geometric mean.
        for (const double factor : {0.9, 0.99, 0.45, 0.97})
            product *= static_cast<float>(std::sqrt(factor));
        const double g = std::pow(product, 0.25);
        const double t = 0.001 * tEnd;
        // g^(335 t / D) · k · D / (335 t) with t in seconds and k = 2/7 or 0.4. For g = 0.9, D = 7
        // and t = 0.075: 0.9^3.589 ≈ 0.685, times 2/7 and 7/25.125, gives about 0.0545.
        const double volume = std::pow(g, 335.0 * t / meanDim) * (model == 2 ? 2.0 / 7.0 : 0.4) * meanDim / (335.0 * t);
        EXPECT_NEAR(window->autosetVolume, volume, 1e-5);
        EXPECT_NEAR(window->autosetPredelay, tEnd - 62.0, 1e-3);

        // The decay derives from the scene's reverberation time and goes as Q23 to 541 and 555;
        // 521 gets 0.36·decay + 0.25 and 540 gets decay + 0.15 clamped to 0.25..0.5, so a decay of
        // 0.5 gives 0.43 and 0.5.
        const double decay = ExpectedDecay(virtualRoom->GetReverbTime());
        EXPECT_NEAR(window->decay, decay, 1e-6);
        EXPECT_EQ(Word(541), Q23(window->decay));
        EXPECT_EQ(Word(555), Q23(window->decay));
        EXPECT_EQ(Word(521), Q23(0.36f * window->decay + 0.25f));
        EXPECT_EQ(Word(540), Q23(std::clamp(window->decay + 0.15f, 0.25f, 0.5f)));

        // The knobs carry the autoset values at their steps and send those.
        const int predelay = std::clamp(static_cast<int>(std::floor(tEnd - 62.0 + 0.5)), 0, 400);
        EXPECT_EQ(window->dPredelay->Position(), predelay);
        EXPECT_EQ(Word(512), predelay * 40);
        // Volume times 100 rounded, at most 99: 0.0545 gives position 5.
        EXPECT_EQ(window->dVolume->Position(), std::min(99, static_cast<int>(std::floor(volume * 100.0 + 0.5))));
        EXPECT_EQ(Word(557), Q23(window->dVolume->GetValue()));
        EXPECT_FLOAT_EQ(window->dColour->GetValue(), 1.0f);
        // With autoset on, the predelay knob and its edit cannot be moved by the operator.
        EXPECT_FALSE(window->dPredelay->Active());
        EXPECT_FALSE(window->ePredelay->isEnabled());
    }

    // Autoset off frees the knobs; turned on again it restores the autoset values and colour 1.
    window->sAutoset->SetStateOn(false);
    EXPECT_TRUE(window->dVolume->Active());
    EXPECT_TRUE(window->eVolume->isEnabled());
    window->dPredelay->SetPosition(250);
    window->dColour->SetValue(4.0f);
    window->dVolume->SetPosition(3);
    unit->ClearMessages();
    // Switching autoset back on discards the three manual values.
    window->sAutoset->SetStateOn(true);
    EXPECT_EQ(window->dVolume->Position(),
              std::min(99, static_cast<int>(std::floor(window->autosetVolume * 100.0 + 0.5))));
    EXPECT_EQ(window->dPredelay->Position(),
              std::clamp(static_cast<int>(std::floor(window->autosetPredelay + 0.5)), 0, 400));
    EXPECT_FLOAT_EQ(window->dColour->GetValue(), 1.0f);
    for (TQORKnob *knob : {window->dPredelay, window->dVolume, window->dColour})
        EXPECT_FALSE(knob->Active());
    // The restored predelay is written to the unit again, not only shown.
    EXPECT_EQ(Word(512), window->dPredelay->Position() * 40);
    EXPECT_FLOAT_EQ(virtualRoom->GetReverbColour(), 1.0f);
}

TEST_F(VirtualRoomWindowTest, ApplyMutesTheMasterAroundTheChangeAndPutsTheMutesBack)
{
    // The window reaches the master through the global formMaster, which must be cleared before
    // the unique_ptr frees it.
    auto master = std::make_unique<TformMaster>(nullptr);
    formMaster = master.get();
    TypeRoom("8", "6", "3");
    // (time in ms, "in" or "out", mask) of every master mute the unit received.
    const auto mutes = [this]
    {
        std::vector<std::tuple<long long, std::string, int>> found;
        for (const SimMessage &message : Of(Kind::ControlMessage))
        {
            // Only input and output mute words count; volume and other control words are skipped.
            const ControlWord word = UnitAddressMap::DecodeControlWord(static_cast<std::int32_t>(message.value));
            if (word.kind == ControlWord::InputMutes || word.kind == ControlWord::OutputMutes)
                found.emplace_back(std::chrono::duration_cast<std::chrono::milliseconds>(message.time).count(),
                                   word.kind == ControlWord::InputMutes ? "in" : "out", word.mask);
        }
        return found;
    };

    unit->ClearMessages();
    ChooseModel(2);
    auto found = mutes();
    // The mask grows one bit per message, so the sixth output message carries all six bits, 0x3F,
    // and the second input message 0x3; the releases then shrink the masks back to 0.
    ASSERT_EQ(found.size(), 16u); // six outputs and two inputs off, then on again
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(std::get<1>(found[k]), "out");
    EXPECT_EQ(std::get<2>(found[5]), 0x3F);
    EXPECT_EQ(std::get<1>(found[6]), "in");
    EXPECT_EQ(std::get<2>(found[7]), 0x3);
    EXPECT_EQ(std::get<1>(found[8]), "in");
    EXPECT_EQ(std::get<2>(found[9]), 0);
    EXPECT_EQ(std::get<1>(found[10]), "out");
    // The outputs are released 100 ms after the inputs are.
    EXPECT_EQ(std::get<0>(found[10]) - std::get<0>(found[9]), 100);
    EXPECT_EQ(std::get<0>(found[8]) - std::get<0>(found[7]), 100); // motion stopped, then the wait
    EXPECT_EQ(std::get<2>(found[15]), 0);
    // The scene starts while everything is muted: before the ninth mute message, the first release.
    std::size_t sceneStart = 0;
    std::size_t firstRelease = 0;
    int muteMessages = 0;
    const std::vector<SimMessage> all = unit->Messages();
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        // Index 0 doubles as "not found yet", so the first scene task word after that is taken.
        if (all[i].kind == Kind::TaskWrite && (all[i].value & kSceneTask) != 0 && sceneStart == 0)
            sceneStart = i;
        // The ninth mute message is the first release, since eight mutes come first.
        if (all[i].kind == Kind::ControlMessage &&
            UnitAddressMap::DecodeControlWord(static_cast<std::int32_t>(all[i].value)).kind != ControlWord::Volume &&
            ++muteMessages == 9)
            firstRelease = i;
    }
    EXPECT_LT(sceneStart, firstRelease);

    // A master mute the operator set holds through an Apply, also a refused one.
    master->switchMuteOuts->SetStateOn(false);
    for (const QString &height : {QString("3"), QString("0")})
    {
        TypeRoom("8", "6", height);
        unit->ClearMessages();
        window->Apply();
        EXPECT_FALSE(master->switchMuteOuts->StateOn());
        EXPECT_TRUE(master->switchMuteIns->StateOn());
        EXPECT_EQ(unit->OutputMuteMask(), 0x3F);
        EXPECT_EQ(unit->InputMuteMask(), 0);
        // With the outputs already muted, only input mutes go out around the change.
        for (const auto &[time, which, mask] : mutes())
            EXPECT_EQ(which, "in");
    }
    formMaster = nullptr;
}

TEST(VirtualRoomAutoset, WorkedDecaysAndGuards)
{
    const std::array<float, 4> walls{0.9f, 0.9f, 0.9f, 0.9f};
    const std::vector<float> delays{400.0f, 4000.0f, 2500.0f};
    struct Case
    {
        float time;
        double decay;
    };
    // Times are worked through the same cubic as ExpectedDecay, with the 0.85 cap from about 10.2
    // s on, infinity included; 0.5 and 0 give negative decays, which are kept.
    const Case cases[] = {
        {1.0f, 0.19915},  {2.0f, 0.48723},  {5.0f, 0.76357}, {8.0f, 0.82340},
        {10.0f, 0.84903}, {10.2f, 0.85},    {40.0f, 0.85},   {std::numeric_limits<float>::infinity(), 0.85},
        {0.5f, -0.04682}, {0.0f, -0.41399},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(TformVirtualRoom::ComputeAutoset(2, c.time, delays, 8.0f, 6.0f, walls).decay, c.decay, 5e-5)
            << c.time;
    // The decay crosses zero between 0.58 and 0.585 s.
    EXPECT_LT(TformVirtualRoom::ComputeAutoset(2, 0.58f, delays, 8, 6, walls).decay, 0.0f);
    EXPECT_GT(TformVirtualRoom::ComputeAutoset(2, 0.585f, delays, 8, 6, walls).decay, 0.0f);

    const TformVirtualRoom::Autoset motion = TformVirtualRoom::ComputeAutoset(2, 1.0f, delays, 8, 6, walls);
    // The largest delay is 4000, so tEnd = 0.025 · 4000 · 0.75 = 75 and the predelay is 75 - 62 =
    // 13.
    EXPECT_FLOAT_EQ(motion.tEnd, 75.0f);
    EXPECT_FLOAT_EQ(motion.predelay, 13.0f);
    const double e = 335.0 * 0.075 / 7.0;
    EXPECT_NEAR(motion.volume, std::pow(0.9, e) * (2.0 / 7.0) * 7.0 / (335.0 * 0.075), 1e-6);
    // Model 3 scales by 0.62: 0.025 · 4000 · 0.62 = 62.
    EXPECT_FLOAT_EQ(TformVirtualRoom::ComputeAutoset(3, 1.0f, delays, 8, 6, walls).tEnd, 62.0f);

    // No image later than 0: no time to divide by, no volume.
    const TformVirtualRoom::Autoset none = TformVirtualRoom::ComputeAutoset(2, 1.0f, {}, 8, 6, walls);
    EXPECT_EQ(none.volume, 0.0f);
    EXPECT_FLOAT_EQ(none.predelay, -62.0f);
}

TEST_F(VirtualRoomWindowTest, RefusedValuesKeepTheRoomAndRestartSceneAndReverb)
{
    auto master = std::make_unique<TformMaster>(nullptr);
    formMaster = master.get();
    TypeRoom("8", "6", "3");
    ChooseModel(3);
    const float length = virtualRoom->GetRoomLength();
    // The box waits for the operator: by then the scene runs and the unit plays again.
    bool runningWhileShown = false;
    // Runs while the error box is shown and records whether the scene is running with no master
    // mutes by then.
    messages.whileShown = [&](const RecordingMessages::Message &)
    {
        runningWhileShown =
            virtualRoom->IsStarted() && unit->OutputMuteMask() == 0 && unit->InputMuteMask() == 0;
    };
    struct Case
    {
        QString length;
        QString height;
        QString material;
    };
    // Non-numbers, zero and negative sizes, NaN, infinity, coefficients outside 0..1, an unknown
    // material name, empty text and a height beyond float range are all refused.
    const Case cases[] = {
        {"abc", "3", "Brick"}, {"8", "0", "Brick"},   {"8", "-2", "Brick"}, {"nan", "3", "Brick"},
        {"inf", "3", "Brick"}, {"8", "3", "1.2"},     {"8", "3", "-0.1"},   {"8", "3", "Concrete"},
        {"", "3", "Brick"},    {"8", "1e40", "Brick"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.length.toStdString() + " " + c.height.toStdString() + " " + c.material.toStdString());
        TypeRoom(c.length, "6", c.height, {"Brick", c.material, "Brick", "Brick"});
        messages.messages.clear();
        unit->ClearMessages();
        window->buttonApply->click();
        EXPECT_EQ(messages.Texts(RecordingMessages::Kind::Error),
                  std::vector<std::string>{"Given values are not valid."});
        EXPECT_TRUE(runningWhileShown);
        // A refused Apply leaves the room exactly as before, restarting the scene and the late
        // reverberation it stopped.
        EXPECT_EQ(virtualRoom->GetRoomLength(), length);
        EXPECT_EQ(virtualRoom->GetFieldModel(), 3);
        EXPECT_TRUE(virtualRoom->IsStarted());
        EXPECT_NE(LastTaskWord() & kReverbTask, 0u); // the late reverberation runs on
        EXPECT_TRUE(Of(Kind::RegisterWrite).size() > 0); // the scene's start
    }

    // In a model without late reverberation the reverberator stays off.
    TypeRoom("8", "6", "3");
    ChooseModel(1);
    // A refused Apply in model 1, which has no late reverberation, must not start the
    // reverberator.
    TypeRoom("8", "6", "0");
    window->Apply();
    EXPECT_EQ(LastTaskWord() & kReverbTask, 0u);
    formMaster = nullptr;
}

TEST_F(VirtualRoomWindowTest, SizesAreClampedAndTypedCoefficientsUsed)
{
    TypeRoom("45", "0.5", "2.5", {"0.5", "Heavy Carpet", " 1 ", "0"});
    ChooseModel(2);
    // 45 m is clamped to 30 and 0.5 m to 1; the edits are rewritten with two decimals.
    EXPECT_FLOAT_EQ(virtualRoom->GetRoomLength(), 30.0f);
    EXPECT_FLOAT_EQ(virtualRoom->GetRoomWidth(), 1.0f);
    EXPECT_EQ(window->editX->text(), "30.00");
    EXPECT_EQ(window->editY->text(), "1.00");
    EXPECT_EQ(window->editZ->text(), "2.50");
    // A typed number is taken as the coefficient itself, surrounding spaces are trimmed, and both
    // 0 and 1 are accepted.
    EXPECT_EQ(virtualRoom->GetWallCoefficient(0), 0.5f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(1), static_cast<float>(std::sqrt(0.61)));
    EXPECT_EQ(virtualRoom->GetWallCoefficient(2), 1.0f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(3), 0.0f);
    EXPECT_TRUE(messages.messages.empty());

    // The materials carry float(sqrt(factor)) exactly.
    const double factors[] = {0.97, 0.86, 0.61, 0.94, 0.45, 0.9, 0.96, 0.99};
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(window->cb2->itemData(m).toFloat(), static_cast<float>(std::sqrt(factors[m]))) << m;
}

TEST_F(VirtualRoomWindowTest, TallRoomsTypedOrStoredDecayAsLongAsTheirReverberationLasts)
{
    // Brick walls, 8 x 6 m: as the height grows the time tends to 0.16 L W / (W (1 - r0² + 1 - r1²)
    // + L (1 - r2² + 1 - r3²)), about 9.1 s, whose decay lies just below the cap; heights whose
    // products pass the largest float take that time too.
    const float brick = static_cast<float>(std::sqrt(0.97));
    const std::array<float, 4> walls{brick, brick, brick, brick};
    struct Case
    {
        const char *height;
        bool stored; // from a "virtualroom" element, else typed
    };
    // Typed heights reach the largest float; stored heights may also be written as 3.4028235e38,
    // which strtof rounds to that largest float.
    const Case cases[] = {
        {"3", false},    {"1e30", false}, {"8.5e37", false},
        {"1e38", false}, {"3e38", false}, {"3.4028234e38", false},
        {"2e38", true},  {"3e38", true},  {"3.4028235e38", true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.stored ? "stored " : "typed ") + c.height);
        unit->ClearMessages();
        if (c.stored)
        {
            XmlDocument document;
            // 0.984885752 is stored for each wall; the combo showing Brick means the load matched
            // it to Brick's float coefficient.
            ASSERT_TRUE(document.LoadText(
                std::string("<virtualroom><sm>2</sm><x>8</x><y>6</y><z>") + c.height +
                "</z><cr0>0.984885752</cr0><cr1>0.984885752</cr1><cr2>0.984885752</cr2>"
                "<cr3>0.984885752</cr3><autoset>-1</autoset><modulation>0</modulation>"
                "<predelay>0</predelay><colour>1</colour><volume>0</volume></virtualroom>"));
            window->LoadRoom(document.Root());
            EXPECT_EQ(window->cb0->currentText(), "Brick");
        }
        else
        {
            TypeRoom("8", "6", c.height);
            ChooseModel(2);
        }
        // strtof gives the exact float the text should become, so the scene's height is compared
        // exactly.
        const float height = std::strtof(c.height, nullptr);
        ASSERT_EQ(virtualRoom->GetRoomHeight(), height);
        ASSERT_EQ(virtualRoom->GetWallCoefficient(0), brick);

        const long double time = ExpectedReverbTime(8, 6, height, walls);
        // The scene's time must agree with the extended-precision Sabine time to a relative 1e-5,
        // even where l·w·h in float would overflow.
        EXPECT_NEAR(virtualRoom->GetReverbTime(), time, 1e-5L * time);
        const double decay = ExpectedDecay(static_cast<double>(time));
        EXPECT_GT(decay, 0.7);
        EXPECT_NEAR(window->decay, decay, 1e-6);
        EXPECT_EQ(Word(541), Q23(window->decay));
        EXPECT_EQ(Word(555), Q23(window->decay));
        EXPECT_EQ(Word(540), Q23(std::clamp(window->decay + 0.15f, 0.25f, 0.5f)));
        // 554 mirrors 540.
        EXPECT_EQ(Word(554), Word(540));
        EXPECT_EQ(Word(521), Q23(0.36f * window->decay + 0.25f));
        EXPECT_GT(Word(535), 0);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(VirtualRoomWindowTest, EditsKeepTheExactValueBehindTheirText)
{
    globalSettings.distanceUnits = 1; // feet
    window->UpdateUnits();
    EXPECT_EQ(window->l1->text(), "ft");

    XmlDocument document;
    document.LoadText("<virtualroom><sm>2</sm><x>5</x><y>4.2</y><z>2.7</z><cr0>0.123456</cr0>"
                      "<cr1>0.5</cr1><cr2>0.984886</cr2><cr3>0.948683321</cr3><autoset>-1</autoset>"
                      "<modulation>0</modulation><predelay>0</predelay><colour>1</colour><volume>0</volume>"
                      "<boom>0</boom></virtualroom>");
    window->LoadRoom(document.Root());
    // 5 m is shown as 16.40 ft.
    EXPECT_EQ(window->editX->text(), "16.40");
    EXPECT_EQ(window->cb0->currentText(), "0.12");
    EXPECT_EQ(window->cb1->currentText(), "0.50");
    // 0.984886 is printed because it is not exactly Brick's float coefficient; 0.948683321 equals
    // Wood's float(sqrt(0.9)) and so shows as Wood.
    EXPECT_EQ(window->cb2->currentText(), "0.98"); // the printed value is not Brick's own coefficient
    EXPECT_EQ(window->cb3->currentText(), "Wood");
    EXPECT_EQ(virtualRoom->GetRoomLength(), 5.0f);
    EXPECT_EQ(virtualRoom->GetRoomWidth(), 4.2f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(0), 0.123456f);

    // The same room again is no change: nothing is applied.
    const long long before = ElapsedMs();
    window->LoadRoom(document.Root());
    EXPECT_EQ(ElapsedMs(), before);

    // Typing replaces the exact value.
    window->editX->setText("16.4");
    window->cb0->setEditText("0.120");
    window->Apply();
    EXPECT_EQ(virtualRoom->GetRoomLength(), globalSettings.DistanceFromUser(16.4f));
    EXPECT_NE(virtualRoom->GetRoomLength(), 5.0f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(0), 0.12f);

    // The tallest rooms a float holds lie beyond a float in feet: the edit still shows a number,
    // and Apply keeps the exact height behind it.
    globalSettings.distanceUnits = 0;
    window->UpdateUnits();
    // In feet, 3e38 m is about 9.84e38, beyond float range, yet the edit must still show a number,
    // and Apply with that text unchanged must keep 3e38.
    window->editZ->setText("3e38");
    window->Apply();
    globalSettings.distanceUnits = 1;
    window->UpdateUnits();
    bool number = false;
    const double shown = QLocale::c().toDouble(window->editZ->text(), &number);
    EXPECT_TRUE(number) << window->editZ->text().toStdString();
    EXPECT_NEAR(shown, 3e38 * 3.28, 1e33);
    window->Apply();
    EXPECT_EQ(virtualRoom->GetRoomHeight(), 3e38f);
}

TEST_F(VirtualRoomWindowTest, DamagedRoomElementsChangeNothing)
{
    TypeRoom("8", "6", "3", {"Wood", "Wood", "Wood", "Wood"});
    ChooseModel(2);
    window->sModulation->SetStateOn(true);
    // A valid element; each damage below edits one part of it or removes that part.
    const std::string good = "<sm>3</sm><x>9</x><y>7</y><z>3</z><cr0>0.5</cr0><cr1>0.5</cr1><cr2>0.5</cr2>"
                             "<cr3>0.5</cr3><autoset>0</autoset><modulation>0</modulation>"
                             "<predelay>30</predelay><colour>2</colour><volume>0.3</volume>";
    const std::vector<std::pair<std::string, std::string>> damages = {
        {"<sm>3</sm>", "<sm>4</sm>"},
        {"<sm>3</sm>", "<sm>-1</sm>"},
        {"<x>9</x>", "<x>nine</x>"},
        {"<cr2>0.5</cr2>", ""},
        {"<z>3</z>", "<z>0</z>"},
        {"<cr1>0.5</cr1>", "<cr1>1.5</cr1>"},
        {"<autoset>0</autoset>", "<autoset>yes</autoset>"},
        {"<volume>0.3</volume>", ""},
        {"<z>3</z>", "<z>1e39</z>"}, // beyond single precision
    };
    for (const auto &[from, to] : damages)
    {
        std::string text = good;
        // Each search text occurs in the valid element, so find never returns npos here.
        text.replace(text.find(from), from.size(), to);
        XmlDocument document;
        ASSERT_TRUE(document.LoadText("<virtualroom>" + text + "</virtualroom>"));
        unit->ClearMessages();
        // A damaged element throws before anything is sent or shown: the edits, combos and
        // switches keep the state the test set up.
        EXPECT_THROW(window->LoadRoom(document.Root()), XmlError) << to;
        EXPECT_TRUE(unit->Messages().empty());
        EXPECT_EQ(window->editX->text(), "8.00");
        EXPECT_EQ(window->cb0->currentText(), "Wood");
        EXPECT_TRUE(window->sMO->StateOn());
        EXPECT_TRUE(window->sModulation->StateOn());
        EXPECT_TRUE(window->sAutoset->StateOn());
    }

    // Without "boom" the element is whole: Boom off.
    window->sBoom->SetStateOn(true);
    XmlDocument document;
    ASSERT_TRUE(document.LoadText("<virtualroom>" + good + "</virtualroom>"));
    // Without a boom element the load succeeds with Boom off, and applies model 3, the room and
    // the manual knobs.
    window->LoadRoom(document.Root());
    EXPECT_FALSE(window->sBoom->StateOn());
    EXPECT_FALSE(virtualRoom->GetBoom());
    EXPECT_TRUE(window->sSO->StateOn());
    EXPECT_EQ(virtualRoom->GetFieldModel(), 3);
    EXPECT_EQ(virtualRoom->GetRoomLength(), 9.0f);
    EXPECT_FALSE(window->sAutoset->StateOn());
    EXPECT_EQ(window->dPredelay->Position(), 30);
    EXPECT_FLOAT_EQ(window->dColour->GetValue(), 2.0f);
    EXPECT_FLOAT_EQ(window->dVolume->GetValue(), 0.3f);
    // Predelay 30 at 40 per step gives 1200.
    EXPECT_EQ(Word(512), 1200);
}

TEST_F(VirtualRoomWindowTest, SettingsRoundTripAndStartUpSelectsTheStoredModel)
{
    TypeRoom("11.5", "7.25", "3.5", {"Carpet", "0.333", "Marble", "Glass"});
    ChooseModel(3);
    // Manual values, so the saved settings carry the knob positions rather than autoset ones.
    window->sAutoset->SetStateOn(false);
    window->sModulation->SetStateOn(true);
    window->sBoom->SetStateOn(true);
    window->dPredelay->SetPosition(33);
    window->dColour->SetValue(2.5f);
    window->dVolume->SetValue(0.42f);
    XmlDocument saved;
    ASSERT_TRUE(saved.LoadText("<formVirtualRoom/>"));
    window->SaveSettings(saved.Root());
    const std::string text = saved.ToText();

    // The program ends and starts again.
    delete window;
    MakeScene();
    window = new TformVirtualRoom(nullptr);
    formVirtualRoom = window;
    unit->ClearMessages();
    const long long before = ElapsedMs();
    // Loading the settings only sets the controls: no virtual time passes and the scene keeps
    // PanningOnly until Apply.
    window->LoadSettings(saved.Root());
    EXPECT_EQ(ElapsedMs(), before); // the first show applies, not the settings
    EXPECT_TRUE(window->sSO->StateOn());
    // The stored model's switch is on and inactive, and Apply is enabled for it.
    EXPECT_FALSE(window->sSO->Active());
    EXPECT_TRUE(window->buttonApply->isEnabled());
    EXPECT_EQ(virtualRoom->GetFieldModel(), TVirtualRoom::PanningOnly);
    EXPECT_FALSE(window->loadingSettings);

    // Apply takes the stored model, room and late-reverberation values; 525 holds 1317 with
    // modulation on.
    window->Apply();
    EXPECT_EQ(virtualRoom->GetFieldModel(), 3);
    EXPECT_EQ(virtualRoom->GetRoomWidth(), 7.25f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(1), 0.333f);
    EXPECT_EQ(window->dPredelay->Position(), 33);
    EXPECT_EQ(Word(512), 33 * 40);
    EXPECT_EQ(Word(525), 1317);
    EXPECT_TRUE(virtualRoom->GetBoom());
    XmlDocument again;
    again.LoadText("<formVirtualRoom/>");
    window->SaveSettings(again.Root());
    // Saving again must give the same text, so a load and save lose nothing.
    EXPECT_EQ(again.ToText(), text);

    // A settings element without "virtualroom" fails as a whole.
    XmlDocument empty;
    empty.LoadText("<formVirtualRoom/>");
    // Without a virtualroom child the load throws and still clears loadingSettings.
    EXPECT_THROW(window->LoadSettings(empty.Root()), XmlError);
    EXPECT_FALSE(window->loadingSettings);
}

TEST_F(VirtualRoomWindowTest, TrajectoryRoomsCompareAndApplyAlsoWhileLocked)
{
    TypeRoom("8", "6", "3");
    ChooseModel(2);
    // While locked the operator's controls are disabled, but trajectory rooms are still compared
    // and applied.
    window->Lock();
    EXPECT_EQ(window->lBlock->text(), "Playing or recording trajectory!");
    EXPECT_FALSE(window->buttonApply->isEnabled());
    EXPECT_FALSE(window->dVolume->isEnabled());

    RecordedSequence sequence;
    // A sequence without a header and a null sequence both report no difference.
    EXPECT_FALSE(window->ApplySequenceRoom(&sequence, true));
    EXPECT_FALSE(window->ApplySequenceRoom(nullptr, true));

    const float brick = static_cast<float>(std::sqrt(0.97));
    // The arguments are the model, length, width, height, four wall coefficients, autoset,
    // modulation, boom, predelay, colour and volume.
    sequence.SetHeader(2, 8.0f, 6.0f, 3.0f, brick, brick, brick, brick, false, true, true, 40.0f, 3.0f, 0.5f);
    long long before = ElapsedMs();
    // The same room returns false and takes no time, yet the late-reverberation controls still
    // take the header's values.
    EXPECT_FALSE(window->ApplySequenceRoom(&sequence, true));
    EXPECT_EQ(ElapsedMs(), before); // the same room: nothing applied
    EXPECT_EQ(window->editX->text(), "8");
    EXPECT_FALSE(window->sAutoset->StateOn());
    EXPECT_TRUE(window->sModulation->StateOn());
    EXPECT_TRUE(window->sBoom->StateOn());
    EXPECT_EQ(window->dPredelay->Position(), 40);
    EXPECT_FLOAT_EQ(window->dColour->GetValue(), 3.0f);

    sequence.SetHeader(3, 10.5f, 6.0f, 3.0f, brick, 0.7f, brick, brick, true, false, false, 0.0f, 1.0f, 0.0f);
    // With false the room is only compared: it differs, so the result is true, while the model
    // stays 2.
    EXPECT_TRUE(window->ApplySequenceRoom(&sequence, false));
    EXPECT_EQ(virtualRoom->GetFieldModel(), 2); // only compared
    EXPECT_TRUE(window->ApplySequenceRoom(&sequence, true));
    EXPECT_EQ(virtualRoom->GetFieldModel(), 3);
    EXPECT_EQ(virtualRoom->GetRoomLength(), 10.5f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(1), 0.7f);
    EXPECT_EQ(window->editX->text(), "10.50"); // Apply shows the applied room
    EXPECT_EQ(window->cb1->currentText(), "0.70");
    EXPECT_TRUE(window->sSO->StateOn());
    EXPECT_TRUE(window->sAutoset->StateOn());
    // Once applied, the same header compares equal.
    EXPECT_FALSE(window->ApplySequenceRoom(&sequence, false));

    // A header Apply would refuse is neither compared nor applied (the trajectory reader refuses
    // such a file in the first place).
    for (const auto &[model, length, width, height, wall] :
         {std::tuple{7, 10.5f, 6.0f, 3.0f, brick}, std::tuple{2, 1e30f, -4.0f, 0.0f, 5.0f},
          std::tuple{2, 8.0f, 6.0f, 3.0f, -1.0f}})
    {
        // Model 7, a zero or negative size, or a coefficient outside 0..1 is skipped: no time
        // passes and the room keeps 10.5 m.
        sequence.SetHeader(static_cast<std::uint8_t>(model), length, width, height, brick, wall, brick, brick, true,
                           false, false, 0.0f, 1.0f, 0.0f);
        before = ElapsedMs();
        EXPECT_FALSE(window->ApplySequenceRoom(&sequence, true));
        EXPECT_EQ(ElapsedMs(), before);
        EXPECT_EQ(virtualRoom->GetRoomLength(), 10.5f);
    }
    EXPECT_TRUE(messages.messages.empty());

    // Unlocking clears the notice and enables Apply again.
    window->Unlock();
    EXPECT_TRUE(window->lBlock->text().isEmpty());
    EXPECT_TRUE(window->buttonApply->isEnabled());
}

TEST_F(VirtualRoomWindowTest, LateReverberationControlsWriteAtOnce)
{
    TypeRoom("8", "6", "3");
    ChooseModel(2);
    window->sAutoset->SetStateOn(false);
    struct Step
    {
        const char *what;
        std::function<void()> act;
        std::vector<std::uint32_t> addresses;
    };
    // Each control writes its registers at once in the listed order; Boom changes the scene only
    // and writes none of them.
    const std::vector<Step> steps = {
        {"pre-delay", [&] { window->dPredelay->SetPosition(20); }, {512, 514, 513}},
        {"volume", [&] { window->dVolume->SetPosition(45); }, {557}},
        {"colour", [&] { window->dColour->SetPosition(0); }, {514, 513, 534, 535, 548, 549}},
        {"modulation on", [&] { window->sModulation->SetStateOn(true); }, {525}},
        {"boom", [&] { window->sBoom->SetStateOn(true); }, {}},
    };
    for (const Step &step : steps)
    {
        unit->ClearMessages();
        step.act();
        std::vector<std::uint32_t> addresses;
        for (const SimMessage &message : Of(Kind::RegisterWrite))
            addresses.push_back(message.address);
        EXPECT_EQ(addresses, step.addresses) << step.what;
    }
    // Predelay position 20 at 40 per step gives 800.
    EXPECT_EQ(Word(512), 800);
    EXPECT_EQ(Word(557), Q23(window->dVolume->GetValue()));
    // Colour position 0 writes its first table entry, -0.6572, to 514.
    EXPECT_EQ(Word(514), Q23(-0.6572000f)); // colour 0: entry 0
    EXPECT_EQ(Word(525), 1317);
    EXPECT_EQ(virtualRoom->GetReverbColour(), 0.0f);
    EXPECT_TRUE(virtualRoom->GetBoom());
    window->sModulation->SetStateOn(false);
    EXPECT_EQ(Word(525), 0);

    // After a reconnect SendReverb rebuilds the reverberator's registers.
    std::map<std::uint32_t, std::uint32_t> reverbMemory;
    // Snapshot of the reverberator's 20 words before the unit loses its memory.
    for (const auto &[address, word] : unit->Memory())
        if (address >= 512 && address <= 557)
            reverbMemory[address] = word;
    EXPECT_EQ(reverbMemory.size(), 20u);
    unit->PowerCycle();
    link.reset();
    USBConnection::FreeInstance();
    // The old connection is released and the shared instance freed before connecting again.
    link = ConnectInMode(0);
    // SendReverb must rebuild every one of the 20 words from the controls alone.
    window->SendReverb();
    std::map<std::uint32_t, std::uint32_t> sent;
    for (const auto &[address, word] : unit->Memory())
        if (address >= 512 && address <= 557)
            sent[address] = word;
    EXPECT_EQ(sent, reverbMemory);
}

// The first Connect after the settings are loaded sends what the late-reverberation controls show,
// whether loading moved a control or left it where it started: stored values at the controls'
// starting positions, between their steps and beyond their ranges.
TEST_F(VirtualRoomWindowTest, TheFirstConnectAfterALoadSendsWhatTheControlsShow)
{
    struct Case
    {
        const char *predelay;
        const char *colour;
        const char *volume;
        const char *modulation;
        const char *boom;
    };
    // Stored values at the controls' starting positions, rounding onto them, between steps and
    // beyond the ranges; modulation and boom use -1 and 7 as well as 0.
    const Case cases[] = {
        {"0", "1", "0", "0", "0"},            // where the controls start
        {"0.4", "1.04", "0.004", "-1", "-1"}, // onto the starting positions
        {"37.6", "2.55", "0.456", "0", "-1"}, // between steps
        {"1e9", "-3", "2", "7", "0"},         // beyond the ranges
        {"-5", "1e30", "-1", "0", "0"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.predelay) + " " + c.colour + " " + c.volume);
        // The program starts without a unit, loads its settings and applies the field.
        unit->PowerCycle();
        link.reset();
        USBConnection::FreeInstance();
        delete window;
        MakeScene();
        window = new TformVirtualRoom(nullptr);
        formVirtualRoom = window;
        XmlDocument settings;
        ASSERT_TRUE(settings.LoadText(
            std::string("<formVirtualRoom><virtualroom><sm>2</sm><x>8</x><y>6</y><z>3</z><cr0>0.5</cr0>"
                        "<cr1>0.5</cr1><cr2>0.5</cr2><cr3>0.5</cr3><autoset>0</autoset><modulation>") +
            c.modulation + "</modulation><predelay>" + c.predelay + "</predelay><colour>" + c.colour +
            "</colour><volume>" + c.volume + "</volume><boom>" + c.boom +
            "</boom></virtualroom></formVirtualRoom>"));
        window->LoadSettings(settings.Root());
        window->Apply();

        // File > Connect.
        link = ConnectInMode(0);
        window->SendReverb();
        // An independent reverberator model fed the values the controls show gives the words the
        // unit must hold.
        DattoroRev shown(40000);
        shown.SetPredelay(window->dPredelay->GetValue());
        shown.SetColour(window->dColour->GetValue());
        shown.SetVolume(window->dVolume->GetValue());
        shown.SetRate(window->sModulation->StateOn() ? 1.0f : 0.0f);
        for (const int address : {512, 513, 514, 525, 534, 548, 557})
            EXPECT_EQ(Word(static_cast<std::uint32_t>(address)), shown.Word(address)) << address;
        // The predelay on the unit follows the knob's position, not the stored value.
        EXPECT_EQ(Word(512), window->dPredelay->Position() * 40);
        EXPECT_EQ(virtualRoom->GetReverbColour(), window->dColour->GetValue());
        EXPECT_EQ(virtualRoom->GetBoom(), window->sBoom->StateOn());
    }
}

TEST_F(VirtualRoomWindowTest, PresetsRoundTripThroughTheDialog)
{
    TempFolder home;
    // The home variable is saved so it can be restored after the test points it at a temporary
    // folder.
    const char *saved = std::getenv("VANTREL418_HOME");
    const std::string savedHome = saved != nullptr ? saved : "";
    setenv("VANTREL418_HOME", home.Path().c_str(), 1);
    std::filesystem::create_directories(home / "presets");

    TypeRoom("9.5", "8", "3.2", {"Glass", "Glass", "Wood", "0.61"});
    ChooseModel(3);
    window->sBoom->SetStateOn(true);
    // Queues a zero-delay callback, which runs inside the modal dialog's event loop once it opens;
    // it checks the dialog, acts on it and closes it. It must be queued before the click, since
    // the click blocks until the dialog closes.
    const auto inDialog = [](const std::function<void(TformPresets &)> &act)
    {
        QTimer::singleShot(0, [act]
                           {
                               auto *dialog = qobject_cast<TformPresets *>(QApplication::activeModalWidget());
                               ASSERT_NE(dialog, nullptr);
                               EXPECT_EQ(dialog->windowTitle(), "Virtual room");
                               act(*dialog);
                               dialog->buttonCloseClick();
                           });
    };
    inDialog([](TformPresets &dialog)
             {
                 dialog.editName->setText("Hall");
                 dialog.buttonSaveClick();
             });
    window->buttonPresets->click();
    // Saving writes the preset file into the temporary home.
    ASSERT_TRUE(std::filesystem::exists(home / "presets/virtualroom.xml"));

    TypeRoom("4", "4", "2.5");
    ChooseModel(1);
    window->sBoom->SetStateOn(false);
    inDialog([](TformPresets &dialog)
             {
                 // Row 0 is the only preset, Hall; loading it brings back model 3, the room and
                 // Boom.
                 dialog.listBoxNames->setCurrentRow(0);
                 dialog.buttonLoadClick();
             });
    window->buttonPresets->click();
    EXPECT_EQ(virtualRoom->GetFieldModel(), 3);
    EXPECT_EQ(virtualRoom->GetRoomLength(), 9.5f);
    EXPECT_EQ(virtualRoom->GetWallCoefficient(3), 0.61f);
    EXPECT_TRUE(window->sBoom->StateOn());
    EXPECT_TRUE(messages.messages.empty());

    // Restores the home variable or removes it when it was unset before.
    if (saved != nullptr)
        setenv("VANTREL418_HOME", savedHome.c_str(), 1);
    else
        unsetenv("VANTREL418_HOME");
}

// The late-reverberation knobs and switches that MIDI and trajectories drive are found by the
// window's global name and their own, as the event dispatcher binds them.
TEST_F(VirtualRoomWindowTest, EveryControlOfTheIdTableIsFoundByItsName)
{
    std::vector<std::string> bound;
    for (const ControlIdRow &row : ControlIdTable::Rows())
    {
        // Only rows for this window are checked.
        if (row.window != "formVirtualRoom")
            continue;
        // Found by object name, as the dispatcher finds it; the row's class must match the
        // object's.
        QObject *control = window->findChild<QObject *>(QString::fromStdString(row.control));
        ASSERT_NE(control, nullptr) << row.control;
        const bool rightClass = row.controlClass == ControlClass::TQORKnob ? qobject_cast<TQORKnob *>(control) != nullptr
                                                                          : qobject_cast<TQORSwitch *>(control) != nullptr;
        EXPECT_TRUE(rightClass) << row.control;
        bound.emplace_back(row.control);
    }
    // The rows must name exactly these five controls, in this order.
    EXPECT_EQ(bound, (std::vector<std::string>{"dPredelay", "dColour", "dVolume", "sModulation", "sBoom"}));
}

TEST_F(VirtualRoomWindowTest, TheWindowTakesItsSkin)
{
    TSkinBitmaps skin;
    ASSERT_TRUE(skin.LoadSkinFile(QStringLiteral(VANTREL_SKIN_FILE)));
    // The global skin pointer is set only for ApplySkin and cleared before the stack object goes
    // away.
    SkinBitmaps = &skin;
    window->ApplySkin();
    EXPECT_FALSE(window->sPO->GetSwitchBitmap().isNull());
    EXPECT_FALSE(window->dVolume->GetKnobBitmap().isNull());
    EXPECT_FALSE(window->buttonApply->icon().isNull());
    SkinBitmaps = nullptr;
    // Hidden, the window shrinks to its title height; shown again it regains its full height.
    window->switchShowHide->SetStateOn(false);
    EXPECT_EQ(window->height(), TformGeneral::TitleHeight);
    window->switchShowHide->SetStateOn(true);
    EXPECT_GT(window->height(), 300);
}

} // namespace
