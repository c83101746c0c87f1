#pragma once
// A graphic with a frame: a shape rect (x, y, width, height) in its own shape
// space, whose origin is the anchor (anchorX, anchorY) given in the group's
// space; rotation (degrees) and scale act about the anchor. The transforms
// between shape, group and canvas space follow the group chain up to the
// canvas's root group, whose anchor is the canvas origin.
//
// The model is y-up on every canvas. A canvas whose y axis points down for
// the user ("flipped") changes only the default placement of new graphics
// (the rect's visual top-left corner on the anchor) and the values shown to
// the user (the origin-aware conversions below).

#include "model/graphics/DLGraphic.h"
#include "platform/AffineTransform.h"
#include "platform/Geometry.h"

#include <utility>
#include <vector>

class DLRectangularGraphic : public DLGraphic {
    DL_OBJECT(DLRectangularGraphic, DLGraphic)

public:
    DLRectangularGraphic();
    // 100 × 100 with its default origin corner on the anchor: (0, 0) on an
    // ordinary canvas; anchor (0, 100) and y = -100 on a flipped one.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override;
    void didChange() override;

    // A group reads these from the bounds of its children.
    virtual double x() const { return m_x; }
    virtual double y() const { return m_y; }
    virtual double width() const { return m_width; }
    virtual double height() const { return m_height; }
    double anchorX() const { return m_anchorX; }
    double anchorY() const { return m_anchorY; }
    double rotation() const { return m_rotation; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    platform::Point anchor() const { return {m_anchorX, m_anchorY}; }
    platform::Point position() const { return {x(), y()}; }
    virtual platform::Rect rectInShapeSpace() const { return platform::Rect(x(), y(), width(), height()); }
    platform::Rect frame() const { return rectInShapeSpace(); }
    // The shape rect moved by the anchor; rotation and scale not applied.
    platform::Rect rectInGroupSpace() const;
    // The bounds of the shape rect in canvas space.
    platform::Rect rectInCanvasSpace() const;
    // The rect resizing frames relate the graphic to (the group-space rect here).
    virtual platform::Rect rectForFrameInGroupSpace() const { return rectInGroupSpace(); }
    double alpha() const { return m_alpha; }
    qint32 blendMode() const { return m_blendMode; }
    bool isKeepingAnchorAtDefaultPosition() const { return m_isKeepingAnchorAtDefaultPosition; }
    bool hasDirtyAnchor() const { return m_hasDirtyAnchor; }
    void setHasDirtyAnchor(bool dirty) { m_hasDirtyAnchor = dirty; }
    bool showTransformsInterface() const { return m_showTransformsInterface; }
    bool flexibleMinX() const { return m_flexibleMinX; }
    bool flexibleMaxX() const { return m_flexibleMaxX; }
    bool flexibleMinY() const { return m_flexibleMinY; }
    bool flexibleMaxY() const { return m_flexibleMaxY; }
    bool flexibleWidth() const { return m_flexibleWidth; }
    bool flexibleHeight() const { return m_flexibleHeight; }
    virtual bool supportsRotation() const { return true; }
    virtual bool hasSimpleTransparencyOrBlending() const { return false; }
    // The canvas shows y pointing down.
    bool isOnFlippedCanvas() const;
    // The default origin corner of the rect lies on the anchor.
    bool hasDefaultOrigin() const;

    // Undoable stores, announced as appearance changes; x/y and the anchor
    // coalesce per undo group so a drag is one step.
    virtual void setX(double value);
    virtual void setY(double value);
    void setWidth(double value);
    void setHeight(double value);
    void setAnchorX(double value);
    void setAnchorY(double value);
    void setRotation(double degrees);
    void setScaleX(double value);
    void setScaleY(double value);
    // Undoable ("Change Opacity", coalescing), clamped into 0…1.
    void setAlpha(double value);
    // Undoable ("Change Group Blend Mode"); redraws the whole canvas.
    void setBlendMode(qint32 mode);
    // Undoable ("Change Origin"); no change notice.
    void setIsKeepingAnchorAtDefaultPosition(bool keeping);

    platform::AffineTransform groupFromShapeTransform() const;
    platform::AffineTransform shapeFromGroupTransform() const;
    platform::AffineTransform canvasFromShapeTransform() const;
    platform::AffineTransform shapeFromCanvasTransform() const;
    platform::AffineTransform canvasFromGroupTransform() const;
    platform::AffineTransform groupFromCanvasTransform() const;
    // The four transforms between canvas, shape and group space (the group
    // ones only when there is a group), by their names.
    std::vector<std::pair<QString, platform::AffineTransform>> transformations() const;

    // Degrees: the rotation summed over the graphic and every enclosing group;
    // the same without the graphic's own.
    double globalRotation() const;
    double globalRotationOfGroup() const;
    // 0 when the global rotation is a multiple of 90° (within 0.001), else 1.
    qint64 positioningBehavior() const;

    // ---- drawing rects and outline
    std::optional<platform::BezierPath> drawingPathInShape() const override;
    // The shape rect here; path graphics widen it for strokes and shadows.
    virtual platform::Rect drawingRectInShapeSpace() const { return rectInShapeSpace(); }
    // Cached until the next change.
    platform::Rect drawingRectInCanvasSpace();
    // Infinite for a blend mode that affects the whole canvas, else the bounds
    // of the drawing rect in canvas space.
    platform::Rect calculateDrawingRectInCanvasSpace() const;
    // Clear, copy, source in/out, destination in/atop.
    bool isAffectingEntireCanvasWithBlendMode() const;
    void calculateBoundaries() override;

    // ---- the user's y-down view of a flipped canvas
    // The group's answer with coordinates near 0 made exactly 0; (0, 0) without a group.
    platform::Point originAwareOriginOfRect(const platform::Rect& rect) const;
    platform::Rect originAwareRectInShapeSpace() const;
    platform::Rect originAwareRectForFrameInGroupSpace() const;

    // ---- walks up the hierarchy, for drawing untransformed graphics without
    // a transform (the root group's answer ends every walk)
    std::shared_ptr<DLRectangularGraphic> firstTransformedGraphicInHierarchy();
    platform::Point anchorInOutermostUntransformedGroup_ShapeSpace() const;
    platform::Point originAwareAnchorInOutermostUntransformedGroup_ShapeSpace() const;
    platform::Rect rectInOutermostUntransformedGraphic_ShapeSpace();
    platform::Rect rectForFrameInFirstTransformedGroup_ShapeSpace() const;
    platform::Rect originAwareRectInOutermostUntransformedShapeSpace();
    platform::Rect originAwareRectForFrameInFirstTransformedGroup_ShapeSpace();

    // ---- transformation predicates
    // Scale, rotation or the rect's place differ from the defaults (the anchor does not count).
    bool isLocallyTransformed() const;
    // Locally transformed, or a display key of the transform is bound.
    bool needsTransformation() const;
    // The canvas transform is not the identity (within 0.001).
    bool isTransformed() const;

    // Inside a change bracket of the canvas: the anchor moves by the offset.
    void moveByOffset(const platform::Point& offset) override;
    // The shape rect moves in shape space; the anchor stays.
    virtual void moveRelativeToAnchorByOffset(const platform::Point& offset);
    // Moves the anchor (a group-space point) so that nothing moves on the canvas.
    void setAnchorWithoutMovingCanvasShapeTo(const platform::Point& point);
    // Re-expresses rotation, scale and anchor for a new parent so the graphic
    // keeps its place on the canvas; a shear the change would need is dropped.
    virtual void changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                                      const std::shared_ptr<DLGroup>& newGroup);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // A store with undo and the appearance announcements around it.
    void changeValue(double& field, double value, const char* key, const QString& actionName,
                     const QString& coalescingIdentifier);

    double m_width = 100;
    double m_height = 100;
    double m_anchorX = 0;
    double m_anchorY = 0;
    double m_x = 0;
    double m_y = 0;
    double m_rotation = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    bool m_isKeepingAnchorAtDefaultPosition = true;
    bool m_hasDirtyDrawingRectInCanvasSpace = true;
    platform::Rect m_drawingRectInCanvasSpace;
    bool m_hasDirtyAnchor = false;
    bool m_flexibleMinX = false;
    bool m_flexibleMaxX = true;
    bool m_flexibleMinY = true;
    bool m_flexibleMaxY = false;
    bool m_flexibleWidth = false;
    bool m_flexibleHeight = false;
    bool m_showTransformsInterface = false;
    qint32 m_blendMode = 0;
    double m_alpha = 1;

private:
    bool isRootGroup() const;
};
