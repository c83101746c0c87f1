#pragma once
// A recognised rounded rectangle: straight sides joined by circular corner
// arcs of one radius. Where two arcs meet (a side of zero length, as in a
// capsule) the join stands for the side. Rotation as for GMRectangle.

#include "model/paths/GMShape.h"

class GMRoundrect : public GMShape {
public:
    GMRoundrect(platform::Point center, platform::Size size, double rotation, double cornerRadius)
        : m_center(center), m_size(size), m_rotation(rotation), m_cornerRadius(cornerRadius)
    {
    }

    // 8 or 6 smooth vertices; the corner radius comes out a multiple of 0.2.
    static std::shared_ptr<GMRoundrect> createFromPolybezier(const GMPolybezier& polybezier);

    platform::Point center() const { return m_center; }
    platform::Size size() const { return m_size; }
    double rotation() const { return m_rotation; }
    double cornerRadius() const { return m_cornerRadius; }

    std::shared_ptr<GMShape> roundedTo(double step) const override;
    bool isEqual(const GMShape& other) const override;
    QString description() const override;
    const char* className() const override { return "GMRoundrect"; }

private:
    platform::Point m_center;
    platform::Size m_size;
    double m_rotation = 0;
    double m_cornerRadius = 0;
};
