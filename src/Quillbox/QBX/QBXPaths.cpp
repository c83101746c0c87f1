/*
 * Builds outlines for rectangles with chosen round corners and for arcs of ovals. Corners are
 * either plain circular arcs drawn here or continuous curves from the foundation. Arc angles are
 * in degrees, and y0 counts as the bottom edge.
 */
#include "Quillbox/QBX/QBXPaths.h"

#include "foundation/IosRoundedRect.h"
#include "platform/AffineTransform.h"

#include <algorithm>
#include <cmath>

using platform::Point;

platform::BezierPath QBXPathAddRoundedRectWithCorners(unsigned corners, bool continuous, double radius,
                                                      const platform::Rect& rect)
{
    const double x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
    // The radius is held to half the shorter side so that neighbouring corners cannot overlap: 30
    // on a 100 by 40 rectangle becomes 20.
    double r = std::min(radius, std::min(x1 - x0, y1 - y0) / 2);
    // Written as a negation so that NaN is caught along with negative radii.
    if (!(r >= 0))
        r = 0;
    platform::BezierPath path;
    if (continuous) {
        QBXPathAddContinuousCornerRect(path, corners, r, rect);
        return path;
    }
    // The outline starts here and runs through bottom right, top right and top left; each arc's
    // angles fit that direction.
    if (corners & QBXCornerBottomLeft)
        path.appendBezierPathWithArcWithCenter({x0 + r, y0 + r}, r, 180, 270);
    else
        path.moveToPoint({x0, y0});
    if (corners & QBXCornerBottomRight)
        path.appendBezierPathWithArcWithCenter({x1 - r, y0 + r}, r, 270, 360);
    else
        path.lineToPoint({x1, y0});
    if (corners & QBXCornerTopRight)
        path.appendBezierPathWithArcWithCenter({x1 - r, y1 - r}, r, 0, 90);
    else
        path.lineToPoint({x1, y1});
    if (corners & QBXCornerTopLeft)
        path.appendBezierPathWithArcWithCenter({x0 + r, y1 - r}, r, 90, 180);
    else
        path.lineToPoint({x0, y1});
    path.closePath();
    return path;
}

// Adds to the given path and passes the radius on unclamped.
void QBXPathAddContinuousCornerRect(platform::BezierPath& path, unsigned corners, double radius,
                                    const platform::Rect& rect)
{
    // The five outlines (by the rect's size against 3.0573299 radii) and their
    // corner replacement live in one table set, in the foundation.
    foundation::addIosRoundedRect(path, rect, radius, corners & QBXCornerTopRight, corners & QBXCornerBottomRight,
                                  corners & QBXCornerBottomLeft, corners & QBXCornerTopLeft);
}

platform::BezierPath QBXPathWithArc(const platform::Rect& r, double startDegrees, double endDegrees, bool clockwise, bool closed)
{
    platform::BezierPath path;
    const double w = r.size.width, h = r.size.height;
    // The negated test also turns away a NaN width.
    if (!(w > 0))  // the vertical factor h / w would not be finite
        return path;
    path.appendBezierPathWithArcWithCenter({0, 0}, w / 2, startDegrees, endDegrees, clockwise);
    // Closing runs through the centre, which makes a wedge; it must happen while the centre is
    // still the origin.
    if (closed) {
        path.lineToPoint({0, 0});
        path.closePath();
    }
    // The circle is flattened first and moved afterwards. In the other order the midpoint's y
    // would be scaled too: at h / w = 0.5, 70 would become 35.
    platform::AffineTransform t = platform::AffineTransform::scaling(1, h / w);
    t.append(platform::AffineTransform::translation(r.midX(), r.midY()));
    path.transformUsingAffineTransform(t);
    return path;
}

