/*
 * Maps IniFile's status to the version text: the Version value when the file is read, empty when
 * it is missing, and "unknown" for any other status.
 */
#include "update/VersionIni.h"

#include "update/IniFile.h"

namespace VersionIni
{

QString Read(const QString &path)
{
    QHash<QString, QString> values;
    switch (IniFile::Read(path, values))
    {
    case IniFile::Status::Read:
        return values.value(QStringLiteral("Version"));
    case IniFile::Status::Missing:
        return QString();
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace VersionIni
