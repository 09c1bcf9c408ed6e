#pragma once

#include <QLineEdit>

enum TAlignment
{
    taLeftJustify = 0,
    taRightJustify = 1,
    taCenter = 2,
};

// A text box with a horizontal text alignment: the value boxes that knobs write into and the
// numeric entry fields of the windows.
class TQOREdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TQOREdit(QWidget *parent = nullptr);
    ~TQOREdit() override;

    TAlignment Alignment() const { return textAlignment; }
    void SetAlignment(TAlignment value);

private:
    TAlignment textAlignment = taLeftJustify;
};
