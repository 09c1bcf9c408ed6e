/*
 * Converts skin images to premultiplied ARGB, makes one colour transparent and cuts two-frame
 * strips. Frame and PointerFrame build on Argb and Keyed, so every non-null image they return
 * shares that format.
 */
#include "widgets/SkinImages.h"

namespace SkinImages
{

QImage Argb(const QImage &image)
{
    // A null or already converted image comes back as it is, with no conversion.
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Keyed(const QImage &image, QRgb key)
{
    QImage result = Argb(image);
    const QRgb rgbKey = key & 0x00FFFFFF;
    // Plots key every picture they publish: the bounds are read once, not per pixel.
    const int width = result.width();
    const int height = result.height();
    for (int y = 0; y < height; ++y)
    {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        // Only fully opaque pixels can match, and the key's own alpha is dropped. With key
        // 0x80123456, a pixel 0xFF123456 becomes 0, which is transparent black in premultiplied
        // form.
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) == 255 && (line[x] & 0x00FFFFFF) == rgbKey)
                line[x] = 0;
    }
    return result;
}

QImage LoadKeyed(const QString &path, QRgb key)
{
    const QImage image(path);
    return image.isNull() ? image : Keyed(image, key);
}

int FrameWidth(const QImage &strip)
{
    return strip.width() / 2;
}

QImage Frame(const QImage &strip, int index)
{
    const int w = FrameWidth(strip);
    if (w <= 0 || strip.height() <= 0)
        return QImage();
    // Index 0 gives the left frame and any other index the right one. For a 41-pixel strip each
    // frame is 20 wide and the last column is never used.
    return Argb(strip).copy(index == 0 ? 0 : w, 0, w, strip.height());
}

QImage PointerFrame(const QImage &strip, int index)
{
    QImage frame = Frame(strip, index);
    if (frame.isNull())
        return frame;
    const QRgb corner = frame.pixel(0, frame.height() - 1);
    return qAlpha(corner) == 255 ? Keyed(frame, corner) : frame;
}

QPoint FrameCorner(QPoint point, const QImage &strip)
{
    // For a 40×20 strip centred on (100, 50), the frame is drawn from (90, 40).
    return QPoint(point.x() - strip.width() / 4, point.y() - strip.height() / 2);
}

} // namespace SkinImages
