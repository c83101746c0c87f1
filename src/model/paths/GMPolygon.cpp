/*
 * Decides whether a parsed ring is a regular polygon and holds the result as plain values. The
 * tests narrow step by step: straight sides of one length, vertices at one distance from their
 * average, then the central angle of the first side. Rounding, comparison and text use only the
 * stored values.
 */
#include "model/paths/GMPolygon.h"

#include "model/paths/GMArithmetics.h"
#include "model/paths/GMPolybezier.h"

#include <cmath>

using platform::Point;

std::shared_ptr<GMPolygon> GMPolygon::createFromPolybezier(const GMPolybezier& polybezier)
{
    const std::vector<GMVertex>& ring = polybezier.vertices();
    if (ring.size() < 3 || polybezier.containsCurvedVertices())
        return nullptr;
    if (std::isnan(polybezier.commonDistanceBetweenVertices()))
        return nullptr;
    std::vector<const GMVertex*> all;
    for (const GMVertex& v : ring)
        all.push_back(&v);
    const Point center = GMVertex::averagePointOfVertices(all);
    const double radius = GMVertex::commonDistanceOfVertices(all, center);
    if (std::isnan(radius))
        return nullptr;
    const double step = 2 * std::numbers::pi / double(ring.size());
    const double angle = GMAngleAtPoint(ring[0].position(), center, ring[1].position());
    // A pentagram also has equal sides and one radius, but each side spans 144° at the centre
    // where step is 72°, so it fails here. A pentagon's angle read as 288° negates and wraps to
    // 72°.
    if (!GMNearlyEqual(angle, step) && !GMNearlyEqual(GMWrapAngle(-angle), step))
        return nullptr; // either running direction
    // A triangle whose first vertex lies at 210° gives 210 − 90 = 120, which wraps to 0 with a
    // period of 120°: the starting vertex does not matter.
    const double rotation =
        GMWrapToPeriod(GMAngleOfVector(GMVectorFromTo(center, ring[0].position())) - std::numbers::pi / 2, step);
    return std::make_shared<GMPolygon>(center, radius, rotation, ring.size());
}

std::shared_ptr<GMShape> GMPolygon::roundedTo(double step) const
{
    return std::make_shared<GMPolygon>(GMPointRoundToStep(m_center, step), GMRoundToStep(m_radius, step),
                                       GMAngleRoundToStep(m_rotation, step), m_sides);
}

bool GMPolygon::isEqual(const GMShape& other) const
{
    if (&other == this)
        return true;
    const auto* o = dynamic_cast<const GMPolygon*>(&other);
    // The count is compared exactly because hash() is built from it.
    return o && GMPointNearlyEqual(m_center, o->m_center) && GMNearlyEqual(m_radius, o->m_radius) &&
           GMNearlyEqual(m_rotation, o->m_rotation) && m_sides == o->m_sides;
}

QString GMPolygon::description() const
{
    return QStringLiteral("Polygon: %1 %2 %3r /%4")
        .arg(GMDescribePoint(m_center), GMDescribeAngle(m_rotation), GMDescribeNumber(m_radius),
             QString::number(m_sides));
}
