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
#include "model/graphics/DLGraphicContext.h"
#include "platform/AffineTransform.h"
#include "platform/Geometry.h"

#include <utility>
#include <vector>

class DLDynamicMagnet;
class DLGizmo;
class DLStaticMagnet;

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
    platform::Rect rectInShapeSpace() const override { return platform::Rect(x(), y(), width(), height()); }
    platform::Rect frame() const { return rectInShapeSpace(); }
    // The shape rect moved by the anchor; rotation and scale not applied.
    platform::Rect rectInGroupSpace() const override;
    // The bounds of the shape rect in canvas space.
    platform::Rect rectInCanvasSpace() const override;
    // The rect resizing frames relate the graphic to (the group-space rect here).
    platform::Rect rectForFrameInGroupSpace() const override { return rectInGroupSpace(); }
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
    virtual bool flexibleWidth() const { return m_flexibleWidth; }
    virtual bool flexibleHeight() const { return m_flexibleHeight; }
    virtual bool supportsRotation() const { return true; }
    virtual bool hasSimpleTransparencyOrBlending() const { return false; }
    // The canvas shows y pointing down.
    bool isOnFlippedCanvas() const;
    // The default origin corner of the rect lies on the anchor.
    bool hasDefaultOrigin() const;

    // ---- setters of the stored geometry. Each ignores a value equal to the
    // current one, registers its inverse once per undo group and coalescing
    // identifier ("DLPosition", "DLDimensions", "DLAnchorX", "DLAnchorY",
    // "DLRotation", "DLScaleX", "DLScaleY"), and is bracketed by willChange /
    // didChange and the group's dimension change. The value stored is the
    // limited one, or, for a bound display property, the provider's value
    // after the edit shifted its expression's constant. y and the anchor store
    // the argument and then correct it so their display value is that result.
    virtual void setX(double value);
    virtual void setY(double value);
    virtual void setWidth(double value);
    virtual void setHeight(double value);
    virtual void setAnchorX(double value);
    virtual void setAnchorY(double value);
    virtual void setRotation(double degrees);
    virtual void setScaleX(double value);
    virtual void setScaleY(double value);
    // setX, setY, setWidth, setHeight in this order.
    void setFrame(const platform::Rect& frame);
    void setPosition(const platform::Point& position);
    // The root group's anchor is the canvas origin: the canvas announces
    // "originType" around the change.
    void setAnchor(const platform::Point& anchor);
    // Undoable ("Change Opacity", coalescing), limited into 0…1; no equality test.
    virtual void setAlpha(double value);
    // Undoable ("Change Group Blend Mode"); redraws the whole canvas.
    virtual void setBlendMode(qint32 mode);
    // Undoable ("Change Origin"); no change notice.
    void setIsKeepingAnchorAtDefaultPosition(bool keeping);
    // Undoable ("Change Show Transforms Interface"), an interface change.
    void setShowTransformsInterface(bool show);

    // ---- limits and display values (what the inspector shows and
    // expressions bind to)
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override;
    double displayX() const { return x(); }
    double displayY() const;
    // Width and height at 5 decimals.
    double displayWidth() const;
    double displayHeight() const;
    double displayRotation() const { return rotation(); }
    double displayScaleX() const { return scaleX(); }
    double displayScaleY() const { return scaleY(); }
    // The visible origin corner in the space of the nearest transformed
    // ancestor for an untransformed graphic; the anchor for a transformed one.
    double displayAnchorX() const;
    double displayAnchorY() const;
    platform::Point displayAnchor() const { return {displayAnchorX(), displayAnchorY()}; }
    // Each runs in one change bracket of the document; the size and anchor
    // setters lock autoresizing around one frame setter call.
    void setDisplayX(double value);
    void setDisplayY(double value);
    virtual void setDisplayWidth(double value);
    // On a flipped canvas the visible top edge stays.
    virtual void setDisplayHeight(double value);
    void setDisplayRotation(double value);
    void setDisplayScaleX(double value);
    void setDisplayScaleY(double value);
    void setDisplayAnchor(const platform::Point& point);
    virtual void setDisplayAnchorX(double value);
    virtual void setDisplayAnchorY(double value);
    // Any of the position, size, scale or rotation display keys is bound.
    bool shouldIgnoreAnchorBecauseOfConnectedVariables() const;
    // Bound anchor expressions follow a moved anchor.
    virtual void updateAnchorVariableOffsets();
    // Unscaled, unrotated, neither bound, kept at the default corner, and
    // the canvas is not turning its y axis around.
    virtual bool shouldMoveAnchorToDefaultPosition() const;
    static platform::Point newProportionalAnchorFromOldAnchor(platform::Point anchor, const platform::Rect& oldRect,
                                                              const platform::Rect& newRect);

    // ---- snapping
    // Targets for other moving graphics: nothing when not transitively
    // visible, else the four edges of the canvas rect (reaching 10 beyond the
    // corners) and the vertical and horizontal centre lines.
    virtual std::vector<std::shared_ptr<DLStaticMagnet>> staticMagnets();
    // What snaps while the graphic moves or resizes: the canvas rect.
    virtual std::shared_ptr<DLDynamicMagnet> dynamicMagnetForModificationWithRect(const platform::Rect& rect);

    // ---- direct manipulation: handles, one drag (begin, make per mouse
    // event, end), creation by two points, nudges. Points are view points of
    // the transformer unless named model points; handle positions are in
    // shape space. (Definitions in DLRectangularGraphicEditing.cpp.)
    // The anchor and rotation handles are offered with the transforms interface.
    virtual bool includeAnchorPositionInHitTesting() const { return showTransformsInterface(); }
    virtual bool includeAnchorRotationInHitTesting() const { return includeAnchorPositionInHitTesting(); }
    virtual bool includeResizeGizmosInHitTesting() const { return true; }
    virtual bool showBoundsWhenIsBeingModified() const { return false; }
    // Exact classes, not subclasses.
    static bool isRotationGizmo(const DLGizmo* gizmo);
    static bool isResizeGizmo(const DLGizmo* gizmo);
    static bool isAnchorPositionGizmo(const DLGizmo* gizmo);
    // The eight resize handles in their fixed order (corners and side
    // middles, minimum y first), each at centre + offset × half size.
    std::vector<std::shared_ptr<DLGizmo>> resizeGizmos();
    // Anchor handle, then the rotation ring, then the resize handles (those
    // within 10 view points of a shown anchor left out); a resize handle
    // clicked with Command starts a rotation instead.
    std::shared_ptr<DLGizmo> gizmoAtPoint(const platform::Point& point,
                                          const DLModelViewTransformer& transformer) override;
    platform::Point modificationStartViewPointForGizmo(const std::shared_ptr<DLGizmo>& gizmo,
                                                       const platform::Point& point,
                                                       const DLModelViewTransformer& transformer) override;
    // The context of the drag: start view point, start rect, rotation,
    // active handle (null when moving), the four transforms and the anchor.
    platform::ValueDictionary beginModificationAtPoint(const platform::Point& point, bool onlyAllowMoving,
                                                       const DLModelViewTransformer& transformer) override;
    bool isContextForMoving(const platform::ValueDictionary& context) const override;
    // Move, resize, anchor drag or rotation from the recorded start state,
    // inside one change bracket of the canvas.
    void makeModificationAtPoint(const platform::Point& point, const platform::ValueDictionary& context,
                                 const DLModelViewTransformer& transformer) override;
    void endModificationAtPoint(const platform::Point& point, const DLModelViewTransformer& transformer) override;
    // Handles of subclasses (gradient handles); nothing here. The point is a
    // model point in the start shape space.
    virtual void moveSpecialGizmo(const std::shared_ptr<DLGizmo>& gizmo, const platform::Point& point,
                                  const platform::ValueDictionary& context, const DLModelViewTransformer& transformer);
    void setAnchorPositionWithModelPoint(const platform::Point& point, const platform::ValueDictionary& context,
                                         const DLModelViewTransformer& transformer);
    // The stored rotation lies in -180…180.
    void setRotationWithModelPoint(const platform::Point& point, const platform::ValueDictionary& context,
                                   const DLModelViewTransformer& transformer);
    // Both points snapped to the pixel grid of the border width; a square
    // keeps the sign of the width and takes the magnitude of the height.
    void createFromPoint(const platform::Point& start, const platform::Point& end, bool square,
                         const DLModelViewTransformer& transformer, const platform::ValueDictionary& context) override;
    // A canvas-space offset added to where the graphic stands (the transforms
    // recorded at the autoresizing lock turn it into shape space).
    void fineMoveByOffset(const platform::Point& offset) override;
    // The rect's corners aligned to the pixel grid of the border width.
    virtual void sharpen();
    // Targets for the anchor: the start rect's corners and centre, the
    // guides, the canvas origin, every other shape's anchor, corners and
    // centre, and the whole-point grid.
    virtual std::vector<std::shared_ptr<DLStaticMagnet>> staticMagnetsForAnchorPositionWithContext(
        const platform::ValueDictionary& context);
    // Interface drawing into the current context, in view space.
    void drawInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;
    virtual void drawSpecialInterfaceWithTransformer(const DLModelViewTransformer&) {}
    virtual void drawSelectionPathInterfaceWithTransformer(const DLModelViewTransformer& transformer);
    virtual void drawResizeInterfaceWithTransformer(const DLModelViewTransformer& transformer);
    // The anchor marker turned with the graphic: with the rotation ring, or
    // as the two axis arrows.
    void drawAnchorForRotation(bool rotation, const DLModelViewTransformer& transformer);
    void drawDrawingRectWithTransformer(const DLModelViewTransformer& transformer);
    // ---- end of direct manipulation

    // ---- the frame setter: every interactive and automatic frame change
    // goes through it. x, y, width and height are proposed in the shape space
    // recorded in the context (a modification context, or the locked
    // autoresizing context); the anchor mode (DLAnchorMode) decides where the
    // anchor goes. Subclasses that override it add
    // `using DLRectangularGraphic::setX;` to keep the one-value setter visible.
    virtual void setX(double x, double y, double width, double height, qint64 anchor,
                      const platform::ValueDictionary& context);
    // What the frame setter reads from a context; a missing rect reads as the
    // zero rect, a missing anchor or transform as the graphic's current one.
    struct RecordedState {
        platform::Rect rectInShapeSpace;
        platform::Point anchor;
        platform::AffineTransform canvasFromGroupTransform;
        platform::AffineTransform groupFromCanvasTransform;
        platform::AffineTransform canvasFromShapeTransform;
        platform::AffineTransform shapeFromCanvasTransform;
        bool isAutoresizing = false;
    };
    RecordedState recordedStateOfContext(const platform::ValueDictionary& context) const;

    // ---- autoresizing (the graphic side)
    platform::ValueDictionary autoresizingContext() const override;
    qint64 calculatedFrameCompatibility() const override;
    void resizeWithFrame(const std::shared_ptr<DLGraphic>& frame, const platform::Rect& oldFrameRect,
                         const platform::Rect& newFrameRect) override;
    // The six springs a graphic follows in a frame: all flexible inside a
    // plain group; its own otherwise; a fixed size unless the compatibility is full.
    struct Springs {
        bool minX, maxX, minY, maxY, width, height;
    };
    static Springs effectiveSprings(const DLRectangularGraphic& graphic, qint64 frameCompatibility,
                                    const DLGraphic& frame);
    // The springs generated code and programs resize a graphic by in a frame:
    // those of the graphic the frame governs directly (the graphic, or the
    // group between them that the frame resizes; `fallback` when that one has
    // no springs); in a group frame of fixed width or height the graphic keeps
    // its size and its left or bottom margin on that axis.
    static Springs springsForCodeInFrame(const std::shared_ptr<DLGraphic>& graphic,
                                         const std::shared_ptr<DLGraphic>& frame, bool flipped, Springs fallback);
    // Undoable ("Change Autoresizing Behavior"); equal values are ignored;
    // each revalidates the springs.
    virtual void setFlexibleMinX(bool value);
    virtual void setFlexibleMaxX(bool value);
    virtual void setFlexibleMinY(bool value);
    virtual void setFlexibleMaxY(bool value);
    void setFlexibleWidth(bool value);
    void setFlexibleHeight(bool value);
    // Drops the frame caches, then keeps one flexible margin per axis for a
    // graphic of fixed size. Nothing while undoing.
    void validateFlexibility() override;
    void validateFlexibilityWithFixedMax(bool fixedMax);

    // Mirrors across a vertical axis (negating x) and/or a horizontal one,
    // keeping the centre and the anchor.
    void flipVertical(bool vertical, bool horizontal) override;
    void updateDirtyAnchors() override;
    void endFlipnessChange() override;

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
    double globalRotation() const override;
    double globalRotationOfGroup() const override;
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
    virtual platform::Rect calculateDrawingRectInCanvasSpace() const;
    // Clear, copy, source in/out, destination in/atop.
    bool isAffectingEntireCanvasWithBlendMode() const;
    void calculateBoundaries() override;

    // ---- the user's y-down view of a flipped canvas
    // The group's answer with coordinates near 0 made exactly 0; (0, 0) without a group.
    platform::Point originAwareOriginOfRect(const platform::Rect& rect) const;
    platform::Rect originAwareRectInShapeSpace() const override;
    platform::Rect originAwareRectForFrameInGroupSpace() const override;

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
    virtual bool needsTransformation() const;

    // ---- placement and resizing in generated code (DLGraphicCodeQueries.cpp)
    // (displayX, displayY, displayWidth, displayHeight) when the graphic needs
    // a transformation (relative to its anchor), else the absolute origin in
    // the outermost untransformed group: (displayAnchorX, displayAnchorY, …).
    platform::Rect rectangleForGeneratedCode() const;
    // Which margins and sizes follow the governing frame, per axis, in the
    // orientation generated code sees: on a flipped canvas the y margins are
    // exchanged (position is the bottom margin of the stored flags).
    struct SpringAxis {
        bool position = false;  // the margin before the graphic
        bool dimension = false; // the graphic's size
        bool remainder = false; // the margin after the graphic
    };
    struct AxisSprings {
        SpringAxis x;
        SpringAxis y;
    };
    AxisSprings autoresizingSprings() const;
    // The canvas transform is not the identity (within 0.001).
    bool isTransformed() const;

    // Inside a change bracket of the canvas: the anchor moves by the offset.
    void moveByOffset(const platform::Point& offset) override;
    // The shape rect moves in shape space; the anchor stays.
    virtual void moveRelativeToAnchorByOffset(const platform::Point& offset);
    // Moves the anchor (a group-space point) so that nothing moves on the canvas.
    void setAnchorWithoutMovingCanvasShapeTo(const platform::Point& point);
    // The same for a point of the shape space recorded in a modification
    // context, measured from the recorded state.
    void setAnchorWithoutMovingCanvasShapeTo(const platform::Point& point, const platform::ValueDictionary& context);
    // The anchor goes to the centre of the rect; nothing moves on the canvas.
    void centerAnchor();
    // Shrinks the rect by the amount on every side (grows it for a negative
    // amount), the anchor keeping its relative place; an amount that would
    // leave no interior changes nothing.
    void insetByAmount(double amount) override;
    // Re-expresses rotation, scale and anchor for a new parent so the graphic
    // keeps its place on the canvas; a shear the change would need is dropped.
    virtual void changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                                      const std::shared_ptr<DLGroup>& newGroup);

    // ---- archive, migration, attributes, style
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Documents before version 200 kept the position in x and y: the rect's
    // origin moves into the anchor, which lands on the default corner.
    void migrateFromVersion(qint64 version) override;
    DLGraphicAttributeList attributes() const override;
    // The six springs of another rectangular graphic; nothing else.
    void takeStyleFromGraphic(const DLGraphic& source) override;
    // The pasted graphic's anchor goes to its default corner at the next
    // dirty-anchor update.
    void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                        const std::shared_ptr<DLGroup>& group,
                        const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) override;

protected:
    // Locally transformed, or a bound rotation, scale or anchor (a bound
    // position does not count): the test of graphics drawn about their anchor.
    bool isTransformedAboutAnchor() const;
    // The protocols followed by those adopted that are not among them yet.
    static QStringList adoptingProtocols(QStringList protocols, std::initializer_list<const char*> adopted);
    // The steps every geometry setter shares (see the setters above).
    enum class Correction { None, Y, AnchorX, AnchorY };
    struct GeometrySetter;
    void changeGeometry(const GeometrySetter& setter, double value);
    void setSpring(bool& field, bool value, const char* key, void (DLRectangularGraphic::*setter)(bool),
                   int revalidation);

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

    // What the locked context records, decoded, and the generation of the
    // lock it was decoded from (0: none).
    mutable RecordedState m_lockedState;
    mutable quint64 m_lockedStateGeneration = 0;
};
