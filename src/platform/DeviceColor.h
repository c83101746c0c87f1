#pragma once
// Colours of the printing and measuring spaces that files bring (device
// CMYK, CIE L*a*b*) converted to sRGB through lcms2. The intent is relative
// colorimetric with black-point compensation: with it, device CMYK through
// Ghostscript's default CMYK profile gives the pixels Ghostscript renders
// for the same file (the perceptual intent is 20 levels off in magenta).

#include "platform/Color.h"

#include <QString>

#include <optional>

namespace platform {

// The CMYK profile device CMYK is read through (Ghostscript's default; the
// libgs-common package installs it).
QString defaultCMYKProfilePath();

// Inks 0…1 (values outside are limited) to sRGB, alpha 1; none when the
// CMYK profile cannot be read.
std::optional<RGBA> srgbFromDeviceCMYK(double cyan, double magenta, double yellow, double black);

// L* 0…100, a* and b* (D50 white) to sRGB, alpha 1, components limited to 0…1.
std::optional<RGBA> srgbFromLab(double lightness, double a, double b);

} // namespace platform
