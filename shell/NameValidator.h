#pragma once

#include <QValidator>

// The validator of a line edit where the operator types a name that is stored (a preset, a
// loudspeaker system): text with a control character, as a paste may bring, is refused whole.
class NameValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override;
};
