// The plate reverberator against the simulated unit's decoded writes: the worked words, the
// groups each setter sends and their order, the look-up rules and the push after a connect.
#include "processing/DattoroRev.h"

#include "processing/UnitWords.h"
#include "tests/processing/UnitWrites.h"

#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace
{

using Pairs = std::vector<std::pair<int, int>>;

// Air-absorption poles at the indexes the examples use.
constexpr float kPole0 = -0.6572000f;
constexpr float kPole7 = -0.2455736f;
constexpr float kPole126 = 0.5943590f;
constexpr float kPole810 = 0.9571730f;

// Converts to a signed Q23 word by scaling by 2^23 and truncating toward zero in long double. For
// example, 0.7 gives 5872025.6, so 5872025, and -0.25 gives -2097152.
std::int32_t Q23(long double value)
{
    return static_cast<std::int32_t>(std::trunc(value * 8388608.0L));
}

// The band-width or damping pair of a pole: the pole, then (1 - p) / 2.
Pairs BandwidthPair(float pole)
{
    // Register 514 takes the pole and 513 the gain. For pole 0 (-0.6572) the gain is 0.8286,
    // checked below as 6950800.
    return {{514, Q23(pole)}, {513, Q23((1.0L - pole) * 0.5L)}};
}

// The damping pole goes to 534 and 548, and its gain, (1 - p) / 2 times the decay, goes to 535 and
// 549. A negative decay therefore gives a negative gain.
Pairs DampingPairs(float pole, float decay)
{
    const std::int32_t gain = Q23((1.0L - pole) * 0.5L * decay);
    return {{534, Q23(pole)}, {535, gain}, {548, Q23(pole)}, {549, gain}};
}

// Concatenates in the given order, which must match the order the setter writes, since the
// comparison is element by element.
Pairs Join(std::initializer_list<Pairs> parts)
{
    Pairs all;
    for (const Pairs &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class DattoroRevTest : public UnitWrites
{
protected:
    // Each test starts connected; a test that needs no link frees the instance itself.
    void SetUp() override { ConnectSpatial(); }

    // The register writes since the last call; each group must end with the last flag on its
    // final pair and nowhere else.
    Pairs Groups(int groups = 1)
    {
        int lasts = 0;
        for (const Write &write : Writes())
            lasts += write.kind == Write::Register && write.last ? 1 : 0;
        EXPECT_EQ(lasts, groups);
        const Pairs pairs = Registers();
        // Clearing makes the next call see only the writes that follow.
        Clear();
        return pairs;
    }

    // Opens the unit again, as after a reconnect.
    void Reconnect()
    {
        // The instance is freed before connecting again.
        USBConnection::FreeInstance();
        ConnectSpatial();
    }
};

TEST_F(DattoroRevTest, EachSetterSendsItsGroupWithTheWorkedWords)
{
    // At 40000 the pre-delay word is the milliseconds times 40: 20 ms gives 800, 400 ms gives
    // 16000 and 37 ms gives 1480.
    DattoroRev reverb(40000);
    struct Step
    {
        const char *what;
        std::function<void()> set;
        Pairs expected;
    };
    // The steps share one reverberator and run in order, so state carries over. The -0.25 decay
    // shapes the damping gains of every later colour step, and the 400 ms pre-delay feeds the
    // colour 10 band-width index.
    const std::vector<Step> steps = {
        {"pre-delay 20 ms, colour 1: index 7", [&] { reverb.SetPredelay(20.0f); },
         Join({{{512, 800}}, BandwidthPair(kPole7)})},
        {"input diffusion 1", [&] { reverb.SetInputDiffusion1(0.7f); }, {{517, 5872025}}},
        {"input diffusion 2", [&] { reverb.SetInputDiffusion2(0.5f); }, {{521, 4194304}}},
        {"excursion 16", [&] { reverb.SetExcursion(16.0f); }, {{526, 16}, {527, 16746}, {528, 2122}}},
        {"rate 1 Hz", [&] { reverb.SetRate(1.0f); }, {{525, 1317}}},
        {"rate 0", [&] { reverb.SetRate(0.0f); }, {{525, 0}}},
        {"decay diffusion 1, both branches", [&] { reverb.SetDecayDiffusion1(0.7f); },
         {{532, 5872025}, {546, 5872025}}},
        {"decay diffusion 2, both branches", [&] { reverb.SetDecayDiffusion2(0.25f); },
         {{540, 2097152}, {554, 2097152}}},
        {"decay 0.5, colour 1: damping index 126", [&] { reverb.SetDecay(0.5f); },
         Join({{{541, 4194304}, {555, 4194304}}, DampingPairs(kPole126, 0.5f)})},
        {"decay 0.7 re-sends the damping gain with the same pole", [&] { reverb.SetDecay(0.7f); },
         Join({{{541, 5872025}, {555, 5872025}}, DampingPairs(kPole126, 0.7f)})},
        {"a negative decay is sent as it is", [&] { reverb.SetDecay(-0.25f); },
         Join({{{541, -2097152}, {555, -2097152}}, DampingPairs(kPole126, -0.25f)})},
        {"volume", [&] { reverb.SetVolume(0.99f); }, {{557, Q23(0.99f)}}},
        {"colour 0: both look-ups take entry 0", [&] { reverb.SetColour(0.0f); },
         Join({BandwidthPair(kPole0), DampingPairs(kPole0, -0.25f)})},
        {"pre-delay 400 ms at colour 0 stays at entry 0", [&] { reverb.SetPredelay(400.0f); },
         Join({{{512, 16000}}, BandwidthPair(kPole0)})},
        {"colour 10 with 400 ms: indexes 1340 and 1256 take 810", [&] { reverb.SetColour(10.0f); },
         Join({BandwidthPair(kPole810), DampingPairs(kPole810, -0.25f)})},
        {"a negative colour takes 810 too", [&] { reverb.SetColour(-1.0f); },
         Join({BandwidthPair(kPole810), DampingPairs(kPole810, -0.25f)})},
    };
    // Each step must send exactly one group.
    for (const Step &step : steps)
    {
        step.set();
        EXPECT_EQ(Groups(), step.expected) << step.what;
    }
    // These pin the helpers to literal words, so a slip in a helper cannot hide behind
    // expectations built from it.
    EXPECT_EQ(BandwidthPair(kPole0), (Pairs{{514, -5512993}, {513, 6950800}}));
    EXPECT_EQ(DampingPairs(kPole126, 0.5f)[0].second, 4985844);
    EXPECT_EQ(DampingPairs(kPole126, 0.5f)[1].second, 850690);
}

TEST(DattoroRev, LookUpIndexes)
{
    // The band-width index depends on pre-delay and colour, the damping index on colour alone. In
    // these cases results stay within 0 to 810: a negative colour for the band-width index and a
    // NaN for the damping index both give 810.
    EXPECT_EQ(DattoroRev::BandwidthIndex(20.0f, 1.0f), 7);
    EXPECT_EQ(DattoroRev::DampingIndex(1.0f), 126);
    EXPECT_EQ(DattoroRev::BandwidthIndex(400.0f, 10.0f), 810);
    EXPECT_EQ(DattoroRev::DampingIndex(10.0f), 810);
    EXPECT_EQ(DattoroRev::BandwidthIndex(0.0f, 1.0f), 0);
    EXPECT_EQ(DattoroRev::BandwidthIndex(20.0f, -1.0f), 810);
    EXPECT_EQ(DattoroRev::DampingIndex(-0.001f), 0); // rounds to 0, not below it
    EXPECT_EQ(DattoroRev::DampingIndex(std::nanf("")), 810);
    EXPECT_EQ(DattoroRev::DampingIndex(6.44f), 809);
}

TEST_F(DattoroRevTest, StartAndStopSwitchTheTaskBitAlone)
{
    DattoroRev reverb(40000);
    // Bit 0x100000 is set beforehand, so the words show Start adding 0x10000 and Stop removing it
    // while that bit stays.
    USBConnection::GetInstance(false)->AddComTask(0x100000);
    reverb.Start();
    reverb.Stop();
    EXPECT_EQ(TaskWords(), (std::vector<int>{0x100000, 0x110000, 0x100000}));
}

// The owner's set-up of a new reverberator, in its order.
void SetUpAsOwner(DattoroRev &reverb)
{
    reverb.SetPredelay(0.0f);
    reverb.SetInputDiffusion1(0.7f);
    reverb.SetInputDiffusion2(0.7f);
    reverb.SetExcursion(16.0f);
    reverb.SetRate(0.0f);
    reverb.SetDecayDiffusion1(0.7f);
    reverb.SetDecayDiffusion2(0.7f);
    reverb.SetDecay(0.5f);
    reverb.SetVolume(0.0f);
    reverb.SetColour(1.0f);
    reverb.SetPredelay(37.0f);
    reverb.SetRate(1.0f);
}

TEST_F(DattoroRevTest, SendAllSendsTheLastValuesInItsOrderAndRebuildsTheUnitMemory)
{
    DattoroRev reverb(40000);
    SetUpAsOwner(reverb);
    // Each of the twelve setter calls in the set-up sends one group.
    Groups(12);
    const std::map<std::uint32_t, std::uint32_t> memory = unit->Memory();

    // After the power cycle the unit's memory is compared with the snapshot, so SendAll must
    // rebuild every register the set-up wrote.
    unit->PowerCycle();
    Reconnect();
    reverb.SendAll();
    const Pairs sent = Groups();
    // The fields come in set-up order, with the band-width and damping pairs last. Each register
    // appears once, even though the set-up sets pre-delay and rate twice.
    const std::vector<int> order = {512, 517, 521, 526, 527, 528, 525, 532, 546, 540,
                                    554, 541, 555, 557, 514, 513, 534, 535, 548, 549};
    ASSERT_EQ(sent.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(sent[i].first, order[i]) << i;
    EXPECT_EQ(unit->Memory(), memory);
    EXPECT_EQ(sent[0].second, 1480); // 37 ms
    // Index 14 is register 514, the band-width pole.
    EXPECT_EQ(sent[14].second, Q23(reverb.GetBandwidth()));
}

TEST_F(DattoroRevTest, WithoutALinkTheSettersStoreAndTheNextConnectCatchesUp)
{
    // With no instance the setters only store their values, and Start sends nothing.
    USBConnection::FreeInstance();
    Clear();
    DattoroRev reverb(40000);
    SetUpAsOwner(reverb);
    reverb.Start();
    EXPECT_TRUE(unit->Messages().empty());
    EXPECT_FLOAT_EQ(reverb.GetPredelay(), 37.0f);
    EXPECT_FLOAT_EQ(reverb.GetDamping(), kPole126);
    // The look-up also works with no link.
    EXPECT_EQ(DattoroRev::BandwidthIndex(37.0f, 1.0f), 12);

    ConnectSpatial();
    reverb.SendAll();
    // One group of all 20 pairs catches the unit up.
    EXPECT_EQ(Groups().size(), 20u);
    // The damping gain uses the stored decay of 0.5 and the colour 1 pole.
    EXPECT_EQ(Memory(535), Q23((1.0L - kPole126) * 0.5L * 0.5f));
}

} // namespace
