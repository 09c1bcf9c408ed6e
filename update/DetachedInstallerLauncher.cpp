/*
 * Starts the installer detached through QProcess, in the installer's own folder with stdin from
 * the null device; when it cannot start, QProcess's error text is returned.
 */
#include "update/DetachedInstallerLauncher.h"

#include <QFileInfo>
#include <QProcess>

bool DetachedInstallerLauncher::Launch(const QString &program, const QStringList &arguments, QString &error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    error = process.errorString();
    return false;
}
