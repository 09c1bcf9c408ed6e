#pragma once

#include "automation/ControlIdTable.h"
#include "automation/RecordedEvent.h"

#include <functional>
#include <mutex>
#include <vector>

class QObject;
class RecordedSequence;

// Carries parameter events from MIDI input and trajectory playback to the controls on the GUI
// thread: producers queue events, the GUI thread takes them out and applies them through the
// controls' setters. One instance, made by the first GetInstance; the scene ends it at program end.
//
// Stand-in: the queue, the control look-up and the recording snapshot that the scene uses. The
// dispatcher thread with its 40 ms hand-over, the priorities, the application of events and the
// MIDI assignments come with the automation work.
class EventDispatcher
{
public:
    // Reads a control's present values for a recording snapshot: one value for a knob, 0 or 1 for
    // a switch, two for a double knob.
    using ValueReader = std::function<std::vector<float>()>;

    // The one dispatcher, made on the first call.
    static EventDispatcher *GetInstance();
    // After this GetInstance forgets the instance and makes a new one when asked again.
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher &) = delete;
    EventDispatcher &operator=(const EventDispatcher &) = delete;

    // Appends a copy of the event (copies of all events, in order) to the queue; any thread.
    void Post(const RecordedEvent &event);
    void PostAll(const std::vector<RecordedEvent> &events);
    // Takes every queued event out of the queue, in queue order.
    std::vector<RecordedEvent> TakeQueue();

    // Binds a control to its id with the reader of its values (the dispatcher's control table).
    void BindControl(ControlId id, const QObject *control, ValueReader read);
    // The smallest id bound to the control; -1 when none.
    ControlId IdOfControl(const QObject *control) const;
    // Adds, at the sequence's current tick, an event with the present values of every recordable
    // id in recordable order; nothing for an id without a bound control.
    void SnapshotToSequence(RecordedSequence &sequence) const;

private:
    EventDispatcher() = default;

    struct Binding
    {
        ControlId id;
        const QObject *control;
        ValueReader read;
    };

    // Lock order: the instance lock, then `lock`; `lock` guards the queue and the bindings and is
    // never held while an event is applied or a reader runs.
    mutable std::mutex lock;
    std::vector<RecordedEvent> queue;
    std::vector<Binding> bindings;
};
