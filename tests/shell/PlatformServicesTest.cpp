/*
 * Tests the platform services: the runtime folder taken from XDG_RUNTIME_DIR or a private per-user
 * fallback, the lock file that admits one holder at a time, the local-socket server that answers
 * close requests, the bridge that runs worker steps on the GUI thread, and the handler that shows
 * an exception and marks the program terminated. The Ask helper plays a socket client with a
 * nested event loop, and Worker lets the bridge test run code on a thread of its own.
 */
#include "platform/Application.h"
#include "platform/CloseRequestServer.h"
#include "platform/GuiBridge.h"
#include "platform/RuntimeFolder.h"
#include "platform/SingleInstanceLock.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFolder.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace
{

TEST(RuntimeFolder, IsTheUsersRuntimeFolder)
{
    TempFolder folder;
    // The old value is kept so it can be put back at the end; a variable that was unset stays
    // unset, because it is only set again when it existed.
    const char *old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    EXPECT_EQ(RuntimeFolder::File("Vantrel418.lock"), folder / "Vantrel418.lock");

    // With the variable unset, Path falls back to a folder named after the user id, which must
    // exist and be private to its owner.
    unsetenv("XDG_RUNTIME_DIR");
    const auto fallback = RuntimeFolder::Path();
    struct stat info
    {
    };
    ASSERT_EQ(stat(fallback.c_str(), &info), 0);
    EXPECT_EQ(fallback.filename().string(), "vantrel418-" + std::to_string(getuid()));
    // Masking with 0777 keeps only the permission bits, so the file-type bits of the directory do
    // not enter the comparison.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(SingleInstanceLock, SecondHolderFailsUntilTheFirstReleases)
{
    TempFolder folder;
    SingleInstanceLock first(folder / "Vantrel418.lock");
    SingleInstanceLock second(folder / "Vantrel418.lock");
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    // A failed TryAcquire leaves the lock unheld, so IsHeld reports false afterwards.
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_TRUE(second.TryAcquire());
    // Release does not delete the lock file: it still exists after the second holder has taken it.
    EXPECT_TRUE(std::filesystem::exists(folder / "Vantrel418.lock"));
}

// Sends one line to the server and returns the answer ("" when the server closes without one).
QByteArray Ask(const QString &path, const QByteArray &line)
{
    QLocalSocket client;
    client.connectToServer(path);
    EXPECT_TRUE(client.waitForConnected(5000));
    client.write(line);
    client.flush();
    QByteArray answer;
    // The loop stops once a whole line has arrived or the server has disconnected.
    while (client.state() == QLocalSocket::ConnectedState && !answer.endsWith('\n'))
    {
        // Each pass waits for new data, a disconnect or a 5 second timeout, whichever comes first.
        QEventLoop loop;
        QObject::connect(&client, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&client, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (client.bytesAvailable() == 0)
            loop.exec();
        // Still connected with nothing to read means the timeout fired, so the loop stops instead
        // of waiting again.
        if (client.bytesAvailable() == 0 && client.state() == QLocalSocket::ConnectedState)
            break;
        answer += client.readAll();
    }
    // The last readAll picks up bytes that arrived together with the disconnect.
    return answer + client.readAll();
}

TEST(CloseRequestServer, AnswersCloseWithOkOrBusy)
{
    TempFolder folder;
    const QString path = QString::fromStdString((folder / "TformMainVantrel418").string());
    // A plain file already stands at the socket's path, and Listen must still succeed over it.
    std::ofstream(folder / "TformMainVantrel418") << "left over by a crashed run";
    CloseRequestServer server;
    ASSERT_TRUE(server.Listen(path));
    QSignalSpy requested(&server, &CloseRequestServer::CloseRequested);

    bool busy = true;
    server.SetBusyCheck([&busy] { return busy; });
    EXPECT_EQ(Ask(path, "CLOSE\n"), "BUSY\n");
    EXPECT_EQ(requested.count(), 0);

    // An unknown line is dropped without an answer and raises no close request.
    EXPECT_EQ(Ask(path, "HELLO\n"), "");
    EXPECT_EQ(requested.count(), 0);

    busy = false;
    EXPECT_EQ(Ask(path, "CLOSE\n"), "OK\n");
    EXPECT_EQ(requested.count(), 1);

    struct stat info
    {
    };
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &info), 0);
    // Masking with 077 keeps the group and other bits, which must all be clear.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is for its user only";
}

class Worker : public QThread
{
public:
    explicit Worker(std::function<void()> body) : body(std::move(body)) {}
    void run() override { body(); }
    std::function<void()> body;
};

TEST(GuiBridge, WaitingForAWorkerRunsItsStepsOnTheGuiThread)
{
    // The bridge is created here, on the thread the test treats as the GUI thread, before the
    // worker can reach it.
    GuiBridge::Instance();
    QThread *gui = QThread::currentThread();
    std::atomic<int> onGui{0};
    std::atomic<bool> sawStep{false};
    std::string caught;
    Worker worker(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                GuiBridge::Synchronize(
                    [&]
                    {
                        if (QThread::currentThread() == gui)
                            ++onGui;
                        sawStep = GuiBridge::InWorkerStep();
                    });
            try
            {
                // A step that throws on the GUI thread brings its exception back to the worker's
                // Synchronize call, with the same type and message.
                GuiBridge::Synchronize([] { throw std::runtime_error("failed on the GUI"); });
            }
            catch (const std::runtime_error &error)
            {
                caught = error.what();
            }
        });
    QSignalSpy ended(&GuiBridge::Instance(), &GuiBridge::WorkerStepsEnded);
    worker.start();
    // The worker is blocked in its first step until the GUI thread serves it: a plain join would
    // deadlock here.
    GuiBridge::WaitFor(&worker);
    EXPECT_TRUE(worker.isFinished());
    EXPECT_EQ(onGui, 3);
    EXPECT_TRUE(sawStep);
    EXPECT_FALSE(GuiBridge::InWorkerStep());
    EXPECT_EQ(caught, "failed on the GUI");
    // Four steps ran, three plain and one throwing, and each of them ends with WorkerStepsEnded,
    // the throwing one included.
    EXPECT_EQ(ended.count(), 4);
}

TEST(Application, AnExceptionIsShownAndEndsTheProgram)
{
    RecordingMessages messages;
    Application::ResetTerminated();
    Application::HandleException("Access violation");
    EXPECT_TRUE(Application::Terminated());
    EXPECT_EQ(messages.Texts(RecordingMessages::Kind::Error), std::vector<std::string>{"Access violation"});
    // Resetting on both sides keeps the terminated flag from leaking into other tests.
    Application::ResetTerminated();
}

} // namespace
