/*
 * Tries SCHED_FIFO at its lowest priority directly, then RealtimeKit with that same priority, and
 * reports which one took effect; Name gives each policy a label for display.
 */
#include "platform/RealtimeScheduling.h"

#include "platform/RealtimeKit.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace RealtimeScheduling
{

Policy RaiseCurrentThread()
{
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0)
        return Policy::Fifo;
    QString error;
    // gettid gives the kernel thread id that RealtimeKit expects, not the pthread handle.
    if (RealtimeKit::MakeThreadRealtime(gettid(), parameters.sched_priority, error))
        return Policy::RealtimeKit;
    return Policy::Normal;
}

std::string Name(Policy policy)
{
    switch (policy)
    {
    case Policy::Fifo:
        return "SCHED_FIFO";
    case Policy::RealtimeKit:
        return "SCHED_RR (RealtimeKit)";
    default:
        return "SCHED_OTHER (normal)";
    }
}

} // namespace RealtimeScheduling
