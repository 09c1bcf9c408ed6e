#pragma once

#include "update/FileChooser.h"

#include <QStringList>

// Answers the save dialog with a fixed path (empty: cancelled) and records what it proposed.
class ScriptedFileChooser : public FileChooser
{
public:
    QString ChooseSaveFile(const QString &proposedName) override
    {
        proposed.append(proposedName);
        return path;
    }

    QString path;
    QStringList proposed;
};
