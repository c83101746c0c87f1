#pragma once
// The ellipse inscribed in the shape rect, or an arc of it between two
// angles, open or closed through the centre like a pie slice.
//
// Angles are degrees on the circle before it is squeezed into the ellipse,
// from the positive x axis toward the positive y axis of the (y-up) shape
// space: the point of angle t is (cx + w/2 cos t, cy + h/2 sin t). On a
// non-circular ellipse the angle is therefore the ellipse's parameter, not
// the direction of the point seen from the centre.

#include "model/graphics/DLPathGraphic.h"

class DLOval : public DLPathGraphic {
    DL_OBJECT(DLOval, DLPathGraphic)

public:
    // A full oval: both angles 0, closed.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override { return QStringLiteral("Oval"); }

    double startAngle() const { return m_startAngle; }
    double endAngle() const { return m_endAngle; }
    bool isClosed() const { return m_isClosed; }
    // Limited (a non-finite angle stores 0) or, when bound, shifts the binding.
    void setStartAngle(double degrees);
    void setEndAngle(double degrees);
    void setIsClosed(bool closed);

    // The angles reduced by 360 (in single precision, keeping their sign)
    // agree within 0.001 and neither angle is bound: a bound angle always
    // draws an arc.
    bool isFullOval() const;
    bool isCircular() const;

    // The whole ellipse (starting 45° below its rightmost point and running
    // clockwise) or the arc, clockwise from the start angle, with the line
    // to the centre when closed.
    std::optional<platform::BezierPath> drawingPathInShape() const override;
    // The arc keeps its clockwise sense: the angles trade places.
    void flipVertical(bool vertical, bool horizontal) override;

    DLGraphicAttributeList attributes() const override;
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override;
    QStringList inspectorProtocols() const override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_startAngle = 0;
    double m_endAngle = 0;
    bool m_isClosed = true;
};

using DLOvalPtr = std::shared_ptr<DLOval>;
