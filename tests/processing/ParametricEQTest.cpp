/*
 * Tests the biquad bands of ParametricEQ, whose five words per band are scaled so that 1.0 is 2^20
 * = 1048576, with words 3 and 4 checked as a2 and a1 by StableSection. Reference cases read from a
 * file fix the words and the magnitude curves. The other tests check that a zero gain gives a
 * unity band, the levels of peaks and shelves, and that GetResponse can add onto values already in
 * its array. They also check that bands at the edges of the ranges stay stable and that far-out
 * input is clamped into range or ignored.
 */
#include "processing/ParametricEQ.h"

#include "FilterReferenceData.h"
#include "SectionChecks.h"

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

std::array<int, 5> Words(const ParametricEQ &eq, int band)
{
    // The array starts zeroed, so a band the equaliser ignores reads all zeros.
    std::array<int, 5> words{};
    eq.GetBandCoefficients(band, words.data());
    return words;
}

// dB of the equaliser at one frequency.
float ResponseAt(const ParametricEQ &eq, float f)
{
    std::array<float, 2> freqs{}, dB{};
    // The sweep runs over two points from f to 2f, and only the first point, taken as lying at f,
    // is read.
    eq.GetResponse(freqs.data(), dB.data(), 2, f, 2 * f, false);
    return dB[0];
}

// Reference: the cookbook biquads computed in double (±1 LSB on the Q20 words) and freqz of their
// product (within the case's tolerance: 0.01 dB, more where float coefficients of 20 Hz bands
// limit the curve).
TEST(ParametricEQ, MatchesReferenceDesigns)
{
    // Number(0) is the sample rate, Number(1) the band count and Number(2) the dB tolerance of the
    // magnitude lines.
    for (const ReferenceCase &c : FilterReferenceData::Read("eq_reference.txt"))
    {
        SCOPED_TRACE(c.Describe());
        ParametricEQ eq(static_cast<int>(c.Number(1)), static_cast<float>(c.Number(0)));
        for (const ReferenceLine &line : c.lines)
        {
            if (line.key == "band")
            {
                // A band line gives index, gain, frequency, Q or slope, and type, in SetBand's
                // order.
                const auto &v = line.values;
                eq.SetBand(static_cast<int>(v.at(0)), static_cast<float>(v.at(1)),
                           static_cast<float>(v.at(2)), static_cast<float>(v.at(3)),
                           static_cast<std::uint8_t>(v.at(4)));
            }
            else if (line.key == "words")
            {
                const int band = static_cast<int>(line.values.at(0));
                const std::array<int, 5> words = Words(eq, band);
                ASSERT_EQ(line.values.size(), 6u);
                // values[0] is the band, so word k is values[k + 1], and the two may differ by
                // one.
                for (int k = 0; k < 5; ++k)
                    EXPECT_NEAR(words[k], line.values[k + 1], 1.0) << "band " << band << " word " << k;
                EXPECT_TRUE(StableSection(words[3], words[4], 1 << 20)) << "band " << band;
            }
            else if (line.key == "magnitude")
            {
                const ReferenceCurve ref = ReferenceCurve::From(line, 0);
                std::vector<float> freqs(ref.count), dB(ref.count);
                eq.GetResponse(freqs.data(), dB.data(), ref.count, ref.fStart, ref.fEnd, false);
                for (int i = 0; i < ref.count; ++i)
                {
                    // The frequencies must equal the reference's exactly as floats, and only the
                    // dB values have a tolerance.
                    EXPECT_FLOAT_EQ(freqs[i], static_cast<float>(ref.freqs[i]));
                    EXPECT_NEAR(dB[i], ref.values[i], c.Number(2)) << "at " << freqs[i] << " Hz";
                }
            }
        }
    }
}

TEST(ParametricEQ, ZeroGainIsTransparent)
{
    ParametricEQ eq(4, 48000.0f);
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ(Words(eq, band), (std::array<int, 5>{1048576, 0, 0, 0, 0}));
    // For types 0 to 2 and the unknown type 9 alike, a gain of 0, -0 or NaN resets a band last set
    // to +6 dB back to unity.
    for (std::uint8_t type : {0, 1, 2, 9})
        for (float gain : {0.0f, -0.0f, nan})
        {
            eq.SetBand(1, 6.0f, 1000.0f, 2.0f, 2);
            eq.SetBand(1, gain, 1000.0f, 2.0f, type);
            EXPECT_EQ(Words(eq, 1), (std::array<int, 5>{1048576, 0, 0, 0, 0})) << int(type) << " " << gain;
        }
}

TEST(ParametricEQ, PeakAndShelfLevels)
{
    ParametricEQ eq(1, 48000.0f);
    eq.SetBand(0, 6.0f, 1000.0f, 1.0f, ParametricEQ::peaking);
    // A peaking band reaches its full gain at its centre frequency.
    EXPECT_NEAR(ResponseAt(eq, 1000.0f), 6.0f, 1e-4f);
    EXPECT_EQ(Words(eq, 0), (std::array<int, 5>{1094664, -1987387, 909872, 955960, -1987387}));

    // Low shelf +6 dB at the steepest monotonic slope: 6 dB at 0 Hz, 3 dB at f0, 0 dB at fs / 2,
    // falling all the way.
    eq.SetBand(0, 6.0f, 1000.0f, 12.0f, ParametricEQ::lowShelf);
    // Slope 12 is the steepest that stays monotonic: 6 dB near 0 Hz, 3 dB at f0, and 0 dB just
    // below 24000 Hz, half of 48000.
    EXPECT_NEAR(ResponseAt(eq, 0.01f), 6.0f, 1e-3f);
    EXPECT_NEAR(ResponseAt(eq, 1000.0f), 3.0f, 1e-3f);
    EXPECT_NEAR(ResponseAt(eq, 23999.0f), 0.0f, 1e-3f);
    std::vector<float> freqs(400), dB(400);
    eq.GetResponse(freqs.data(), dB.data(), 400, 1.0f, 23999.0f, false);
    // Each point may rise by at most 1e-5 dB over the point before it.
    for (int i = 1; i < 400; ++i)
        EXPECT_LE(dB[i], dB[i - 1] + 1e-5f) << freqs[i];

    // The same value read as a slope once the band becomes a shelf.
    ParametricEQ shelf(1, 48000.0f);
    shelf.SetBand(0, -4.0f, 3000.0f, 6.0f, ParametricEQ::highShelf);
    eq.SetBand(0, -4.0f, 3000.0f, 6.0f, ParametricEQ::peaking);
    // eq was a peaking band with Q 6. Switching it to a high shelf reads 6 as a slope and gives
    // the same words as a band set as a shelf from the start.
    eq.SetBand(0, -4.0f, 3000.0f, 6.0f, ParametricEQ::highShelf);
    EXPECT_EQ(Words(eq, 0), Words(shelf, 0));

    // A type the design does not know keeps the band's coefficients.
    eq.SetBand(0, 9.0f, 500.0f, 3.0f, 3);
    EXPECT_EQ(Words(eq, 0), Words(shelf, 0));
}

TEST(ParametricEQ, AddStacksOntoTheCurveInTheArray)
{
    ParametricEQ eq(2, 48000.0f);
    eq.SetBand(0, 5.0f, 200.0f, 0.7f, ParametricEQ::peaking);
    eq.SetBand(1, -8.0f, 6000.0f, 9.0f, ParametricEQ::highShelf);
    constexpr int n = 64;
    std::vector<float> freqs(n), plain(n), added(n, 0.0f), onTop(n);
    eq.GetResponse(freqs.data(), plain.data(), n, 20.0f, 20000.0f, false);
    // Adding onto a zeroed array must give the plain curve.
    eq.GetResponse(freqs.data(), added.data(), n, 20.0f, 20000.0f, true);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(added[i], plain[i], 1e-5f);
        // The ramp starts at -3 dB and falls by 0.1 dB per point.
        onTop[i] = -3.0f - 0.1f * i;
    }
    eq.GetResponse(freqs.data(), onTop.data(), n, 20.0f, 20000.0f, true);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(onTop[i], plain[i] - 3.0f - 0.1f * i, 1e-4f);

    std::array<float, 4> f{}, d{};
    // After a one-point call and a sweep starting at 0 Hz, all four values must read 0.
    eq.GetResponse(f.data(), d.data(), 1, 20.0f, 20000.0f, true);
    eq.GetResponse(f.data(), d.data(), 4, 0.0f, 20000.0f, false);
    EXPECT_EQ(d, (std::array<float, 4>{}));
}

// Every band in the ranges the design brings its values into is stable in its Q20 words and has
// every coefficient inside them (no saturated word): 20 Hz .. 0.45 fs, ±12 dB, Q 0.1 .. 20, slopes
// 0.1 .. 12.
TEST(ParametricEQ, BandsAtTheLimitsAreStable)
{
    // Both rates are used, with frequencies up to 0.45 fs: 18000 Hz at 40000 and 21600 Hz at
    // 48000.
    for (float fs : {40000.0f, 48000.0f})
    {
        ParametricEQ eq(1, fs);
        for (float f : {20.0f, 21.0f, 25.0f, 40.0f, 1000.0f, 0.44f * fs, 0.45f * fs})
            for (float gain : {-12.0f, -6.0f, -0.1f, 0.1f, 6.0f, 12.0f})
                for (std::uint8_t type : {0, 1, 2})
                    for (float qs : {0.1f, 0.5f, 3.0f, 12.0f, 20.0f})
                    {
                        eq.SetBand(0, gain, f, qs, type);
                        const std::array<int, 5> w = Words(eq, 0);
                        ASSERT_TRUE(StableSection(w[3], w[4], 1 << 20))
                            << fs << " " << f << " Hz " << gain << " dB type " << int(type) << " " << qs;
                        for (int k = 0; k < 5; ++k)
                            ASSERT_LT(std::fabs(eq.GetCoefficients(0)[k]), 8.0f)
                                << fs << " " << f << " Hz " << gain << " dB type " << int(type) << " " << qs;
                    }
    }
}

// Stored or typed values are brought into range before the design: no NaN, no unstable band, no
// write outside the bands.
TEST(ParametricEQ, HostileValuesAreBroughtIntoRange)
{
    const float values[] = {nan, -inf, -1e9f, -100.0f, -1.0f, 0.0f, 1e-30f, 0.05f, 13.0f, 60.0f, 1e9f, inf};
    ParametricEQ eq(4, 48000.0f);
    // Each of the twelve values goes into gain, frequency and Q, giving 12³ × 3 = 5184 bands.
    for (float gain : values)
        for (float f : values)
            for (float qs : values)
                for (std::uint8_t type : {0, 1, 2})
                {
                    eq.SetBand(2, gain, f, qs, type);
                    SCOPED_TRACE(std::to_string(gain) + " dB " + std::to_string(f) + " Hz " +
                                 std::to_string(qs) + " type " + std::to_string(type));
                    EXPECT_TRUE(eq.GetGain(2) >= -12.0f && eq.GetGain(2) <= 12.0f);
                    // 21600 is 0.45 of 48000.
                    EXPECT_TRUE(eq.GetFrequency(2) >= 20.0f && eq.GetFrequency(2) <= 21600.0f);
                    // Type 2 allows Q up to 20, while types 0 and 1 take a slope up to 12.
                    EXPECT_TRUE(eq.GetQOrSlope(2) >= 0.1f &&
                                eq.GetQOrSlope(2) <= (type == 2 ? 20.0f : 12.0f));
                    for (int k = 0; k < 5; ++k)
                        ASSERT_TRUE(std::isfinite(eq.GetCoefficients(2)[k]));
                    const std::array<int, 5> w = Words(eq, 2);
                    ASSERT_TRUE(StableSection(w[3], w[4], 1 << 20));
                    std::array<float, 16> freqs, dB;
                    eq.GetResponse(freqs.data(), dB.data(), 16, 20.0f, 20000.0f, false);
                    for (float v : dB)
                        ASSERT_TRUE(std::isfinite(v));
                }

    const std::array<int, 5> before = Words(eq, 3);
    // Bands outside 0 to 3, including the int extremes, are ignored by SetBand, ComputeBand and
    // GetBandCoefficients: the 7s survive and band 3 is unchanged.
    for (int band : {INT_MIN, -1, 4, INT_MAX})
    {
        eq.SetBand(band, 6.0f, 1000.0f, 1.0f, 2);
        eq.ComputeBand(band);
        std::array<int, 5> words{7, 7, 7, 7, 7};
        eq.GetBandCoefficients(band, words.data());
        EXPECT_EQ(words, (std::array<int, 5>{7, 7, 7, 7, 7}));
    }
    EXPECT_EQ(Words(eq, 3), before);

    // A negative band count gives no bands, and its response is flat, with 0 dB written over the
    // 7s.
    const ParametricEQ none(-3, 48000.0f);
    EXPECT_EQ(none.GetBandCount(), 0);
    std::array<float, 4> freqs{}, dB{7, 7, 7, 7};
    none.GetResponse(freqs.data(), dB.data(), 4, 20.0f, 20000.0f, false);
    EXPECT_EQ(dB, (std::array<float, 4>{0, 0, 0, 0}));
}

} // namespace
