#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

// What the equaliser and frequency response plots share: a plot area right of a label column
// as wide as "-24dB" and above a label strip as high as the font, the frame, plot and margin
// colours, margins that are see-through when Transparent (then every pixel of ComponentColor
// is), labels in the widget's font and the palette's window text colour, and painting from a
// picture composed off screen. A control too small for its labels has no plot area and draws
// nothing. Presses are taken so they do not reach the panel below.
class PlotSurface : public QWidget
{
    Q_OBJECT
public:
    QColor FrameColor() const { return frameColor; }
    void SetFrameColor(const QColor &value);
    QColor BackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(const QColor &value);
    QColor ComponentColor() const { return componentColor; }
    void SetComponentColor(const QColor &value);
    bool Transparent() const { return transparent; }
    void SetTransparent(bool value);

    // The number of values a curve should have: one per column inside the plot frame.
    int GetPlotWidth() const;
    int PlotWidth() const { return GetPlotWidth(); }

    // The layout step after the properties are set.
    void Loaded();

    // The plot area in control pixels.
    int PlotLeft() const { return plotLeft; }
    int PlotAreaWidth() const { return plotWidth; }
    int PlotHeight() const { return plotHeight; }

protected:
    explicit PlotSurface(QWidget *parent);

    // Draws the picture anew (forced), or brings it up to date.
    virtual void Compose(bool force) = 0;

    bool HasArea() const { return plotWidth > 0 && plotHeight > 0; }
    // Lays the plot area out for the present size and font and returns the ground of a new
    // background: ComponentColor, or clear when Transparent. Without a plot area the background
    // and the plot background become null and so does the result.
    QImage NewBackground();
    // Keeps the finished background and cuts the plot area from it.
    void SetBackground(const QImage &image);
    // Prepares the painter for labels; DrawLabel puts one with its top-left corner at (x, y).
    void BeginLabels(QPainter &painter) const;
    void DrawLabel(QPainter &painter, int x, int y, const QString &text) const;
    // What paintEvent shows: the picture with the see-through parts applied.
    void Publish(const QImage &picture);
    // target becomes a copy of source, into target's own pixels when it has the same size and
    // format and shares them with no other image: a plot redrawn at every knob step allocates
    // no new pictures.
    static void CopyPixels(QImage &target, const QImage &source);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    QColor frameColor;
    QColor backgroundColor;
    QColor componentColor;
    bool transparent = false;
    int plotWidth = 0;
    int plotLeft = 0;
    int plotHeight = 0;
    QImage background;     // control size: margins, frame, grid and labels
    QImage plotBackground; // the plot area cut from it

private:
    void Recompose();

    QImage published;
};
