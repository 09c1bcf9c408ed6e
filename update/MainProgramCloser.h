#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class InstanceLock;
class QLocalSocket;

// Asks the running main program to close and waits until it has ended. The request goes to the
// main program's local socket "TformMainVantrel418" in the runtime folder: the line "CLOSE",
// answered "OK" (the program runs its normal close) or "BUSY" (it must not close now). The
// program has ended when the instance lock can be taken; the closer then holds it, so the
// main program cannot start again before the caller releases it. Everything runs on the
// caller's thread: the socket is polled by the event loop and the lock every 100 ms, so the
// window stays responsive while it waits.
class MainProgramCloser : public QObject
{
    Q_OBJECT

public:
    static constexpr char SocketName[] = "TformMainVantrel418";

    enum class Outcome
    {
        Closed,   // the main program has ended; the lock is held
        Busy,     // it answered BUSY: nothing was closed
        TimedOut, // it has not ended within the limit
    };
    Q_ENUM(Outcome)

    MainProgramCloser(InstanceLock &lock, const QString &runtimeFolder, int limitMs,
                      QObject *parent = nullptr);
    ~MainProgramCloser() override;

    // Starts the request and the wait; Finished follows once, unless Abort comes first.
    void Start();
    // Stops waiting; Finished does not follow.
    void Abort();

signals:
    void Finished(MainProgramCloser::Outcome outcome);

private:
    void Poll();
    void Connect();
    void ReadAnswer();
    void Finish(Outcome outcome);

    InstanceLock &lock;
    QString socketPath;
    int limitMs;
    QTimer pollTimer;
    QElapsedTimer elapsed;
    QLocalSocket *socket = nullptr;
    QByteArray answer;
    bool requestSent = false;
    bool running = false;
};
