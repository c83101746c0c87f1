/*
 * Computes unions, intersections, insets and containment of rectangles, and sines and cosines in
 * degrees. An infinite origin marks the null rectangle, which disjoint intersections and too-large
 * insets return. Edges come from minX() to maxY(), so a negative size mostly acts as its
 * standardized form; the tests built on isEmpty() treat it as empty.
 */
#include "platform/Geometry.h"

#include <cmath>
#include <limits>

namespace platform {

bool Rect::isNull() const
{
    return std::isinf(origin.x) || std::isinf(origin.y);
}

Rect Rect::null()
{
    const double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
}

Rect Rect::united(const Rect& other) const
{
    // Only a size of zero in both directions is skipped; a line of zero width but some height
    // still extends the union.
    if (isNull() || (size.width == 0 && size.height == 0))
        return other.standardized();
    if (other.isNull() || (other.size.width == 0 && other.size.height == 0))
        return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersected(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Strict, so rectangles that merely touch give a zero-width or zero-height result, not null;
    // intersects() then rejects it as empty.
    if (x1 < x0 || y1 < y0)
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& other) const
{
    const Rect r = intersected(other);
    return !r.isNull() && !r.isEmpty();
}

Rect Rect::insetBy(double dx, double dy) const
{
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Width 10 inset by 5 leaves a valid width of 0; inset by 6 it would be −2, hence null.
    if (r.size.width < 0 || r.size.height < 0)
        return null();
    return r;
}

bool Rect::containsPoint(Point p) const
{
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::containsRect(const Rect& o) const
{
    return !isEmpty() && !o.isEmpty() && o.minX() >= minX() && o.maxX() <= maxX() && o.minY() >= minY()
        && o.maxY() <= maxY();
}

Rect Rect::integral() const
{
    // Infinite edges would subtract to NaN below.
    if (isNull())
        return *this;
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void sinCosDegrees(double degrees, double* sine, double* cosine)
{
    // fmod keeps the sign, so −90 stays −90 and 450 becomes 90; hence both signs are tested.
    const double r = std::fmod(degrees, 360.0);
    double s, c;
    if (r == 0) {
        s = 0, c = 1;
    } else if (r == 90 || r == -270) {
        s = 1, c = 0;
    } else if (r == 180 || r == -180) {
        s = 0, c = -1;
    } else if (r == 270 || r == -90) {
        s = -1, c = 0;
    } else {
        const double rad = degrees * M_PI / 180.0;
        s = std::sin(rad);
        c = std::cos(rad);
    }
    if (sine)
        *sine = s;
    if (cosine)
        *cosine = c;
}

} // namespace platform
