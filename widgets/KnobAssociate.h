#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QLineEdit;

// The read-out edit of a knob: the knob writes its value into it, and Enter typed in the edit
// hands the number back to the knob (text that is not a number is not handed on; an exception
// thrown while the knob takes it is swallowed), after which the knob rewrites the edit from its
// own value in every case. The edit is not owned; an edit that is destroyed is simply forgotten.
class KnobAssociate : public QObject
{
    Q_OBJECT
public:
    KnobAssociate(std::function<void(double)> takeValue, std::function<void()> rewrite, QObject *parent);

    QLineEdit *Edit() const { return edit; }
    // Stores the edit; false when it was already the one held. Enter is handled only after Bind.
    bool Set(QLineEdit *newEdit);
    // Takes Enter from the edit held now (and no longer from one bound before).
    void Bind();

    void SetText(const QString &text);
    void SetEnabled(bool enabled);
    // The edit's text as a number in the current locale; none when it is not one.
    std::optional<double> Number() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter: the number to the knob, then the knob's own value back into the edit.
    void ReadAssociate();

    QPointer<QLineEdit> edit;
    // The edit whose Enter is taken; held as a QObject because its events are still filtered
    // while it is being destroyed.
    QPointer<QObject> bound;
    std::function<void(double)> takeValue;
    std::function<void()> rewrite;
};
