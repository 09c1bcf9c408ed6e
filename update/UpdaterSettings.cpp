/*
 * Turns update.ini into UpdaterSettings. Load reads the file through IniFile, then checks and
 * converts each key in turn, and stops at the first bad one with a message that names the file.
 * Server goes through UpdateFolderOf, SignerKeys are decoded into raw key bytes, and
 * MaxInstallerMB replaces the default only when it is given.
 */
#include "update/UpdaterSettings.h"

#include "update/IniFile.h"

#include <QRegularExpression>
#include <QUrl>

QString UpdaterSettings::UpdateFolderOf(const QString &server)
{
    const QUrl url(server.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QString();
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return QString();
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return QString();
    QUrl folder = url;
    folder.setPath(QString::fromLatin1(UpdatePath));
    return folder.toString();
}

std::optional<UpdaterSettings> UpdaterSettings::Load(const QString &iniPath, QString &error)
{
    QHash<QString, QString> ini;
    if (const IniFile::Status status = IniFile::Read(iniPath, ini); status != IniFile::Status::Read)
    {
        error = QStringLiteral("%1: %2").arg(iniPath, IniFile::Reason(status));
        return std::nullopt;
    }

    UpdaterSettings settings;
    const QString server = ini.value(QStringLiteral("Server"));
    settings.baseURL = UpdateFolderOf(server);
    // An empty or missing Server is allowed and leaves baseURL empty; only a non-empty value that
    // UpdateFolderOf refuses is an error.
    if (settings.baseURL.isEmpty() && !server.isEmpty())
    {
        error = QStringLiteral("%1: \"Server\" must be http://host or https://host (with an optional port), "
                               "not \"%2\"")
                    .arg(iniPath, server);
        return std::nullopt;
    }

    const QString keys = ini.value(QStringLiteral("SignerKeys"));
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    static const QRegularExpression hexKey(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Commas and whitespace in any mix separate keys; SkipEmptyParts drops the empty pieces left
    // by leading, trailing or doubled separators.
    for (const QString &key : keys.split(separators, Qt::SkipEmptyParts))
    {
        if (!hexKey.match(key).hasMatch())
        {
            error = QStringLiteral("%1: \"%2\" in \"SignerKeys\" is not a public key (64 hexadecimal digits)")
                        .arg(iniPath, key);
            return std::nullopt;
        }
        // The pattern already guarantees 64 hex digits, so each decoded key is exactly 32 bytes.
        settings.signerKeys.append(QByteArray::fromHex(key.toLatin1()));
    }

    const QString limit = ini.value(QStringLiteral("MaxInstallerMB"));
    if (!limit.isEmpty())
    {
        bool ok = false;
        // toInt fails on text such as "1.5" or "12MB", which leaves ok false.
        const int megabytes = limit.toInt(&ok);
        if (!ok || megabytes < 1 || megabytes > LargestMaxInstallerMB)
        {
            error = QStringLiteral("%1: \"MaxInstallerMB\" must be a whole number from 1 to %2, not \"%3\"")
                        .arg(iniPath)
                        .arg(LargestMaxInstallerMB)
                        .arg(limit);
            return std::nullopt;
        }
        settings.maxInstallerMB = megabytes;
    }
    return settings;
}
