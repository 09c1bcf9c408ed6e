#pragma once

#include "widgets/PlotSurface.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>
#include <span>
#include <vector>

// Up to seven frequency response curves over a logarithmic frequency axis (MinFreq..MaxFreq)
// and a linear dB axis (MindB..MaxdB), with a labelled grid, rubber-band zoom and numbered
// controllers the operator can drag. The owner evaluates its filters, one point per plot column
// (GetPlotWidth()), and draws the curves off screen between ClearCurves and UpdateCurves, which
// publishes them in one step.
//
// Mouse, any button: a press on a visible controller drags it (ControllerChanged at every move);
// otherwise, when not zoomed, a drag (or a click) draws a rubber band that becomes the new ranges
// at the release, and when zoomed a press zooms back out. Both fire OnZoomChange. A click zooms
// to 10 Hz below .. 100 Hz above the clicked frequency and +-3 dB around the clicked level, within
// the ranges before the zoom.
//
// Layout, colours and see-through margins: PlotSurface. Controller numbers and the rubber band
// are drawn in FrameColor.
class TQORFrequencyResponsePlot : public PlotSurface
{
    Q_OBJECT
public:
    static constexpr int LineCount = 7;

    struct Controller
    {
        float gain = 0.0f; // dB
        float freq = 0.0f; // Hz
        float quality = 0.0f;
        bool visible = false;
        int x = 0; // control pixels
        int y = 0;
    };

    // The dB grid of a range: the label step, the labels from the top down, and the dotted
    // lines a third of a step apart.
    struct DbGrid
    {
        float step = 1.0f;
        QList<int> labels;
        QList<float> minorLines;
    };
    static DbGrid ComputeDbGrid(float mindB, float maxdB);

    explicit TQORFrequencyResponsePlot(QWidget *parent = nullptr);
    ~TQORFrequencyResponsePlot() override;

    // Pens of curve lines 0..6 (Line1Color/Line1Width .. Line7Color/Line7Width); they take
    // effect at the next DrawCurve. A width of 0 draws one pixel wide.
    QColor GetLineColor(int line) const;
    void SetLineColor(int line, const QColor &value);
    int GetLineWidth(int line) const;
    void SetLineWidth(int line, int value);

    float MindB() const { return mindB; }
    void SetMindB(float value);
    float MaxdB() const { return maxdB; }
    void SetMaxdB(float value);
    float MinFreq() const { return minFreq; }
    void SetMinFreq(float value);
    float MaxFreq() const { return maxFreq; }
    void SetMaxFreq(float value);

    // Coordinate maps between the ranges and control pixels. Equal range bounds give y 0 and x at
    // the plot's left edge; a frequency of 0 or below (or a range with such a bound) maps to the
    // plot's left edge.
    int DBY2PlotY(float dB) const;
    float PlotY2DBY(int y) const;
    int FreqX2PlotX(float freq) const;
    float PlotX2FreqX(int x) const;

    // Starts a new set of curves on the empty grid.
    void ClearCurves();
    // Draws one curve into the set being built with the pen of `line` (0..6): at most
    // GetPlotWidth() + 2 points, the first ones; nothing for fewer than 3 points.
    void DrawCurve(std::span<const float> freqs, std::span<const float> dBs, int line);
    // Shows the curves drawn since ClearCurves.
    void UpdateCurves();

    // Applies the rubber band as the new ranges (the ranges before are kept for ZoomOut).
    void SetZoom();
    // Brings back the ranges from before the zoom.
    void ZoomOut();
    bool Zoomed() const { return zoomed; }
    bool Zooming() const { return zooming; }

    // Appends hidden controllers at 0 Hz, 0 dB.
    void AddControllers(int count);
    // Sets a controller (ignored for an index outside the list); a visible one is placed from
    // its frequency and gain. Does not redraw.
    void SetController(int index, float freq, float gain, float quality, bool visible);
    // Places every visible controller again (after a change of ranges). Does not redraw.
    void ComputeControllersPositions();
    const std::vector<Controller> &Controllers() const { return controllers; }

signals:
    void OnZoomChange(TQORFrequencyResponsePlot *Sender);
    void ControllerChanged(TQORFrequencyResponsePlot *Sender, int ind, float freq, float gain, float quality);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void DrawBackground();
    void Compose(bool force) override;
    void SetRange(float &field, float value);
    QPoint BandPoint(QPoint at) const;

    QImage shownCurves;
    QImage curveWork;
    QImage picture; // composed anew at every change, in the same pixels
    bool zooming = false;
    bool zoomed = false;
    QPoint bandStart;
    QPoint bandEnd;
    QColor lineColors[LineCount];
    int lineWidths[LineCount] = {};
    float mindB = -99.0f;
    float maxdB = 12.0f;
    float minFreq = 20.0f;
    float maxFreq = 20000.0f;
    float savedMindB = -99.0f;
    float savedMaxdB = 12.0f;
    float savedMinFreq = 20.0f;
    float savedMaxFreq = 20000.0f;
    std::vector<Controller> controllers;
    int dragged = -1;
};
