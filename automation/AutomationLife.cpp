#include "automation/AutomationLife.h"

#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "automation/TformPlaylist.h"
#include "automation/TformRecord.h"

void StartAutomation()
{
    EventDispatcher::GetInstance();
}

void StopAutomation()
{
    MIDIDispatcher::GetInstance()->CloseKeepingIndex();
    if (EventDispatcher *dispatcher = EventDispatcher::GetInstance())
        dispatcher->Stop();
    if (formRecord != nullptr)
        formRecord->StopTimer();
    if (formPlaylist != nullptr)
        formPlaylist->StopTimer();
}

bool AutomationMayClose()
{
    return formRecord == nullptr || formRecord->MayClose();
}

bool AutomationBusy()
{
    return formRecord != nullptr && formRecord->Modified();
}
