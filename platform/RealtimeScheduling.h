#pragma once

#include <string>

// Real-time scheduling for a thread that must keep a short period (the scene tick). The thread
// first asks the kernel for the lowest SCHED_FIFO priority itself, which a user may do when the
// system grants it a real-time priority limit (RLIMIT_RTPRIO, e.g. as a member of the group
// "audio"); when that is refused it asks RealtimeKit (org.freedesktop.RealtimeKit1 on the system
// bus), which desktops run for this purpose. Without either it keeps the normal policy.
namespace RealtimeScheduling
{
enum class Policy
{
    Normal,      // SCHED_OTHER: the request was refused or not made
    Fifo,        // SCHED_FIFO, set by the thread itself
    RealtimeKit, // SCHED_RR, granted by RealtimeKit
};

// Asks for real-time scheduling of the calling thread; the policy it runs under afterwards.
Policy RaiseCurrentThread();
// "SCHED_OTHER (normal)", "SCHED_FIFO", "SCHED_RR (RealtimeKit)".
std::string Name(Policy policy);
} // namespace RealtimeScheduling
