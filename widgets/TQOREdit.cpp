/*
 * Converts the stored TAlignment to a Qt horizontal alignment, always vertically centred, and
 * skips the change when the value is unchanged.
 */
#include "widgets/TQOREdit.h"

TQOREdit::TQOREdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

TQOREdit::~TQOREdit() = default;

void TQOREdit::SetAlignment(TAlignment value)
{
    if (value == textAlignment)
        return;
    textAlignment = value;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (value == taRightJustify)
        horizontal = Qt::AlignRight;
    else if (value == taCenter)
        horizontal = Qt::AlignHCenter;
    setAlignment(horizontal | Qt::AlignVCenter);
}
