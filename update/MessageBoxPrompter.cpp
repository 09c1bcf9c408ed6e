/*
 * Shows the updater's questions and warnings as modal message boxes titled "Vantrel 418 update"
 * over the active window; Confirm preselects Yes and is true only for Yes.
 */
#include "update/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace
{
const QString Title = QStringLiteral("Vantrel 418 update");
}

bool MessageBoxPrompter::Confirm(const QString &text)
{
    return QMessageBox::question(QApplication::activeWindow(), Title, text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void MessageBoxPrompter::Warn(const QString &text)
{
    QMessageBox::warning(QApplication::activeWindow(), Title, text);
}
