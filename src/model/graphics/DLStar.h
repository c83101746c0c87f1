#pragma once
// A star: a polygon whose outline alternates between its points on the
// inscribed ellipse and inner points on a smaller concentric one.

#include "model/graphics/DLPolygon.h"

class DLStar : public DLPolygon {
    DL_OBJECT(DLStar, DLPolygon)

public:
    // Five points, inner radius 60 %.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override { return QStringLiteral("Star"); }
    QStringList inspectorProtocols() const override;

    // The inner points' half-extents as a percentage of the outer ones; any
    // value is stored.
    double innerRadiusPercentage() const { return m_innerRadiusPercentage; }
    // Undoable; a run of changes in one undo group undoes in one step.
    void setInnerRadiusPercentage(double percentage);

    std::optional<platform::BezierPath> drawingPathInShape() const override;
    // The polygon's transfer, and the inner radius of another star.
    void takeStyleFromGraphic(const DLGraphic& source) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_innerRadiusPercentage = 60;
};

using DLStarPtr = std::shared_ptr<DLStar>;
