/*
 * Checks, through the simulated unit's write log, the words each Effect setter sends: the
 * fixed-point encodings of delay, depth, feedback, mix, level, rate and strong, and which setters
 * wait for a buffer flush. A start sends the mode's coefficient words and the link word at
 * register 100, then the task word after a 13 ms wait; a stop writes task word 0. Linking from
 * channel one sets both slots' task bits. A channel flagged drivenByLink, or an Effect with no
 * connection, writes neither the task word nor the link word.
 */
#include "processing/Effect.h"
#include "tests/processing/UnitWrites.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace
{

class EffectEncoder : public UnitWrites
{
protected:
    void SetUp() override { ConnectSpatial(); }

    // Register bases of slots 1 and 2; the cases address each field as an offset from these.
    static constexpr int B1 = 257;
    static constexpr int B2 = 289;
};

TEST_F(EffectEncoder, SettersSendTheWordsOfTheirValues)
{
    struct Case
    {
        const char *what;
        std::function<void(Effect &)> set;
        std::vector<UnitWrites::Pair> pairs; // slot 2
    };
    // In these cases the +2 word is the delay in samples times depth times one half, rounded down,
    // and +3 and +16 are the samples rounded up less that: 0.707 ms is 28.28 samples, so 50 %
    // gives 7 and 29 - 7 = 22. Feedback is 0.7 times the fraction in Q23, so 40 % gives 2348810.
    // Level is 2^21 times 10^(dB/20), so 0 dB gives 2097152. The mix's wet word is 4194303 at 50 %
    // under both laws, while the dry word depends on the law.
    const Case cases[] = {
        {"0.707 ms at 50 %", [](Effect &e) { e.SetDepth(50, false), e.SetDelay(0.707f, false); },
         {{B2 + 2, 0}, {B2 + 3, 3}, {B2 + 16, 3}, {B2 + 2, 7}, {B2 + 3, 22}, {B2 + 16, 22}}},
        {"1.0 ms at depth 0", [](Effect &e) { e.SetDelay(1.0f, false); }, {{B2 + 2, 0}, {B2 + 3, 40}, {B2 + 16, 40}}},
        {"0.05 ms", [](Effect &e) { e.SetDelay(0.05f, false); }, {{B2 + 2, 0}, {B2 + 3, 3}, {B2 + 16, 3}}},
        // 0.001 in extended precision lies just below it: 50 ms is 1999.99... samples.
        {"50 ms at 100 %", [](Effect &e) { e.SetDelay(50, false), e.SetDepth(100, false); },
         {{B2 + 2, 0}, {B2 + 3, 2000}, {B2 + 16, 2000}, {B2 + 2, 999}, {B2 + 3, 1001}, {B2 + 16, 1001}}},
        {"feedback -100 %", [](Effect &e) { e.SetFeedback(-100, false); }, {{B2 + 17, -5872025}}},
        {"feedback 40 %", [](Effect &e) { e.SetFeedback(40, false); }, {{B2 + 17, 2348810}}},
        {"mix 0 %, both laws", [](Effect &e) { e.SetMix(0, false, false), e.SetMix(0, true, false); },
         {{B2 + 21, 8388607}, {B2 + 22, 0}, {B2 + 21, 8388607}, {B2 + 22, 0}}},
        {"mix 100 %", [](Effect &e) { e.SetMix(100, false, false), e.SetMix(100, true, false); },
         {{B2 + 21, 0}, {B2 + 22, 8388607}, {B2 + 21, 0}, {B2 + 22, 8388607}}},
        {"mix 50 %, flanger then chorus law", [](Effect &e) { e.SetMix(50, false, false), e.SetMix(50, true, false); },
         {{B2 + 21, 7264746}, {B2 + 22, 4194303}, {B2 + 21, 5931640}, {B2 + 22, 4194303}}},
        {"level +12, 0 and -12 dB", [](Effect &e) { e.SetLevel(12), e.SetLevel(0), e.SetLevel(-12); },
         {{B2 + 15, 8348912}, {B2 + 15, 2097152}, {B2 + 15, 526780}}},
        {"rates 0.01, 10 and 25 Hz", [](Effect &e) { e.SetRate(0.01f, false), e.SetRate(10, false), e.SetRate(25, false); },
         {{B2, 13}, {B2, 13176}, {B2, 32941}}},
        {"strong on and off", [](Effect &e) { e.SetStrong(true), e.SetStrong(false); }, {{B2 + 18, 1}, {B2 + 18, 0}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh slot-2 effect per case keeps state from carrying over, and Clear drops whatever
        // construction wrote.
        Effect effect(40000, 2);
        Clear();
        c.set(effect);
        EXPECT_EQ(Registers(), c.pairs);
        // No setter touches the task word.
        EXPECT_TRUE(TaskWords().empty());
    }
}

TEST_F(EffectEncoder, NegativeWordsGoOnTheWireAsTwosComplement)
{
    Effect effect(40000, 1);
    effect.SetFeedback(-100, false);
    const auto writes = MessagesOf(SimMessage::Kind::RegisterWrite);
    ASSERT_EQ(writes.size(), 1u);
    // The -5872025 word goes out as its 24-bit two's complement: 16777216 - 5872025 = 0xA66667.
    EXPECT_EQ(writes[0].value, 0xA66667u);
}

TEST_F(EffectEncoder, BufferedSettersLeaveWithTheNextFlushLevelAndStrongNever)
{
    Effect effect(40000, 1);
    Clear();
    // Passing true holds back rate, delay, depth, mix and feedback. Level and strong take no flag
    // and are sent at once.
    effect.SetRate(1, true);
    effect.SetDelay(2, true);
    effect.SetDepth(10, true);
    effect.SetMix(30, false, true);
    effect.SetFeedback(20, true);
    EXPECT_TRUE(Writes().empty());
    effect.SetLevel(3);
    effect.SetStrong(true);
    EXPECT_EQ(Registers(), (std::vector<Pair>{{B1 + 15, static_cast<int>(std::pow(10.0, 0.15) * 2097152)}, {B1 + 18, 1}}));
    Clear();
    ASSERT_TRUE(USBConnection::GetInstance(false)->FlushSendBuffer());
    // One rate, three delay, three depth, two mix and one feedback word.
    EXPECT_EQ(Registers().size(), 1u + 3u + 3u + 2u + 1u);
}

TEST_F(EffectEncoder, StartsSendTheModeCoefficientsThenTheTaskAfterTheWait)
{
    Effect effect(40000, 1);
    effect.SetDepth(20, false);
    Clear();
    const long long before = ElapsedMs();
    effect.StartChorus();
    // StartChorus blocks for 13 ms of elapsed time.
    EXPECT_EQ(ElapsedMs() - before, 13);
    // Strong is cleared, then the coefficient words at +20, +19 and +17 are sent, then the link
    // word; the task word 0x200 comes separately.
    EXPECT_EQ(Registers(), (std::vector<Pair>{{B1 + 18, 0}, {B1 + 20, 8388607}, {B1 + 19, 5872025}, {B1 + 17, 0},
                                              {100, 0}}));
    EXPECT_EQ(TaskWords(), std::vector<int>{0x200});
    const auto messages = unit->Messages();
    const auto task = std::find_if(messages.begin(), messages.end(),
                                   [](const SimMessage &m) { return m.kind == SimMessage::Kind::TaskWrite; });
    ASSERT_NE(task, messages.end());
    EXPECT_GE(task->time - messages.front().time, std::chrono::milliseconds(13));

    Clear();
    // Vibrato forces depth to 100 %, so the delay words are resent first.
    effect.StartVibrato();
    EXPECT_EQ(Registers(), (std::vector<Pair>{{B1 + 2, 1}, {B1 + 3, 2}, {B1 + 16, 2}, // 100 % of 0.05 ms (float 0.05 lies above it)
                                              {B1 + 18, 0},
                                              {B1 + 20, 0},
                                              {B1 + 19, 8388607},
                                              {B1 + 17, 0},
                                              {100, 0}}));
    EXPECT_EQ(effect.depth, 100.0f);

    Clear();
    effect.StartFlanger();
    // The flanger sends only +20 and +19 here, before the link word.
    EXPECT_EQ(Registers(), (std::vector<Pair>{{B1 + 20, 5872025}, {B1 + 19, 5872025}, {100, 0}}));
    Clear();
    effect.Stop();
    // Stop writes task word 0 and clears the link word.
    EXPECT_EQ(TaskWords(), std::vector<int>{0});
    EXPECT_EQ(Registers(), (std::vector<Pair>{{100, 0}}));
}

TEST_F(EffectEncoder, TheLinkWordAndBothSlotsFollowChannelOne)
{
    Effect one(40000, 1);
    Effect two(40000, 2);
    one.StartChorus();
    Clear();
    // With channel one running, linking writes link word 3 and sets both slots' bits, 0x600.
    one.Link(&two);
    EXPECT_EQ(Registers(), (std::vector<Pair>{{100, 3}}));
    EXPECT_EQ(TaskWords(), std::vector<int>{0x600});

    Clear();
    one.StartFlanger();
    EXPECT_EQ(Registers().back(), (Pair{100, 1}));
    EXPECT_EQ(TaskWords(), (std::vector<int>{0x600, 0x600}));

    Clear();
    one.Stop();
    // Stopping while linked writes 0x400 and then 0.
    EXPECT_EQ(TaskWords(), (std::vector<int>{0x400, 0}));
    EXPECT_EQ(Registers(), (std::vector<Pair>{{100, 0}}));

    // Linking while stopped stops the other slot; unlinking leaves its task bit alone.
    two.StartChorus();
    Clear();
    // Linking while stopped stops slot 2 as well: task 0.
    one.Link(&two);
    EXPECT_EQ(TaskWords(), std::vector<int>{0});
    two.StartChorus();
    Clear();
    // Unlinking clears the link word but writes no task word.
    one.Unlink();
    EXPECT_EQ(Registers(), (std::vector<Pair>{{100, 0}}));
    EXPECT_TRUE(TaskWords().empty());
}

TEST_F(EffectEncoder, ChannelTwoDrivenByTheLinkLeavesItsTaskBitAndTheLinkWordAlone)
{
    Effect one(40000, 1);
    Effect two(40000, 2);
    one.StartFlanger();
    one.Link(&two);
    // Once marked as driven, channel two's start and stop neither wait nor touch its task bit or
    // register 100, which keeps the 1 written when the flanger was linked.
    two.drivenByLink = true;
    Clear();
    const long long before = ElapsedMs();
    two.StartChorus();
    two.Stop();
    EXPECT_EQ(ElapsedMs(), before);
    EXPECT_TRUE(TaskWords().empty());
    for (const auto &[address, word] : Registers())
        EXPECT_NE(address, 100);
    EXPECT_EQ(unit->Word(100), 1u);
}

TEST_F(EffectEncoder, WithoutAUnitAStartSetsTheModeButNeitherWaitsNorStarts)
{
    // With no instance the start records the mode and nothing else.
    USBConnection::FreeInstance();
    Effect effect(40000, 1);
    const long long before = ElapsedMs();
    effect.StartChorus();
    EXPECT_EQ(effect.mode, Effect::Chorus);
    EXPECT_EQ(ElapsedMs(), before);
    EXPECT_TRUE(unit->Messages().empty());
}

} // namespace
