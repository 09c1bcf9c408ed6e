#pragma once

#include "update/InstallerLauncher.h"

#include <QByteArray>
#include <functional>
#include <optional>

// Records the installer start instead of starting it: the program, its arguments, the bytes of the
// file at that moment, whether the instance lock in the runtime folder was held then, and whether
// the main program had ended. Can be told to fail.
class RecordingLauncher : public InstallerLauncher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QByteArray bytes;
        bool lockHeld = false;
        bool mainProgramEnded = false;
    };

    explicit RecordingLauncher(QString runtimeFolder) : runtimeFolder(std::move(runtimeFolder)) {}

    bool Launch(const QString &program, const QStringList &arguments, QString &error) override;

    QString runtimeFolder;
    QString failure; // not empty: the start fails with this reason
    std::function<bool()> mainProgramEnded = [] { return true; };
    std::optional<Start> started;
};
