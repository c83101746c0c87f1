#pragma once
// Pixel probes of artwork drawings: a drawing rendered at 1× or 2× through
// Context::bitmapContext into a transparent sRGB bitmap, and the colour read
// back at a point given in points (y up from the lower left, as the drawing
// sees it), compared with a colour's sRGB components.

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

namespace testsupport {

struct ArtworkRendering {
    platform::Bitmap bitmap;
    double scale = 1;
    platform::Size size;
};

// `draw` runs with the bitmap's context current, in points, y up.
inline ArtworkRendering renderArtwork(platform::Size size, double scale, const std::function<void()>& draw)
{
    ArtworkRendering rendering{platform::Bitmap(int(std::ceil(size.width * scale)),
                                                int(std::ceil(size.height * scale)), true),
                               scale, size};
    rendering.bitmap.setColorSpace(platform::ColorSpace::SRGB);
    rendering.bitmap.fill(0);
    {
        auto context = platform::Context::bitmapContext(rendering.bitmap, scale);
        platform::Context::Scope current(context.get());
        draw();
        context->finish();
    }
    return rendering;
}

// The straight (un-premultiplied) 8-bit pixel that covers the point.
inline platform::RGBA8 probeArtwork(const ArtworkRendering& rendering, platform::Point point)
{
    const int x = std::clamp(int(std::floor(point.x * rendering.scale)), 0, rendering.bitmap.width() - 1);
    const int yFromBottom = int(std::floor(point.y * rendering.scale));
    const int y = std::clamp(rendering.bitmap.height() - 1 - yFromBottom, 0, rendering.bitmap.height() - 1);
    return rendering.bitmap.pixelRGBA8(x, y);
}

// Empty when the pixel at the point is within `tolerance` levels of the
// colour's sRGB (alpha included; colour channels only where the pixel is not
// fully transparent), otherwise a description of the difference.
inline std::string artworkProbeMismatch(const ArtworkRendering& rendering, platform::Point point,
                                        const platform::Color& expected, int tolerance = 1)
{
    const platform::RGBA8 got = probeArtwork(rendering, point);
    const platform::RGBA want = expected.srgbComponents();
    const auto level = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    bool same = std::abs(int(got.a) - level(want.alpha)) <= tolerance;
    if (same && got.a != 0)
        same = std::abs(int(got.r) - level(want.red)) <= tolerance
            && std::abs(int(got.g) - level(want.green)) <= tolerance
            && std::abs(int(got.b) - level(want.blue)) <= tolerance;
    if (same)
        return {};
    std::ostringstream out;
    out << "at (" << point.x << ", " << point.y << ") pt, " << rendering.scale << "×: got rgba(" << int(got.r) << ", "
        << int(got.g) << ", " << int(got.b) << ", " << int(got.a) << "), expected (" << level(want.red) << ", "
        << level(want.green) << ", " << level(want.blue) << ", " << level(want.alpha) << ")";
    return out.str();
}

// The extent of the pixels with at least `minAlpha`, in points (y up).
struct InkedExtent {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};

inline InkedExtent inkedExtent(const ArtworkRendering& r, int minAlpha = 1)
{
    InkedExtent extent;
    const int h = r.bitmap.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < r.bitmap.width(); ++x)
            if (r.bitmap.pixelRGBA8(x, y).a >= minAlpha) {
                extent.minX = std::min(extent.minX, x / r.scale);
                extent.maxX = std::max(extent.maxX, (x + 1) / r.scale);
                extent.minY = std::min(extent.minY, (h - 1 - y) / r.scale);
                extent.maxY = std::max(extent.maxY, (h - y) / r.scale);
            }
    return extent;
}

inline std::string describePixel(const platform::RGBA8& p)
{
    return "rgba(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", "
        + std::to_string(p.a) + ")";
}

// Drawn with a red item colour and a blue secondary one: empty when red
// rules at `top` and blue at `bottom` (or the other way round when the
// secondary colour should be on top), otherwise what was found.
inline std::string itemGradientDirectionMismatch(const ArtworkRendering& r, platform::Point top,
                                                 platform::Point bottom, bool secondaryOnTop)
{
    const platform::RGBA8 upper = probeArtwork(r, top), lower = probeArtwork(r, bottom);
    const bool opaque = upper.a == 255 && lower.a == 255;
    if (opaque && (upper.b > upper.r) == secondaryOnTop && (lower.b > lower.r) == !secondaryOnTop)
        return {};
    return "top " + describePixel(upper) + ", bottom " + describePixel(lower);
}

// The largest red level among the fully opaque pixels.
inline int brightestOpaqueRed(const ArtworkRendering& r)
{
    int most = 0;
    for (int y = 0; y < r.bitmap.height(); ++y)
        for (int x = 0; x < r.bitmap.width(); ++x) {
            const platform::RGBA8 p = r.bitmap.pixelRGBA8(x, y);
            if (p.a == 255)
                most = std::max(most, int(p.r));
        }
    return most;
}

} // namespace testsupport
