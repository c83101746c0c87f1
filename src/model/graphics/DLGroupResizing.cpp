// Resizing a group: the frame setter that moves the group or stretches its
// content, the inspector's width and height, the smallest box the content
// allows, and the group's frame compatibility.

#include "model/graphics/DLGroup.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLFrame.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// `to` plus the difference from `from`, rounded to whole points (halves away
// from zero).
double snappedToWholePoints(double value, double from)
{
    return from + std::round(value - from);
}

// The least width (or height) `group` can take while every child that scales
// with it keeps its own least size: a child a fifth as wide as the group stops
// at its minimum when the group is five times that.
double smallestSideForContent(const DLGroup& group, bool height)
{
    const QString& key = height ? DLDisplayKeys::kDisplayHeight : DLDisplayKeys::kDisplayWidth;
    const double side = height ? group.height() : group.width();
    double smallest = 0;
    for (const auto& child : group.shapesAndGroupsAndFrames()) {
        auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(child);
        // Children that keep their size set no minimum here. Paths scale to
        // any size (a straight line is 0.001 across), as frames count them.
        // Locally transformed children are not counted: their least size
        // lies along their own axes (they can still stop the group's content
        // at 1 point).
        if (!rect || !rect->dependsOnFrame(group) || rect->isLocallyTransformed() || rect->frameCompatibility() != 2 ||
            rect->isMemberOf(DLBezier::staticClassInfo().name()))
            continue;
        const double own = height ? rect->height() : rect->width();
        if (!(std::abs(own) >= 0.001))
            continue;
        double least = rect->limitForProperty(key) ? rect->limitValue(0, key) : 0;
        if (auto inner = std::dynamic_pointer_cast<DLGroup>(rect))
            least = std::max(least, smallestSideForContent(*inner, height));
        // A child already below its least size (older documents may hold
        // one) never asks the group for more than the side it has now.
        least = std::min(least, std::abs(own));
        smallest = std::max(smallest, least * side / std::abs(own));
    }
    return smallest;
}

// The width (or height) a group asked for `value` gets.
double displaySideGiven(const DLGroup& group, double value, bool height)
{
    const QString& key = height ? DLDisplayKeys::kDisplayHeight : DLDisplayKeys::kDisplayWidth;
    const double current = height ? group.height() : group.width();
    // The group gets no less than its own limit and what its children allow;
    // the children follow in whole points from the current side, so below
    // that least side the next whole point above it is what the group gets.
    const double least = std::max(group.limitValue(0, key), smallestSideForContent(group, height));
    const double side = std::max(group.limitValue(value, key), least);
    // The children get the side in whole points from the current one, which
    // can fall below the least side though the side asked for is above it.
    const double snapped = current + std::round(side - current);
    if (!(snapped < least))
        return side;
    return snapped + std::ceil(least - snapped);
}

} // namespace

void DLGroup::setX(double px, double py, double pw, double ph, qint64 anchorMode,
                   const platform::ValueDictionary& context)
{
    const RecordedState c = recordedStateOfContext(context);
    const Point a0 = c.anchor;
    // One change of the document: the anchors settle once, after every child moved.
    DLChangeBracket changes(document());
    // Every step of a drag starts from the anchor it had when it began.
    setAnchorX(a0.x);
    setAnchorY(a0.y);
    const Rect& r0 = c.rectInShapeSpace;
    const Rect proposed(px, py, pw, ph);

    // A group that was already smaller than its minimum may stay so.
    Size minimum = minimalValidSizeForProposedRect(proposed.offsetBy(a0.x, a0.y), true, false);
    minimum.width = std::min(minimum.width, r0.size.width);
    minimum.height = std::min(minimum.height, r0.size.height);
    const Rect r = DLRectEnsuringMinimumSize(autoresizingRectInShape(), proposed, minimum);

    // An enclosing group may have moved since the context was recorded.
    const Point c1 = c.canvasFromShapeTransform.transformPoint(r0.origin);
    const Point c2 = canvasFromShapeTransform().transformPoint(r0.origin);
    const Size drift = shapeFromCanvasTransform().transformSize(Size{c1.x - c2.x, c1.y - c2.y});
    const Point origin = c.isAutoresizing ? proposed.origin : Point{r.origin.x + drift.width, r.origin.y + drift.height};
    const Size size = r.size;

    if (DLNearlyEqual(size.width, r0.size.width) && DLNearlyEqual(size.height, r0.size.height)) {
        if (anchorMode == DLAnchorModeMoveWithShape) {
            const Size v = c.groupFromCanvasTransform.transformSize(
                c.canvasFromShapeTransform.transformSize(Size{origin.x - r0.origin.x, origin.y - r0.origin.y}));
            setAnchorX(a0.x + v.width);
            setAnchorY(a0.y + v.height);
        } else {
            moveRelativeToAnchorByOffset(Point{origin.x - x(), origin.y - y()});
        }
        return;
    }

    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    DimensionsChange dimensions(self);
    const Rect box = autoresizingRectInShape();
    Rect n(origin, size);
    for (const auto& child : shapesAndGroupsAndFrames()) {
        if (!child->dependsOnFrame(*this))
            continue;
        auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(child);
        if (rect && rect->isLocallyTransformed()) {
            // Only two opposite corners follow the stretch: the child keeps
            // its rotation and scale.
            const platform::ValueDictionary& k = rect->lockedAutoresizingContext();
            const RecordedState kr = rect->recordedStateOfContext(k);
            const Rect own = rect->autoresizingRectInShape();
            auto follow = [&](Point corner) {
                const Point inGroup =
                    c.shapeFromCanvasTransform.transformPoint(kr.canvasFromShapeTransform.transformPoint(corner));
                const Point moved = scalePoint(inGroup, box, n);
                return kr.shapeFromCanvasTransform.transformPoint(c.canvasFromShapeTransform.transformPoint(moved));
            };
            const Point p = follow(Point{own.minX(), own.minY()});
            const Point q = follow(Point{own.maxX(), own.maxY()});
            rect->setX(p.x, p.y, q.x - p.x, q.y - p.y, DLAnchorModeProportional, k);
            continue;
        }
        n = Rect(snappedToWholePoints(n.origin.x, r0.origin.x), snappedToWholePoints(n.origin.y, r0.origin.y),
                 snappedToWholePoints(n.size.width, r0.size.width),
                 snappedToWholePoints(n.size.height, r0.size.height));
        child->resizeWithFrame(self, box, n);
    }
}

void DLGroup::smartResizeToRect(const Rect& rect)
{
    auto canvas = this->canvas();
    if (canvas) {
        canvas->beginChanges();
        canvas->lockAutoresizing();
    } else {
        lockAutoresizing();
    }
    platform::ScopeGuard unlock([&] {
        if (canvas) {
            canvas->unlockAutoresizing();
            canvas->endChanges();
        } else {
            unlockAutoresizing();
        }
    });
    setX(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, DLAnchorModeKeep,
         lockedAutoresizingContext());
}

void DLGroup::insetByAmount(double amount)
{
    if (std::min(width(), height()) - 2 * amount <= 0)
        return;
    smartResizeToRect(Rect(x(), y(), width(), height()).insetBy(amount, amount));
}

void DLGroup::setDisplayWidth(double value)
{
    smartResizeToRect(Rect(x(), y(), displaySideGiven(*this, value, false), height()));
}

void DLGroup::setDisplayHeight(double value)
{
    // The top edge is kept for the height the group gets, not the one asked
    // for, or a y-down canvas would see it move at every such edit.
    const double side = displaySideGiven(*this, value, true);
    const double top = isOnFlippedCanvas() ? y() - (side - height()) : y();
    smartResizeToRect(Rect(x(), top, width(), side));
}

Point DLGroup::scalePoint(Point p, const Rect& f, const Rect& t)
{
    auto axis = [](double v, double from, double fromLength, double to, double toLength) {
        if (std::abs(fromLength) < 0.001)
            return v - from + to;
        return (v - from) / fromLength * toLength + to;
    };
    return Point{axis(p.x, f.origin.x, f.size.width, t.origin.x, t.size.width),
                 axis(p.y, f.origin.y, f.size.height, t.origin.y, t.size.height)};
}

Size DLGroup::minimalValidSizeForProposedRect(const Rect& proposed, bool invalidate, bool ignoreContent)
{
    // The frame arithmetic keeps only the children the group governs.
    std::vector<DLGraphicPtr> content;
    for (const auto& child : shapesAndGroupsAndFrames()) {
        auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(child);
        if (rect && rect->needsTransformation())
            continue;
        content.push_back(child);
    }
    return DLFrame::minimalValidSizeOfFrame(*this, autoresizingRectInShape(), proposed, content, invalidate,
                                            ignoreContent);
}

qint64 DLGroup::calculatedFrameCompatibility() const
{
    qint64 lowest = DLRectangularGraphic::calculatedFrameCompatibility();
    for (const auto& child : shapesAndGroupsAndFrames()) {
        if (lowest == 0)
            break;
        lowest = std::min(lowest, child->frameCompatibility());
    }
    return lowest;
}

bool DLGroup::hasTransitiveFrame() const
{
    if (hasFrame())
        return true;
    auto parent = group();
    return parent && parent->hasFrame();
}
