/*
 * Builds rotations, inverts matrices, maps rectangles and splits a matrix into translation,
 * rotation, shear and scale. inverted() holds the only inversion code; isInvertible() and invert()
 * wrap it, so they agree on what counts as singular. meanScale() takes its factors from
 * decompose(), and fromDecomposition() has to stack its steps in the order that decompose()
 * assumes.
 */
#include "platform/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool finite(double v) { return std::isfinite(v); }

} // namespace

AffineTransform AffineTransform::rotationByDegrees(double degrees)
{
    double s, c;
    sinCosDegrees(degrees, &s, &c);
    return AffineTransform(c, s, -s, c, 0, 0);
}

AffineTransform AffineTransform::rotationByRadians(double radians)
{
    const double s = std::sin(radians), c = std::cos(radians);
    return AffineTransform(c, s, -s, c, 0, 0);
}

bool AffineTransform::isFinite() const
{
    return finite(a) && finite(b) && finite(c) && finite(d) && finite(tx) && finite(ty);
}

bool AffineTransform::isInvertible() const
{
    bool ok = false;
    inverted(&ok);
    return ok;
}

AffineTransform AffineTransform::inverted(bool* ok) const
{
    const double det = determinant();
    if (ok)
        *ok = false;
    // Dividing by a zero or non-finite determinant would spoil each entry, so the receiver comes
    // back and only ok tells that from a real inverse. For (2, 0, 0, 4, 10, 0) the determinant is
    // 8, ia = 4/8 = 0.5, id = 2/8 = 0.25 and the new tx is -(10·0.5) = -5.
    if (!isFinite() || !finite(det) || det == 0)
        return *this;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    const AffineTransform inv(ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id));
    // A tiny determinant passes the test above but can still overflow the quotients.
    if (!inv.isFinite())
        return *this;
    if (ok)
        *ok = true;
    return inv;
}

bool AffineTransform::invert()
{
    bool ok = false;
    const AffineTransform inv = inverted(&ok);
    if (ok)
        *this = inv;
    return ok;
}

Rect AffineTransform::transformRect(const Rect& r) const
{
    if (r.isNull() || !finite(r.origin.x) || !finite(r.origin.y) || !finite(r.size.width)
        || !finite(r.size.height))
        return r;
    // Under rotation or shear any corner may become the extreme one, so all four are mapped.
    // Turned by 90 degrees, a 2 by 1 rect at the origin spans x from -1 to 0 and y from 0 to 2.
    const Point p[4] = {transformPoint({r.minX(), r.minY()}), transformPoint({r.maxX(), r.minY()}),
                        transformPoint({r.maxX(), r.maxY()}), transformPoint({r.minX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

AffineTransform::Decomposition AffineTransform::decompose() const
{
    Decomposition parts;
    parts.translation = Point{tx, ty};
    const double sx = std::hypot(a, b);
    if (sx == 0) {
        // First column is zero: no rotation can be read; keep what is left.
        parts.rotation = 0;
        parts.scaleX = 0;
        parts.scaleY = d;
        parts.shear = d != 0 ? c / d : 0;
        return parts;
    }
    parts.rotation = std::atan2(b, a);
    parts.scaleX = sx;
    parts.scaleY = determinant() / sx;
    // For (2, 0, 3, 4) this gives sx = 2, scaleY = 8/2 = 4, k = 6/2 = 3 and shear = 3/4.
    const double k = (a * c + b * d) / sx; // upper-right entry of the triangular factor
    parts.shear = parts.scaleY != 0 ? k / parts.scaleY : 0;
    return parts;
}

AffineTransform AffineTransform::fromDecomposition(const Decomposition& parts)
{
    AffineTransform t = translation(parts.translation.x, parts.translation.y);
    t.rotateByRadians(parts.rotation);
    t.prepend(AffineTransform(1, 0, parts.shear, 1, 0, 0));
    t.scale(parts.scaleX, parts.scaleY);
    return t;
}

double AffineTransform::rotation() const { return std::atan2(b, a); }

double AffineTransform::meanScale() const
{
    const Decomposition parts = decompose();
    const double p = parts.scaleX * parts.scaleY;
    if (p == 0 || !finite(p))
        return p == 0 ? 0 : p;
    // A mirrored transform has a negative product, so the root is taken of its magnitude:
    // scaling(2, -8) gives -16 and answers -4.
    return p > 0 ? std::sqrt(p) : -std::sqrt(-p);
}

bool AffineTransform::isEqualWithTolerance(const AffineTransform& o, double tol) const
{
    return std::fabs(a - o.a) <= tol && std::fabs(b - o.b) <= tol && std::fabs(c - o.c) <= tol
        && std::fabs(d - o.d) <= tol && std::fabs(tx - o.tx) <= tol && std::fabs(ty - o.ty) <= tol;
}

} // namespace platform
