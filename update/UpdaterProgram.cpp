#include "update/UpdaterProgram.h"

#include "update/Prompter.h"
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
