#pragma once

#include "update/InstallerLauncher.h"

// Starts the installer as a process of its own that outlives the updater, in the installer's
// folder.
class DetachedInstallerLauncher : public InstallerLauncher
{
public:
    bool Launch(const QString &program, const QStringList &arguments, QString &error) override;
};
