#pragma once

#include <QString>

// The save dialog of "Save installer". The program shows a real dialog; tests answer from a
// script.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The path the operator chose for a file proposed as proposedName; empty when cancelled.
    virtual QString ChooseSaveFile(const QString &proposedName) = 0;
};
