#pragma once

#include <QImage>

// One skin image role of a control (a knob's face, a slider's thumb...): the control's own copy
// of the skin image given to it, and the class-wide built-in image used while that copy is empty.
// Writing copies the caller's image; the built-in image is shared by every instance of a class.
class SkinRole
{
public:
    explicit SkinRole(const QImage &builtIn = QImage());

    // The skin image the control owns (empty until a skin is given).
    const QImage &Owned() const { return owned; }
    // The owned image when it holds one, else the built-in image.
    const QImage &InUse() const { return owned.isNull() ? builtIn : owned; }
    const QImage &BuiltIn() const { return builtIn; }

    // Copies the image (an empty image brings the built-in image back).
    void Assign(const QImage &image);

private:
    QImage owned;
    QImage builtIn;
};
