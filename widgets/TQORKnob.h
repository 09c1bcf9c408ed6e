#pragma once

#include "widgets/KnobScale.h"
#include "widgets/SkinRole.h"
#include "widgets/WheelStepAccumulator.h"

#include <QImage>
#include <QWidget>

class KnobAssociate;
class QLineEdit;

// The skinned rotary knob: an integer Position in [Min, Max] shown by a pointer on a circular
// scale (angles in tenths of a degree, counter-clockwise from straight down), mapped to a value
// by ValueMode. Turned by an absolute-angle drag with the left button (only while Active), the
// wheel, the Up and Down keys, or a value typed into the associated edit followed by Enter.
//
// Windows built in code set the properties in the order of the list below and then call
// Loaded(). The knob also lays itself out again whenever it is resized.
//
// Setters given an impossible argument leave the knob unchanged: SetValue returns false for a
// value it cannot map, the angle, border and step setters ignore values out of their range.
// Exceptions thrown by handlers of OnChange, OnChanged, OnMouseDown and OnMouseUp reach the caller.
class TQORKnob : public QWidget
{
    Q_OBJECT
public:
    explicit TQORKnob(QWidget *parent = nullptr);
    ~TQORKnob() override;

    int Min() const { return scale.Min; }
    void SetMin(int value);
    int Max() const { return scale.Max; }
    void SetMax(int value);
    int Position() const { return position; }
    // Clamps to [Min, Max], repaints, writes the edit and fires OnChange then OnChanged; does
    // nothing when `value` equals Position and is not 0.
    void SetPosition(int value);

    const QImage &GetKnobBitmap() const { return knobBitmap.Owned(); }
    void SetKnobBitmap(const QImage &image);
    const QImage &GetPointerBitmap() const { return pointerBitmap.Owned(); }
    void SetPointerBitmap(const QImage &image);

    int MinAngle() const { return minAngle; }
    void SetMinAngle(int value);
    int MaxAngle() const { return maxAngle; }
    void SetMaxAngle(int value);
    int DeltaAngle() const { return deltaAngle; }
    void SetDeltaAngle(int value);
    int Angle() const { return angle; }
    // Moves the pointer to the angle (clamped to the scale) and the position with it; fires
    // OnChange when the position changes, never OnChanged.
    void SetAngle(int value);
    int BorderWidth() const { return borderWidth; }
    void SetBorderWidth(int value);
    int WheelStep() const { return wheelStep; }
    void SetWheelStep(int value);
    QLineEdit *Associate() const;
    void SetAssociate(QLineEdit *edit);
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }

    TValueMode ValueMode() const { return scale.ValueMode; }
    void SetValueMode(TValueMode value);
    float ValueBase() const { return scale.ValueBase; }
    void SetValueBase(float value);
    float ValueExponentMin() const { return scale.ValueExponentMin; }
    void SetValueExponentMin(float value);
    float ValueExponentMax() const { return scale.ValueExponentMax; }
    void SetValueExponentMax(float value);
    int ValuePrecision() const { return valuePrecision; }
    void SetValuePrecision(int value);
    float ValueMin() const { return scale.ValueMin; }
    void SetValueMin(float value);
    float ValueMax() const { return scale.ValueMax; }
    void SetValueMax(float value);
    bool Active() const { return active; }
    // While false the mouse cannot turn the knob and the associated edit is disabled; the wheel,
    // the keys and the setters work as ever.
    void SetActive(bool value);

    // The value of Position by ValueMode (0 when the exponential power fails).
    float GetValue() const;
    // Moves the knob to the position of the value; false, and nothing changed, when the value
    // cannot be mapped (in vmExponential a value of 0 or below).
    bool SetValue(float value);
    // Writes the value into the associated edit.
    void UpdateAssociate();

    // The layout step after the properties are set; also binds Enter of the associated edit.
    void Loaded();

    // Where the pointer point and the face stand now (for the windows' own drawing and tests).
    QPoint PointerPoint() const { return pointerPoint; }
    int PointerRadius() const { return radius; }

signals:
    void OnChange(TQORKnob *Sender);
    void OnChanged(TQORKnob *Sender);
    void OnMouseDown(TQORKnob *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseUp(TQORKnob *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RefreshParameters();
    void SolveAngle();
    void SolvePosition();
    void SolvePointerPosition();
    void KnobBitmapOnChange();
    void PointerBitmapOnChange();
    void MouseMove(Qt::MouseButtons buttons, int x, int y);

    static QImage DrawDefaultKnob();
    static QImage DrawDefaultPointer();

    SkinRole knobBitmap;
    SkinRole pointerBitmap;
    QImage pointerFrames[2]; // left (focused) and right frame, keyed
    KnobValueScale scale;
    int position = 0;
    int minAngle = 3150;
    int maxAngle = 450;
    int deltaAngle = 0;
    int angle = 3150;
    int borderWidth = 1;
    int wheelStep = 1;
    int index = 0;
    int valuePrecision = 0;
    bool active = true;
    int cx = 0;
    int cy = 0;
    QPoint faceCorner;
    int radius = 0;
    QPoint pointerPoint;
    QPoint pointerCorner;
    int pressPosition = 0;
    KnobAssociate *associate = nullptr;
    WheelStepAccumulator wheel;
};
