/*
 * Records an installer start in place of running it. A second lock object probes the runtime
 * folder at that moment, so lockHeld reflects the state at launch time.
 */
#include "tests/update/RecordingLauncher.h"

#include "update/InstanceLock.h"

#include <QFile>

bool RecordingLauncher::Launch(const QString &program, const QStringList &arguments, QString &error)
{
    if (!failure.isEmpty())
    {
        error = failure;
        return false;
    }
    Start start;
    start.program = program;
    start.arguments = arguments;
    if (QFile file(program); file.open(QIODevice::ReadOnly))
        start.bytes = file.readAll();
    InstanceLock probe(runtimeFolder);
    start.lockHeld = probe.TryLock() == InstanceLock::Probe::HeldElsewhere;
    start.mainProgramEnded = mainProgramEnded();
    started = start;
    return true;
}
