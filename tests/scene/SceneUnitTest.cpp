// The scene against the simulated unit in virtual time: what the unit decodes into its memory and
// blocks is compared with an independent computation (SceneOracle).

#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"
#include "processing/UnitWords.h"
#include "scene/SceneTimer.h"
#include "scene/USBSceneDevice.h"
#include "tests/scene/SceneFixture.h"
#include "tests/scene/SceneOracle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{

constexpr double kPi = std::numbers::pi;
using Kind = SimMessage::Kind;

// A whole number the library computes in single precision from a real value that the oracle
// computes in double: equal, unless the value lies so near a whole number that rounding may go
// either way.
void ExpectWhole(int actual, double value, const std::string &where)
{
    // A real value is expected as its floor. Within 1e-3 of a whole number, one either way is
    // accepted. For example, for 999.9996 both 999 and 1000 pass.
    const double expected = std::floor(value);
    if (SceneOracle::DistanceToWhole(value) > 1e-3)
        EXPECT_EQ(actual, expected) << where;
    else
        EXPECT_NEAR(actual, expected, 1.0) << where;
}

class SceneUnitTest : public SceneFixture
{
protected:
    SceneUnitTest()
    {
        // The clock and the unit are installed before Connect opens the link, whose handshake
        // needs the unit's echo.
        DeviceClock::Install(unitClock);
        unit = std::make_shared<SimulatedUnit>(SimBehaviour{}, unitClock);
        SimulatedUnit::Install(unit);
        Connect();
        room->SetDevice(std::make_shared<USBSceneDevice>());
    }

    ~SceneUnitTest() override
    {
        // These checks cover the whole test before the link, the connection and the installed unit
        // are torn down in reverse order.
        EXPECT_TRUE(Of(Kind::FramingError).empty());
        EXPECT_TRUE(Of(Kind::Unexpected).empty());
        CheckWrites();
        link.reset();
        USBConnection::FreeInstance();
        SimulatedUnit::Install(nullptr);
        DeviceClock::Install(nullptr);
    }

    // Every write the scene made is in the spatial map and in its range.
    void CheckWrites() const
    {
        for (const SimMessage &message : unit->Messages())
            EXPECT_TRUE(message.annotation.problem.empty())
                << message.annotation.text << ": " << message.annotation.problem;
    }

    void ClearMessages()
    {
        // Messages are checked before they are dropped, so no write escapes CheckWrites.
        CheckWrites();
        unit->ClearMessages();
    }

    // Opens the unit in spatial mode; the unit's logs start empty.
    void Connect()
    {
        link = USBConnection::GetInstance(true);
        ASSERT_NE(link, nullptr);
        const char mode = 0;
        link->SendBytes(&mode, 1);
        // The echo starts at 1, so a reply that never arrives cannot pass as 0.
        char echo = 1;
        ASSERT_TRUE(link->GetRxData(&echo, 1));
        ASSERT_EQ(echo, 0);
        // The handshake is cleared from both logs, so tests see only the scene's traffic.
        unit->ClearMessages();
        unit->ClearTransfers();
    }

    // Ring 0 means any ring, and the tests number rings from 1.
    std::vector<SimMessage> Of(Kind kind, int ring = 0) const
    {
        std::vector<SimMessage> found;
        for (auto &message : unit->Messages())
            if (message.kind == kind && (ring == 0 || message.ring == ring))
                found.push_back(message);
        return found;
    }

    int Memory(std::uint32_t address) const
    {
        const auto word = unit->Word(address);
        // An unwritten address reads as -0x1000000, so comparing it with an expected 0 or with a
        // delay fails instead of passing.
        return word ? SignExtendWord(*word) : -0x1000000;
    }

    std::uint32_t TaskWord() const { return unit->Word(0x62).value_or(0); }

    SceneOracle::Listener OracleListener()
    {
        // Read from the live listener on each call, so it follows later moves.
        return {Listener().x, Listener().y, Listener().GetHeading(), Listener().GetRadius()};
    }

    std::shared_ptr<VirtualClock> unitClock = std::make_shared<VirtualClock>();
    std::shared_ptr<SimulatedUnit> unit;
    std::shared_ptr<USBConnection> link;
};

// What the oracle expects of the direct path of one source from tick to tick.
struct DirectState
{
    // The last target delay sent, which the next slope interpolates from.
    int target = 0;
    // The delay the unit should now hold, advanced by each slope over its frames.
    int delay = 0;
    int slope = 0;
    std::array<double, 6> gains{}; // x 2^23, the start of the next ramp: silence at first
    int blocks = 0;                // blocks sent into the source's ring
};

TEST_F(SceneUnitTest, FreeFieldWithEverythingMovingStreamsTheDirectPath)
{
    SetModel(TVirtualRoom::FreeField);
    SetSquareSpeakers();
    // Only ring position 0 is asked for. Its image is the source itself with wall factor 1, so the
    // room size and wall value do not change the result.
    const SceneOracle::Room oracleRoom{194.0, 194.0, 0.9};
    room->StartScene();
    ASSERT_TRUE(room->IsStarted());
    EXPECT_EQ(TaskWord() & 0x100000u, 0x100000u);

    DirectState state[2];
    for (int s = 0; s < 2; ++s)
    {
        const auto image =
            SceneOracle::RingImage(oracleRoom, Source(s + 1).x, Source(s + 1).y, OracleListener(), 0);
        // Registers 770 and 776 hold the start delays of sources 1 and 2. The first target equals
        // the start delay.
        state[s].delay = state[s].target = Memory(s == 0 ? 770 : 776);
        ExpectWhole(state[s].delay, image.samples, "start delay");
    }
    ClearMessages();
    unit->ClearTransfers();

    SceneOracle::Timing timing;
    for (int k = 1; k <= 60; ++k)
    {
        {
            std::lock_guard guard(room->SceneLock());
            Listener().SetPosition(97.0f + 0.05f * static_cast<float>(k),
                                   97.0f - 0.03f * static_cast<float>(k));
            Listener().SetHeading(static_cast<float>(kPi / 2.0 + 0.02 * k));
            const double a = 0.1 * k;
            Source(1).SetPosition(static_cast<float>(97.0 + 20.0 * std::cos(a)),
                                  static_cast<float>(97.0 + 20.0 * std::sin(a)));
            Source(2).SetPosition(60.0f + 0.4f * static_cast<float>(k),
                                  130.0f - 0.2f * static_cast<float>(k));
        }
        Tick();
        // The oracle's frame account advances in step with each scene tick.
        timing.Tick(25.0);

        // One flush per tick carries both sources' blocks.
        const auto transfers = unit->Transfers();
        EXPECT_EQ(
            std::count_if(transfers.begin(), transfers.end(), [](const SimTransfer &t) { return t.toUnit; }),
            1)
            << "tick " << k;
        for (int s = 0; s < 2; ++s)
        {
            const auto blocks = Of(Kind::DopplerBlock, s + 1);
            ASSERT_EQ(blocks.size(), 1u) << "tick " << k << " source " << s + 1;
            const auto &w = blocks[0].words;
            ASSERT_GE(w.size(), 14u);
            DirectState &d = state[s];
            EXPECT_EQ(blocks[0].address,
                      static_cast<std::uint32_t>((s == 0 ? 0x5700 : 0x5800) + (d.blocks * 14) % 252));
            ++d.blocks;
            // The ramp covers 512 samples per frame. For example, 2 frames give 1024, so the
            // header is 0x800400.
            const int n = timing.frames * 512;
            EXPECT_EQ(w[0], static_cast<std::uint32_t>(0x800000 + n)) << "tick " << k;

            const auto image =
                SceneOracle::RingImage(oracleRoom, Source(s + 1).x, Source(s + 1).y, OracleListener(), 0);
            const int slope = SignExtendWord(w[1]);
            ExpectWhole(slope, SceneOracle::SlopeValue(image.delay, d.target, d.delay, d.slope, timing),
                        "slope at tick " + std::to_string(k));
            // The oracle then follows the slope actually sent, so a one-off rounding difference
            // does not grow over later ticks.
            d.slope = slope;
            d.delay += timing.frames * slope;
            d.target = image.delay;
            EXPECT_EQ(room->GetSource(s + 1)->GetDirectDelay(), d.delay);
            for (int o = 0; o < 6; ++o)
            {
                const double gain = 8388608.0 * image.pan[static_cast<std::size_t>(o)] * image.gain;
                const double start = d.gains[static_cast<std::size_t>(o)];
                // Words 2 to 7 start each output's ramp at the previous target gain, which is
                // silence on the first tick. Words 8 to 13 are the per-sample step toward the new
                // gain.
                EXPECT_NEAR(SignExtendWord(w[static_cast<std::size_t>(2 + o)]), std::trunc(start), 4.0)
                    << "tick " << k << " output " << o;
                EXPECT_NEAR(SignExtendWord(w[static_cast<std::size_t>(8 + o)]),
                            std::trunc((gain - start) / n), 1.0)
                    << "tick " << k << " output " << o;
                d.gains[static_cast<std::size_t>(o)] = gain;
            }
        }
        ClearMessages();
        unit->ClearTransfers();
    }
}

TEST_F(SceneUnitTest, PanningOnlyPansWithoutDelayOrAttenuation)
{
    SetModel(TVirtualRoom::PanningOnly);
    SetSquareSpeakers();
    room->StartScene();
    EXPECT_EQ(Memory(770), 0);
    EXPECT_EQ(Memory(776), 0);
    EXPECT_EQ(TaskWord(), 0x100000u);
    Tick();
    room->SetReverbColour(1.0f); // both sources again: the ramps now start from the panned gains
    ClearMessages();
    Tick();
    for (int s = 1; s <= 2; ++s)
    {
        const auto blocks = Of(Kind::DopplerBlock, s);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(SignExtendWord(blocks[0].words[1]), 0); // the delay stays 0
        // Source 1 stands at 3 pi / 4, source 2 at pi / 4: half way between two loudspeakers.
        const int first = s == 1 ? 1 : 0;
        const double word = std::trunc(8388608.0 * std::sqrt(0.5));
        for (int o = 0; o < 6; ++o)
        {
            const bool lit = o == first || o == first + 1;
            EXPECT_NEAR(SignExtendWord(blocks[0].words[static_cast<std::size_t>(2 + o)]), lit ? word : 0.0,
                        4.0)
                << "source " << s << " output " << o;
        }
    }
}

TEST_F(SceneUnitTest, MotionOptimizedSendsRegisterDelaysSlopesAndGainRows)
{
    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f, 0.8f);
    SetSquareSpeakers();
    const SceneOracle::Room oracleRoom{8.0, 6.0, 0.8};
    Source(1).SetPosition(4.37f, 4.13f);
    room->StartScene();
    EXPECT_EQ(TaskWord() & 0x502000u, 0x502000u);
    const auto listener = OracleListener();
    std::vector<int> start(24);
    for (int r = 0; r < 24; ++r)
    {
        const int p = r + 1;
        // Ring positions 1 to 24 are rings 1 to 3. Source 1's registers start at 1026 and source
        // 2's at 1123, 4 words apart.
        start[static_cast<std::size_t>(r)] = Memory(static_cast<std::uint32_t>(1026 + 4 * r));
        ExpectWhole(start[static_cast<std::size_t>(r)],
                    SceneOracle::RingImage(oracleRoom, Source(1).x, Source(1).y, listener, p).samples,
                    "source 1 register");
        ExpectWhole(Memory(static_cast<std::uint32_t>(1123 + 4 * r)),
                    SceneOracle::RingImage(oracleRoom, Source(2).x, Source(2).y, listener, p).samples,
                    "source 2 register");
    }
    ClearMessages();

    Source(1).SetPosition(4.87f, 4.13f);
    Tick();
    SceneOracle::Timing timing;
    // One 25 ms tick gives 2 frames, which matches the header's 1024 samples.
    timing.Tick(25.0);
    const auto blocks = Of(Kind::DopplerBlock, 3);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].words.size(), 26u); // header, 24 slopes, the pad
    EXPECT_EQ(blocks[0].address, 0x5C00u);
    EXPECT_EQ(blocks[0].words[0], 0x800000u + 1024u);
    for (int r = 0; r < 24; ++r)
    {
        const auto image = SceneOracle::RingImage(oracleRoom, Source(1).x, Source(1).y, listener, r + 1);
        const int s = start[static_cast<std::size_t>(r)];
        ExpectWhole(SignExtendWord(blocks[0].words[static_cast<std::size_t>(1 + r)]),
                    SceneOracle::SlopeValue(image.delay, s, s, 0, timing), "register " + std::to_string(r));
        for (int o = 0; o < 6; ++o)
            EXPECT_NEAR(Memory(static_cast<std::uint32_t>(0x5900 + o * 26 + r)), image.Word(o), 4)
                << "register " << r << " output " << o;
    }
    // The reflection ring of source 2 got its block too (both are sent after a start).
    ASSERT_EQ(Of(Kind::DopplerBlock, 4).size(), 1u);
    EXPECT_EQ(Of(Kind::DopplerBlock, 4)[0].address, 0x5E00u);
}

TEST_F(SceneUnitTest, SpaceOptimizedSendsTheLateTapsOfEveryOutput)
{
    SetModel(TVirtualRoom::SpaceOptimized, 8.0f, 6.0f, 3.0f, 0.85f);
    SetSquareSpeakers();
    const SceneOracle::Room oracleRoom{8.0, 6.0, 0.85};
    Source(1).SetPosition(4.37f, 4.13f);
    room->StartScene();
    EXPECT_EQ(TaskWord() & 0x10A000u, 0x10A000u);
    EXPECT_EQ(TaskWord() & 0x400000u, 0u);
    Tick();

    const auto listener = OracleListener();
    std::array<std::vector<int>, 6> delays;
    std::array<double, 6> gainSums{};
    // Positions 13 to 144 are rings 3 to 8, the late taps. Rings 1 and 2 fill the twelve
    // registers. Each image feeds its two outputs.
    for (int p = 13; p < 145; ++p)
    {
        const auto image = SceneOracle::RingImage(oracleRoom, Source(1).x, Source(1).y, listener, p);
        for (int o : {image.firstOutput, image.secondOutput})
        {
            delays[static_cast<std::size_t>(o)].push_back(image.delay);
            gainSums[static_cast<std::size_t>(o)] += image.Word(o);
        }
    }
    for (int o = 0; o < 6; ++o)
    {
        const std::uint32_t block = 0x6000 + 0x100 * static_cast<std::uint32_t>(o);
        auto &expected = delays[static_cast<std::size_t>(o)];
        ASSERT_LE(expected.size(), 126u);
        const int groups = Memory(block);
        // Taps go out in pairs, so an odd count rounds up.
        ASSERT_EQ(groups, static_cast<int>((expected.size() + 1) / 2)) << "output " << o;
        std::vector<int> sent;
        double sum = 0.0;
        for (int k = 0; k < static_cast<int>(expected.size()); ++k)
        {
            // Tap k has its delay at block + 1 + 2k and its gain at block + 2 + 2k.
            sent.push_back(Memory(block + 1 + 2 * static_cast<std::uint32_t>(k)));
            sum += Memory(block + 2 + 2 * static_cast<std::uint32_t>(k));
        }
        if (expected.size() % 2 == 1) // the pad pair
        {
            EXPECT_EQ(Memory(block + 1 + 2 * static_cast<std::uint32_t>(expected.size())), 1);
            EXPECT_EQ(Memory(block + 2 + 2 * static_cast<std::uint32_t>(expected.size())), 0);
        }
        // Only the set of delays is compared, not the order in which the taps were written.
        std::sort(sent.begin(), sent.end());
        std::sort(expected.begin(), expected.end());
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(sent[k], expected[k], 1) << "output " << o;
        // Each gain word may differ by up to 4, so the allowance grows with the tap count.
        EXPECT_NEAR(sum, gainSums[static_cast<std::size_t>(o)],
                    4.0 * static_cast<double>(expected.size()) + 1.0);
    }
    // The gain rows of the twelve registers: 14 words per output.
    const auto dma = Of(Kind::DmaBlock);
    const auto rows =
        std::count_if(dma.begin(), dma.end(), [](const SimMessage &m) { return m.address == 0x5900; });
    EXPECT_EQ(rows, 1);
    const auto image = SceneOracle::RingImage(oracleRoom, Source(1).x, Source(1).y, listener, 12);
    // Register 11 is ring position 12, and output 2's row starts 2 x 14 words in.
    EXPECT_NEAR(Memory(0x5900 + 2 * 14 + 11), image.Word(2), 4);
}

TEST_F(SceneUnitTest, TaskBitsRingsAndTheCrossoverFollowStartAndStop)
{
    SetModel(TVirtualRoom::SpaceOptimized);
    SetSpeakers({0.0f, kHalfPi, 2.0f * kHalfPi, 3.0f * kHalfPi}, true, {4, 5});
    // Before any start, only bit 0x80 is set.
    EXPECT_EQ(TaskWord(), 0x80u);
    EXPECT_EQ(Memory(0x66), 0x30);
    EXPECT_GT(Memory(0x640), 0);
    EXPECT_GT(Memory(0x660), 0);
    for (int o = 0; o < 6; ++o)
        EXPECT_EQ(Memory(static_cast<std::uint32_t>(192 + o)),
                  room->GetSpeakerSet()->compensation[static_cast<std::size_t>(o)]);

    room->StartScene();
    EXPECT_EQ(TaskWord(), 0x10A080u);
    for (int k = 0; k < 5; ++k)
    {
        Source(1).MoveBy(0.05f, 0.0f);
        Tick();
    }
    ClearMessages();
    room->StopScene();
    const auto tasks = Of(Kind::TaskWrite);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].value, 0x80u);     // the scene's bits off
    EXPECT_EQ(tasks[1].value, 0x200080u); // the one-shot stop, not kept
    Tick();
    // After the stop, ticks send no blocks.
    EXPECT_TRUE(Of(Kind::DopplerBlock).empty());

    // After a restart the rings begin at their bases again.
    SetModel(TVirtualRoom::SpaceOptimized);
    room->StartScene();
    ClearMessages();
    Tick();
    ASSERT_EQ(Of(Kind::DopplerBlock, 1).size(), 1u);
    // Both the direct ring of source 1 and the reflection ring restart at their bases.
    EXPECT_EQ(Of(Kind::DopplerBlock, 1)[0].address, 0x5700u);
    EXPECT_EQ(Of(Kind::DopplerBlock, 3)[0].address, 0x5C00u);

    SetSpeakers({0.0f, kHalfPi, 2.0f * kHalfPi, 3.0f * kHalfPi}, false);
    EXPECT_EQ(TaskWord() & 0x80u, 0u);
}

TEST_F(SceneUnitTest, TheSlopeExampleOnTheWire)
{
    SetModel(TVirtualRoom::FreeField);
    SetSquareSpeakers();
    const float lx = Listener().x;
    const float ly = Listener().y;
    Source(1).SetPosition(lx, ly);
    room->StartScene();
    EXPECT_EQ(Memory(770), 0);
    // 25.6 ms is exactly 2 frames, so the remainder is 0 and the lead equals the elapsed time.
    Tick(25.6);
    ClearMessages();
    // 8.375 m gives a target of 1000 samples, and the slope is floor((1000 / 2 + 0) x 0.5 + 0.5) =
    // 250. Over 2 frames the delay reaches 500.
    Source(1).SetPosition(lx, ly + 8.375f);
    Tick(25.6);
    const auto blocks = Of(Kind::DopplerBlock, 1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].words[0], 0x800000u + 1024u);
    EXPECT_EQ(SignExtendWord(blocks[0].words[1]), 250);
    EXPECT_EQ(Source(1).GetDirectDelay(), 500);
}

TEST_F(SceneUnitTest, APauseDoesNotBecomeOneLongBlock)
{
    SetModel(TVirtualRoom::FreeField);
    SetSquareSpeakers();
    room->StartScene();
    SceneTimer timer({}, clock);
    clock->AdvanceMs(25.0);
    timer.SceneTimerTick();
    room->SetPaused(true);
    // 208 ticks of 25 ms pass while paused. Source 2 is moved under the scene lock in the middle
    // of them.
    for (int k = 0; k < 208; ++k) // 5.2 s of skipped ticks; a MIDI move lands meanwhile
    {
        clock->AdvanceMs(25.0);
        timer.SceneTimerTick();
        if (k == 100)
        {
            std::lock_guard guard(room->SceneLock());
            Source(2).MoveBy(1.0f, 0.0f);
        }
    }
    ClearMessages();
    room->SetPaused(false);
    clock->AdvanceMs(25.0);
    timer.SceneTimerTick();
    const auto blocks = Of(Kind::DopplerBlock, 2);
    ASSERT_EQ(blocks.size(), 1u);
    // The first block after the pause covers only the one resumed tick of 2 frames, not the 5.2 s
    // spent paused.
    EXPECT_EQ(blocks[0].words[0], 0x800000u + 1024u);
}

TEST_F(SceneUnitTest, WithoutALinkNothingIsSentAndTheSceneStartsAfterAConnect)
{
    SetModel(TVirtualRoom::MotionOptimized);
    SetSquareSpeakers();
    link.reset();
    USBConnection::FreeInstance();
    ClearMessages();
    // Without a link the scene does not start, and its ticks reach nothing.
    room->StartScene();
    EXPECT_FALSE(room->IsStarted());
    Source(1).MoveBy(0.5f, 0.0f);
    Tick();
    EXPECT_TRUE(unit->Messages().empty());

    Connect();
    room->StartScene();
    EXPECT_TRUE(room->IsStarted());
    EXPECT_EQ(TaskWord() & 0x502000u, 0x502000u);
    Tick();
    // The four blocks are the direct and reflection rings of both sources.
    EXPECT_EQ(Of(Kind::DopplerBlock).size(), 4u); // both sources, direct and reflections
}

} // namespace
