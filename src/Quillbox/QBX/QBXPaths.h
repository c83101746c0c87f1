#pragma once
// Path shapes of drawing programs whose outlines are program semantics.
//
// The rounded rectangles of drawing programs, each corner rounded or square,
// in two styles: classic quarter circles, or continuous corners whose
// curvature changes gradually (the outlines of foundation/IosRoundedRect).
// Devices reproduce programs, so these outlines are program semantics.
//
// Corner flags: 1 = (minX, maxY), 2 = (maxX, maxY), 4 = (maxX, minY),
// 8 = (minX, minY); in a y-up space top-left, top-right, bottom-right and
// bottom-left. The rectangles handed in are sanitised (sizes not negative).

#include "platform/BezierPath.h"

enum QBXCorner : unsigned {
    QBXCornerTopLeft = 1,
    QBXCornerTopRight = 2,
    QBXCornerBottomRight = 4,
    QBXCornerBottomLeft = 8,
    QBXCornerAll = 15,
};

// One closed subpath. The radius is limited to half the shorter side; a
// negative or NaN radius is 0. Classic outlines start at the bottom-left
// corner and run counter-clockwise; continuous ones start on the top side
// and run clockwise.
platform::BezierPath QBXPathAddRoundedRectWithCorners(unsigned corners, bool continuous, double radius,
                                                      const platform::Rect& rect);
// Appends the continuous outline for a radius already limited as above.
void QBXPathAddContinuousCornerRect(platform::BezierPath& path, unsigned corners, double radius,
                                    const platform::Rect& rect);

// The elliptical arc inscribed in r: a circular arc of radius w / 2 from
// `startDegrees` to `endDegrees` (the platform's direction: counter-clockwise
// unless `clockwise`, in a y-up space), squeezed vertically by h / w and
// centred in r; `closed` adds a line to the centre and closes. Empty for a
// rect of zero width (the squeeze would not be finite).
platform::BezierPath QBXPathWithArc(const platform::Rect& r, double startDegrees, double endDegrees, bool clockwise,
                                    bool closed);
