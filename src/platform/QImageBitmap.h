#pragma once
// QImage views of Bitmap pixels, for code that hands pixels to Qt (codecs,
// widgets). The layouts are identical, so no pixels are converted.

#include "platform/Bitmap.h"

class QImage;

namespace platform {

// A QImage over the bitmap's own pixels (no copy): Format_ARGB32_Premultiplied,
// or Format_RGB32 for a bitmap without alpha (whose alpha bytes must then be
// 0xFF for Qt; see opaqueQImage). The QImage keeps the pixels alive.
QImage qimageOverBitmap(const Bitmap& bitmap);
// A Format_RGB32 copy with every alpha byte set, as Qt expects of opaque
// images (cairo leaves those bytes undefined).
QImage opaqueQImage(const Bitmap& bitmap);
// A bitmap with a copy of the image's pixels, converted to premultiplied
// ARGB32 (or RGB32 when the image has no alpha channel); colour space tag sRGB.
// A null bitmap for a null or too large image.
Bitmap bitmapFromQImage(const QImage& image);

} // namespace platform
