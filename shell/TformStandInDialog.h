#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Stand-in base of the modal dialogs whose own work has not landed yet: the dialog's caption and
// size with a short notice and a Close button.
class TformStandInDialog : public QDialog
{
    Q_OBJECT

public:
    TformStandInDialog(QWidget *owner, const QString &caption, QSize size);

protected:
    QLabel *notice;
    QPushButton *buttonClose;
};
