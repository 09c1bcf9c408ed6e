/*
 * Plays the main program's side of the close request in tests. Start takes the instance lock in
 * the runtime folder, then listens on the closer's socket there. Each accepted socket gets its own
 * read handler, and a "CLOSE" line sets closeRequested and gets an answer chosen by the mode. In
 * Closes mode, End runs closeDelayMs later: it stops the server, releases the lock, and only then
 * emits Ended.
 */
#include "tests/update/FakeMainProgram.h"

#include "update/MainProgramCloser.h"

#include <QLocalSocket>
#include <QTimer>

FakeMainProgram::FakeMainProgram(const QString &runtimeFolder, Mode mode, int closeDelayMs)
    : runtimeFolder(runtimeFolder), mode(mode), closeDelayMs(closeDelayMs), lock(runtimeFolder)
{
    connect(&server, &QLocalServer::newConnection, this, &FakeMainProgram::Accept);
}

bool FakeMainProgram::Start()
{
    // Anything but Taken, whether HeldElsewhere or a failure, leaves the fake without a socket, so
    // Start reports false.
    if (lock.TryLock() != InstanceLock::Probe::Taken)
        return false;
    // Holding the lock, a socket file left by an earlier run can only be stale.
    const QString path = runtimeFolder + QLatin1Char('/') + QLatin1String(MainProgramCloser::SocketName);
    QLocalServer::removeServer(path);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return server.listen(path);
}

void FakeMainProgram::Accept()
{
    while (QLocalSocket *socket = server.nextPendingConnection())
    {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket]
                {
                    if (!socket->canReadLine())
                        return;
                    if (socket->readLine().trimmed() != "CLOSE")
                        return;
                    closeRequested = true;
                    // Hangs answers "OK" just like Closes but schedules no End, so its lock stays
                    // held.
                    socket->write(mode == Mode::Busy ? "BUSY\n" : "OK\n");
                    socket->flush();
                    if (mode == Mode::Closes)
                        QTimer::singleShot(closeDelayMs, this, &FakeMainProgram::End);
                });
    }
}

void FakeMainProgram::End()
{
    server.close();
    lock.Release();
    ended = true;
    emit Ended();
}
