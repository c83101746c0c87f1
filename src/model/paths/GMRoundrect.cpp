/*
 * Recognises a ring of lines and circular arcs as a rounded rectangle. One walk around the ring
 * collects four side vertices and four corner circles. The sides are then extended to full lines
 * and handed to GMRectangle, which supplies centre, size and rotation as if the corners were
 * square, while the circles supply the radius.
 */
#include "model/paths/GMRoundrect.h"

#include "model/paths/GMArithmetics.h"
#include "model/paths/GMEllipse.h"
#include "model/paths/GMPolybezier.h"
#include "model/paths/GMRectangle.h"

#include <array>
#include <vector>

using platform::Point;

std::shared_ptr<GMRoundrect> GMRoundrect::createFromPolybezier(const GMPolybezier& polybezier)
{
    const std::vector<GMVertex>& ring = polybezier.vertices();
    const size_t n = ring.size();
    if (n != 8 && n != 6)
        return nullptr;
    std::vector<const GMVertex*> sides;
    std::vector<std::shared_ptr<GMEllipse>> corners;
    const bool firstSegmentIsCurve = !ring[0].isSucceededByLine();
    bool previousWasCurve = false;
    for (size_t i = 0; i < n; ++i) {
        const GMVertex& v = ring[i];
        if (v.isSharp())
            return nullptr;
        if (v.isSucceededByLine()) {
            // The first vertex has no known predecessor yet. Two lines meeting across the end of
            // the ring are caught by the count test after the loop.
            if (!previousWasCurve && i != 0)
                return nullptr; // two straight segments in a row
            sides.push_back(&v);
            previousWasCurve = false;
            continue;
        }
        const std::shared_ptr<GMEllipse> arc = GMEllipse::ellipseBetweenVertex(v, v.successor());
        const std::shared_ptr<GMEllipse> circle = arc ? arc->circleWithTolerance(0.2) : nullptr;
        if (!circle)
            return nullptr;
        // In a capsule running line, arc, arc, line, arc, arc, the sides become vertices 0, 2, 3
        // and 5, so six vertices still yield four sides and four corners.
        if (previousWasCurve)
            sides.push_back(&v); // two arcs meet: the join stands for a side
        // The join at vertex 0 could not be seen when the loop started, so the last arc adds it.
        // For arc, line, arc, arc, line, arc the sides are 1, 3, 4, 0, still in ring order.
        if (i == n - 1 && firstSegmentIsCurve)
            sides.push_back(&v.successor());
        corners.push_back(circle);
        previousWasCurve = true;
    }
    if (sides.size() != 4 || corners.size() != 4)
        return nullptr;
    std::array<DLLine, 4> segments;
    // Only the line's position and direction count, not its length. This lets a join, which has no
    // side of its own, contribute its tangent.
    for (size_t i = 0; i < 4; ++i)
        segments[i] = DLLine{sides[i]->position(), GMPointAdd(sides[i]->position(), sides[i]->succeedingDirection())};
    const std::shared_ptr<GMRectangle> rectangle = GMRectangle::rectangleFromLineSegments(segments);
    if (!rectangle)
        return nullptr;
    for (size_t i = 0; i < 4; ++i) {
        // The radii were already snapped by circleWithTolerance, so this compares the snapped
        // values, with the last corner checked against the first.
        if (!GMNearlyEqual(corners[i]->radius().width, corners[(i + 1) % 4]->radius().width))
            return nullptr;
    }
    return std::make_shared<GMRoundrect>(rectangle->center(), rectangle->size(), rectangle->rotation(),
                                         corners[0]->radius().width);
}

std::shared_ptr<GMShape> GMRoundrect::roundedTo(double step) const
{
    return std::make_shared<GMRoundrect>(GMPointRoundToStep(m_center, step), GMSizeRoundToStep(m_size, step),
                                         GMAngleRoundToStep(m_rotation, step), GMRoundToStep(m_cornerRadius, step));
}

bool GMRoundrect::isEqual(const GMShape& other) const
{
    if (&other == this)
        return true;
    const auto* o = dynamic_cast<const GMRoundrect*>(&other);
    return o && GMPointNearlyEqual(m_center, o->m_center) && GMSizeNearlyEqual(m_size, o->m_size) &&
           GMNearlyEqual(m_rotation, o->m_rotation) && GMNearlyEqual(m_cornerRadius, o->m_cornerRadius);
}

QString GMRoundrect::description() const
{
    return QStringLiteral("Roundrect: %1 %2 %3 ^%4")
        .arg(GMDescribePoint(m_center), GMDescribeAngle(m_rotation), GMDescribeSize(m_size),
             GMDescribeNumber(m_cornerRadius));
}
