#pragma once

#include <QString>
#include <sys/types.h>

class QDBusConnection;

// The client of RealtimeKit (the D-Bus service org.freedesktop.RealtimeKit1, object
// /org/freedesktop/RealtimeKit1), which makes a thread of an unprivileged process real-time.
// RealtimeKit refuses a process whose RLIMIT_RTTIME (the CPU time a real-time thread may take
// without blocking) is unlimited or above its RTTimeUSecMax: the limit is lowered to that first,
// so that a runaway real-time thread is stopped by the kernel instead of freezing the desktop.
namespace RealtimeKit
{
inline constexpr char Service[] = "org.freedesktop.RealtimeKit1";
inline constexpr char Path[] = "/org/freedesktop/RealtimeKit1";

// Makes the thread (its kernel thread id) SCHED_RR with the priority, at most the service's
// MaxRealtimePriority. False and a reason when the service is missing or refuses.
bool MakeThreadRealtime(const QDBusConnection &bus, pid_t thread, int priority, QString &error);
// The same on the system bus.
bool MakeThreadRealtime(pid_t thread, int priority, QString &error);
} // namespace RealtimeKit
