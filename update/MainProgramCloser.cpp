#include "update/MainProgramCloser.h"

#include "update/InstanceLock.h"

#include <QLocalSocket>

namespace
{
constexpr int PollIntervalMs = 100;
constexpr qsizetype MaxAnswer = 64;
} // namespace

MainProgramCloser::MainProgramCloser(InstanceLock &lock, const QString &runtimeFolder, int limitMs,
                                     QObject *parent)
    : QObject(parent), lock(lock), socketPath(runtimeFolder + QLatin1Char('/') + QLatin1String(SocketName)),
      limitMs(limitMs)
{
    pollTimer.setInterval(PollIntervalMs);
    connect(&pollTimer, &QTimer::timeout, this, &MainProgramCloser::Poll);
}

MainProgramCloser::~MainProgramCloser()
{
    Abort();
}

void MainProgramCloser::Start()
{
    running = true;
    requestSent = false;
    answer.clear();
    elapsed.start();
    pollTimer.start();
    Poll();
}

void MainProgramCloser::Abort()
{
    running = false;
    pollTimer.stop();
    if (socket != nullptr)
    {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
}

void MainProgramCloser::Poll()
{
    if (!running)
        return;
    // The lock also tells an end that came without our request (the operator closed the
    // program meanwhile) or after a request that got no answer.
    if (lock.TryLock() == InstanceLock::Probe::Taken)
    {
        Finish(Outcome::Closed);
        return;
    }
    if (elapsed.elapsed() >= limitMs)
    {
        Finish(Outcome::TimedOut);
        return;
    }
    // Until the request is delivered, try again on every poll: the program may still be
    // starting and not listen yet.
    if (!requestSent && socket == nullptr)
        Connect();
}

void MainProgramCloser::Connect()
{
    socket = new QLocalSocket(this);
    connect(socket, &QLocalSocket::connected, this,
            [this]
            {
                socket->write("CLOSE\n");
                requestSent = true;
            });
    connect(socket, &QLocalSocket::readyRead, this, &MainProgramCloser::ReadAnswer);
    connect(socket, &QLocalSocket::errorOccurred, this,
            [this](QLocalSocket::LocalSocketError error)
            {
                if (error == QLocalSocket::PeerClosedError)
                {
                    ReadAnswer();
                    return;
                }
                if (socket != nullptr)
                {
                    socket->disconnect(this);
                    socket->deleteLater();
                    socket = nullptr;
                }
            });
    socket->connectToServer(socketPath);
}

void MainProgramCloser::ReadAnswer()
{
    if (socket == nullptr)
        return;
    answer += socket->readAll();
    const qsizetype newline = answer.indexOf('\n');
    const bool ended = socket->state() != QLocalSocket::ConnectedState;
    if (newline < 0 && !ended && answer.size() < MaxAnswer)
        return;
    const QByteArray line = (newline < 0 ? answer : answer.left(newline)).trimmed();
    // OK: wait for the end. BUSY: stop. Anything else is not an answer of the main program;
    // keep waiting for the lock until the limit.
    if (line == "BUSY")
        Finish(Outcome::Busy);
}

void MainProgramCloser::Finish(Outcome outcome)
{
    Abort();
    emit Finished(outcome);
}
