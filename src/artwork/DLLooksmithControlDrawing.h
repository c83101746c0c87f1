#pragma once
// Small path and text helpers shared by the control faces and the control
// pictures: rectangles with only some corners rounded, segments, and text
// laid straight into a rectangle from its top (no measuring, no clip); and
// the call that lets a flipped view draw the faces upright.

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

#include <QString>

#include <functional>

struct DLLooksmithPart;

namespace dlcontrols {

// Which corners of a rectangle are rounded (y up: "top" is the maximum y).
enum Corner : unsigned {
    BottomLeft = 1,
    BottomRight = 2,
    TopRight = 4,
    TopLeft = 8,
    LeftCorners = BottomLeft | TopLeft,
    RightCorners = BottomRight | TopRight,
    BottomCorners = BottomLeft | BottomRight,
};

// The rectangle with the named corners rounded by `radius` (limited to half
// the shorter side) and the others square, counter-clockwise from the
// bottom edge.
platform::BezierPath roundedCornersRect(const platform::Rect& rect, double radius, unsigned corners);


// The text laid out at the rectangle's width with the alignment (0 left,
// 1 right, 2 centre) and drawn hanging from the rectangle's top, neither
// centred nor clipped. A null or empty text draws nothing.
void drawTextFromTop(const QString& text, const platform::Rect& rect, const platform::Font& font,
                     const platform::Color& color, qint64 alignment);

// Runs `draw` with `frame` so that a drawing written y up comes out upright
// in a flipped view too: there the context is mirrored about the frame's
// middle for the call. Leaves the context's state as it found it.
void drawUpright(const platform::Rect& frame, bool flipped, const std::function<void(const platform::Rect&)>& draw);

// Adds the markers, the placeholder, the export-sheet icons and the control
// pictures to the part: their drawing rows and kept getters.
void addControlPictures(DLLooksmithPart& part);

} // namespace dlcontrols
