#pragma once
// The free-form path graphic: a path graphic whose outline is a stored path
// model (DLPath) instead of being computed from its rect. Its rect follows
// from the path: the frame is the path's bounds in shape space, cached at
// every path change, and while the anchor is kept at its default corner it
// is moved onto the bounds' corner when the document's changes close.
//
// The installed path is never changed in place (stepping the selection is
// the one exception): every operation copies it, changes the copy and
// installs it with setPath, the only setter of the geometry, which brackets
// the change, registers undo (coalesced per undo group), rebuilds the frame
// and the handles and lets the bound point providers follow. A drag's
// context can therefore keep the path as it was when the drag began.
//
// Per-point data (alignments in resizing frames, bound coordinates) is keyed
// by point identifier; entries of points that are gone stay, so a path
// restored by undo finds its points' data again.

#include "model/graphics/DLPathGraphic.h"
#include "model/paths/DLBezierPathPointData.h"
#include "model/paths/DLPath.h"
#include "platform/Services.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class DLBezierControlPointGizmo;
class DLGizmo;
class DLModelViewTransformer;
class DLStaticMagnet;

using DLPathPointDataDictionary = std::map<qint64, DLBezierPathPointDataPtr>;

class DLBezier : public DLPathGraphic {
    DL_OBJECT(DLBezier, DLPathGraphic)

public:
    DLBezier();
    ~DLBezier() override;

    // The base defaults, then an empty path, nothing selected, no point data.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    // The platform path converted (in group coordinates: the points are moved
    // by minus the new graphic's anchor); null for a path without points.
    template <class T = DLBezier>
    static std::shared_ptr<T> bezierWithBezierPath(const platform::BezierPath& bezierPath,
                                                   const std::shared_ptr<DLCanvas>& canvas)
    {
        auto model = DLPath::pathFromBezierPath(bezierPath);
        if (model->isEmpty())
            return nullptr;
        auto bezier = graphicWithCanvas<T>(canvas);
        bezier->installConvertedPath(model, bezierPath);
        return bezier;
    }
    QString defaultName() const override { return QStringLiteral("Bezier"); }
    const platform::ClassInfo& rendererClass() const override;
    QStringList inspectorProtocols() const override;
    // A Bézier carries no text; its gradient is laid out on the path's bounds.
    bool supportsText() const override { return false; }
    bool isGradientBasedOnPathBounds() const override { return true; }

    // ---- the path and its frame
    const DLPathPtr& path() const { return m_path; }
    // Every geometry change goes through here (see the file comment). A null
    // path gives a zero frame and no handles.
    void setPath(const DLPathPtr& path);
    const platform::Rect& cachedFrame() const { return m_frame; }
    double x() const override { return m_frame.origin.x; }
    double y() const override { return m_frame.origin.y; }
    double width() const override { return m_frame.size.width; }
    double height() const override { return m_frame.size.height; }
    platform::Rect rectInShapeSpace() const override { return m_frame; }
    // The path moves relative to the anchor so that x (y) becomes the value.
    using DLPathGraphic::setX;
    using DLPathGraphic::setY;
    void setX(double value) override;
    void setY(double value) override;
    // The path is scaled about its left (bottom) edge; a zero dimension stays
    // zero (only a notice is sent, so a bound field shows it again).
    void setWidth(double value) override;
    void setHeight(double value) override;
    // A typed 0 keeps the width rather than flattening the path for good.
    void setDisplayWidth(double value) override
    {
        validateWidth(&value);
        setWidth(value);
    }
    // On a flipped canvas the visible top edge (y + height) stays; a typed 0
    // keeps the height.
    void setDisplayHeight(double value) override;
    // Always accepted: a zero dimension turns any proposal into 0; otherwise
    // a proposal within 0.001 of 0 becomes the current dimension.
    bool validateWidth(double* value) const;
    bool validateHeight(double* value) const;

    // ---- geometry that differs from a rectangular graphic
    std::optional<platform::BezierPath> drawingPathInShape() const override;
    // The segment a click would add while extending the open path, in shape space.
    std::optional<platform::BezierPath> proposedPath() const;
    platform::Rect drawingRectInShapeSpace() const override;
    void moveRelativeToAnchorByOffset(const platform::Point& offset) override;
    // Mirrors the path about the centre of its bounds (a vertical flip negates
    // x), then the inherited flip.
    void flipVertical(bool vertical, bool horizontal) override;
    // Bakes rotation and scale into the points (each point transformed in
    // place, keeping its identifier and so its per-point data), resets them,
    // and re-bases the points on the anchor so nothing moves on the canvas.
    void applyTransformation();
    bool isStraightTwoPointLine() const { return m_path && m_path->isStraightTwoPointLine(); }
    // Locally transformed, or one of the display rotation, scales or anchor is bound.
    bool needsTransformation() const override;
    // The inherited conditions and no bound point coordinate.
    bool shouldMoveAnchorToDefaultPosition() const override;
    // Re-places a dirty anchor on the bounds' default corner (see the file comment).
    void updateDirtyAnchors() override;
    // Snaps the points (all, or only the selected ones) onto the pixel grid
    // of the alignment stroke width.
    void sharpen() override;

    // ---- per-point data
    const DLPathPointDataDictionary& pathPointData() const { return m_pathPointData; }
    // Undoable ("Change Path Settings", coalesced per undo group); default
    // entries are dropped.
    void setPathPointData(const DLPathPointDataDictionary& data);
    // Entries for the points of the old alignment table that differ from the
    // defaults (x 1, y 0); the alignments are truncated toward zero.
    DLPathPointDataDictionary migratedPathPointDataFromPathContoursAlignment(const platform::ValueArray& table) const;
    // The data of the point (by its identifier; the index is cyclic), or
    // null when the point keeps the defaults or does not exist.
    DLBezierPathPointDataPtr pathPointDataForPointAtIndex(qint64 index, qint64 contour) const;
    // How the point follows the frame along one axis: 2 (relative) in a
    // plain group, else the point's own alignment (x 1, y 0 by default).
    qint64 effectiveAlignmentOfPointAtIndex(qint64 index, qint64 contour, const DLPath& path, bool horizontal,
                                            const DLGraphic& frame) const;
    // The style's items and the variables the point bindings use (those
    // are read afresh each time: the bindings change without a notice to
    // the style's cache).
    DLLibraryItemSet usedLibraryItems() override;
    // The points' items are not kept with the shape's own (a point's binding
    // changes without a change of the shape): the set is found afresh and
    // lasts until the next call.
    const DLLibraryItemSet& cachedUsedLibraryItems() override;
    // Some entry binds a coordinate.
    bool hasVariableValueForSomeControlPoint() const;

    // ---- bound point coordinates (DLBezierBinding.cpp)
    // Display space is what the inspector shows and what point providers
    // yield: y negated on a flipped canvas and, unless the Bézier needs a
    // transformation, the anchor's place in the outermost untransformed
    // group added.
    platform::Point displayPositionForControlPointPosition(platform::Point position) const;
    platform::Point controlPointPositionForDisplayPosition(platform::Point display) const;
    // A handle offset keeps x and takes y negated on a flipped canvas.
    platform::Point displayVectorForControlPointVector(platform::Point vector) const;
    // "e + 0", "e + c" or "e - |c|" with three decimals, locale-free.
    static QString offsetExpression(const QString& operand, double offset);
    // The inherited list without the rect and text entries, then the
    // control-point coordinate and position attributes.
    DLGraphicAttributeList attributes() const override;
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override;
    // The selected control points' coordinates, their bindings and the point
    // springs; everything else is inherited.
    platform::Value valueForUndefinedKey(const QString& key) const override;
    void setValueForUndefinedKey(const platform::Value& value, const QString& key) override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;
    // The control-point attributes bind (or unbind) the selected
    // coordinates to a variable, with offsets from the selection's mean;
    // the other attributes are inherited.
    void useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const QString& attributeName) override;
    void stopUsingVariableForAttribute(const QString& name) override;

    // ---- path and point providers in step (DLBezierProviders.cpp)
    // The path follows the providers (installed with setPath).
    void updatePathForCurrentPathPointData();
    // The bound providers follow the installed path.
    void updatePathPointDataForCurrentPath();
    // Logs "ASSERT FAILED: NON EQUAL" for every point whose providers do not
    // give its geometry; changes nothing.
    void checkConsistency() const;
    void endFlipnessChange() override;
    // Display coordinates depend on the anchor: the offsets are re-derived
    // so that bound points stay where they are.
    void updateAnchorVariableOffsets() override;
    // The items the point providers use (entries of points that are gone included).
    DLLibraryItemSet usedVariables() const;
    bool usesVariable() const override;
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    // A variable's new value moves the points bound to it without an undo step.
    void updateValueProvidersForChangedLibraryItems(const DLLibraryItemSet& items) override;
    void updateValueProvidersWithOldVariableIdentifier(const QString& oldIdentifier,
                                                       const QString& newIdentifier) override;

    // ---- resizing frames, point by point (DLBezierFrames.cpp)
    // Frame (or group) key → the central handles that follow it: each point
    // belongs to the smallest frame whose rect holds it (edges within
    // 0.001), else to the group, whose entry is always present. Empty
    // without a group.
    using FrameAssignment = std::map<platform::ObjectKey, std::vector<DLBezierControlPointGizmoPtr>>;
    FrameAssignment frameToControlPointDictionary() const;
    // The first frame by area holding the point, else the group (null without one).
    std::shared_ptr<DLGraphic> frameForPointAtIndex(qint64 index, qint64 contour) const;
    // The same with the group's frames as DLGroup::orderedFrames gives them,
    // for asking about many points at once.
    std::shared_ptr<DLGraphic> frameForPointAtIndex(qint64 index, qint64 contour,
                                                    const std::vector<DLGraphicPtr>& orderedFrames) const;
    // 0 as soon as a point coordinate is bound to a variable, else the
    // rectangular graphic's answer.
    qint64 calculatedFrameCompatibility() const override;
    bool calculatedHasFrame() const override;
    bool hasFrameAndIsFullyCompatible() const { return hasFrame() && frameCompatibility() == 2; }
    bool dependsOnFrame(const DLGraphic& frame) const override;
    bool dependsOnFrameIgnoringAutoresizingInProgress(const DLGraphic& frame) const override;
    // Also the path and the frame assignment of the moment.
    platform::ValueDictionary autoresizingContext() const override;
    DLPathPtr lockedAutoresizingPath() const;
    FrameAssignment lockedFrameToControlPointDictionary() const;
    // Point by point from the locked context (the whole graphic at
    // compatibility 1); the radial gradient follows the bounds.
    void resizeWithFrame(const std::shared_ptr<DLGraphic>& frame, const platform::Rect& oldFrameRect,
                         const platform::Rect& newFrameRect) override;
    // A Bézier has no size springs of its own.
    bool flexibleWidth() const override { return false; }
    bool flexibleHeight() const override { return false; }

    // ---- editing state
    bool isBeingEdited() const { return m_isBeingEdited; }
    // Gradient handles are not offered while points are edited.
    bool includeGradientGizmosInHitTesting() const override
    {
        return !m_isBeingEdited && DLPathGraphic::includeGradientGizmosInHitTesting();
    }
    // Leaving point editing turns extension off.
    void setIsBeingEdited(bool editing);
    bool wantsExtension() const { return m_wantsExtension; }
    void setWantsExtension(bool wants) { m_wantsExtension = wants; }
    bool insertionIsPossible() const { return m_insertionIsPossible; }
    void setInsertionIsPossible(bool possible) { m_insertionIsPossible = possible; }
    bool selectionWasEmptyBeforeChange() const { return m_selectionWasEmptyBeforeChange; }
    platform::Point modelMousePoint() const { return m_modelMousePoint; }
    void setModelMousePoint(platform::Point p) { m_modelMousePoint = p; }
    platform::Point potentialInsertionModelPoint() const { return m_potentialInsertionModelPoint; }
    void setPotentialInsertionModelPoint(platform::Point p) { m_potentialInsertionModelPoint = p; }
    double currentInsertionTolerance() const { return m_currentInsertionTolerance; }
    void setCurrentInsertionTolerance(double t) { m_currentInsertionTolerance = t; }
    double currentInsertionSafeMargin() const { return m_currentInsertionSafeMargin; }
    void setCurrentInsertionSafeMargin(double m) { m_currentInsertionSafeMargin = m; }
    const std::vector<std::shared_ptr<DLStaticMagnet>>& staticMagnetsForEditing() const
    {
        return m_staticMagnetsForEditing;
    }
    // Not undoable: the magnets are no part of the saved document.
    void setStaticMagnetsForEditing(const std::vector<std::shared_ptr<DLStaticMagnet>>& magnets);

    // ---- handles and selection
    // Built on first use after the path changes: a path set many times while
    // a document is read or imported is never edited in between.
    const std::vector<DLBezierControlPointGizmoPtr>& controlPointGizmos() const;
    // The first handle the path reports as selected, or null.
    DLBezierControlPointGizmoPtr selectedControlPointGizmo() const;
    // Its position, or (0, 0).
    platform::Point positionOfSelectedControlPointGizmo() const;
    // The canvas's hovered handle when it is one of this graphic's control points.
    DLBezierControlPointGizmoPtr hoveredBezierControlPointGizmo() const;
    // Handles of the selected control points; empty unless editing.
    std::vector<DLBezierControlPointGizmoPtr> selection() const;
    // Around every change of the path's selection: inspectors that depend on
    // having points selected are rebuilt when emptiness changes.
    void willChangeSelection();
    void didChangeSelection();

    // ---- handles, interface and dragging the whole graphic (DLBezierHandles.cpp)
    // Exactly the control-point handle class, not a subclass.
    static bool isPathControlPointGizmo(const DLGizmo* gizmo);
    // Frame handles are not offered while editing points or on a straight
    // two-point line (its two end points are the handles instead).
    bool includeResizeGizmosInHitTesting() const override;
    // While editing points, the anchor only when the graphic needs a transformation.
    bool includeAnchorPositionInHitTesting() const override;
    // With the transforms interface; while editing, only without the anchor handle.
    bool includeAnchorRotationInHitTesting() const override;
    // While editing points or on a straight two-point line, the first point
    // handle (in handle order) under the view point; otherwise, and when
    // none is hit, the path graphic's handles.
    std::shared_ptr<DLGizmo> gizmoAtPoint(const platform::Point& point,
                                          const DLModelViewTransformer& transformer) override;
    // The central point handles inside a rubber band given in view space.
    std::vector<DLBezierControlPointGizmoPtr> selectionInBezierPath(const platform::BezierPath& viewPath,
                                                                    const DLModelViewTransformer& transformer) const;
    // The segment under the mouse while editing, in shape space.
    std::optional<platform::BezierPath> hoveredSegmentPathWithTransformer(const DLModelViewTransformer& transformer) const;
    // One contour-orientation arrow with its tip on the canvas point.
    void drawArrowAtPoint(platform::Point canvasPoint, double degrees, const DLModelViewTransformer& transformer);
    void drawInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;
    // The drag context also keeps the path at the press; the start view
    // point is the press itself (a resize handle keeps its grab offset).
    platform::ValueDictionary beginModificationAtPoint(const platform::Point& point, bool onlyAllowMoving,
                                                       const DLModelViewTransformer& transformer) override;
    // Move, an end point of a straight line, anchor, rotation, gradient
    // handles, or a frame handle that scales (and mirrors) the points.
    void makeModificationAtPoint(const platform::Point& point, const platform::ValueDictionary& context,
                                 const DLModelViewTransformer& transformer) override;

    // ---- point editing (DLBezierEditing.cpp). Points are view points.
    // An edit drag (YES) or a rubber-band selection of points (NO).
    bool wantsEditAtPoint(const platform::Point& point, const DLModelViewTransformer& transformer);
    bool canExtendToPoint(const platform::Point& point, const DLModelViewTransformer& transformer);
    platform::ValueDictionary beginEditingAtPoint(const platform::Point& point,
                                                  const DLModelViewTransformer& transformer);
    // One step, always from the path recorded at the press.
    void makeEditAtPoint(const platform::Point& point, const platform::ValueDictionary& context,
                         const DLModelViewTransformer& transformer);
    void endEditingAtPoint(const platform::Point& point, const platform::ValueDictionary& context,
                           const DLModelViewTransformer& transformer);
    // Records where a click would insert or extend; answers the cursor to
    // show, or none for the view's default.
    std::optional<platform::Cursor> hoverAtPointWhileEditing(const platform::Point& point,
                                                             const DLModelViewTransformer& transformer);
    // The pen tool: a one-point path at the press whose exiting handle
    // follows the drag (a multiple of 45° with Shift).
    void createFromPoint(const platform::Point& start, const platform::Point& end, bool square,
                         const DLModelViewTransformer& transformer, const platform::ValueDictionary& context) override;
    void updateStaticMagnetsForEditing();
    void clearStaticMagnetsForEditing();
    void unuseStaticMagnetsForEditing();
    void deleteWhileEditing();
    // While editing the selected points move; otherwise the whole graphic.
    void fineMoveByOffset(const platform::Point& offset) override;
    void selectPreviousPathPoint();
    void selectSubsequentPathPoint();
    // Installs the path moved so that its points stay where they were on the
    // canvas at the press, even when the anchor followed the bounds since.
    void setPathConsideringChangedAnchorWithContext(const DLPathPtr& path, const platform::ValueDictionary& context);
    platform::Point changedTransformationCorrectionOffsetWithContext(const platform::ValueDictionary& context) const;

    // ---- point commands, selection, alignment and the context menu
    // (DLBezierCommands.cpp). The single-point commands act on the hovered
    // handle, the segment commands on the segment of the last hover.
    void makePointSharp();
    void makePointRound();
    void makePointsSharp();
    void makePointsRound();
    void removePointAndOpenPath();
    void duplicatePointAndOpenPath();
    // An outline that was closed and filled and stroked loses its fill.
    void duplicatePointAndOpenPathForGizmo(const DLBezierControlPointGizmoPtr& handle);
    void mergePoints();
    void removeSegment();
    void addTwoPointsAndOpenPathBetweenThem();
    // The hovered handle's contour, else the contour numbered by the tag.
    void reversePath(qint64 tag);
    // Every contour but the first becomes a new Bézier after this one in its group.
    void breakIntoMultipleBeziers();
    void setSelection(const std::vector<DLBezierControlPointGizmoPtr>& handles);
    // Handles compared by the control point they stand for, not by identity.
    static std::vector<DLBezierControlPointGizmoPtr>
    symmetricDifferenceBetweenControlPointSet(const std::vector<DLBezierControlPointGizmoPtr>& a,
                                              const std::vector<DLBezierControlPointGizmoPtr>& b);
    void toggleSelectionOfControlPointGizmo(const DLBezierControlPointGizmoPtr& handle);
    // Alignment in resizing frames: 0 keeps the distance to the maximum
    // edge, 1 to the minimum edge, 2 scales (1 across and 0 up by default).
    qint64 alignmentOfPointAtIndex(qint64 index, qint64 contour, bool horizontal) const;
    qint64 alignmentOfControlPoint(const DLBezierControlPointGizmo& handle, bool horizontal) const;
    // Whether that side's margin is flexible for all the points: a boxed
    // bool, or the no-selection or multiple-values marker.
    platform::Value alignmentOfControlPoints(const std::vector<DLBezierControlPointGizmoPtr>& handles,
                                             bool horizontal, bool min) const;
    void setFlexible(bool flexible, bool min, bool horizontal,
                     const std::vector<DLBezierControlPointGizmoPtr>& handles);
    platform::Menu& populatePopUpMenu(platform::Menu& menu) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void installConvertedPath(const DLPathPtr& model, const platform::BezierPath& source);
    // Installs a copy of the path changed by the function, in one change bracket.
    void changePathCopy(const std::function<void(DLPath&)>& change);
    // This graphic as its handles' owner; null while no shared pointer holds it.
    std::shared_ptr<DLGraphic> selfOrNull() const;
    void clearProviderDelegates();
    // The provider of the handle's type on one axis, or null.
    static DLBezierPathPointData::Provider providerOfControlPoint(const DLBezierPathPointData* data,
                                                                 const DLBezierControlPointGizmo& handle,
                                                                 bool horizontal);
    DLBezierPathPointDataPtr dataOfControlPoint(const DLBezierControlPointGizmo& handle) const;
    // Binds (a null variable: unbinds) the selected coordinates of one axis
    // or of both.
    void bindSelection(const std::shared_ptr<DLLibraryItem>& variable, bool x, bool y);
    void unbindSelection(bool x, bool y);
    platform::Value readControlPointKey(const QString& key, bool horizontal, const QString& suffix) const;
    void writeControlPointKey(const platform::Value& value, const QString& key, bool horizontal,
                              const QString& suffix);
    platform::Value readSpringKey(bool horizontal, bool min) const;
    void writeSpringKey(const platform::Value& value, bool horizontal, bool min);
    static platform::Value valueOfFrameAssignment(const FrameAssignment& assignment);
    static FrameAssignment frameAssignmentOfValue(const platform::Value& value);

    double m_currentInsertionTolerance = 0;
    double m_currentInsertionSafeMargin = 0;
    platform::Point m_modelMousePoint;
    bool m_isBeingEdited = false;
    bool m_wantsExtension = false;
    bool m_insertionIsPossible = false;
    bool m_selectionWasEmptyBeforeChange = true;
    mutable std::vector<DLBezierControlPointGizmoPtr> m_controlPointGizmos;
    mutable bool m_controlPointGizmosAreStale = false;
    DLPathPtr m_path;
    std::vector<std::shared_ptr<DLStaticMagnet>> m_staticMagnetsForEditing;
    DLPathPointDataDictionary m_pathPointData;
    DLLibraryItemSet m_usedLibraryItemsWithPointData;
    platform::Point m_potentialInsertionModelPoint;
    platform::Rect m_frame;
};

using DLBezierPtr = std::shared_ptr<DLBezier>;

// Registers the Bézier and path classes for decoding by name.
void registerBezierClasses();
