#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What the updater needs to know. The server and the publisher's keys come from the read-only
// file "update.ini" beside the updater; the rest is where the program folder and the per-user
// runtime folder are, which the program fills in and tests point at folders of their own.
class UpdaterSettings
{
public:
    // The fixed path of the update folder on the update server.
    static constexpr char UpdatePath[] = "/update/Vantrel418/";

    // The update folder: the server from update.ini followed by UpdatePath; empty when update.ini
    // names no server.
    QString baseURL;
    // The publisher's Ed25519 public keys (32 bytes each): an installer runs only when one of
    // them signed it. Empty: nothing is ever run.
    QList<QByteArray> signerKeys;
    // The installed version's file.
    QString versionFile;
    // Where the main program's lock and close socket live; empty: the per-user runtime folder.
    QString runtimeFolder;
    // Parent of the private folder the installer is downloaded into; empty: the system's.
    QString temporaryFolder;
    // How long the main program may take to end after it was asked to close.
    int closeWaitLimitMs = 60000;
    // The largest installer that is downloaded, in MiB; a larger one is stopped as soon as it is
    // announced or exceeds it. Well above a real installer.
    static constexpr int DefaultMaxInstallerMB = 512;
    static constexpr int LargestMaxInstallerMB = 65536;
    int maxInstallerMB = DefaultMaxInstallerMB;

    qint64 MaxInstallerBytes() const { return qint64{maxInstallerMB} << 20; }

    // Reads update.ini: "Server" (scheme "http" or "https", host, optional port; nothing else),
    // "SignerKeys" (public keys in hex, separated by commas or blanks), both may be missing or
    // empty, and "MaxInstallerMB" (1 to LargestMaxInstallerMB; missing or empty: the default).
    // Nothing and a reason when the file cannot be read or a value is not valid.
    static std::optional<UpdaterSettings> Load(const QString &iniPath, QString &error);

    // The update folder of a server given as "http[s]://host[:port]"; empty when it is not one.
    static QString UpdateFolderOf(const QString &server);
};
