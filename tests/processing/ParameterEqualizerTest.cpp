/*
 * Checks the parametric equaliser against a connected unit recorded by UnitWrites. It covers the
 * register words sent at construction and on each parameter change, buffered writes released by a
 * flush, the task words of Start and Stop, and that without a connection only the stored values
 * change. Parameters come ten per channel, with channel 1's words starting at register 384 and
 * channel 2's at 398. The response curve is compared with the sections' transfer functions written
 * out with std::complex, using the values the equaliser keeps in derived.
 */
#include "processing/ParameterEqualizer.h"
#include "tests/processing/UnitWrites.h"

#include <cmath>
#include <complex>
#include <map>
#include <numbers>

namespace
{

// The window's defaults: 7000 Hz, 0 dB, 1025 Hz, 0 dB, 7325 Hz Q 9 0 dB, twice, for both channels.
const float Defaults[20] = {7000, 0, 1025, 0, 7325, 9, 0, 7325, 9, 0, 7000, 0, 1025, 0, 7325, 9, 0, 7325, 9, 0};

class Equalizer : public UnitWrites
{
protected:
    void SetUp() override { ConnectSpatial(); }

    // Later writes to an address overwrite earlier ones, so the map holds each register's last
    // word.
    std::map<int, int> LastWords() const
    {
        std::map<int, int> words;
        for (const auto &[address, word] : Registers())
            words[address] = word;
        return words;
    }
};

// Each channel's ten parameters fill ten of its fourteen registers. Gains of 0 dB read 2^21 =
// 2097152, offsets 2, 4, 8 and 12 are never written, and construction sends no task word.
TEST_F(Equalizer, ConstructionSendsBothChannelsDefaultWords)
{
    ParameterEqualizer eq(40000, Defaults);
    const std::map<int, int> words = LastWords();
    for (int base : {384, 398})
    {
        SCOPED_TRACE(base);
        // words holds both channels' registers, so 20 is the total, checked once per channel.
        ASSERT_EQ(words.size(), 20u);
        EXPECT_EQ(words.at(base + 0), 2013926); // 7000 Hz shelf
        for (int gain : {1, 5, 9, 13})
            EXPECT_EQ(words.at(base + gain), 2097152); // 0 dB
        EXPECT_NEAR(words.at(base + 3), 7136109, 1); // 1025 Hz shelf
        for (int mid : {6, 10})
        {
            EXPECT_EQ(words.at(base + mid), 3689652);      // a of 7325 Hz, Q 9
            EXPECT_EQ(words.at(base + mid + 1), -3216119); // (a + 1) (-cos w0)
        }
        for (int unused : {2, 4, 8, 12})
            EXPECT_EQ(words.count(base + unused), 0u);
    }
    EXPECT_TRUE(TaskWords().empty());
}

TEST_F(Equalizer, ShelfWordsComeFromDoubleIntermediatesAndAFloatCoefficient)
{
    ParameterEqualizer eq(40000, Defaults);
    // Parameter 0 is channel 1's first shelf frequency, which is written at 384 alone.
    const std::pair<float, int> cases[] = {{50, 8322981}, {2000, 6094680}, {12000, -1328625}};
    for (const auto &[frequency, word] : cases)
    {
        Clear();
        eq.SetParameter(frequency, 0, false);
        EXPECT_EQ(Registers(), (std::vector<Pair>{{384, word}})) << frequency;
    }
    // At a cosine of (almost) zero the coefficient is 0, never a division by zero.
    Clear();
    // 10000 Hz is a quarter of 40000 Hz, so 2π f / fs = π/2 and the cosine is zero. Parameter 12
    // is channel 2's parameter 2, whose word goes to 398 + 3 = 401.
    eq.SetParameter(10000, 12, false);
    EXPECT_EQ(Registers(), (std::vector<Pair>{{401, 0}}));
}

// The mid band's words from the Q and frequency, computed apart in long double.
std::pair<int, int> MidWords(long double f, long double q)
{
    const long double pi = std::numbers::pi_v<long double>;
    // x = tan(π f / (fs Q)) gives a = (1 - x) / (1 + x), and d = -cos(2π f / fs). Both are rounded
    // to float, and both words scale by 2^22 and truncate, the second being (a + 1) d.
    const long double x = std::tan(pi * f / (40000 * q));
    const float a = static_cast<float>((1 - x) / (1 + x));
    const float d = static_cast<float>(-std::cos(2 * pi * f / 40000));
    return {static_cast<int>(std::trunc(a * 4194304.0L)), static_cast<int>(std::trunc((a + 1.0L) * d * 4194304.0L))};
}

TEST_F(Equalizer, AMidFrequencyUsesTheCurrentQAndAQChangeResendsTheWholeBand)
{
    ParameterEqualizer eq(40000, Defaults);
    Clear();
    // Parameter 5 changes only Q, yet both words at 390 and 391 are sent, because the second word
    // is built from a as well as d.
    eq.SetParameter(2.5f, 5, false); // mid 1 Q, frequency still 7325 Hz
    auto [a, centre] = MidWords(7325, 2.5L);
    EXPECT_EQ(Registers(), (std::vector<Pair>{{390, a}, {391, centre}}));
    // The final write of the change carries the last flag.
    EXPECT_TRUE(Writes().back().last);

    Clear();
    // 17 is 10 + 7, channel 2's second mid frequency, which is written at 398 + 10 and 398 + 11.
    eq.SetParameter(440, 17, false); // mid 2 frequency of channel 2, Q 9
    std::tie(a, centre) = MidWords(440, 9);
    EXPECT_EQ(Registers(), (std::vector<Pair>{{408, a}, {409, centre}}));

    Clear();
    eq.SetParameter(17.5f, 18, false); // its Q: the stored -cos w0 of 440 Hz
    std::tie(a, centre) = MidWords(440, 17.5L);
    EXPECT_EQ(Registers(), (std::vector<Pair>{{408, a}, {409, centre}}));
}

TEST_F(Equalizer, BufferedWritesLeaveWithTheNextFlushAndTasksAreTheChannelBits)
{
    ParameterEqualizer eq(40000, Defaults);
    Clear();
    // Buffered parameters go nowhere until FlushSendBuffer and then leave in the order they were
    // set. A gain of 6 dB is 10^0.3 of 2^21.
    eq.SetParameter(6, 1, true);
    eq.SetParameter(300, 4, true);
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(USBConnection::GetInstance(false)->FlushSendBuffer());
    const auto [a, centre] = MidWords(300, 9);
    EXPECT_EQ(Registers(), (std::vector<Pair>{{385, static_cast<int>(std::trunc(std::pow(10.0f, 0.3) * 2097152.0))},
                                              {390, a},
                                              {391, centre}}));

    Clear();
    eq.Start(2);
    eq.Start(1);
    eq.Stop(2);
    // Task words are a running mask with bit 1 << channel: Start(2) gives 0x4, Start(1) adds 0x2
    // to give 0x6, and Stop(2) leaves 0x2.
    EXPECT_EQ(TaskWords(), (std::vector<int>{0x4, 0x6, 0x2}));
}

TEST_F(Equalizer, WithoutAUnitOnlyTheValuesChange)
{
    // Freeing the connection before construction leaves the equaliser with no unit to write to.
    USBConnection::FreeInstance();
    ParameterEqualizer eq(40000, Defaults);
    eq.SetParameter(100, 2, false);
    eq.Start(1);
    EXPECT_EQ(eq.params[2], 100.0f);
    EXPECT_TRUE(unit->Messages().empty());
}

// |H| of the sections written out as transfer functions: a shelf is ((1 + A) + G (1 - A)) / 2
// (the high shelf with -A) over the first-order all-pass A = (c - z^-1) / (1 - c z^-1); a mid band
// the same over the second-order all-pass (a + d (1 + a) z^-1 + z^-2) / (1 + d (1 + a) z^-1 + a z^-2).
double ExplicitDb(const ParameterEqualizer &eq, int channel, double f)
{
    // derived holds ten values per channel: two shelves of coefficient and linear gain, then two
    // mid bands of a, d and linear gain.
    const float *v = &eq.derived[10 * (channel - 1)];
    // z1 is z^-1 = e^(-jω) on the unit circle.
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f / 40000);
    const auto shelf = [&](double c, double g, double sign)
    {
        const std::complex<double> A = sign * (c - z1) / (1.0 - c * z1);
        // std::norm gives |H|², so 10 log10 of the product of the four sections is the total in
        // dB.
        return std::norm(((1.0 + A) + g * (1.0 - A)) / 2.0);
    };
    const auto mid = [&](double a, double d, double g)
    {
        const std::complex<double> A = (a + d * (1 + a) * z1 + z1 * z1) / (1.0 + d * (1 + a) * z1 + a * z1 * z1);
        return std::norm(((1.0 + A) + g * (1.0 - A)) / 2.0);
    };
    // The first shelf is taken with sign -1 (the high shelf's -A) and the second with +1.
    return 10 * std::log10(shelf(v[0], v[1], -1) * shelf(v[2], v[3], 1) * mid(v[4], v[5], v[6]) * mid(v[7], v[8], v[9]));
}

TEST(EqualizerResponse, MatchesTheExplicitTransferFunctionsAndIsFlatAtZeroGain)
{
    ParameterEqualizer eq(40000, Defaults);
    std::vector<float> curve(300);
    // All gains are at their 0 dB defaults, so channel 2's curve must be flat.
    eq.GetResponse(curve.data(), 300, 2);
    for (float value : curve)
        EXPECT_NEAR(value, 0.0f, 1e-5f);

    const float settings[10] = {9000, 7.5f, 120, -9, 800, 2, 10, 3500, 15, -12};
    for (int k = 0; k < 10; ++k)
        eq.SetParameter(settings[k], k, false);
    const int count = 250;
    curve.resize(count);
    eq.GetResponse(curve.data(), count, 1);
    // The curve is log-spaced from 16 Hz in count steps, so point j is exp(ln 16 + j × step). The
    // last point, j = 249, stays below 20000 Hz.
    const float step = static_cast<float>((std::log(20000.0) - std::log(16.0)) / count);
    for (int j = 0; j < count; j += 7)
    {
        const float f = static_cast<float>(std::exp(std::log(16.0) + j * static_cast<double>(step)));
        EXPECT_NEAR(curve[j], ExplicitDb(eq, 1, f), 1e-4) << f;
    }
    EXPECT_NEAR(curve[0], ExplicitDb(eq, 1, 16), 1e-4);
}

TEST(EqualizerResponse, EachShelfIsHalfWayInPowerAtItsFrequency)
{
    ParameterEqualizer eq(40000, Defaults);
    // Indexes 0 and 2 are the two shelves' frequencies, and each gain is at index + 1.
    for (const auto &[index, frequency, gain] :
         std::vector<std::tuple<int, float, float>>{{0, 4000, 9}, {2, 300, -6}, {0, 11000, -12}, {2, 60, 12}})
    {
        eq.SetParameter(frequency, index, false);
        eq.SetParameter(gain, index + 1, false);
        const double g = std::pow(10.0, gain / 20.0);
        // At the shelf frequency the power lies midway between 1 and g². For +9 dB, g² = 7.94, so
        // (1 + 7.94) / 2 = 4.47, or 6.5 dB.
        const double expected = 10 * std::log10((1 + g * g) / 2);
        EXPECT_NEAR(ExplicitDb(eq, 1, frequency), expected, 1e-3) << frequency;
        // The gain goes back to 0 dB so that each case sees one shelf alone.
        eq.SetParameter(0, index + 1, false);
    }
}

} // namespace
