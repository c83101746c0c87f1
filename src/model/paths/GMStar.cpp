/*
 * Recognises a star as a ring of equal straight sides whose vertices alternate between two circles
 * with one centre. The ring is split into even and odd vertices, each group must have a single
 * radius, and the larger radius becomes the outer one. The finished star keeps the number of outer
 * points, not of ring vertices.
 */
#include "model/paths/GMStar.h"

#include "model/paths/GMArithmetics.h"
#include "model/paths/GMPolybezier.h"

#include <cmath>

using platform::Point;

std::shared_ptr<GMStar> GMStar::createFromPolybezier(const GMPolybezier& polybezier)
{
    const std::vector<GMVertex>& ring = polybezier.vertices();
    if (ring.empty() || ring.size() % 2 != 0 || polybezier.containsCurvedVertices())
        return nullptr;
    if (std::isnan(polybezier.commonDistanceBetweenVertices()))
        return nullptr;
    std::vector<const GMVertex*> even, odd;
    for (size_t i = 0; i < ring.size(); ++i)
        (i % 2 == 0 ? even : odd).push_back(&ring[i]);
    const Point center = GMVertex::averagePointOfVertices(even);
    // Both groups must average to the same point, since both radii are measured from the even
    // group's centre.
    if (!GMPointNearlyEqual(center, GMVertex::averagePointOfVertices(odd)))
        return nullptr;
    const double evenRadius = GMVertex::commonDistanceOfVertices(even, center);
    const double oddRadius = GMVertex::commonDistanceOfVertices(odd, center);
    if (std::isnan(evenRadius) || std::isnan(oddRadius))
        return nullptr;
    // The ring may start at an inner vertex: with an even radius of 4 and an odd one of 10,
    // ring[1] is the first outer vertex. On a tie the even group counts as outer.
    const bool evenOuter = evenRadius >= oddRadius;
    const GMVertex& firstOuter = evenOuter ? *even.front() : *odd.front();
    const size_t points = ring.size() / 2;
    // In a five-pointed star an outer vertex at 162° gives 162 − 90 = 72, which wraps to 0 with a
    // period of 72°, the same as one straight above the centre.
    const double rotation = GMWrapToPeriod(
        GMAngleOfVector(GMVectorFromTo(center, firstOuter.position())) - std::numbers::pi / 2,
        2 * std::numbers::pi / double(points));
    return std::make_shared<GMStar>(center, evenOuter ? evenRadius : oddRadius, evenOuter ? oddRadius : evenRadius,
                                    rotation, points);
}

std::shared_ptr<GMShape> GMStar::roundedTo(double step) const
{
    // The point count is passed on unrounded.
    return std::make_shared<GMStar>(GMPointRoundToStep(m_center, step), GMRoundToStep(m_outerRadius, step),
                                    GMRoundToStep(m_innerRadius, step), GMAngleRoundToStep(m_rotation, step),
                                    m_vertices);
}

bool GMStar::isEqual(const GMShape& other) const
{
    if (&other == this)
        return true;
    const auto* o = dynamic_cast<const GMStar*>(&other);
    return o && GMPointNearlyEqual(m_center, o->m_center) && GMNearlyEqual(m_outerRadius, o->m_outerRadius) &&
           GMNearlyEqual(m_innerRadius, o->m_innerRadius) && GMNearlyEqual(m_rotation, o->m_rotation) &&
           m_vertices == o->m_vertices;
}

QString GMStar::description() const
{
    return QStringLiteral("Star: %1 %2 %3/%4r ^%5")
        .arg(GMDescribePoint(m_center), GMDescribeAngle(m_rotation), GMDescribeNumber(m_outerRadius),
             GMDescribeNumber(m_innerRadius), QString::number(m_vertices));
}
