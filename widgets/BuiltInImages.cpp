/*
 * Draws the controls' fallback images. Each one starts from a transparent canvas made by Blank and
 * draws discs on it with VclCanvas::Ellipse in fixed colours.
 */
#include "widgets/BuiltInImages.h"

#include "widgets/VclCanvas.h"

#include <QPainter>

namespace BuiltInImages
{

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialized, so the fill is what makes the ground transparent.
    image.fill(Qt::transparent);
    return image;
}

QImage KnobFace(int size)
{
    QImage image = Blank(size, size);
    QPainter painter(&image);
    VclCanvas::Ellipse(painter, 0, 0, size, size, QColor(VclCanvas::clBtnShadow),
                       QColor(VclCanvas::clBtnFace));
    return image;
}

QImage PointerStrip()
{
    QImage image = Blank(10, 5);
    QPainter painter(&image);
    VclCanvas::Ellipse(painter, 0, 0, 5, 5, QColor(VclCanvas::clBlack), QColor(VclCanvas::clWhite));
    // The strip holds two 5 x 5 frames side by side; this second disc fills the right-hand one.
    VclCanvas::Ellipse(painter, 5, 0, 10, 5, QColor(VclCanvas::clBlack), QColor(VclCanvas::clRed));
    return image;
}

} // namespace BuiltInImages
