#pragma once

class FileChooser;
class InstallerLauncher;
class Prompter;

// The updater program once its QApplication exists: reads "update.ini" beside the executable,
// takes the installed version from "version.ini" in the program folder (the updater's parent
// folder, or $VANTREL418_HOME), shows the window and runs until it is closed. Returns the exit
// code: 1 when the settings cannot be used (the operator is told). While it runs it holds the
// updater's lock in the runtime folder: a second updater says AlreadyRunning and ends.
namespace UpdaterProgram
{
inline constexpr char AlreadyRunning[] = "The updater is already running.";

int Run(Prompter &prompter, FileChooser &fileChooser, InstallerLauncher &launcher);
}
