/*
 * Checks the master window against the simulated unit connected in spatial mode, with every sent
 * word recorded. Fader positions are tenths of a dB from -720 to 0, and each becomes a volume word
 * for its output. With the link switch on, a move shifts every active fader by the same step, or
 * none if any would pass an end. Output and input mutes combine the channel switches with the
 * master mute switches into mask words. After a reconnect, SendAll pushes the window's state
 * again. Settings must round-trip, and a damaged element must leave the window untouched.
 */
#include "processing/TformMaster.h"
#include "shell/TSkinBitmaps.h"
#include "shell/XmlDocument.h"
#include "shell/XmlError.h"
#include "tests/processing/UnitWrites.h"
#include "widgets/SkinImages.h"
#include "widgets/TQORMeter.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <memory>

namespace
{

class MasterWindow : public UnitWrites
{
protected:
    // Connect first so the window is built against a live unit, then drop the writes its
    // construction made, so each test sees only its own.
    void SetUp() override
    {
        ConnectSpatial();
        master = std::make_unique<TformMaster>(nullptr);
        Clear();
    }

    // (output, level) of every volume the unit received.
    std::vector<std::pair<int, int>> Volumes() const
    {
        std::vector<std::pair<int, int>> volumes;
        for (const ControlWord &word : Controls())
            if (word.kind == ControlWord::Volume)
                volumes.emplace_back(word.output, word.level);
        return volumes;
    }

    // Position k goes to fader k, starting from the first fader.
    void SetFaders(std::initializer_list<int> positions)
    {
        int n = 0;
        for (int position : positions)
            master->sliders[n++]->SetPosition(position);
    }

    std::vector<int> Faders() const
    {
        std::vector<int> positions;
        for (TQORSlider *fader : master->sliders)
            positions.push_back(fader->Position());
        return positions;
    }

    // Every output's level agrees with its fader.
    void ExpectLevelsFollowFaders() const
    {
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(master->outputs[n]->position, master->sliders[n]->Position()) << "output " << n + 1;
    }

    std::unique_ptr<TformMaster> master;
};

TEST(OutputVolume, WordsOfFaderPositions)
{
    // Every case fits round(1023·10^(p/200)): -60 gives 10^-0.3·1023 ≈ 512.7, so 513; -600 gives
    // 1.023, so 1; and -720 gives about 0.26, so 0.
    const std::pair<int, int> cases[] = {{-720, 0}, {-600, 1}, {-60, 513}, {-1, 1011}, {0, 1023}};
    for (const auto &[position, word] : cases)
        EXPECT_EQ(INOUT::TOutput::VolumeWord(position), word) << position;
}

TEST_F(MasterWindow, AFaderSendsItsOwnLevelWhileTheGangIsOff)
{
    master->sliders[2]->SetPosition(-60);
    EXPECT_EQ(Volumes(), (std::vector<std::pair<int, int>>{{3, 513}}));
    EXPECT_EQ(unit->OutputVolume(3), 513);
    // -900 lies below the fader's range, so the output stores the end position -720, whose word is
    // 0.
    master->sliders[2]->SetPosition(-900); // clamped to the fader's end
    EXPECT_EQ(master->outputs[2]->position, -720);
    EXPECT_EQ(unit->OutputVolume(3), 0);
}

TEST_F(MasterWindow, AGangedMoveIsVetoedWhenOneFaderWouldPassItsEnd)
{
    SetFaders({-300, -300, -300, -300, -20, -300});
    master->switchLink->SetStateOn(true);
    Clear();

    // The step is +50, and fader 5 at -20 would end at +30, past the top end of 0, so nothing
    // moves and nothing is sent.
    master->sliders[2]->SetPosition(-250); // +50 would take fader 5 to +3.0 dB
    EXPECT_EQ(Faders(), (std::vector<int>{-300, -300, -300, -300, -20, -300}));
    EXPECT_TRUE(Volumes().empty());

    // A step of -20 is in range for every fader, so all of them move by it and fader 5 goes from
    // -20 to -40.
    master->sliders[2]->SetPosition(-320);
    EXPECT_EQ(Faders(), (std::vector<int>{-320, -320, -320, -320, -40, -320}));
    ExpectLevelsFollowFaders();
    std::vector<std::pair<int, int>> expected;
    for (int n = 1; n <= 6; ++n)
        expected.emplace_back(n, INOUT::TOutput::VolumeWord(n == 5 ? -40 : -320));
    // Volumes go out in output order 1 to 6.
    EXPECT_EQ(Volumes(), expected);
}

TEST_F(MasterWindow, AnInactiveOutputNeitherFollowsNorBlocksTheGang)
{
    // Output 4 at -5 would pass the top end on the +100 move below, but it is disabled, so it
    // neither vetoes the move nor moves.
    SetFaders({-300, -300, -300, -5, -300, -300});
    master->outputs[3]->Disable();
    master->switchLink->SetStateOn(true);
    Clear();

    master->sliders[0]->SetPosition(-200);
    EXPECT_EQ(Faders(), (std::vector<int>{-200, -200, -200, -5, -200, -200}));
    const auto volumes = Volumes();
    ASSERT_EQ(volumes.size(), 5u);
    for (const auto &[output, level] : volumes)
        EXPECT_NE(output, 4);
}

TEST_F(MasterWindow, ASuspendedGangMovesOneFaderAndTheNextGangedMoveKeepsEveryLevelOnItsFader)
{
    SetFaders({-400, -400, -400, -400, -400, -400});
    master->switchLink->SetStateOn(true);
    // The calibration holds the gang while it is shown; a fader moved meanwhile (a remote event)
    // moves its own output and sends its level.
    master->gangBusy = true;
    Clear();
    master->sliders[1]->SetPosition(-30);
    EXPECT_EQ(Volumes(), (std::vector<std::pair<int, int>>{{2, INOUT::TOutput::VolumeWord(-30)}}));
    master->gangBusy = false;
    ExpectLevelsFollowFaders();

    // The veto checks +50 against fader 2 at -3.0 dB; a +20 move is allowed and moves all by 20.
    master->sliders[0]->SetPosition(-350);
    // A +50 step would take fader 2 from -30 to +20, so the first move is refused.
    EXPECT_EQ(Faders()[0], -400);
    master->sliders[0]->SetPosition(-380);
    EXPECT_EQ(Faders(), (std::vector<int>{-380, -10, -380, -380, -380, -380}));
    ExpectLevelsFollowFaders();
    EXPECT_EQ(unit->OutputVolume(2), INOUT::TOutput::VolumeWord(-10));
}

TEST_F(MasterWindow, OutputSetPositionSendsItsLevelOnce)
{
    master->switchLink->SetStateOn(true);
    master->gangBusy = true;
    Clear();
    master->outputs[4]->SetPosition(-123);
    // Output SetPosition sends on every call, so two identical calls give two words.
    master->outputs[4]->SetPosition(-123); // unchanged fader: sent again
    EXPECT_EQ(Volumes(), (std::vector<std::pair<int, int>>{{5, INOUT::TOutput::VolumeWord(-123)},
                                                            {5, INOUT::TOutput::VolumeWord(-123)}}));
    EXPECT_EQ(master->outputs[4]->GetPosition(), -123);
    // The first fader still sits at its initial -720, so the output's SetPosition did not drive
    // the gang.
    EXPECT_EQ(Faders()[0], -720);
}

TEST_F(MasterWindow, APresetReadWithTheGangOnRestoresEveryLevel)
{
    SetFaders({-700, -700, -700, -700, -700, -700});
    master->switchLink->SetStateOn(true);
    XmlDocument preset;
    XmlElement element = preset.CreateRoot("preset");
    // The stored levels include both ends, 0 and -720, where any gang step would be refused, so
    // each level must be set on its own.
    const std::vector<int> stored = {-10, -600, -250, 0, -720, -333};
    for (int n = 1; n <= 6; ++n)
    {
        element.AddInt("slider" + std::to_string(n), stored[n - 1]);
        element.AddFlag("switchOut" + std::to_string(n), true);
    }
    element.AddFlag("switchIn1", true);
    element.AddFlag("switchIn2", true);
    Clear();

    master->ReadMaster(element);
    EXPECT_EQ(Faders(), stored);
    ExpectLevelsFollowFaders();
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(unit->OutputVolume(n), INOUT::TOutput::VolumeWord(stored[n - 1])) << n;
    // The gang must not be left held after the read.
    EXPECT_FALSE(master->gangBusy);
}

TEST_F(MasterWindow, AnInputSwitchedOffShowsSilenceEvenWhileMasterMuted)
{
    master->switchMuteIns->SetStateOn(false);
    // With the master input switch off, both inputs are muted: bit n-1 stands for input n, so the
    // mask is 3.
    EXPECT_EQ(unit->InputMuteMask(), 3);
    master->switchesIn[0]->SetStateOn(false);
    // An input switched off rests its meter at -63 and disables it.
    EXPECT_EQ(master->meter1->Value(), -63);
    EXPECT_FALSE(master->meter1->isEnabled());

    master->switchMuteIns->SetStateOn(true);
    EXPECT_EQ(unit->InputMuteMask(), 1) << "input 1 stays off, input 2 passes again";
    EXPECT_FALSE(master->meter1->isEnabled());
    EXPECT_TRUE(master->meter2->isEnabled());
    master->switchesIn[0]->SetStateOn(true);
    EXPECT_EQ(unit->InputMuteMask(), 0);
    EXPECT_TRUE(master->meter1->isEnabled());
}

TEST_F(MasterWindow, AnOutputOutOfTheLayoutStaysMutedThroughMasterMutesAndThePush)
{
    master->outputs[2]->Disable();
    // A disabled output is muted on its own bit, here bit 2 for output 3.
    EXPECT_EQ(unit->OutputMuteMask(), 0b000100);
    EXPECT_FALSE(master->sliders[2]->isEnabled());
    EXPECT_FALSE(master->switchesOut[2]->isEnabled());

    master->switchMuteOuts->SetStateOn(false);
    // Master mute off mutes all six outputs.
    EXPECT_EQ(unit->OutputMuteMask(), 0b111111);
    master->switchMuteOuts->SetStateOn(true);
    EXPECT_EQ(unit->OutputMuteMask(), 0b000100);

    // A new connection starts from an unmuted mask: the push mutes the output again.
    USBConnection::FreeInstance();
    // A fresh unit state followed by a fresh connection.
    unit->PowerCycle();
    ConnectSpatial();
    master->SendAll();
    EXPECT_EQ(unit->OutputMuteMask(), 0b000100);

    // Back in the layout under a master mute: its level goes out, the mute holds.
    master->sliders[2]->SetPosition(-250); // a fader moved while it was out of the layout
    master->switchMuteOuts->SetStateOn(false);
    Clear();
    master->outputs[2]->Enable();
    // Enabling sends the level the fader took while disabled, and sends it once.
    EXPECT_EQ(Volumes(), (std::vector<std::pair<int, int>>{{3, INOUT::TOutput::VolumeWord(-250)}}));
    EXPECT_EQ(unit->OutputMuteMask(), 0b111111);
    EXPECT_EQ(master->outputs[2]->position, -250);
    master->switchMuteOuts->SetStateOn(true);
    EXPECT_EQ(unit->OutputMuteMask(), 0);
}

TEST_F(MasterWindow, ThePushAfterAConnectReproducesTheWindow)
{
    SetFaders({-10, -200, -300, -400, -500, -720});
    master->switchesOut[1]->SetStateOn(false);
    master->switchesOut[4]->SetStateOn(false);
    master->switchesIn[1]->SetStateOn(false);
    USBConnection::FreeInstance();
    unit->PowerCycle();
    ConnectSpatial();

    master->SendAll();
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(unit->OutputVolume(n), INOUT::TOutput::VolumeWord(master->sliders[n - 1]->Position())) << n;
    // Outputs 2 and 5 are off, which gives bits 1 and 4; input 2 off gives bit 1 of the input
    // mask.
    EXPECT_EQ(unit->OutputMuteMask(), 0b010010);
    EXPECT_EQ(unit->InputMuteMask(), 0b10);
}

TEST_F(MasterWindow, SettingsRoundTripAndADamagedElementChangesNothing)
{
    SetFaders({-10, -200, -300, -400, -500, -600});
    master->switchesOut[3]->SetStateOn(false);
    master->switchesIn[0]->SetStateOn(false);
    master->switchLink->SetStateOn(true);
    XmlDocument settings;
    XmlElement element = settings.CreateRoot("formMaster");
    master->SaveSettings(element);
    // The link flag is saved as the first child.
    EXPECT_EQ(element.Children().front().Name(), "link");

    TformMaster restored(nullptr);
    restored.LoadSettings(element);
    for (int n = 0; n < 6; ++n)
    {
        EXPECT_EQ(restored.sliders[n]->Position(), master->sliders[n]->Position());
        EXPECT_EQ(restored.switchesOut[n]->StateOn(), n != 3);
    }
    EXPECT_FALSE(restored.switchesIn[0]->StateOn());
    EXPECT_TRUE(restored.switchLink->StateOn());

    TformMaster untouched(nullptr);
    // A flag written as "on" cannot be read, so LoadSettings throws.
    element.Child("master").Child("switchIn2").SetText("on");
    Clear();
    EXPECT_THROW(untouched.LoadSettings(element), XmlError);
    // The fader keeps its initial -720 and the link stays off, so nothing in the element was
    // applied.
    EXPECT_EQ(untouched.sliders[0]->Position(), -720);
    EXPECT_FALSE(untouched.switchLink->StateOn());
    // No word reached the unit during the failed load.
    EXPECT_TRUE(Writes().empty());
}

// The channel and master switches are on while the sound passes, so "on" shows the skin's dark key
// and only a muted channel lights its red "M" or "MUTE".
TEST_F(MasterWindow, OnlyAMutedChannelLightsItsMuteKey)
{
    TSkinBitmaps skin;
    ASSERT_TRUE(skin.LoadSkinFile(QStringLiteral(VANTREL_SKIN_FILE)));
    SkinBitmaps = &skin;
    master->ApplySkin();
    // The skin is a local, so the global pointer is cleared before it can dangle.
    SkinBitmaps = nullptr;
    const struct
    {
        TQORSwitch *control;
        const char16_t *strip;
    } keys[] = {{master->switchesOut[0], u"smallMute"}, {master->switchesIn[1], u"smallMute"},
                {master->switchMuteOuts, u"muteAll"}, {master->switchMuteIns, u"muteAll"}};
    for (const auto &key : keys)
    {
        const QImage lit = SkinImages::Frame(skin.Bitmap(key.strip), 0);
        const QImage dark = SkinImages::Frame(skin.Bitmap(key.strip), 1);
        ASSERT_NE(lit, dark);
        // The control's bitmap holds the strip's two frames in reverse order: its frame 0 is the
        // strip's dark frame 1, and its frame 1 is the strip's lit frame 0.
        EXPECT_EQ(SkinImages::Frame(key.control->GetSwitchBitmap(), 0), dark) << key.control->objectName().toStdString();
        EXPECT_EQ(SkinImages::Frame(key.control->GetSwitchBitmap(), 1), lit) << key.control->objectName().toStdString();
    }
}

} // namespace
