#pragma once
// The outline of a rounded rectangle whose corners blend into the edges with
// continuous curvature (the rounded corners of touch-screen interface
// elements) instead of quarter circles. Each corner may be rounded or square.
//
// The outline is made of fixed multiples of the clamped corner radius
// s = min(r, min(W, H) · 0.5 / 1.52866483). Five size classes of the rect use
// their own element sequences, so the corners still meet cleanly when a side
// is too short for two full corners: with L = 3.0573299 · r, variant 1 for
// W > L and H > L, 2a for W > L ≥ H, 2b for H > L ≥ W, and for both sides at
// most L, 3a when H > W, otherwise 3b.
//
// Coordinates are y-up: top is the maxY side, right the maxX side. The
// outline is one move-to, line-tos and curve-tos and a close-path, running
// from the top edge to the right, down, left along the bottom and up. The rect
// is taken as it comes (not standardized).

#include "platform/BezierPath.h"

namespace foundation {

// Appends the outline of the variant the rect's size calls for.
void addIosRoundedRect(platform::BezierPath& path, const platform::Rect& rect, double cornerRadius,
                       bool isTopRightRounded, bool isBottomRightRounded, bool isBottomLeftRounded,
                       bool isTopLeftRounded);
// Append one variant's outline whatever the rect's size.
void addIosRoundedRect1(platform::BezierPath& path, const platform::Rect& rect, double cornerRadius,
                        bool isTopRightRounded, bool isBottomRightRounded, bool isBottomLeftRounded,
                        bool isTopLeftRounded);
void addIosRoundedRect2a(platform::BezierPath& path, const platform::Rect& rect, double cornerRadius,
                         bool isTopRightRounded, bool isBottomRightRounded, bool isBottomLeftRounded,
                         bool isTopLeftRounded);
void addIosRoundedRect2b(platform::BezierPath& path, const platform::Rect& rect, double cornerRadius,
                         bool isTopRightRounded, bool isBottomRightRounded, bool isBottomLeftRounded,
                         bool isTopLeftRounded);
void addIosRoundedRect3a(platform::BezierPath& path, const platform::Rect& rect, double cornerRadius,
                         bool isTopRightRounded, bool isBottomRightRounded, bool isBottomLeftRounded,
                         bool isTopLeftRounded);
void addIosRoundedRect3b(platform::BezierPath& path, const platform::Rect& rect, double cornerRadius,
                         bool isTopRightRounded, bool isBottomRightRounded, bool isBottomLeftRounded,
                         bool isTopLeftRounded);

platform::BezierPath bezierPathWithIosRoundedRect(const platform::Rect& rect, double cornerRadius,
                                                  bool isTopRightRounded, bool isBottomRightRounded,
                                                  bool isBottomLeftRounded, bool isTopLeftRounded);
// All four corners rounded.
platform::BezierPath bezierPathWithIosRoundedRect(const platform::Rect& rect, double cornerRadius);

} // namespace foundation
