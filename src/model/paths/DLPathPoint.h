#pragma once
// One point of an editable Bézier contour, and the record that names one of
// its three control points.
//
// A path point is an immutable value: its identifier (unique within its path,
// kept through every edit so per-point data can be keyed by it), its position
// and its two handles as offsets from the position. A handle whose offset is
// within 0.001 of zero is absent: the point is sharp on that side. Every edit
// builds a new point with the same identifier.
//
// Archives hold path points as objects of class "DLPathPoint"
// (DLPathPointObject wraps the value while encoding and decoding).

#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QtGlobal>

#include <compare>

// The three control points of a path point.
enum DLControlPointType : qint64 {
    DLControlPointTypeCentral = 0,  // the point itself
    DLControlPointTypeEntering = 1, // its entering handle
    DLControlPointTypeExiting = 2,  // its exiting handle
};

class DLPathPoint {
public:
    DLPathPoint() = default;
    DLPathPoint(qint64 identifier, platform::Point position, platform::Point enteringControlPoint,
                platform::Point exitingControlPoint)
        : m_identifier(identifier), m_position(position), m_enteringControlPoint(enteringControlPoint),
          m_exitingControlPoint(exitingControlPoint)
    {
    }
    static DLPathPoint pathPointWithId(qint64 identifier, platform::Point position,
                                       platform::Point enteringControlPoint, platform::Point exitingControlPoint)
    {
        return DLPathPoint(identifier, position, enteringControlPoint, exitingControlPoint);
    }
    // Position and both handles zero.
    static DLPathPoint zeroPathPointWithId(qint64 identifier) { return DLPathPoint(identifier, {}, {}, {}); }

    qint64 identifier() const { return m_identifier; }
    platform::Point position() const { return m_position; }
    // Offsets from the position.
    platform::Point enteringControlPoint() const { return m_enteringControlPoint; }
    platform::Point exitingControlPoint() const { return m_exitingControlPoint; }
    // Position plus offset.
    platform::Point absoluteEnteringControlPoint() const
    {
        return {m_position.x + m_enteringControlPoint.x, m_position.y + m_enteringControlPoint.y};
    }
    platform::Point absoluteExitingControlPoint() const
    {
        return {m_position.x + m_exitingControlPoint.x, m_position.y + m_exitingControlPoint.y};
    }
    // The offset is not within 0.001 of zero.
    bool hasEnteringControlPoint() const;
    bool hasExitingControlPoint() const;

    // New points with the same identifier. Changing the position keeps the
    // offsets, so the handles move with the point.
    DLPathPoint pathPointByChangingPosition(platform::Point position) const;
    DLPathPoint pathPointByChangingEnteringControlPoint(platform::Point offset) const;
    DLPathPoint pathPointByChangingExitingControlPoint(platform::Point offset) const;
    DLPathPoint pathPointByChangingPosition(platform::Point position, platform::Point enteringControlPoint,
                                            platform::Point exitingControlPoint) const;
    DLPathPoint pathPointBySwappingHandles() const;

    friend bool operator==(const DLPathPoint&, const DLPathPoint&) = default;

private:
    qint64 m_identifier = 0;
    platform::Point m_position;
    platform::Point m_enteringControlPoint;
    platform::Point m_exitingControlPoint;
};

// One control point named by index in its contour, contour index and type.
// Compared by value; ordered by contour, index, type.
struct DLSelectedPathPoint {
    qint64 index = -1;
    qint64 contourIndex = -1;
    qint64 type = DLControlPointTypeCentral;

    static DLSelectedPathPoint selectedPathPointWithIndex(qint64 index, qint64 contourIndex, qint64 type)
    {
        return DLSelectedPathPoint{index, contourIndex, type};
    }
    // (-1, -1, central): no control point.
    static DLSelectedPathPoint zeroSelectedPathPoint() { return DLSelectedPathPoint{}; }

    friend bool operator==(const DLSelectedPathPoint&, const DLSelectedPathPoint&) = default;
    friend std::strong_ordering operator<=>(const DLSelectedPathPoint& a, const DLSelectedPathPoint& b)
    {
        if (auto c = a.contourIndex <=> b.contourIndex; c != 0)
            return c;
        if (auto c = a.index <=> b.index; c != 0)
            return c;
        return a.type <=> b.type;
    }
};

// The archived form of a path point: "identifier", "enteringControlPoint",
// "exitingControlPoint", "position"; a missing key reads as 0 or the zero point.
class DLPathPointObject : public platform::Object {
    DL_OBJECT(DLPathPointObject, platform::Object)

public:
    DLPathPointObject() = default;
    explicit DLPathPointObject(const DLPathPoint& point) : m_point(point) {}
    const DLPathPoint& pathPoint() const { return m_point; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // The point an archived path point object holds, read from the coder
    // positioned in that object (what initWithCoder reads).
    static DLPathPoint decodePathPoint(platform::KeyedUnarchiver& coder);

private:
    DLPathPoint m_point;
};
