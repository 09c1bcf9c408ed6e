/*
 * Resolves each resource the browser asks for to a local file and reads it with
 * FileReading::ReadRegularFile under the MaxFileSize cap. Built-in qrc resources go to the base
 * class, and any other URL that is not a local file loads nothing.
 */
#include "shell/HelpBrowser.h"

#include "platform/FileReading.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <string>

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Built-in resources are no files.
    if (name.scheme() == QLatin1String("qrc"))
        return QTextBrowser::loadResource(type, name);
    // Only relative names and file URLs go on; any other scheme gives an empty QVariant.
    if (!name.isRelative() && !name.isLocalFile())
        return QVariant();
    // The file as the browser itself finds it: beside the page shown, else in a search path.
    const QUrl resolved = name.isRelative() ? source().resolved(name) : name;
    QString file = resolved.isLocalFile() ? resolved.toLocalFile() : QString();
    // When the page-relative file is absent, the first search path holding the name's path wins;
    // if none does, file keeps the page-relative path.
    if (file.isEmpty() || !QFileInfo::exists(file))
        for (const QString &folder : searchPaths())
        {
            const QString candidate = folder + QLatin1Char('/') + name.path();
            if (QFileInfo::exists(candidate))
            {
                file = candidate;
                break;
            }
        }
    std::string bytes;
    // An empty name, a failed read or an oversized file all give an empty QVariant.
    if (file.isEmpty() || !FileReading::ReadRegularFile(QFile::encodeName(file).toStdString(), MaxFileSize, bytes))
        return QVariant();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
