#pragma once
// Outlines several artwork drawings share: rectangles with only their top or
// only their bottom corners rounded, the arcs about the corners of the
// rectangle inset by the radius.

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

inline platform::BezierPath DLRectRoundedAtTop(const platform::Rect& r, double radius)
{
    platform::BezierPath path;
    path.moveToPoint({r.minX(), r.minY()});
    path.lineToPoint({r.maxX(), r.minY()});
    path.appendBezierPathWithArcWithCenter({r.maxX() - radius, r.maxY() - radius}, radius, 0, 90);
    path.appendBezierPathWithArcWithCenter({r.minX() + radius, r.maxY() - radius}, radius, 90, 180);
    path.closePath();
    return path;
}

inline platform::BezierPath DLRectRoundedAtBottom(const platform::Rect& r, double radius)
{
    platform::BezierPath path;
    path.moveToPoint({r.maxX(), r.maxY()});
    path.lineToPoint({r.minX(), r.maxY()});
    path.appendBezierPathWithArcWithCenter({r.minX() + radius, r.minY() + radius}, radius, 180, 270);
    path.appendBezierPathWithArcWithCenter({r.maxX() - radius, r.minY() + radius}, radius, 270, 360);
    path.closePath();
    return path;
}
