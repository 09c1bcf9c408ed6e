#pragma once

#include <QString>
#include <QStringList>

// Starts the installer: the program itself with its arguments, never through a shell. The
// program starts it detached; tests record what would run.
class InstallerLauncher
{
public:
    virtual ~InstallerLauncher() = default;
    // True when the program has started; false and a reason when it could not be started.
    virtual bool Launch(const QString &program, const QStringList &arguments, QString &error) = 0;
};
