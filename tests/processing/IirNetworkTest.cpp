#include "processing/IirNetwork.h"

#include "FilterReferenceData.h"
#include "SectionChecks.h"
#include "processing/CustomIirFilter.h"

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Export into a buffer of the callers' 41 words with canaries behind it.
std::vector<int> Export(const IirNetwork &iir, std::uint8_t set)
{
    std::vector<int> words(IirNetwork::maxWords + 8, INT_MIN);
    const int count = iir.GetCoefficients(set, words.data());
    EXPECT_LE(count, IirNetwork::maxWords);
    for (std::size_t i = IirNetwork::maxWords; i < words.size(); ++i)
        EXPECT_EQ(words[i], INT_MIN) << "word written past the buffer at " << i;
    words.resize(count);
    return words;
}

std::vector<int> Export(const CustomIirFilter &iir)
{
    std::vector<int> words(CustomIirFilter::maxWords + 8, INT_MIN);
    const int count = iir.GetCoefficients(words.data());
    EXPECT_LE(count, CustomIirFilter::maxWords);
    for (std::size_t i = CustomIirFilter::maxWords; i < words.size(); ++i)
        EXPECT_EQ(words[i], INT_MIN) << "word written past the buffer at " << i;
    words.resize(count);
    return words;
}

// Magnitude tolerance against SciPy: 0.05 dB plus 0.5 % of the level. The float words of sections
// whose poles lie near z = 1 (cut-offs of a few tens of Hz) carry the float rounding of 1 + a1 + a2,
// a few 1e-7 against (2π fc / fs)^2, which moves the curve there by up to about 0.03 dB; far in the
// stop band (hundreds of dB down) only the shape matters for the plot.
double MagnitudeTolerance(double referenceDb)
{
    return 0.05 + 0.005 * std::fabs(referenceDb);
}

using Response = std::function<void(float *freqs, float *dB, int count, float fStart, float fEnd)>;

void CheckAgainstReference(const ReferenceLine &line, const std::vector<int> &words, const Response &response)
{
    if (line.key == "words")
    {
        ASSERT_EQ(words.size() + 1, line.values.size());
        EXPECT_EQ(words[0], static_cast<int>(line.values[1]));
        for (std::size_t k = 1; k < words.size(); ++k)
            EXPECT_NEAR(words[k], line.values[k + 1], 1.0) << "word " << k;
        EXPECT_TRUE(StableIirExport(words.data()));
    }
    else if (line.key == "magnitude")
    {
        const ReferenceCurve ref = ReferenceCurve::From(line, 1);
        std::vector<float> freqs(ref.count), dB(ref.count);
        response(freqs.data(), dB.data(), ref.count, ref.fStart, ref.fEnd);
        for (int i = 0; i < ref.count; ++i)
        {
            EXPECT_FLOAT_EQ(freqs[i], static_cast<float>(ref.freqs[i]));
            EXPECT_NEAR(dB[i], ref.values[i], MagnitudeTolerance(ref.values[i]))
                << "at " << freqs[i] << " Hz";
        }
    }
}

// Reference: SciPy's butter poles in the designs' section order and gain (±1 LSB on the words)
// and sosfreqz of butter's own sections for the magnitudes.
TEST(IirNetwork, MatchesReferenceDesigns)
{
    for (const ReferenceCase &c : FilterReferenceData::Read("iir_reference.txt"))
    {
        SCOPED_TRACE(c.Describe());
        if (c.header.at(0) == "network")
        {
            const IirNetwork iir(static_cast<std::uint8_t>(c.Number(1)), static_cast<int>(c.Number(2)),
                                 static_cast<float>(c.Number(3)), static_cast<float>(c.Number(4)),
                                 static_cast<float>(c.Number(5)), static_cast<float>(c.Number(6)));
            for (const ReferenceLine &line : c.lines)
            {
                const auto set = static_cast<std::uint8_t>(line.values.at(0));
                SCOPED_TRACE("set " + std::to_string(set));
                CheckAgainstReference(line, Export(iir, set),
                                      [&](float *f, float *d, int n, float a, float b)
                                      { iir.GetResponse(set, f, d, n, a, b); });
            }
        }
        else
        {
            const CustomIirFilter iir(static_cast<float>(c.Number(1)), static_cast<std::uint8_t>(c.Number(2)),
                                      static_cast<int>(c.Number(3)), static_cast<float>(c.Number(4)),
                                      static_cast<std::uint8_t>(c.Number(5)), static_cast<int>(c.Number(6)),
                                      static_cast<float>(c.Number(7)));
            for (const ReferenceLine &line : c.lines)
                CheckAgainstReference(line, Export(iir),
                                      [&](float *f, float *d, int n, float a, float b)
                                      { iir.GetResponse(f, d, n, a, b); });
        }
    }
}

TEST(IirNetwork, WorkedExamplesExportExactly)
{
    const IirNetwork second(0, 2, 48000.0f, 1000.0f, 0.0f, 0.0f);
    EXPECT_EQ(Export(second, 0), (std::vector<int>{1, 16425, 32850, 16425, 3485490, -7614092}));
    EXPECT_EQ(Export(second, 2), (std::vector<int>{1, 3823471, -7646943, 3823471, 3485490, -7614092}));

    const CustomIirFilter off(48000.0f, 0, 0, 1000.0f, 1, 0, 100.0f);
    EXPECT_EQ(Export(off), (std::vector<int>{2, 4194304, 0, 0, 0, 0, 4194304, 0, 0, 0, 0}));
}

// The poles of the most recent low-pass are the prototype of each high-pass; with Butterworth
// designs that is the high-pass at its own cut-off. |H| at the cut-off: -3.01 dB Butterworth,
// -6.02 dB Linkwitz-Riley.
TEST(IirNetwork, MagnitudeAtTheCutOff)
{
    for (float fs : {40000.0f, 48000.0f})
        for (std::uint8_t lr : {0, 1})
            for (int order : {1, 2, 3, 4, 8})
                for (float fc : {20.0f, 100.0f, 1000.0f, 10000.0f, 17000.0f})
                {
                    if (lr && (order == 3 || order == 8))
                        continue;
                    const IirNetwork iir(lr, order, fs, fc, 0.0f, 0.0f);
                    const float expected = lr ? -6.0206f : -3.0103f;
                    for (std::uint8_t set : {0, 2})
                    {
                        std::array<float, 2> freqs, dB;
                        iir.GetResponse(set, freqs.data(), dB.data(), 2, fc, 2 * fc);
                        EXPECT_NEAR(dB[0], expected, fc < 50 ? 0.05f : 0.002f)
                            << "fs " << fs << " lr " << int(lr) << " order " << order << " fc " << fc
                            << " set " << int(set);
                    }
                }
}

// Low-pass + high-pass: Linkwitz-Riley 2 and 4 sum flat; base order 1 sums flat with the high-pass
// inverted; odd Butterworth (low-pass inverted at 0 Hz) sums flat as well. The float words of the
// 80 Hz sections leave up to about 1e-3 near 20 Hz.
TEST(IirNetwork, CrossoverSums)
{
    const struct
    {
        std::uint8_t lr;
        int order;
        int highSign;
    } cases[] = {{1, 2, 1}, {1, 4, 1}, {1, 1, -1}, {0, 1, 1}, {0, 3, 1}};
    for (const auto &c : cases)
        for (float fc : {80.0f, 1000.0f, 12000.0f})
        {
            const IirNetwork iir(c.lr, c.order, 48000.0f, fc, 0.0f, 0.0f);
            for (double f = 20.0; f < 24000.0; f *= 1.07)
            {
                const auto sum = IirSetResponse(iir.GetSet(0), f, 48000.0) +
                                 double(c.highSign) * IirSetResponse(iir.GetSet(2), f, 48000.0);
                ASSERT_NEAR(std::abs(sum), 1.0, 2e-3)
                    << "lr " << int(c.lr) << " order " << c.order << " fc " << fc << " at " << f << " Hz";
            }
        }
}

// Odd-order Butterworth low-passes (and band-passes built on them) have gain -1 at 0 Hz; every
// other low-pass +1; every high-pass +1 at fs / 2.
TEST(IirNetwork, PolarityOfTheSets)
{
    const struct
    {
        std::uint8_t lr;
        int order;
        double dc;
    } cases[] = {{0, 1, -1}, {0, 2, 1}, {0, 3, -1}, {0, 4, 1}, {0, 8, 1}, {1, 1, 1}, {1, 2, 1}, {1, 4, 1}};
    for (const auto &c : cases)
    {
        const IirNetwork iir(c.lr, c.order, 48000.0f, 1000.0f, 0.0f, 0.0f);
        EXPECT_NEAR(IirSetResponse(iir.GetSet(0), 0.0, 48000.0).real(), c.dc, 1e-5) << c.order;
        EXPECT_NEAR(IirSetResponse(iir.GetSet(2), 24000.0, 48000.0).real(), 1.0, 1e-5) << c.order;
        const CustomIirFilter one(48000.0f, c.lr, c.order, 1000.0f, c.lr, c.order, 100.0f);
        EXPECT_NEAR(IirSetResponse(one.GetSetA(), 0.0, 48000.0).real(), c.dc, 1e-5) << c.order;
        EXPECT_NEAR(IirSetResponse(one.GetSetB(), 24000.0, 48000.0).real(), 1.0, 1e-5) << c.order;
    }
}

TEST(IirNetwork, SetsOfEachLayout)
{
    // Three ways with LF cut, Butterworth 8: band-passes of 8 sections export 41 words.
    IirNetwork iir(0, 8, 48000.0f, 200.0f, 2000.0f, 30.0f);
    EXPECT_EQ(Export(iir, 0).size(), 41u);
    EXPECT_EQ(Export(iir, 1).size(), 41u);
    EXPECT_EQ(Export(iir, 2).size(), 21u);
    EXPECT_EQ(Export(iir, 3).size(), 21u);
    const std::vector<int> band = Export(iir, 1);
    const std::vector<int> lowCut = Export(iir, 3);

    // Two ways without LF cut: sets 0 and 2 redesigned, 1 and 3 keep what they held.
    iir.SetFrequencies(500.0f, 0.0f, 0.0f);
    iir.SetOrder(2, 1);
    EXPECT_EQ(Export(iir, 0).size(), 11u);
    EXPECT_EQ(Export(iir, 2).size(), 11u);
    EXPECT_EQ(Export(iir, 1), band);
    EXPECT_EQ(Export(iir, 3), lowCut);

    // Linkwitz-Riley base 2: the same section twice.
    const std::vector<int> low = Export(iir, 0);
    EXPECT_EQ(low[0], 2);
    EXPECT_TRUE(std::equal(low.begin() + 1, low.begin() + 6, low.begin() + 6));

    // Base order 1: two first-order sections.
    iir.SetOrder(1, 1);
    const std::vector<int> first = Export(iir, 0);
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[3], 0);
    EXPECT_EQ(first[4], 0);
    EXPECT_TRUE(std::equal(first.begin() + 1, first.begin() + 6, first.begin() + 6));

    std::array<int, 4> words{9, 9, 9, 9};
    EXPECT_EQ(iir.GetCoefficients(4, words.data()), 0);
    EXPECT_EQ(words, (std::array<int, 4>{9, 9, 9, 9}));
    std::array<float, 4> freqs{}, dB{};
    iir.GetResponse(4, freqs.data(), dB.data(), 4, 20.0f, 20000.0f);
    iir.GetResponse(0, freqs.data(), dB.data(), 1, 20.0f, 20000.0f);
    EXPECT_EQ(freqs, (std::array<float, 4>{}));
    EXPECT_EQ(dB, (std::array<float, 4>{}));
}

TEST(CustomIirFilter, FiltersAreSelectedByWhich)
{
    CustomIirFilter iir(48000.0f, 0, 4, 1000.0f, 0, 2, 100.0f);
    const std::vector<int> before = Export(iir);
    iir.SetOrder(8, 0, 1);
    iir.SetFrequency(5000.0f, 3);
    EXPECT_EQ(Export(iir), before);

    iir.SetOrder(0, 0, 0); // low-pass off: one pass-through section, then the high-pass
    std::vector<int> words = Export(iir);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(std::vector<int>(words.begin() + 1, words.begin() + 6),
              (std::vector<int>{4194304, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(words.begin() + 6, words.end()),
              std::vector<int>(before.begin() + 11, before.end()));

    iir.SetOrder(4, 1, 2); // high-pass Linkwitz-Riley 4 at 100 Hz: 4 sections
    iir.SetFrequency(250.0f, 2);
    const IirNetwork reference(1, 4, 48000.0f, 250.0f, 0.0f, 0.0f);
    words = Export(iir);
    const std::vector<int> high = Export(reference, 2);
    EXPECT_EQ(words[0], 5);
    EXPECT_EQ(std::vector<int>(words.begin() + 6, words.end()),
              std::vector<int>(high.begin() + 1, high.end()));
}

// Every exported section of every offered design is stable in its words, from 10 Hz to
// 0.45 × fs, whatever frequency the high-pass prototype was computed at.
TEST(IirNetwork, ExportedSectionsAreStable)
{
    const float freqs[] = {10.0f, 20.0f, 1000.0f, 15000.0f, 18000.0f, 21600.0f};
    for (float fs : {40000.0f, 48000.0f})
        for (std::uint8_t lr : {0, 1})
            for (int order : {1, 2, 3, 4, 8})
                for (float f1 : freqs)
                    for (float f2 : {0.0f, 10.0f, 21600.0f})
                        for (float f3 : {0.0f, 10.0f, 21600.0f})
                        {
                            const IirNetwork iir(lr, order, fs, f1, f2, f3);
                            for (std::uint8_t set : {0, 1, 2, 3})
                                ASSERT_TRUE(StableIirExport(Export(iir, set).data()))
                                    << fs << " lr " << int(lr) << " order " << order << " " << f1 << " " << f2
                                    << " " << f3 << " set " << int(set);
                            const CustomIirFilter one(fs, lr, order, f1, lr, order, f2 == 0.0f ? f1 : f2);
                            ASSERT_TRUE(StableIirExport(Export(one).data()));
                        }
}

// Stored or typed values are brought into range: orders to the nearest offered one (lower on a
// tie), frequencies other than the 0 marks into 10 Hz .. 0.45 fs.
TEST(IirNetwork, HostileValuesAreBroughtIntoRange)
{
    const struct
    {
        int order;
        std::uint8_t lr;
        int network;
        int custom;
    } orders[] = {{INT_MIN, 0, 1, 0}, {-3, 0, 1, 0}, {0, 0, 1, 0},   {5, 0, 4, 4},       {6, 0, 4, 4},
                  {7, 0, 8, 8},       {9, 0, 8, 8},  {100, 0, 8, 8}, {INT_MAX, 0, 8, 8}, {3, 1, 2, 2},
                  {8, 1, 4, 4},       {-1, 7, 1, 0}, {6, 255, 4, 4}, {0, 1, 1, 0},       {INT_MAX, 1, 4, 4}};
    for (const auto &o : orders)
    {
        IirNetwork iir(o.lr, o.order, 48000.0f, 1000.0f, 5000.0f, 50.0f);
        EXPECT_EQ(iir.GetOrder(), o.network) << o.order << " lr " << int(o.lr);
        EXPECT_EQ(iir.IsLinkwitzRiley(), o.lr != 0);
        iir.SetOrder(o.order, o.lr);
        EXPECT_EQ(iir.GetOrder(), o.network);
        for (std::uint8_t set : {0, 1, 2, 3})
            EXPECT_TRUE(StableIirExport(Export(iir, set).data()));
        CustomIirFilter one(48000.0f, o.lr, o.order, 1000.0f, o.lr, o.order, 100.0f);
        EXPECT_EQ(one.GetOrderA(), o.custom) << o.order;
        EXPECT_EQ(one.GetOrderB(), o.custom) << o.order;
        Export(one);
    }

    const float hostile[] = {nan, -inf, -1000.0f, 0.0f, 1e-30f, 9.99f, 21601.0f, 1e9f, inf};
    for (float f : hostile)
        for (float fs : {40000.0f, 48000.0f})
        {
            SCOPED_TRACE(std::to_string(f) + " at " + std::to_string(fs));
            const float top = 0.45f * fs;
            const IirNetwork iir(1, 4, fs, f, f, f);
            EXPECT_TRUE(iir.GetF1() >= 10.0f && iir.GetF1() <= top);
            for (float g : {iir.GetF2(), iir.GetF3()})
                EXPECT_TRUE(g == 0.0f || (g >= 10.0f && g <= top)) << g;
            const CustomIirFilter one(fs, 0, 8, f, 0, 8, f);
            EXPECT_TRUE(one.GetFrequencyA() >= 10.0f && one.GetFrequencyA() <= top);
            EXPECT_TRUE(one.GetFrequencyB() >= 10.0f && one.GetFrequencyB() <= top);
            std::array<float, 32> freqs, dB;
            for (std::uint8_t set : {0, 1, 2, 3})
            {
                EXPECT_TRUE(StableIirExport(Export(iir, set).data()));
                iir.GetResponse(set, freqs.data(), dB.data(), 32, 20.0f, 0.45f * fs);
                for (float v : dB)
                    EXPECT_FALSE(std::isnan(v));
            }
            EXPECT_TRUE(StableIirExport(Export(one).data()));
        }
}

} // namespace
