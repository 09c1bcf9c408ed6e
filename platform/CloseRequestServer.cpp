/*
 * Accepts close requests on a local socket restricted to the user. Each new connection from the
 * same user gets a five-second limit and is read until one line arrives. A "CLOSE" line is
 * answered BUSY or OK by asking the busy check, and OK is followed by CloseRequested. Every socket
 * frees itself once it disconnects.
 */
#include "platform/CloseRequestServer.h"

#include "platform/RuntimeFolder.h"
#include "update/MainProgramCloser.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The updater's closer connects to this name.
static_assert(std::string_view(CloseRequestServer::SocketName) == MainProgramCloser::SocketName);

// A client has this long to send its line; the longest line read.
constexpr int RequestTimeoutMs = 5000;
constexpr qint64 MaxLineLength = 64;

bool PeerIsThisUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // socketDescriptor() is -1 when the socket has no descriptor, which also counts as a foreign
    // peer.
    const auto descriptor = static_cast<int>(socket->socketDescriptor());
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    // SO_PEERCRED gives the credentials of the process that connected, so only a client running as
    // the same uid passes.
    return credentials.uid == getuid();
}

} // namespace

QString CloseRequestServer::DefaultPath()
{
    return QString::fromStdString(RuntimeFolder::File(SocketName).string());
}

CloseRequestServer::CloseRequestServer(QObject *parent) : QObject(parent), server(new QLocalServer(this))
{
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &CloseRequestServer::AcceptConnections);
}

CloseRequestServer::~CloseRequestServer()
{
    server->close();
}

bool CloseRequestServer::Listen(const QString &path)
{
    // A socket file left by an earlier run would make listen fail, so it is removed first.
    QLocalServer::removeServer(path);
    return server->listen(path);
}

QString CloseRequestServer::Path() const
{
    return server->fullServerName();
}

void CloseRequestServer::SetBusyCheck(std::function<bool()> busy)
{
    busyCheck = std::move(busy);
}

void CloseRequestServer::AcceptConnections()
{
    while (QLocalSocket *socket = server->nextPendingConnection())
    {
        // Every accepted socket is freed once it disconnects, whichever path below ends it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket))
        {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The timer has the socket as its context, so the lambda never runs on a socket that is
        // already deleted.
        QTimer::singleShot(RequestTimeoutMs, socket,
                           [socket]
                           {
                               socket->abort();
                               socket->deleteLater();
                           });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
        // Data that arrived before readyRead was connected would otherwise wait for the next
        // readyRead.
        if (socket->bytesAvailable() > 0)
            ReadRequest(socket);
    }
}

void CloseRequestServer::ReadRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine())
    {
        // Without a full line the socket waits for more data, unless over 64 bytes have piled up
        // with no newline.
        if (socket->bytesAvailable() > MaxLineLength)
            socket->abort();
        return;
    }
    // trimmed() drops the newline and surrounding spaces, so "CLOSE\r\n" also matches.
    const QByteArray line = socket->readLine(MaxLineLength + 1).trimmed();
    if (line != "CLOSE")
    {
        socket->disconnectFromServer();
        return;
    }
    // With no busy check set, a CLOSE is always answered OK.
    const bool busy = busyCheck && busyCheck();
    socket->write(busy ? "BUSY\n" : "OK\n");
    socket->flush();
    socket->disconnectFromServer();
    // The answer is written and flushed before the signal, so the client sees OK even if the
    // program then starts closing.
    if (!busy)
        emit CloseRequested();
}
