/*
 * Keeps a graphic's path and makes its frame follow the points. Geometry edits alter a copy of the
 * path and hand it to setPath, which registers the undo, announces the change and refreshes the
 * cached frame, while the control point gizmos are rebuilt only when next asked for. Alignments
 * and bindings of single points live in a separate dictionary keyed by point identifier, so an
 * edit has to keep the identifiers for a point to keep its data. Replacing the path also marks the
 * anchor dirty, and updateDirtyAnchors later settles where it belongs.
 */
#include "model/graphics/DLBezier.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezierEditingSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <cmath>
#include <limits>

DL_DEFINE_CLASS(DLBezier, [](auto& c) {
    // The frame follows the path: these setters move or scale the points.
    c.property("x", &DLBezier::x, static_cast<void (DLBezier::*)(double)>(&DLBezier::setX));
    c.property("y", &DLBezier::y, static_cast<void (DLBezier::*)(double)>(&DLBezier::setY));
    c.property("width", &DLBezier::width, &DLBezier::setWidth);
    c.property("height", &DLBezier::height, &DLBezier::setHeight);
    c.property("displayWidth", &DLBezier::displayWidth, &DLBezier::setDisplayWidth);
    c.property("displayHeight", &DLBezier::displayHeight, &DLBezier::setDisplayHeight);
})

using platform::BezierPath;
using platform::Point;
using platform::Value;
using platform::ValueArray;

namespace {

// Announced around every path change: the values derived from the frame
// (strings made once: a path change announces each of them twice).
const QString kFrameKeys[] = {QStringLiteral("x"),              QStringLiteral("y"),
                              QStringLiteral("displayX"),       QStringLiteral("displayY"),
                              QStringLiteral("displayWidth"),   QStringLiteral("displayHeight"),
                              QStringLiteral("displayAnchorX"), QStringLiteral("displayAnchorY")};

using dlgraphics::kPath;
const QString kPathPointData = QStringLiteral("pathPointData");

} // namespace

void registerBezierClasses()
{
    registerPathClasses();
    DLBezier::staticClassInfo();
}

DLBezier::DLBezier() : m_path(DLPath::path()) {}

DLBezier::~DLBezier()
{
    clearProviderDelegates();
}

void DLBezier::clearProviderDelegates()
{
    // Point data may outlive the graphic in undo closures: its providers must
    // not call back into a graphic that is gone.
    for (const auto& [identifier, data] : m_pathPointData) {
        if (!data)
            continue;
        // The entries are shared pointers, so another graphic may have become a provider's
        // delegate in the meantime; only registrations of this graphic are removed.
        for (const auto* provider :
             {&data->providerCentralX(), &data->providerCentralY(), &data->providerEnteringX(),
              &data->providerEnteringY(), &data->providerExitingX(), &data->providerExitingY()})
            if (*provider && (*provider)->delegate() == this)
                (*provider)->setDelegate(nullptr);
    }
}

// Null while no shared_ptr owns the graphic, as in its constructor and destructor, where
// shared_from_this would throw. The const cast lets const methods pass the graphic on to the
// gizmos.
std::shared_ptr<DLGraphic> DLBezier::selfOrNull() const
{
    return std::const_pointer_cast<DLGraphic>(std::dynamic_pointer_cast<const DLGraphic>(weak_from_this().lock()));
}

void DLBezier::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLPathGraphic::initWithCanvas(canvas);
    const auto library = this->library();
    setFill(DLNullItem::nullItem());
    // Without a library there is no black to refer to, so the stroke becomes the null item like
    // the fill.
    setStrokeColor(library ? ItemPtr(library->blackColor()) : ItemPtr(DLNullItem::nullItem()));
    setPath(DLPath::path());
    m_wantsExtension = false;
    setPathPointData({});
}

const platform::ClassInfo& DLBezier::rendererClass() const
{
    return rendererClassNamed(QStringLiteral("DLBezierRenderer"));
}

QStringList DLBezier::inspectorProtocols() const
{
    QStringList protocols = DLPathGraphic::inspectorProtocols();
    // A Bézier being edited with no point selected gets neither protocol.
    if (!m_isBeingEdited)
        protocols.append(QStringLiteral("DLBezierPositionProtocol"));
    else if (!selection().empty())
        protocols.append(QStringLiteral("DLControlPointProtocol"));
    return protocols;
}

// Moves the given model in place, so it must not be the path of another graphic. With the anchor
// at (100, 50) a group point (120, 60) becomes (20, 10).
void DLBezier::installConvertedPath(const DLPathPtr& model, const BezierPath& source)
{
    // Points given in group space keep their place once read relative to the anchor.
    model->moveByOffset(Point{-anchorX(), -anchorY()});
    setPath(model);
    setLineCapStyle(quint64(source.lineCapStyle()));
    setLineJoinStyle(quint64(source.lineJoinStyle()));
    setWindingRule(quint64(source.windingRule()));
    setMiterLimit(source.miterLimit());
}

// ---- the path ----------------------------------------------------------------------------

void DLBezier::setPath(const DLPathPtr& path)
{
    // The undo step holds the old path itself, not a copy. Changing m_path in place would
    // therefore change the undo state as well, which is why edits go through changePathCopy.
    // Undoing calls setPath again, which registers the path it replaces.
    registerUndo(
        QStringLiteral("Change Path"), [old = m_path](DLGraphic& g) { static_cast<DLBezier&>(g).setPath(old); },
        QStringLiteral("DLBezierPath"));
    auto canvas = this->canvas();
    {
        DLChangeBracket changes(document());
        willChange();
        for (const QString& key : kFrameKeys)
            willChangeValueForKey(key);
        auto group = this->group();
        if (group)
            group->willChangeDimensions();
        willChangeSelection();
        setHasDirtyAnchor(true);

        m_path = path;
        m_controlPointGizmos.clear();
        // A null path leaves the empty list marked as fresh, so controlPointGizmos never builds
        // from a null path.
        m_controlPointGizmosAreStale = path != nullptr;
        // updateDirtyAnchors relies on this cached frame, so it has to be renewed with each new
        // path.
        m_frame = path ? path->bounds() : platform::Rect();
        // While the canvas is flipping, the point data is left as it is.
        if (!canvas || !canvas->isFlippingInProgress())
            updatePathPointDataForCurrentPath();

        didChangeSelection();
        if (group)
            group->didChangeDimensions();
        // The keys close in the reverse of the order they were opened in, so the notices nest.
        for (auto it = std::rbegin(kFrameKeys); it != std::rend(kFrameKeys); ++it)
            didChangeValueForKey(*it);
        didChange();
    }
    // Whether the mouse is over a segment was found for the old path and says nothing about the
    // new one.
    m_insertionIsPossible = false;
}

const std::vector<DLBezierControlPointGizmoPtr>& DLBezier::controlPointGizmos() const
{
    if (m_controlPointGizmosAreStale) {
        m_controlPointGizmosAreStale = false;
        m_controlPointGizmos = m_path->controlPointsForGraphic(selfOrNull());
    }
    return m_controlPointGizmos;
}

// The callback gets a path nobody else holds, so it may change it freely. A missing path counts as
// an empty one. The bracket joins the copy and setPath into the caller's change.
void DLBezier::changePathCopy(const std::function<void(DLPath&)>& change)
{
    DLChangeBracket changes(document());
    auto copy = m_path ? m_path->copy() : DLPath::path();
    change(*copy);
    setPath(copy);
}

// The whole path shifts by the difference: going from x = 10 to 25 moves each point by 15.
void DLBezier::setX(double value)
{
    moveRelativeToAnchorByOffset(Point{value - x(), 0});
}

void DLBezier::setY(double value)
{
    moveRelativeToAnchorByOffset(Point{0, value - y()});
}

void DLBezier::setWidth(double value)
{
    if (DLNearlyEqual(width(), 0)) {
        // Nothing to scale; the notice lets a bound field show the width again.
        willChangeValueForKey(QStringLiteral("width"));
        didChangeValueForKey(QStringLiteral("width"));
        return;
    }
    const double left = x();
    // The left edge stays put: it is moved to 0, scaled there and moved back. With x = 10 and
    // width 20, a new width of 40 gives factor 2, and a point at 30 goes to 20, 40 and then 50. A
    // value of 0 would flatten the path onto that edge; validateWidth is what replaces it.
    const double factor = value / width();
    changePathCopy([&](DLPath& p) {
        p.moveByOffset(Point{-left, 0});
        p.scaleX(factor, 1);
        p.moveByOffset(Point{left, 0});
    });
}

void DLBezier::setHeight(double value)
{
    if (DLNearlyEqual(height(), 0))
        return;
    // The edge with the smallest y is the fixed one here; setDisplayHeight corrects this for a
    // flipped canvas.
    const double bottom = y();
    const double factor = value / height();
    changePathCopy([&](DLPath& p) {
        p.moveByOffset(Point{0, -bottom});
        p.scaleX(1, factor);
        p.moveByOffset(Point{0, bottom});
    });
}

void DLBezier::setDisplayHeight(double value)
{
    DLChangeBracket changes(document());
    // A typed 0 keeps the height, and a path with no height to scale keeps
    // it too: the visible top edge of a y-down canvas is placed for the
    // height the path gets, not the one asked for, or it would move.
    validateHeight(&value);
    // Read before the height changes. With y = 10 and height 20 the edge is at 30; a height of 50
    // first reaches from 10 to 60, and setY(30 - 50) then puts it at -20 to 30.
    const double top = y() + height();
    setHeight(value);
    if (isOnFlippedCanvas())
        setY(top - height());
}

// Never refuses a value but rewrites it: a path without width accepts only 0, and a typed 0 on
// another path becomes its present width.
bool DLBezier::validateWidth(double* value) const
{
    if (DLNearlyEqual(width(), 0))
        *value = 0;
    else if (DLNearlyEqual(*value, 0))
        *value = width();
    return true;
}

bool DLBezier::validateHeight(double* value) const
{
    if (DLNearlyEqual(height(), 0))
        *value = 0;
    else if (DLNearlyEqual(*value, 0))
        *value = height();
    return true;
}

// ---- geometry ----------------------------------------------------------------------------

std::optional<BezierPath> DLBezier::drawingPathInShape() const
{
    // A missing path gives an empty platform path with the line settings applied, not nullopt.
    BezierPath path = m_path ? m_path->bezierPath() : BezierPath();
    applyLineSettingsToBezierPath(path);
    return path;
}

std::optional<BezierPath> DLBezier::proposedPath() const
{
    if (!m_isBeingEdited || !m_wantsExtension)
        return std::nullopt;
    // Over a segment a click inserts a point instead of extending.
    if (!hoveredBezierControlPointGizmo() && m_insertionIsPossible)
        return std::nullopt;
    // May be null, when the mouse is over no control point; the local pointer keeps the gizmo
    // alive during the call. A hovered gizmo wins over a possible insertion in the test above.
    const auto hovered = hoveredBezierControlPointGizmo();
    return m_path ? m_path->proposedBezierPathExtensionForPoint(m_modelMousePoint, hovered.get()) : std::nullopt;
}

platform::Rect DLBezier::drawingRectInShapeSpace() const
{
    // The previewed extension can reach outside the shape, so its bounds are added. An empty
    // proposal is left out, as its bounds would say nothing about the drawing.
    const platform::Rect rect = rectInShapeSpace();
    if (auto proposed = proposedPath(); proposed && !proposed->isEmpty())
        return rect.united(proposed->bounds());
    return rect;
}

void DLBezier::moveRelativeToAnchorByOffset(const Point& offset)
{
    changePathCopy([&](DLPath& p) { p.moveByOffset(offset); });
}

void DLBezier::flipVertical(bool vertical, bool horizontal)
{
    DLChangeBracket changes(document());
    const Point centre{x() + width() * 0.5, y() + height() * 0.5};
    changePathCopy([&](DLPath& p) {
        p.moveByOffset(DLPointNegate(centre));
        // The vertical flag negates x and the horizontal flag negates y, both about the centre.
        // With the centre at x = 20 a point at 12 goes to -8, 8 and then 28, so the frame keeps
        // its place.
        p.scaleX(vertical ? -1 : 1, horizontal ? -1 : 1);
        p.moveByOffset(centre);
    });
    DLPathGraphic::flipVertical(vertical, horizontal);
}

void DLBezier::applyTransformation()
{
    // Scaling applies first to a point, then the rotation.
    platform::AffineTransform t;
    t.rotate(rotation());
    t.scale(scaleX(), scaleY());
    // Each point is transformed where it is: going through a platform path
    // would number the points afresh and hand their per-point data to others.
    changePathCopy([&](DLPath& p) { p.transformUsingAffineTransform(t); });
    // The points now carry the transformation, so the graphic's own values must go back to neutral
    // or it would apply twice.
    setRotation(0);
    setScaleX(1);
    setScaleY(1);
    // Read after the points were transformed, so this is the corner of the new frame. Rotation and
    // scale are neutral by now, so path and anchor can shift by the same amounts: a corner at (5,
    // -3) takes an anchor from (100, 100) to (105, 97).
    Point origin{x(), y()};
    if (isOnFlippedCanvas())
        origin.y = y() + height();
    changePathCopy([&](DLPath& p) { p.moveByOffset(DLPointNegate(origin)); });
    setAnchorX(anchorX() + origin.x);
    setAnchorY(anchorY() + origin.y);
}

bool DLBezier::needsTransformation() const
{
    return isTransformedAboutAnchor();
}

bool DLBezier::shouldMoveAnchorToDefaultPosition() const
{
    // Moving the anchor would change the display coordinates of every point,
    // so a bound point coordinate keeps it where it is.
    return DLPathGraphic::shouldMoveAnchorToDefaultPosition() && !hasVariableValueForSomeControlPoint();
}

void DLBezier::updateDirtyAnchors()
{
    if (!hasDirtyAnchor()) {
        validateFlexibility();
        return;
    }
    if (shouldMoveAnchorToDefaultPosition() && m_path) {
        const platform::Rect& bounds = m_frame;  // the path's bounds, kept by setPath
        Point o = bounds.origin;
        // On a flipped canvas the default anchor is at the edge with the largest y, which is the
        // visible top.
        if (isOnFlippedCanvas())
            o.y += bounds.size.height;
        // An anchor already in place causes no new path and no undo step.
        if (!DLPointIsNearlyZero(o)) {
            // The points are re-based on the new anchor: nothing moves on the canvas.
            m_modelMousePoint = DLPointAdd(m_modelMousePoint, DLPointNegate(o));
            // The anchor lies in group space and the offset in shape space. transformSize applies
            // the rotation and scale without the translation: with a scale of 2 and no rotation,
            // an offset of (10, 0) moves the anchor by (20, 0). The transform is read before the
            // anchor changes.
            const platform::Size moved = groupFromShapeTransform().transformSize(platform::Size{o.x, o.y});
            DLChangeBracket changes(document());
            setAnchorX(anchorX() + moved.width);
            setAnchorY(anchorY() + moved.height);
            changePathCopy([&](DLPath& p) { p.moveByOffset(DLPointNegate(o)); });
        }
    }
    updateAnchorVariableOffsets();
    validateFlexibility();
    // This comes last because setPath, called by the re-basing above, marks the anchor dirty
    // again.
    setHasDirtyAnchor(false);
}

void DLBezier::sharpen()
{
    if (!m_path)
        return;
    DLChangeBracket changes(document());
    auto sharpened = m_path->copy();
    // The whole copy is sharpened even when only some points are selected; it then serves as the
    // table of target positions.
    sharpened->sharpenWithLineWidth(alignmentBorderWidth());
    if (m_path->selectedPathPoints().empty()) {
        setPath(sharpened);
        return;
    }
    // Only the selected points snap; a selected handle stands for its point,
    // whose handles move with it.
    auto copy = m_path->copy();
    // The selection is read from m_path, which stays unchanged until setPath, while the copy is
    // altered. A point with several selected handles comes up more than once and gets the same
    // target each time.
    for (const DLSelectedPathPoint& record : m_path->selectedPathPoints()) {
        const DLPathPoint& point = copy->pathPointAtIndex(record.index, record.contourIndex);
        const Point target = sharpened->positionOfPathPointAtIndex(record.index, record.contourIndex);
        copy->setPathPoint(point.pathPointByChangingPosition(target),
                           copy->cyclicPathPointIndex(record.index, record.contourIndex), record.contourIndex);
    }
    setPath(copy);
}

// ---- per-point data ----------------------------------------------------------------------

void DLBezier::setPathPointData(const DLPathPointDataDictionary& data)
{
    registerUndo(
        QStringLiteral("Change Path Settings"),
        [old = m_pathPointData](DLGraphic& g) { static_cast<DLBezier&>(g).setPathPointData(old); },
        QStringLiteral("DLBezierPathPointData"));
    // A change of the drawing (the points' springs and bindings reach the
    // code): its canvas counts as changed, which is also when the notices of
    // the keys below, held while the document changes, are delivered.
    willChange();
    // The guard closes the change when the function returns, after the key notices and the
    // canvas's usage notice.
    platform::ScopeGuard changed([this] { didChange(); });
    auto canvas = this->canvas();
    if (canvas)
        canvas->willChangeVariableUsage();
    const std::span<const QString> keys = bezierediting::editkey::pointDataKeys;
    for (const QString& key : keys)
        willChangeValueForKey(key);
    // Null and default entries are dropped, so a missing entry means the defaults and readers must
    // treat it that way. The result is built aside, so the argument may be m_pathPointData itself.
    DLPathPointDataDictionary stored;
    for (const auto& [identifier, entry] : data)
        if (entry && !entry->isDefault())
            stored.emplace(identifier, entry);
    m_pathPointData = std::move(stored);
    // The points' bindings count among the items in use (here and in the
    // enclosing groups), whatever change surrounds this one.
    invalidateUsedLibraryItemsCache();
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        didChangeValueForKey(*it);
    if (canvas)
        canvas->didChangeVariableUsage();
}

DLLibraryItemSet DLBezier::usedLibraryItems()
{
    DLLibraryItemSet items = DLPathGraphic::usedLibraryItems();
    for (const auto& [identifier, data] : m_pathPointData)
        if (data)
            for (const auto& item : data->usedLibraryItems())
                items.insert(item);
    return items;
}

const DLLibraryItemSet& DLBezier::cachedUsedLibraryItems()
{
    // Computed afresh on each call, so bindings in the point data are up to date. The member gives
    // the returned reference something to refer to, and the next call replaces its contents.
    m_usedLibraryItemsWithPointData = usedLibraryItems();
    return m_usedLibraryItemsWithPointData;
}

DLBezierPathPointDataPtr DLBezier::pathPointDataForPointAtIndex(qint64 index, qint64 contour) const
{
    // An empty contour is turned away here, as the modulo below would divide by zero.
    if (!m_path || contour < 0 || contour >= m_path->numberOfContours()
        || m_path->numberOfPointsInContour(contour) == 0)
        return nullptr;
    const qint64 count = m_path->numberOfPointsInContour(contour);
    // The index wraps in both directions: with 4 points, -1 finds point 3 and 4 finds point 0.
    const auto it = m_pathPointData.find(m_path->identifierOfPointAtIndex(((index % count) + count) % count, contour));
    return it == m_pathPointData.end() ? nullptr : it->second;
}

qint64 DLBezier::effectiveAlignmentOfPointAtIndex(qint64 index, qint64 contour, const DLPath& path, bool horizontal,
                                                  const DLGraphic& frame) const
{
    // Against a group the answer is 2 on both axes, whatever the point's own data says.
    if (frame.isMemberOf(DLGroup::staticClassInfo().name()))
        return 2;
    DLBezierPathPointDataPtr data;
    if (contour >= 0 && contour < path.numberOfContours() && path.numberOfPointsInContour(contour) > 0) {
        const qint64 count = path.numberOfPointsInContour(contour);
        // The identifier comes from the path passed in, which need not be m_path; it leads to the
        // data as long as both use the same identifiers.
        const auto it = m_pathPointData.find(path.identifierOfPointAtIndex(((index % count) + count) % count, contour));
        if (it != m_pathPointData.end())
            data = it->second;
    }
    // The defaults for a point without an entry. The migration below skips the same pair, 1 and 0.
    if (!data)
        return horizontal ? 1 : 0;
    return horizontal ? data->xAlignment() : data->yAlignment();
}

DLPathPointDataDictionary DLBezier::migratedPathPointDataFromPathContoursAlignment(const ValueArray& table) const
{
    DLPathPointDataDictionary result;
    if (!m_path)
        return result;
    // An old table may not fit the path it came with: entries beyond the
    // path's contours or points, and entries that are not points, are skipped.
    const qint64 contours = std::min<qint64>(qint64(table.size()), m_path->numberOfContours());
    for (qint64 c = 0; c < contours; ++c) {
        const Value& entry = table[size_t(c)];
        if (entry.type() != Value::Type::Array)
            continue;
        const ValueArray& points = entry.toArray();
        const qint64 count = std::min<qint64>(qint64(points.size()), m_path->numberOfPointsInContour(c));
        for (qint64 i = 0; i < count; ++i) {
            if (points[size_t(i)].type() != Value::Type::Point)
                continue;
            const Point p = points[size_t(i)].toPoint();
            // Converting a double outside the integer's range is undefined, so NaN, infinities and
            // huge values become 0. Others lose their fraction: 1.9 gives 1 and -0.5 gives 0.
            auto truncated = [](double v) -> qint64 {
                if (!std::isfinite(v) || std::fabs(v) > 1e15)
                    return 0;
                return qint64(std::trunc(v));
            };
            const qint64 ax = truncated(p.x), ay = truncated(p.y);
            // This pair is the default and needs no entry. A table point (2, 0) is stored as x
            // alignment 2 and y alignment 0.
            if (ax == 1 && ay == 0)
                continue;
            result[m_path->identifierOfPointAtIndex(i, c)] =
                DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(ax, ay);
        }
    }
    return result;
}

bool DLBezier::hasVariableValueForSomeControlPoint() const
{
    for (const auto& [identifier, data] : m_pathPointData)
        if (data && data->hasSomeProvider())
            return true;
    return false;
}

// ---- editing state -----------------------------------------------------------------------

void DLBezier::setIsBeingEdited(bool editing)
{
    willChange();
    m_isBeingEdited = editing;
    // Leaving the editing state also ends extension, but entering it does not start it.
    if (editing)
        updateStaticMagnetsForEditing();
    else
        m_wantsExtension = false;
    didChange();
}

void DLBezier::setStaticMagnetsForEditing(const std::vector<std::shared_ptr<DLStaticMagnet>>& magnets)
{
    // The magnets are a drag's helpers, rebuilt from the path whenever a
    // press begins: never saved, and no undo step. One registered here made
    // a plain click that selects the Bézier mark the document edited.
    m_staticMagnetsForEditing = magnets;
}

DLBezierControlPointGizmoPtr DLBezier::selectedControlPointGizmo() const
{
    if (!m_path)
        return nullptr;
    // With several selected, the first in the order of controlPointGizmos is returned.
    for (const auto& handle : controlPointGizmos())
        if (m_path->isSelected(*handle))
            return handle;
    return nullptr;
}

Point DLBezier::positionOfSelectedControlPointGizmo() const
{
    auto handle = selectedControlPointGizmo();
    // Without a selection this is (0, 0), which a caller cannot tell from a selected point at the
    // origin.
    return handle ? handle->position() : Point{};
}

DLBezierControlPointGizmoPtr DLBezier::hoveredBezierControlPointGizmo() const
{
    return std::dynamic_pointer_cast<DLBezierControlPointGizmo>(hoveredGizmo());
}

std::vector<DLBezierControlPointGizmoPtr> DLBezier::selection() const
{
    // The path can still hold selected points after editing ends; outside editing they do not
    // count as a selection.
    if (!m_isBeingEdited || !m_path)
        return {};
    return m_path->selectedControlPointsForGraphic(selfOrNull());
}

// ---- archive -----------------------------------------------------------------------------

void DLBezier::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLPathGraphic::encodeWithCoder(coder);
    coder.encodeObject(m_path, kPath);
    platform::ValueDictionary data;
    // The identifiers become numeric keys; initWithCoder skips entries whose key is not a number.
    for (const auto& [identifier, entry] : m_pathPointData)
        data.insert(Value(identifier), Value(entry));
    coder.encodeDictionary(data, kPathPointData);
}

void DLBezier::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLPathGraphic::initWithCoder(coder);
    registerPathClasses();
    // A document without a usable path still gets one, empty.
    auto path = coder.decodeObjectOfClass<DLPath>(kPath);
    // The path has to be in place before the point data is read: setPath updates the data for its
    // path, and the migration below looks up identifiers in m_path. The empty fallback also keeps
    // m_path from being null there.
    setPath(path ? path : DLPath::path());
    if (!coder.containsValueForKey(kPathPointData)) {
        const std::optional<ValueArray> table = m_path->contoursAlignment();
        m_pathPointData = table ? migratedPathPointDataFromPathContoursAlignment(*table) : DLPathPointDataDictionary();
        // From here on the alignments live in the point data alone, so the old table is removed
        // from the path.
        m_path->setContoursAlignment(std::nullopt);
        return;
    }
    const Value stored = coder.decodeObjectOfClasses({QStringLiteral("NSObject")}, kPathPointData);
    if (stored.type() != Value::Type::Dictionary)
        return;
    for (const auto& [key, value] : stored.toDictionary().entries()) {
        auto entry = value.objectAs<DLBezierPathPointData>();
        if (!key.isNumber() || !entry)
            continue;
        // Connects the entry's providers with this graphic; clearProviderDelegates undoes this
        // when the graphic goes away.
        entry->setProvidersDelegate(this);
        m_pathPointData[key.toInteger()] = entry;
    }
}
