#pragma once

#include "automation/TRange.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

// Lane layout of the sequence recorder.
enum TSystemMode
{
    sm418 = 0, // three lanes
    sm630 = 1  // five lanes
};

// The trajectory timeline. Time is counted in units of BasicTimeUnit ms over 0..Length - 1.
// From the top: a bar of time labels for the selection (SelStart..SelStop, the part the lanes
// show); one lane per moving object with its movement ranges hatched and, in all lanes but the
// last, the ticks of its event lane as strokes; markers and the play position; and an overview
// bar for the whole length with a thumb marking the selection. The owner hands it all the data;
// the timeline computes nothing of its own.
//
// Mouse (with the pointer's hover deciding what a left press takes): the thumb's edges resize
// the selection, the thumb moves it, a press on the overview bar elsewhere centres the selection
// there; in the lanes the play position and markers are dragged, and a press elsewhere moves the
// play position there. OnPositionChange fires at every change of Position; selection changes fire
// nothing. Every paint draws everything anew and stops where a map would divide by zero
// (Length 1, LabelsNr 0, BasicTimeUnit 0, an empty selection, no width).
class TQORSequenceRecorder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxLanes = 5;
    static constexpr int MaxEventLanes = 4;

    // What a left press takes, as the last hover found it.
    enum DragMode
    {
        dmNone = 0,
        dmSelStart = 1,
        dmSelStop = 2,
        dmSelection = 3,
        dmPosition = 4,
        dmMarker = 5
    };

    explicit TQORSequenceRecorder(QWidget *parent = nullptr);
    ~TQORSequenceRecorder() override;

    int Length() const { return length; }
    // Derives the narrowest selection from MinimumScrollSize at the current width (kept when
    // the control has no width yet); the selection and Position are not clamped again.
    void SetLength(int n);
    int SelStart() const { return selStart; }
    // Kept within 0..Length - 1 and at least the minimum selection before SelStop.
    void SetSelStart(int n);
    int SelStop() const { return selStop; }
    // Kept within 0..Length - 1 and at least the minimum selection after SelStart; the minimum
    // wins, so near the end of a short trajectory SelStop can pass Length - 1.
    void SetSelStop(int n);
    int TopBarMargin() const { return topBarMargin; }
    void SetTopBarMargin(int value);
    QColor TopBarColor() const { return topBarColor; }
    void SetTopBarColor(const QColor &value) { SetColorField(topBarColor, value); }
    int BasicTimeUnit() const { return basicTimeUnit; }
    void SetBasicTimeUnit(int milliseconds);
    int Position() const { return position; }
    // Clamps to 0..Length - 1; on a change fires OnPositionChange, centres the selection on it
    // with FollowPosition, and repaints.
    void SetPosition(int n);
    QColor LinesColor() const { return linesColor; }
    void SetLinesColor(const QColor &value) { SetColorField(linesColor, value); }
    QColor ThumbColor() const { return thumbColor; }
    void SetThumbColor(const QColor &value) { SetColorField(thumbColor, value); }
    QColor MarkerColor() const { return markerColor; }
    void SetMarkerColor(const QColor &value) { SetColorField(markerColor, value); }
    QColor GetObject1Color() const { return objectColors[0]; }
    QColor GetObject2Color() const { return objectColors[1]; }
    QColor GetObject3Color() const { return objectColors[2]; }
    QColor GetObject4Color() const { return objectColors[3]; }
    QColor GetObject5Color() const { return objectColors[4]; }
    void SetObject1Color(const QColor &value) { SetColorField(objectColors[0], value); }
    void SetObject2Color(const QColor &value) { SetColorField(objectColors[1], value); }
    void SetObject3Color(const QColor &value) { SetColorField(objectColors[2], value); }
    void SetObject4Color(const QColor &value) { SetColorField(objectColors[3], value); }
    void SetObject5Color(const QColor &value) { SetColorField(objectColors[4], value); }
    int LabelsNr() const { return labelsNr; }
    void SetLabelsNr(int value);
    QColor GetObject1EventColor() const { return eventColors[0]; }
    QColor GetObject2EventColor() const { return eventColors[1]; }
    QColor GetObject3EventColor() const { return eventColors[2]; }
    QColor GetObject4EventColor() const { return eventColors[3]; }
    void SetObject1EventColor(const QColor &value) { SetColorField(eventColors[0], value); }
    void SetObject2EventColor(const QColor &value) { SetColorField(eventColors[1], value); }
    void SetObject3EventColor(const QColor &value) { SetColorField(eventColors[2], value); }
    void SetObject4EventColor(const QColor &value) { SetColorField(eventColors[3], value); }
    bool FollowPosition() const { return followPosition; }
    void SetFollowPosition(bool value) { followPosition = value; }
    // Narrowest thumb in pixels; the minimum selection is derived from it by SetLength only.
    int MinimumScrollSize() const { return minimumScrollSize; }
    void SetMinimumScrollSize(int value) { minimumScrollSize = value; }
    int MinimumSelection() const { return minimumSelection; }
    QColor Color() const { return color; }
    void SetColor(const QColor &value) { SetColorField(color, value); }
    TSystemMode System() const { return system; }
    void SetSystem(TSystemMode value);
    int LaneCount() const { return system == sm630 ? 5 : 3; }

    // Maps between time units and pixels, rounded to the nearest pixel or unit; none where the
    // map would divide by zero.
    std::optional<int> RealX2WindowXFull(double t) const;
    std::optional<int> RealX2WindowXSel(double t) const;
    std::optional<int> WindowX2RealXFull(double x) const;
    std::optional<int> WindowX2RealXSel(double x) const;

    // Shifts the selection by delta within 0..Length - 1, first widening it to the minimum
    // selection; returns the shift applied. Does not repaint.
    int MoveSelection(int delta);

    // Lane content; lanes outside 0..4 (movement ranges) or 0..3 (event ticks) are ignored.
    void SetMovementRanges(std::vector<TRange> ranges, int lane);
    // Replaces the lane's coverage of from..to by the ranges (which lie within from..to, in
    // order of start), joining ranges that touch; the lane stays in order of start. No repaint.
    void MergeMovementRanges(std::vector<TRange> ranges, int lane, int from, int to);
    void AddMovementRange(int start, int end, int lane);
    void ClearMovementRanges(int lane);
    void SetEventsPositions(std::vector<int> positions, int lane);
    // Appends the ticks (from and to take no part; a tick may be listed twice). No repaint.
    void MergeEventsPositions(std::vector<int> positions, int lane, int from, int to);
    const std::vector<TRange> &MovementRanges(int lane) const;
    const std::vector<int> &EventsPositions(int lane) const;

    // Markers: AddMarker takes a window x in the lanes.
    void AddMarker(int x);
    int ActiveMarker() const { return activeMarker; }
    void RemoveActiveMarker();
    // The time of the active marker; none without one.
    std::optional<int> PositionOfActiveMarker() const;
    const std::vector<int> &Markers() const { return markers; }

    // Label text of a time in ms: "MM:SS.hh", with "H:" in front from one hour on.
    static QString LabelText(long long milliseconds);
    // The label step in ms for a span of the selection in ms (at least 50); none for LabelsNr 0.
    static std::optional<long long> LabelStep(double span, int labelsNr);

    // Where the time labels go in a bar `width` pixels wide, given where each would stand right of
    // its tick (in time order): a label that would run over the right edge is moved left to end at
    // it, and left out (a null rectangle) when it would then run into the label before it. No label
    // is drawn cut; a tick left of the lanes gets no label.
    static std::vector<QRect> LabelPlaces(const std::vector<QRect> &natural, int width);

    // Layout of the last paint (for tests).
    int BarHeight() const { return barHeight; }
    // The time labels drawn at the last paint; a null rectangle for one left out.
    const std::vector<QRect> &DrawnLabels() const { return labelPlaces; }
    int ThumbLeft() const { return thumbLeft; }
    int ThumbRight() const { return thumbRight; }
    int PositionX() const { return positionX; }
    DragMode CurrentDragMode() const { return dragMode; }
    bool Dragging() const { return dragging; }

signals:
    void OnPositionChange(TQORSequenceRecorder *Sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetColorField(QColor &field, const QColor &value);
    void Paint(QPainter &painter);
    void PaintLabels(QPainter &painter);
    void Hover(int x, int y);

    int barHeight = 0;
    int thumbLeft = 0;
    int thumbRight = 0;
    int positionX = 0;
    DragMode dragMode = dmNone;
    bool dragging = false;
    int dragAnchor = 0;
    int activeMarker = -1;
    int length = 2;
    int selStart = 0;
    int selStop = 1;
    int topBarMargin = 2;
    QColor topBarColor;
    int basicTimeUnit = 25;
    int position = 0;
    QColor linesColor;
    QColor thumbColor;
    std::vector<int> markers;
    std::vector<int> markerXs;
    std::vector<QRect> labelPlaces;
    std::vector<TRange> movementRanges[MaxLanes];
    std::vector<int> eventPositions[MaxEventLanes];
    QColor markerColor;
    QColor objectColors[MaxLanes];
    int labelsNr = 5;
    QColor eventColors[MaxEventLanes];
    bool followPosition = false;
    int minimumScrollSize = 8;
    int minimumSelection = 0;
    QColor color;
    TSystemMode system = sm418;
};
