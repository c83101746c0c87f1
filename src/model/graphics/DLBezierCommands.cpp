// A Bézier's point commands (sharp and round points, opening the path at a
// point or a segment, merging, reversing, breaking into one graphic per
// contour), its point selection with the change notices the control-point
// inspector relies on, the resizing alignment of selected points, and the
// context menu that offers the commands. Every command installs a changed
// copy of the path with setPath, which registers the undo.

#include "model/graphics/DLBezier.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/MenuAdditions.h"
#include "model/graphics/DLBezierEditingSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/IndexSet.h"
#include "platform/Menu.h"
#include "model/editing/DLGizmo.h"

#include <algorithm>

using platform::Value;

namespace {

// Compares the points the gizmos stand for and not the pointers, because different gizmo objects
// can represent the same control point. Null entries match nothing.
bool containsSamePoint(const std::vector<DLBezierControlPointGizmoPtr>& set, const DLBezierControlPointGizmo& handle)
{
    return std::any_of(set.begin(), set.end(), [&](const DLBezierControlPointGizmoPtr& other) {
        return other && other->representsSameControlPointAsGizmo(handle);
    });
}

// A margin is flexible on the minimum side for alignments 0 and 2, on the
// maximum side for 1 and 2.
bool isFlexibleOnSide(qint64 alignment, bool min)
{
    // Alignment 0 is flexible on the minimum side alone, 1 on the maximum side alone, and 2 on
    // both.
    return alignment == 2 || (min ? alignment == 0 : alignment == 1);
}

} // namespace

// ---- point commands ------------------------------------------------------------------------

void DLBezier::makePointSharp()
{
    // The single-point commands act on the hovered handle and not on the selection; without a
    // hovered handle they do nothing.
    if (auto handle = hoveredBezierControlPointGizmo())
        changePathCopy([&](DLPath& p) { p.makeSharpControlPoint(*handle); });
}

void DLBezier::makePointRound()
{
    if (auto handle = hoveredBezierControlPointGizmo())
        changePathCopy([&](DLPath& p) { p.makeRoundControlPoint(*handle); });
}

void DLBezier::makePointsSharp()
{
    // Taken before the path copy is edited, since the edits below can change which points are
    // selected.
    const auto handles = selection();
    changePathCopy([&](DLPath& p) {
        // Making one point sharp selects that point alone; the points the
        // command ran on stay selected (a handle now gone names its point).
        const DLSelectedPathPointSet kept = p.selectedPathPoints();
        for (const auto& handle : handles)
            p.makeSharpControlPoint(*handle);
        // Must come after the loop, as each pass replaces the selection again.
        p.setSelectedPathPoints(kept);
    });
}

void DLBezier::makePointsRound()
{
    const auto handles = selection();
    // The handles are applied one after another to the same copy, so the whole selection is one
    // change of path.
    changePathCopy([&](DLPath& p) {
        for (const auto& handle : handles)
            p.makeRoundControlPoint(*handle);
    });
}

void DLBezier::removePointAndOpenPath()
{
    if (auto handle = hoveredBezierControlPointGizmo())
        changePathCopy([&](DLPath& p) { p.openPathRemovingControlPoint(*handle); });
}

void DLBezier::duplicatePointAndOpenPath()
{
    duplicatePointAndOpenPathForGizmo(hoveredBezierControlPointGizmo());
}

void DLBezier::duplicatePointAndOpenPathForGizmo(const DLBezierControlPointGizmoPtr& handle)
{
    // The hovered handle is passed in unchecked by duplicatePointAndOpenPath, so null is an
    // ordinary case here.
    if (!handle || !m_path)
        return;
    // The bracket holds two changes, dropping the fill and opening the path. The fill has to be
    // decided first, because the test looks at whether the contours are still closed.
    DLChangeBracket changes(document());
    // The opened outline would still be filled: a stroked outline drops its fill.
    if (m_path->areAllContoursClosed() && hasFill() && hasStroke())
        setFill(DLNullItem::nullItem());
    changePathCopy([&](DLPath& p) { p.openPathDuplicatingControlPoint(*handle); });
}

void DLBezier::mergePoints()
{
    const auto handles = selection();
    changePathCopy([&](DLPath& p) { p.mergePoints(handles); });
    // The hovered gizmo may stand for a point that the merge has just removed, so the canvas must
    // not hold on to it.
    if (auto canvas = this->canvas())
        canvas->setHoveredGizmo(nullptr);
}

void DLBezier::removeSegment()
{
    // Uses the stored insertion point, tolerance and margin, the same members that
    // populatePopUpMenu tests before it offers the command.
    changePathCopy([&](DLPath& p) {
        p.openPathAtPoint(m_potentialInsertionModelPoint, m_currentInsertionTolerance, m_currentInsertionSafeMargin);
    });
}

// Splits a segment in two steps: a new point is inserted on it, then the path is opened by
// duplicating that point. Both happen on one copy, so they form a single change.
void DLBezier::addTwoPointsAndOpenPathBetweenThem()
{
    auto self = selfOrNull();
    changePathCopy([&](DLPath& p) {
        const platform::Point at = m_potentialInsertionModelPoint;
        p.insertNewPathPointAtPoint(at, m_currentInsertionSafeMargin, m_currentInsertionSafeMargin);
        // Starting at -1 lets the check below recognise a lookup that found no point, before an
        // invalid index reaches the gizmo.
        qint64 index = -1, contour = -1;
        p.getIndex(&index, &contour, at);
        if (contour < 0 || index < 0)
            return;
        // The new point has no handle yet, so one is built for it from the position and the
        // indices just looked up.
        auto handle = DLBezierControlPointGizmo::gizmoAtPosition(p.positionOfPathPointAtIndex(index, contour), index,
                                                                 contour, 0, self);
        p.openPathDuplicatingControlPoint(*handle);
    });
}

void DLBezier::reversePath(qint64 tag)
{
    // A hovered handle decides which contour is reversed. The tag counts just when there is none;
    // the menu then stores the contour's index in it.
    if (auto handle = hoveredBezierControlPointGizmo())
        changePathCopy([&](DLPath& p) { p.reversePath(*handle); });
    else
        changePathCopy([&](DLPath& p) { p.reverseOrderOfPointsInContour(tag); });
}

void DLBezier::breakIntoMultipleBeziers()
{
    auto canvas = this->canvas();
    auto group = this->group();
    // Every early exit lies before beginChanges, so that call is matched by endChanges at the
    // bottom.
    if (!canvas || !group || !m_path)
        return;
    auto document = this->document();
    canvas->beginChanges();
    auto rest = m_path->copy();
    // Contour 0 stays with this graphic. The loop takes out contour 1 each time, and the later
    // ones move down: with three contours, the first pass takes the second one, after which the
    // former third sits at index 1 and goes in the next pass.
    while (rest->numberOfContours() > 1) {
        // Points given relative to this anchor keep their place once the
        // new graphic's anchor is moved onto it.
        auto piece = DLBezier::bezierWithBezierPath(rest->bezierPathOfContours(platform::IndexSet{1}), canvas);
        if (piece) {
            piece->takeStyleFromGraphic(*this);
            if (document)
                piece->setName(
                    document->firstAvailableNameForProposedName(name(), defaultName(), canvas.get()));
            // Adds this graphic's anchor to the piece's own: 5 within a graphic anchored at 100
            // becomes 105.
            piece->setAnchorX(piece->anchorX() + anchorX());
            piece->setAnchorY(piece->anchorY() + anchorY());
            group->addGraphic(piece);
        }
        // Runs on every pass, whether or not a piece was made, because the loop ends only when the
        // count has fallen to one.
        rest->deleteContourAtIndex(1);
    }
    // This graphic gives up the other contours after the pieces have been added, still inside the
    // same group of changes.
    setPath(rest);
    canvas->endChanges();
}

// ---- selection -----------------------------------------------------------------------------

void DLBezier::setSelection(const std::vector<DLBezierControlPointGizmoPtr>& handles)
{
    // The selection is stored in the path, so changing it means installing a changed copy. A
    // Bézier without a path gets an empty one.
    auto copy = m_path ? m_path->copy() : DLPath::path();
    // Has to precede setPath: it records whether the old selection was empty and announces the
    // keys while they still have their old values.
    willChangeSelection();
    copy->setSelectedControlPoints(handles);
    setPath(copy);
    // With no point selected there is none to extend from.
    if (selection().empty())
        m_wantsExtension = false;
    clearStaticMagnetsForEditing();
    didChangeSelection();
}

// Must be paired with didChangeSelection, which reads the flag set here and closes the notices
// opened here.
void DLBezier::willChangeSelection()
{
    willChangeInterface();
    m_selectionWasEmptyBeforeChange = selection().empty();
    for (const QString& key : bezierediting::editkey::selectionKeys)
        willChangeValueForKey(key);
}

void DLBezier::didChangeSelection()
{
    // Closes the keys in the reverse of the order in which they were opened, so that the notices
    // nest properly.
    for (auto it = std::rbegin(bezierediting::editkey::selectionKeys); it != std::rend(bezierediting::editkey::selectionKeys); ++it)
        didChangeValueForKey(*it);
    // The canvas is told only when the selection turns from empty to non-empty or back. Going from
    // two points to three sends no such notice, going from none to one does.
    if (selection().empty() != m_selectionWasEmptyBeforeChange)
        if (auto c = canvas())
            c->forceSelectionChange();
    didChangeInterface();
}

std::vector<DLBezierControlPointGizmoPtr>
DLBezier::symmetricDifferenceBetweenControlPointSet(const std::vector<DLBezierControlPointGizmoPtr>& a,
                                                   const std::vector<DLBezierControlPointGizmoPtr>& b)
{
    // The result lists the points found just in a, then those found just in b, so the order is
    // stable: {P, Q} and {Q, R} give {P, R}.
    std::vector<DLBezierControlPointGizmoPtr> result;
    // The arguments are vectors and may name a point twice; the result holds it once. Null handles
    // are dropped.
    auto addUnique = [&](const DLBezierControlPointGizmoPtr& handle) {
        if (handle && !containsSamePoint(result, *handle))
            result.push_back(handle);
    };
    for (const auto& handle : a)
        if (handle && !containsSamePoint(b, *handle))
            addUnique(handle);
    for (const auto& handle : b)
        if (handle && !containsSamePoint(a, *handle))
            addUnique(handle);
    return result;
}

// With a single handle as the second set, the difference removes the point if it is selected and
// appends it if it is not.
void DLBezier::toggleSelectionOfControlPointGizmo(const DLBezierControlPointGizmoPtr& handle)
{
    setSelection(symmetricDifferenceBetweenControlPointSet(selection(), {handle}));
}

// ---- resizing alignment of points ----------------------------------------------------------

qint64 DLBezier::alignmentOfPointAtIndex(qint64 index, qint64 contour, bool horizontal) const
{
    // A point without a record has default alignments: 1 horizontally, so flexible on the maximum
    // side, and 0 vertically, so flexible on the minimum side.
    auto data = pathPointDataForPointAtIndex(index, contour);
    if (!data)
        return horizontal ? 1 : 0;
    return horizontal ? data->xAlignment() : data->yAlignment();
}

qint64 DLBezier::alignmentOfControlPoint(const DLBezierControlPointGizmo& handle, bool horizontal) const
{
    // Just the indices are used, so the entering and exiting handles share the alignment of their
    // path point.
    return alignmentOfPointAtIndex(handle.index(), handle.contourIndex(), horizontal);
}

Value DLBezier::alignmentOfControlPoints(const std::vector<DLBezierControlPointGizmoPtr>& handles, bool horizontal,
                                         bool min) const
{
    if (handles.empty())
        return Value::noSelection();
    const qint64 a = alignmentOfControlPoint(*handles.front(), horizontal);
    // Compares flexibility on the requested side instead of the raw alignments. Alignments 0 and 2
    // agree on the minimum side, where both are flexible, but give multiple values on the maximum
    // side.
    for (const auto& handle : handles)
        if (isFlexibleOnSide(alignmentOfControlPoint(*handle, horizontal), min) != isFlexibleOnSide(a, min))
            return Value::multipleValues();
    if (a == 2)
        return Value(true);
    // Here a is 0 or 1: alignment 0 answers true for the minimum side and false for the maximum
    // side, alignment 1 the other way round.
    return Value(min == (a == 0));
}

void DLBezier::setFlexible(bool flexible, bool min, bool horizontal,
                           const std::vector<DLBezierControlPointGizmoPtr>& handles)
{
    if (!m_path)
        return;
    DLPathPointDataDictionary changed;
    for (const auto& handle : handles) {
        const qint64 f = alignmentOfControlPoint(*handle, horizontal);
        qint64 value = f;
        // Making a side flexible adds it to the other one, so 1 with the minimum side becomes 2; a
        // side that is already flexible stays as it is. Fixing the minimum side gives 1, whether
        // the alignment was 0 or 2.
        if (flexible) {
            if ((f == 1 && min) || (f == 0 && !min))
                value = 2;
        } else {
            // A point always keeps one of its distances: fixing one side
            // makes the other the flexible one.
            value = min ? 1 : 0;
        }
        if (value == f)
            continue;
        const qint64 identifier = m_path->identifierOfControlPoint(*handle);
        const auto it = m_pathPointData.find(identifier);
        // Building on the existing record keeps the point's coordinate bindings and its other
        // alignment; a point without a record starts from a fresh one.
        const auto data = it != m_pathPointData.end() && it->second ? it->second
                                                                     : DLBezierPathPointData::bezierPathPointData();
        changed[identifier] = horizontal ? data->dataWithXAlignment(value) : data->dataWithYAlignment(value);
    }
    // If each point already has the requested alignment, no data is installed.
    if (changed.empty())
        return;
    // Starts from the full dictionary so that the records of points outside the handles survive.
    DLPathPointDataDictionary merged = m_pathPointData;
    for (const auto& [identifier, data] : changed)
        merged[identifier] = data;
    setPathPointData(merged);
}

// ---- the context menu ----------------------------------------------------------------------

platform::Menu& DLBezier::populatePopUpMenu(platform::Menu& menu)
{
    // The menu items hold the graphic weakly: an open menu does not keep a deleted Bézier alive,
    // and an action chosen after its end does nothing.
    const std::weak_ptr<DLBezier> weak = std::static_pointer_cast<DLBezier>(selfGraphic());
    // An item whose action runs the command on this graphic, if it still exists.
    auto add = [&](const QString& title, const QString& actionName, const QString& icon,
                   std::function<void(DLBezier&, platform::MenuItem&)> command) {
        auto item = platform::MenuItem::create(title, actionName, QString());
        if (!icon.isEmpty())
            item->setIconName(icon);
        item->setAction([weak, command](platform::MenuItem& sender) {
            if (auto bezier = weak.lock())
                command(*bezier, sender);
        });
        menu.addItem(item);
        return item;
    };
    // Adapts a command without arguments to the item's action. Reversing does not go through it,
    // because it needs the sender's tag.
    auto run = [](void (DLBezier::*command)()) {
        return [command](DLBezier& bezier, platform::MenuItem&) { (bezier.*command)(); };
    };
    const QString reverseTitle = QStringLiteral("Reverse Path");
    auto reverse = [](DLBezier& bezier, platform::MenuItem& sender) { bezier.reversePath(sender.tag()); };

    foundation::addSeparatorItemIfNeeded(menu);
    if (auto hovered = hoveredBezierControlPointGizmo()) {
        // Opening the menu on an unselected point first makes that point the whole selection, so
        // the commands offered apply to the point under the pointer.
        if (!containsSamePoint(selection(), *hovered))
            setSelection({hovered});
        // Read again here because the step above may have replaced it.
        const auto selected = selection();
        // The hovered point is in the selection by now, so a selection of one is that point, and
        // the commands for the hovered handle fit.
        if (selected.size() == 1) {
            if (m_path->canBeMadeSharp(*hovered))
                add(QStringLiteral("Make Point Sharp"), QStringLiteral("makePointSharp:"),
                    QStringLiteral("imageOfBezierIconSharpPoint"), run(&DLBezier::makePointSharp));
            if (m_path->canBeMadeRound(*hovered))
                add(QStringLiteral("Make Point Round"), QStringLiteral("makePointRound:"),
                    QStringLiteral("imageOfBezierIconRoundPoint"), run(&DLBezier::makePointRound));
            if (m_path->canBeRemovedWithOpeningPath(*hovered))
                add(QStringLiteral("Remove Point and Open Path"), QStringLiteral("removePointAndOpenPath:"),
                    QStringLiteral("imageOfBezierIconRemovePoint"), run(&DLBezier::removePointAndOpenPath));
            if (m_path->canBeDuplicatedWithOpeningPath(*hovered))
                add(QStringLiteral("Duplicate Point and Open Path"), QStringLiteral("duplicatePointAndOpenPath:"),
                    QStringLiteral("imageOfBezierIconDuplicatePoint"), run(&DLBezier::duplicatePointAndOpenPath));
        } else {
            // One suitable point is enough to offer a command, which then runs over the whole
            // selection.
            auto any = [&](bool (DLPath::*test)(const DLBezierControlPointGizmo&) const) {
                return std::any_of(selected.begin(), selected.end(),
                                   [&](const DLBezierControlPointGizmoPtr& h) { return ((*m_path).*test)(*h); });
            };
            if (any(&DLPath::canBeMadeSharp))
                add(QStringLiteral("Make Point Sharp"), QStringLiteral("makePointsSharp:"),
                    QStringLiteral("imageOfBezierIconSharpPoint"), run(&DLBezier::makePointsSharp));
            if (any(&DLPath::canBeMadeRound))
                add(QStringLiteral("Make Point Round"), QStringLiteral("makePointsRound:"),
                    QStringLiteral("imageOfBezierIconRoundPoint"), run(&DLBezier::makePointsRound));
            // Merging is judged on the selection as a set, not point by point.
            if (m_path->isSetValidForMerging(selected))
                add(QStringLiteral("Merge Points"), QStringLiteral("mergePoints:"),
                    QStringLiteral("imageOfBezierIconMergePoints"), run(&DLBezier::mergePoints));
        }
        foundation::addSeparatorItemIfNeeded(menu);
        // No tag is needed here, as reversePath goes by the hovered handle.
        add(reverseTitle, QStringLiteral("reversePath:"), QString(), reverse);
    } else if (m_isBeingEdited && m_path) {
        // No point is hovered, so the items concern the segment at the potential insertion point.
        // The values are read once, so that each test below judges the same spot.
        const platform::Point at = m_potentialInsertionModelPoint;
        const double tolerance = m_currentInsertionTolerance, margin = m_currentInsertionSafeMargin;
        if (m_path->canBeOpenedAtPoint(at, tolerance, margin))
            add(QStringLiteral("Remove Segment"), QStringLiteral("removeSegment:"),
                QStringLiteral("imageOfBezierIconRemoveSegment"), run(&DLBezier::removeSegment));
        if (m_path->canInsertNewPathPointAtPoint(at, tolerance, margin))
            add(QStringLiteral("Split Segment"), QStringLiteral("addTwoPointsAndOpenPathBetweenThem:"),
                QStringLiteral("imageOfBezierIconSplitSegment"), run(&DLBezier::addTwoPointsAndOpenPathBetweenThem));
        if (m_path->canReverseContourAtPoint(at, tolerance, margin)) {
            foundation::addSeparatorItemIfNeeded(menu);
            // Without a hovered handle the contour has to travel in the item's tag, from which
            // reversePath takes it.
            add(reverseTitle, QStringLiteral("reversePath:"), QString(), reverse)
                ->setTag(m_path->contourIndexOfSegmentAtPoint(at, tolerance, margin));
        }
    }
    // The items below concern the graphic as a whole and are not offered while its points are
    // being edited.
    if (m_isBeingEdited)
        return menu;
    if (isLocallyTransformed())
        add(QStringLiteral("Apply Transformation"), QStringLiteral("applyTransformation:"), QString(),
            run(&DLBezier::applyTransformation));
    // The same condition as the loop in breakIntoMultipleBeziers, which would otherwise have
    // nothing to split off.
    if (m_path && m_path->numberOfContours() > 1)
        add(QStringLiteral("Break Into Multiple Beziers"), QStringLiteral("breakIntoMultipleBeziers:"), QString(),
            run(&DLBezier::breakIntoMultipleBeziers));
    foundation::addSeparatorItemIfNeeded(menu);
    // No target: the first responder (the canvas view) switches to point editing.
    menu.addItem(platform::MenuItem::create(QStringLiteral("Edit Bezier"), QStringLiteral("edit:"), QString()));
    return menu;
}
