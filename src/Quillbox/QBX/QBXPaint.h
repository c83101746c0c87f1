#pragma once
// Colour helpers of drawing programs: hue, saturation and brightness as the
// programs' colour derivations compute them, pattern colours, and the ends of
// a gradient drawn at an angle across a shape.

#include "platform/Bitmap.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"

#include <optional>

struct QBXHSBA {
    double hue = 0;  // a fraction of a full turn, 0 ≤ hue < 1 for colours read from RGB
    double saturation = 0;
    double brightness = 0;
    double alpha = 0;
};

// HSBA of red, green, blue and alpha (hexcone model; differences below
// 0.000001 count as none, so grey and black have hue and saturation 0).
QBXHSBA QBXColorGetHSBA(double red, double green, double blue, double alpha);
// The colour of HSBA in the colour space. A hue of 1 or more wraps around; a
// negative hue gives black with the given alpha.
platform::Color QBXColorCreateWithHSBA(platform::ColorSpace space, const QBXHSBA& hsba);
// A pattern colour tiling the image at its pixel size; none for a null image.
std::optional<platform::Color> QBXPatternColorCreateWithImage(const platform::Bitmap& image);

// The ends of a linear gradient at `degrees` across the shape: along that
// direction, from the shape's least to its greatest extent (control points
// included), through the middle of its extent across.
void QBXAngleGradientPoints(const platform::BezierPath& shape, double degrees, platform::Point* start,
                            platform::Point* end);
