// The updater program with scripted boxes, for the program tests: $VANTREL418_TEST_ANSWERS lists
// the answers to its confirmations ("yes,no"); the save dialog is always cancelled. When it ends it
// prints every box it showed, one a line ("? " confirmation, "! " warning, line breaks as "\n").
#include "tests/update/ScriptedFileChooser.h"
#include "tests/update/ScriptedPrompter.h"
#include "update/DetachedInstallerLauncher.h"
#include "update/UpdaterProgram.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<bool> answers;
    for (const QByteArray &answer : qgetenv("VANTREL418_TEST_ANSWERS").split(','))
        answers.append(answer.trimmed() == "yes");
    ScriptedPrompter prompter(answers);
    ScriptedFileChooser fileChooser;
    DetachedInstallerLauncher launcher;
    const int code = UpdaterProgram::Run(prompter, fileChooser, launcher);
    for (QString box : prompter.shown)
        std::printf("%s\n", qPrintable(box.replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    return code;
}
