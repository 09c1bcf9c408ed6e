#pragma once

#include "automation/RecordedEvent.h"
#include "automation/RecordedEvents.h"
#include "automation/RecordedPoint.h"
#include "automation/TRange.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A trajectory in memory: one RecordedPoint per 25 ms tick, the parameter events by tick, and the
// room the trajectory was made in. Tick n is point n. The current position is a point or the end
// position just past the last point; a phase of 0-24 ms places playback between the current point
// and the next.
//
// Not thread-safe: a sequence attached to the scene is used under the scene lock.
class RecordedSequence
{
public:
    static constexpr int MillisecondsPerTick = 25;

    RecordedSequence() = default;

    // Recording and playback

    // Appends the point and makes it current.
    void AddPoint(const RecordedPoint &point);
    // Overwrites the current point with the given fields as they are; nothing at the end position.
    void SetCurrentPoint(float source1X, float source1Y, float source1Angle, float source1Distance,
                         float source2X, float source2Y, float source2Angle, float source2Distance,
                         float listenerX, float listenerY, float listenerAngle, float listenerDistance,
                         float azimuth, float reference);
    // Adds an event (not from MIDI) at the tick, after the events already stored there.
    void AddEvent(int tick, ControlId id, float value);
    void AddEvent(int tick, ControlId id, float value0, float value1);
    void AddEvent(int tick, ControlId id, const std::vector<float> &values);

    // Moves the current point by n ticks, clamped between the first point and the end position.
    // With append, a step that ends at the end position appends a copy of the last point and makes
    // it current: a recording grows by one point per step. The phase becomes 0.
    void Step(bool append, int n);
    // Point i becomes current; a negative i or one not below the count gives the end position.
    void SeekTick(int i);
    // Seeks tick ms / 25 with phase ms % 25 and returns the tick. A negative time rests on tick 0
    // with phase 0 (time-code pre-roll before the trajectory starts).
    int SeekMs(int ms);
    // The first point becomes current (the end position when there is none); phase 0.
    void Rewind();

    int PointCount() const { return static_cast<int>(points.size()); }
    // The index of the current point, limited to 0 .. count - 1 (0 when empty).
    int CurrentTick() const;
    // True while the current position is a point, not the end position.
    bool IsInRange() const { return current < points.size(); }
    int Phase() const { return phase; }
    // Point i when it exists, else the last point; throws std::out_of_range when empty.
    RecordedPoint PointAt(int i) const;
    // The current point blended with the next by the phase; at the end position the last point.
    // Throws std::out_of_range when empty.
    RecordedPoint InterpolatedPoint() const;

    // Append copies of the events stored at the current tick, in stored order.
    void EventsAtCurrentTick(std::vector<RecordedEvent> &out) const;
    // Append copies of the events passed over since previousTick, including the tick moved to:
    // forward previousTick < tick <= current ascending; backward current <= tick < previousTick
    // descending (events of one tick in reverse order); nothing when the ticks are equal.
    void EventsBetween(std::vector<RecordedEvent> &out, int previousTick) const;

    // Timeline

    // Component ranges of source 1, source 2 and the listener, then the event ticks by lane.
    void MotionSegments(std::vector<TRange> &source1, std::vector<TRange> &source2,
                        std::vector<TRange> &listener, std::vector<int> &lane1, std::vector<int> &lane2,
                        int from, int to) const;
    // Appends the ranges in which the component (1 source 1, 2 source 2, 3 listener) moves among the
    // points from index from up to, not including, index to. A range starts at the last point
    // before the change and ends at the last changed point; a movement still going at the end of
    // the walk ends at to.
    void ComponentSegments(std::vector<TRange> &out, int component, int from, int to) const;
    static bool SameComponent(const RecordedPoint &p, const RecordedPoint &q, int component);
    // Appends the tick of each event with from <= tick <= to, in stored order, to lane 1 unless its
    // id's channel is 2 and to lane 2 unless it is 1.
    void EventTicksByChannel(std::vector<int> &lane1, std::vector<int> &lane2, int from, int to) const;
    // A number of ticks as "[h:]mm:ss" or "[h:]mm:ss.mmm"; negative counts show as 0.
    static std::string FormatTicks(int ticks, bool withMilliseconds);

    // Room header

    void SetHeader(std::uint8_t fieldModel, float roomLength, float roomWidth, float roomHeight,
                   float wallCoefficient0, float wallCoefficient1, float wallCoefficient2,
                   float wallCoefficient3, bool autoset, bool modulation, bool boom, float predelay,
                   float colour, float volume);
    void GetHeader(std::uint8_t &fieldModel, float &roomLength, float &roomWidth, float &roomHeight,
                   float &wallCoefficient0, float &wallCoefficient1, float &wallCoefficient2,
                   float &wallCoefficient3, bool &autoset, bool &modulation, bool &boom, float &predelay,
                   float &colour, float &volume) const;
    bool HasHeader() const { return headerValid; }

    // Whole sequence

    // Drops all points and events; the end position becomes current; the header is no longer valid.
    void Clear();
    // The sum of the value counts of all events.
    int TotalValueCount() const;
    std::size_t EventCount() const { return events.Count(); }
    // The events by tick, ascending; events of one tick in the order they were added.
    const RecordedEvents &Events() const { return events; }
    // Room for this many more points, events and event values, for a reader that knows them.
    void Reserve(std::size_t pointCount, std::size_t eventCount, std::size_t valueCount);

    // Trajectory file

    // Writes the trajectory file through a temporary file beside it that then replaces it, so a
    // failed save leaves the old file whole. Throws std::runtime_error when the file cannot be
    // created or written, so that a failed save is never taken for a saved file.
    void SaveToFile(const std::filesystem::path &path) const;
    // Replaces the content with the file's. A file that is not a trajectory file throws
    // std::exception (without a message) and leaves what was read before the failing check; a file
    // that cannot be opened leaves the sequence empty and throws nothing.
    void LoadFromFile(const std::filesystem::path &path);
    // The number of points of a trajectory file, from its head; throws std::exception when the head
    // is wrong, and gives 0 for a file that cannot be opened.
    static int ReadLength(const std::filesystem::path &path);

    // Editing (only on a sequence that is neither played nor recorded)

    // Drops the part before tick t: point t becomes point 0, later events move t ticks earlier, and
    // the last event of each id at or before t stands at tick 0, in ascending id order.
    void ClearBeforeMarker(int t);
    // Drops the points and events after tick t; the end position becomes current.
    void ClearAfterMarker(int t);
    // Repeats point at n more times, moves the events after at n ticks later, makes point at current.
    void InsertStillness(int at, int n);
    // Removes each event that repeats the values of the previous remaining event of its id, in one
    // pass: of three equal events in a row the middle one goes, the third at the next call.
    void RemoveRedundantEvents();
    // Every point takes the first point's source 1 position, source 2 position, or listener position
    // with its azimuth and reference.
    void ClearSource1Track();
    void ClearSource2Track();
    void ClearListenerTrack();
    // Drops every event after tick 1.
    void ClearEvents();

private:
    std::vector<RecordedPoint> points;
    std::size_t current = 0; // index of the current point; points.size() is the end position
    RecordedEvents events;

    std::uint8_t fieldModel = 0;
    float roomLength = 0.0f;
    float roomWidth = 0.0f;
    float roomHeight = 0.0f;
    float wallCoefficients[4] = {};
    bool autoset = false;
    bool modulation = false;
    bool boom = false;
    float predelay = 0.0f;
    float colour = 0.0f;
    float volume = 0.0f;
    bool headerValid = false;

    int phase = 0; // ms past the current point, 0-24
};
