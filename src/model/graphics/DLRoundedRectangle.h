#pragma once
// The shape rect with rounded corners: one corner radius and a flag per
// corner. Top is the larger y of the (y-up) shape space. A document whose
// code-generation target uses continuous-curvature corners draws those;
// otherwise the corners are circular arcs of the radius clamped to half the
// shorter side.
//
// DLRectangle is the same shape created with radius 0; it can be given a
// radius later. Old documents' text objects ("DLText") are read as rectangles.

#include "model/graphics/DLPathGraphic.h"

class DLRoundedRectangle : public DLPathGraphic {
    DL_OBJECT(DLRoundedRectangle, DLPathGraphic)

public:
    // Radius 4, every corner rounded.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override { return QStringLiteral("Rounded Rectangle"); }

    double cornerRadius() const { return m_cornerRadius; }
    bool isTopRightCornerRounded() const { return m_isTopRightCornerRounded; }
    bool isTopLeftCornerRounded() const { return m_isTopLeftCornerRounded; }
    bool isBottomRightCornerRounded() const { return m_isBottomRightCornerRounded; }
    bool isBottomLeftCornerRounded() const { return m_isBottomLeftCornerRounded; }
    // Never negative (limited) or, when bound, shifts the binding.
    void setCornerRadius(double radius);
    void setIsTopRightCornerRounded(bool rounded);
    void setIsTopLeftCornerRounded(bool rounded);
    void setIsBottomRightCornerRounded(bool rounded);
    void setIsBottomLeftCornerRounded(bool rounded);
    // The radius never exceeds half the shorter side.
    double clampedCornerRadius() const;

    // A plain rect when the radius is 0 or when only text is shown (unless
    // the graphic is its group's clip); continuous corners with the unclamped
    // radius for such targets; else arcs, starting on the left edge above the
    // bottom-left corner and running counter-clockwise.
    std::optional<platform::BezierPath> drawingPathInShape() const override;
    // The outline with circular corners whatever the document's target (a
    // target without continuous corners draws these).
    std::optional<platform::BezierPath> circularCornersPathInShape() const;
    // The outline is rebuilt in the corner style now in force.
    void documentDidChangeCodeGenSetting() override;
    // A non-zero radius shrinks with the inset (and grows with an expansion).
    void insetByAmount(double amount) override;
    // The radius comes along only from a graphic of exactly this class, and
    // only when both paint a fill or a stroke; the corner flags never do.
    void takeStyleFromGraphic(const DLGraphic& source) override;
    // The corner flags follow the mirrored corners.
    void flipVertical(bool vertical, bool horizontal) override;

    DLGraphicAttributeList attributes() const override;
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override;
    QStringList styleProperties() const override;
    QStringList inspectorProtocols() const override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    platform::BezierPath pathInShape(bool continuousCorners) const;
    void setCorner(bool& field, bool rounded, void (DLRoundedRectangle::*setter)(bool), const char* key,
                   const char* actionName);

    double m_cornerRadius = 4;
    bool m_isTopRightCornerRounded = true;
    bool m_isTopLeftCornerRounded = true;
    bool m_isBottomRightCornerRounded = true;
    bool m_isBottomLeftCornerRounded = true;
};

class DLRectangle : public DLRoundedRectangle {
    DL_OBJECT(DLRectangle, DLRoundedRectangle)

public:
    // A rounded rectangle with radius 0.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override { return QStringLiteral("Rectangle"); }
};

using DLRoundedRectanglePtr = std::shared_ptr<DLRoundedRectangle>;
using DLRectanglePtr = std::shared_ptr<DLRectangle>;
