/*
 * Opens the standard save dialog over the active window, at the proposed name in the home folder;
 * cancelling gives an empty string.
 */
#include "update/SaveDialogFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

QString SaveDialogFileChooser::ChooseSaveFile(const QString &proposedName)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                        QDir::home().filePath(proposedName));
}
