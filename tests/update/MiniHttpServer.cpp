/*
 * Serves canned HTTP answers on a loopback port for tests. Accept wires each new socket to
 * ReadRequest, which gathers bytes in a dynamic property until the header ends and then records
 * the path. Answer then looks the path up and writes a status line, headers and a body. The body
 * may be cut short, held back, or sent in timed pieces. All of this runs on the event loop of the
 * server's thread.
 */
#include "tests/update/MiniHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

MiniHttpServer::MiniHttpServer()
{
    // Port 0 lets the system pick a free port, which Server reads back.
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, &MiniHttpServer::Accept);
}

QString MiniHttpServer::Server() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

QString MiniHttpServer::ClosedServer()
{
    QTcpServer closed;
    // Listening on port 0 and then closing gives a port that was free a moment ago and now has no
    // listener.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void MiniHttpServer::Serve(const QString &path, const MiniHttpResponse &response)
{
    responses.insert(path, response);
}

void MiniHttpServer::Accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection())
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
    }
}

void MiniHttpServer::ReadRequest(QTcpSocket *socket)
{
    // Only the first request on a connection is answered; anything sent after it is ignored.
    if (socket->property("answered").toBool())
        return;
    // Partial headers build up across readyRead calls in the socket's "head" property.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);
    // A request line such as "GET /a HTTP/1.1" splits on spaces, and the path is the second part.
    // A line with no space gives an empty path, which gets 404 unless an empty path was served.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    requests.append(path);
    emit RequestReceived(path);
    Answer(socket, path);
}

void MiniHttpServer::Answer(QTcpSocket *socket, const QString &path)
{
    MiniHttpResponse response;
    if (responses.contains(path))
        response = responses.value(path);
    else
        response.status = 404;
    // A held response writes nothing, not even headers, so the client waits until it gives up.
    if (response.hold)
        return;

    QByteArray head = QStringLiteral("HTTP/1.1 %1 %2\r\n")
                          .arg(response.status)
                          .arg(response.status == 200 ? QStringLiteral("OK") : QStringLiteral("Failed"))
                          .toLatin1();
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    if (response.sendLength)
        head += "Content-Length: " +
                QByteArray::number(response.announcedLength >= 0 ? response.announcedLength
                                                                 : response.body.size()) +
                "\r\n";
    head += "\r\n";
    socket->write(head);

    // closeAfter wins over holdAfter when both are set. For example, a 5000-byte body with
    // closeAfter 1000 sends 1000 bytes and disconnects.
    const qsizetype stop = response.closeAfter >= 0 ? response.closeAfter : response.holdAfter;
    const QByteArray body = stop >= 0 ? response.body.left(stop) : response.body;
    // Whether the connection is held depends only on holdAfter, whatever closeAfter is.
    const bool hold = response.holdAfter >= 0;
    if (response.chunkSize <= 0)
    {
        socket->write(body);
        emit BodySent(path, body.size());
        if (!hold)
            socket->disconnectFromHost();
        return;
    }
    // The timer's parent is the socket, so deleting the socket on disconnect also deletes the
    // timer.
    auto *timer = new QTimer(socket);
    // The count of bytes sent lives in a shared object so the by-value lambda can advance it
    // across timeouts.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket,
            [this, socket, timer, body, sent, path, response, hold]
            {
                const QByteArray piece = body.mid(*sent, response.chunkSize);
                socket->write(piece);
                *sent += piece.size();
                emit BodySent(path, *sent);
                // An empty body stops at the first tick, after BodySent reports 0.
                if (*sent >= body.size())
                {
                    timer->stop();
                    if (!hold)
                        socket->disconnectFromHost();
                }
            });
    // An interval of 0 fires on every pass of the event loop.
    timer->start(response.chunkIntervalMs);
}
