#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordedSequence;

// The modal dialog "Insert Stillness": how long a pause to insert at the trajectory editor's
// cursor, in minutes, seconds and milliseconds, whole 25 ms steps up to 143999 (59:59.975), with
// the length the trajectory will have after it. It does not change the trajectory; the editor
// reads InsertCount after it closed.
class TformInsertStillness : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxSteps = 143999;

    // Keeps the trajectory's point count, read now.
    TformInsertStillness(QWidget *owner, const RecordedSequence &sequence);

    // The steps chosen when closed with OK; 0 otherwise.
    int InsertCount() const { return result; }
    int Steps() const { return steps; }

    // mm:ss:mmm of the edit to steps: nearest whole step, at most MaxSteps.
    int ReadInsert() const;
    void ShowInsert(int value);
    void ShowLength();

    void FormShow();
    void sbPlusClick();
    void sbMinusClick();
    void meInsertChange();
    void Button1Click();
    void Button2Click();

    QLineEdit *meInsert;
    QToolButton *sbPlus;
    QToolButton *sbMinus;
    QLabel *lLength;
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int pointCount;
    int steps = 0;
    int result = 0;
};
