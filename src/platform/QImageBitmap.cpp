/*
 * Hands pixels across between Bitmap and QImage, either by sharing the bitmap's memory or by
 * copying rows, and answers null input with a null result.
 */
#include "platform/QImageBitmap.h"

#include <QImage>

#include <cstring>

namespace platform {

// Qt passes the heap-allocated shared_ptr to releasePixelOwner when the last QImage on this buffer
// goes, so the view may outlive `bitmap`.
QImage qimageOverBitmap(const Bitmap& bitmap)
{
    if (bitmap.isNull())
        return {};
    // Qt only reads through a const uchar* image unless asked to detach.
    return QImage(bitmap.constBits(), bitmap.width(), bitmap.height(), bitmap.bytesPerRow(),
                  bitmap.hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, Bitmap::releasePixelOwner,
                  new std::shared_ptr<void>(bitmap.pixelOwner()));
}

QImage opaqueQImage(const Bitmap& bitmap)
{
    if (bitmap.isNull())
        return {};
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Goes through scanLine for each row because the two strides may differ; a pixel 0x00123456
    // becomes 0xFF123456.
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(bitmap.scanLine(y));
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return image;
}

Bitmap bitmapFromQImage(const QImage& source)
{
    if (source.isNull() || source.width() > Bitmap::kMaxDimension || source.height() > Bitmap::kMaxDimension)
        return {};
    const bool hasAlpha = source.hasAlphaChannel();
    const QImage image =
        source.convertToFormat(hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    Bitmap bitmap(image.width(), image.height(), hasAlpha);
    if (bitmap.isNull())
        return {};
    // Both formats take 4 bytes a pixel, and copying width * 4 leaves out row padding, which may
    // differ between the two.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bitmap.scanLine(y), image.constScanLine(y), size_t(image.width()) * 4);
    return bitmap;
}

} // namespace platform
