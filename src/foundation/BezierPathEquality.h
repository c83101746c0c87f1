#pragma once
// Whether two Bézier paths describe the same outline within 0.0001
// (differences of exactly 0.0001 still count as equal), optionally also the
// same winding rule and stroke settings; and whether a path is exactly an
// axis-aligned rectangle.

#include "platform/BezierPath.h"

#include <optional>
#include <set>
#include <utility>

constexpr double kDLPathEqualityTolerance = 0.0001;

// |p.x − q.x| ≤ tolerance and |p.y − q.y| ≤ tolerance.
bool DLPointEqualWithTolerance(platform::Point p, platform::Point q, double tolerance);
bool DLSizeEqualWithTolerance(platform::Size s, platform::Size t, double tolerance);
// x, y, width and height each differ by at most the tolerance.
bool DLRectEqualWithTolerance(double tolerance, const platform::Rect& r, const platform::Rect& s);

namespace foundation {

// Options of isEqualToBezierPath, bit flags.
enum DLBezierPathEqualityOptions : unsigned {
    DLBezierPathEqualityOutline = 0,
    DLBezierPathEqualityWindingRule = 1,   // also the winding rule
    DLBezierPathEqualityStrokeSettings = 2, // also cap, join, width, miter limit, flatness and dash
};

bool isEqualToBezierPath(const platform::BezierPath& path, const platform::BezierPath& other, unsigned options);
// Points an element type carries: 1 for move-to and line-to, 3 for curve-to,
// 0 for close-path and any other number.
int pointCountForElement(int elementType);

// A rectangle vertex, x then y; vertex sets compare exactly.
using DLRectangleVertex = std::pair<double, double>;
// The path's vertices when it is one chain of horizontal and vertical lines
// with exactly four distinct vertices; none otherwise.
std::optional<std::set<DLRectangleVertex>> rectangleVertexes(const platform::BezierPath& path);
// The vertices exist and are the four corners of the path's bounds.
bool isRectangle(const platform::BezierPath& path);

} // namespace foundation
