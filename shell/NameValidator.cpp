/*
 * Refuses any text holding a control character and accepts all other text.
 */
#include "shell/NameValidator.h"

#include "shell/XmlElement.h"

QValidator::State NameValidator::validate(QString &input, int &) const
{
    return XmlElement::HasControlCharacter(input.toStdString()) ? Invalid : Acceptable;
}
