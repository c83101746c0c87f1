#pragma once
// A regular polygon inscribed in the shape rect: its vertices lie on the
// inscribed ellipse, the first at the middle of the top (maximum y) edge,
// the others following clockwise. Either axis can be mirrored.

#include "model/graphics/DLPathGraphic.h"

class DLPolygon : public DLPathGraphic {
    DL_OBJECT(DLPolygon, DLPathGraphic)

public:
    // Five sides.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override { return QStringLiteral("Polygon"); }
    bool isGradientBasedOnPathBounds() const override { return true; }
    bool supportsText() const override { return false; }
    QStringList inspectorProtocols() const override;

    // Stored as given; the outline uses at most kMaximumDrawnSides of them.
    qint64 numberOfSides() const { return m_numberOfSides; }
    bool isFlippedByHorizontalAxis() const { return m_isFlippedByHorizontalAxis; }
    bool isFlippedByVerticalAxis() const { return m_isFlippedByVerticalAxis; }
    // Each registers undo even for an equal value.
    void setNumberOfSides(qint64 sides);
    void setIsFlippedByHorizontalAxis(bool flipped);
    void setIsFlippedByVerticalAxis(bool flipped);

    // More sides than this cannot be told from an ellipse but would take
    // hours to build: the outline stops there.
    static constexpr qint64 kMaximumDrawnSides = 10000;
    // The sides the outline is built with: 0 for none or fewer, at most the maximum.
    qint64 drawnNumberOfSides() const;
    std::optional<platform::BezierPath> drawingPathInShape() const override;
    // The box of the vertices moved by the anchor (rotation and scale not applied).
    platform::Rect rectForFrameInGroupSpace() const override;

    // Only the centre lines are targets, only the centre snaps.
    std::vector<std::shared_ptr<DLStaticMagnet>> staticMagnets() override;
    std::shared_ptr<DLDynamicMagnet> dynamicMagnetForModificationWithRect(const platform::Rect& rect) override;

    // ---- following frames: the polygon scales when both margins of an axis
    // are flexible; the alignment of an axis is 1 (keep the min distance),
    // 2 (proportional) or 0 (keep the max distance).
    bool flexibleWidth() const override { return flexibleMinX() && flexibleMaxX(); }
    bool flexibleHeight() const override { return flexibleMinY() && flexibleMaxY(); }
    qint64 xAlignment() const;
    qint64 yAlignment() const;
    // 2 in a plain group, else the polygon's own.
    static qint64 effectiveXAlignmentOfPolygon(const DLPolygon& polygon, const DLGraphic& frame);
    static qint64 effectiveYAlignmentOfPolygon(const DLPolygon& polygon, const DLGraphic& frame);
    // The margin springs under the names the inspector shows for a polygon.
    bool flexibleControlPointMinX() const { return flexibleMinX(); }
    bool flexibleControlPointMaxX() const { return flexibleMaxX(); }
    bool flexibleControlPointMinY() const { return flexibleMinY(); }
    bool flexibleControlPointMaxY() const { return flexibleMaxY(); }
    // Clearing one margin first makes the other flexible.
    void setFlexibleControlPointMinX(bool value);
    void setFlexibleControlPointMaxX(bool value);
    void setFlexibleControlPointMinY(bool value);
    void setFlexibleControlPointMaxY(bool value);
    void setFlexibleMinX(bool value) override;
    void setFlexibleMaxX(bool value) override;
    void setFlexibleMinY(bool value) override;
    void setFlexibleMaxY(bool value) override;

    // Locally transformed, or a bound rotation, scale or anchor.
    bool needsTransformation() const override;
    // Takes the number of sides of another polygon (or star).
    void takeStyleFromGraphic(const DLGraphic& source) override;
    // Mirrors, then toggles the flag of each mirrored axis.
    void flipVertical(bool vertical, bool horizontal) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // The outline with the inner vertices of a star at `innerPercentage`
    // (none for a polygon).
    platform::BezierPath outline(std::optional<double> innerPercentage) const;

private:
    qint64 m_numberOfSides = 5;
    bool m_isFlippedByHorizontalAxis = false;
    bool m_isFlippedByVerticalAxis = false;
};

using DLPolygonPtr = std::shared_ptr<DLPolygon>;
