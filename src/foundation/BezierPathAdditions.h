#pragma once
// Helpers over the platform's Bézier path: drawing an inner shadow, the
// on-curve points, touch and crossing tests of flattened paths, stroke
// outlines as fillable paths, pixel sharpening, the extreme points in a
// rotated frame, text as a path and circles. Conversion to and from cairo's
// path is platform::toCairoPath / platform::fromCairoPath (CairoPath.h); the
// dash of a path is read with BezierPath::lineDashPattern / lineDashPhase.
//
// The crossing queries compare every line segment with every other that can
// touch it (boxes are compared first), so they are meant for the flattened
// outline of one graphic at a time.

#include "platform/BezierPath.h"
#include "platform/Shadow.h"

#include <optional>
#include <vector>

namespace platform {
class AttributedString;
}

namespace foundation {

// ---- drawing ----------------------------------------------------------------
// Draws the shadow inside the path into the thread's current context: the
// shadow the outside of the shape would cast into it. Nothing happens without
// a shadow or a current context. The display scale does not change the
// drawing.
void drawInnerShadow(const platform::BezierPath& path, const std::optional<platform::Shadow>& shadow,
                     double displayScale = 1);

// The ends of a linear gradient at `degrees` (counter-clockwise from the x
// axis) across the path: along that direction, from the path's least to its
// greatest extent (control points included), through the middle of its
// extent across.
void angleGradientPoints(const platform::BezierPath& path, double degrees, platform::Point* start,
                         platform::Point* end);

// ---- points and crossings ---------------------------------------------------
// The point of every move-to and line-to and the end of every curve-to, in
// element order; close-paths contribute nothing.
std::vector<platform::Point> allPathPoints(const platform::BezierPath& path);
// True when the two paths touch: one holds a point of the other, or their
// flattened outlines cross.
bool intersectsWithPath(const platform::BezierPath& path, const platform::BezierPath& other);
// Where line segments of a flattened path cross each other. Neighbouring
// segments (which share a point through the element between them) are not
// paired. A curve-to is a broken precondition.
std::vector<platform::Point> selfIntersections(const platform::BezierPath& flatPath);
// Where a segment of `other` crosses a segment of `flatPath`, other's segments
// in the outer order; every crossing is listed, duplicates included. Both
// paths must be flat (a curve-to is a broken precondition).
std::vector<platform::Point> allIntersectionsWithPath(const platform::BezierPath& flatPath,
                                                      const platform::BezierPath& other);

// ---- outlines ---------------------------------------------------------------
// The area the path's stroke covers (width, cap, join, miter limit; its dash
// is not applied) as a fillable path.
platform::BezierPath bezierPathOfStroke(const platform::BezierPath& path);
// The same for the stroke dashed with one dash and one gap from the phase.
platform::BezierPath bezierPathOfStrokeUsingDash(const platform::BezierPath& path, double dash, double gap,
                                                 double phase);

// ---- building ---------------------------------------------------------------
// A line-to the end when control1 is within 0.001 of the current point and
// control2 within 0.001 of the end, otherwise a curve-to.
void curveOrLineToPoint(platform::BezierPath& path, platform::Point end, platform::Point control1,
                        platform::Point control2);
platform::BezierPath bezierPathWithCircleAtCenter(platform::Point centre, double radius);
// The glyph outlines of the text laid out rect.width wide, hanging from the
// rect's maxY edge downwards (y up). None for an empty string. There is one
// typesetter here, so its behaviour number changes nothing.
std::optional<platform::BezierPath> bezierPathWithAttributedString(const platform::AttributedString& text,
                                                                   const platform::Rect& rect,
                                                                   int typesetterBehavior = 0);

// ---- adjusting and measuring -----------------------------------------------
// Moves every on-curve point onto the pixel centre (DLPointOnHalfPixel); a
// curve's control points move with its end.
void sharpen(platform::BezierPath& path);
// The midpoints of the left and right sides of the path's bounds measured in
// a frame rotated by angleDegrees, mapped back to the path's space. Both are
// the zero point for an empty path.
void getLeftMostPoint(const platform::BezierPath& path, double angleDegrees, platform::Point* leftMost,
                      platform::Point* rightMost);

} // namespace foundation
