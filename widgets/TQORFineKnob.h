#pragma once

#include "widgets/KnobScale.h"
#include "widgets/SkinRole.h"
#include "widgets/WheelStepAccumulator.h"

#include <QImage>
#include <QWidget>

class KnobAssociate;
class QLineEdit;

// The skinned two-stage knob: an outer coarse ring with a limited sweep (CoarseMin..CoarseMax
// between CoarseMinAngle and CoarseMaxAngle) and an endless inner fine disc that divides each
// coarse step into FineSteps steps and carries into the ring at its seam (straight down). The
// combined index N = (CoarsePosition - CoarseMin) * FineSteps + FinePosition is mapped to a value
// by ValueMode; in vmLinear each fine stage is centred on its coarse step.
//
// A press takes the fine disc when it lies inside the fine pointer's circle, else the coarse
// ring; the drag, the wheel and the Up and Down keys then work that stage. The knob takes the
// focus on a press only (not a tab stop). Only the taken stage's pointer shows the left frame, and
// only while the knob has the focus. An associated edit always shows the value in fixed format
// with ValuePrecision decimals and takes typed values with Enter.
//
// Windows built in code set the properties and then call Loaded(); the knob also lays itself out
// again whenever it is resized. Setters given an impossible argument leave the knob unchanged
// (FineSteps below 1, angles out of range). Exceptions thrown by OnChange handlers reach the
// caller.
class TQORFineKnob : public QWidget
{
    Q_OBJECT
public:
    explicit TQORFineKnob(QWidget *parent = nullptr);
    ~TQORFineKnob() override;

    const QImage &GetKnobBitmap() const { return knobBitmap.Owned(); }
    void SetKnobBitmap(const QImage &image);
    const QImage &GetCoarsePointerBitmap() const { return coarsePointerBitmap.Owned(); }
    void SetCoarsePointerBitmap(const QImage &image);
    const QImage &GetFinePointerBitmap() const { return finePointerBitmap.Owned(); }
    void SetFinePointerBitmap(const QImage &image);
    int CoarseBorderWidth() const { return coarseBorderWidth; }
    void SetCoarseBorderWidth(int value);
    int FineBorderWidth() const { return fineBorderWidth; }
    void SetFineBorderWidth(int value);
    int CoarseMin() const { return coarseMin; }
    void SetCoarseMin(int value);
    int CoarseMax() const { return coarseMax; }
    void SetCoarseMax(int value);
    int CoarsePosition() const { return coarsePosition; }
    // Clamps to [CoarseMin, CoarseMax] (FinePosition stays), repaints, writes the edit and fires
    // OnChange; does nothing when `value` equals CoarsePosition and is not 0.
    void SetCoarsePosition(int value);
    int CoarseMinAngle() const { return coarseMinAngle; }
    void SetCoarseMinAngle(int value);
    int CoarseMaxAngle() const { return coarseMaxAngle; }
    void SetCoarseMaxAngle(int value);
    int FineSteps() const { return fineSteps; }
    // Ignored below 1. FinePosition is not clamped again.
    void SetFineSteps(int value);
    int FinePosition() const { return finePosition; }
    // Moves the fine disc; a position outside [0, FineSteps - 1] carries whole coarse steps into
    // the ring (as far as the ring goes) and the rest is clamped to the disc. Fires OnChange once
    // when anything moved, nothing otherwise.
    void SetFinePosition(int value);
    QLineEdit *Associate() const;
    void SetAssociate(QLineEdit *edit);
    int ValuePrecision() const { return valuePrecision; }
    void SetValuePrecision(int value);
    float ValueMin() const { return valueMin; }
    void SetValueMin(float value);
    float ValueMax() const { return valueMax; }
    void SetValueMax(float value);
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    TValueMode ValueMode() const { return valueMode; }
    void SetValueMode(TValueMode value);
    float ValueBase() const { return valueBase; }
    void SetValueBase(float value);
    float ValueExponentMin() const { return valueExponentMin; }
    void SetValueExponentMin(float value);
    float ValueExponentMax() const { return valueExponentMax; }
    void SetValueExponentMax(float value);

    // The combined index N.
    long long StepIndex() const;
    // The value of the combined index by ValueMode (0 when the exponential power fails).
    float GetValue() const;
    // Moves the knob to the index of the value (with carry, bounded by both ends of the range);
    // false, and nothing changed, when the value cannot be mapped (in vmExponential a value of 0
    // or below; in vmLinear a range without steps).
    bool SetValue(float value);
    // Writes the value into the associated edit.
    void UpdateAssociate();
    // Coarse step value = (ValueMax - ValueMin) / (CoarseMax - CoarseMin + 1); fine step value =
    // coarse step value / FineSteps.
    void CalculateSteps();
    float CoarseStepValue() const { return coarseStep; }
    float FineStepValue() const { return fineStep; }

    // The layout step after the properties are set; also binds Enter of the associated edit.
    void Loaded();

    // Geometry of the last layout (for tests).
    enum Stage
    {
        CoarseStage,
        FineStage
    };
    Stage TakenStage() const { return taken; }
    QPoint Centre() const { return QPoint(cx, cy); }
    int CoarseRadius() const { return coarseRadius; }
    int FineRadius() const { return fineRadius; }
    QPoint CoarsePointerPoint() const { return coarsePoint; }
    QPoint FinePointerPoint() const { return finePoint; }

signals:
    void OnChange(TQORFineKnob *Sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RefreshCoarseParameters();
    void RefreshFineParameters();
    void SolveCoarsePointerPosition();
    void SolveFinePointerPosition();
    void KnobBitmapOnChange();
    void CoarsePointerBitmapOnChange();
    void FinePointerBitmapOnChange();
    void Step(int step);
    int ClampCoarse(long long value) const;
    // The exponential mapping: exponents from A = CoarseMin * FineSteps to
    // B = (CoarseMax - CoarseMin + 1) * FineSteps.
    KnobValueScale ExponentialScale() const;

    static QImage DrawDefaultCoarseKnob();
    static QImage DrawDefaultCoarsePointer();
    static QImage DrawDefaultFinePointer();

    SkinRole knobBitmap;
    SkinRole coarsePointerBitmap;
    SkinRole finePointerBitmap;
    QImage coarseFrames[2]; // left (focused and taken) and right frame, keyed
    QImage fineFrames[2];
    int coarseBorderWidth = 0;
    int fineBorderWidth = 0;
    int coarseMin = 0;
    int coarseMax = 100;
    int coarsePosition = 0;
    int coarseMinAngle = 3150;
    int coarseMaxAngle = 450;
    int fineSteps = 100;
    int finePosition = 0;
    int valuePrecision = 0;
    float valueMin = 0.0f;
    float valueMax = 0.0f;
    int index = 0;
    TValueMode valueMode = vmLinear;
    float valueBase = 0.0f;
    float valueExponentMin = 0.0f;
    float valueExponentMax = 0.0f;
    float coarseStep = 0.0f;
    float fineStep = 0.0f;
    int cx = 0;
    int cy = 0;
    QPoint faceCorner;
    int coarseRadius = 0;
    int fineRadius = 0;
    QPoint coarsePoint;
    QPoint finePoint;
    QPoint coarseCorner;
    QPoint fineCorner;
    Stage taken = CoarseStage;
    KnobAssociate *associate = nullptr;
    WheelStepAccumulator wheel;
};
