/*
 * Makes the event dispatcher at start-up; at close, shuts the MIDI input before stopping the
 * dispatcher.
 */
#include "automation/AutomationLife.h"

#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"

void StartAutomation()
{
    EventDispatcher::GetInstance();
}

void StopAutomation()
{
    MIDIDispatcher::GetInstance()->CloseKeepingIndex();
    if (EventDispatcher *dispatcher = EventDispatcher::GetInstance())
        dispatcher->Stop();
}
