// The input mixer and the graphic equalisers of stereo mode against the simulated unit, their
// words computed here independently of the models.

#include "processing/GraphicEqualizer.h"
#include "processing/InputMixer.h"
#include "tests/processing/StereoUnit.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace
{

// Each test builds the input mixer model, connects it to the simulated stereo unit and reads back
// the unit's memory words.
class InputMixerTest : public StereoUnit
{
protected:
    InputMixer mixer;
};

TEST_F(InputMixerTest, DelaysGainsAndTheMixBalanceReachTheirRegisters)
{
    Connect();
    mixer.SetMixGain(0.0f);
    // At 0 dB mix gain a ratio of 0.5 splits the unity word 2097152 evenly, 1048576 to each of
    // 0x805 and 0x806; a ratio of 1 puts all of it on 0x805.
    mixer.SetMixRatio(1.0f - 50 / 100.0f);
    EXPECT_EQ(Memory(0x805), 1048576);
    EXPECT_EQ(Memory(0x806), 1048576);
    mixer.SetMixRatio(1.0f);
    EXPECT_EQ(Memory(0x805), 2097152);
    EXPECT_EQ(Memory(0x806), 0);

    mixer.SetGain1(12.0f);
    // +12 dB is 10^0.6 ≈ 3.981 times the unity word, truncated to 8348912.
    EXPECT_EQ(Memory(0x801), 8348912);
    mixer.SetGain2(-72.0f);
    EXPECT_EQ(Memory(0x803), static_cast<int>(std::trunc(std::pow(10.0, -3.6) * 2097152.0)));

    const struct
    {
        float seconds;
        int samples;
    } delays[] = {{0.3f, 14400}, {0.02f, 960}, {0.00002f, 1}, {0.0f, 0}, {0.29999f, 14400}};
    for (const auto &d : delays)
    {
        mixer.SetDelay1(d.seconds);
        mixer.SetDelay2(d.seconds);
        mixer.SetMixDelay(d.seconds);
        EXPECT_EQ(Memory(0x800), d.samples) << d.seconds;
        EXPECT_EQ(Memory(0x802), d.samples) << d.seconds;
        EXPECT_EQ(Memory(0x804), d.samples) << d.seconds;
    }
}

TEST_F(InputMixerTest, MutesGoThroughTheInputMuteMessagesAndSendAllRestoresEverything)
{
    mixer.SetGain1(-6.0f);
    mixer.SetDelay2(0.001f);
    mixer.SetMute1(false);
    Connect();
    mixer.SendAll();
    // SendAll writes 0x800 to 0x806 in address order. Here 0.001 s is 48 samples, -6 dB is 10^-0.3
    // of unity, and the unset gain 2 stays at unity.
    std::vector<std::pair<int, int>> expected = {
        {0x800, 0}, {0x801, static_cast<int>(std::trunc(std::pow(10.0, -0.3) * 2097152.0))},
        {0x802, 48}, {0x803, 2097152}, {0x804, 0}, {0x805, 0}, {0x806, 0}};
    EXPECT_EQ(Registers(), expected);
    EXPECT_FALSE(InputMuted(1));
    EXPECT_TRUE(InputMuted(2));
    mixer.SetMute2(false);
    mixer.SetMute1(true);
    EXPECT_TRUE(InputMuted(1));
    EXPECT_FALSE(InputMuted(2));
}

class GraphicEqualizerTest : public StereoUnit
{
};

// The peaking band as the cookbook gives it, in double precision, for checking decoded words.
std::complex<double> BandResponse(const std::vector<int> &words, double f)
{
    // Words are fixed point with 1048576 as 1.0, in the order b0, b1, b2, a2, a1.
    const double b0 = words[0] / 1048576.0, b1 = words[1] / 1048576.0, b2 = words[2] / 1048576.0;
    const double a2 = words[3] / 1048576.0, a1 = words[4] / 1048576.0;
    const double w = 2.0 * std::numbers::pi * f / 48000.0;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

double Db(std::complex<double> h)
{
    return 20.0 * std::log10(std::abs(h));
}

TEST_F(GraphicEqualizerTest, A6DbBandAt1kHzHasItsWordsItsCentreGainAndAThirdOctaveBetweenItsMidpoints)
{
    // Base 0xA00 and task bit 0x2. Band b's five words start at base + 5b, so band 17 starts at
    // base + 85, and the output gain word sits at base + 155.
    GraphicEqualizer eq(0xA00, 0x2);
    Connect();
    eq.SetBandGain(6.0f, 17);
    const std::vector<int> words = Block(0xA00 + 85, 5);
    // Each word may be off by one count, to allow for rounding in the model.
    const int expected[5] = {1059654, -2057138, 1015234, 1026313, -2057138};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(words[static_cast<std::size_t>(k)], expected[k], 1) << k;
    EXPECT_NEAR(Db(BandResponse(words, 1000.0)), 6.0, 0.001);
    // The midpoint gain (3 dB) is reached a sixth of an octave either side.
    EXPECT_NEAR(Db(BandResponse(words, 890.9)), 3.0, 0.02);
    EXPECT_NEAR(Db(BandResponse(words, 1122.4)), 3.0, 0.02);

    eq.SetBandGain(0.0f, 17);
    // A flat band is sent as the pass-through section: b0 = 1.0 and every other word zero.
    EXPECT_EQ(Block(0xA00 + 85, 5), (std::vector<int>{1048576, 0, 0, 0, 0}));
    eq.SetGain(12.0f);
    EXPECT_EQ(Memory(0xA00 + 155), 8348912);
    eq.SetGain(0.0f);
    EXPECT_EQ(Memory(0xA00 + 155), 2097152);
}

TEST_F(GraphicEqualizerTest, BandwidthChangesResendEveryBandAndTheWidestBandsStayStable)
{
    // The gains are set before Connect, so the only register writes recorded are the ones
    // SetBandwidth causes.
    GraphicEqualizer eq(0xC00, 0x8);
    for (int b = 0; b < GraphicEqualizer::Bands; ++b)
        eq.SetBandGain(b % 2 == 0 ? 12.0f : -12.0f, b);
    Connect();
    eq.SetBandwidth(2.0f / 3.0f);
    EXPECT_EQ(CountOf(Write::Register), 5 * GraphicEqualizer::Bands);
    for (int b = 0; b < GraphicEqualizer::Bands; ++b)
    {
        const std::vector<int> words = Block(0xC00 + 5 * b, 5);
        const Biquad section{words[0] / 1048576.0, words[1] / 1048576.0, words[2] / 1048576.0,
                             words[3] / 1048576.0, words[4] / 1048576.0};
        EXPECT_TRUE(UnitAddressMap::IsStable(section)) << b;
    }
    // 2/3 octave: the -12 dB band at 1 kHz reaches its midpoint gain a third of an octave out.
    const std::vector<int> band17 = Block(0xC00 + 85, 5);
    EXPECT_NEAR(Db(BandResponse(band17, 1000.0)), -12.0, 0.01);
    // 1000·2^(1/3) ≈ 1259.9 Hz is where this -12 dB band sits at half its gain, -6 dB.
    EXPECT_NEAR(Db(BandResponse(band17, 1000.0 * std::pow(2.0, 1.0 / 3.0))), -6.0, 0.1);
}

TEST_F(GraphicEqualizerTest, StartStopAndSendAllUseTheTaskBitAndTheWholeBlock)
{
    GraphicEqualizer eq(0xB00, 0x4);
    eq.SetBandGain(-3.0f, 0);
    Connect();
    eq.SendAll();
    EXPECT_EQ(CountOf(Write::Register), 5 * GraphicEqualizer::Bands + 1);
    // The unset output gain goes out once, at the unity word.
    EXPECT_EQ(WritesTo(0xB00 + 155), std::vector<int>{2097152});
    // Band 0 carries -3 dB, so its b0 word is not the pass-through 1.0.
    EXPECT_NE(Memory(0xB00), 1048576);
    eq.Start();
    // Start and Stop set and clear only the task bit given to the constructor.
    EXPECT_EQ(TaskWord() & 0x4, 0x4);
    eq.Stop();
    EXPECT_EQ(TaskWord() & 0x4, 0);
}

} // namespace
