/*
 * Computes the five-line text-alignment glyphs: one shared helper places and spaces the lines, and
 * the three class methods only supply the numbers that line them up on a left edge, a centre or a
 * right edge.
 */
#include "artwork/DLIcons.h"

#include "platform/ArchivedObjects.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "artwork/DLLooksmith.h"

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;

namespace {

// x0 = trunc(midX − leftOffset), y0 = trunc(midY − 4) + 0.5; the 1st, 3rd
// and 5th lines run from x0 to x0 + 23, the 2nd and 4th from x0 + evenStart
// to x0 + evenEnd.
platform::BezierPath textAlignmentPath(const platform::Rect& rect, double leftOffset, double evenStart, double evenEnd)
{
    const double midX = rect.origin.x + rect.size.width / 2;
    const double midY = rect.origin.y + rect.size.height / 2;
    const double x0 = std::trunc(midX - leftOffset);
    // A midY of 11.5 gives 7.5, so the lines sit at 7.5 to 15.5; on half points a one-point stroke
    // fills one pixel row at 1×. Truncation goes toward zero, so negative positions round up.
    const double y0 = std::trunc(midY - 4) + 0.5;
    platform::BezierPath path;
    for (int line = 0; line < 5; ++line) {
        const bool even = line % 2 == 1;
        const double y = y0 + 2 * line;
        path.moveToPoint({x0 + (even ? evenStart : 0), y});
        path.lineToPoint({x0 + (even ? evenEnd : 23), y});
    }
    return path;
}

} // namespace

platform::BezierPath DLIcons::pathForLeftAlignTextIconForRect(const platform::Rect& rect)
{
    return textAlignmentPath(rect, 13, 0, 27);
}

platform::BezierPath DLIcons::pathForMiddleAlignTextIconForRect(const platform::Rect& rect)
{
    // The long lines overhang the 23-wide ones by 4 at both ends, so all five share the centre x0
    // + 11.5.
    return textAlignmentPath(rect, 12, -4, 27);
}

platform::BezierPath DLIcons::pathForRightAlignTextIconForRect(const platform::Rect& rect)
{
    // Long lines start 4 earlier but also end at 23, which keeps the right edge common.
    return textAlignmentPath(rect, 10, -4, 23);
}
