/*
 * Tests UpdaterSettings::Load and VersionIni::Read against ini files written into a temporary
 * folder. Table-driven cases pair each ini text with the base URL, key count or installer limit it
 * must give, or mark it refused, in which case Load must return nothing and a non-empty error.
 * Missing files, files that are not regular and files above the size limit are checked against
 * both readers. Two tests read the shipped settings file and the version file the build puts in
 * the program folder.
 */
#include "update/UpdaterSettings.h"

#include "tests/support/TempFolder.h"
#include "update/IniFile.h"
#include "update/VersionIni.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString WriteFile(const TempFolder &folder, const char *name, const QByteArray &text)
{
    // The path is returned for Load or Read; open and write failures are not reported.
    const QString path = QString::fromStdString((folder / name).string());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

// Two valid 64-digit hex keys; KeyB mixes upper and lower case digits.
const QByteArray KeyA = QByteArray(64, 'a');
const QByteArray KeyB = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";

TEST(UpdaterSettings, ServerAndKeysAreReadAndChecked)
{
    TempFolder folder;
    struct Case
    {
        const char *title;
        QByteArray ini;
        // "" means accepted with an empty baseURL, which happens when Server is missing or blank.
        const char *baseURL; // nullptr: refused
        qsizetype keys;
    };
    const Case cases[] = {
        {"http host", "Server=http://updates.example.com\nSignerKeys=" + KeyA + "\n",
         "http://updates.example.com/update/Vantrel418/", 1},
        {"https host, port, slash", "Server=https://127.0.0.1:8443/\n",
         "https://127.0.0.1:8443/update/Vantrel418/", 0},
        {"keys by comma and blank", "Server=http://h\nSignerKeys=" + KeyA + ", " + KeyB + "\n",
         "http://h/update/Vantrel418/", 2},
        {"keys by blank only", "Server=http://h\nSignerKeys=" + KeyA + " " + KeyB + "\n",
         "http://h/update/Vantrel418/", 2},
        {"section header", "[General]\nServer=http://h\n", "http://h/update/Vantrel418/", 0},
        {"no server", "SignerKeys=\n", "", 0},
        {"empty server", "Server= \nSignerKeys=" + KeyA + "\n", "", 1},
        {"ftp", "Server=ftp://h\n", nullptr, 0},
        {"file", "Server=file:///etc\n", nullptr, 0},
        {"path given", "Server=http://h/update/Vantrel418/\n", nullptr, 0},
        {"query", "Server=http://h/?x=1\n", nullptr, 0},
        {"credentials", "Server=http://user:pw@h\n", nullptr, 0},
        {"key too short", "Server=http://h\nSignerKeys=" + KeyA.left(62) + "\n", nullptr, 0},
        {"key not hex", "Server=http://h\nSignerKeys=" + KeyA.left(63) + "g\n", nullptr, 0},
    };
    for (const auto &c : cases)
    {
        QString error;
        const auto settings = UpdaterSettings::Load(WriteFile(folder, "update.ini", c.ini), error);
        if (c.baseURL == nullptr)
        {
            EXPECT_FALSE(settings.has_value()) << c.title;
            EXPECT_FALSE(error.isEmpty()) << c.title;
            continue;
        }
        ASSERT_TRUE(settings.has_value()) << c.title << ": " << error.toStdString();
        EXPECT_EQ(settings->baseURL, QString::fromLatin1(c.baseURL)) << c.title;
        EXPECT_EQ(settings->signerKeys.size(), c.keys) << c.title;
        // Every accepted file gets the same 60000 ms close wait limit, since none of them sets it.
        EXPECT_EQ(settings->closeWaitLimitMs, 60000);
    }

    QString error;
    EXPECT_FALSE(UpdaterSettings::Load(QString::fromStdString((folder / "missing.ini").string()), error));
    // A missing file is refused, with an error that names it.
    EXPECT_TRUE(error.contains(QStringLiteral("missing.ini")));
    // Nobody writes to the FIFO: the read must not wait for a writer. Nor is a file above the
    // limit read.
    ASSERT_EQ(mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
    const struct
    {
        QString path;
        const char *reason;
    } refused[] = {
        {QString::fromStdString((folder / "fifo.ini").string()), "fifo.ini: not a regular file"},
        {QString::fromStdString(folder.Path().string()), ": not a regular file"},
        {WriteFile(folder, "large.ini", "Server=http://h\n" + QByteArray(IniFile::MaxFileSize, ';')),
         "large.ini: larger than 8 KiB"},
    };
    for (const auto &r : refused)
    {
        error.clear();
        EXPECT_FALSE(UpdaterSettings::Load(r.path, error)) << r.reason;
        EXPECT_TRUE(error.contains(QLatin1String(r.reason))) << error.toStdString();
        // VersionIni reads each of these refused paths as "unknown".
        EXPECT_EQ(VersionIni::Read(r.path), QStringLiteral("unknown")) << r.reason;
    }
    const auto two = UpdaterSettings::Load(
        WriteFile(folder, "update.ini", "Server=http://h\nSignerKeys=" + KeyA + "," + KeyB + "\n"), error);
    ASSERT_TRUE(two.has_value());
    // Keys are held as decoded bytes, in the order they are written.
    EXPECT_EQ(two->signerKeys.at(1), QByteArray::fromHex(KeyB));
}

TEST(UpdaterSettings, TheInstallerLimitHasADefaultAndARange)
{
    TempFolder folder;
    const struct
    {
        const char *ini;
        int megabytes; // 0: refused
    } cases[] = {
        {"Server=http://h\n", UpdaterSettings::DefaultMaxInstallerMB},
        {"MaxInstallerMB=\n", UpdaterSettings::DefaultMaxInstallerMB},
        {"MaxInstallerMB= 40 \n", 40},
        {"MaxInstallerMB=1\n", 1},
        {"MaxInstallerMB=65536\n", 65536},
        {"MaxInstallerMB=65537\n", 0},
        {"MaxInstallerMB=0\n", 0},
        {"MaxInstallerMB=-5\n", 0},
        {"MaxInstallerMB=1.5\n", 0},
        {"MaxInstallerMB=lots\n", 0},
    };
    int file = 0;
    for (const auto &c : cases)
    {
        // A file of its own for each case: QSettings keeps what it read of a path and reads it
        // again only when the file's size or time changes.
        const std::string name = "update" + std::to_string(++file) + ".ini";
        QString error;
        const auto settings = UpdaterSettings::Load(WriteFile(folder, name.c_str(), c.ini), error);
        if (c.megabytes == 0)
        {
            EXPECT_FALSE(settings.has_value()) << c.ini;
            EXPECT_TRUE(error.contains(QStringLiteral("MaxInstallerMB"))) << c.ini;
            continue;
        }
        ASSERT_TRUE(settings.has_value()) << c.ini << error.toStdString();
        EXPECT_EQ(settings->maxInstallerMB, c.megabytes) << c.ini;
        // The product is taken in 64 bits: 65536 MB is 2^36 bytes, beyond an int.
        EXPECT_EQ(settings->MaxInstallerBytes(), qint64{c.megabytes} * 1024 * 1024) << c.ini;
    }
}

TEST(UpdaterSettings, ShippedSettingsFileIsValidAndNamesNoServerAndNoKey)
{
    QString error;
    // The shipped file must load but leave the server and keys empty, with the default installer
    // limit.
    const auto settings =
        UpdaterSettings::Load(QStringLiteral(VANTREL_SOURCE_DIR "/update/update.ini"), error);
    ASSERT_TRUE(settings.has_value()) << error.toStdString();
    EXPECT_TRUE(settings->baseURL.isEmpty());
    EXPECT_TRUE(settings->signerKeys.isEmpty());
    EXPECT_EQ(settings->maxInstallerMB, UpdaterSettings::DefaultMaxInstallerMB);
}

TEST(VersionIni, TheBuildWritesTheInstalledVersionIntoTheProgramFolder)
{
    // The 1.1 here is the same version the updater fixture writes into its own version.ini.
    EXPECT_EQ(VersionIni::Read(QStringLiteral(VANTREL_PROGRAM_DIR "/version.ini")), QStringLiteral("1.1"));
}

TEST(VersionIni, MissingReadsEmptyAndUnreadableReadsUnknown)
{
    TempFolder folder;
    struct Case
    {
        const char *title;
        QByteArray text;
        const char *version;
    };
    // Only Version in the first section counts, whether unnamed or [General]. Blanks, CR, quotes
    // and a trailing ; comment are stripped; a file without it reads as empty.
    const Case cases[] = {
        {"plain", "Version=1.1\n", "1.1"},
        {"section", "[General]\nVersion=2.05\n", "2.05"},
        {"blanks and CR LF", "Version = 1.3 \r\n", "1.3"},
        {"other keys only", "Build=7\n", ""},
        {"empty file", "", ""},
        {"comments and quotes", "; written by the installer\n# at 12:00\nVersion=\"1.4\" ; release\n", "1.4"},
        {"another section only", "[Other]\nVersion=9\n", ""},
        {"the first section counts", "Version=1.5\n[Other]\nVersion=9\n", "1.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VersionIni::Read(WriteFile(folder, "version.ini", c.text)), QString::fromLatin1(c.version))
            << c.title;

    // A missing file reads as an empty string, unlike an unreadable path, which reads as
    // "unknown".
    EXPECT_EQ(VersionIni::Read(QString::fromStdString((folder / "none.ini").string())), QString());
    EXPECT_EQ(VersionIni::Read(QString::fromStdString(folder.Path().string())), QStringLiteral("unknown"))
        << "a folder in its place";
    // The superuser can read a file with no permissions, so this case runs only for other users.
    if (geteuid() != 0)
    {
        const QString locked = WriteFile(folder, "locked.ini", "Version=1.1\n");
        // An empty permission set takes away every read, write and execute bit.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_EQ(VersionIni::Read(locked), QStringLiteral("unknown"));
    }
}

} // namespace
