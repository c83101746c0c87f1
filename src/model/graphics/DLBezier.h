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

#include <map>
#include <memory>
#include <optional>
#include <vector>

class DLBezierControlPointGizmo;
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
    void setDisplayWidth(double value) override { setWidth(value); }
    // On a flipped canvas the visible top edge (y + height) stays.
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
    // Some entry binds a coordinate.
    bool hasVariableValueForSomeControlPoint() const;
    // The bound providers follow the installed path.
    void updatePathPointDataForCurrentPath();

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
    // Undoable ("Update magnets").
    void setStaticMagnetsForEditing(const std::vector<std::shared_ptr<DLStaticMagnet>>& magnets);

    // ---- handles and selection
    const std::vector<DLBezierControlPointGizmoPtr>& controlPointGizmos() const { return m_controlPointGizmos; }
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

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void installConvertedPath(const DLPathPtr& model, const platform::BezierPath& source);
    // Installs a copy of the path changed by the function, in one change bracket.
    void changePathCopy(const std::function<void(DLPath&)>& change);
    // This graphic as its handles' owner; null while no shared pointer holds it.
    std::shared_ptr<DLGraphic> selfOrNull() const;
    void clearProviderDelegates();

    double m_currentInsertionTolerance = 0;
    double m_currentInsertionSafeMargin = 0;
    platform::Point m_modelMousePoint;
    bool m_isBeingEdited = false;
    bool m_wantsExtension = false;
    bool m_insertionIsPossible = false;
    bool m_selectionWasEmptyBeforeChange = true;
    std::vector<DLBezierControlPointGizmoPtr> m_controlPointGizmos;
    DLPathPtr m_path;
    std::vector<std::shared_ptr<DLStaticMagnet>> m_staticMagnetsForEditing;
    DLPathPointDataDictionary m_pathPointData;
    platform::Point m_potentialInsertionModelPoint;
    platform::Rect m_frame;
};

using DLBezierPtr = std::shared_ptr<DLBezier>;

// Registers the Bézier and path classes for decoding by name.
void registerBezierClasses();
