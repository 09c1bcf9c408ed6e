#pragma once

#include "update/FileChooser.h"

// FileChooser with the modal save dialog over the active window, starting in the home folder.
class SaveDialogFileChooser : public FileChooser
{
public:
    QString ChooseSaveFile(const QString &proposedName) override;
};
