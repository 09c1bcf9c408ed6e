#pragma once

#include <QImage>
#include <QPushButton>

// A push button drawn as a skin bitmap face with its caption on it: the "bigButton" and
// "midButton" buttons of the trajectory windows. The face is stretched to the button; pressed,
// the caption moves down by a pixel; disabled, it is drawn grey.
class FaceButton : public QPushButton
{
    Q_OBJECT

public:
    FaceButton(const QString &caption, QWidget *parent = nullptr);

    void SetFace(const QImage &image);
    const QImage &Face() const { return face; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage face;
};
