#pragma once

#include <QColor>
#include <QRect>
#include <optional>

class QImage;
class QPainter;

// Pixel conventions of the kit's drawing: rectangles are given as left, top, right, bottom with
// the right and bottom edges excluded, and the fixed colours below are used for the built-in
// images and default properties (never the platform palette, so every machine draws the same).
namespace VclCanvas
{
inline constexpr QRgb clBlack = 0xFF000000;
inline constexpr QRgb clWhite = 0xFFFFFFFF;
inline constexpr QRgb clRed = 0xFFFF0000;
inline constexpr QRgb clLime = 0xFF00FF00;
inline constexpr QRgb clYellow = 0xFFFFFF00;
inline constexpr QRgb clOlive = 0xFF808000;
inline constexpr QRgb clMaroon = 0xFF800000;
inline constexpr QRgb clSilver = 0xFFC0C0C0;
inline constexpr QRgb clBtnFace = 0xFFF0F0F0;
inline constexpr QRgb clBtnShadow = 0xFFA0A0A0;
inline constexpr QRgb clWindow = 0xFFFFFFFF;
inline constexpr QRgb clBlue = 0xFF0000FF;
inline constexpr QRgb clGreen = 0xFF008000;
inline constexpr QRgb clGray = 0xFF808080;

// The painter's range: pixel coordinates of world positions are kept within +-kPainterLimit, so
// that a far position is drawn beyond the edge, never wrapped, and sums of two stay in int.
inline constexpr int kPainterLimit = 1 << 22;
// A whole pixel coordinate computed in floating point (floor already taken), clamped into the
// painter's range; NaN gives 0.
int PainterPixel(double whole);

// The pixels of (l, t, r, b): columns l..r-1, rows t..b-1.
QRect Rect(int l, int t, int r, int b);

// A rectangle as the classic canvas draws it: with a pen, a one-pixel outline over the pixels
// of (l, t, r, b) and the brush inside; without a pen, the brush over (l, t, r - 1, b - 1).
void Rectangle(QPainter &painter, int l, int t, int r, int b, std::optional<QColor> pen,
               std::optional<QColor> brush);

// An ellipse inscribed in (l, t, r, b), aliased, with a one-pixel pen and an optional fill.
void Ellipse(QPainter &painter, int l, int t, int r, int b, std::optional<QColor> pen,
             std::optional<QColor> brush);

// A rectangle outlined with a one-pixel pen over the pixels of (l, t, r, b) and hatched inside
// with the pattern in the same colour; the ground stays visible between the hatch lines.
void HatchedRectangle(QPainter &painter, int l, int t, int r, int b, const QColor &color,
                      Qt::BrushStyle pattern);

// One-pixel lines as the classic canvas draws them: from the first point toward the second, the
// second point itself not drawn. Horizontal and vertical only; either direction.
void HLine(QPainter &painter, int x1, int x2, int y, const QColor &color);
void VLine(QPainter &painter, int x, int y1, int y2, const QColor &color);
// The same, dotted: every second pixel, starting with the first.
void DottedHLine(QPainter &painter, int x1, int x2, int y, const QColor &color);
void DottedVLine(QPainter &painter, int x, int y1, int y2, const QColor &color);

// Plain copy of the source rectangle (l, t, r, b) to the destination rectangle of the same
// size whose top-left corner is (x, y), alpha included; pixels outside either image are skipped.
void CopyRect(QImage &target, int x, int y, const QImage &source, int l, int t, int r, int b);
} // namespace VclCanvas
