#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// Listens for close requests from other programs of the same user (the updater): a client
// connects to the local socket "TformMainVantrel418" in the runtime folder and writes the line
// "CLOSE". The server answers "OK" and emits CloseRequested, or answers "BUSY" while the program
// must not close. Connections from other users are refused; any other line closes the
// connection without an answer.
class CloseRequestServer : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *SocketName = "TformMainVantrel418";

    // The socket path of the program: TformMainVantrel418 in the runtime folder.
    static QString DefaultPath();

    explicit CloseRequestServer(QObject *parent = nullptr);
    ~CloseRequestServer() override;

    // Starts listening on `path`. A file left there by an earlier run is removed first: only the
    // holder of the single-instance lock calls this. Returns false when listening fails.
    bool Listen(const QString &path);
    QString Path() const;

    // While `busy` returns true, CLOSE is answered with BUSY.
    void SetBusyCheck(std::function<bool()> busy);

signals:
    void CloseRequested();

private:
    void AcceptConnections();
    void ReadRequest(QLocalSocket *socket);

    QLocalServer *server;
    std::function<bool()> busyCheck;
};
