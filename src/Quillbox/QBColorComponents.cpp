/*
 * Converts colour components between RGB spaces and to and from hue, saturation and brightness. A
 * kind is first mapped to a platform space, and conversions from platform colours and from other
 * kinds both end in QBColorComponentsConvert. The HSB helpers are plain arithmetic within one
 * space and carry the kind through unchanged, so a change of space has to be made on the RGB form.
 */
#include "Quillbox/QBColorComponents.h"

#include <cmath>

platform::ColorSpace QBColorSpaceForKind(unsigned kind)
{
    switch (kind) {
    case QBColorSpaceKindGenericRGB: return platform::ColorSpace::GenericRGB;
    case QBColorSpaceKindSRGB: return platform::ColorSpace::SRGB;
    case QBColorSpaceKindDisplayP3: return platform::ColorSpace::DisplayP3;
    case QBColorSpaceKindLinearSRGB: return platform::ColorSpace::LinearSRGB;
    default: return platform::ColorSpace::DeviceRGB;
    }
}

QBColorComponents QBColorComponentsFromCGColor(const platform::Color& color, unsigned targetKind)
{
    // The result is tagged sRGB here whatever kind was asked for, so callers should read the kind
    // from the result.
    if (!platform::isRGBColorSpace(color.colorSpace()))
        return {QBColorSpaceKindSRGB, 0, 0, 0};
    return QBColorComponentsConvert(color.colorSpace(), targetKind, color.redComponent(), color.greenComponent(),
                                    color.blueComponent());
}

QBColorComponents QBColorComponentsConvert(platform::ColorSpace source, unsigned targetKind, double c0, double c1,
                                           double c2)
{
    const platform::ColorSpace target = QBColorSpaceForKind(targetKind);
    // Components already in the target space keep their full double precision; the rest are
    // rounded to float.
    if (target == source)
        return {targetKind, c0, c1, c2};
    // One pixel of single-precision components, as an image conversion would hold it.
    const double pixel[4] = {double(float(c0)), double(float(c1)), double(float(c2)), 1};
    QBColorComponents result{targetKind, pixel[0], pixel[1], pixel[2]};
    if (!platform::isRGBColorSpace(source))
        return result;
    const auto converted = platform::Color::colorWithColorSpace(source, pixel).colorUsingColorSpace(target);
    if (converted) {
        result.c0 = double(float(converted->redComponent()));
        result.c1 = double(float(converted->greenComponent()));
        result.c2 = double(float(converted->blueComponent()));
    }
    return result;
}

QBColorComponents QBColorComponentsConvertFromKind(const QBColorComponents& source, unsigned targetKind)
{
    return QBColorComponentsConvert(QBColorSpaceForKind(source.kind), targetKind, source.c0, source.c1, source.c2);
}

platform::Color QBCGColorFromColorComponents(const QBColorComponents& components)
{
    const double c[4] = {components.c0, components.c1, components.c2, 1};
    return platform::Color::colorWithColorSpace(QBColorSpaceForKind(components.kind), c);
}

QBColorComponents QBColorComponentsToHSB(const QBColorComponents& rgb)
{
    const auto near = [](double x, double y) { return std::fabs(x - y) < 0.000001; };
    const double r = rgb.c0, g = rgb.c1, b = rgb.c2;
    const double max = std::fmax(r, std::fmax(g, b));
    const double min = std::fmin(r, std::fmin(g, b));
    double d = max - min;
    // Treats a nearly grey colour as grey, so that rounding noise does not produce a hue; hue and
    // saturation become 0.
    if (near(d, 0))
        d = 0;
    double c = 0, o = 0;
    if (d != 0) {
        // On a tie the earlier branch wins. Yellow (1, 1, 0) takes the red branch with c = 1 and d
        // = 1, which gives hue 1/6.
        if (near(max, r)) {
            c = g - b;
        } else if (near(max, g)) {
            c = b - r;
            o = 2;
        } else if (near(max, b)) {
            c = r - g;
            o = 4;
        }
    }
    const double ratio = d == 0 ? 0 : c / d;
    // Adding 6 lifts negative ratios into range: magenta (1, 0, 1) has ratio -1, which becomes 5
    // and gives hue 5/6.
    const double hue = std::fmod(std::fmod(ratio, 6) + o + 6, 6) / 6;
    return {rgb.kind, hue, max == 0 ? 0 : d / max, max};
}

QBColorComponents QBColorComponentsFromHSB(const QBColorComponents& hsb)
{
    // Subtracting the floor wraps the hue, so -0.25 becomes 0.75 and h is 4.5: sector 4, f = 0.5.
    // At full saturation and brightness t is 0.5 and p is 0, which gives (0.5, 0, 1).
    const double h = (hsb.c0 - std::floor(hsb.c0)) * 6;
    const double s = hsb.c1, v = hsb.c2;
    const double sector = std::floor(h);
    const double f = h - sector;
    const double p = 1 - s, q = 1 - f * s, t = 1 - (1 - f) * s;
    double r = 1, g = 1, b = 1;
    switch (int(sector)) {
    case 0: r = 1, g = t, b = p; break;
    case 1: r = q, g = 1, b = p; break;
    case 2: r = p, g = 1, b = t; break;
    case 3: r = p, g = q, b = 1; break;
    case 4: r = t, g = p, b = 1; break;
    case 5: r = 1, g = p, b = q; break;
    default: break;  // a hue that is not finite
    }
    return {hsb.kind, r * v, g * v, b * v};
}
