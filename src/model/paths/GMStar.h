#pragma once
// A recognised star: 2n straight sides of one length whose vertices alternate
// between an outer and an inner circle about one centre. The rotation is that
// of the first outer vertex, as for GMPolygon, wrapped into [0, 2π/n).

#include "model/paths/GMShape.h"

class GMStar : public GMShape {
public:
    GMStar(platform::Point center, double outerRadius, double innerRadius, double rotation,
           unsigned long long vertices)
        : m_center(center), m_outerRadius(outerRadius), m_innerRadius(innerRadius), m_rotation(rotation),
          m_vertices(vertices)
    {
    }

    static std::shared_ptr<GMStar> createFromPolybezier(const GMPolybezier& polybezier);

    platform::Point center() const { return m_center; }
    double outerRadius() const { return m_outerRadius; }
    double innerRadius() const { return m_innerRadius; }
    double rotation() const { return m_rotation; }
    // The number of points.
    unsigned long long vertices() const { return m_vertices; }

    std::shared_ptr<GMShape> roundedTo(double step) const override;
    bool isEqual(const GMShape& other) const override;
    size_t hash() const override { return size_t(m_vertices); }
    QString description() const override;
    const char* className() const override { return "GMStar"; }

private:
    platform::Point m_center;
    double m_outerRadius = 0;
    double m_innerRadius = 0;
    double m_rotation = 0;
    unsigned long long m_vertices = 0;
};
