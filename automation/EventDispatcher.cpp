#include "automation/EventDispatcher.h"

#include "automation/RecordedSequence.h"

#include <algorithm>

namespace
{

std::mutex instanceLock;
EventDispatcher *instance = nullptr;

} // namespace

EventDispatcher *EventDispatcher::GetInstance()
{
    std::lock_guard guard(instanceLock);
    if (instance == nullptr)
        instance = new EventDispatcher();
    return instance;
}

EventDispatcher::~EventDispatcher()
{
    std::lock_guard guard(instanceLock);
    if (instance == this)
        instance = nullptr;
}

void EventDispatcher::Post(const RecordedEvent &event)
{
    std::lock_guard guard(lock);
    queue.push_back(event);
}

void EventDispatcher::PostAll(const std::vector<RecordedEvent> &events)
{
    if (events.empty())
        return;
    std::lock_guard guard(lock);
    queue.insert(queue.end(), events.begin(), events.end());
}

std::vector<RecordedEvent> EventDispatcher::TakeQueue()
{
    std::lock_guard guard(lock);
    std::vector<RecordedEvent> taken;
    taken.swap(queue);
    return taken;
}

void EventDispatcher::BindControl(ControlId id, const QObject *control, ValueReader read)
{
    std::lock_guard guard(lock);
    bindings.push_back({id, control, std::move(read)});
}

ControlId EventDispatcher::IdOfControl(const QObject *control) const
{
    std::lock_guard guard(lock);
    ControlId found = -1;
    for (const Binding &binding : bindings)
        if (binding.control == control && control != nullptr && (found < 0 || binding.id < found))
            found = binding.id;
    return found;
}

void EventDispatcher::SnapshotToSequence(RecordedSequence &sequence) const
{
    std::vector<Binding> bound;
    {
        std::lock_guard guard(lock);
        bound = bindings;
    }
    const int tick = sequence.CurrentTick();
    for (const ControlId id : ControlIdTable::Recordable())
    {
        const auto binding =
            std::find_if(bound.begin(), bound.end(), [id](const Binding &b) { return b.id == id; });
        if (binding == bound.end() || !binding->read)
            continue;
        std::vector<float> values = binding->read();
        if (values.size() == 1)
            sequence.AddEvent(tick, id, values[0]);
        else if (!values.empty())
            sequence.AddEvent(tick, id, std::move(values));
    }
}
