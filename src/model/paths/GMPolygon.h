#pragma once
// A recognised regular polygon. The rotation is the direction of the first
// vertex seen from the centre minus π/2, wrapped into [0, 2π/sides): 0 puts a
// vertex straight above the centre, where the polygon graphic puts its first.

#include "model/paths/GMShape.h"

class GMPolygon : public GMShape {
public:
    GMPolygon(platform::Point center, double radius, double rotation, unsigned long long sides)
        : m_center(center), m_radius(radius), m_rotation(rotation), m_sides(sides)
    {
    }

    // At least three straight sides of one length, vertices on one circle at
    // equal angular steps (either running direction).
    static std::shared_ptr<GMPolygon> createFromPolybezier(const GMPolybezier& polybezier);

    platform::Point center() const { return m_center; }
    double radius() const { return m_radius; }
    double rotation() const { return m_rotation; }
    unsigned long long sides() const { return m_sides; }

    std::shared_ptr<GMShape> roundedTo(double step) const override;
    bool isEqual(const GMShape& other) const override;
    size_t hash() const override { return size_t(m_sides); }
    QString description() const override;
    const char* className() const override { return "GMPolygon"; }

private:
    platform::Point m_center;
    double m_radius = 0;
    double m_rotation = 0;
    unsigned long long m_sides = 0;
};
