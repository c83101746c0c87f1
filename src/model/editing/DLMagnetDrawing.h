#pragma once
// What the magnet guides share when they draw: magenta strokes into the
// current context, in view coordinates, ends on pixel centres.

#include "foundation/DLGeometry.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"

namespace dlmagnet {

inline platform::Color guideColor(double alpha)
{
    return platform::Color::colorWithRed(1, 0, 1, alpha);
}

// Strokes the path 1 point wide in the colour (inside a saved state).
inline void strokeGuidePath(platform::Context& context, const platform::BezierPath& path,
                            const platform::Color& color)
{
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(1);
    context.strokePath(path);
    context.restoreGState();
}

// The segment a–b with both ends moved onto the pixel grid of a 1-point line.
inline platform::BezierPath sharpSegment(platform::Point a, platform::Point b)
{
    platform::BezierPath path;
    path.moveToPoint(DLPointAlignedForLineWidth(a, 1));
    path.lineToPoint(DLPointAlignedForLineWidth(b, 1));
    return path;
}

// The chord of the infinite line through the (sharpened) ends across the
// bounds, stroked 1 point wide; nothing when there is no such chord.
inline void strokeChord(platform::Context& context, const DLLine& viewLine, const platform::Rect& bounds,
                        double alpha)
{
    const DLLine sharp{DLPointAlignedForLineWidth(viewLine.start, 1), DLPointAlignedForLineWidth(viewLine.end, 1)};
    DLPoint a, b;
    if (!DLLineClippedToRect(sharp, bounds, &a, &b))
        return;
    platform::BezierPath chord;
    chord.moveToPoint(a);
    chord.lineToPoint(b);
    strokeGuidePath(context, chord, guideColor(alpha));
}

} // namespace dlmagnet
