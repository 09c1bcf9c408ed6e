/*
 * Talks to RealtimeKit over D-Bus with blocking calls, each limited to two seconds: it reads the
 * service's limits as properties, lowers this process's RLIMIT_RTTIME to the service's maximum
 * when needed, then asks it to make the thread real-time. Any failing step ends the sequence,
 * fills `error` and returns false.
 */
#include "platform/RealtimeKit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <optional>
#include <algorithm>
#include <sys/resource.h>

namespace RealtimeKit
{

namespace
{

constexpr int CallTimeoutMs = 2000;

// A property of the service; nothing when it cannot be read.
std::optional<qlonglong> Property(const QDBusConnection &bus, const char *name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QString::fromLatin1(Service) << QString::fromLatin1(name);
    // Properties.Get answers with a variant; a value that does not convert to a number counts as
    // unreadable too.
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (!reply.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = reply.value().variant().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

bool MakeThreadRealtime(const QDBusConnection &bus, pid_t thread, int priority, QString &error)
{
    if (!bus.isConnected())
    {
        error = QStringLiteral("no system bus");
        return false;
    }
    const auto maxPriority = Property(bus, "MaxRealtimePriority");
    const auto maxRtTimeUs = Property(bus, "RTTimeUSecMax");
    if (!maxPriority || !maxRtTimeUs)
    {
        error = QStringLiteral("RealtimeKit does not answer");
        return false;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
    {
        error = QStringLiteral("RLIMIT_RTTIME cannot be read");
        return false;
    }
    // At least 1, so that a service maximum of zero or below never sets a zero limit.
    const rlim_t allowed = static_cast<rlim_t>(std::max<qlonglong>(1, *maxRtTimeUs));
    // The limit is only lowered: with a maximum of 200000 µs, an unlimited or 500000 µs hard limit
    // becomes 200000 for soft and hard, while 100000 is kept.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > allowed)
    {
        limit.rlim_cur = allowed;
        limit.rlim_max = allowed;
        if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
        {
            error = QStringLiteral("RLIMIT_RTTIME cannot be set");
            return false;
        }
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QString::fromLatin1(Service),
                                                       QStringLiteral("MakeThreadRealtime"));
    // The priority is clamped to 1 through the service's maximum: asking for 0 with a maximum of
    // 20 sends 1, asking for 50 sends 20.
    call << static_cast<quint64>(thread)
         << static_cast<quint32>(std::clamp<qlonglong>(priority, 1, std::max<qlonglong>(1, *maxPriority)));
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
    {
        // Prefers the readable message and falls back to the error name when it is empty.
        error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return false;
    }
    return true;
}

bool MakeThreadRealtime(pid_t thread, int priority, QString &error)
{
    return MakeThreadRealtime(QDBusConnection::systemBus(), thread, priority, error);
}

} // namespace RealtimeKit
