/*
 * Shows the operator's messages as modal message boxes over the active window, kept on top. Every
 * kind of message goes through one helper that widens the box so the whole title fits. The helper
 * returns the button that was pressed.
 */
#include "platform/DialogMessages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace
{

const QString Title = QStringLiteral("Vantrel 418");
// What a title bar takes besides the caption: the window menu and the three buttons, with room.
constexpr int CaptionAllowance = 160;

QMessageBox::StandardButton Show(QMessageBox::Icon icon, const std::string &text,
                                 QMessageBox::StandardButtons buttons)
{
    // With no active window the box has no parent and opens as a top-level window.
    QMessageBox box(icon, Title, QString::fromStdString(text), buttons, QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Wide enough for the caption beside the window manager's buttons, also for a short text.
    QFont captionFont = box.font();
    captionFont.setBold(true);
    const int captionWidth = QFontMetrics(captionFont).horizontalAdvance(Title) + CaptionAllowance;
    // The spacer is added as a new row spanning every column, so the grid is never narrower than
    // the caption. A layout that is not a grid is left as it is.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    // exec() returns the StandardButton of the button that was pressed.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void DialogMessages::Error(const std::string &text)
{
    Show(QMessageBox::Critical, text, QMessageBox::Ok);
}

void DialogMessages::Warning(const std::string &text)
{
    Show(QMessageBox::Warning, text, QMessageBox::Ok);
}

void DialogMessages::Information(const std::string &text)
{
    Show(QMessageBox::Information, text, QMessageBox::Ok);
}

bool DialogMessages::Confirm(const std::string &text)
{
    return Show(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

OperatorMessages::Answer DialogMessages::AskYesNoCancel(const std::string &text)
{
    switch (Show(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel))
    {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel, and any other way the box is closed, answers Cancel.
    default:
        return Answer::Cancel;
    }
}

bool DialogMessages::AskYesCancel(const std::string &text)
{
    return Show(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}
