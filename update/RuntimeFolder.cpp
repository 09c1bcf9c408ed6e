#include "update/RuntimeFolder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder
{

std::optional<QString> PathFor(const QByteArray &xdgRuntimeDir, const QString &temporaryFolder, uid_t uid,
                               QString &error)
{
    if (!xdgRuntimeDir.isEmpty())
        return QFile::decodeName(xdgRuntimeDir);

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
