#pragma once
// A recognised rectangle: four straight sides at right angles with equal
// opposite sides. The rotation is folded into [-π/4, π/4) (GMRotate), width
// and height swapped when a quarter turn was taken off.

#include "foundation/DLGeometry.h"
#include "model/paths/GMShape.h"

#include <array>

class GMRectangle : public GMShape {
public:
    GMRectangle(platform::Point center, platform::Size size, double rotation)
        : m_center(center), m_size(size), m_rotation(rotation)
    {
    }

    static std::shared_ptr<GMRectangle> rectangleWithCenter(platform::Point center, platform::Size size,
                                                            double rotation);
    static std::shared_ptr<GMRectangle> rectangleWithRect(const platform::Rect& rect, double rotation);
    // Exactly four vertices, none curved, forming a rectangle.
    static std::shared_ptr<GMRectangle> createFromPolybezier(const GMPolybezier& polybezier);
    // Four corners in ring order.
    static std::shared_ptr<GMRectangle> rectangleFromCorners(const std::array<platform::Point, 4>& corners);
    // Four sides in ring order; the corners are where neighbouring lines cross.
    static std::shared_ptr<GMRectangle> rectangleFromLineSegments(const std::array<DLLine, 4>& segments);

    platform::Point center() const { return m_center; }
    platform::Size size() const { return m_size; }
    double rotation() const { return m_rotation; }

    // When width and height differ by at most the tolerance: centre and size
    // rounded to multiples of it, the rotation (radians) too; else null.
    std::shared_ptr<GMRectangle> squareWithTolerance(double tolerance) const;

    std::shared_ptr<GMShape> roundedTo(double step) const override;
    bool isEqual(const GMShape& other) const override;
    // On one of the four edges.
    bool includesPoint(platform::Point p) const override;
    QString description() const override;
    const char* className() const override { return "GMRectangle"; }

private:
    platform::Point m_center;
    platform::Size m_size;
    double m_rotation = 0;
};
