/*
 * Keeps a trajectory's events in two vectors: an index of fixed-size entries in tick order with a
 * movable gap of unused entries, and one shared buffer of float values that grows only at its end.
 * Add shifts the gap to the insertion position and writes there, so inserts near the previous one
 * move few entries. Every position is turned into an entry index through Index, which skips the
 * gap. Truncate and Keep keep liveValues up to date, then CompactValues rewrites the value buffer
 * only once most of it belongs to removed events.
 */
#include "automation/RecordedEvents.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <stdexcept>

namespace
{

// Unused index entries made when there are none: half as many as there are, at least this many.
constexpr std::size_t MinimumGrowth = 64;

} // namespace

void RecordedEvents::Add(int tick, ControlId id, std::span<const float> added, bool fromMidi)
{
    // Entry::first is 32-bit, so the values buffer must stay addressable in 32 bits. The count
    // must also stay below MidiFlag so it never sets the flag bit.
    if (added.size() >= MidiFlag || added.size() > std::numeric_limits<std::uint32_t>::max() - values.size())
        throw std::length_error("too many event values");
    const std::size_t count = Count();
    // When appending in order, the binary search is skipped. Otherwise UpperBound places the event
    // after those of equal tick: for ticks 3,5,5,8, adding at 5 gives position 3.
    const std::size_t position = count == 0 || TickAt(count - 1) <= tick ? count : UpperBound(tick);
    // With no gap left, the entries are contiguous and in order, so a gap at the end is valid
    // before it is moved.
    if (gapSize == 0)
    {
        // The new gap comes at the end: the room a reserve made, else half as many entries as there are.
        gapAt = entries.size();
        std::size_t room = entries.capacity() - entries.size();
        if (room == 0)
        {
            // For example, 200 entries grow by 100, and 10 entries grow by 64.
            room = std::max(MinimumGrowth, entries.size() / 2);
            entries.reserve(entries.size() + room);
        }
        entries.resize(entries.size() + room);
        gapSize = room;
    }
    if (position != gapAt)
        MoveGap(position);
    // Values are appended at the buffer's end whatever the tick, so the buffer order need not
    // follow tick order until CompactValues rewrites it.
    entries[gapAt] = Entry{tick, id, static_cast<std::uint32_t>(values.size()),
                           static_cast<std::uint32_t>(added.size()) | (fromMidi ? MidiFlag : 0u)};
    ++gapAt;
    --gapSize;
    if (!added.empty())
    {
        values.insert(values.end(), added.begin(), added.end());
        liveValues += added.size();
    }
}

void RecordedEvents::Reserve(std::size_t events, std::size_t valueCount)
{
    entries.reserve(entries.size() + events);
    values.reserve(values.size() + valueCount);
}

void RecordedEvents::Clear()
{
    // The memory goes too: a cleared trajectory may have been a very long one.
    entries = {};
    gapAt = 0;
    gapSize = 0;
    values = {};
    liveValues = 0;
}

std::size_t RecordedEvents::LowerBound(int tick) const
{
    std::size_t low = 0;
    std::size_t high = Count();
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        if (TickAt(middle) < tick)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t RecordedEvents::UpperBound(int tick) const
{
    std::size_t low = 0;
    std::size_t high = Count();
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        if (TickAt(middle) <= tick)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::span<const float> RecordedEvents::ValuesAt(std::size_t position) const
{
    const Entry &entry = At(position);
    return {values.data() + entry.first, CountOf(entry)};
}

RecordedEvent RecordedEvents::EventAt(std::size_t position) const
{
    const std::span<const float> own = ValuesAt(position);
    return RecordedEvent(IdAt(position), std::vector<float>(own.begin(), own.end()), IsFromMidiAt(position));
}

bool RecordedEvents::SameValues(std::size_t a, std::size_t b) const
{
    return std::ranges::equal(ValuesAt(a), ValuesAt(b));
}

void RecordedEvents::Truncate(std::size_t position)
{
    const std::size_t count = Count();
    if (position >= count)
        return;
    // The counts are subtracted before resizing, while At still maps positions through the current
    // gap.
    for (std::size_t i = position; i < count; ++i)
        liveValues -= CountOf(At(i));
    // When the gap starts at or after the cut, every entry from index position on is dropped or
    // unused, gap included. Otherwise the gap lies among the kept events and its gapSize entries
    // must survive.
    if (position <= gapAt)
    {
        entries.resize(position);
        gapAt = position;
        gapSize = 0;
    }
    else
        entries.resize(position + gapSize);
    CompactValues();
}

void RecordedEvents::Delay(std::size_t position, int n)
{
    for (std::size_t i = position; i < Count(); ++i)
    {
        Entry &entry = At(i);
        // The sum is taken in long long and clamped at INT_MAX, so a large n cannot overflow
        // int32. Later ticks either grow by n or saturate, which keeps their order.
        entry.tick =
            static_cast<std::int32_t>(std::min<long long>(static_cast<long long>(entry.tick) + n, INT_MAX));
    }
}

void RecordedEvents::Keep(const std::vector<bool> &keep)
{
    // In place: with the gap at the end the entries stand in order at the front.
    const std::size_t count = Count();
    MoveGap(count);
    std::size_t kept = 0;
    std::size_t keptValues = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (keep[i])
        {
            // kept never exceeds i, so this write only overwrites entries that were already read.
            entries[kept] = entries[i];
            keptValues += CountOf(entries[kept++]);
        }
    entries.resize(kept);
    gapAt = kept;
    gapSize = 0;
    liveValues = keptValues;
    CompactValues();
}

void RecordedEvents::MoveGap(std::size_t position)
{
    const auto at = [this](std::size_t index)
    { return entries.begin() + static_cast<std::ptrdiff_t>(index); };
    // Moving left shifts the entries between position and the gap right by gapSize. move_backward
    // is used because the ranges overlap. Moving right slides the entries after the gap left into
    // it.
    if (position < gapAt)
        std::move_backward(at(position), at(gapAt), at(gapAt + gapSize));
    else if (position > gapAt)
        std::move(at(gapAt + gapSize), at(position + gapSize), at(gapAt));
    gapAt = position;
}

void RecordedEvents::CompactValues()
{
    // Once most of the buffer belonged to removed events; each rewrite halves it at least, so
    // removals cost no more than the values they remove.
    if (values.size() - liveValues <= liveValues)
        return;
    std::vector<float> compact;
    compact.reserve(liveValues);
    for (std::size_t i = 0; i < Count(); ++i)
    {
        Entry &entry = At(i);
        const std::size_t first = compact.size();
        compact.insert(compact.end(), values.begin() + entry.first,
                       values.begin() + entry.first + CountOf(entry));
        entry.first = static_cast<std::uint32_t>(first);
    }
    values = std::move(compact);
}
