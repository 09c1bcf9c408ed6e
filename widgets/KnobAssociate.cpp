/*
 * Ties a knob to an optional QLineEdit through two callbacks: takeValue receives a parsed number,
 * and rewrite puts the knob's value back as text. Set only stores the edit and Bind moves the
 * event filter to it, so Set must come before Bind. The edit is held through QPointer, so each
 * method checks it first and does nothing once it is gone.
 */
#include "widgets/KnobAssociate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

KnobAssociate::KnobAssociate(std::function<void(double)> takeValue, std::function<void()> rewrite,
                             QObject *parent)
    : QObject(parent), takeValue(std::move(takeValue)), rewrite(std::move(rewrite))
{
}

void KnobAssociate::ReadAssociate()
{
    if (!edit)
        return;
    try
    {
        // Text that does not parse and exceptions from takeValue are both dropped, and rewrite
        // still runs, so the edit shows the knob's value after any Enter.
        if (const auto number = Number(); number && takeValue)
            takeValue(*number);
    }
    catch (...)
    {
    }
    if (rewrite)
        rewrite();
}

bool KnobAssociate::Set(QLineEdit *newEdit)
{
    if (edit == newEdit)
        return false;
    edit = newEdit;
    return true;
}

void KnobAssociate::Bind()
{
    QObject *target = edit.data();
    if (bound == target)
        return;
    // The filter is removed from the previous edit first, so Enter there no longer reaches the
    // knob.
    if (bound)
        bound->removeEventFilter(this);
    bound = target;
    if (bound)
        bound->installEventFilter(this);
}

void KnobAssociate::SetText(const QString &text)
{
    if (edit)
        edit->setText(text);
}

void KnobAssociate::SetEnabled(bool enabled)
{
    if (edit)
        edit->setEnabled(enabled);
}

std::optional<double> KnobAssociate::Number() const
{
    if (!edit)
        return std::nullopt;
    bool ok = false;
    // The text is trimmed and parsed in the current locale, so with a comma decimal point "1,5"
    // gives 1.5.
    const double value = QLocale().toDouble(edit->text().trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool KnobAssociate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == bound.data())
    {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            ReadAssociate();
            // Returning true consumes Enter, so the edit does not handle it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
