// The updater: finds a newer installer on the update server, downloads and checks it, closes the
// running main program and starts the installer.
#include "update/DetachedInstallerLauncher.h"
#include "update/MessageBoxPrompter.h"
#include "update/SaveDialogFileChooser.h"
#include "update/UpdaterProgram.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("update"));
    MessageBoxPrompter prompter;
    SaveDialogFileChooser fileChooser;
    DetachedInstallerLauncher launcher;
    return UpdaterProgram::Run(prompter, fileChooser, launcher);
}
