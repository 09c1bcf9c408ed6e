#pragma once

#include "update/Prompter.h"

// Prompter with modal message boxes over the active window.
class MessageBoxPrompter : public Prompter
{
public:
    bool Confirm(const QString &text) override;
    void Warn(const QString &text) override;
};
