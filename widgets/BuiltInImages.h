#pragma once

#include <QImage>

// Drawing of the controls' built-in images (used while no skin is given). Their ground is
// transparent; the shapes use the fixed colours of VclCanvas.
namespace BuiltInImages
{
// A fully transparent ARGB32_Premultiplied image.
QImage Blank(int width, int height);

// A knob face: a disc over the whole image filled clBtnFace with a clBtnShadow outline.
QImage KnobFace(int size);

// A pointer strip 10 x 5: a white disc in the left frame, a red disc in the right frame, both
// outlined black.
QImage PointerStrip();
} // namespace BuiltInImages
