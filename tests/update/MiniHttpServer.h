#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// How the server answers one path.
struct MiniHttpResponse
{
    int status = 200;
    QByteArray body;
    // Content-Length is sent; without it the end of the connection ends the body.
    bool sendLength = true;
    // > 0: the body trickles in pieces of this size, chunkIntervalMs apart.
    qsizetype chunkSize = 0;
    int chunkIntervalMs = 0;
    // >= 0: the connection is closed after this many bytes of the body.
    qsizetype closeAfter = -1;
    // >= 0: after this many bytes of the body nothing more is sent, and the connection stays open.
    qsizetype holdAfter = -1;
    // >= 0: the Content-Length sent in place of the body's size.
    qint64 announcedLength = -1;
    // Never answer.
    bool hold = false;
};

// A small HTTP server on 127.0.0.1 (an ephemeral port) for the updater's tests: answers GET
// requests from a table of paths, fails on demand, and records what it was asked. Unknown paths
// get 404. It runs on the test's event loop.
class MiniHttpServer : public QObject
{
    Q_OBJECT

public:
    MiniHttpServer();

    // "http://127.0.0.1:<port>"
    QString Server() const;
    void Serve(const QString &path, const MiniHttpResponse &response);
    // The paths of the requests so far, in order.
    QStringList Requests() const { return requests; }

    // A server address on which nothing listens.
    static QString ClosedServer();

signals:
    void RequestReceived(const QString &path);
    void BodySent(const QString &path, qint64 bytes);

private:
    void Accept();
    void ReadRequest(QTcpSocket *socket);
    void Answer(QTcpSocket *socket, const QString &path);

    QTcpServer server;
    QHash<QString, MiniHttpResponse> responses;
    QStringList requests;
};
