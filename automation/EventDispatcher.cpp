/*
 * Moves RecordedEvents from any thread to the GUI controls. Post and PostAll append to a deque
 * under queueLock, and a 40 ms precise timer on the GUI thread calls Execute, whose DrainQueue
 * takes events one at a time in priority order and applies each outside the lock. ApplyEvent picks
 * a setter by the id's ControlKind, and ControlOfId finds the control through the window lookup
 * and the row's object name, caching one QPointer per table row. The static entry points reach the
 * single instance under instanceLock, which is taken before queueLock. Stop sets the stopped flag
 * and empties the queue, so later posts and drains do nothing.
 */
#include "automation/EventDispatcher.h"

#include "automation/RecordedSequence.h"
#include "automation/TformPlaylist.h"
#include "automation/TformSyncSetup.h"
#include "motion/TformAutoMove.h"
#include "motion/TformSpatialEffects.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "processing/TformMaster.h"
#include "processing/UnitWords.h"
#include "scene/TformVirtualRoom.h"
#include "widgets/TQORDoubleKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Guards the creation and destruction of the instance; taken before the queue lock.
std::mutex instanceLock;
// Set only by GetInstance and cleared only by the destructor, both under instanceLock; nothing
// here deletes it.
EventDispatcher *instance = nullptr;

bool OnGuiThread()
{
    // False before a QCoreApplication exists, so no dispatcher is made that early.
    const QCoreApplication *application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

QObject *WindowGlobal(std::string_view name)
{
    // Rebuilt on each call from the globals' present values, so a window built after start-up is
    // found and a window not built yet gives null.
    const std::pair<std::string_view, QObject *> windows[] = {
        {"formEffects1", formEffects1},
        {"formEffects2", formEffects2},
        {"formEqualizer", formEqualizer},
        {"formMaster", formMaster},
        {"formVirtualRoom", formVirtualRoom},
        {"formSpatialEffects1", formSpatialEffects1},
        {"formSpatialEffects2", formSpatialEffects2},
        {"formAutoMove", formAutoMove},
        {"formPlaylist", formPlaylist},
    };
    for (const auto &[global, window] : windows)
        if (global == name)
            return window;
    return nullptr;
}

void PlayOnSpatialEffects(int channel, int row, const std::vector<float> &values)
{
    // Channel 1 picks formSpatialEffects1 and any other channel formSpatialEffects2; a window not
    // built yet makes the call do nothing.
    if (TformSpatialEffects *window = channel == 1 ? formSpatialEffects1 : formSpatialEffects2)
        window->PlayParameter(row, values);
}

// A played value as a position of a control of positions min .. max (the word range for a plain
// number): truncated toward zero into the range. The values are finite (checked on dispatch).
int Position(long double value, int min = kWordMin, int max = kWordMax)
{
    // When ToPosition gives no value, min is returned.
    return ToPosition(value, 1.0L, min, max, WordRounding::TowardZero).value_or(min);
}

// How many values an event of the kind reads; 0 for a kind that hands on all it has.
int ValuesRead(ControlKind kind)
{
    switch (kind)
    {
    case ControlKind::DoubleKnob:
    case ControlKind::MidiLearn:
        return 2;
    case ControlKind::SpatialVector:
        return 0;
    default:
        return 1;
    }
}

} // namespace

EventDispatcher *EventDispatcher::GetInstance()
{
    std::lock_guard guard(instanceLock);
    // Another thread never creates the instance; it only gets one already made.
    if (instance == nullptr && OnGuiThread())
    {
        try
        {
            // The constructor reads ControlIdTable::Rows(), so a table build error lands in the
            // catch and leaves the instance null; a later GUI-thread call tries again.
            instance = new EventDispatcher();
        }
        catch (const std::exception &)
        {
            instance = nullptr;
        }
    }
    return instance;
}

bool EventDispatcher::PostToInstance(const RecordedEvent &event)
{
    // Holding instanceLock across Post keeps the destructor, which takes the same lock, from
    // finishing while the event is queued.
    std::lock_guard guard(instanceLock);
    if (instance == nullptr)
        return false;
    instance->Post(event);
    return true;
}

std::optional<ControlId> EventDispatcher::MidiToIdOfInstance(int channel, int controller)
{
    std::lock_guard guard(instanceLock);
    if (instance == nullptr)
        return std::nullopt;
    // An empty result means there is no dispatcher; -1 means the pair has no assignment.
    return instance->MidiToId(channel, controller);
}

// Sizes the control cache to one slot per table row. The timer is a child, so it is destroyed with
// the dispatcher, and it runs on the constructing GUI thread, where its timeouts call Execute.
EventDispatcher::EventDispatcher()
    : timer(new QTimer(this)), windowLookup(&WindowGlobal), parameterPlayer(&PlayOnSpatialEffects),
      controls(ControlIdTable::Rows().size())
{
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(PeriodMs);
    connect(timer, &QTimer::timeout, this, &EventDispatcher::Execute);
    timer->start();
}

EventDispatcher::~EventDispatcher()
{
    std::lock_guard guard(instanceLock);
    // Only a matching instance is cleared. Taking the lock first waits for a running
    // PostToInstance.
    if (instance == this)
        instance = nullptr;
}

void EventDispatcher::Post(const RecordedEvent &event)
{
    std::lock_guard guard(queueLock);
    // The flag is read under queueLock, and Stop sets it under the same lock before clearing, so
    // an event is either cleared by Stop or never queued.
    if (!stopped)
        queue.push_back(event);
}

void EventDispatcher::PostAll(const std::vector<RecordedEvent> &events)
{
    // An empty list returns without taking the lock.
    if (events.empty())
        return;
    std::lock_guard guard(queueLock);
    // A single insert under one lock keeps the events contiguous: no other producer's post falls
    // between them.
    if (!stopped)
        queue.insert(queue.end(), events.begin(), events.end());
}

bool EventDispatcher::QueueEmpty() const
{
    std::lock_guard guard(queueLock);
    return queue.empty();
}

std::vector<RecordedEvent> EventDispatcher::TakeQueue()
{
    std::lock_guard guard(queueLock);
    // Moves the events out, leaving the queue empty for later posts.
    std::vector<RecordedEvent> taken(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
    queue.clear();
    return taken;
}

void EventDispatcher::Stop()
{
    {
        std::lock_guard guard(queueLock);
        stopped = true;
        queue.clear();
    }
    // Stopped after the lock is released; Execute also checks stopped, so a timeout already due
    // does nothing.
    timer->stop();
}

void EventDispatcher::Execute()
{
    // Checks stopped first, so a stopped dispatcher's timer never takes queueLock.
    if (!stopped && !QueueEmpty())
        DrainQueue();
}

bool EventDispatcher::TakeNext(int pass, std::size_t &from, RecordedEvent &taken)
{
    std::lock_guard guard(queueLock);
    // PriorityOfId returns an optional, and an empty one never equals pass, so events without a
    // priority stay for the final queue-order pass.
    for (std::size_t i = from; i < queue.size(); ++i)
        if (ControlIdTable::PriorityOfId(queue[i].GetId()) == pass)
        {
            taken = std::move(queue[i]);
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            // After the erase, index i holds the next event, so the next call resumes there
            // without rescanning earlier non-matches. Example: [A none, B 1, C 0] gives C in pass
            // 0, B in pass 1, then A.
            from = i;
            return true;
        }
    return false;
}

bool EventDispatcher::TakeFront(RecordedEvent &taken)
{
    std::lock_guard guard(queueLock);
    if (queue.empty())
        return false;
    taken = std::move(queue.front());
    queue.pop_front();
    return true;
}

void EventDispatcher::DrainQueue()
{
    if (draining)
        return;
    draining = true;
    // The placeholder id -1 is never applied; each take overwrites the event.
    RecordedEvent event(-1, std::vector<float>{}, false);
    for (int pass : {0, 1})
    {
        std::size_t from = 0;
        // Each event is taken under queueLock and applied with the lock released, so a handler can
        // Post without deadlock. Because stopped is rechecked for every event, a Stop from a
        // handler ends the drain.
        while (!stopped && TakeNext(pass, from, event))
            ApplyGuarded(event);
    }
    // Events posted during the passes, of any priority, are taken here in queue order.
    while (!stopped && TakeFront(event))
        ApplyGuarded(event);
    draining = false;
}

void EventDispatcher::ApplyGuarded(const RecordedEvent &event)
{
    try
    {
        ApplyEvent(event);
    }
    catch (...)
    {
        // A handler that fails drops its event only; the hand-over goes on.
    }
}

void EventDispatcher::ApplyEvent(const RecordedEvent &event)
{
    const ControlId id = event.GetId();
    const ControlKind kind = ControlIdTable::KindOfId(id);
    const std::vector<float> &values = event.Values();
    const int needed = ValuesRead(kind);
    // An empty value list is rejected even for SpatialVector, whose kind reads 0 values.
    if (values.empty() || static_cast<int>(values.size()) < needed)
        return;
    const auto finite = [](float v) { return std::isfinite(v); };
    // Only the values the kind reads must be finite: a DoubleKnob event [0.3, NaN] is dropped,
    // while [0.3, 0.4, NaN] is applied.
    if (!std::all_of(values.begin(), needed == 0 ? values.end() : values.begin() + needed, finite))
        return;
    const bool midi = event.IsFromMidi();
    const float v0 = values[0];

    switch (kind)
    {
    case ControlKind::Knob:
        if (auto *knob = qobject_cast<TQORKnob *>(ControlOfId(id)))
        {
            // A MIDI value is scaled into the knob's own min to max and truncated to a position; a
            // recorded value goes to SetValue as it is.
            if (midi)
                knob->SetPosition(Position(
                    event.ScaledValue(static_cast<float>(knob->Min()), static_cast<float>(knob->Max())),
                    knob->Min(), knob->Max()));
            else
                knob->SetValue(v0);
        }
        break;
    case ControlKind::SpeedButton:
        // A latching controller button sends both values; each press runs the button's handler
        // once. click() is not used: it would toggle a checkable button a second time. A button
        // the operator cannot press (the playlist's transport while it follows time code) takes
        // no press from MIDI either.
        if (auto *button = qobject_cast<QAbstractButton *>(ControlOfId(id));
            button != nullptr && midi && button->isEnabled())
        {
            // The 0-127 controller range splits at 63: 127 checks the button, 0 unchecks it, and
            // clicked is emitted in both cases.
            if (button->isCheckable())
                button->setChecked(v0 > 63.0f);
            emit button->clicked(button->isChecked());
        }
        break;
    case ControlKind::Switch:
        if (auto *control = qobject_cast<TQORSwitch *>(ControlOfId(id)))
            control->SetStateOn(midi ? v0 > 63.0f : v0 != 0.0f);
        break;
    case ControlKind::DoubleKnob:
        if (auto *knob = qobject_cast<TQORDoubleKnob *>(ControlOfId(id)))
            knob->SetValues(v0, values[1]);
        break;
    case ControlKind::Slider:
        if (auto *slider = qobject_cast<TQORSlider *>(ControlOfId(id)))
        {
            // Both paths end in a position truncated into the slider's range; for example, a
            // recorded 12.9 on a 0 to 100 slider gives 12.
            if (midi)
                slider->SetPosition(Position(
                    event.ScaledValue(static_cast<float>(slider->Min()), static_cast<float>(slider->Max())),
                    slider->Min(), slider->Max()));
            else
                slider->SetPosition(Position(v0, slider->Min(), slider->Max()));
        }
        break;
    case ControlKind::SpatialVector:
        // The channel and row come from the id alone, so 3021 plays row 1 on channel 2; every
        // value of the event is handed on.
        if (parameterPlayer)
            parameterPlayer(ControlIdTable::SpatialEffectsChannel(id), ControlIdTable::SpatialEffectsIndex(id),
                            values);
        break;
    case ControlKind::MidiLearn:
        // Both values become word-range positions, which the setup dialog takes as the MIDI
        // channel and the controller number.
        if (formSyncSetup != nullptr)
            formSyncSetup->AssignLearnedEvent(Position(v0), Position(values[1]));
        break;
    case ControlKind::LocalControl:
    // LocalControl events are not applied here, and None ids do nothing.
    case ControlKind::None:
        break;
    }
}

void EventDispatcher::SnapshotToSequence(RecordedSequence &sequence)
{
    // One tick for every event of the snapshot.
    const int tick = sequence.CurrentTick();
    for (const ControlId id : ControlIdTable::Recordable())
    {
        QObject *control = ControlOfId(id);
        switch (ControlIdTable::KindOfId(id))
        {
        case ControlKind::Knob:
            if (auto *knob = qobject_cast<TQORKnob *>(control))
                sequence.AddEvent(tick, id, knob->GetValue());
            break;
        case ControlKind::SpeedButton:
            if (auto *button = qobject_cast<QAbstractButton *>(control))
                sequence.AddEvent(tick, id, button->isChecked() || button->isDown() ? 1.0f : 0.0f);
            break;
        case ControlKind::Switch:
            if (auto *state = qobject_cast<TQORSwitch *>(control))
                sequence.AddEvent(tick, id, state->StateOn() ? 1.0f : 0.0f);
            break;
        case ControlKind::DoubleKnob:
            if (auto *knob = qobject_cast<TQORDoubleKnob *>(control))
                sequence.AddEvent(tick, id, knob->GetValue1(), knob->GetValue2());
            break;
        // Sliders, vectors and the other kinds add nothing.
        default:
            break;
        }
    }
}

QObject *EventDispatcher::ControlOfId(ControlId id) const
{
    const ControlIdRow *row = ControlIdTable::Find(id);
    // Rows without a control name, such as the 3000 and 5000 ids, never trigger a lookup.
    if (row == nullptr || row->control.empty())
        return nullptr;
    // Find points into Rows(), so the pointer difference is the row's index into the cache.
    QPointer<QObject> &cached = controls[static_cast<std::size_t>(row - ControlIdTable::Rows().data())];
    // A QPointer turns null when its control is destroyed, so that control is looked up again next
    // time. A failed lookup leaves the slot null and is retried on every call.
    if (cached.isNull() && windowLookup)
        if (QObject *window = windowLookup(row->window))
            cached = window->findChild<QObject *>(QString::fromStdString(row->control));
    return cached.data();
}

ControlId EventDispatcher::IdOfControl(const QObject *control) const
{
    if (control == nullptr)
        return -1;
    const std::string name = control->objectName().toStdString();
    if (name.empty())
        return -1;
    // Several rows share an object name (dFlangerLevel is 0 on formEffects1 and 20 on
    // formEffects2), so each name match is confirmed by identity. Rows ascend, so the first hit is
    // the smallest id; resolving ControlOfId here also fills the cache.
    for (const ControlIdRow &row : ControlIdTable::Rows())
        if (row.control == name && ControlOfId(row.id) == control)
            return row.id;
    return -1;
}

void EventDispatcher::SetWindowLookup(WindowLookup lookup)
{
    windowLookup = std::move(lookup);
    // Controls found through the old lookup must not be returned for the new one.
    for (QPointer<QObject> &control : controls)
        control.clear();
}

ControlId EventDispatcher::MidiToId(int channel, int controller) const
{
    // The map shares queueLock with the queue.
    std::lock_guard guard(queueLock);
    const auto found = midiAssignments.find({channel, controller});
    return found != midiAssignments.end() ? found->second : -1;
}

void EventDispatcher::SetMidiAssignment(MIDIEvent pair, ControlId id)
{
    std::lock_guard guard(queueLock);
    // A pair already assigned takes the new id; one id may still have several pairs.
    midiAssignments.insert_or_assign(pair, id);
}

std::map<MIDIEvent, ControlId> EventDispatcher::GetMidiAssignments() const
{
    std::lock_guard guard(queueLock);
    // Returns a copy made under the lock.
    return midiAssignments;
}

void EventDispatcher::ClearMidiAssignments()
{
    std::lock_guard guard(queueLock);
    midiAssignments.clear();
}
