#pragma once
// Pixel comparisons shared by the tests: of bitmaps drawn two ways, and of
// windows grabbed from the screen.

#include "platform/Bitmap.h"

#include <QColor>
#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace testsupport {

// Each of red, green and blue within the tolerance of the colour's.
inline bool pixelNear(QRgb pixel, const QColor& color, int tolerance = 6)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
        && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

// The largest difference of one channel between two bitmaps of one size
// (premultiplied bytes); 256 when the sizes differ.
inline int maxChannelDifference(const platform::Bitmap& a, const platform::Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.pixelPremultiplied(x, y), q = b.pixelPremultiplied(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return worst;
}

} // namespace testsupport
