/*
 * Pixel-exact drawing helpers that take coordinates with exclusive right and bottom edges, built
 * on QPainter fills and on direct row copies between images. Rect turns such edges into a QRect.
 * Rectangle, HatchedRectangle and the line helpers fill one-pixel bands, so pen widths do not
 * change which pixels are hit, and Ellipse and HatchedRectangle switch antialiasing off.
 */
#include "widgets/VclCanvas.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace VclCanvas
{

int PainterPixel(double whole)
{
    // NaN has no integer value. Any other out-of-range double is clamped to ±kPainterLimit first,
    // because converting it to int directly would be undefined.
    if (std::isnan(whole))
        return 0;
    return static_cast<int>(
        std::clamp(whole, static_cast<double>(-kPainterLimit), static_cast<double>(kPainterLimit)));
}

QRect Rect(int l, int t, int r, int b)
{
    // Right and bottom are exclusive: Rect(1, 1, 19, 9) is 18x8 at (1, 1).
    return QRect(l, t, r - l, b - t);
}

void Rectangle(QPainter &painter, int l, int t, int r, int b, std::optional<QColor> pen,
               std::optional<QColor> brush)
{
    if (!pen)
    {
        // Without a pen, the fill stops one pixel short of r and b.
        if (brush && r - 1 > l && b - 1 > t)
            painter.fillRect(Rect(l, t, r - 1, b - 1), *brush);
        return;
    }
    if (r <= l || b <= t)
        return;
    if (brush)
        painter.fillRect(Rect(l + 1, t + 1, r - 1, b - 1), *brush);
    // Four one-pixel bands form the outline inside [l, r) x [t, b).
    painter.fillRect(Rect(l, t, r, t + 1), *pen);
    painter.fillRect(Rect(l, b - 1, r, b), *pen);
    painter.fillRect(Rect(l, t, l + 1, b), *pen);
    painter.fillRect(Rect(r - 1, t, r, b), *pen);
}

void Ellipse(QPainter &painter, int l, int t, int r, int b, std::optional<QColor> pen,
             std::optional<QColor> brush)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen ? QPen(*pen, 0) : QPen(Qt::NoPen));
    painter.setBrush(brush ? QBrush(*brush) : QBrush(Qt::NoBrush));
    // The rectangle is shifted half a pixel and shrunk by one, so a cosmetic pen outline lands on
    // pixel centres from l to r - 1.
    painter.drawEllipse(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1));
    painter.restore();
}

void HatchedRectangle(QPainter &painter, int l, int t, int r, int b, const QColor &color,
                      Qt::BrushStyle pattern)
{
    if (r <= l || b <= t)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The pattern is anchored at the painter origin so that adjacent hatched areas line up.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(Rect(l + 1, t + 1, r - 1, b - 1), QBrush(color, pattern));
    painter.restore();
    Rectangle(painter, l, t, r, b, color, std::nullopt);
}

namespace
{

// The pixels from a toward b with b left out, as the first pixel and a count: (first, count).
std::pair<int, int> Span(int a, int b)
{
    if (b >= a)
        return {a, b - a};
    // Going backwards, a is included and b excluded: Span(5, 2) gives {3, 3}, which covers pixels
    // 3 to 5.
    return {b + 1, a - b};
}

} // namespace

void HLine(QPainter &painter, int x1, int x2, int y, const QColor &color)
{
    const auto [first, count] = Span(x1, x2);
    if (count > 0)
        painter.fillRect(QRect(first, y, count, 1), color);
}

void VLine(QPainter &painter, int x, int y1, int y2, const QColor &color)
{
    const auto [first, count] = Span(y1, y2);
    if (count > 0)
        painter.fillRect(QRect(x, first, 1, count), color);
}

void DottedHLine(QPainter &painter, int x1, int x2, int y, const QColor &color)
{
    // Sets every second pixel from x1, stopping before x2 in either direction.
    const int step = x2 >= x1 ? 2 : -2;
    for (int x = x1; step > 0 ? x < x2 : x > x2; x += step)
        painter.fillRect(QRect(x, y, 1, 1), color);
}

void DottedVLine(QPainter &painter, int x, int y1, int y2, const QColor &color)
{
    const int step = y2 >= y1 ? 2 : -2;
    for (int y = y1; step > 0 ? y < y2 : y > y2; y += step)
        painter.fillRect(QRect(x, y, 1, 1), color);
}

void CopyRect(QImage &target, int x, int y, const QImage &source, int l, int t, int r, int b)
{
    if (target.isNull() || source.isNull())
        return;
    // Clip the source rectangle to both images, moving the target corner along.
    if (l < 0)
    {
        // Example: l = -3 with x = 10 becomes l = 0 and x = 13.
        x -= l;
        l = 0;
    }
    if (t < 0)
    {
        y -= t;
        t = 0;
    }
    if (x < 0)
    {
        l -= x;
        x = 0;
    }
    if (y < 0)
    {
        t -= y;
        y = 0;
    }
    // Right and bottom are limited both by the source and by the room left in the target.
    r = std::min({r, source.width(), l + target.width() - x});
    b = std::min({b, source.height(), t + target.height() - y});
    if (r <= l || b <= t)
        return;
    // Both images are 32-bit premultiplied, so each row is copied with one memcpy of QRgb values.
    if (target.format() != QImage::Format_ARGB32_Premultiplied)
        target.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto bytes = static_cast<size_t>(r - l) * sizeof(QRgb);
    for (int row = t; row < b; ++row)
    {
        const auto *from = reinterpret_cast<const QRgb *>(src.constScanLine(row)) + l;
        auto *to = reinterpret_cast<QRgb *>(target.scanLine(y + row - t)) + x;
        std::memcpy(to, from, bytes);
    }
}

} // namespace VclCanvas
