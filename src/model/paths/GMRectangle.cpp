/*
 * Recognises rectangles from a ring, from four corners or from four side lines, and answers
 * geometric questions about the result. A ring and a set of side lines are both reduced to
 * corners, so rectangleFromCorners holds the final test and the one place where size and rotation
 * are derived. The rounding methods build new rectangles and leave this one as it is.
 */
#include "model/paths/GMRectangle.h"

#include "model/paths/GMArithmetics.h"
#include "model/paths/GMPolybezier.h"

using platform::Point;
using platform::Size;

std::shared_ptr<GMRectangle> GMRectangle::rectangleWithCenter(Point center, Size size, double rotation)
{
    return std::make_shared<GMRectangle>(center, size, rotation);
}

std::shared_ptr<GMRectangle> GMRectangle::rectangleWithRect(const platform::Rect& rect, double rotation)
{
    return rectangleWithCenter(GMRectMidpoint(rect), rect.size, rotation);
}

std::shared_ptr<GMRectangle> GMRectangle::createFromPolybezier(const GMPolybezier& polybezier)
{
    const std::vector<GMVertex>& ring = polybezier.vertices();
    if (ring.size() != 4)
        return nullptr;
    for (const GMVertex& v : ring) {
        if (v.isCurved())
            return nullptr;
    }
    return rectangleFromCorners({ring[0].position(), ring[1].position(), ring[2].position(), ring[3].position()});
}

std::shared_ptr<GMRectangle> GMRectangle::rectangleFromCorners(const std::array<Point, 4>& p)
{
    const Point a = GMVectorFromTo(p[0], p[1]);
    const Point b = GMVectorFromTo(p[1], p[2]);
    const Point c = GMVectorFromTo(p[2], p[3]);
    const Point d = GMVectorFromTo(p[3], p[0]);
    if (!GMVectorsArePerpendicular(a, b) || !GMVectorsArePerpendicular(b, c) || !GMVectorsArePerpendicular(c, d) ||
        !GMVectorsArePerpendicular(d, a))
        return nullptr;
    // Right angles alone hold only within the tolerance, so the lengths of opposite sides are
    // compared as well.
    if (!GMNearlyEqual(GMVectorLength(a), GMVectorLength(c)) || !GMNearlyEqual(GMVectorLength(b), GMVectorLength(d)))
        return nullptr;
    double rotation = GMAngleOfVector(a);
    // GMRotate also folds rotation in place, so it has to run before rotation is passed on. With
    // the first side pointing up at length 2 and the next at length 5, the angle π/2 and size 2 ×
    // 5 become angle 0 and size 5 × 2.
    const Size size = GMRotate(Size{GMVectorLength(a), GMVectorLength(b)}, rotation);
    return rectangleWithCenter(GMPointMidpoint(p[0], p[2]), size, rotation);
}

std::shared_ptr<GMRectangle> GMRectangle::rectangleFromLineSegments(const std::array<DLLine, 4>& s)
{
    std::array<Point, 4> d;
    for (size_t i = 0; i < 4; ++i)
        d[i] = GMSegmentVector(s[i]);
    for (size_t i = 0; i < 4; ++i) {
        if (!GMVectorsArePerpendicular(d[i], d[(i + 1) % 4]))
            return nullptr;
    }
    // Perpendicular neighbours would still allow sides 0 and 2 to run the same way; around a
    // closed ring they must run opposite ways.
    if (!GMPointNearlyEqual(d[0], GMPointScale(d[2], -1)) || !GMPointNearlyEqual(d[1], GMPointScale(d[3], -1)))
        return nullptr;
    std::array<Point, 4> corners;
    // corners[0] joins sides 0 and 1, so the corner list starts one side late and side 1 becomes
    // the first edge. It is still in ring order, which is what rectangleFromCorners needs.
    for (size_t i = 0; i < 4; ++i)
        corners[i] = GMSegmentLineIntersection(s[i], s[(i + 1) % 4]);
    return rectangleFromCorners(corners);
}

std::shared_ptr<GMRectangle> GMRectangle::squareWithTolerance(double tolerance) const
{
    if (!GMNearlyEqualWithTolerance(m_size.width, m_size.height, tolerance))
        return nullptr;
    return rectangleWithCenter(GMPointRoundToStep(m_center, tolerance), GMSizeRoundToStep(m_size, tolerance),
                               GMRoundToStep(m_rotation, tolerance));
}

std::shared_ptr<GMShape> GMRectangle::roundedTo(double step) const
{
    // The step has two units here: 0.05 snaps centre and size to 0.05 and the rotation to 0.05
    // degrees.
    return rectangleWithCenter(GMPointRoundToStep(m_center, step), GMSizeRoundToStep(m_size, step),
                               GMAngleRoundToStep(m_rotation, step));
}

bool GMRectangle::isEqual(const GMShape& other) const
{
    if (&other == this)
        return true;
    const auto* o = dynamic_cast<const GMRectangle*>(&other);
    return o && GMPointNearlyEqual(m_center, o->m_center) && GMSizeNearlyEqual(m_size, o->m_size) &&
           GMNearlyEqual(m_rotation, o->m_rotation);
}

bool GMRectangle::includesPoint(Point p) const
{
    // The corners below are laid out around the origin, so the point is moved there instead of
    // moving all four corners.
    const Point q = GMPointSubtract(p, m_center);
    const double w = m_size.width / 2;
    const double h = m_size.height / 2;
    // Rotating by the rotation is un-rotating by its negative.
    const std::array<Point, 4> corners = {
        GMPointUnrotate({-w, h}, -m_rotation),
        GMPointUnrotate({w, h}, -m_rotation),
        GMPointUnrotate({w, -h}, -m_rotation),
        GMPointUnrotate({-w, -h}, -m_rotation),
    };
    for (size_t i = 0; i < 4; ++i) {
        const Point a = corners[i];
        const Point b = corners[(i + 1) % 4];
        // The ends are tested first because the angle at q has no meaning when q sits on a corner.
        // For an unrotated 4 × 2 rectangle, q = (2, 0) lies straight between (2, 1) and (2, −1)
        // and counts; the centre (0, 0) is straight between no neighbouring corners and does not.
        if (GMPointNearlyEqual(q, a) || GMPointNearlyEqual(q, b) || GMIsStraightAtPoint(a, q, b))
            return true;
    }
    return false;
}

QString GMRectangle::description() const
{
    return QStringLiteral("Rectangle: %1 %2 %3")
        .arg(GMDescribePoint(m_center), GMDescribeAngle(m_rotation), GMDescribeSize(m_size));
}
