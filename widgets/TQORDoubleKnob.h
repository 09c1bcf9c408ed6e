#pragma once

#include "widgets/KnobScale.h"
#include "widgets/SkinRole.h"

#include <QImage>
#include <QPen>
#include <QWidget>
#include <optional>

// The skinned range knob: two pointers on one scale select a lower Position1 and an upper
// Position2 (Position1 <= Position2 for a mapping that grows with the position), with an arc
// drawn in Pen between them. The scale, the angles and the value mappings are the knob's. Only
// the mouse moves it (while Active): a left press takes the nearer pointer and the drag moves it.
// The wheel and the keys do nothing. With HasThreshold the lower pointer stays below
// ThresholdValue and the upper one above it; SetValues bypasses the threshold.
//
// The pointer strip's left frame marks the pointer last taken by the mouse, the right frame the
// other one. Windows built in code set the properties and then call Loaded(); the knob also lays
// itself out again whenever it is resized. Exceptions thrown by handlers of OnChange,
// OnMouseDown and OnMouseUp reach the caller.
class TQORDoubleKnob : public QWidget
{
    Q_OBJECT
public:
    explicit TQORDoubleKnob(QWidget *parent = nullptr);
    ~TQORDoubleKnob() override;

    int Min() const { return scale.Min; }
    void SetMin(int value);
    int Max() const { return scale.Max; }
    void SetMax(int value);
    int Position1() const { return position1; }
    // Clamps to [Min, Max], then to at most Position2 and (with HasThreshold) below the
    // threshold; repaints and fires OnChange unless the result equals Position1 and is not 0.
    void SetPosition1(int value);
    int Position2() const { return position2; }
    // The mirror of SetPosition1: at least Position1 and (with HasThreshold) above the threshold.
    void SetPosition2(int value);

    const QImage &GetDoubleKnobBitmap() const { return doubleKnobBitmap.Owned(); }
    void SetDoubleKnobBitmap(const QImage &image);
    const QImage &GetPointerBitmap() const { return pointerBitmap.Owned(); }
    void SetPointerBitmap(const QImage &image);

    int MinAngle() const { return minAngle; }
    void SetMinAngle(int value);
    int MaxAngle() const { return maxAngle; }
    void SetMaxAngle(int value);
    int BorderWidth() const { return borderWidth; }
    void SetBorderWidth(int value);
    // Stored only: the wheel does nothing.
    int WheelStep() const { return wheelStep; }
    void SetWheelStep(int value);
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }

    TValueMode ValueMode() const { return scale.ValueMode; }
    void SetValueMode(TValueMode value) { scale.ValueMode = value; }
    float ValueBase() const { return scale.ValueBase; }
    void SetValueBase(float value) { scale.ValueBase = value; }
    float ValueExponentMin() const { return scale.ValueExponentMin; }
    void SetValueExponentMin(float value) { scale.ValueExponentMin = value; }
    float ValueExponentMax() const { return scale.ValueExponentMax; }
    void SetValueExponentMax(float value) { scale.ValueExponentMax = value; }
    // Decimals of the position hint.
    int ValuePrecision() const { return valuePrecision; }
    void SetValuePrecision(int value) { valuePrecision = value; }
    float ValueMin() const { return scale.ValueMin; }
    void SetValueMin(float value) { scale.ValueMin = value; }
    float ValueMax() const { return scale.ValueMax; }
    void SetValueMax(float value) { scale.ValueMax = value; }
    bool Active() const { return active; }
    // While false the mouse does nothing; the setters work as ever.
    void SetActive(bool value) { active = value; }
    const QPen &Pen() const { return pen; }
    void SetPen(const QPen &value);
    bool ShowPositionHint() const { return showPositionHint; }
    void SetShowPositionHint(bool value) { showPositionHint = value; }
    bool HasThreshold() const { return hasThreshold; }
    // The positions are not clamped again when the flag is set.
    void SetHasThreshold(bool value) { hasThreshold = value; }
    float ThresholdValue() const { return thresholdValue; }
    // Stores the value and applies the threshold to both pointers.
    void SetThresholdValue(float value);

    // The value of a position by ValueMode (0 when the exponential power fails).
    float GetValue(float position) const;
    float GetValue1() const { return GetValue(static_cast<float>(position1)); }
    float GetValue2() const { return GetValue(static_cast<float>(position2)); }
    // The position of a value, clamped to [Min, Max]; none when the value cannot be mapped (in
    // vmExponential a value of 0 or below). Neither changes the knob.
    std::optional<int> SetValue(float value) const { return GetPosition(value); }
    std::optional<int> GetPosition(float value) const;
    // Puts both pointers on the positions of the values at once, without the threshold, and
    // fires OnChange once, even when nothing moved. False, and nothing changed, when value1 is
    // above value2 or either value cannot be mapped.
    bool SetValues(float value1, float value2);
    // The highest position whose value lies below ThresholdValue, and the lowest whose value
    // lies above it; none when the threshold cannot be mapped (it then keeps no pointer back).
    std::optional<int> GetThresholdPosition1() const;
    std::optional<int> GetThresholdPosition2() const;

    // The layout step after the properties are set.
    void Loaded();

    // Geometry of the last layout (for the windows' own drawing and tests).
    int Angle1() const { return angle1; }
    int Angle2() const { return angle2; }
    QPoint Pointer1Point() const { return pointer1Point; }
    QPoint Pointer2Point() const { return pointer2Point; }
    int PointerRadius() const { return radius; }
    QPoint Centre() const { return QPoint(cx, cy); }
    // The pointer the mouse has taken: 1, 2, or 0 before the first press.
    int TakenPointer() const { return taken1 ? 1 : taken2 ? 2 : 0; }

signals:
    void OnChange(TQORDoubleKnob *Sender);
    void OnMouseDown(TQORDoubleKnob *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                     int Y);
    void OnMouseUp(TQORDoubleKnob *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RefreshParameters();
    void SolvePointer1Position();
    void SolvePointer2Position();
    void SolveBoth();
    void DoubleKnobBitmapOnChange();
    void PointerBitmapOnChange();
    void MouseMove(Qt::MouseButtons buttons, int x, int y);
    int Clamped(int value) const;

    static QImage DrawDefaultDoubleKnob();
    static QImage DrawDefaultPointer();

    SkinRole doubleKnobBitmap;
    SkinRole pointerBitmap;
    QImage pointerFrames[2]; // left (taken) and right frame, keyed
    KnobValueScale scale;
    int position1 = 0;
    int position2 = 0;
    int minAngle = 3150;
    int maxAngle = 450;
    int borderWidth = 1;
    int wheelStep = 1;
    int index = 0;
    int valuePrecision = 0;
    bool active = true;
    QPen pen;
    bool showPositionHint = false;
    bool hasThreshold = false;
    float thresholdValue = 0.0f;
    int angle1 = 3150;
    int angle2 = 3150;
    int cx = 0;
    int cy = 0;
    QPoint faceCorner;
    int radius = 0;
    QPoint pointer1Point;
    QPoint pointer2Point;
    QPoint pointer1Corner;
    QPoint pointer2Corner;
    bool taken1 = false;
    bool taken2 = false;
    bool pressed = false;
};
