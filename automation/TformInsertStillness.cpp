/*
 * Runs the modal "Insert Stillness" dialog, which turns a typed or stepped pause length into a
 * whole number of 25 ms steps and shows the trajectory length that would result. Every change
 * passes through ShowInsert, which clamps the count, keeps it in steps and writes it back to the
 * edit as mm:ss:mmm, and then through ShowLength, which refreshes the length label from the point
 * count stored at construction. showEvent resets the dialog on each showing. OK copies the steps
 * into result, and Cancel zeroes it, for the caller to read after the dialog closes.
 */
#include "automation/TformInsertStillness.h"

#include "automation/RecordedSequence.h"
#include "widgets/TSpeedButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

TformInsertStillness::TformInsertStillness(QWidget *owner, const RecordedSequence &sequence)
    : QDialog(owner), meInsert(new QLineEdit(this)), sbPlus(new TSpeedButton(this)), sbMinus(new TSpeedButton(this)),
      lLength(new QLabel("00:00.000", this)), Button1(new QPushButton("OK", this)),
      Button2(new QPushButton("Cancel", this)), pointCount(sequence.PointCount())
{
    setObjectName("formInsertStillness");
    setWindowTitle("Insert Stillness");
    setModal(true);
    setFixedSize(204, 104);

    auto *insert = new QLabel("Insert", this);
    insert->setGeometry(10, 10, 40, 20);
    meInsert->setObjectName("meInsert");
    meInsert->setInputMask("99:99:999;0");
    meInsert->setGeometry(54, 10, 80, 20);
    sbMinus->setObjectName("sbMinus");
    sbMinus->setText("-");
    sbMinus->setGeometry(140, 10, 22, 20);
    sbPlus->setObjectName("sbPlus");
    sbPlus->setText("+");
    sbPlus->setGeometry(166, 10, 22, 20);
    auto *length = new QLabel("Length", this);
    length->setGeometry(10, 40, 46, 20);
    lLength->setObjectName("lLength");
    lLength->setGeometry(60, 40, 120, 20);
    Button1->setObjectName("Button1");
    Button1->setGeometry(30, 72, 68, 24);
    Button1->setDefault(true);
    Button2->setObjectName("Button2");
    Button2->setGeometry(106, 72, 68, 24);

    connect(sbPlus, &QToolButton::clicked, this, &TformInsertStillness::sbPlusClick);
    connect(sbMinus, &QToolButton::clicked, this, &TformInsertStillness::sbMinusClick);
    connect(meInsert, &QLineEdit::textEdited, this, &TformInsertStillness::meInsertChange);
    connect(Button1, &QPushButton::clicked, this, &TformInsertStillness::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TformInsertStillness::Button2Click);
    // Fills the edit before the first showing. showEvent resets it again through FormShow.
    ShowInsert(0);
}

int TformInsertStillness::ReadInsert() const
{
    // Fields sit at positions 0, 3 and 6 of the masked text, and a field that does not parse
    // counts as 0.
    const QString text = meInsert->displayText();
    const auto field = [&](int from, int length)
    {
        bool ok = false;
        const int value = text.mid(from, length).toInt(&ok);
        return ok ? value : 0;
    };
    // Example: "01:02:013" gives 60000 + 2000 + 13 = 62013 ms.
    const long long ms = field(0, 2) * 60000LL + field(3, 2) * 1000LL + field(6, 3);
    // ms x 0.04 + 0.5, rounded down; in whole numbers, so that no step is lost to rounding.
    return static_cast<int>(std::min<long long>((ms * 4 + 50) / 100, MaxSteps));
}

void TformInsertStillness::ShowInsert(int value)
{
    // Every path to the step count passes here, so steps stays within 0..MaxSteps even after a
    // minus click at 0 or an over-long typed value.
    steps = std::clamp(value, 0, MaxSteps);
    const int ms = steps * 25;
    const int cursor = meInsert->cursorPosition();
    // Example: 2481 steps is 62025 ms and shows as "01:02:025". MaxSteps shows as "59:59:975".
    meInsert->setText(QStringLiteral("%1:%2:%3")
                          .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                          .arg(ms % 60000 / 1000, 2, 10, QLatin1Char('0'))
                          .arg(ms % 1000, 3, 10, QLatin1Char('0')));
    // setText moves the cursor to the end, so it is put back to let typing continue in the same
    // field.
    meInsert->setCursorPosition(cursor);
}

void TformInsertStillness::ShowLength()
{
    // The label uses the stored point count plus the chosen steps, less one. For example, 100
    // points and 4 steps pass 103 to FormatTicks.
    lLength->setText(QString::fromStdString(RecordedSequence::FormatTicks(pointCount + steps - 1, true)));
}

void TformInsertStillness::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TformInsertStillness::FormShow()
{
    // Clears the result of any earlier use, so a dialog that is shown again starts from zero.
    result = 0;
    ShowInsert(0);
    ShowLength();
}

void TformInsertStillness::sbPlusClick()
{
    ShowInsert(steps + 1);
    ShowLength();
}

void TformInsertStillness::sbMinusClick()
{
    ShowInsert(steps - 1);
    ShowLength();
}

void TformInsertStillness::meInsertChange()
{
    // textEdited fires only for the user's edits and not for setText, so rewriting the edit here
    // does not call this handler again.
    ShowInsert(ReadInsert());
    ShowLength();
}

void TformInsertStillness::Button1Click()
{
    result = steps;
    accept();
}

void TformInsertStillness::Button2Click()
{
    result = 0;
    reject();
}
