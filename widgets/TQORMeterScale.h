#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

// The column of level labels beside a meter or a row of faders: the labels spaced evenly from
// the top (first label touching it) to the bottom (last label touching it), each centred, in the
// widget's font and the palette's window text colour on a transparent ground. One label is drawn
// at the top; none leaves the scale blank. Presses on it are taken so they do not reach the panel
// below.
class TQORMeterScale : public QWidget
{
    Q_OBJECT
public:
    explicit TQORMeterScale(QWidget *parent = nullptr);
    ~TQORMeterScale() override;

    const QStringList &Labels() const { return labels; }
    void SetLabels(const QStringList &value);

    // The layout step after the properties are set.
    void Loaded();

    // The top of each label for a scale `height` pixels high whose labels are `textHeight` high.
    static QList<int> LabelTops(int count, int textHeight, int height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void DrawComponent();

    QStringList labels;
    QImage image;
};
