/*
 * Converts colours between red, green, blue and a hue, saturation, brightness form, and prepares
 * pattern colours and gradient ends. The two conversions share one scale, with the hue a fraction
 * of a turn cut into six sectors, so a change to one needs the same change in the other. The
 * functions keep no state; the gradient geometry is left to the foundation.
 */
#include "Quillbox/QBX/QBXPaint.h"

#include "foundation/BezierPathAdditions.h"
#include "platform/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace {
bool nearlyEqual(double x, double y) { return std::fabs(x - y) < 0.000001; }
} // namespace

QBXHSBA QBXColorGetHSBA(double r, double g, double b, double a)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    double hue = 0;
    // Grey must be caught first, since the sector formulas divide by d.
    if (nearlyEqual(d, 0))
        hue = 0;
    else if (nearlyEqual(max, r))
        hue = std::fmod((g - b) / d, 6);
    else if (nearlyEqual(max, g))
        hue = std::fmod((b - r) / d, 6) + 2;
    else if (nearlyEqual(max, b))
        hue = std::fmod((r - g) / d, 6) + 4;
    QBXHSBA out;
    // Reds leaning to blue come out negative, and adding 6 brings them round: (1, 0, 0.5) gives
    // -0.5, then 5.5 / 6, about 0.917.
    out.hue = std::fmod(hue + 6, 6) / 6;
    out.saturation = nearlyEqual(d, 0) ? 0 : d / max;
    out.brightness = max;
    out.alpha = a;
    return out;
}

platform::Color QBXColorCreateWithHSBA(platform::ColorSpace space, const QBXHSBA& c)
{
    const double h6 = 6 * c.hue;
    const double floored = std::floor(h6);
    // Out of range (and NaN) hues fall into no sector; they give black.
    const long long i = std::isfinite(floored) && std::fabs(floored) < 1e15 ? (long long)floored : -1;
    // A hue of 1.25 gives h6 = 7.5 and i = 7, hence sector 1 with f = 0.5, the same as a hue of
    // 0.25.
    const long long sector = i % 6;  // truncating: negative for a negative hue
    const double f = h6 - floored;
    const double v = c.brightness, s = c.saturation;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    // In even sectors t rises with f; in odd ones q falls. Hue 1/12 at full saturation and
    // brightness gives f = 0.5 and t = 0.5, so the colour is (1, 0.5, 0).
    const double t = v * (1 - s * (1 - f));
    double rgb[3] = {0, 0, 0};
    switch (sector) {
    case 0: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
    case 4: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
    case 5: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
    default: break;
    }
    const double components[4] = {rgb[0], rgb[1], rgb[2], c.alpha};
    return platform::Color::colorWithColorSpace(space, components);
}

std::optional<platform::Color> QBXPatternColorCreateWithImage(const platform::Bitmap& image)
{
    if (image.isNull())
        return std::nullopt;
    return platform::Color::colorWithPatternImage(platform::Image::imageWithBitmap(image, 1));
}

void QBXAngleGradientPoints(const platform::BezierPath& shape, double degrees, platform::Point* start,
                            platform::Point* end)
{
    foundation::angleGradientPoints(shape, degrees, start, end);
}
