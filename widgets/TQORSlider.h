#pragma once

#include "widgets/SkinRole.h"
#include "widgets/WheelStepAccumulator.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

enum TSliderOrientation
{
    soVertical = 0,   // Max at the top, Min at the bottom
    soHorizontal = 1, // Min at the left, Max at the right
};

// The skinned fader: a thumb (two-frame strip: left frame without the focus, right frame with it)
// sliding along a ruler stretched to the slider's length with 6-pixel caps. Every change of
// Position goes through SetPosition, which clamps, asks BeforeChange (which may cancel), stores,
// moves the thumb, repaints and fires OnChange. Dragged by the thumb with any button; the wheel
// and the arrow keys step it while Active. An optional hint shows (Position - Offset) /
// Denominator with one decimal followed by Label while the thumb is dragged or stepped.
//
// Windows built in code set the properties and then call Loaded(); the slider also lays itself
// out again whenever it is resized. A drag does nothing while the track length is 0 or less.
// Exceptions thrown by BeforeChange and OnChange reach the caller of SetPosition.
class HintPlateOverlay;

class TQORSlider : public QWidget
{
    Q_OBJECT
public:
    // Called before every change with the new (clamped) position; setting Cancel keeps the old.
    using TBeforeChangeEvent = std::function<void(TQORSlider *Sender, int NewValue, bool &Cancel)>;

    explicit TQORSlider(QWidget *parent = nullptr);
    ~TQORSlider() override;

    const QImage &GetThumbBitmap() const { return thumbBitmap.Owned(); }
    void SetThumbBitmap(const QImage &image);
    int Max() const { return max; }
    void SetMax(int value);
    int Min() const { return min; }
    void SetMin(int value);
    int Position() const { return position; }
    void SetPosition(int NewValue);
    const QImage &GetRulerBitmap() const { return rulerBitmap.Owned(); }
    void SetRulerBitmap(const QImage &image);
    void SetBeforeChange(TBeforeChangeEvent handler) { beforeChange = std::move(handler); }
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    int KeyboardStep() const { return keyboardStep; }
    void SetKeyboardStep(int value) { keyboardStep = value; }
    bool ShowPositionHint() const { return showPositionHint; }
    void SetShowPositionHint(bool value) { showPositionHint = value; }
    int WheelStep() const { return wheelStep; }
    void SetWheelStep(int value) { wheelStep = value; }
    float Offset() const { return offset; }
    void SetOffset(float value) { offset = value; }
    float Denominator() const { return denominator; }
    void SetDenominator(float value) { denominator = value; }
    const QString &Label() const { return label; }
    void SetLabel(const QString &value) { label = value; }
    TSliderOrientation Orientation() const { return orientation; }
    void SetOrientation(TSliderOrientation value);
    bool Active() const { return active; }
    void SetActive(bool value) { active = value; }
    int RulerMargin() const { return rulerMargin; }
    void SetRulerMargin(int value);
    int ThumbMargin() const { return thumbMargin; }
    void SetThumbMargin(int value);

    // The layout step after the properties are set.
    void Loaded();

    // The hint text: (Position - Offset) / Denominator with one decimal, then Label; empty (and
    // no hint shown) while Denominator is 0.
    QString HintText() const;

    // The ruler cut to a length along the slider: 6-pixel caps at both ends and the middle
    // repeated between them. A ruler of 12 pixels or less along the slider is not cut (nothing is
    // returned and the slider keeps its previous cut ruler); a length of 0 or less gives an
    // empty image.
    static std::optional<QImage> TransformRulerBitmap(const QImage &ruler, TSliderOrientation orientation,
                                                      int length);

    // Layout results (for tests and the windows' own drawing).
    QPoint ThumbCorner() const { return QPoint(thumbLeft, thumbTop); }
    int TrackLength() const { return trackLength; }
    QPoint RulerCorner() const { return QPoint(rulerLeft, rulerTop); }
    const QImage &CutRuler() const { return cutRuler; }

signals:
    void OnChange(TQORSlider *Sender);
    void OnEnter(TQORSlider *Sender);
    void OnDblClick(TQORSlider *Sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ThumbBitmapOnChange();
    void RulerBitmapOnChange();
    void CutRulerToLength();
    void RefreshParameters();
    void SolveAbsPosition();
    bool PointInThumb(int x, int y) const;
    static QImage DrawDefaultThumb();
    static QImage DrawDefaultRuler();

    SkinRole thumbBitmap;
    SkinRole rulerBitmap;
    QImage thumbFrames[2]; // without focus, with focus
    QImage cutRuler;
    int max = 100;
    int min = 0;
    int position = 0;
    TBeforeChangeEvent beforeChange;
    int index = 0;
    int keyboardStep = 1;
    bool showPositionHint = false;
    int wheelStep = 1;
    float offset = 0.0f;
    float denominator = 10.0f;
    QString label;
    TSliderOrientation orientation = soVertical;
    bool active = true;
    int rulerMargin = 0;
    int thumbMargin = 0;
    int thumbLeft = 0;
    int thumbTop = 0;
    int trackLength = 0;
    int verticalGrab = 0;
    int horizontalGrab = 0;
    int rulerLeft = 0;
    int rulerTop = 0;
    bool dragging = false;
    bool hintRequested = false;
    // The hint of a slider too narrow to hold it, made when first needed; a child of the parent.
    QPointer<HintPlateOverlay> hintOverlay;
    WheelStepAccumulator wheel;
};
