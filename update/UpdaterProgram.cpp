#include "update/UpdaterProgram.h"

#include "update/InstanceLock.h"
#include "update/Prompter.h"
#include "update/RuntimeFolder.h"
#include "update/TformUpdate.h"
#include "update/UpdaterSettings.h"
#include "update/VersionIni.h"

#include <QApplication>
#include <QDir>

namespace UpdaterProgram
{

namespace
{

// The program folder holds the main program and its updater's folder "update"; the main
// program may be pointed at another one, which the updater then follows.
QString ProgramFolder()
{
    const QByteArray home = qgetenv("VANTREL418_HOME");
    if (!home.isEmpty())
        return QFile::decodeName(home);
    QDir folder(QCoreApplication::applicationDirPath());
    folder.cdUp();
    return folder.path();
}

} // namespace

int Run(Prompter &prompter, FileChooser &fileChooser, InstallerLauncher &launcher)
{
    QString error;
    // A second updater would race the first for the main program's lock: it says so and ends.
    // Without a runtime folder the updater runs on; its probe of the main program reports that.
    std::optional<InstanceLock> updaterLock;
    if (const auto runtime = RuntimeFolder::Path(error))
    {
        updaterLock.emplace(*runtime, InstanceLock::UpdaterFileName);
        if (updaterLock->TryLock() == InstanceLock::Probe::HeldElsewhere)
        {
            prompter.Warn(QString::fromLatin1(AlreadyRunning));
            return 0;
        }
    }

    auto settings = UpdaterSettings::Load(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("update.ini")), error);
    if (!settings)
    {
        prompter.Warn(QStringLiteral("The updater's settings cannot be used.\n%1").arg(error));
        return 1;
    }
    settings->versionFile = QDir(ProgramFolder()).filePath(QLatin1String(VersionIni::FileName));

    TformUpdate formUpdate(*settings, prompter, fileChooser, launcher);
    formUpdate.show();
    return QApplication::exec();
}

} // namespace UpdaterProgram
