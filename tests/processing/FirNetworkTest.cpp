/*
 * Tests the FirNetwork design of Kaiser-windowed symmetric taps for crossovers, with set 0 the
 * low-pass, set 2 the high-pass and set 1 the band-pass used only when f2 is non-zero. The checks
 * cover the reference designs, the window shape, that the sets sum to a unit impulse both as taps
 * and as exported Q22 words, that setters match fresh construction, that a two-way redesign leaves
 * the band-pass alone, that bad response arguments write nothing, and that hostile inputs are
 * clamped. Every export goes through a helper that catches writes past the expected words.
 */
#include "processing/FirNetwork.h"

#include "FilterReferenceData.h"

#include <array>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Exported words of a set, with canaries behind the N + 1 words to catch a write past them.
std::vector<int> Export(const FirNetwork &fir, std::uint8_t set)
{
    // The export writes GetLength() + 1 words: word 0 holds n - 1 and words 1..n hold the taps.
    // For length 21, words 22 onward must still hold INT_MIN afterwards.
    std::vector<int> words(FirNetwork::maxLength + 1 + 8, INT_MIN);
    fir.GetCoefficients(set, words.data());
    for (std::size_t i = fir.GetLength() + 1; i < words.size(); ++i)
        EXPECT_EQ(words[i], INT_MIN) << "word written past the export at " << i;
    words.resize(fir.GetLength() + 1);
    return words;
}

// Reference: SciPy's Kaiser window (the float I0 series: 5e-6 relative at beta 50), firwin taps
// truncated to Q22 (±1 LSB) and the zero-phase amplitude from freqz (±2e-6 linear; where it is not
// above 1e-9 the design shows -180 dB).
TEST(FirNetwork, MatchesReferenceDesigns)
{
    for (const ReferenceCase &c : FilterReferenceData::Read("fir_reference.txt"))
    {
        SCOPED_TRACE(c.Describe());
        // The header numbers are length, beta, fs, f1 and f2, in constructor order.
        const FirNetwork fir(static_cast<int>(c.Number(0)), static_cast<float>(c.Number(1)),
                             static_cast<float>(c.Number(2)), static_cast<float>(c.Number(3)),
                             static_cast<float>(c.Number(4)));
        const int n = fir.GetLength();
        ASSERT_EQ(n, static_cast<int>(c.Number(0)));
        for (const ReferenceLine &line : c.lines)
        {
            if (line.key == "window")
            {
                // Only the first (n - 1) / 2 window values are compared, 10 for length 21, with
                // 1e-7 absolute plus 5e-6 relative tolerance.
                ASSERT_EQ(line.values.size(), static_cast<std::size_t>((n - 1) / 2));
                for (std::size_t i = 0; i < line.values.size(); ++i)
                    EXPECT_NEAR(fir.GetWindow()[i], line.values[i], 1e-7 + 5e-6 * line.values[i]) << i;
            }
            else if (line.key == "words")
            {
                const auto set = static_cast<std::uint8_t>(line.values.at(0));
                const std::vector<int> words = Export(fir, set);
                // The reference line carries the set number in front, so tap k sits at values[k +
                // 1]. Each word must equal its mirror; for n = 21, word 1 equals word 21.
                ASSERT_EQ(line.values.size(), words.size() + 1);
                EXPECT_EQ(words[0], n - 1);
                for (int k = 1; k <= n; ++k)
                {
                    EXPECT_NEAR(words[k], line.values[k + 1], 1.0) << "set " << int(set) << " tap " << k - 1;
                    EXPECT_EQ(words[k], words[n + 1 - k]) << "mirror of tap " << k - 1;
                }
            }
            else if (line.key == "amplitude")
            {
                const auto set = static_cast<std::uint8_t>(line.values.at(0));
                const ReferenceCurve ref = ReferenceCurve::From(line, 1);
                std::vector<float> freqs(ref.count), dB(ref.count);
                fir.GetResponse(set, freqs.data(), dB.data(), ref.count, ref.fStart, ref.fEnd);
                for (int i = 0; i < ref.count; ++i)
                {
                    EXPECT_FLOAT_EQ(freqs[i], static_cast<float>(ref.freqs[i]));
                    // The design reports -180 dB where the amplitude is not above 1e-9, since
                    // 10^(-180/20) = 1e-9, so the reference is floored there and a negative
                    // reference amplitude must show exactly -180 dB.
                    const double expected = ref.values[i] > 1e-9 ? ref.values[i] : 1e-9;
                    EXPECT_NEAR(std::pow(10.0, dB[i] / 20.0), expected, 2e-6)
                        << "set " << int(set) << " at " << freqs[i] << " Hz";
                    if (ref.values[i] < -1e-6)
                    {
                        EXPECT_EQ(dB[i], -180.0f) << "negative amplitude at " << freqs[i] << " Hz";
                    }
                }
            }
        }
    }
}

TEST(FirNetwork, WindowOfTheDefaultTwoWayNetwork)
{
    // With beta 8 the window edge is 1 / I0(8) and rises toward the centre. At the centre the
    // low-pass tap is 2 × 10000 / 48000 = 0.41667 and the high-pass tap is 1 - 0.41667 = 0.58333.
    const FirNetwork fir(21, 8.0f, 48000.0f, 10000.0f, 0.0f);
    EXPECT_NEAR(FirNetwork::BesselI0(8.0f), 427.5641f, 1e-3f);
    EXPECT_EQ(FirNetwork::BesselI0(0.0f), 1.0f);
    EXPECT_NEAR(fir.GetWindow()[0], 1.0 / 427.564, 1e-7);
    for (int i = 1; i < 10; ++i)
        EXPECT_GT(fir.GetWindow()[i], fir.GetWindow()[i - 1]);
    EXPECT_NEAR(fir.GetTaps(0)[10], 0.41667f, 1e-5f);
    EXPECT_NEAR(fir.GetTaps(2)[10], 0.58333f, 1e-5f);

    // Beta 0 gives a rectangular window of ones because I0(0) = 1.
    const FirNetwork rectangular(101, 0.0f, 48000.0f, 1000.0f, 0.0f);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(rectangular.GetWindow()[i], 1.0f) << i;
}

// Low + high (two ways) and low + band + high (three ways) are a unit impulse, in taps and, within
// the truncation of each word, in the export.
TEST(FirNetwork, SetsAddUpToAUnitImpulse)
{
    const struct
    {
        int length;
        float beta, fs, f1, f2;
    } cases[] = {{21, 8.0f, 48000, 10000, 0},
                 {21, 8.0f, 48000, 8000, 16000},
                 {511, 50.0f, 48000, 20, 21600},
                 {255, 0.0f, 40000, 300, 3000},
                 {101, 3.0f, 40000, 18000, 0}};
    for (const auto &c : cases)
    {
        const FirNetwork fir(c.length, c.beta, c.fs, c.f1, c.f2);
        const int m = (c.length - 1) / 2;
        const bool threeWay = c.f2 != 0.0f;
        std::vector<int> sum(c.length + 1, 0);
        // For a two-way design (f2 = 0) the band-pass set is skipped.
        for (std::uint8_t set : {0, 1, 2})
        {
            if (set == 1 && !threeWay)
                continue;
            const std::vector<int> words = Export(fir, set);
            for (int k = 1; k <= c.length; ++k)
                sum[k] += words[k];
        }
        // Only the half up to the centre m is checked, because the taps are symmetric. The
        // exported words must sum to 4194304 (1.0 in Q22) at the centre within 1 LSB per truncated
        // set beyond the first, so the tolerance is 1 for two sets and 2 for three.
        for (int i = 0; i <= m; ++i)
        {
            double taps = double(fir.GetTaps(0)[i]) + fir.GetTaps(2)[i];
            if (threeWay)
                taps += fir.GetTaps(1)[i];
            EXPECT_NEAR(taps, i == m ? 1.0 : 0.0, 2e-7) << c.length << " tap " << i;
            EXPECT_NEAR(sum[1 + i], i == m ? 4194304 : 0, threeWay ? 2 : 1) << c.length << " word " << i;
        }
    }
}

TEST(FirNetwork, SettersRedesignLikeAFreshNetwork)
{
    // fs is never set again, so it stays 48000 and the fresh network uses the same rate.
    FirNetwork fir(21, 8.0f, 48000.0f, 8000.0f, 16000.0f);
    fir.SetLength(301);
    fir.SetBeta(6.5f);
    fir.SetFrequencies(700.0f, 7000.0f);
    const FirNetwork fresh(301, 6.5f, 48000.0f, 700.0f, 7000.0f);
    for (std::uint8_t set : {0, 1, 2})
        EXPECT_EQ(Export(fir, set), Export(fresh, set)) << int(set);
}

// Going from three ways to two keeps the last band-pass; a new beta rewindows the sets of the
// current layout and leaves it alone.
TEST(FirNetwork, TwoWayNetworkLeavesTheBandPassAlone)
{
    FirNetwork fir(41, 8.0f, 48000.0f, 1000.0f, 5000.0f);
    const std::vector<int> band = Export(fir, 1);
    fir.SetFrequencies(2000.0f, 0.0f);
    EXPECT_EQ(Export(fir, 1), band);
    fir.SetBeta(2.0f);
    EXPECT_EQ(Export(fir, 1), band);
    const FirNetwork fresh(41, 2.0f, 48000.0f, 2000.0f, 0.0f);
    EXPECT_EQ(Export(fir, 0), Export(fresh, 0));
    EXPECT_EQ(Export(fir, 2), Export(fresh, 2));
}

// Response counts below 2, set numbers outside 0..2, and zero, negative or non-finite start and
// end frequencies give no curve. The output buffers, pre-filled with 7, must be left as they were.
TEST(FirNetwork, ResponseArgumentsThatGiveNoCurveWriteNothing)
{
    const FirNetwork fir(21, 8.0f, 48000.0f, 10000.0f, 0.0f);
    const struct
    {
        std::uint8_t set;
        int count;
        float fStart, fEnd;
    } cases[] = {{0, 1, 20, 20000}, {0, 0, 20, 20000},  {0, -4, 20, 20000}, {3, 8, 20, 20000},
                 {0, 8, 0, 20000},  {0, 8, -20, 20000}, {0, 8, 20, 0},      {0, 8, nan, 20000},
                 {0, 8, 20, inf},   {255, 8, 20, 20000}};
    for (const auto &c : cases)
    {
        std::array<float, 8> freqs, dB;
        freqs.fill(7.0f);
        dB.fill(7.0f);
        fir.GetResponse(c.set, freqs.data(), dB.data(), c.count, c.fStart, c.fEnd);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(freqs[i], 7.0f) << c.count << " " << c.fStart << " " << c.fEnd;
            EXPECT_EQ(dB[i], 7.0f);
        }
    }
    std::array<int, 4> words{1, 2, 3, 4};
    // An out-of-range set also leaves the coefficient buffer untouched.
    fir.GetCoefficients(3, words.data());
    EXPECT_EQ(words, (std::array<int, 4>{1, 2, 3, 4}));
}

// Stored or typed values are brought into range before the design: an odd length in 21 .. 511,
// beta in 0 .. 50, frequencies in 10 Hz .. 0.45 fs. Nothing overflows, no tap is NaN.
TEST(FirNetwork, HostileValuesAreBroughtIntoRange)
{
    const struct
    {
        int length;
        int expected;
    } lengths[] = {{INT_MIN, 21}, {-5, 21},   {0, 21},    {1, 21},    {5, 21},       {20, 21},      {22, 21},
                   {23, 23},      {510, 509}, {511, 511}, {512, 511}, {100000, 511}, {INT_MAX, 511}};
    for (const auto &l : lengths)
    {
        FirNetwork fir(l.length, 8.0f, 48000.0f, 1000.0f, 0.0f);
        EXPECT_EQ(fir.GetLength(), l.expected) << l.length;
        fir.SetLength(l.length);
        EXPECT_EQ(fir.GetLength(), l.expected) << l.length;
        Export(fir, 0);
    }

    const float betas[] = {nan, -inf, -1.0f, 0.0f, 50.0f, 50.1f, 1e9f, inf};
    const float freqs[] = {nan, -inf, -100.0f, 0.0f, 1e-30f, 9.9f, 21600.0f, 24000.0f, 1e9f, inf};
    for (float beta : betas)
        for (float f : freqs)
            for (float f2 : {0.0f, f})
            {
                // Each beta is tried against each frequency, with f2 either 0 (two-way) or equal
                // to f1. Beta must clamp to 0..50, f1 to 10..21600 (0.45 × 48000), and f2 must be
                // 0 or in that range.
                const FirNetwork fir(511, beta, 48000.0f, f, f2);
                EXPECT_GE(fir.GetBeta(), 0.0f);
                EXPECT_LE(fir.GetBeta(), 50.0f);
                EXPECT_GE(fir.GetF1(), 10.0f);
                EXPECT_LE(fir.GetF1(), 21600.0f);
                EXPECT_TRUE(fir.GetF2() == 0.0f || (fir.GetF2() >= 10.0f && fir.GetF2() <= 21600.0f));
                // Index 255 is the centre of the longest (511) design, so indexes 0..255 cover
                // every distinct tap, and each must be finite.
                for (std::uint8_t set : {0, 1, 2})
                    for (int i = 0; i <= 255; ++i)
                        ASSERT_TRUE(std::isfinite(fir.GetTaps(set)[i]))
                            << "beta " << beta << " f " << f << " f2 " << f2 << " set " << int(set);
                std::array<float, 16> fr, dB;
                fir.GetResponse(0, fr.data(), dB.data(), 16, 20.0f, 20000.0f);
                for (float v : dB)
                    ASSERT_TRUE(std::isfinite(v));
            }
}

} // namespace
