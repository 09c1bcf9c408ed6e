/*
 * Both the built-in and the assigned images are stored as premultiplied ARGB.
 */
#include "widgets/SkinRole.h"

#include "widgets/SkinImages.h"

SkinRole::SkinRole(const QImage &builtIn) : builtIn(SkinImages::Argb(builtIn)) {}

void SkinRole::Assign(const QImage &image)
{
    owned = image.isNull() || image.width() <= 0 || image.height() <= 0 ? QImage() : SkinImages::Argb(image);
}
