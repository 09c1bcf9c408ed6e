// The updater as programs: the signing tool makes the key and signs, the updater program (with
// scripted boxes) runs from a program folder of its own, closes a fake main program process and
// starts the installer detached, which reports its arguments through a named pipe.
#include "tests/support/TempFolder.h"
#include "tests/update/MiniHttpServer.h"
#include "tests/update/TestSigner.h"
#include "update/DetachedInstallerLauncher.h"
#include "update/InstanceLock.h"
#include "update/UpdaterProgram.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The installer's file name. The listing at /update/Vantrel418/ answers with this name, the
// installer is served under it, and the 1.2 in it is above the 1.1 that the fixture writes into
// version.ini.
const QString Name = QStringLiteral("Vantrel418_1.2.run");

// Runs a program to its end (at most 60 s); its standard output, or nothing when it failed.
std::optional<QByteArray> Output(const QString &program, const QStringList &arguments,
                                 int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // A process that fails to start or outlives 60 s gives nullopt, and exitCode is then left as
    // the caller set it.
    if (!process.waitForFinished(60000))
        return std::nullopt;
    if (exitCode != nullptr)
        *exitCode = process.exitCode();
    // Only standard output comes back; standard error is not returned.
    return process.readAllStandardOutput();
}

// Waits (on the event loop, at most 30 s) for a line written into a named pipe. The pipe is opened
// for reading and writing, so a writer never blocks and the end of one writer is no end of file.
QByteArray ReadLine(int fd)
{
    QByteArray data;
    QEventLoop loop;
    // The notifier fires whenever the pipe holds data. Each firing reads at most 256 bytes, so a
    // longer line arrives over several firings.
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop,
                     [&]
                     {
                         char buffer[256];
                         // On the non-blocking descriptor an empty pipe makes read return -1
                         // instead of waiting, hence the n > 0 check.
                         const ssize_t n = read(fd, buffer, sizeof buffer);
                         if (n > 0)
                             data.append(buffer, n);
                         // Quits at the first newline; any bytes after it from the same read stay
                         // in data and are returned too.
                         if (data.contains('\n'))
                             loop.quit();
                     });
    // With no newline the loop ends after 30 s and whatever was read, possibly nothing, is
    // returned, so the comparing expectation fails instead of the test hanging.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return data;
}

class UpdaterProgram : public ::testing::Test
{
protected:
    // Builds a program folder with the scripted updater copied into program/update, runtime and
    // tmp folders, and the marker FIFO under the temporary root. It then builds an environment
    // that points the updater's runtime and temporary folders at them.
    UpdaterProgram()
    {
        QDir root(Root());
        root.mkpath(QStringLiteral("program/update"));
        // XDG_RUNTIME_DIR is expected to be reachable only by its owner, so the folder is created
        // owner-only.
        root.mkdir(QStringLiteral("runtime"),
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        root.mkdir(QStringLiteral("tmp"));
        QFile::copy(QStringLiteral(SCRIPTED_UPDATER), Updater());
        WriteFile(Root() + "/program/version.ini", "Version=1.1\n");
        mkfifo(Marker().toLocal8Bit().constData(), 0600);
        // O_RDWR keeps open from blocking for a writer and keeps a writer end open. O_NONBLOCK
        // lets ReadLine's reads return at once, and O_CLOEXEC keeps the descriptor out of the
        // updater and the processes it starts.
        markerFd = open(Marker().toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

        environment = QProcessEnvironment::systemEnvironment();
        // An inherited VANTREL418_HOME is removed so each run sees the same environment whatever
        // the caller's shell holds.
        environment.remove(QStringLiteral("VANTREL418_HOME"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Root() + "/runtime");
        environment.insert(QStringLiteral("TMPDIR"), Root() + "/tmp");
        environment.insert(QStringLiteral("MARKER"), Marker());
        // One scripted answer per box: the tests that reach the install expect two question boxes.
        environment.insert(QStringLiteral("VANTREL418_TEST_ANSWERS"), QStringLiteral("yes,yes"));
    }
    // The FIFO file itself stays in the temporary folder and goes with it.
    ~UpdaterProgram() override { close(markerFd); }

    QString Root() const { return QString::fromStdString(folder.Path().string()); }
    QString Updater() const { return Root() + "/program/update/update"; }
    QString Marker() const { return Root() + "/marker"; }

    // Truncates or creates the file; a failure to open or write is not reported.
    static void WriteFile(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

    // Makes a key and signs the installer with the tool; the update server offers it, and the
    // updater's settings name the server and the key.
    void PublishSignedInstaller()
    {
        const QString key = Root() + "/signing.key";
        int code = -1;
        // --new-key writes the private key into key and prints the public key on standard output,
        // which goes into SignerKeys below. The ASSERTs here only return from this helper, and the
        // calling test then fails on its own expectations.
        const auto publicKey = Output(QStringLiteral(SIGN_INSTALLER), {"--new-key", key}, &code);
        ASSERT_TRUE(publicKey.has_value());
        ASSERT_EQ(code, 0);
        const QString installer = Root() + "/" + Name;
        WriteFile(installer, TestSigner::FakeInstaller());
        ASSERT_TRUE(Output(QStringLiteral(SIGN_INSTALLER), {"--key", key, installer}, &code).has_value());
        ASSERT_EQ(code, 0);
        // The installer is read back only after the second tool run, so what the server offers is
        // the file as the signing left it.
        QFile signedInstaller(installer);
        signedInstaller.open(QIODevice::ReadOnly);
        MiniHttpResponse answer;
        answer.body = Name.toUtf8();
        // The same response is reused with only its body replaced: first the listing, which names
        // the installer, then the installer under that name.
        server.Serve(QStringLiteral("/update/Vantrel418/"), answer);
        answer.body = signedInstaller.readAll();
        server.Serve(QStringLiteral("/update/Vantrel418/") + Name, answer);
        WriteFile(Root() + "/program/update/update.ini",
                  "Server=" + server.Server().toLatin1() + "\nSignerKeys=" + publicKey->trimmed() + "\n");
    }

    // Runs the updater to its end on the event loop (the server answers meanwhile); its boxes.
    QStringList RunUpdater(int *exitCode)
    {
        QProcess updater;
        updater.setProcessEnvironment(environment);
        QEventLoop loop;
        // The loop ends on finish, on a start or run error, or after 60 s. Running it here lets
        // MiniHttpServer, which lives in this process, answer the updater.
        QObject::connect(&updater, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&updater, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        updater.start(Updater(), QStringList());
        loop.exec();
        *exitCode = updater.state() == QProcess::NotRunning ? updater.exitCode() : -1;
        updater.kill();
        updater.waitForFinished();
        // Each box is one line of standard output, a sign followed by the text; empty lines are
        // dropped.
        return QString::fromUtf8(updater.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TempFolder folder;
    MiniHttpServer server;
    QProcessEnvironment environment;
    int markerFd = -1;
};

const QString Offer = QStringLiteral("? There is new version available. Update is recommended. Continue?");

TEST_F(UpdaterProgram, InstallsWhenTheMainProgramDoesNotRun)
{
    PublishSignedInstaller();
    int code = -1;
    const QStringList boxes = RunUpdater(&code);
    EXPECT_EQ(code, 0);
    // With no main program running, the confirmation box says nothing about closing it.
    EXPECT_EQ(boxes,
              (QStringList{Offer, "? You are about to update your software.\\nWould you like to continue?"}));
    EXPECT_EQ(ReadLine(markerFd), QByteArray("-silent\n"));
}

TEST_F(UpdaterProgram, ClosesTheRunningMainProgramFirst)
{
    PublishSignedInstaller();
    QProcess mainProgram;
    mainProgram.setProcessEnvironment(environment);
    mainProgram.start(QStringLiteral(FAKE_MAIN_PROGRAM), QStringList());
    // The fake main program prints running once it is up and closed when it is made to end.
    ASSERT_TRUE(mainProgram.waitForReadyRead(30000));
    ASSERT_EQ(mainProgram.readLine(), QByteArray("running\n"));

    int code = -1;
    const QStringList boxes = RunUpdater(&code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(boxes,
              (QStringList{Offer, "? You are about to update your software.\\nIt requires closing and "
                                  "restarting Vantrel 418 application.\\nWould you like to continue?"}));
    // It may already have exited when RunUpdater returns; otherwise it gets up to 30 s more.
    EXPECT_TRUE(mainProgram.state() == QProcess::NotRunning || mainProgram.waitForFinished(30000));
    EXPECT_EQ(mainProgram.readAll(), QByteArray("closed\n"));
    EXPECT_EQ(ReadLine(markerFd), QByteArray("-silent\n"));
}

TEST_F(UpdaterProgram, SettingsThatCannotBeUsedAreReported)
{
    // With no PublishSignedInstaller there is no update.ini, so the updater ends with code 1 and
    // one error box that names the file.
    int code = -1;
    const QStringList boxes = RunUpdater(&code);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().startsWith("! The updater's settings cannot be used.\\n"))
        << boxes.front().toStdString();
    EXPECT_TRUE(boxes.front().contains("update.ini"));
}

TEST_F(UpdaterProgram, ASecondUpdaterSaysSoAndEnds)
{
    PublishSignedInstaller();
    // The test process holds the updater lock in the same runtime folder the updater is given, so
    // the updater finds it taken.
    InstanceLock first(Root() + "/runtime", InstanceLock::UpdaterFileName);
    ASSERT_EQ(first.TryLock(), InstanceLock::Probe::Taken);
    int code = -1;
    EXPECT_EQ(RunUpdater(&code), QStringList{"! " + QString::fromLatin1(::UpdaterProgram::AlreadyRunning)});
    EXPECT_EQ(code, 0);
    // It ends before making any request to the server.
    EXPECT_TRUE(server.Requests().isEmpty());

    // Once the first has ended, the next one runs.
    first.Release();
    // value(0) gives an empty string when there are no boxes, so a silent run fails here instead
    // of throwing.
    EXPECT_EQ(RunUpdater(&code).value(0), Offer);
    EXPECT_EQ(ReadLine(markerFd), QByteArray("-silent\n"));
}

TEST_F(UpdaterProgram, SigningKeyIsPrivateAndNeverOverwritten)
{
    const QString key = Root() + "/signing.key";
    int code = -1;
    const auto publicKey = Output(QStringLiteral(SIGN_INSTALLER), {"--new-key", key}, &code);
    ASSERT_EQ(code, 0);
    // The public key is printed as 64 characters, the length UpdaterSettings accepts for a key.
    EXPECT_EQ(publicKey->trimmed().size(), 64);
    struct stat info = {};
    ASSERT_EQ(stat(key.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // --public-key derives the same public key again from the stored private key.
    EXPECT_EQ(Output(QStringLiteral(SIGN_INSTALLER), {"--public-key", key}, &code), publicKey);

    QFile original(key);
    original.open(QIODevice::ReadOnly);
    const QByteArray secret = original.readAll();
    // A second --new-key on an existing path must fail and leave the file as it was.
    Output(QStringLiteral(SIGN_INSTALLER), {"--new-key", key}, &code);
    EXPECT_NE(code, 0);
    // The first readAll left the file at its end, so it is read again from the start.
    original.seek(0);
    EXPECT_EQ(original.readAll(), secret);
    // The secret is never printed.
    EXPECT_FALSE(publicKey->contains(secret.trimmed()));
}

// The file is written without execute permission, so Launch must fail and give a message. A path
// that does not exist must fail too.
TEST(DetachedInstallerLauncher, ReportsAnInstallerThatCannotStart)
{
    TempFolder folder;
    const QString notExecutable = QString::fromStdString((folder / "installer.run").string());
    QFile file(notExecutable);
    file.open(QIODevice::WriteOnly);
    file.write(TestSigner::FakeInstaller());
    file.close();
    DetachedInstallerLauncher launcher;
    QString error;
    EXPECT_FALSE(launcher.Launch(notExecutable, {QStringLiteral("-silent")}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(launcher.Launch(notExecutable + ".missing", {QStringLiteral("-silent")}, error));
}

} // namespace
