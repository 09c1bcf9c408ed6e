#include "update/InstanceLock.h"

#include "platform/FileWriting.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const QString &folder, const char *fileName)
    : path(folder + QLatin1Char('/') + QLatin1String(fileName))
{
}

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::Probe InstanceLock::TryLock()
{
    if (fd >= 0)
        return Probe::Taken;
    // The lock file opens close-on-exec: a process started while the lock is held (the installer)
    // must not inherit it, or the lock would outlive this program.
    int file = -1;
    try
    {
        file = FileWriting::OpenLockFile(QFile::encodeName(path).toStdString());
    }
    catch (const FileWriting::Error &error)
    {
        errorText = QStringLiteral("%1: %2").arg(path, QString::fromStdString(error.Reason()));
        return Probe::Failed;
    }
    if (flock(file, LOCK_EX | LOCK_NB) == 0)
    {
        fd = file;
        return Probe::Taken;
    }
    const int reason = errno;
    close(file);
    if (reason == EWOULDBLOCK)
        return Probe::HeldElsewhere;
    errorText = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(reason)));
    return Probe::Failed;
}

void InstanceLock::Release()
{
    if (fd >= 0)
    {
        close(fd);
        fd = -1;
    }
}
