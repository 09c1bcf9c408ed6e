#pragma once

#include "update/InstanceLock.h"

#include <QLocalServer>
#include <QObject>

// Stands in for the main program's side of the close contract: it holds the instance lock in the
// runtime folder and listens on the socket "TformMainVantrel418" there. To the line "CLOSE" it
// answers "OK" and ends a moment later (as if saving its settings), answers "BUSY" and stays, or
// answers "OK" and never ends. Ending releases the lock, as the end of the process would.
class FakeMainProgram : public QObject
{
    Q_OBJECT

public:
    enum class Mode
    {
        Closes,
        Busy,
        Hangs,
    };

    FakeMainProgram(const QString &runtimeFolder, Mode mode, int closeDelayMs = 300);

    // Takes the lock and listens; false when either fails (the lock is taken already).
    bool Start();
    bool CloseRequested() const { return closeRequested; }
    bool HasEnded() const { return ended; }

signals:
    void Ended();

private:
    void Accept();
    void End();

    QString runtimeFolder;
    Mode mode;
    int closeDelayMs;
    InstanceLock lock;
    QLocalServer server;
    bool closeRequested = false;
    bool ended = false;
};
