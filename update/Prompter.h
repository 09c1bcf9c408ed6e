#pragma once

#include <QString>

// The updater's message boxes: a Yes/No confirmation and a warning with OK. The program shows
// real boxes; tests answer from a script.
class Prompter
{
public:
    virtual ~Prompter() = default;
    // True for Yes.
    virtual bool Confirm(const QString &text) = 0;
    virtual void Warn(const QString &text) = 0;
};
