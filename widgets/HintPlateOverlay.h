#pragma once

#include <QString>
#include <QWidget>

class QTimer;

// The value hint of a control too narrow to hold it: the same plate as DrawHintPlate, on a small
// widget of the control's parent laid over the control's top-left corner (kept inside the parent)
// and above its siblings. It lets the mouse through to the controls under it and goes away a
// moment after the last value it was given.
class HintPlateOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit HintPlateOverlay(QWidget *control);

    static constexpr int ShowTime = 1000; // ms after the last ShowText

    // Shows the text over the control (again), or hides the plate for an empty text.
    void ShowText(const QString &text);
    const QString &Text() const { return text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *control;
    QString text;
    QTimer *hideTimer;
};
