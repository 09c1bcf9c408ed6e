/*
 * Holds one RecordedPoint per tick in a vector and delegates the parameter events to
 * RecordedEvents. The playback position is current and phase: Step, SeekTick, SeekMs and Rewind
 * set it, and CurrentTick, InterpolatedPoint and the event queries read it. The timeline methods
 * scan neighbouring points for changes and collect event ticks. The editing methods change points
 * and events together, so that tick n still means point n. Saving and loading go through
 * TrajectoryFile, and writes go through a temporary file beside the target.
 */
#include "automation/RecordedSequence.h"

#include "platform/FileWriting.h"

#include "automation/ControlIdTable.h"
#include "automation/TrajectoryFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace
{

[[noreturn]] void ThrowEmpty()
{
    // Used by PointAt and InterpolatedPoint when there is no point to return.
    throw std::out_of_range("vector");
}

float Blend(float a, float b, int phase)
{
    // Linear blend with weights (25 - phase)/25 and phase/25, where 0.04 is 1/25, computed in
    // double. For example, a 0, b 5 and phase 10 gives (15*0 + 10*5)*0.04 = 2.
    return static_cast<float>(((25 - phase) * static_cast<double>(a) + phase * static_cast<double>(b)) *
                              0.04);
}

point2D Blend(const point2D &a, const point2D &b, int phase)
{
    // Only x and y are blended; the result is built from those two values alone.
    return point2D(Blend(a.x, b.x, phase), Blend(a.y, b.y, phase));
}

} // namespace

// Recording and playback

void RecordedSequence::AddPoint(const RecordedPoint &point)
{
    points.push_back(point);
    // The new point is the last one, so current is its index.
    current = points.size() - 1;
}

void RecordedSequence::SetCurrentPoint(float source1X, float source1Y, float source1Angle,
                                       float source1Distance, float source2X, float source2Y,
                                       float source2Angle, float source2Distance, float listenerX,
                                       float listenerY, float listenerAngle, float listenerDistance,
                                       float azimuth, float reference)
{
    // At the end position there is no point to overwrite.
    if (!IsInRange())
        return;
    RecordedPoint &p = points[current];
    p.source1.x = source1X;
    p.source1.y = source1Y;
    p.source1.angle = source1Angle;
    p.source1.distance = source1Distance;
    p.source2.x = source2X;
    p.source2.y = source2Y;
    p.source2.angle = source2Angle;
    p.source2.distance = source2Distance;
    p.listener.x = listenerX;
    p.listener.y = listenerY;
    p.listener.angle = listenerAngle;
    p.listener.distance = listenerDistance;
    p.listenerAzimuth = azimuth;
    p.listenerReference = reference;
}

void RecordedSequence::AddEvent(int tick, ControlId id, float value)
{
    // The one-element array converts to the span that RecordedEvents::Add takes.
    const float values[] = {value};
    events.Add(tick, id, values, false);
}

void RecordedSequence::AddEvent(int tick, ControlId id, float value0, float value1)
{
    const float values[] = {value0, value1};
    events.Add(tick, id, values, false);
}

void RecordedSequence::AddEvent(int tick, ControlId id, const std::vector<float> &values)
{
    events.Add(tick, id, values, false);
}

void RecordedSequence::Step(bool append, int n)
{
    // The arithmetic is signed, so a negative n and the bounds compare without unsigned
    // wraparound. For example, with current 3 and 5 points, n 4 exceeds remaining 2 and gives the
    // end position 5; n -5 is below -3 and gives 0.
    const long long index = static_cast<long long>(current);
    const long long remaining = static_cast<long long>(points.size()) - index;
    if (n > remaining)
        current = points.size();
    else if (n < -index)
        current = 0;
    else
        current = static_cast<std::size_t>(index + n);

    // The copy is made as a temporary before push_back, so a reallocation cannot invalidate the
    // point being copied. AddPoint then makes the copy current.
    if (current == points.size() && append && !points.empty())
        AddPoint(RecordedPoint(points.back()));
    phase = 0;
}

void RecordedSequence::SeekTick(int i)
{
    // An i not below the count is treated like a negative one.
    current = i < 0 || i >= PointCount() ? points.size() : static_cast<std::size_t>(i);
    phase = 0;
}

int RecordedSequence::SeekMs(int ms)
{
    if (ms < 0)
    {
        SeekTick(0);
        return 0;
    }
    // For example, 1010 ms gives tick 40 and phase 10. The phase is set after SeekTick because
    // SeekTick resets it to 0.
    const int tick = ms / MillisecondsPerTick;
    SeekTick(tick);
    phase = ms % MillisecondsPerTick;
    return tick;
}

void RecordedSequence::Rewind()
{
    current = 0;
    phase = 0;
}

int RecordedSequence::CurrentTick() const
{
    if (points.empty())
        return 0;
    // At the end position, the last point's index is reported.
    return static_cast<int>(std::min(current, points.size() - 1));
}

RecordedPoint RecordedSequence::PointAt(int i) const
{
    if (points.empty())
        ThrowEmpty();
    // An index that is out of range falls back on the last point.
    return i >= 0 && i < PointCount() ? points[static_cast<std::size_t>(i)] : points.back();
}

RecordedPoint RecordedSequence::InterpolatedPoint() const
{
    if (points.empty())
        ThrowEmpty();
    if (!IsInRange())
        return points.back();
    const RecordedPoint &a = points[current];
    // The last point has no successor to blend with.
    if (phase == 0 || current + 1 == points.size())
        return a;
    const RecordedPoint &b = points[current + 1];
    RecordedPoint result;
    result.source1 = Blend(a.source1, b.source1, phase);
    result.source2 = Blend(a.source2, b.source2, phase);
    result.listener = Blend(a.listener, b.listener, phase);
    result.listenerAzimuth = Blend(a.listenerAzimuth, b.listenerAzimuth, phase);
    result.listenerReference = Blend(a.listenerReference, b.listenerReference, phase);
    return result;
}

void RecordedSequence::EventsAtCurrentTick(std::vector<RecordedEvent> &out) const
{
    const int tick = CurrentTick();
    // LowerBound to UpperBound spans exactly the events whose tick equals the current tick.
    const std::size_t last = events.UpperBound(tick);
    for (std::size_t i = events.LowerBound(tick); i < last; ++i)
        out.push_back(events.EventAt(i));
}

void RecordedSequence::EventsBetween(std::vector<RecordedEvent> &out, int previousTick) const
{
    const int tick = CurrentTick();
    // Forward, the range is UpperBound(previousTick) to UpperBound(tick), the ticks in
    // (previousTick, tick]. Backward, the walk goes down from LowerBound(previousTick) to
    // LowerBound(tick), with a pre-decrement. For ticks 2,4,4,6, previousTick 6 and tick 4, it
    // visits positions 2 and then 1.
    if (previousTick < tick)
    {
        const std::size_t last = events.UpperBound(tick);
        for (std::size_t i = events.UpperBound(previousTick); i < last; ++i)
            out.push_back(events.EventAt(i));
    }
    else if (previousTick > tick)
    {
        const std::size_t first = events.LowerBound(tick);
        for (std::size_t i = events.LowerBound(previousTick); i > first;)
            out.push_back(events.EventAt(--i));
    }
}

// Timeline

void RecordedSequence::MotionSegments(std::vector<TRange> &source1, std::vector<TRange> &source2,
                                      std::vector<TRange> &listener, std::vector<int> &lane1,
                                      std::vector<int> &lane2, int from, int to) const
{
    ComponentSegments(source1, 1, from, to);
    ComponentSegments(source2, 2, from, to);
    ComponentSegments(listener, 3, from, to);
    EventTicksByChannel(lane1, lane2, from, to);
}

void RecordedSequence::ComponentSegments(std::vector<TRange> &out, int component, int from, int to) const
{
    // The window is clamped to the existing points; an empty or inverted window adds nothing.
    const int first = std::max(from, 0);
    const int end = std::min(to, PointCount());
    if (first >= end)
        return;
    // The first point of the walk is compared with itself, which never starts a movement.
    bool moving = false;
    int start = 0;
    // i is an offset from first, and each step compares point first+i-1 with point first+i.
    for (int i = 1; i < end - first; ++i)
    {
        const bool same = SameComponent(points[static_cast<std::size_t>(first + i - 1)],
                                        points[static_cast<std::size_t>(first + i)], component);
        if (!moving && !same)
        {
            moving = true;
            // A range starts at the point just before the first change.
            start = i - 1;
        }
        else if (moving && same)
        {
            moving = false;
            // The range ends at the last point that differed from its predecessor. For example,
            // with changes between points 1-2 and 2-3 and none between 3-4, the range is {1, 3}.
            out.push_back({first + start, first + i - 1});
        }
    }
    // A movement still running ends at to as given, not at the clamped end.
    if (moving)
        out.push_back({first + start, to});
}

bool RecordedSequence::SameComponent(const RecordedPoint &p, const RecordedPoint &q, int component)
{
    switch (component)
    {
    case 1:
        return p.Source1Equals(q);
    case 2:
        return p.Source2Equals(q);
    case 3:
        return p.ListenerEquals(q);
    default:
        // An unknown component never compares equal, so every pair counts as a change.
        return false;
    }
}

void RecordedSequence::EventTicksByChannel(std::vector<int> &lane1, std::vector<int> &lane2, int from,
                                           int to) const
{
    if (from > to)
        return;
    const std::size_t last = events.UpperBound(to);
    for (std::size_t i = events.LowerBound(from); i < last; ++i)
    {
        // A channel other than 1 or 2 puts the tick in both lanes.
        const int channel = ControlIdTable::ChannelOfId(events.IdAt(i));
        if (channel != 2)
            lane1.push_back(events.TickAt(i));
        if (channel != 1)
            lane2.push_back(events.TickAt(i));
    }
}

std::string RecordedSequence::FormatTicks(int ticks, bool withMilliseconds)
{
    // The product is taken in long long so INT_MAX ticks cannot overflow, and negative ticks clamp
    // to 0. For example, 150000 ticks is 3750000 ms, which formats as "1:02:30".
    const long long ms = std::max(0LL, static_cast<long long>(ticks) * MillisecondsPerTick);
    const long long h = ms / 3600000;
    const long long m = ms % 3600000 / 60000;
    const long long s = ms % 60000 / 1000;
    char text[48];
    int length = 0;
    if (h > 0)
        length = std::snprintf(text, sizeof text, "%lld:", h);
    length +=
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%02lld:%02lld", m, s);
    if (withMilliseconds)
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%03lld", ms % 1000);
    // snprintf always terminates the text, so the array converts directly to a string.
    return text;
}

// Room header

void RecordedSequence::SetHeader(std::uint8_t fieldModel, float roomLength, float roomWidth, float roomHeight,
                                 float wallCoefficient0, float wallCoefficient1, float wallCoefficient2,
                                 float wallCoefficient3, bool autoset, bool modulation, bool boom,
                                 float predelay, float colour, float volume)
{
    this->fieldModel = fieldModel;
    this->roomLength = roomLength;
    this->roomWidth = roomWidth;
    this->roomHeight = roomHeight;
    wallCoefficients[0] = wallCoefficient0;
    wallCoefficients[1] = wallCoefficient1;
    wallCoefficients[2] = wallCoefficient2;
    wallCoefficients[3] = wallCoefficient3;
    this->autoset = autoset;
    this->modulation = modulation;
    this->boom = boom;
    this->predelay = predelay;
    this->colour = colour;
    this->volume = volume;
    // The header counts as valid only after a SetHeader call; Clear resets the flag.
    headerValid = true;
}

void RecordedSequence::GetHeader(std::uint8_t &fieldModel, float &roomLength, float &roomWidth,
                                 float &roomHeight, float &wallCoefficient0, float &wallCoefficient1,
                                 float &wallCoefficient2, float &wallCoefficient3, bool &autoset,
                                 bool &modulation, bool &boom, float &predelay, float &colour,
                                 float &volume) const
{
    fieldModel = this->fieldModel;
    roomLength = this->roomLength;
    roomWidth = this->roomWidth;
    roomHeight = this->roomHeight;
    wallCoefficient0 = wallCoefficients[0];
    wallCoefficient1 = wallCoefficients[1];
    wallCoefficient2 = wallCoefficients[2];
    wallCoefficient3 = wallCoefficients[3];
    autoset = this->autoset;
    modulation = this->modulation;
    boom = this->boom;
    predelay = this->predelay;
    colour = this->colour;
    volume = this->volume;
}

// Whole sequence

void RecordedSequence::Clear()
{
    points.clear();
    events.Clear();
    current = 0;
    phase = 0;
    headerValid = false;
}

int RecordedSequence::TotalValueCount() const
{
    // ValueCount is size_t, so it is clamped to fit the int result.
    return static_cast<int>(std::min<std::size_t>(events.ValueCount(), INT_MAX));
}

void RecordedSequence::Reserve(std::size_t pointCount, std::size_t eventCount, std::size_t valueCount)
{
    points.reserve(points.size() + pointCount);
    events.Reserve(eventCount, valueCount);
}

// Trajectory file

void RecordedSequence::SaveToFile(const std::filesystem::path &path) const
{
    // The whole file is encoded in memory first, then written in one replace.
    const std::vector<std::uint8_t> bytes = TrajectoryFile::Encode(*this);
    FileWriting::ReplaceFile(path, FileWriting::TemporaryBeside(path),
                             std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

void RecordedSequence::LoadFromFile(const std::filesystem::path &path)
{
    // Clearing first means the decoder always fills an empty sequence.
    Clear();
    TrajectoryFile::DecodeFile(path, *this);
}

int RecordedSequence::ReadLength(const std::filesystem::path &path)
{
    std::vector<std::uint8_t> head;
    std::uint64_t fileSize = 0;
    // A head that cannot be read gives 0 points.
    if (!TrajectoryFile::ReadHead(path, head, fileSize))
        return 0;
    return TrajectoryFile::ProbeLength(head, fileSize);
}

// Editing

void RecordedSequence::ClearBeforeMarker(int t)
{
    if (t < 0)
        return;
    // The count is capped at the point count, so a t past the end removes every point.
    points.erase(points.begin(), points.begin() + std::min<std::ptrdiff_t>(t, PointCount()));
    current = 0;

    // The state each id had at the marker: its last event at or before it, keyed by id so that
    // they stand at tick 0 in ascending id order.
    std::map<ControlId, std::size_t> state;
    const std::size_t firstKept = events.UpperBound(t);
    for (std::size_t i = 0; i < firstKept; ++i)
        state.insert_or_assign(events.IdAt(i), i);

    // A new container is built because every kept tick changes. The adds arrive in non-decreasing
    // tick order (0 for the carried state, then tick - t, which is at least 1), so each Add takes
    // the append path. For example, with t 10, an event at tick 12 moves to 2.
    RecordedEvents moved;
    moved.Reserve(state.size() + events.Count() - firstKept, events.ValueCount());
    for (const auto &[id, i] : state)
        moved.Add(0, id, events.ValuesAt(i), events.IsFromMidiAt(i));
    for (std::size_t i = firstKept; i < events.Count(); ++i)
        moved.Add(events.TickAt(i) - t, events.IdAt(i), events.ValuesAt(i), events.IsFromMidiAt(i));
    events = std::move(moved);
}

void RecordedSequence::ClearAfterMarker(int t)
{
    if (t < 0)
        return;
    // When t is the last point or later, there is no point after it to erase.
    if (t < PointCount() - 1)
        points.erase(points.begin() + t + 1, points.end());
    // Events at tick t stay; UpperBound gives the first event after t.
    events.Truncate(events.UpperBound(t));
    current = points.size();
}

void RecordedSequence::InsertStillness(int at, int n)
{
    if (at < 0 || at >= PointCount() || n <= 0)
        return;
    // The point is copied by value because the insert can reallocate points.
    const RecordedPoint still = points[static_cast<std::size_t>(at)];
    // The n copies go before index at, so points at through at+n are all the same point.
    points.insert(points.begin() + at, static_cast<std::size_t>(n), still);
    current = static_cast<std::size_t>(at);
    // Events at tick at itself stay put; only later ones move.
    events.Delay(events.UpperBound(at), n);
}

void RecordedSequence::RemoveRedundantEvents()
{
    // For each id, the last event that was kept and has not yet been compared with its successor.
    // An event equal to it is removed and ends the comparison, so the one after a removed event
    // is kept: the same result as looking ahead from every kept event, in linear time.
    constexpr std::size_t none = SIZE_MAX;
    std::unordered_map<ControlId, std::size_t> pending;
    std::vector<bool> keep(events.Count(), true);
    bool removed = false;
    for (std::size_t i = 0; i < events.Count(); ++i)
    {
        // The first event of an id becomes its pending event.
        auto [slot, added] = pending.try_emplace(events.IdAt(i), i);
        // A pending value of none means the last comparison ended with a removal, so event i is
        // kept and becomes the new pending event.
        if (!added && slot->second != none && events.SameValues(slot->second, i))
        {
            slot->second = none;
            keep[i] = false;
            removed = true;
            continue;
        }
        slot->second = i;
    }
    // The events are rewritten only when something was removed.
    if (removed)
        events.Keep(keep);
}

void RecordedSequence::ClearSource1Track()
{
    if (points.empty())
        return;
    // The first position is copied so the loop reads a value it does not change.
    const point2D first = points.front().source1;
    for (auto &p : points)
        p.source1 = first;
}

void RecordedSequence::ClearSource2Track()
{
    if (points.empty())
        return;
    const point2D first = points.front().source2;
    for (auto &p : points)
        p.source2 = first;
}

void RecordedSequence::ClearListenerTrack()
{
    if (points.empty())
        return;
    // The whole first point is copied, since the loop also overwrites points.front().
    const RecordedPoint first = points.front();
    for (auto &p : points)
    {
        p.listener = first.listener;
        p.listenerAzimuth = first.listenerAzimuth;
        p.listenerReference = first.listenerReference;
    }
}

void RecordedSequence::ClearEvents()
{
    // UpperBound(1) keeps the events at ticks 0 and 1, such as the state that ClearBeforeMarker
    // places at tick 0.
    events.Truncate(events.UpperBound(1));
}
