#include "automation/MIDIDispatcher.h"

#include <chrono>

MIDIDispatcher *MIDIDispatcher::GetInstance()
{
    static MIDIDispatcher dispatcher;
    return &dispatcher;
}

bool MIDIDispatcher::GetTime(int &ms) const
{
    const SteadyClock::Duration now = SteadyClock::Current()->Now();
    std::lock_guard guard(lock);
    if (!received)
        return false;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - frameTime).count();
    if (since < 0 || since >= kValidityMs)
        return false;
    ms = framePositionMs + offsetMs + static_cast<int>(since);
    return true;
}

void MIDIDispatcher::TimeCodeFrame(int positionMs)
{
    const SteadyClock::Duration now = SteadyClock::Current()->Now();
    std::lock_guard guard(lock);
    received = true;
    framePositionMs = positionMs;
    frameTime = now;
}
