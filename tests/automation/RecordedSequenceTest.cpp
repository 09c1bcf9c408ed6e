/*
 * Exercises RecordedSequence: a list of points, one per 25 ms tick, with a current position, a
 * phase in milliseconds within a tick, events filed under ticks and an optional room header.
 * SetCurrent feeds a whole point into SetCurrentPoint. ExpectPosition checks a position, with End
 * meaning not in range. The tests run through recording and stepping, seeking by tick and by
 * milliseconds, the interpolation the phase drives, event queries, the search for moving segments,
 * time formatting and the header.
 */
#include "automation/RecordedSequence.h"

#include "SequenceFixtures.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <stdexcept>

namespace
{

constexpr int End = -1; // the end position in the tables below

// Passes each component as x, y, angle and distance, in the order SetCurrentPoint takes them.
void SetCurrent(RecordedSequence &s, const RecordedPoint &p)
{
    s.SetCurrentPoint(p.source1.x, p.source1.y, p.source1.angle, p.source1.distance, p.source2.x, p.source2.y,
                      p.source2.angle, p.source2.distance, p.listener.x, p.listener.y, p.listener.angle,
                      p.listener.distance, p.listenerAzimuth, p.listenerReference);
}

void ExpectPosition(const RecordedSequence &s, int expected)
{
    if (expected == End)
    {
        EXPECT_FALSE(s.IsInRange());
        // At the end the tick still reads the last point's index; std::max keeps it at 0 rather
        // than -1 for an empty sequence.
        EXPECT_EQ(s.CurrentTick(), std::max(s.PointCount() - 1, 0));
    }
    else
    {
        EXPECT_TRUE(s.IsInRange());
        EXPECT_EQ(s.CurrentTick(), expected);
    }
}

TEST(RecordedSequence, NewSequenceIsEmptyAtTheEnd)
{
    const RecordedSequence s;
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_EQ(s.CurrentTick(), 0);
    EXPECT_FALSE(s.IsInRange());
    EXPECT_FALSE(s.HasHeader());
    EXPECT_EQ(s.Phase(), 0);
    EXPECT_THROW(s.PointAt(0), std::out_of_range);
    EXPECT_THROW(s.InterpolatedPoint(), std::out_of_range);
}

TEST(RecordedSequence, RecordingGrowsOnePointPerTick)
{
    RecordedSequence s;
    // The first SetCurrent overwrites this seed. Each recording Step from the last point appends a
    // copy, so six steps leave seven points with x from 0 to 5 followed by a copy of 5.
    s.AddPoint(PointOf(100));
    constexpr int ticks = 6;
    for (int t = 0; t < ticks; ++t)
    {
        SetCurrent(s, PointOf(static_cast<float>(t)));
        s.Step(true, 1);
    }
    ASSERT_EQ(s.PointCount(), ticks + 1);
    for (int t = 0; t < ticks; ++t)
        EXPECT_EQ(s.PointAt(t).source1.x, static_cast<float>(t));
    // The newest point is a copy of the one before until the next tick overwrites it.
    EXPECT_TRUE(s.PointAt(ticks).ListenerEquals(s.PointAt(ticks - 1)));
    EXPECT_EQ(s.CurrentTick(), ticks);
    EXPECT_TRUE(s.IsInRange());

    // At the end position nothing is overwritten.
    s.SeekTick(s.PointCount());
    SetCurrent(s, PointOf(-7));
    for (int t = 0; t < s.PointCount(); ++t)
        EXPECT_NE(s.PointAt(t).source1.x, -7.0f);
}

TEST(RecordedSequence, StepClampsBetweenFirstPointAndEnd)
{
    struct Case
    {
        int count, start;
        bool append;
        int n, expected, expectedCount;
    };
    // Without append, a step past the last point stops at the end and one before the first stops
    // at 0. With append, a step past the last point, or one taken at the end, adds one copy and
    // stands on it at the old count. An empty sequence has nothing to copy.
    const Case cases[] = {
        {10, 9, false, 1, End, 10},  // past the last point: the end position
        {10, 3, false, -5, 0, 10},   // before the first: the first
        {10, 7, false, 5, End, 10},  // count - 3 plus 5
        {10, 7, false, 3, End, 10},  // exactly to the end position
        {10, 7, false, 2, 9, 10},    //
        {10, End, false, -1, 9, 10}, // back from the end
        {10, End, false, 5, End, 10}, {10, 2, true, -5, 0, 10},
        {10, 5, true, 1, 6, 10},    // appending only at the end
        {10, 9, true, 1, 10, 11},   // from the last point: a copy is appended
        {10, 8, true, 5, 10, 11},   // clamped to the end, then appended
        {10, End, true, 0, 10, 11}, // standing at the end with append also appends
        {0, End, true, 1, End, 0},  // nothing to copy
        {0, End, false, -3, End, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " start " << c.start << " n " << c.n);
        RecordedSequence s = SequenceOf(c.count);
        // Seeking by milliseconds leaves a phase of 7, even at the end, so the phase check shows
        // that every Step clears it.
        s.SeekMs((c.start == End ? c.count : c.start) * 25 + 7); // a phase that the step clears
        s.Step(c.append, c.n);
        EXPECT_EQ(s.PointCount(), c.expectedCount);
        ExpectPosition(s, c.expected);
        EXPECT_EQ(s.Phase(), 0);
    }
}

TEST(RecordedSequence, SeekByTickAndByMilliseconds)
{
    RecordedSequence s = SequenceOf(50);
    struct TickCase
    {
        int tick, expected;
    };
    for (const auto &c : {TickCase{0, 0}, TickCase{49, 49}, TickCase{50, End}, TickCase{-1, End}})
    {
        s.SeekTick(c.tick);
        ExpectPosition(s, c.expected);
    }

    struct MsCase
    {
        int ms, returned, expected, phase;
    };
    // SeekMs returns ms / 25 and keeps ms % 25 as the phase. For example, 1010 ms is tick 40 with
    // phase 10. 2503 ms is tick 100 with phase 3, which is past the 50 points, so the position is
    // the end and CurrentTick reads 49.
    const MsCase cases[] = {
        {1010, 40, 40, 10},
        {0, 0, 0, 0},
        {24, 0, 0, 24},
        {25, 1, 1, 0},
        {1249, 49, 49, 24},
        {1250, 50, End, 0},
        {2503, 100, End, 3},
        // Before the start (time-code pre-roll): tick 0, no phase, never the end.
        {-1, 0, 0, 0},
        {-24, 0, 0, 0},
        {-25, 0, 0, 0},
        {-100000, 0, 0, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(s.SeekMs(c.ms), c.returned);
        ExpectPosition(s, c.expected);
        EXPECT_EQ(s.Phase(), c.phase);
    }

    s.SeekMs(600);
    s.Rewind();
    ExpectPosition(s, 0);
    EXPECT_EQ(s.Phase(), 0);
    RecordedSequence empty;
    empty.Rewind();
    EXPECT_FALSE(empty.IsInRange());
}

TEST(RecordedSequence, InterpolatedPointBlendsByPhase)
{
    RecordedSequence s = SequenceOf(50);
    s.SeekMs(1010);
    const RecordedPoint p = s.InterpolatedPoint();
    // A phase of 10 out of 25 weights point 41 by 0.4 and point 40 by 0.6, so source1.x and
    // source2.y come to 40.4 and the azimuth to 4.04.
    EXPECT_FLOAT_EQ(p.source1.x, 0.6f * 40 + 0.4f * 41);
    EXPECT_FLOAT_EQ(p.source2.y, 40.4f);
    EXPECT_FLOAT_EQ(p.listenerAzimuth, 4.04f);
    EXPECT_FLOAT_EQ(p.listenerReference, 40.4f);
    // Angles and distances follow the blended position.
    EXPECT_FLOAT_EQ(p.listener.angle, std::numbers::pi_v<float> / 4);
    // The blended listener lies at (40.4, 40.4), on the diagonal, which gives an angle of pi/4 and
    // a distance of 40.4 times sqrt 2; source 2 at (0, 40.4) lies at pi/2.
    EXPECT_FLOAT_EQ(p.listener.distance, 40.4f * std::numbers::sqrt2_v<float>);
    EXPECT_FLOAT_EQ(p.source2.angle, std::numbers::pi_v<float> / 2);

    s.SeekMs(40 * 25); // phase 0: the point itself
    EXPECT_EQ(s.InterpolatedPoint().source1.x, 40.0f);
    s.SeekMs(49 * 25 + 12); // the last point has no next
    EXPECT_EQ(s.InterpolatedPoint().source1.x, 49.0f);
    s.SeekTick(50);
    EXPECT_EQ(s.InterpolatedPoint().source1.x, 49.0f);
    // PointAt reads an index outside the points as the last point; it throws only on an empty
    // sequence.
    EXPECT_EQ(s.PointAt(-1).source1.x, 49.0f);
    EXPECT_EQ(s.PointAt(50).source1.x, 49.0f);
    EXPECT_EQ(s.PointAt(7).source1.x, 7.0f);
}

// Ticks 98 to 107 carry one event each, id 10 * tick; ticks 100 and 101 carry a second one,
// id 10 * tick + 1, added after the first.
RecordedSequence EventFixture()
{
    RecordedSequence s = SequenceOf(110);
    for (int t = 98; t <= 107; ++t)
        s.AddEvent(t, 10 * t, static_cast<float>(t));
    s.AddEvent(101, 1011, 0.0f);
    s.AddEvent(100, 1001, 1.0f, 2.0f);
    return s;
}

TEST(RecordedSequence, EventsAtTheCurrentTickInStoredOrder)
{
    RecordedSequence s = EventFixture();
    std::vector<RecordedEvent> out;
    s.SeekTick(100);
    s.EventsAtCurrentTick(out);
    EXPECT_EQ(IdsOf(out), (std::vector<ControlId>{1000, 1001}));
    EXPECT_FALSE(out[1].IsFromMidi());
    EXPECT_EQ(out[1].ValueCount(), 2);
    s.SeekTick(200); // the end position reads the last point's tick
    s.EventsAtCurrentTick(out);
    // Tick 109, the last point's tick, has no events, and out still holds the two from tick 100:
    // this call neither added nor cleared anything.
    EXPECT_EQ(out.size(), 2u);
}

TEST(RecordedSequence, EventsBetweenIncludeTheTickMovedTo)
{
    struct Case
    {
        int previous, current;
        std::vector<ControlId> expected;
    };
    // Going forward gives the events after previous, up to and including current, in stored order.
    // Going back gives those from previous - 1 down to current, in reverse stored order. A current
    // of 200 reads as the end, tick 109.
    const Case cases[] = {
        {100, 105, {1010, 1011, 1020, 1030, 1040, 1050}},
        {105, 100, {1040, 1030, 1020, 1011, 1010, 1001, 1000}},
        {100, 100, {}},
        {99, 100, {1000, 1001}},
        {101, 100, {1001, 1000}},
        {0, 98, {980}},
        {-5, 200, {980, 990, 1000, 1001, 1010, 1011, 1020, 1030, 1040, 1050, 1060, 1070}},
        {500, 106, {1070, 1060}},
        {107, 108, {}},
    };
    RecordedSequence s = EventFixture();
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous << " -> " << c.current);
        s.SeekTick(c.current);
        std::vector<RecordedEvent> out{RecordedEvent(1, 0.0f, false)};
        s.EventsBetween(out, c.previous);
        out.erase(out.begin()); // appended after what the vector held
        EXPECT_EQ(IdsOf(out), c.expected);
    }
}

TEST(RecordedSequence, ComponentSegmentsFindMovements)
{
    // Source 1 stands at points 0-4, moves at 5-9 and stands from 10 on; the listener turns at 12.
    RecordedSequence s;
    for (int i = 0; i < 15; ++i)
    {
        RecordedPoint p;
        p.source1.Set(static_cast<float>(std::clamp(i, 4, 9)), 1.0f);
        p.listenerAzimuth = i == 12 ? 1.0f : 0.0f;
        s.AddPoint(p);
    }
    struct Case
    {
        int component, from, to;
        std::vector<TRange> expected;
    };
    // The expectations fit a walk over neighbouring pairs (i, i + 1) with i + 1 below to. A
    // segment opens at the first i whose pair differs and closes at the first later i whose pair
    // is equal, or at to if none is. The listener's pair (11, 12) opens at 11, and the equal pair
    // (13, 14) is only looked at when to is 15.
    const Case cases[] = {
        {1, 0, 15, {{4, 9}}},
        {1, 0, 8, {{4, 8}}}, // still moving when the walk ends: ends at to
        {1, 6, 12, {{6, 9}}},
        {1, 0, 100, {{4, 9}}},
        {1, 10, 15, {}},
        {1, 0, 1, {}},
        {1, 5, 5, {}},
        {1, 9, 3, {}},
        {2, 0, 15, {}},
        {3, 0, 15, {{11, 13}}}, // point 13 turns back and so
                                // differs from point 12
        {3, 0, 14, {{11, 14}}},
        {3, 0, 13, {{11, 13}}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.component << ": " << c.from << ".." << c.to);
        std::vector<TRange> out;
        s.ComponentSegments(out, c.component, c.from, c.to);
        EXPECT_EQ(out, c.expected);
    }
    std::vector<TRange> none;
    RecordedSequence().ComponentSegments(none, 1, 0, 10);
    EXPECT_TRUE(none.empty());
}

TEST(RecordedSequence, EventTicksGoToTheLanesOfTheirChannel)
{
    RecordedSequence s = SequenceOf(10);
    s.AddEvent(1, 1000, 1.0f); // channel 0: both lanes
    s.AddEvent(2, 21, 1.0f);   // channel 2
    s.AddEvent(3, 5, 1.0f);    // channel 1
    s.AddEvent(4, 4000, 1.0f); // no channel entry: 0
    s.AddEvent(4, 1320, 1.0f); // the same, twice at one tick
    s.AddEvent(9, 1, 1.0f);

    std::vector<int> lane1, lane2;
    s.EventTicksByChannel(lane1, lane2, 1, 8);
    EXPECT_EQ(lane1, (std::vector<int>{1, 3, 4, 4}));
    EXPECT_EQ(lane2, (std::vector<int>{1, 2, 4, 4}));

    // The editor's whole-timeline call.
    std::vector<TRange> r1, r2, r3;
    lane1.clear();
    lane2.clear();
    // std::max keeps the last index at 1 or more, so the range is never negative for a sequence of
    // fewer than two points.
    s.MotionSegments(r1, r2, r3, lane1, lane2, 0, std::max(s.PointCount(), 2) - 1);
    EXPECT_EQ(r1, (std::vector<TRange>{{0, 9}}));
    EXPECT_EQ(r2, (std::vector<TRange>{{0, 9}}));
    EXPECT_EQ(r3, (std::vector<TRange>{{0, 9}}));
    EXPECT_EQ(lane1, (std::vector<int>{1, 3, 4, 4, 9}));
    EXPECT_EQ(lane2, (std::vector<int>{1, 2, 4, 4}));
}

TEST(RecordedSequence, FormatTicks)
{
    struct Case
    {
        int ticks;
        bool ms;
        const char *text;
    };
    // A tick is 25 ms, so 40 ticks make a second and 144000 make an hour. Hours appear only when
    // nonzero and do not wrap at 24, and negative ticks read as zero.
    const Case cases[] = {
        {0, false, "00:00"},
        {0, true, "00:00.000"},
        {40, true, "00:01.000"},
        {144000, false, "1:00:00"},
        {144000, true, "1:00:00.000"},
        {-3, false, "00:00"},
        {-3, true, "00:00.000"},
        {1, true, "00:00.025"},
        {2399, true, "00:59.975"},
        {2400, false, "01:00"},
        {143999, true, "59:59.975"},
        {3600000, false, "25:00:00"},
        {INT_MAX, true, "14913:04:51.175"},
    };
    // INT_MAX ticks are 53,687,091,175 ms, more than an int holds, and the expected text shows the
    // whole product: 14913 h, 4 min, 51.175 s.
    for (const auto &c : cases)
        EXPECT_EQ(RecordedSequence::FormatTicks(c.ticks, c.ms), c.text) << c.ticks;
}

TEST(RecordedSequence, HeaderAndClear)
{
    RecordedSequence s = EventFixture();
    s.SetHeader(3, 10.0f, 8.0f, 3.0f, 0.1f, 0.2f, 0.3f, 0.4f, true, false, true, 20.0f, 0.5f, -6.0f);
    ASSERT_TRUE(s.HasHeader());
    EXPECT_EQ(HeaderOf(s),
              (Header{3, 10.0f, 8.0f, 3.0f, 0.1f, 0.2f, 0.3f, 0.4f, true, false, true, 20.0f, 0.5f, -6.0f}));
    // Eleven one-value events plus the two values of event 1001 give 13.
    EXPECT_EQ(s.TotalValueCount(), 13);

    s.Clear();
    EXPECT_FALSE(s.HasHeader());
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_EQ(s.EventCount(), 0u);
    EXPECT_EQ(s.TotalValueCount(), 0);
    EXPECT_FALSE(s.IsInRange());
}

} // namespace
