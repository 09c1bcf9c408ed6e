/*
 * Checks the editing operations of RecordedSequence on sequences from SequenceOf, where point i
 * carries i in its fields, so moved points can be read back by source1.x. EventsOf flattens the
 * events into (tick, id, values) tuples in stored order for whole-list comparison. The tests cover
 * trimming before and after a marker, inserting still points, removing repeated events, resetting
 * one component's track and clearing events. The one-pass removal is also matched against
 * ReferenceRemoval on random sequences.
 */
#include "SequenceFixtures.h"
#include "automation/RecordedSequence.h"

#include <gtest/gtest.h>
#include <random>
#include <tuple>

namespace
{

using Event = std::tuple<int, ControlId, std::vector<float>>;

std::vector<Event> EventsOf(const RecordedSequence &s)
{
    std::vector<Event> result;
    for (const auto &[tick, event] : s.Events())
        result.emplace_back(tick, event.GetId(), event.Values());
    return result;
}

std::vector<float> XsOfSource1(const RecordedSequence &s)
{
    std::vector<float> xs;
    for (int i = 0; i < s.PointCount(); ++i)
        xs.push_back(s.PointAt(i).source1.x);
    return xs;
}

TEST(SequenceEditing, ClearBeforeMarkerKeepsTheStateAtTheMarker)
{
    RecordedSequence s = SequenceOf(25);
    s.AddEvent(2, 5, 0.1f);
    s.AddEvent(8, 5, 0.3f);
    s.AddEvent(15, 5, 0.6f);
    s.AddEvent(20, 7, 1.0f);
    s.SeekTick(17);

    // With marker 10, points 10 to 24 stay as 0 to 14 and later events move back 10 ticks. Of id
    // 5's events before the marker, only the last one, 0.3 from tick 8, stays, now at tick 0. The
    // position goes to tick 0 though it was at 17.
    s.ClearBeforeMarker(10);
    EXPECT_EQ(s.PointCount(), 15);
    EXPECT_EQ(s.PointAt(0).source1.x, 10.0f);
    EXPECT_TRUE(s.IsInRange());
    EXPECT_EQ(s.CurrentTick(), 0);
    EXPECT_EQ(EventsOf(s), (std::vector<Event>{{0, 5, {0.3f}}, {5, 5, {0.6f}}, {10, 7, {1.0f}}}));
}

TEST(SequenceEditing, ClearBeforeMarkerCollapsesPerIdInAscendingIdOrder)
{
    RecordedSequence s = SequenceOf(20);
    s.AddEvent(3, 9, 1.0f);
    s.AddEvent(10, 5, 1.0f);
    s.AddEvent(10, 3, 0.5f, 0.75f);
    s.AddEvent(10, 5, 2.0f); // the last of id 5 at the marker wins
    s.AddEvent(11, 2, 4.0f);
    s.ClearBeforeMarker(10);
    // Id 9 from tick 3 and the last event of id 5 both land at tick 0 beside id 3, in the order 3,
    // 5, 9; tick 11 becomes tick 1.
    EXPECT_EQ(EventsOf(s),
              (std::vector<Event>{{0, 3, {0.5f, 0.75f}}, {0, 5, {2.0f}}, {0, 9, {1.0f}}, {1, 2, {4.0f}}}));

    // At tick 0 the points stay and tick 0's events collapse the same way.
    RecordedSequence t = SequenceOf(4);
    t.AddEvent(0, 9, 1.0f);
    t.AddEvent(0, 3, 2.0f);
    t.AddEvent(0, 9, 3.0f);
    t.AddEvent(1, 9, 4.0f);
    t.ClearBeforeMarker(0);
    EXPECT_EQ(XsOfSource1(t), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(EventsOf(t), (std::vector<Event>{{0, 3, {2.0f}}, {0, 9, {3.0f}}, {1, 9, {4.0f}}}));
}

TEST(SequenceEditing, ClearBeforeMarkerAtOrPastTheEndAndNegative)
{
    RecordedSequence s = SequenceOf(5);
    s.AddEvent(2, 1, 1.0f);
    s.AddEvent(8, 1, 2.0f);
    // A marker past the last of 5 points removes every point, yet the events are still collapsed
    // to tick 0 and moved back, so tick 8 becomes 2.
    s.ClearBeforeMarker(6);
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_FALSE(s.IsInRange());
    EXPECT_EQ(EventsOf(s), (std::vector<Event>{{0, 1, {1.0f}}, {2, 1, {2.0f}}}));

    RecordedSequence u = SequenceOf(5);
    u.AddEvent(2, 1, 1.0f);
    u.ClearBeforeMarker(-1);
    EXPECT_EQ(u.PointCount(), 5);
    EXPECT_EQ(EventsOf(u), (std::vector<Event>{{2, 1, {1.0f}}}));
}

TEST(SequenceEditing, ClearAfterMarker)
{
    struct Case
    {
        int t, points, lastTick;
    };
    // ClearAfterMarker(t) keeps points 0 to t and the events up to tick t and leaves the position
    // at the end; a t beyond the points keeps all 10.
    for (const auto &c : {Case{4, 5, 4}, Case{9, 10, 9}, Case{20, 10, 9}, Case{0, 1, 0}})
    {
        SCOPED_TRACE(c.t);
        RecordedSequence s = SequenceOf(10);
        for (int t = 0; t < 10; ++t)
            s.AddEvent(t, t, 0.0f);
        s.SeekTick(2);
        s.ClearAfterMarker(c.t);
        EXPECT_EQ(s.PointCount(), c.points);
        EXPECT_FALSE(s.IsInRange());
        EXPECT_EQ(s.Events().rbegin()->first, c.lastTick);
        EXPECT_EQ(s.EventCount(), static_cast<std::size_t>(c.lastTick + 1));
    }
    RecordedSequence s = SequenceOf(10);
    s.SeekTick(2);
    s.ClearAfterMarker(-1);
    EXPECT_EQ(s.PointCount(), 10);
    EXPECT_EQ(s.CurrentTick(), 2);
}

TEST(SequenceEditing, InsertStillnessRepeatsThePointAndMovesLaterEvents)
{
    RecordedSequence s = SequenceOf(4); // A B C D
    s.AddEvent(2, 20, 1.0f);
    s.AddEvent(3, 30, 1.0f);
    s.AddEvent(3, 31, 1.0f);
    // Point 2 is repeated 3 times after itself. Events after tick 2 move 3 ticks on, while the one
    // at tick 2 stays. The position, at tick 3 before, is now tick 2.
    s.InsertStillness(2, 3);
    EXPECT_EQ(XsOfSource1(s), (std::vector<float>{0, 1, 2, 2, 2, 2, 3})); // A B C C C C D
    EXPECT_EQ(s.CurrentTick(), 2);
    EXPECT_TRUE(s.IsInRange());
    EXPECT_EQ(TicksAndIds(s), (std::vector<std::pair<int, ControlId>>{{2, 20}, {6, 30}, {6, 31}}));

    // Outside the points, a negative count or none: nothing changes.
    struct Case
    {
        int at, n;
    };
    // Tick 4 equals the point count, so it also lies outside the points.
    for (const auto &c : {Case{-1, 2}, Case{4, 2}, Case{1, -1}, Case{1, 0}})
    {
        RecordedSequence u = SequenceOf(4);
        u.AddEvent(3, 30, 1.0f);
        u.SeekTick(3);
        u.InsertStillness(c.at, c.n);
        EXPECT_EQ(u.PointCount(), 4) << c.at << " " << c.n;
        EXPECT_EQ(u.CurrentTick(), 3);
        EXPECT_EQ(TicksAndIds(u).front().first, 3);
    }
}

TEST(SequenceEditing, RemoveRedundantEventsIsOnePass)
{
    RecordedSequence s = SequenceOf(4);
    for (int t = 0; t < 4; ++t)
    {
        s.AddEvent(t, 8, t == 3 ? 2.0f : 1.0f);
        s.AddEvent(t, 9, static_cast<float>(t)); // another id in between changes nothing
    }
    // Tick 1's id 8 matches tick 0's and goes. The walk then moves past tick 0, so tick 2's id 8,
    // equal as well, is left for a second call.
    s.RemoveRedundantEvents();
    EXPECT_EQ(TicksAndIds(s), (std::vector<std::pair<int, ControlId>>{
                                  {0, 8}, {0, 9}, {1, 9}, {2, 8}, {2, 9}, {3, 8}, {3, 9}}));
    s.RemoveRedundantEvents();
    EXPECT_EQ(TicksAndIds(s),
              (std::vector<std::pair<int, ControlId>>{{0, 8}, {0, 9}, {1, 9}, {2, 9}, {3, 8}, {3, 9}}));

    // Values are compared whole: count and every value.
    RecordedSequence d;
    d.AddEvent(0, 2000, 1.0f, 2.0f);
    d.AddEvent(1, 2000, 1.0f);
    d.AddEvent(2, 2000, 1.0f, 2.0f);
    d.RemoveRedundantEvents();
    // [1, 2] and [1] differ in count, so none of the three events of id 2000 is redundant.
    EXPECT_EQ(d.EventCount(), 3u);
}

// The walk as it reads: for each remaining event, the next event of its id goes when its values
// are the same; then on with the event that now follows.
std::vector<Event> ReferenceRemoval(std::vector<Event> events)
{
    // Only the first later event of the same id is compared with events[i]; the break means that
    // an equal event further on waits for the next call.
    for (std::size_t i = 0; i < events.size(); ++i)
        for (std::size_t j = i + 1; j < events.size(); ++j)
            if (std::get<1>(events[j]) == std::get<1>(events[i]))
            {
                if (std::get<2>(events[j]) == std::get<2>(events[i]))
                    events.erase(events.begin() + static_cast<std::ptrdiff_t>(j));
                break;
            }
    return events;
}

TEST(SequenceEditing, RemoveRedundantEventsMatchesTheLiteralWalk)
{
    // The fixed seed makes any failing round repeatable. Four ids over 60 ticks with values 0 or 1
    // give many repeats, and three calls per round check each pass, not only the first.
    std::mt19937 random(6);
    for (int round = 0; round < 40; ++round)
    {
        RecordedSequence s;
        for (int i = 0; i < 200; ++i)
        {
            const int tick = static_cast<int>(random() % 60);
            const ControlId id = static_cast<ControlId>(random() % 4);
            if (random() % 5 == 0)
                s.AddEvent(tick, id, static_cast<float>(random() % 2), 1.0f);
            else
                s.AddEvent(tick, id, static_cast<float>(random() % 2));
        }
        for (int call = 0; call < 3; ++call)
        {
            const auto expected = ReferenceRemoval(EventsOf(s));
            s.RemoveRedundantEvents();
            ASSERT_EQ(EventsOf(s), expected) << "round " << round << " call " << call;
        }
    }
}

TEST(SequenceEditing, TrackResetsCopyTheFirstPointsComponent)
{
    RecordedSequence s = SequenceOf(5);
    // Every point takes point 0's source 1 while its other components stay, as source2.y shows.
    s.ClearSource1Track();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(s.PointAt(i).Source1Equals(s.PointAt(0)));
        EXPECT_EQ(s.PointAt(i).source2.y, static_cast<float>(i));
    }
    s.ClearSource2Track();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(s.PointAt(i).Source2Equals(s.PointAt(0)));

    RecordedSequence l = SequenceOf(3);
    l.AddPoint(PointOf(5));
    // PointOf(0)'s listener lies at the origin, so the copied distance is 0, and the point added
    // by AddPoint is reset as well.
    l.ClearListenerTrack();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(l.PointAt(i).ListenerEquals(PointOf(0)));
        EXPECT_EQ(l.PointAt(i).listener.distance, 0.0f);
        EXPECT_EQ(l.PointAt(i).source1.x, i == 3 ? 5.0f : static_cast<float>(i));
    }

    RecordedSequence empty;
    empty.ClearSource1Track();
    empty.ClearSource2Track();
    empty.ClearListenerTrack();
    EXPECT_EQ(empty.PointCount(), 0);
}

TEST(SequenceEditing, ClearEventsKeepsTicksZeroAndOne)
{
    RecordedSequence s = SequenceOf(10);
    for (const int t : {0, 0, 1, 2, 5, 1})
        s.AddEvent(t, t, 0.0f);
    // Events at ticks 0 and 1 stay in stored order, repeats included; those at 2 and 5 go, and the
    // points are untouched.
    s.ClearEvents();
    EXPECT_EQ(TicksAndIds(s), (std::vector<std::pair<int, ControlId>>{{0, 0}, {0, 0}, {1, 1}, {1, 1}}));
    EXPECT_EQ(s.PointCount(), 10);
}

} // namespace
