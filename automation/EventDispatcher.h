#pragma once

#include "automation/ControlIdTable.h"
#include "automation/RecordedEvent.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <compare>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QTimer;
class QWidget;
class RecordedSequence;

// A MIDI channel 0-15 and controller number 0-127; -1 marks an unassigned part. Ordered by
// channel, then controller.
struct MIDIEvent
{
    int channel = -1;
    int controller = -1;

    auto operator<=>(const MIDIEvent &) const = default;
};

// Carries parameter events from MIDI input and trajectory playback to the controls. Producers on
// any thread queue events (Post, PostAll); every 40 ms a timer on the GUI thread takes them out
// and applies each through its control's own setter, so that a change takes the operator's road:
// the window's handler, the encoder, the unit and the recording hook of the scene.
//
// Controls are found by the window global and the object name of the id's table row and held as
// QPointers: a window not built yet, or a control destroyed since, means "no control".
//
// One instance for the program, made by GetInstance on the GUI thread; the scene destroys it at
// program end. Stop ends the hand-over for the shutdown.
//
// Locks: `queueLock` guards the queue and the MIDI map. It is a leaf (nothing else is taken while
// it is held) and never held while an event is applied. The instance lock is taken before it
// (the MIDI thread's posts) and after the scene lock (AttachSequence).
class EventDispatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int PeriodMs = 40;

    // Finds a window by its global's name ("formEffects1"); null when it does not exist.
    using WindowLookup = std::function<QObject *(std::string_view window)>;
    // Plays a spatial-effect parameter vector: channel 1 or 2, row, values.
    using ParameterPlayer = std::function<void(int channel, int row, const std::vector<float> &values)>;

    // The one dispatcher. Made on the first call from the GUI thread; on another thread, or when
    // the construction fails, null until the GUI thread has made it.
    static EventDispatcher *GetInstance();
    // For the MIDI input thread: posts to the dispatcher when it exists (false when it does not).
    // The instance cannot be destroyed while these run.
    static bool PostToInstance(const RecordedEvent &event);
    // The id of a MIDI pair, -1 when none; nothing when there is no dispatcher.
    static std::optional<ControlId> MidiToIdOfInstance(int channel, int controller);

    ~EventDispatcher() override;
    EventDispatcher(const EventDispatcher &) = delete;
    EventDispatcher &operator=(const EventDispatcher &) = delete;

    // Append a copy of the event (of all events, in order and in one step) to the queue; any
    // thread. Dropped after Stop.
    void Post(const RecordedEvent &event);
    void PostAll(const std::vector<RecordedEvent> &events);

    // The timer's step: drains when events wait.
    void Execute();
    // Applies and removes the waiting events: priority 0 first, then priority 1, then the rest,
    // each in queue order, events posted meanwhile included. Each event leaves the queue before it
    // is applied; one that throws is dropped alone. A drain is never re-entered (a handler's modal
    // loop fires the timer again).
    void DrainQueue();
    // Applies one event through its control's setter. An event with fewer values than its kind
    // reads, or a value that is not finite, does nothing.
    void ApplyEvent(const RecordedEvent &event);
    // Adds an event with the present value of every recordable id that has a control, in
    // recordable order, at the sequence's current tick.
    void SnapshotToSequence(RecordedSequence &sequence);

    // The smallest id whose control is `control`; -1 when none.
    ControlId IdOfControl(const QObject *control) const;
    // The control of an id; null when it has none now.
    QObject *ControlOfId(ControlId id) const;
    static int ChannelOfId(ControlId id) { return ControlIdTable::ChannelOfId(id); }
    static const std::string &NameOfId(ControlId id) { return ControlIdTable::NameOfId(id); }

    // The MIDI assignments: one id per pair.
    ControlId MidiToId(int channel, int controller) const;
    void SetMidiAssignment(MIDIEvent pair, ControlId id);
    std::map<MIDIEvent, ControlId> GetMidiAssignments() const;
    void ClearMidiAssignments();

    // Ends the hand-over for the shutdown: the timer stops, waiting events and later posts are
    // dropped. The lookups and the MIDI map still answer.
    void Stop();
    bool Stopped() const { return stopped.load(); }
    bool QueueEmpty() const;
    // Takes the waiting events out without applying them.
    std::vector<RecordedEvent> TakeQueue();

    // Where the controls and the spatial-effects windows are found: the window globals unless
    // replaced (tests). Replacing the lookup forgets the controls found so far.
    void SetWindowLookup(WindowLookup lookup);
    void SetParameterPlayer(ParameterPlayer player) { parameterPlayer = std::move(player); }

private:
    EventDispatcher();

    void ApplyGuarded(const RecordedEvent &event);
    // Removes and returns the first event at or after `from` whose priority is `pass`; its
    // position goes to `from`. False when there is none.
    bool TakeNext(int pass, std::size_t &from, RecordedEvent &taken);
    bool TakeFront(RecordedEvent &taken);

    mutable std::mutex queueLock;
    std::deque<RecordedEvent> queue;
    std::map<MIDIEvent, ControlId> midiAssignments;
    std::atomic<bool> stopped = false;

    // GUI thread only.
    QTimer *timer;
    bool draining = false;
    WindowLookup windowLookup;
    ParameterPlayer parameterPlayer;
    mutable std::vector<QPointer<QObject>> controls; // by row of ControlIdTable::Rows()
};
