#pragma once
// Gradients made from colours and locations, their stops read as arrays, and
// gradients derived stop by stop: darker, lighter, (de)saturated and with a
// new opacity. A derived gradient keeps the stop locations and the colour
// space of the one it comes from and changes only the stop colours.

#include "platform/Color.h"
#include "platform/Gradient.h"

#include <vector>

namespace foundation {

// Two stops, `color1` at 0 and `color2` at 1 (the platform's start/end form).
platform::Gradient gradientWithColor1(const platform::Color& color1, const platform::Color& color2);
// Stops at the given locations in the colour space of the first colour
// (GenericRGB for a pattern or no colours). The arrays should be equally
// long; with fewer locations than colours the colours are spread evenly.
platform::Gradient gradientWithColors(const std::vector<platform::Color>& colors,
                                      const std::vector<double>& locations);

// The stop colours / locations in stop order.
std::vector<platform::Color> colors(const platform::Gradient& gradient);
std::vector<double> locations(const platform::Gradient& gradient);

// Each of red, green, blue and alpha is c1 + (c2 − c1)·t (t not clamped), in
// the colour space of `color1` when it is an RGB space (color2 converted
// into it), otherwise in sRGB.
platform::Color interpolatedColorForColor1(const platform::Color& color1, const platform::Color& color2,
                                           double t);

// Every stop blended toward black / white by `level` (0…1).
platform::Gradient shadowWithLevel(const platform::Gradient& gradient, double level);
platform::Gradient highlightWithLevel(const platform::Gradient& gradient, double level);
// Every stop with its saturation multiplied by `level`, hue, brightness and
// alpha kept (hue, saturation and brightness of the stop in the gradient's
// own colour space).
platform::Gradient saturateWithLevel(const platform::Gradient& gradient, double level);
// Every stop with its alpha replaced (not multiplied) by `alpha`.
platform::Gradient copyWithOpacity(const platform::Gradient& gradient, double alpha);

} // namespace foundation
