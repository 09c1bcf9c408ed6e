/*
 * Records each box with a "? " or "! " prefix; Confirm takes the scripted answers in order and
 * answers No once they run out.
 */
#include "tests/update/ScriptedPrompter.h"

bool ScriptedPrompter::Confirm(const QString &text)
{
    shown.append(QStringLiteral("? ") + text);
    return !answers.isEmpty() && answers.takeFirst();
}

void ScriptedPrompter::Warn(const QString &text)
{
    shown.append(QStringLiteral("! ") + text);
}
