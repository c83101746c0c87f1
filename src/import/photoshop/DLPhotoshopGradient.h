#pragma once
// Photoshop gradients as the document model wants them. A Photoshop gradient
// (of a gradient fill layer or a gradient overlay) has a style, an angle, a
// scale, an alignment flag, an offset and two stop lists, colours and
// transparencies, each stop with a location and a midpoint. The model's
// gradient has a type, start and end centres and radii in the graphic's own
// coordinates, an angle and one list of colour stops with a linearity per
// segment. `DLPhotoshopLayer::parseGradient` converts the one into the other;
// the helpers below are its steps, exposed so each can be checked alone.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

#include <memory>
#include <vector>

class DLPhotoshopDescriptor;

// One stop of the merged list. Locations and linearities stay in single
// precision, the precision the stops are computed in, so that equal
// locations compare equal after reversing and reflecting.
struct DLPhotoshopColorPoint {
    platform::Color color = platform::Color::colorWithRed(0, 0, 0, 1);
    // 0 at the gradient's start, 1 at its end.
    float location = 0;
    // Where, as a fraction of the segment from this point to the next, the
    // two end colours mix evenly; 0.5 is a straight blend.
    float linearity = 0.5f;
};
using DLPhotoshopColorPoints = std::vector<DLPhotoshopColorPoint>;

// The gradient geometry for one graphic and its stops.
struct DLPhotoshopParsedGradient {
    // 2 linear and reflected, 1 radial, angle and diamond, 0 any other style.
    qint64 fillGradientType = 0;
    platform::Point fillGradientStartCenter;
    platform::Point fillGradientEndCenter;
    double fillGradientStartRadius = 0; // always 0
    double fillGradientEndRadius = 0;
    // Degrees: the angle as read for linear and reflected gradients, else 0.
    double fillGradientAngle = 0;
    // Sorted by location; a point's linearity is that of the segment to the next.
    DLPhotoshopColorPoints points;
    QString gradientName;
};

// The point of the rectangle's edge in the direction `angle` (degrees in
// [0, 360), y up) from its centre.
platform::Point DLPhotoshopGradientEdgePoint(const platform::Rect& rect, double angle);
