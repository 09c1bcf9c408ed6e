#pragma once

#include "automation/RecordedSequence.h"

#include <utility>
#include <vector>

// A point that tells its k in every field: source 1 at (k, 0), source 2 at (0, k), the listener at
// (k, k), azimuth k / 10 and reference k.
inline RecordedPoint PointOf(float k)
{
    RecordedPoint p;
    p.source1.Set(k, 0.0f);
    p.source2.Set(0.0f, k);
    p.listener.Set(k, k);
    p.listenerAzimuth = k / 10.0f;
    p.listenerReference = k;
    return p;
}

// A sequence of count points, point i made by PointOf(i); the last point is current.
inline RecordedSequence SequenceOf(int count)
{
    RecordedSequence sequence;
    for (int i = 0; i < count; ++i)
        sequence.AddPoint(PointOf(static_cast<float>(i)));
    return sequence;
}

// The events as (tick, id) in stored order.
inline std::vector<std::pair<int, ControlId>> TicksAndIds(const RecordedSequence &sequence)
{
    std::vector<std::pair<int, ControlId>> result;
    for (const auto &[tick, event] : sequence.Events())
        result.emplace_back(tick, event.GetId());
    return result;
}

inline std::vector<ControlId> IdsOf(const std::vector<RecordedEvent> &events)
{
    std::vector<ControlId> ids;
    for (const auto &e : events)
        ids.push_back(e.GetId());
    return ids;
}

// The room header of a sequence, for comparing it whole.
struct Header
{
    std::uint8_t fieldModel = 0;
    float length = 0, width = 0, height = 0, wall0 = 0, wall1 = 0, wall2 = 0, wall3 = 0;
    bool autoset = false, modulation = false, boom = false;
    float predelay = 0, colour = 0, volume = 0;

    bool operator==(const Header &) const = default;
};

inline Header HeaderOf(const RecordedSequence &s)
{
    Header h;
    s.GetHeader(h.fieldModel, h.length, h.width, h.height, h.wall0, h.wall1, h.wall2, h.wall3, h.autoset,
                h.modulation, h.boom, h.predelay, h.colour, h.volume);
    return h;
}
