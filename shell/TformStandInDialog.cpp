/*
 * Shows a fixed-size modal placeholder dialog with the caption in bold over a fixed notice; Close
 * rejects it.
 */
#include "shell/TformStandInDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TformStandInDialog::TformStandInDialog(QWidget *owner, const QString &caption, QSize size)
    : QDialog(owner), notice(new QLabel(this)), buttonClose(new QPushButton("Close", this))
{
    setWindowTitle(caption);
    setFixedSize(size);
    // The caption is HTML-escaped, so any markup characters in it show as written.
    notice->setText("<p style='font-size:13pt'><b>" + caption.toHtmlEscaped() +
                    "</b></p><p>This dialog is not available in this version.</p>");
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    // Close takes the reject role and is wired to reject, as Escape is.
    buttons->addButton(buttonClose, QDialogButtonBox::RejectRole);
    connect(buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(notice, 1);
    layout->addWidget(buttons);
}
