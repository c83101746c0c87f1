/*
 * Derives changed copies of a path point value and carries one through a keyed archive. Each edit
 * hands the fields it keeps and the ones it replaces to the constructor, so the point it is called
 * on stays as it was. Encoding and decoding share four keys, and initWithCoder leaves the reading
 * to the static decodePathPoint, which can also be called without an object to fill.
 */
#include "model/paths/DLPathPoint.h"

#include "foundation/DLGeometry.h"
#include "platform/KeyedArchiver.h"

#include <cmath>

DL_DEFINE_CLASS_NAMED(DLPathPointObject, "DLPathPoint")

using platform::Point;

bool DLPathPoint::hasEnteringControlPoint() const
{
    return !DLPointIsNearlyZero(m_enteringControlPoint);
}

bool DLPathPoint::hasExitingControlPoint() const
{
    return !DLPointIsNearlyZero(m_exitingControlPoint);
}

DLPathPoint DLPathPoint::pathPointByChangingPosition(Point position) const
{
    return DLPathPoint(m_identifier, position, m_enteringControlPoint, m_exitingControlPoint);
}

DLPathPoint DLPathPoint::pathPointByChangingEnteringControlPoint(Point offset) const
{
    return DLPathPoint(m_identifier, m_position, offset, m_exitingControlPoint);
}

DLPathPoint DLPathPoint::pathPointByChangingExitingControlPoint(Point offset) const
{
    return DLPathPoint(m_identifier, m_position, m_enteringControlPoint, offset);
}

DLPathPoint DLPathPoint::pathPointByChangingPosition(Point position, Point enteringControlPoint,
                                                     Point exitingControlPoint) const
{
    return DLPathPoint(m_identifier, position, enteringControlPoint, exitingControlPoint);
}

DLPathPoint DLPathPoint::pathPointBySwappingHandles() const
{
    // Suits a contour walked backwards: the offset that led out of the point then leads into it,
    // and the outline keeps its shape once the point order is reversed too.
    return DLPathPoint(m_identifier, m_position, m_exitingControlPoint, m_enteringControlPoint);
}

void DLPathPointObject::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The four keys must stay the same as those in decodePathPoint, or a stored field reads back
    // as missing.
    coder.encodeInteger(m_point.identifier(), QStringLiteral("identifier"));
    coder.encodePoint(m_point.enteringControlPoint(), QStringLiteral("enteringControlPoint"));
    coder.encodePoint(m_point.exitingControlPoint(), QStringLiteral("exitingControlPoint"));
    coder.encodePoint(m_point.position(), QStringLiteral("position"));
}

void DLPathPointObject::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_point = decodePathPoint(coder);
}

DLPathPoint DLPathPointObject::decodePathPoint(platform::KeyedUnarchiver& coder)
{
    // A coordinate that is not a finite number would poison bounds and
    // drawing: it reads as 0 like a missing one.
    auto point = [&](const QString& key) {
        // Each axis is checked alone, so (NaN, 5) becomes (0, 5) and the good coordinate survives.
        Point p = coder.decodePoint(key);
        if (!std::isfinite(p.x))
            p.x = 0;
        if (!std::isfinite(p.y))
            p.y = 0;
        return p;
    };
    const qint64 identifier = coder.decodeInteger(QStringLiteral("identifier"));
    const Point position = point(QStringLiteral("position"));
    const Point entering = point(QStringLiteral("enteringControlPoint"));
    const Point exiting = point(QStringLiteral("exitingControlPoint"));
    return DLPathPoint(identifier, position, entering, exiting);
}
