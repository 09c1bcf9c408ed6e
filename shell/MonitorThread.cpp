#include "shell/MonitorThread.h"

#include "platform/GuiBridge.h"
#include "platform/OperatorMessages.h"

MonitorThread::MonitorThread(bool createSuspended, bool updateMode) : updateMode(updateMode)
{
    if (!createSuspended)
        start(QThread::HighPriority);
}

MonitorThread::~MonitorThread()
{
    Terminate();
    GuiBridge::WaitFor(this);
}

void MonitorThread::run()
{
    GuiBridge::Synchronize(
        []
        {
            OperatorMessages::Current().Error(
                "Error Connecting. Check if Vantrel 418 is correctly plugged an reset it.");
        });
}
