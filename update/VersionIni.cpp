#include "update/VersionIni.h"

#include <QFile>
#include <QSettings>

namespace VersionIni
{

QString Read(const QString &path)
{
    if (!QFile::exists(path))
        return QString();
    // QSettings reads an unreadable file as an empty one; open it first to tell the two apart.
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("unknown");
    return ini.value(QStringLiteral("Version")).toString();
}

} // namespace VersionIni
