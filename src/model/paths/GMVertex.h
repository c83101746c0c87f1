#pragma once
// One vertex of a polybezier ring: its position and the control points of
// the incoming and outgoing segments as offsets from it, with the local tests
// the shape recognisers ask (curved, sharp, straight neighbours, corner angle).
// Ring queries go through the polybezier, which must outlive the vertex.

#include "platform/Geometry.h"

#include <QString>

#include <cstddef>
#include <vector>

class GMPolybezier;

class GMVertex {
public:
    // No ring, every point zero.
    GMVertex() = default;
    GMVertex(const GMPolybezier* polybezier, platform::Point position, platform::Point precedingControl,
             platform::Point succeedingControl)
        : m_polybezier(polybezier), m_position(position), m_precedingControl(precedingControl),
          m_succeedingControl(succeedingControl)
    {
    }

    const GMPolybezier* polybezier() const { return m_polybezier; }
    platform::Point position() const { return m_position; }
    platform::Point precedingControl() const { return m_precedingControl; }
    platform::Point succeedingControl() const { return m_succeedingControl; }

    // The neighbours in the ring (the vertex itself when it belongs to none).
    const GMVertex& predecessor() const;
    const GMVertex& successor() const;
    platform::Point absolutePrecedingControl() const;
    platform::Point absoluteSucceedingControl() const;
    // The control offset, or towards the neighbour when the offset is (0, 0).
    platform::Point precedingDirection() const;
    platform::Point succeedingDirection() const;
    // Counter-clockwise from the preceding to the succeeding direction, in
    // [0, 2π): π at a smooth point, 3π/2 at the corners of a square run
    // counter-clockwise.
    double angle() const;
    bool isSharp() const;
    bool isPrecededByLine() const;
    bool isSucceededByLine() const;
    // Not both preceded and succeeded by a line.
    bool isCurved() const;

    // Arithmetic mean of the positions.
    static platform::Point averagePointOfVertices(const std::vector<const GMVertex*>& vertices);
    // The first vertex's distance from the point, or NaN when any other differs
    // from it by more than 1.5 % (relative) or there is no vertex.
    static double commonDistanceOfVertices(const std::vector<const GMVertex*>& vertices, platform::Point point);

    // Position and both controls each within 0.015.
    bool isEqual(const GMVertex& other) const;
    size_t hash() const;
    QString description() const;
    QString debugDescription() const;

private:
    friend class GMPolybezier;
    bool computePrecededByLine() const;
    bool computeSucceededByLine() const;

    const GMPolybezier* m_polybezier = nullptr;
    platform::Point m_position;
    platform::Point m_precedingControl;
    platform::Point m_succeedingControl;
    // Filled by the ring once it is parsed (it never changes after), so the
    // recognisers' repeated questions cost no trigonometry.
    bool m_hasRingTests = false;
    bool m_isPrecededByLine = false;
    bool m_isSucceededByLine = false;
    double m_angle = 0;
};
