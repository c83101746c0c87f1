/*
 * Builds gradients from colours and reads their stops back, leaving the gradient it is given
 * unchanged. The derived gradients all go through mapStops: each function supplies only a rule for
 * one colour, and mapStops applies it to the stops in order and rebuilds the gradient. Where the
 * platform returns no colour for a shadow or highlight, the stop keeps the colour it had, so the
 * number of stops stays the same.
 */
#include "foundation/GradientAdditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

using platform::Color;
using platform::ColorSpace;
using platform::Gradient;

namespace foundation {

namespace {

// A gradient with the same locations and space, each stop colour mapped.
Gradient mapStops(const Gradient& gradient, const std::function<Color(const Color&)>& map)
{
    std::vector<Color> newColors;
    std::vector<double> newLocations;
    newColors.reserve(gradient.stops().size());
    newLocations.reserve(gradient.stops().size());
    for (const platform::GradientStop& stop : gradient.stops()) {
        newColors.push_back(map(stop.color));
        newLocations.push_back(stop.location);
    }
    return Gradient(newColors, newLocations, gradient.colorSpace());
}

} // namespace

Gradient gradientWithColor1(const Color& color1, const Color& color2)
{
    return Gradient(color1, color2);
}

Gradient gradientWithColors(const std::vector<Color>& colors, const std::vector<double>& locations)
{
    // front() must not be called on an empty vector, so the fallback space is picked first.
    const ColorSpace space = colors.empty() ? ColorSpace::GenericRGB : colors.front().colorSpace();
    return Gradient(colors, locations, space);
}

std::vector<Color> colors(const Gradient& gradient)
{
    std::vector<Color> out;
    out.reserve(gradient.stops().size());
    for (const platform::GradientStop& stop : gradient.stops())
        out.push_back(stop.color);
    return out;
}

std::vector<double> locations(const Gradient& gradient)
{
    std::vector<double> out;
    out.reserve(gradient.stops().size());
    for (const platform::GradientStop& stop : gradient.stops())
        out.push_back(stop.location);
    return out;
}

Color interpolatedColorForColor1(const Color& color1, const Color& color2, double t)
{
    const ColorSpace space = platform::isRGBColorSpace(color1.colorSpace()) ? color1.colorSpace() : ColorSpace::SRGB;
    const auto componentsIn = [space](const Color& c) {
        // The zeros stay when the colour cannot be converted, so it then counts as transparent
        // black in the mix.
        double out[4] = {0, 0, 0, 0};
        if (std::optional<Color> converted = c.colorUsingColorSpace(space))
            converted->getComponents(out);
        return std::to_array(out);
    };
    const auto a = componentsIn(color1);
    const auto b = componentsIn(color2);
    double mixed[4];
    // With components 0.2 and 0.6, t = 0.25 gives 0.3; t = 1.5 goes past the second colour to 0.8.
    for (int i = 0; i < 4; ++i)
        mixed[i] = a[size_t(i)] + (b[size_t(i)] - a[size_t(i)]) * t;
    return Color::colorWithColorSpace(space, mixed);
}

Gradient shadowWithLevel(const Gradient& gradient, double level)
{
    return mapStops(gradient, [level](const Color& c) { return c.shadowWithLevel(level).value_or(c); });
}

Gradient highlightWithLevel(const Gradient& gradient, double level)
{
    return mapStops(gradient, [level](const Color& c) { return c.highlightWithLevel(level).value_or(c); });
}

Gradient saturateWithLevel(const Gradient& gradient, double level)
{
    const ColorSpace space = gradient.colorSpace();
    return mapStops(gradient, [space, level](const Color& c) {
        double h = 0, s = 0, b = 0, a = 0;
        c.getHue(&h, &s, &b, &a);
        if (!platform::isRGBColorSpace(space))
            return c; // a grey stop has no saturation to change
        double rgba[4] = {0, 0, 0, a};
        // A saturation of 0.6 at level 2 would be 1.2 and is held at 1. The finite test comes
        // first because clamp lets NaN through; a NaN or infinite product leaves the saturation as
        // it was.
        const double saturation = std::isfinite(s * level) ? std::clamp(s * level, 0.0, 1.0) : s;
        platform::hsbToRGB(h, saturation, b, &rgba[0], &rgba[1], &rgba[2]);
        return Color::colorWithColorSpace(space, rgba);
    });
}

Gradient copyWithOpacity(const Gradient& gradient, double alpha)
{
    return mapStops(gradient, [alpha](const Color& c) { return c.colorWithAlphaComponent(alpha); });
}

} // namespace foundation
