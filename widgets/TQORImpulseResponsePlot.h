#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <span>
#include <vector>

// A small stem diagram: one vertical line per item, placed by its time and as high as its
// level, both scaled to the largest one given, over a framed background. The largest time
// stands at x = Width - 2, time 0 at x = 1; the largest level reaches row 1 from the baseline at
// row Height - 2. A set without a time or a level above 0 draws no stems. Pixels in clOlive let
// the parent show through (so a BackgroundColor of clOlive makes the inside see-through).
class TQORImpulseResponsePlot : public QWidget
{
    Q_OBJECT
public:
    explicit TQORImpulseResponsePlot(QWidget *parent = nullptr);
    ~TQORImpulseResponsePlot() override;

    QColor FrameColor() const { return frameColor; }
    void SetFrameColor(const QColor &value);
    QColor BackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(const QColor &value);
    QColor LineColor() const { return lineColor; }
    // Takes effect at the next DrawPlot.
    void SetLineColor(const QColor &value) { lineColor = value; }

    // Keeps copies of the items (as many as both lists hold) and draws them.
    void DrawPlot(std::span<const float> times, std::span<const float> levels);
    // Draws the kept items again.
    void DrawPlot();

    // The layout step after the properties are set.
    void Loaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void DrawStems();
    void DrawBackground();
    void Compose();

    QImage picture;
    QImage background;
    QImage stems;
    QColor frameColor;
    QColor backgroundColor;
    QColor lineColor;
    std::vector<float> times;
    std::vector<float> levels;
};
