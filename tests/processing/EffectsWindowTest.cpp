/*
 * Drives two effects windows, one per channel, through their knobs and switches, and checks both
 * what reaches the simulated unit and how the windows change. Set-up points the formEffects1 and
 * formEffects2 globals at the test's windows and clears the writes made during construction;
 * tear-down frees them channel 2 first. The cases cover control names and defaults, which knobs
 * send, the order of a section start, and the strong-flanging rule. They also cover buffered sends
 * for coupled knobs, linking and unlinking from either channel with titles and folding, lamps,
 * folded heights, and saving and loading settings and window state.
 */
#include "processing/TformEffects.h"
#include "shell/XmlDocument.h"
#include "shell/XmlError.h"
#include "tests/processing/UnitWrites.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <memory>

namespace
{

// Register bases of the two slots; fields are offsets from these.
constexpr int B1 = 257;
constexpr int B2 = 289;

class EffectsWindows : public UnitWrites
{
protected:
    void SetUp() override
    {
        ConnectSpatial();
        one = std::make_unique<TformEffects>(nullptr, 1);
        two = std::make_unique<TformEffects>(nullptr, 2);
        formEffects1 = one.get();
        formEffects2 = two.get();
        // Drops what construction sent, so each test sees only its own writes.
        Clear();
    }

    void TearDown() override
    {
        // As the program frees them: each global is cleared right after its window goes.
        two.reset();
        formEffects2 = nullptr;
        one.reset();
        formEffects1 = nullptr;
    }

    // Register 100 and the task writes, in order, as "task 0x600" and "link 3".
    std::vector<std::string> TaskAndLink() const
    {
        // Other register writes are left out, so only the order of task and link writes is
        // compared.
        std::vector<std::string> events;
        char text[32];
        for (const Write &write : Writes())
            if (write.kind == Write::Task)
            {
                // Task words print in hexadecimal, matching the expectations.
                std::snprintf(text, sizeof text, "task 0x%x", write.value);
                events.emplace_back(text);
            }
            else if (write.kind == Write::Register && write.address == 100)
                events.push_back("link " + std::to_string(write.value));
        return events;
    }

    // These own the windows, and the globals alias them.
    std::unique_ptr<TformEffects> one;
    std::unique_ptr<TformEffects> two;
};

TEST_F(EffectsWindows, ControlsCarryTheirNamesIndexesAndDefaults)
{
    EXPECT_EQ(one->windowTitle(), "Effects - Channel 1");
    EXPECT_EQ(two->windowTitle(), "Effects - Channel 2");
    for (const char *name : {"dFlangerLevel", "dFlangerRate", "dFlangerDelay", "dFlangerDepth", "dFlangerFeedback",
                             "dFlangerMix", "dVibratoLevel", "dVibratoRate", "dVibratoDelay", "dVibratoMix",
                             "dChorusLevel", "dChorusRate", "dChorusDelay", "dChorusDepth", "dChorusMix"})
        EXPECT_NE(two->findChild<TQORKnob *>(name), nullptr) << name;
    for (const char *name : {"switchFlangerStart", "switchFlangerStrong", "switchVibratoStart", "switchChorusStart",
                             "switchStereoLink"})
        EXPECT_NE(one->findChild<TQORSwitch *>(name), nullptr) << name;
    // The start switches carry indexes 1 to 3 in flanger, vibrato, chorus order.
    EXPECT_EQ(one->switchFlangerStart->Index(), 1);
    EXPECT_EQ(one->switchVibratoStart->Index(), 2);
    EXPECT_EQ(one->switchChorusStart->Index(), 3);
    const std::pair<TQORKnob *, float> defaults[] = {{one->dFlangerRate, 0.316f}, {one->dFlangerDelay, 0.707f},
                                                     {one->dVibratoDelay, 25.025f}, {one->dChorusRate, 1.58f},
                                                     {one->dChorusDelay, 25.5f}};
    for (const auto &[knob, value] : defaults)
        EXPECT_NEAR(knob->GetValue(), value, 0.005f) << knob->objectName().toStdString();
    // Strong flanging starts disabled; a later test shows negative feedback enabling it.
    EXPECT_FALSE(one->switchFlangerStrong->isEnabled());
}

TEST_F(EffectsWindows, AKnobOfAStoppedSectionSendsNothing)
{
    // Neither section is started, so moving its knobs writes nothing.
    one->dFlangerRate->SetPosition(800);
    one->dChorusMix->SetPosition(10);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(EffectsWindows, StartingTheChorusStopsTheFlangerThenSendsEveryChorusValueThenStarts)
{
    one->switchFlangerStart->SetStateOn(true);
    // Register 0x62 holds the task word; the flanger runs on slot 1 as 0x200.
    EXPECT_EQ(unit->Word(0x62), 0x200u);
    Clear();
    one->switchChorusStart->SetStateOn(true);
    // Sections exclude each other: starting the chorus turns the flanger switch off.
    EXPECT_FALSE(one->switchFlangerStart->StateOn());
    const auto writes = Writes();
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0].kind, Write::Task);
    EXPECT_EQ(writes[0].value, 0) << "the flanger's slot stops first";
    // Then comes the link word, before any chorus value.
    EXPECT_EQ(writes[1].address, 100);
    std::vector<int> chorus;
    for (std::size_t k = 2; k < writes.size(); ++k)
        chorus.push_back(writes[k].kind == Write::Register ? writes[k].address : -writes[k].value);
    // Rate, delay, depth, mix, level; strong cleared, the mode's coefficients, the task, the link word.
    EXPECT_EQ(chorus, (std::vector<int>{B1, B1 + 2, B1 + 3, B1 + 16, B1 + 2, B1 + 3, B1 + 16, B1 + 21, B1 + 22, B1 + 15,
                                        B1 + 18, B1 + 20, B1 + 19, B1 + 17, -0x200, 100}));
    EXPECT_EQ(Memory(B1 + 21), 5931640) << "chorus law at 50 %";
    EXPECT_EQ(Memory(B1 + 2), 254) << "chorus 25.50 ms at 50 %: 1019.99... samples in extended precision";
}

TEST_F(EffectsWindows, FeedbackTurnedPositiveClearsAndDisablesStrongFlanging)
{
    // Negative feedback enables the strong switch.
    one->dFlangerFeedback->SetPosition(-40);
    EXPECT_TRUE(one->switchFlangerStrong->isEnabled());
    one->switchFlangerStrong->SetStateOn(true);
    one->switchFlangerStart->SetStateOn(true);
    EXPECT_EQ(Memory(B1 + 18), 1);
    Clear();
    one->dFlangerFeedback->SetPosition(10);
    EXPECT_FALSE(one->switchFlangerStrong->StateOn());
    EXPECT_FALSE(one->switchFlangerStrong->isEnabled());
    EXPECT_FALSE(one->labelStrong->isEnabled());
    // Feedback at 10 % is 0.07 in Q23, which is 587202, and is followed by strong cleared.
    EXPECT_EQ(Registers(), (std::vector<Pair>{{B1 + 17, 587202}, {B1 + 18, 0}}));
}

TEST_F(EffectsWindows, AKnobThatACouplingDrivesSendsThroughTheBufferExceptLevelAndFeedback)
{
    two->switchVibratoStart->SetStateOn(true);
    Clear();
    // These inactive knobs stand for ones a coupling drives: the rate goes to the send buffer,
    // while the level is still sent at once.
    two->dVibratoRate->SetActive(false);
    two->dVibratoLevel->SetActive(false);
    two->dVibratoRate->SetPosition(900);
    two->dVibratoLevel->SetPosition(6);
    // 6 dB is 2^21 times 10^0.3, which is 4184368.
    EXPECT_EQ(Registers(), (std::vector<Pair>{{B2 + 15, 4184368}}));
    Clear();
    USBConnection::GetInstance(false)->FlushSendBuffer();
    ASSERT_EQ(Registers().size(), 1u);
    // The flush releases the buffered rate word at the slot-2 base.
    EXPECT_EQ(Registers()[0].first, B2);
}

TEST_F(EffectsWindows, LinkingFromChannelTwoLinksChannelOneFirstThenFoldsChannelTwo)
{
    one->switchFlangerStart->SetStateOn(true);
    Clear();
    // Linking from channel 2 first switches channel 1's link on. With the flanger running the link
    // word is 1, and then both slots start as 0x600.
    two->switchStereoLink->SetStateOn(true);
    EXPECT_TRUE(one->switchStereoLink->StateOn());
    EXPECT_EQ(TaskAndLink(), (std::vector<std::string>{"link 1", "task 0x600"}));
    EXPECT_EQ(one->windowTitle(), "Effects - Linked");
    EXPECT_EQ(two->windowTitle(), "Effects - Linked");
    EXPECT_TRUE(two->linkedView);
    // Channel 2 folds: its show-hide switch is off and disabled, and its main panel is hidden.
    EXPECT_FALSE(two->switchShowHide->StateOn());
    EXPECT_FALSE(two->switchShowHide->isEnabled());
    EXPECT_TRUE(two->panelMain->isHidden());
    // Preset titles get the " - Linked" suffix on both channels.
    EXPECT_EQ(two->PresetTitle("Chorus"), "Chorus - Linked");
    EXPECT_EQ(one->PresetTitle("Flanger"), "Flanger - Linked");
}

TEST_F(EffectsWindows, WhileLinkedChannelTwoLeavesSlotTwosTaskAndTheLinkWordToChannelOne)
{
    one->switchFlangerStart->SetStateOn(true);
    one->switchStereoLink->SetStateOn(true);
    Clear();
    two->switchChorusStart->SetStateOn(true);
    two->switchChorusStart->SetStateOn(false);
    two->switchVibratoStart->SetStateOn(true);
    // While linked, channel 2's starts and stop write neither the task word nor the link word.
    EXPECT_TRUE(TaskAndLink().empty());
    EXPECT_FALSE(Registers().empty()) << "its parameters still go out";

    // The push after a reconnect: channel 1, then channel 2.
    USBConnection::FreeInstance();
    unit->PowerCycle();
    ConnectSpatial();
    one->SendActiveEffect();
    two->SendActiveEffect();
    // Channel 1 sends its own task 0x200, then the link word and both slots; channel 2 adds
    // nothing.
    EXPECT_EQ(TaskAndLink(), (std::vector<std::string>{"task 0x200", "link 1", "task 0x600"}));
    EXPECT_EQ(unit->Word(100), 1u);
    EXPECT_EQ(unit->Word(0x62), 0x600u);
}

TEST_F(EffectsWindows, UnlinkingReopensChannelTwoAndRunsItsOwnEffectOrStopsItsSlot)
{
    // Channel 2's chorus section is folded before linking, so it can be checked again after
    // unlinking.
    two->switchShowHideChorus->SetStateOn(false);
    two->switchChorusStart->SetStateOn(true);
    one->switchVibratoStart->SetStateOn(true);
    one->switchStereoLink->SetStateOn(true);
    // With vibrato on channel 1 the link word is 3.
    EXPECT_EQ(unit->Word(100), 3u);
    Clear();
    one->switchStereoLink->SetStateOn(false);
    EXPECT_FALSE(two->switchStereoLink->StateOn());
    EXPECT_TRUE(two->switchShowHide->isEnabled());
    EXPECT_TRUE(two->switchShowHide->StateOn());
    EXPECT_FALSE(two->panelMain->isHidden());
    EXPECT_TRUE(two->panelChorus->isHidden()) << "its own fold switches as they were";
    EXPECT_EQ(two->windowTitle(), "Effects - Channel 2");
    // Unlinking writes task 0x600 and two link-word clears, and channel 2 resumes its chorus on
    // slot 2.
    EXPECT_EQ(TaskAndLink(), (std::vector<std::string>{"task 0x600", "link 0", "link 0"}));
    EXPECT_EQ(Memory(B2 + 20), 8388607) << "channel 2's chorus coefficients";

    // Linked again with nothing on in channel 2: releasing stops slot 2.
    two->switchChorusStart->SetStateOn(false);
    one->switchStereoLink->SetStateOn(true);
    Clear();
    two->switchStereoLink->SetStateOn(false); // channel 1 unlinks first
    // Channel 1's unlink clears the link word and leaves only slot 1 running, 0x200; a second link
    // clear follows.
    EXPECT_EQ(TaskAndLink(), (std::vector<std::string>{"link 0", "task 0x200", "link 0"}));
    EXPECT_EQ(unit->Word(0x62), 0x200u);
}

TEST_F(EffectsWindows, LampsShowTheRunningSectionWhileTheUnitReportsActivity)
{
    one->switchChorusStart->SetStateOn(true);
    // With activity reported, only the running chorus section's lamp lights.
    one->SetLeds(true);
    EXPECT_TRUE(one->ledChorus->StateOn());
    EXPECT_FALSE(one->ledFlanger->StateOn());
    EXPECT_FALSE(one->ledVibrato->StateOn());
}

TEST_F(EffectsWindows, FoldedSectionsShortenTheWindow)
{
    const int full = one->height();
    one->switchShowHideFlanger->SetStateOn(false);
    // Folding the flanger section takes 108 off the height and moves the vibrato title up to just
    // under the window title.
    EXPECT_EQ(one->height(), full - 108);
    EXPECT_EQ(one->panelVibratoTitle->y(), TformGeneral::TitleHeight);
    one->switchShowHide->SetStateOn(false);
    // Folding the whole window leaves only the title height.
    EXPECT_EQ(one->height(), TformGeneral::TitleHeight);
}

TEST_F(EffectsWindows, SettingsAndWindowStateRoundTripAndADamagedElementChangesNothing)
{
    one->dFlangerFeedback->SetPosition(-30);
    one->switchFlangerStrong->SetStateOn(true);
    one->dVibratoDelay->SetPosition(123);
    one->dChorusDepth->SetPosition(77);
    one->switchChorusStart->SetStateOn(true);
    one->switchShowHideVibrato->SetStateOn(false);
    XmlDocument settings;
    XmlElement element = settings.CreateRoot("formEffects1");
    // Settings and window state go into the same element.
    one->SaveSettings(element);
    one->SaveWindowState(element);
    EXPECT_EQ(element.Child("chorus").Attribute("on"), "yes");
    // Strong on is stored as -1.
    EXPECT_EQ(element.Child("flanger").Child("settings").ReadText("strong"), "-1");

    Clear();
    TformEffects restored(nullptr, 1);
    restored.LoadSettings(element);
    restored.LoadWindowState(element);
    EXPECT_TRUE(restored.switchChorusStart->StateOn());
    EXPECT_TRUE(restored.switchFlangerStrong->StateOn());
    EXPECT_EQ(restored.dVibratoDelay->Position(), 123);
    EXPECT_EQ(restored.dChorusDepth->Position(), 77);
    EXPECT_TRUE(restored.panelVibrato->isHidden());
    // Loading starts the chorus, so its delay word is written: 25.5 ms at 77 % depth is 392.7, so
    // 392.
    EXPECT_EQ(Memory(B1 + 2), static_cast<int>(std::floor(40000 * 25.5 * 0.001 * 0.77 * 0.5)));

    TformEffects untouched(nullptr, 1);
    // A level text of 12.5 makes the element invalid.
    element.Child("chorus").Child("settings").Child("level").SetText("12.5");
    Clear();
    // The throw leaves the window at its defaults and writes nothing to the unit.
    EXPECT_THROW(untouched.LoadSettings(element), XmlError);
    EXPECT_FALSE(untouched.switchChorusStart->StateOn());
    EXPECT_EQ(untouched.dFlangerFeedback->Position(), 0);
    EXPECT_TRUE(Writes().empty());
}

// The link is not stored: channel 2's window state, written while linked and read back into a
// window that is unlinked (after a restart) or linked (a layout applied meanwhile), is its own fold.
TEST_F(EffectsWindows, ChannelTwosStoredFoldIsItsOwnWhetherLinkedOrNot)
{
    // Runs once with channel 2 unfolded and once folded before linking.
    for (const bool unfolded : {true, false})
    {
        two->switchShowHide->SetStateOn(unfolded);
        one->switchStereoLink->SetStateOn(true);
        XmlDocument settings;
        XmlElement element = settings.CreateRoot("formEffects2");
        two->SaveWindowState(element);
        // The saved fold is the one from before linking, even though linking hides the main panel.
        EXPECT_EQ(element.ReadText("panelMain"), unfolded ? "yes" : "no");

        // A new, unlinked channel-2 window shows the stored fold.
        TformEffects restarted(nullptr, 2);
        restarted.LoadWindowState(element);
        EXPECT_EQ(restarted.panelMain->isHidden(), !unfolded) << unfolded;
        EXPECT_EQ(restarted.switchShowHide->StateOn(), unfolded) << unfolded;

        // Read while linked it stays folded, and unlinking shows what was read.
        element.Find("panelMain").SetText(unfolded ? "no" : "yes");
        two->LoadWindowState(element);
        // Read while linked, the main panel stays hidden.
        EXPECT_TRUE(two->panelMain->isHidden()) << unfolded;
        one->switchStereoLink->SetStateOn(false);
        // Unlinking applies the inverted text that was read.
        EXPECT_EQ(two->panelMain->isHidden(), unfolded) << unfolded;
    }
}

} // namespace
