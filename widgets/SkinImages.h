#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

// Helpers for the images the controls draw from: colour-keyed transparency and two-frame strips.
// Every image they return is in QImage::Format_ARGB32_Premultiplied.
namespace SkinImages
{
// The transparent colour of skin images: red 0x99, green 0x00, blue 0xFF.
inline constexpr QRgb SkinTransparentColor = 0xFF9900FF;

// The image as ARGB32_Premultiplied.
QImage Argb(const QImage &image);

// The image with every opaque pixel of the key colour (red, green and blue compared) made
// fully transparent.
QImage Keyed(const QImage &image, QRgb key);

// Reads an image file (or resource) and keys it; a null image when it cannot be read.
QImage LoadKeyed(const QString &path, QRgb key);

// Two-frame strips: frame width = image width div 2, frame height = image height.
int FrameWidth(const QImage &strip);

// The left (index 0) or right (index 1) frame of a strip.
QImage Frame(const QImage &strip, int index);

// A pointer frame: the frame keyed by the colour of its bottom-left pixel.
QImage PointerFrame(const QImage &strip, int index);

// Where a strip's frame is drawn so that it is centred on the point: the point less
// image width div 4 and image height div 2.
QPoint FrameCorner(QPoint point, const QImage &strip);
} // namespace SkinImages
