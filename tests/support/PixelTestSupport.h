#pragma once
// Pixel comparisons shared by the tests: of bitmaps drawn two ways, and of
// windows grabbed from the screen.

#include "platform/Bitmap.h"

#include <QColor>
#include <QRgb>

#include <algorithm>
#include <cmath>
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

// How many pixels of `theirs` lie, in some premultiplied channel, outside
// the range that channel takes in `ours` over the pixel's 3×3 neighbourhood,
// widened by the tolerance: two drawings of one picture whose edges are
// antialiased apart or placed a fraction of a pixel apart count none. Every
// pixel when the sizes differ.
inline long pixelsOutsideNeighbourhood(const platform::Bitmap& ours, const platform::Bitmap& theirs, int tolerance)
{
    if (ours.width() != theirs.width() || ours.height() != theirs.height())
        return long(std::max(ours.width(), theirs.width())) * std::max(ours.height(), theirs.height());
    long outside = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            int low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
            for (int ny = std::max(0, y - 1); ny <= std::min(ours.height() - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(ours.width() - 1, x + 1); ++nx) {
                    const uint32_t p = ours.pixelPremultiplied(nx, ny);
                    for (int c = 0; c < 4; ++c) {
                        const int v = int((p >> (8 * c)) & 0xFF);
                        low[c] = std::min(low[c], v);
                        high[c] = std::max(high[c], v);
                    }
                }
            const uint32_t q = theirs.pixelPremultiplied(x, y);
            for (int c = 0; c < 4; ++c) {
                const int v = int((q >> (8 * c)) & 0xFF);
                if (v < low[c] - tolerance || v > high[c] + tolerance) {
                    ++outside;
                    break;
                }
            }
        }
    return outside;
}

// How far a drawing of ours is from another program's, both seen over
// white: the share of pixels off by more than a third of the range in some
// channel, and the mean of each pixel's largest channel difference.
struct OverWhiteDifference {
    double differingFraction = 1;
    double meanDifference = 255;
};

inline OverWhiteDifference compareOverWhite(const platform::Bitmap& ours, const platform::Bitmap& theirs)
{
    if (ours.width() != theirs.width() || ours.height() != theirs.height())
        return {};
    // pixelRGBA8 gives straight (not premultiplied) channels.
    const auto overWhite = [](const platform::RGBA8& p, int c) {
        const int premultiplied = c * p.a / 255;
        return int(std::lround(premultiplied + (255 - premultiplied) * (255 - p.a) / 255.0));
    };
    long differing = 0;
    double total = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const platform::RGBA8 a = ours.pixelRGBA8(x, y), b = theirs.pixelRGBA8(x, y);
            const int worst = std::max({std::abs(overWhite(a, a.r) - overWhite(b, b.r)),
                                        std::abs(overWhite(a, a.g) - overWhite(b, b.g)),
                                        std::abs(overWhite(a, a.b) - overWhite(b, b.b))});
            total += worst;
            if (worst > 85)
                ++differing;
        }
    const double count = double(ours.width()) * ours.height();
    return {differing / count, total / count};
}

// The lower-left width × height pixels of a bitmap (rows counted from its
// top), as a tile keeps of its square: what a tile's bitmap is compared with.
inline platform::Bitmap lowerLeftPart(const platform::Bitmap& whole, int width, int height)
{
    width = std::min(width, whole.width());
    height = std::min(height, whole.height());
    platform::Bitmap part(width, height, whole.hasAlpha());
    if (whole.isNull() || part.isNull())
        return {};
    part.setColorSpace(whole.colorSpace());
    for (int y = 0; y < height; ++y)
        std::copy_n(whole.scanLine(whole.height() - height + y), size_t(width) * 4, part.scanLine(y));
    return part;
}

} // namespace testsupport
