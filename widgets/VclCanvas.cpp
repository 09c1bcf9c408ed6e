#include "widgets/VclCanvas.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace VclCanvas
{

QRect Rect(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}

void Rectangle(QPainter &painter, int l, int t, int r, int b, std::optional<QColor> pen,
               std::optional<QColor> brush)
{
    if (!pen)
    {
        if (brush)
            painter.fillRect(Rect(l, t, r - 1, b - 1), *brush);
        return;
    }
    if (r <= l || b <= t)
        return;
    if (brush)
        painter.fillRect(Rect(l + 1, t + 1, r - 1, b - 1), *brush);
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
    painter.drawEllipse(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1));
    painter.restore();
}

void CopyRect(QImage &target, int x, int y, const QImage &source, int l, int t, int r, int b)
{
    if (target.isNull() || source.isNull())
        return;
    // Clip the source rectangle to both images, moving the target corner along.
    if (l < 0)
    {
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
    r = std::min({r, source.width(), l + target.width() - x});
    b = std::min({b, source.height(), t + target.height() - y});
    if (r <= l || b <= t)
        return;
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
