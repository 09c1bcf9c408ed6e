#pragma once

#include "update/Prompter.h"

#include <QList>
#include <QStringList>

// Answers the updater's confirmations from a script and records every box: "? text" for a
// confirmation, "! text" for a warning. With the script used up it answers No.
class ScriptedPrompter : public Prompter
{
public:
    explicit ScriptedPrompter(QList<bool> answers = {}) : answers(std::move(answers)) {}

    bool Confirm(const QString &text) override;
    void Warn(const QString &text) override;

    QList<bool> answers;
    QStringList shown;
};
