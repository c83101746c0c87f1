#pragma once
// One end of a PDF shading: its point (or circle centre), its radius (not a
// number for an axial shading) and whether the shading extends past it.

#include "platform/AffineTransform.h"
#include "platform/Geometry.h"

#include <cmath>
#include <limits>

class DLPDFGradientEndpoint {
public:
    const platform::Point& point() const { return m_point; }
    void setPoint(platform::Point point) { m_point = point; }
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }
    bool extends() const { return m_extends; }
    void setExtends(bool extends) { m_extends = extends; }

    bool isAxial() const { return std::isnan(m_radius); }
    bool isRadial() const { return !isAxial(); }

    // The point transformed; the radius scaled by the transform's mean scale
    // (its magnitude: a mirroring transform keeps radii positive).
    void transform(const platform::AffineTransform& transform)
    {
        m_point = transform.transformPoint(m_point);
        m_radius *= std::fabs(transform.meanScale());
    }

private:
    platform::Point m_point{0, 0};
    double m_radius = std::numeric_limits<double>::quiet_NaN();
    bool m_extends = false;
};
