#pragma once

#include "widgets/PlotSurface.h"

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QStringList>
#include <QWidget>
#include <span>
#include <utility>
#include <vector>

// Up to four equaliser response curves on a fixed dB scale of +-12 dB (+-24 dB when zoomed)
// over a frequency axis whose labels the owner supplies. Each curve is one dB value per plot
// column (GetPlotWidth() of them); the plot computes no response itself. Values beyond the scale
// are drawn on its edge. A double click with any button toggles the zoom.
//
// Layout, colours and see-through margins: PlotSurface.
//
// Each line keeps a layer of the whole plot area with every shown line as of the time that line
// was drawn, and the layer drawn last is what the plot shows; a line with exactly 3 values
// appears only in its own layer. A control too small for its labels draws nothing.
class TQOREqualizerPlot : public PlotSurface
{
    Q_OBJECT
public:
    static constexpr int LineCount = 4;

    explicit TQOREqualizerPlot(QWidget *parent = nullptr);
    ~TQOREqualizerPlot() override;

    bool Zoom() const { return zoom; }
    void SetZoom(bool value);
    const QStringList &LabelsX() const { return labelsX; }
    void SetLabelsX(const QStringList &value);
    // Colours and show flags of lines 0..3 (LineColor .. LineColor3, ShowLine0 .. ShowLine3).
    QColor GetLineColor(int line) const;
    void SetLineColor(int line, const QColor &value);
    bool GetShowLine(int line) const;
    void SetShowLine(int line, bool value);

    // Keeps a copy of the values as line 0..3 and draws it (DrawCurve(line)).
    bool DrawCurve(std::span<const float> values, int line);
    // Draws the line's layer and puts it into the picture; false, with nothing drawn, for a line
    // outside 0..3, without values or with fewer than 3, or when the plot has no area.
    bool DrawCurve(int line);
    // The polyline each line was last drawn with (for tests).
    const QPolygon &LinePoints(int line) const;

    // The bevel around the plot from the frame colour, computed in YUV: {light, dark}.
    static std::pair<QColor, QColor> BevelColors(const QColor &frame);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Line
    {
        QColor color;
        bool show = false;
        std::vector<float> values;
        QPolygon points;
        QImage layer;
    };

    void DrawBackground();
    bool DrawLayer(int line);
    void Compose(bool force) override;

    QImage picture; // background with the layers, opaque
    bool zoom = false;
    QStringList labelsX;
    Line lines[LineCount];
};
