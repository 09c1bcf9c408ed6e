// Loudspeaker systems against the simulated unit: what wiring sends and in which order, how the
// ways take their crossover bands, the muted uploads, and the crossover blocks the unit ends up
// with, checked by what they must do rather than by the design that made them.

#include "processing/FirNetwork.h"
#include "processing/TSPMSLoudspeakerSystem.h"
#include "tests/processing/StereoSetupFixture.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{

// The helpers read back what the simulated unit holds. FIR blocks take 0x200 words per output from
// 0x6000 and IIR blocks 0x40 words per output from 0x6C00, with outputs numbered from 0 here while
// SetOutput numbers them from 1.
class TSPMSLoudspeakerSystemTest : public StereoSetupFixture
{
protected:
    // The index of the first write that matches, writes.size() when none does.
    template <typename Match> static std::size_t Find(const std::vector<Write> &writes, Match match)
    {
        // Returning writes.size() on no match means an EXPECT_LT against writes.size() proves the
        // write happened. It also makes any ordering check against a missing write fail.
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (match(writes[i]))
                return i;
        return writes.size();
    }
    static bool IsOutputMute(const Write &w, int output, bool muted)
    {
        // Only control writes carry output mutes.
        if (w.kind != Write::Control)
            return false;
        const ControlWord control = UnitAddressMap::DecodeControlWord(w.value);
        // Bit n of the mask is 0-based output n; the match wants it set when muted is asked for
        // and clear otherwise.
        return control.kind == ControlWord::OutputMutes && ((control.mask >> output) & 1) == (muted ? 1 : 0);
    }

    // The taps of an output's FIR block.
    std::vector<double> Taps(int output) const
    {
        // The first word holds the tap count minus one. The taps follow, with 0x400000 (2^22)
        // standing for 1.0, so {0, 0x400000} is a one-tap unit impulse.
        const int count = Memory(0x6000 + 0x200 * output) + 1;
        std::vector<double> taps;
        for (int i = 0; i < count; ++i)
            taps.push_back(Memory(0x6001 + 0x200 * output + i) / 4194304.0);
        return taps;
    }

    // The response of an output's IIR block at f.
    std::complex<double> Iir(int output, double f) const
    {
        const int base = 0x6C00 + 0x40 * output;
        // The first word holds the section count, and each biquad then takes five words.
        const int sections = Memory(base);
        std::vector<std::int32_t> words;
        for (int i = 0; i < 5 * sections; ++i)
            words.push_back(Memory(base + 1 + i));
        // Evaluates each section at z = e^{jw} with w = 2πf/48000 and a0 taken as 1. The sections
        // are multiplied together, so h is the response of the whole cascade.
        const double w = 2.0 * std::numbers::pi * f / 48000.0;
        const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
        std::complex<double> h = 1.0;
        for (const Biquad &s : UnitAddressMap::DecodeBiquads(words, Encoding::HalvedQ23))
            h *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
        return h;
    }

    // Magnitude in dB; for example |h| = 0.5 gives -6.02.
    static double Db(std::complex<double> h) { return 20.0 * std::log10(std::abs(h)); }
};

TEST_F(TSPMSLoudspeakerSystemTest, ANewSystemSendsNothingAndItsFirstWayIsWiredMutedUntilItsFiltersAreUp)
{
    Connect();
    TSPMSLoudspeakerSystem &system = Add(2);
    // Adding a system writes nothing until one of its ways has an output.
    EXPECT_TRUE(Writes().empty());

    system.SetOutput(0, 3);
    const std::vector<Write> writes = Writes();
    // Output 3 is 0-based index 2: its FIR block would be at 0x6000 + 0x400, and its IIR block is
    // at 0x6C80 (0x6C00 + 0x40 × 2). Its delay register is 0x825 and its gain 0x842. The order
    // asserted below is: mute first, then delay, gain, volume, filter, mask and the EQ bands last.
    const std::size_t release = Find(writes, [](const Write &w) { return IsOutputMute(w, 2, true); });
    const std::size_t delay = Find(writes, [](const Write &w) { return w.kind == Write::Register && w.address == 0x825; });
    const std::size_t gain = Find(writes, [](const Write &w) { return w.kind == Write::Register && w.address == 0x842; });
    const std::size_t volume = Find(writes,
                                    [](const Write &w)
                                    {
                                        return w.kind == Write::Control &&
                                               UnitAddressMap::DecodeControlWord(w.value).kind == ControlWord::Volume;
                                    });
    const std::size_t iir = Find(writes, [](const Write &w) { return w.kind == Write::Dma && w.address == 0x6C80; });
    const std::size_t mask = Find(writes, [](const Write &w) { return w.kind == Write::Register && w.address == 0x63; });
    const std::size_t eq = Find(writes, [](const Write &w) { return w.kind == Write::Register && w.address == 0x728; });
    EXPECT_LT(release, delay);
    EXPECT_LT(delay, gain);
    EXPECT_LT(gain, volume);
    EXPECT_LT(volume, iir);
    EXPECT_LT(iir, mask);
    EXPECT_LT(mask, eq);
    EXPECT_LT(eq, writes.size());
    // Unity gain (2^22) is written twice.
    EXPECT_EQ(WritesTo(0x842), (std::vector<int>{0x400000, 0x400000}));
    EXPECT_EQ(unit->OutputVolume(3), 0);
    // Mask bit 2 marks output 3 as running IIR words; the 1-way test below sees 0x8 for output 4
    // in the same way.
    EXPECT_EQ(Memory(0x63), 0x4);
    // No input: nothing routes the output, which stays muted, and the bands that are off are
    // sent as 0 dB bands.
    EXPECT_FALSE(Holds(0x824));
    EXPECT_TRUE(OutputMuted(2));
    // Each band takes five words from 0x728. A band that is off is sent as a pass-through, with b0
    // = 2^20 and the rest 0.
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ(Block(0x728 + 5 * band, 5), (std::vector<int>{1048576, 0, 0, 0, 0})) << band;
}

TEST_F(TSPMSLoudspeakerSystemTest, AnUnmutedSystemsOutputSoundsOnlyAfterItsWordsAndTheMask)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    system.SetInput(1);
    system.SetMute(false);
    system.SetLevel(-10.0f);
    Connect();
    system.SetOutput(1, 6);
    const std::vector<Write> writes = Writes();
    const std::size_t mask = Find(writes, [](const Write &w) { return w.kind == Write::Register && w.address == 0x63; });
    // Output 6 is 0-based index 5. Its unmute must come after the mask, so the output only sounds
    // once its filter words are in effect.
    const std::size_t sound = Find(writes, [](const Write &w) { return IsOutputMute(w, 5, false); });
    ASSERT_LT(mask, writes.size());
    EXPECT_GT(sound, mask);
    EXPECT_LT(sound, writes.size());
    // 0x82A holds the source for output 6; input 1 maps to source 0.
    EXPECT_EQ(Memory(0x82A), 0);
    // The task word has one bit per output, 9 + n for output n: output 6 is 0x8000, and outputs 1
    // and 2 are 0xC00 further on.
    EXPECT_EQ(TaskWord() & 0x8000, 0x8000);
    EXPECT_FALSE(OutputMuted(5));
    // -10 dB is 10^(-10/20) of full scale, scaled to 1023 and rounded.
    EXPECT_EQ(unit->OutputVolume(6), static_cast<int>(std::floor(std::pow(10.0, -0.5) * 1023.0 + 0.5)));
}

TEST_F(TSPMSLoudspeakerSystemTest, InputsRouteTheWaysAndInputNoneReleasesThemKeepingTheirOutputs)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    system.SetOutput(0, 1);
    system.SetOutput(1, 2);
    Connect();
    const struct
    {
        int input;
        int source;
    } routes[] = {{1, 0}, {3, 1}, {2, 2}};
    for (const auto &r : routes)
    {
        system.SetInput(r.input);
        EXPECT_EQ(Memory(0x820), r.source) << r.input;
        EXPECT_EQ(Memory(0x822), r.source) << r.input;
        EXPECT_EQ(TaskWord() & 0xC00, 0xC00);
    }
    // Input 0 unroutes the ways and mutes their outputs, but their output numbers stay stored.
    system.SetInput(0);
    EXPECT_EQ(system.Data().outputs[0], 1);
    EXPECT_EQ(system.Data().outputs[1], 2);
    EXPECT_TRUE(OutputMuted(0));
    EXPECT_TRUE(OutputMuted(1));
    // Outputs with FIR words are left a one-tap FIR without their task bit.
    system.SetFilterType(0);
    system.SetInput(1);
    system.SetInput(0);
    EXPECT_EQ(TaskWord() & 0xC00, 0);
    // After release, output 1's FIR block is left as a single unit tap.
    EXPECT_EQ(Block(0x6000, 2), (std::vector<int>{0, 0x400000}));
}

TEST_F(TSPMSLoudspeakerSystemTest, MovingAWayReleasesItsOldOutputFirst)
{
    TSPMSLoudspeakerSystem &system = Add(1);
    system.SetInput(1);
    system.SetOutput(0, 2);
    system.SetMute(false);
    Connect();
    system.SetOutput(0, 5);
    const std::vector<Write> writes = Writes();
    ASSERT_FALSE(writes.empty());
    // The very first write mutes the old output 2 (index 1), before anything is sent to output 5.
    EXPECT_TRUE(IsOutputMute(writes.front(), 1, true));
    EXPECT_TRUE(OutputMuted(1));
    EXPECT_FALSE(OutputMuted(4));
    // Output 5's source word now holds source 0, which is input 1.
    EXPECT_EQ(Memory(0x828), 0);
}

TEST_F(TSPMSLoudspeakerSystemTest, WaysTakeTheirBandsAndTheFirSetsAddUpToAnImpulse)
{
    for (int ways = 2; ways <= 3; ++ways)
    {
        SCOPED_TRACE(ways);
        room->Clear();
        TSPMSLoudspeakerSystem &system = Add(ways);
        Connect();
        system.SetInput(1);
        for (int way = 0; way < ways; ++way)
            system.SetOutput(way, way + 1);
        // An odd length of 101 puts the centre tap at index 50.
        system.SetLength(101);
        system.SetBeta(6.0f);
        system.SetFreq2(800.0f);
        system.SetFreq3(6000.0f);
        system.SetFilterType(0);
        // Mask 0 means every wired output runs FIR words.
        EXPECT_EQ(Memory(0x63), 0);
        std::vector<double> sum(101, 0.0);
        for (int way = 0; way < ways; ++way)
        {
            const std::vector<double> taps = Taps(way);
            ASSERT_EQ(taps.size(), 101u);
            for (std::size_t i = 0; i < taps.size(); ++i)
                sum[i] += taps[i];
        }
        // The ways split the band without loss: their taps add up to a unit impulse at the centre,
        // to within 4 steps of the 2^22 scale.
        for (std::size_t i = 0; i < sum.size(); ++i)
            EXPECT_NEAR(sum[i], i == 50 ? 1.0 : 0.0, 4.0 / 4194304.0) << i;
        // Way 0 is the low-pass: its taps sum to about the DC gain 1; the high way's to about 0.
        double low = 0.0, high = 0.0;
        for (double t : Taps(0))
            low += t;
        for (double t : Taps(ways - 1))
            high += t;
        // A tap sum is the DC gain, so the low-pass passes DC and the high-pass blocks it.
        EXPECT_NEAR(low, 1.0, 0.05);
        EXPECT_NEAR(high, 0.0, 0.05);
        USBConnection::FreeInstance();
    }
}

TEST_F(TSPMSLoudspeakerSystemTest, IirWaysTakeTheirSetsAndALinkwitzRileyPairSumsFlat)
{
    TSPMSLoudspeakerSystem &two = Add(2);
    TSPMSLoudspeakerSystem &three = Add(3);
    Connect();
    two.SetInput(1);
    two.SetLFCut(false);
    two.SetOrder(2, true);
    two.SetFreq2(1000.0f);
    two.SetOutput(0, 1);
    two.SetOutput(1, 2);
    // Outputs 1 and 2 are both IIR, so mask bits 0 and 1 are set.
    EXPECT_EQ(Memory(0x63), 0x3);
    // Linkwitz-Riley 24 dB per octave: each way is 6 dB down at the crossover, and the two add
    // up to an all-pass.
    EXPECT_NEAR(Db(Iir(0, 1000.0)), -6.02, 0.05);
    EXPECT_NEAR(Db(Iir(1, 1000.0)), -6.02, 0.05);
    for (double f : {50.0, 300.0, 1000.0, 3000.0, 12000.0})
        EXPECT_NEAR(std::abs(Iir(0, f) + Iir(1, f)), 1.0, 2e-3) << f;
    EXPECT_LT(Db(Iir(0, 8000.0)), -60.0);
    EXPECT_LT(Db(Iir(1, 125.0)), -60.0);

    three.SetInput(3);
    three.SetFreq2(300.0f);
    three.SetFreq3(5000.0f);
    for (int way = 0; way < 3; ++way)
        three.SetOutput(way, way + 3);
    // The middle way is the band-pass, the last way the high-pass.
    EXPECT_NEAR(Db(Iir(3, std::sqrt(300.0 * 5000.0))), 0.0, 0.5);
    EXPECT_LT(Db(Iir(3, 40.0)), -20.0);
    EXPECT_LT(Db(Iir(3, 18000.0)), -20.0);
    EXPECT_NEAR(Db(Iir(4, 15000.0)), 0.0, 0.5);
    EXPECT_LT(Db(Iir(4, 500.0)), -40.0);
    // The LF cut is on by default: the low way is a band-pass from freq1.
    EXPECT_LT(Db(Iir(2, 20.0)), -10.0);
    EXPECT_NEAR(Db(Iir(2, 150.0)), 0.0, 1.0);
}

TEST_F(TSPMSLoudspeakerSystemTest, FrequencyChangesResendOnlyTheWaysTheyShape)
{
    TSPMSLoudspeakerSystem &system = Add(3);
    system.SetInput(1);
    for (int way = 0; way < 3; ++way)
        system.SetOutput(way, way + 1);
    system.SetFilterType(0);
    Connect();
    // Maps each FIR upload back to its 0-based output.
    const auto firOutputs = [this]
    {
        std::vector<int> outputs;
        for (const Write &w : Writes())
            if (w.kind == Write::Dma && w.address >= 0x6000 && w.address < 0x6C00)
                outputs.push_back((w.address - 0x6000) / 0x200);
        return outputs;
    };
    system.SetFreq3(9000.0f);
    // freq3 shapes only ways 2 and 3 (outputs 2 and 3, indices 1 and 2), and freq2 only ways 1 and
    // 2.
    EXPECT_EQ(firOutputs(), (std::vector<int>{1, 2}));
    // Empties the write log, so the next check sees only the freq2 uploads.
    Clear();
    system.SetFreq2(500.0f);
    EXPECT_EQ(firOutputs(), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(system.Data().freq2, 500.0f);
    EXPECT_FLOAT_EQ(system.Data().freq3, 9000.0f);
    // Frequencies reach the unit without muting anything.
    for (const Write &w : Writes())
        EXPECT_NE(w.kind, Write::Control);
}

TEST_F(TSPMSLoudspeakerSystemTest, OrderChangesMuteEachWiredOutputFor10msAndGiveItsMuteBack)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    system.SetInput(1);
    system.SetOutput(0, 1);
    system.SetOutput(1, 2);
    system.SetMute(false);
    Connect();
    system.SetOrder(2, false);
    const std::vector<Write> writes = Writes();
    for (int output = 0; output < 2; ++output)
    {
        SCOPED_TRACE(output);
        const std::size_t mute = Find(writes, [output](const Write &w) { return IsOutputMute(w, output, true); });
        const int address = 0x6C00 + 0x40 * output;
        const std::size_t upload =
            Find(writes, [address](const Write &w) { return w.kind == Write::Dma && w.address == address; });
        ASSERT_LT(mute, upload);
        ASSERT_LT(upload, writes.size());
        // The gap is measured from the simulated write times: each output stays muted at least 10
        // ms before its new IIR words arrive.
        EXPECT_GE(writes[upload].time - writes[mute].time, std::chrono::milliseconds(10));
        // Afterwards each output takes back its unmuted state.
        EXPECT_FALSE(OutputMuted(output));
    }
    // A muted system stays muted.
    system.SetMute(true);
    // The order change does not unmute outputs that were muted before it.
    system.SetOrder(4, true);
    EXPECT_TRUE(OutputMuted(0));
    EXPECT_TRUE(OutputMuted(1));
}

TEST_F(TSPMSLoudspeakerSystemTest, OneWayFiltersSwitchOnAndOffAndTheOrdersStayWhatTheyWere)
{
    TSPMSLoudspeakerSystem &system = Add(1);
    system.SetInput(1);
    system.SetOutput(0, 4);
    Connect();
    system.SetFreq1(100.0f);
    system.SetFreq2(2000.0f);
    // On a 1-way system freq1 is the high-pass corner and freq2 the low-pass corner; with both off
    // the response is flat at 20 Hz and 16 kHz.
    EXPECT_LT(Db(Iir(3, 20.0)), -20.0);
    EXPECT_LT(Db(Iir(3, 16000.0)), -20.0);
    system.SetHP(false);
    system.SetLP(false);
    EXPECT_NEAR(Db(Iir(3, 20.0)), 0.0, 0.01);
    EXPECT_NEAR(Db(Iir(3, 16000.0)), 0.0, 0.01);
    EXPECT_EQ(system.WayIcon(0), TSPMSLoudspeakerSystem::Icon::AP);
    system.SetLP(true);
    EXPECT_EQ(system.WayIcon(0), TSPMSLoudspeakerSystem::Icon::LP);
    // Toggling the filters leaves the stored order unchanged.
    EXPECT_EQ(system.Data().order, 4);
    // A 1-way system has no FIR: the filter type stays IIR.
    system.SetFilterType(0);
    EXPECT_EQ(system.Data().filterType, 1);
    // Bit 3 shows output 4 still running IIR words.
    EXPECT_EQ(Memory(0x63), 0x8);
}

TEST_F(TSPMSLoudspeakerSystemTest, EveryWaysDelayIsTheSystemsDelayPlusItsOwn)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    Connect();
    system.SetOutput(0, 2);
    system.SetOutput(1, 5);
    // The delay registers of outputs 2 and 5, in samples at 48 kHz.
    const auto delays = [this] { return std::vector<int>{Memory(0x823), Memory(0x829)}; };
    system.SetDelay(0.002f);
    // 0.002 s × 48000 = 96 for both ways. Way 2's extra 0.001 adds 48, giving 144. Raising the
    // system delay to 0.003 gives 144 and 192, and way 1's extra 0.0005 makes it 168.
    EXPECT_EQ(delays(), (std::vector<int>{96, 96}));
    system.SetSmallDelay(1, 0.001f);
    EXPECT_EQ(delays(), (std::vector<int>{96, 144}));
    system.SetDelay(0.003f);
    EXPECT_EQ(delays(), (std::vector<int>{144, 192}));
    system.SetSmallDelay(0, 0.0005f);
    EXPECT_EQ(delays(), (std::vector<int>{168, 192}));
}

TEST_F(TSPMSLoudspeakerSystemTest, SettersStoreTheirValuesWhetherOrNotAWayIsWired)
{
    TSPMSLoudspeakerSystem &system = Add(3);
    system.SetFreq1(60.0f);
    system.SetFreq2(700.0f);
    system.SetFreq3(7000.0f);
    system.SetLFCut(false);
    system.SetBeta(9.5f);
    system.SetLength(255);
    system.SetSmallDelay(2, 0.001f);
    system.SetSmallLevel(1, -1.5f);
    system.SetPhaseInvert(1, true);
    system.SetEqType(2, 3, 1);
    system.SetEqGain(2, 3, 4.0f);
    const TSPMSSystemData &d = system.Data();
    EXPECT_FLOAT_EQ(d.freq1, 60.0f);
    EXPECT_FLOAT_EQ(d.freq2, 700.0f);
    EXPECT_FLOAT_EQ(d.freq3, 7000.0f);
    EXPECT_FALSE(d.lfCut);
    EXPECT_FLOAT_EQ(d.beta, 9.5f);
    EXPECT_EQ(d.length, 255);
    EXPECT_FLOAT_EQ(d.smallDelays[2], 0.001f);
    EXPECT_FLOAT_EQ(d.smallLevels[1], -1.5f);
    EXPECT_TRUE(d.phaseInverts[1]);
    EXPECT_TRUE(d.eqOn[2][3]);
    EXPECT_EQ(d.eqType[2][3], 1);
    // The FIR network takes the new length at once, even with nothing wired.
    EXPECT_EQ(system.GetFirNetwork()->GetLength(), 255);

    // Wiring later sends what was stored: the way's delay adds the system's, the level its gain.
    system.SetDelay(0.002f);
    Connect();
    system.SetOutput(2, 6);
    // Output 6's delay word holds 0.002 + 0.001 s, which is 144 samples.
    EXPECT_EQ(Memory(0x82B), 144);
    system.SetOutput(1, 5);
    // Way 2's -1.5 dB is 10^(-1.5/20) = 10^-0.075 on the 2^22 scale, truncated. It is negated
    // because that way's phase is inverted.
    EXPECT_EQ(Memory(0x844), -static_cast<int>(std::trunc(std::pow(10.0, -0.075) * 4194304.0)));
}

} // namespace
