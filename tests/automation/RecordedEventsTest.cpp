// The compact event store against the ordered multimap of tick to event that it stands for: the
// same events in the same order, whatever order they were added in, with every value bit for bit
// and every MIDI flag, through additions, cuts, delays and removals.
#include "automation/RecordedEvents.h"

#include <bit>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace
{

using Reference = std::multimap<int, RecordedEvent>;

std::vector<std::uint32_t> Bits(std::span<const float> values)
{
    std::vector<std::uint32_t> bits;
    for (const float v : values)
        bits.push_back(std::bit_cast<std::uint32_t>(v));
    return bits;
}

void ExpectSame(const RecordedEvents &events, const Reference &expected)
{
    ASSERT_EQ(events.Count(), expected.size());
    std::size_t position = 0;
    std::size_t values = 0;
    for (const auto &[tick, event] : expected)
    {
        SCOPED_TRACE(position);
        ASSERT_EQ(events.TickAt(position), tick);
        EXPECT_EQ(events.IdAt(position), event.GetId());
        EXPECT_EQ(events.IsFromMidiAt(position), event.IsFromMidi());
        EXPECT_EQ(Bits(events.ValuesAt(position)), Bits(event.Values()));
        values += event.Values().size();
        ++position;
    }
    EXPECT_EQ(events.ValueCount(), values);

    // The positions of the ticks held and of those beside them, and iterating both ways, as the
    // multimap gives them.
    std::set<int> ticks = {INT_MIN, -1, 0, INT_MAX};
    for (const auto &[tick, event] : expected)
        for (const long long near : {tick - 1LL, tick + 0LL, tick + 1LL})
            if (near >= INT_MIN && near <= INT_MAX)
                ticks.insert(static_cast<int>(near));
    for (const int tick : ticks)
    {
        EXPECT_EQ(events.LowerBound(tick),
                  static_cast<std::size_t>(std::distance(expected.begin(), expected.lower_bound(tick))));
        EXPECT_EQ(events.UpperBound(tick),
                  static_cast<std::size_t>(std::distance(expected.begin(), expected.upper_bound(tick))));
    }
    auto reference = expected.rbegin();
    for (auto it = events.rbegin(); it != events.rend(); ++it, ++reference)
    {
        EXPECT_EQ(it->first, reference->first);
        EXPECT_EQ(it->second.GetId(), reference->second.GetId());
        EXPECT_EQ(Bits(it->second.Values()), Bits(reference->second.Values()));
        EXPECT_EQ(it->second.IsFromMidi(), reference->second.IsFromMidi());
    }
}

void Add(RecordedEvents &events, Reference &expected, int tick, ControlId id)
{
    // 0 to 9 values, with a NaN, a negative zero and a denormal among them.
    const float specials[] = {std::nanf(""), -0.0f, 1e-40f};
    std::vector<float> values;
    for (int k = 0; k < id % 10; ++k)
        values.push_back(k < 3 && id % 4 == 0 ? specials[k]
                                              : static_cast<float>(id) + 0.25f * static_cast<float>(k));
    const bool fromMidi = id % 3 == 0;
    events.Add(tick, id, values, fromMidi);
    // A multimap puts a key equal to others after them: the order the store promises.
    expected.emplace(tick, RecordedEvent(id, values, fromMidi));
}

// Appended in order, then added again and again at a tick moving through the middle (a
// recording over a trajectory), then at random ticks, a few at each.
void Fill(RecordedEvents &events, Reference &expected)
{
    std::mt19937 random(418);
    std::uniform_int_distribution<int> anyTick(0, 700);
    ControlId id = 1;
    for (int tick = 0; tick < 600; tick += 2)
        Add(events, expected, tick, id++);
    for (int tick = 150; tick < 450; ++tick)
        for (int k = 0; k < 3; ++k)
            Add(events, expected, tick, id++);
    for (int k = 0; k < 400; ++k)
        Add(events, expected, anyTick(random), id++);
}

TEST(RecordedEvents, HoldsWhatTheOrderedMapHoldsWhereverEventsAreAdded)
{
    RecordedEvents events;
    Reference expected;
    ExpectSame(events, expected);
    Fill(events, expected);
    ExpectSame(events, expected);

    // Pairs as the iteration gives them.
    const auto first = *events.begin();
    EXPECT_EQ(first.first, 0);
    EXPECT_EQ(first.second.GetId(), 1);
    EXPECT_EQ(std::next(events.begin(), 5)->second.GetId(), std::next(expected.begin(), 5)->second.GetId());

    RecordedEvents copy = events;
    events.Clear();
    ExpectSame(events, {});
    ExpectSame(copy, expected);
}

TEST(RecordedEvents, CutsDelaysAndRemovalsKeepTheRestWhole)
{
    RecordedEvents events;
    Reference expected;
    Fill(events, expected);

    // Cut after a tick: the values of the dropped events go, the others stay readable.
    events.Truncate(events.UpperBound(400));
    expected.erase(expected.upper_bound(400), expected.end());
    ExpectSame(events, expected);

    // Delayed past the largest tick: they stand at it, in order.
    events.Delay(events.UpperBound(300), INT_MAX - 350);
    Reference delayed;
    for (const auto &[tick, event] : expected)
        delayed.emplace(tick > 300 ? static_cast<int>(std::min<long long>(tick + (INT_MAX - 350LL), INT_MAX))
                                   : tick,
                        event);
    expected = std::move(delayed);
    ExpectSame(events, expected);

    // Every second event removed, then all but the first, then an addition after all that.
    for (const int step : {2, INT_MAX})
    {
        std::vector<bool> keep(events.Count());
        Reference kept;
        std::size_t position = 0;
        for (const auto &entry : expected)
        {
            keep[position] = position % static_cast<std::size_t>(step) == 0;
            if (keep[position++])
                kept.insert(entry);
        }
        events.Keep(keep);
        expected = std::move(kept);
        ExpectSame(events, expected);
    }
    Add(events, expected, 5, 99);
    ExpectSame(events, expected);
}

} // namespace
