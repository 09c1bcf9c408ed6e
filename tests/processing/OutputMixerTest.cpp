// The output stage of stereo mode against the simulated unit: the words of delays, gains and
// volumes, routing and unrouting, and the full send after a connect.

#include "processing/OutputMixer.h"
#include "tests/processing/StereoUnit.h"

#include <cmath>

namespace
{

// Each test gets a fresh mixer beside the simulated unit. The mixer is built before any Connect,
// so values set before connecting are only stored until SendAll sends them.
class OutputMixerTest : public StereoUnit
{
protected:
    OutputMixer mixer;
};

// The cases imply 48000 samples per second. 0.02 s gives 960, 0.00002 s gives 0.96 which rounds to
// 1, and 0.0000104 s gives 0.4992 which rounds to 0. 0.16 s would be 7680, so the top of the range
// is 7679. Negative and NaN delays give 0.
TEST(OutputMixerWords, DelaysGoToTheNearestSampleWithinTheRegistersRange)
{
    const struct
    {
        float seconds;
        int samples;
    } cases[] = {{0.02f, 960},     {0.00002f, 1},   {0.0000104f, 0}, {0.15f, 7200},
                 {0.16f, 7679},    {0.2f, 7679},    {-0.001f, 0},    {std::nanf(""), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(OutputMixer::DelaySamples(c.seconds), c.samples) << c.seconds;
}

// A gain word scales 1.0 to 0x400000 (2^22) and truncates, and phase inversion negates it, which
// as a 24-bit word reads 0xC00000. Volumes scale 1023 by the linear gain and round: -6 dB gives
// 1023 × 0.5012 = 512.7, so 513, and -72 dB gives about 0.26, so 0. Anything above 0 dB stays at
// 1023.
TEST(OutputMixerWords, GainsAreQ22TruncatedAndVolumesAreRoundedOnTheScaleOf1023)
{
    EXPECT_EQ(OutputMixer::GainWord(0.0f, false), 0x400000);
    EXPECT_EQ(OutputMixer::GainWord(0.0f, true), -0x400000);
    EXPECT_EQ(WordBits(OutputMixer::GainWord(0.0f, true)), 0xC00000u);
    EXPECT_EQ(OutputMixer::GainWord(-6.0f, false), static_cast<int>(std::trunc(std::pow(10.0, -0.3) * 4194304.0)));
    // +6.0 dB, the alignment's top, still fits the word.
    EXPECT_EQ(OutputMixer::GainWord(6.0f, false), static_cast<int>(std::trunc(std::pow(10.0, 0.3) * 4194304.0)));
    const struct
    {
        float dB;
        int level;
    } volumes[] = {{0.0f, 1023}, {-6.0f, 513}, {-72.0f, 0}, {1.0f, 1023}, {12.05f, 1023}, {-200.0f, 0}};
    for (const auto &v : volumes)
        EXPECT_EQ(OutputMixer::VolumeLevel(v.dB), v.level) << v.dB;
}

// With nothing set, each of the six outputs gets a 0 at 0x821 + 2o and a unity gain word at 0x840
// + o, then a single 0 goes to 0x63. No DMA block and no task word is sent.
TEST_F(OutputMixerTest, SendAllRightAfterConstructionMutesAndZeroesEveryOutputAndRoutesNothing)
{
    Connect();
    mixer.SendAll();
    std::vector<std::pair<int, int>> expected;
    for (int o = 0; o < 6; ++o)
    {
        expected.emplace_back(0x821 + 2 * o, 0);
        expected.emplace_back(0x840 + o, 0x400000);
    }
    expected.emplace_back(0x63, 0);
    EXPECT_EQ(Registers(), expected);
    EXPECT_EQ(CountOf(Write::Dma), 0);
    EXPECT_EQ(CountOf(Write::Task), 0);
    const std::vector<ControlWord> controls = Controls();
    // Six mute words come first, then a volume word and a mute word for each output, so 6 + 2 × 6
    // controls.
    ASSERT_EQ(controls.size(), 6u + 12u);
    for (int o = 0; o < 6; ++o)
        EXPECT_EQ(controls[static_cast<std::size_t>(o)].kind, ControlWord::OutputMutes);
    for (int o = 0; o < 6; ++o)
    {
        const ControlWord &volume = controls[static_cast<std::size_t>(6 + 2 * o)];
        EXPECT_EQ(volume.kind, ControlWord::Volume);
        // The volume word numbers outputs from 1, while the mixer numbers them from 0.
        EXPECT_EQ(volume.output, o + 1);
        EXPECT_EQ(volume.level, 0);
        EXPECT_EQ(controls[static_cast<std::size_t>(7 + 2 * o)].kind, ControlWord::OutputMutes);
    }
    // 0x3F has one bit for each of the six outputs, and all of them are muted.
    EXPECT_EQ(unit->OutputMuteMask(), 0x3F);
    // 0xFC00 covers the six task bits 0x400 << o, and all of them are clear.
    EXPECT_EQ(TaskWord() & 0xFC00, 0);
}

TEST_F(OutputMixerTest, RoutingSetsSourceMuteAndTaskBitAndAnUnroutedOutputStaysSilent)
{
    Connect();
    mixer.SetMute(3, false);
    // Not routed yet: the stored mute says on, the unit keeps the output silent.
    EXPECT_FALSE(mixer.IsMuted(3));
    EXPECT_TRUE(OutputMuted(3));
    mixer.SetSource(3, 2);
    // The source of output o sits at 0x820 + 2o, so output 3's is 0x826. Routing also unmutes the
    // output and sets task bit 0x400 << 3 = 0x2000.
    EXPECT_EQ(Memory(0x826), 2);
    EXPECT_FALSE(OutputMuted(3));
    EXPECT_EQ(TaskWord() & 0x2000, 0x2000);

    // Unrouting without FIR words only mutes: the task bit and the routing stay.
    mixer.SetSource(3, -1);
    EXPECT_TRUE(OutputMuted(3));
    EXPECT_TRUE(mixer.IsMuted(3));
    EXPECT_EQ(TaskWord() & 0x2000, 0x2000);
    EXPECT_EQ(Memory(0x826), 2);
    // Once the output is unrouted, clearing the stored mute no longer reaches the unit.
    mixer.SetMute(3, false);
    EXPECT_TRUE(OutputMuted(3));
}

TEST_F(OutputMixerTest, UnroutingAnOutputWithFirWordsLeavesItAOneTapFirWithoutItsTaskBit)
{
    Connect();
    // For output 1, filter type 1 uses the FIR block at 0x6200. It also sets bit 1 << 1 of the
    // word at 0x63 and task bit 0x400 << 1 = 0x800.
    mixer.SetFilterType(1, 1);
    mixer.SetSource(1, 0);
    std::vector<int> fir(22, 0);
    fir[0] = 20;
    fir[11] = 0x200000;
    mixer.SetFIRCoefficients(1, fir);
    EXPECT_EQ(Block(0x6200, 22), fir);
    EXPECT_EQ(Memory(0x63), 0x2);
    EXPECT_EQ(TaskWord() & 0x800, 0x800);

    // Unrouting rewrites the first two words at 0x6200 as 0 and 0x400000, clears 0x63 and the task
    // bit, and resets the filter type to 0. The mixer still returns the coefficients it was given.
    mixer.SetSource(1, -1);
    EXPECT_EQ(Block(0x6200, 2), (std::vector<int>{0, 0x400000}));
    EXPECT_EQ(Memory(0x63), 0);
    EXPECT_EQ(mixer.GetFilterType(1), 0);
    EXPECT_EQ(TaskWord() & 0x800, 0);
    EXPECT_TRUE(OutputMuted(1));
    EXPECT_EQ(mixer.GetFIRCoefficients(1), fir);
}

TEST_F(OutputMixerTest, SendAllRoutesWithTheOutputMutedAndAppliesTheMutesLast)
{
    // Every value is set before Connect, so only SendAll sends them.
    mixer.SetSource(0, 1);
    mixer.SetMute(0, false);
    mixer.SetDelay(0, 0.01f);
    mixer.SetGain(0, -3.0f);
    mixer.SetPhaseInvert(0, true);
    mixer.SetVolume(0, -6.0f);
    mixer.SetFilterType(0, 1);
    mixer.SetIIRCoefficients(0, {1, 1000, 2000, 1000, -100, 200});
    OutputMixer::EqWords eq{};
    eq[0] = 0x100000;
    mixer.SetEQCoefficients(0, eq);

    Connect();
    mixer.SendAll();
    const std::vector<Write> writes = Writes();
    // The output is muted before its source is written and unmuted only after its filters.
    std::size_t mute = writes.size(), source = writes.size(), iir = writes.size(), unmute = 0;
    for (std::size_t i = 0; i < writes.size(); ++i)
    {
        const Write &w = writes[i];
        // The mute index keeps only the first mute word with output 0's bit set, while source, iir
        // and unmute keep their last match.
        if (w.kind == Write::Control && mute == writes.size() &&
            UnitAddressMap::DecodeControlWord(w.value).kind == ControlWord::OutputMutes &&
            (UnitAddressMap::DecodeControlWord(w.value).mask & 1) != 0)
            mute = i;
        if (w.kind == Write::Register && w.address == 0x820)
            source = i;
        if (w.kind == Write::Dma && w.address == 0x6C00)
            iir = i;
        if (w.kind == Write::Control && UnitAddressMap::DecodeControlWord(w.value).kind == ControlWord::OutputMutes &&
            (UnitAddressMap::DecodeControlWord(w.value).mask & 1) == 0)
            unmute = i;
    }
    EXPECT_LT(mute, source);
    EXPECT_LT(source, iir);
    EXPECT_GT(unmute, iir);
    EXPECT_EQ(Memory(0x820), 1);
    // 0.01 s at 48000 samples per second is 480.
    EXPECT_EQ(Memory(0x821), 480);
    // -3 dB is 10^-0.15 of 2^22, truncated, then negated for the phase inversion.
    EXPECT_EQ(Memory(0x840), -static_cast<int>(std::trunc(std::pow(10.0, -0.15) * 4194304.0)));
    EXPECT_EQ(Memory(0x63), 1);
    EXPECT_EQ(Block(0x6C00, 6), (std::vector<int>{1, 1000, 2000, 1000, -100, 200}));
    EXPECT_EQ(Memory(0x700), 0x100000);
    // The unit numbers volumes from 1, so output 0's -6 dB appears as level 513 on volume 1.
    EXPECT_EQ(unit->OutputVolume(1), 513);
    // Only output 0 is unmuted: 0x3F without bit 0 is 0x3E, and task bit 0x400 belongs to output
    // 0.
    EXPECT_EQ(unit->OutputMuteMask(), 0x3E);
    EXPECT_EQ(TaskWord() & 0xFC00, 0x400);
}

TEST_F(OutputMixerTest, WithoutALinkNothingIsSentAndEveryValueIsKept)
{
    mixer.SetSource(5, 2);
    mixer.SetDelay(5, 0.003f);
    mixer.SetVolume(5, -10.0f);
    EXPECT_EQ(mixer.GetSource(5), 2);
    EXPECT_FLOAT_EQ(mixer.GetDelay(5), 0.003f);
    EXPECT_FLOAT_EQ(mixer.GetVolume(5), -10.0f);
    // Outputs run from 0 to 5, so output 6 throws.
    EXPECT_THROW(mixer.SetMute(6, true), std::out_of_range);
}

} // namespace
