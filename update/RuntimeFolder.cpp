#include "update/RuntimeFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder
{

std::optional<QString> PathFor(const QByteArray &xdgRuntimeDir, const QString &temporaryFolder, uid_t uid,
                               QString &error)
{
    // The main program's rule: an absolute path to an existing folder, else the fallback. Both
    // programs must come to the same folder, or the lock probed here would not be the one held.
    if (xdgRuntimeDir.startsWith('/'))
    {
        const QString xdg = QFile::decodeName(xdgRuntimeDir);
        if (QFileInfo(xdg).isDir())
            return xdg;
    }

    const QString folder = QStringLiteral("%1/vantrel418-%2").arg(temporaryFolder).arg(uid);
    const QByteArray native = QFile::encodeName(folder);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    {
        error = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat info = {};
    if (lstat(native.constData(), &info) != 0)
    {
        error = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != uid || (info.st_mode & 077) != 0)
    {
        error = QStringLiteral("%1 is not a private folder of this user").arg(folder);
        return std::nullopt;
    }
    return folder;
}

std::optional<QString> Path(QString &error)
{
    return PathFor(qgetenv("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"), getuid(), error);
}

} // namespace RuntimeFolder
