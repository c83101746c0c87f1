// A bound point of a Bézier is described twice: by the path (shape space)
// and by the providers of its per-point data (display space). Either side
// may change first; the two operations here bring one side in line with the
// other:
//  - the providers follow the path after every path change (setPath), except
//    while the canvas turns its y axis around, and after the anchor moved;
//  - the path follows the providers when a coordinate is bound, an offset is
//    written, a flip ends, and (without an undo step of its own) when a
//    variable's value changes.
// Both end in the consistency check, which only logs.

#include "model/graphics/DLBezier.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/UndoManager.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <algorithm>
#include <optional>

using platform::Point;

namespace {

using dlgraphics::kControlPointX;
using dlgraphics::kControlPointY;
const QString kControlPointXLimited = QStringLiteral("displayControlPointX__ISBEINGLIMITED");
const QString kControlPointYLimited = QStringLiteral("displayControlPointY__ISBEINGLIMITED");

bool differs(Point a, Point b)
{
    return !DLNearlyEqual(a.x, b.x) || !DLNearlyEqual(a.y, b.y);
}

} // namespace

void DLBezier::updatePathForCurrentPathPointData()
{
    if (!m_path)
        return;
    auto copy = m_path->copy();
    for (qint64 c = 0; c < copy->numberOfContours(); ++c) {
        for (qint64 i = 0; i < copy->numberOfPointsInContour(c); ++i) {
            const auto it = m_pathPointData.find(copy->identifierOfPointAtIndex(i, c));
            if (it == m_pathPointData.end() || !it->second)
                continue;
            Point p, e, x;
            copy->getPosition(&p, &e, &x, i, c);
            Point dp = displayPositionForControlPointPosition(p);
            Point de = displayVectorForControlPointVector(e);
            Point dx = displayVectorForControlPointVector(x);
            it->second->getPosition(&dp, &de, &dx, dp, de, dx);
            // The vector conversion is its own inverse.
            copy->setPathPointAtIndex(i, c, controlPointPositionForDisplayPosition(dp),
                                      displayVectorForControlPointVector(de), displayVectorForControlPointVector(dx));
        }
    }
    {
        DLChangeBracket changes(document());
        setPath(copy);
    }
    checkConsistency();
}

void DLBezier::updatePathPointDataForCurrentPath()
{
    if (!m_path || m_pathPointData.empty())
        return;
    bool adjusted = false;
    for (qint64 c = 0; c < m_path->numberOfContours(); ++c) {
        for (qint64 i = 0; i < m_path->numberOfPointsInContour(c); ++i) {
            const auto it = m_pathPointData.find(m_path->identifierOfPointAtIndex(i, c));
            if (it == m_pathPointData.end() || !it->second || !it->second->hasSomeProvider())
                continue;
            Point p, e, x;
            m_path->getPosition(&p, &e, &x, i, c);
            it->second->adjustProvidersWithPosition(displayPositionForControlPointPosition(p),
                                                    displayVectorForControlPointVector(e),
                                                    displayVectorForControlPointVector(x));
            adjusted = true;
        }
    }
    if (adjusted)
        checkConsistency();
}

void DLBezier::checkConsistency() const
{
    if (!m_path)
        return;
    for (qint64 c = 0; c < m_path->numberOfContours(); ++c) {
        for (qint64 i = 0; i < m_path->numberOfPointsInContour(c); ++i) {
            const auto it = m_pathPointData.find(m_path->identifierOfPointAtIndex(i, c));
            if (it == m_pathPointData.end() || !it->second)
                continue;
            Point p, e, x;
            m_path->getPosition(&p, &e, &x, i, c);
            const Point dp = displayPositionForControlPointPosition(p);
            const Point de = displayVectorForControlPointVector(e);
            const Point dx = displayVectorForControlPointVector(x);
            Point bp, be, bx;
            it->second->getPosition(&bp, &be, &bx, dp, de, dx);
            if (differs(dp, bp) || differs(de, be) || differs(dx, bx))
                platform::softAssertionFailed(QStringLiteral("NON EQUAL"));
        }
    }
}

void DLBezier::endFlipnessChange()
{
    DLPathGraphic::endFlipnessChange();
    // The path changed without the providers during the flip: bound points
    // land where their expressions put them in the new display space.
    if (hasVariableValueForSomeControlPoint())
        updatePathForCurrentPathPointData();
}

void DLBezier::updateAnchorVariableOffsets()
{
    DLPathGraphic::updateAnchorVariableOffsets();
    willChangeValueForKey(kControlPointX);
    willChangeValueForKey(kControlPointY);
    if (!usedVariables().empty())
        updatePathPointDataForCurrentPath();
    didChangeValueForKey(kControlPointY);
    didChangeValueForKey(kControlPointX);
}

DLLibraryItemSet DLBezier::usedVariables() const
{
    DLLibraryItemSet items;
    for (const auto& [identifier, data] : m_pathPointData)
        if (data)
            items.unite(data->usedLibraryItems());
    return items;
}

bool DLBezier::usesVariable() const
{
    return DLPathGraphic::usesVariable() || !usedVariables().empty();
}

void DLBezier::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                  const std::shared_ptr<DLLibraryItem>& replacement)
{
    DLChangeBracket changes(document());
    DLPathGraphic::replaceLibraryItem(item, replacement);
    if (!item)
        return;
    // Every Bézier of every canvas hears of every replaced item: one whose
    // points do not use it is left unchanged (no new data, no change of its
    // canvas, no undo step).
    const bool used = std::any_of(m_pathPointData.begin(), m_pathPointData.end(), [&](const auto& entry) {
        return entry.second && entry.second->usedLibraryItems().contains(item);
    });
    if (!used)
        return;
    // Replaced in copies: the dictionary kept for undo must keep the
    // providers that a removal drops here. (Copies share the providers, so
    // a replacement by another variable still reaches every copy.)
    DLPathPointDataDictionary next;
    for (const auto& [identifier, data] : m_pathPointData) {
        if (!data)
            continue;
        auto copy = data->copy();
        copy->replaceLibraryItem(item, replacement);
        next.emplace(identifier, copy);
    }
    setPathPointData(next);
}

void DLBezier::updateValueProvidersForChangedLibraryItems(const DLLibraryItemSet& items)
{
    DLPathGraphic::updateValueProvidersForChangedLibraryItems(items);
    willChangeValueForKey(kControlPointXLimited);
    willChangeValueForKey(kControlPointYLimited);
    bool updated = false;
    for (const auto& [identifier, data] : DLPathPointDataDictionary(m_pathPointData))
        if (data && data->updateValueProvidersForChangedLibraryItems(items))
            updated = true;
    didChangeValueForKey(kControlPointYLimited);
    didChangeValueForKey(kControlPointXLimited);
    if (!updated)
        return;
    // The points follow the variable; the change of the variable is the
    // undo step, not the move.
    std::optional<platform::UndoRegistrationDisabledScope> noUndo;
    if (DLUndoManager* undo = undoManager())
        noUndo.emplace(*undo);
    updatePathForCurrentPathPointData();
}

void DLBezier::updateValueProvidersWithOldVariableIdentifier(const QString& oldIdentifier,
                                                             const QString& newIdentifier)
{
    DLPathGraphic::updateValueProvidersWithOldVariableIdentifier(oldIdentifier, newIdentifier);
    for (const auto& [identifier, data] : m_pathPointData)
        if (data)
            data->renameVariable(oldIdentifier, newIdentifier);
}
