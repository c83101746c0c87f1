// The group's bounds and drawing rect, the dimension bracket that batches
// every child's geometry change into one refresh of each enclosing group,
// the group's geometry setters and anchor, mirroring and the canvas flip.

#include "model/graphics/DLGroup.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"

#include <array>
#include <limits>

using platform::Point;
using platform::Rect;

namespace {

// The box around every rect, lines and points included: each rect is grown by
// 1 before the union (which ignores empty rects) and the result shrunk after.
template <class RectOf>
Rect unitedRects(const std::vector<DLGraphicPtr>& children, RectOf rectOf)
{
    // Growing by 1 lets a flat rect survive the union: a horizontal line of 10 by 0 at the origin
    // enters as (-1, -1, 12, 2), and the final shrink returns it to (0, 0, 10, 0).
    Rect united;
    for (const auto& child : children) {
        auto group = std::dynamic_pointer_cast<DLGroup>(child);
        // An empty group has to be skipped here, since its zero rect would also be grown to 2 by 2
        // and would stretch the box out to wherever that group sits.
        if (group && group->isMemberOf(DLGroup::staticClassInfo().name()) && group->isEmpty())
            continue;
        united = united.united(rectOf(*child).insetBy(-1, -1));
    }
    return united.insetBy(1, 1);
}

// Announced in this order when a dimension change opens and in reverse when it closes, so the key
// notices nest. A new key that depends on the bounds belongs in this list, and the array size has
// to follow.
const std::array<const char*, 7> kDimensionKeys = {"displayX",      "displayY",       "hasFrame",
                                                   "displayHeight", "displayWidth",   "globalRotation",
                                                   "globalRotationOfGroup"};

} // namespace

Rect DLGroup::bounds() const
{
    // The box of a rect's four mapped corners, as the bounds of its mapped
    // rect path, without building the path.
    if (auto clip = std::dynamic_pointer_cast<DLRectangularGraphic>(m_clip))
        return clip->groupFromShapeTransform().transformRect(clip->rectInShapeSpace());
    if (isEmpty())
        return Rect();
    return unitedRects(shapesAndGroupsAndFrames(), [](const DLGraphic& child) {
        // A rectangular child is measured in its own shape space and mapped from there, so a
        // rotated child contributes the upright box around its turned corners.
        if (auto rect = dynamic_cast<const DLRectangularGraphic*>(&child))
            return rect->groupFromShapeTransform().transformRect(rect->rectInShapeSpace());
        return child.rectInGroupSpace();
    });
}

std::optional<platform::BezierPath> DLGroup::drawingPathInShape() const
{
    if (auto clip = std::dynamic_pointer_cast<DLRectangularGraphic>(m_clip)) {
        // The clip's path is in the clip's own shape space and has to be mapped into the group's.
        // A clip without a path gives no path at all; there is no fallback to the bounds.
        auto path = clip->drawingPathInShape();
        if (path)
            path->transformUsingAffineTransform(clip->groupFromShapeTransform());
        return path;
    }
    return platform::BezierPath::bezierPathWithRect(rectInShapeSpace());
}

Rect DLGroup::calculateDrawingRectInCanvasSpace() const
{
    // Decided before the clip and the shadow are looked at, because neither limits the area in
    // this case.
    if (isAffectingEntireCanvasWithBlendMode()) {
        const double inf = std::numeric_limits<double>::infinity();
        return Rect(-inf, -inf, inf, inf);
    }
    Rect rect;
    if (auto clip = std::dynamic_pointer_cast<DLRectangularGraphic>(m_clip)) {
        rect = clip->canvasFromShapeTransform().transformRect(clip->drawingRectInShapeSpace());
    } else {
        rect = unitedRects(shapesAndGroupsAndFrames(), [](DLGraphic& child) {
            if (auto r = dynamic_cast<DLRectangularGraphic*>(&child))
                return r->drawingRectInCanvasSpace();
            return child.rectInCanvasSpace();
        });
    }
    // The cast finds a shadow only when the item really is a DLShadow, so the null item adds
    // nothing. For a rect (0, 0, 100, 50), an x offset of 10, a y offset of 0 and a blur radius of
    // 4, the cast is (6, -4, 108, 58) and the union (0, -4, 114, 58).
    if (auto shadow = std::dynamic_pointer_cast<DLShadow>(m_shadow)) {
        const Rect cast = rect.offsetBy(shadow->xOffset(), shadow->yOffset())
                              .insetBy(-shadow->blurRadius(), -shadow->blurRadius());
        rect = rect.united(cast);
    }
    return rect;
}

// ---- the dimension bracket ---------------------------------------------------------------

DLGroup::DimensionsChange::DimensionsChange(const std::shared_ptr<DLGroup>& group) : m_group(group)
{
    if (m_group)
        m_group->willChangeDimensions();
}

DLGroup::DimensionsChange::~DimensionsChange()
{
    // The bracket shares ownership of the group, so the close reaches the same group even if its
    // other owners let go of it during the change.
    if (m_group)
        m_group->didChangeDimensions();
}

void DLGroup::willChangeDimensions()
{
    // Only the step from 0 to 1 sends notices. Two nested changes count 1, 2, 1, 0 and so cause
    // one opening, one refresh and one closing.
    if (++m_dimensionsChangeDepth != 1)
        return;
    willChange();
    willChangeInterface();
    // The parent is looked up here and again at the close, so the group must have the same parent
    // at both moments, or the depths of the two parents would no longer balance.
    if (auto parent = group())
        parent->willChangeDimensions();
    for (const char* key : kDimensionKeys)
        willChangeValueForKey(QString::fromLatin1(key));
}

void DLGroup::didChangeDimensions()
{
    // An unpaired close must not drive the depth below 0: every later
    // refresh of the bounds would be lost.
    if (m_dimensionsChangeDepth <= 0) {
        platform::softAssertionFailed(QStringLiteral("Unpaired close of a group's dimension change"));
        return;
    }
    if (--m_dimensionsChangeDepth != 0)
        return;
    // Stored between the will and did notices of the keys, so observers of the did notices read
    // the new values. It must also precede the parent's close below, which measures this group
    // through its cached bounds.
    m_bounds = bounds();
    for (auto it = kDimensionKeys.rbegin(); it != kDimensionKeys.rend(); ++it)
        didChangeValueForKey(QString::fromLatin1(*it));
    if (auto parent = group()) {
        // New bounds may have moved the default corner away from the anchor; updateDirtyAnchors
        // settles that later. A group without a parent is not marked.
        setHasDirtyAnchor(true);
        parent->didChangeDimensions();
    }
    didChangeInterface();
    didChange();
}

void DLGroup::makeAllShapesAndGroupsAndFramesDirty()
{
    // A work list replaces recursion: each subgroup taken from it adds its own children, so deep
    // nesting costs no call stack. The order of the visits is not the stacking order.
    std::vector<DLGraphicPtr> work = shapesAndGroupsAndFrames();
    while (!work.empty()) {
        DLGraphicPtr graphic = std::move(work.back());
        work.pop_back();
        graphic->willChange();
        graphic->didChange();
        if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
            const auto children = group->shapesAndGroupsAndFrames();
            work.insert(work.end(), children.begin(), children.end());
        }
    }
}

// ---- geometry setters ------------------------------------------------------------------

void DLGroup::setX(double value)
{
    // A group stores no x of its own, so the content is shifted by the difference: with a cached x
    // of 10, a value of 25 moves the children by 15. While an outer dimension change is open, x()
    // still gives the old cached value.
    moveRelativeToAnchorByOffset(Point{value - x(), 0});
    makeAllShapesAndGroupsAndFramesDirty();
}

void DLGroup::setY(double value)
{
    moveRelativeToAnchorByOffset(Point{0, value - y()});
    makeAllShapesAndGroupsAndFramesDirty();
}

void DLGroup::setAnchorX(double value)
{
    const double old = anchorX();
    DLRectangularGraphic::setAnchorX(value);
    // The value is read back instead of comparing the argument, so the descendants are dirtied
    // only if the anchor really changed. The other anchor, rotation and scale setters follow the
    // same pattern.
    if (anchorX() != old)
        makeAllShapesAndGroupsAndFramesDirty();
}

void DLGroup::setAnchorY(double value)
{
    const double old = anchorY();
    DLRectangularGraphic::setAnchorY(value);
    if (anchorY() != old)
        makeAllShapesAndGroupsAndFramesDirty();
}

void DLGroup::setRotation(double degrees)
{
    const double old = rotation();
    DLRectangularGraphic::setRotation(degrees);
    if (rotation() != old)
        makeAllShapesAndGroupsAndFramesDirty();
}

void DLGroup::setScaleX(double value)
{
    const double old = scaleX();
    DLRectangularGraphic::setScaleX(value);
    if (scaleX() != old)
        makeAllShapesAndGroupsAndFramesDirty();
}

void DLGroup::setScaleY(double value)
{
    const double old = scaleY();
    DLRectangularGraphic::setScaleY(value);
    if (scaleY() != old)
        makeAllShapesAndGroupsAndFramesDirty();
}

void DLGroup::setDisplayAnchorX(double value)
{
    DLChangeBracket changes(document());
    setAnchorX(anchorX() + (value - displayAnchorX()));
}

void DLGroup::setDisplayAnchorY(double value)
{
    DLChangeBracket changes(document());
    // Only the difference is applied, so the relation between displayed and stored values need not
    // be known here. On a flipped canvas, raising the displayed value from 40 to 50 lowers the
    // stored anchor by 10.
    setAnchorY(anchorY() + (value - displayAnchorY()) * (isOnFlippedCanvas() ? -1 : 1));
}

void DLGroup::moveByOffset(const Point& offset)
{
    setAnchorX(anchorX() + offset.x);
    setAnchorY(anchorY() + offset.y);
}

void DLGroup::moveRelativeToAnchorByOffset(const Point& offset)
{
    // Nothing moves: the untouched content keeps its snapshots.
    if (offset.x == 0 && offset.y == 0)
        return;
    DLChangeBracket changes(document());
    // Declared after the document's bracket and therefore destroyed before it, so the refresh of
    // the bounds still falls inside the document change. The children's own dimension changes nest
    // in this one, giving one refresh for the whole move instead of one per child.
    DimensionsChange dimensions(std::static_pointer_cast<DLGroup>(shared_from_this()));
    for (const auto& child : shapesAndGroupsAndFrames())
        if (std::dynamic_pointer_cast<DLRectangularGraphic>(child))
            child->moveByOffset(offset);
}

// ---- anchors and transformation --------------------------------------------------------

bool DLGroup::hasTransitiveDirtyAnchor() const
{
    if (hasDirtyAnchor())
        return true;
    for (const auto& child : shapesAndGroupsAndFrames()) {
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child)) {
            if (group->hasTransitiveDirtyAnchor())
                return true;
        } else if (auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(child); rect && rect->hasDirtyAnchor()) {
            return true;
        }
    }
    return false;
}

void DLGroup::updateDirtyAnchors()
{
    // Must be read before the updates below, which clear the flags it is built from.
    const bool dirty = hasTransitiveDirtyAnchor();
    {
        auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
        // With nothing dirty in the subtree the bracket gets null and opens nothing, so a pass
        // over settled content sends no dimension notices from here.
        DimensionsChange dimensions(dirty ? self : nullptr);
        if (hasDirtyAnchor()) {
            const KeepingBoundValues kept;
            updateAnchorToDefaultPosition();
        }
        for (const auto& child : shapesAndGroupsAndFrames())
            child->updateDirtyAnchors();
    }
    updateAnchorVariableOffsets();
    validateFlexibility();
    // Has to come after the scope above: closing the dimension change marks the anchor of a group
    // with a parent dirty again, and clearing the flag earlier would leave it set.
    setHasDirtyAnchor(false);
}

void DLGroup::updateAnchorToDefaultPosition()
{
    if (isRootGroup())
        return;
    Point o = bounds().origin;
    if (isOnFlippedCanvas())
        o.y += height();
    if (!shouldMoveAnchorToDefaultPosition())
        return;
    // The corner is mapped as a size, so rotation and scale apply but the translation does not.
    // With bounds starting at (10, 20) on an unflipped canvas and no transformation, the children
    // move by (-10, -20) and the anchor by (10, 20), which cancel out. At a scale of 2 the anchor
    // has to move by (20, 40) for the same effect.
    const platform::Size d = groupFromShapeTransform().transformSize(platform::Size{o.x, o.y});
    moveRelativeToAnchorByOffset(Point{-o.x, -o.y});
    setAnchorX(anchorX() + d.width);
    setAnchorY(anchorY() + d.height);
}

void DLGroup::forceZeroOriginIfGroupDoesNotNeedTransformation()
{
    if (isRootGroup())
        return;
    // The corner comes from the cached bounds, so an open dimension change must be closed before
    // this call for it to reflect the latest geometry.
    setAnchorWithoutMovingCanvasShapeTo(groupFromShapeTransform().transformPoint(m_bounds.origin));
}

bool DLGroup::needsTransformation() const
{
    return isTransformedAboutAnchor();
}

bool DLGroup::containsTransformedGraphic() const
{
    // A subgroup gets both tests, first its content and then its own transformation. Frames are
    // not searched.
    for (const auto& child : m_shapesAndGroups) {
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child); group && group->containsTransformedGraphic())
            return true;
        if (auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(child); rect && rect->isLocallyTransformed())
            return true;
    }
    return false;
}

// ---- mirroring and the canvas flip ------------------------------------------------------

void DLGroup::flipVertical(bool vertical, bool horizontal)
{
    auto canvas = this->canvas();
    if (canvas) {
        canvas->beginChanges();
        canvas->lockAutoresizing();
    }
    // The guard undoes the two calls in reverse order on every way out of the method, so the
    // canvas cannot stay locked or in an open change.
    platform::ScopeGuard close([&] {
        if (canvas) {
            canvas->unlockAutoresizing();
            canvas->endChanges();
        }
    });
    // The centre is taken once, before anything moves; measuring it again inside the loop would
    // reflect later children through a shifted point.
    const Rect b = bounds();
    const Point c{b.midX(), b.midY()};
    for (const auto& child : visibleShapesAndGroupsAndFrames()) {
        child->flipVertical(vertical, horizontal);
        auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(child);
        if (!rect)
            continue;
        const Rect r = rect->rectInShapeSpace();
        // Measured after the child's own flip, so any shift of its centre caused by that flip is
        // included. The vertical flag mirrors left and right: with the group's centre at x 50 and
        // the child's at 20, the child moves by 60 and ends at 80.
        const Point p = rect->groupFromShapeTransform().transformPoint(Point{r.midX(), r.midY()});
        child->moveByOffset(Point{vertical ? 2 * (c.x - p.x) : 0, horizontal ? 2 * (c.y - p.y) : 0});
    }
    DLRectangularGraphic::flipVertical(vertical, horizontal);
}

void DLGroup::beginFlipnessChange()
{
    DLRectangularGraphic::beginFlipnessChange();
    for (const auto& child : shapesAndGroupsAndFrames())
        child->beginFlipnessChange();
}

void DLGroup::endFlipnessChange()
{
    // The reverse of the opening order, in which the group comes before its children, so each
    // child's change lies inside its group's.
    for (const auto& child : shapesAndGroupsAndFrames())
        child->endFlipnessChange();
    DLRectangularGraphic::endFlipnessChange();
}

void DLGroup::recursiveFlipDefaultAnchors()
{
    auto canvas = this->canvas();
    // This is still the old orientation, so each branch below looks for the default corner of that
    // orientation and moves the anchor to the corner of the coming one.
    const bool flipped = canvas && canvas->isFlipped();
    for (const auto& child : shapesAndGroupsAndFrames()) {
        auto g = std::dynamic_pointer_cast<DLRectangularGraphic>(child);
        if (!g)
            continue;
        const auto t = g->groupFromShapeTransform();
        // In a flipped child of height 40 with its anchor at the default corner, the box runs from
        // y -40 to 0, and the anchor moves to the shape point (0, -40). The unflipped case goes
        // from (0, 0) to (0, 40). An anchor anywhere else matches neither test and stays. The
        // comparison is approximate because the height is a computed value.
        if (flipped && DLNearlyEqual(g->x(), 0) && DLNearlyEqual(g->y(), -g->height()))
            g->setAnchorWithoutMovingCanvasShapeTo(t.transformPoint(Point{g->x(), g->y()}));
        else if (!flipped && DLNearlyEqual(g->x(), 0) && DLNearlyEqual(g->y(), 0))
            g->setAnchorWithoutMovingCanvasShapeTo(t.transformPoint(Point{g->x(), g->y() + g->height()}));
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child))
            group->recursiveFlipDefaultAnchors();
    }
}

void DLGroup::migrateFromVersion(qint64 version)
{
    // The rectangular migration moves a stored origin into the anchor; a
    // group has no stored origin, so its own step below does that job.
    DLGraphic::migrateFromVersion(version);
    // The children go first because the group's bounds, computed below, depend on their migrated
    // geometry.
    for (const auto& child : shapesAndGroupsAndFrames())
        child->migrateFromVersion(version);
    if (version >= 200 || isRootGroup())
        return;
    // Written straight into the cache, without a dimension change, because x(), y() and height()
    // below read the cached bounds.
    m_bounds = bounds();
    Point o{x(), y()};
    if (isOnFlippedCanvas())
        o.y += height();
    setAnchorX(anchorX() + o.x);
    setAnchorY(anchorY() + o.y);
    // Balances the anchor's move for a group without rotation or scale: a corner at (10, 20) adds
    // that to the anchor and takes it from every rectangular child. Closing the dimension change
    // inside this call then refreshes the cached bounds.
    moveRelativeToAnchorByOffset(Point{-o.x, -o.y});
}

void DLGroup::lockAutoresizing()
{
    DLRectangularGraphic::lockAutoresizing();
    for (const auto& child : shapesAndGroupsAndFrames())
        child->lockAutoresizing();
}

void DLGroup::unlockAutoresizing()
{
    // Children are unlocked before the group, mirroring lockAutoresizing, so the group's own lock
    // encloses theirs.
    for (const auto& child : shapesAndGroupsAndFrames())
        child->unlockAutoresizing();
    DLRectangularGraphic::unlockAutoresizing();
}
