#pragma once

#include "automation/RecordedEvent.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

// The events of a trajectory by tick, ascending; the events of one tick in the order they were
// added. Stored compactly, so that a trajectory of millions of events takes about the size of
// its file: one 16-byte index entry per event (tick, id, where its values start, how many there
// are and whether the first is a raw MIDI value) and one buffer holding the values of all events,
// never an allocation per event. A position is an event's index in tick order.
//
// The index keeps its unused entries as a gap where the last event was inserted, so that adding at
// the end, or again and again at a moving tick inside a long trajectory (recording over it), moves
// nothing but the entries between one insertion and the next.
class RecordedEvents
{
public:
    // Iterating gives (tick, event) pairs, each event a copy of its values.
    class const_iterator
    {
    public:
        using value_type = std::pair<int, RecordedEvent>;

        // What -> points at: the pair, held for the expression.
        struct Arrow
        {
            value_type pair;
            const value_type *operator->() const { return &pair; }
        };

        using iterator_concept = std::bidirectional_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        using pointer = Arrow;

        const_iterator() = default;
        const_iterator(const RecordedEvents *events, std::size_t position)
            : events(events), position(position)
        {
        }

        value_type operator*() const { return {events->TickAt(position), events->EventAt(position)}; }
        Arrow operator->() const { return {**this}; }
        const_iterator &operator++()
        {
            ++position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++position;
            return before;
        }
        const_iterator &operator--()
        {
            --position;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --position;
            return before;
        }
        bool operator==(const const_iterator &other) const { return position == other.position; }
        std::size_t Position() const { return position; }

    private:
        const RecordedEvents *events = nullptr;
        std::size_t position = 0;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // Adds an event at the tick, after the events already stored there. Throws std::length_error
    // when the values would not fit the buffer's 32-bit positions.
    void Add(int tick, ControlId id, std::span<const float> values, bool fromMidi);
    // Room for this many more events and values, so that a reader that knows them allocates once.
    void Reserve(std::size_t events, std::size_t valueCount);
    void Clear();

    std::size_t Count() const { return entries.size() - gapSize; }
    bool Empty() const { return Count() == 0; }
    // The number of values of all events together.
    std::size_t ValueCount() const { return liveValues; }

    // The position of the first event at or after the tick, and after it.
    std::size_t LowerBound(int tick) const;
    std::size_t UpperBound(int tick) const;

    int TickAt(std::size_t position) const { return At(position).tick; }
    ControlId IdAt(std::size_t position) const { return At(position).id; }
    std::span<const float> ValuesAt(std::size_t position) const;
    bool IsFromMidiAt(std::size_t position) const { return (At(position).count & MidiFlag) != 0; }
    RecordedEvent EventAt(std::size_t position) const;
    // The same number of values, each equal to the other's (exact comparison), as
    // RecordedEvent::HasSameValues.
    bool SameValues(std::size_t a, std::size_t b) const;

    // Drops the events from the position on.
    void Truncate(std::size_t position);
    // Moves the events from the position on by n ticks later, up to the largest tick, which keeps
    // them in order.
    void Delay(std::size_t position, int n);
    // Keeps the events whose entry in `keep` (one per event, in order) is true.
    void Keep(const std::vector<bool> &keep);

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
    struct Entry
    {
        std::int32_t tick;
        ControlId id;
        std::uint32_t first; // the index of its first value in `values`
        std::uint32_t count; // the number of values, with MidiFlag
    };
    static constexpr std::uint32_t MidiFlag = 0x80000000u;

    // The index in `entries` of a position.
    std::size_t Index(std::size_t position) const { return position < gapAt ? position : position + gapSize; }
    const Entry &At(std::size_t position) const { return entries[Index(position)]; }
    Entry &At(std::size_t position) { return entries[Index(position)]; }
    static std::uint32_t CountOf(const Entry &entry) { return entry.count & ~MidiFlag; }
    void MoveGap(std::size_t position);
    // Rewrites the value buffer with only the values that events still use.
    void CompactValues();

    std::vector<Entry> entries; // in tick order, with a gap of `gapSize` unused ones at `gapAt`
    std::size_t gapAt = 0;
    std::size_t gapSize = 0;
    std::vector<float> values;
    std::size_t liveValues = 0; // the values that events use; the rest belonged to removed ones
};
