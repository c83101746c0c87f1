// What every graphic answers to the canvas view and to resizing frames: hit
// tests against the canvas-space outline, the hover and selection outline,
// the base modification protocol, the governing frame, frame compatibility
// and the autoresizing context frozen while autoresizing is locked.

#include "model/graphics/DLGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphicContext.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLLockedStateRecording.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "model/editing/DLModelViewTransformer.h"
#include "artwork/DLStyle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

using platform::Point;
using platform::Rect;

namespace {

// The outline's stroke: 1 unit of the context's user space wide, mitred
// joins up to a limit of 10, so nothing of it lies farther from the path
// than 5 units.
constexpr double kOutlineWidth = 1;
constexpr double kOutlineMiterLimit = 10;

// How far beyond its path's box the outline's stroke can reach, in user
// space, on a device grid scaled alike in x and y: half the width where
// the path runs straight or curves (cairo joins the segments a curve is
// flattened into round), at a corner as far as its miter, a sharp one's
// bevel half the width again, and an open end's cap at most √2 times half
// the width.
// Where cairo could see a corner other than the one worked out here (a
// step shorter than a device pixel, whose direction rounding or the
// dropping of tiny steps can change; a corner near the miter limit), the
// limit's full reach counts.
double outlineStrokeReach(const platform::BezierPath& path, const platform::AffineTransform& ctm)
{
    const double half = kOutlineWidth / 2;
    const double limitReach = half * kOutlineMiterLimit;
    const double scale = std::abs(ctm.a);
    if (ctm.b != 0 || ctm.c != 0 || scale != std::abs(ctm.d) || !(scale > 0) || !std::isfinite(scale))
        return limitReach;
    double reach = half * M_SQRT2;
    bool unsure = false;
    // A step's direction from `from` to `to`; zero steps are none (cairo
    // drops them), steps under a device pixel make the answer unsure.
    const auto direction = [&](Point from, Point to, Point* unit) {
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double length = std::hypot(dx, dy);
        if (length == 0)
            return false;
        if (!(length * scale >= 1))
            unsure = true;
        *unit = Point{dx / length, dy / length};
        return true;
    };
    const auto corner = [&](Point in, Point out) {
        // The miter's length over half the width is 1 / sin(θ / 2) for the
        // angle θ between the two steps.
        const double s2 = (1 + in.x * out.x + in.y * out.y) / 2;
        const double ratio = s2 > 0 ? 1 / std::sqrt(s2) : HUGE_VAL;
        if (ratio <= 2)
            reach = std::max(reach, half * ratio * 1.05);
        else
            reach = limitReach;  // mitred or bevelled, near enough the limit to be unsure
    };
    for (const auto& subpath : path.subpaths()) {
        const auto& elements = path.elements();
        const Point start = elements[size_t(subpath.firstElement)].points[0];
        Point current = start;
        std::optional<Point> first, last;  // the subpath's first direction, the last one so far
        const auto step = [&](Point startDir, Point endDir) {
            if (last)
                corner(*last, startDir);
            else
                first = startDir;
            last = endDir;
        };
        for (int i = subpath.firstElement + 1; i < subpath.firstElement + subpath.elementCount; ++i) {
            const platform::PathElement& e = elements[size_t(i)];
            Point unit;
            if (e.type == platform::PathElementType::LineTo || e.type == platform::PathElementType::ClosePath) {
                const Point to = e.type == platform::PathElementType::ClosePath ? start : e.points[0];
                if (direction(current, to, &unit))
                    step(unit, unit);
                current = to;
            } else if (e.type == platform::PathElementType::CurveTo) {
                // The tangents at the ends: towards the first control point
                // apart from the end, as cairo takes them.
                const Point c1 = e.points[0], c2 = e.points[1], end = e.points[2];
                Point in, out;
                const bool hasIn = direction(current, c1, &in) || direction(current, c2, &in)
                                   || direction(current, end, &in);
                const bool hasOut = direction(c2, end, &out) || direction(c1, end, &out)
                                    || direction(current, end, &out);
                if (hasIn && hasOut)
                    step(in, out);
                current = end;
            } else {
                unsure = true;  // a move-to inside a subpath
            }
        }
        if (subpath.closed && first && last)
            corner(*last, *first);
    }
    return unsure ? limitReach : reach;
}

// Whether a stroke of `path` can show nothing where it is to show only
// beyond `inner` (both in user space, on an unturned device grid): every
// device pixel it can touch, `reach` beyond the path's box, and the
// context's clip (the pixels drawn into) can take lies wholly inside
// `inner`.
bool outlineShowsNothingBeyond(const platform::Context& context, const Rect& pathBounds, const Rect& inner,
                               double reach)
{
    const platform::AffineTransform ctm = context.ctm();
    if (ctm.b != 0 || ctm.c != 0)
        return false;
    const Rect touched = ctm.transformRect(pathBounds.insetBy(-reach, -reach)).standardized();
    if (!std::isfinite(touched.minX()) || !std::isfinite(touched.maxX()) || !std::isfinite(touched.minY())
        || !std::isfinite(touched.maxY()))
        return false;
    // The whole pixels the stroke can reach, less those wholly outside the
    // clip's box.
    const Rect clip = ctm.transformRect(context.clipBoundingBox()).standardized();
    const double left = std::max(std::floor(touched.minX()), std::floor(clip.minX()));
    const double right = std::min(std::ceil(touched.maxX()), std::ceil(clip.maxX()));
    const double bottom = std::max(std::floor(touched.minY()), std::floor(clip.minY()));
    const double top = std::min(std::ceil(touched.maxY()), std::ceil(clip.maxY()));
    if (right <= left || top <= bottom)
        return true;
    const Rect box = ctm.transformRect(inner).standardized();
    return left >= box.minX() && right <= box.maxX() && bottom >= box.minY() && top <= box.maxY();
}

} // namespace

platform::Value DLValueWithTransform(const platform::AffineTransform& t)
{
    return platform::Value(platform::ValueArray{t.a, t.b, t.c, t.d, t.tx, t.ty});
}

platform::AffineTransform DLTransformFromValue(const platform::Value& value)
{
    if (value.type() != platform::Value::Type::Array)
        return {};
    const platform::ValueArray& n = value.toArray();
    if (n.size() != 6)
        return {};
    const platform::AffineTransform t(n[0].toDouble(), n[1].toDouble(), n[2].toDouble(), n[3].toDouble(),
                                      n[4].toDouble(), n[5].toDouble());
    return t.isFinite() ? t : platform::AffineTransform();
}

// ---- geometry hooks ------------------------------------------------------------------------

Rect DLGraphic::rectInShapeSpace() const
{
    return {};
}
Rect DLGraphic::rectInGroupSpace() const
{
    return {};
}
Rect DLGraphic::rectInCanvasSpace() const
{
    return {};
}
Rect DLGraphic::originAwareRectInShapeSpace() const
{
    return {};
}
Rect DLGraphic::originAwareRectForFrameInGroupSpace() const
{
    return {};
}

// ---- hit testing and outline -------------------------------------------------------------

bool DLGraphic::boundaryContainsPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    return boundaryInCanvasSpace().containsPoint(transformer.modelPointForViewPoint(point));
}

bool DLGraphic::containsPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    if (isSelected() && gizmoAtPoint(point, transformer))
        return true;
    return boundaryContainsPoint(point, transformer);
}

bool DLGraphic::intersectsWithBezierPath(const platform::BezierPath& path, const DLModelViewTransformer& transformer)
{
    if (!path.bounds().intersects(transformer.viewRectForModelRect(rectInCanvasSpace())))
        return false;
    return foundation::intersectsWithPath(transformer.viewBezierPathForModelBezierPath(boundaryInCanvasSpace()), path);
}

void DLGraphic::drawOutlineWithTransformer(const DLModelViewTransformer& transformer)
{
    if (!isTransitivelyVisible())
        return;
    platform::Context* context = platform::Context::current();
    auto canvas = this->canvas();
    if (!context || !canvas)
        return;
    const auto hovered = transformer.hoveredGraphic();
    const bool modifying = transformer.isModifyingGraphics();
    bool highlighted = hovered.get() == this && !modifying;
    for (auto g = group(); g && !highlighted; g = g->group())
        highlighted = hovered.get() == g.get();
    const bool uniqueSelection = canvas->isUniquelySelected();
    const bool modifiedUniqueSelection = isTransitivelySelected() && modifying && uniqueSelection;
    auto document = canvas->document();
    const bool outlinesOnly = document && document->drawOutlinesOnly();
    if (!highlighted && !outlinesOnly && !modifiedUniqueSelection)
        return;
    if (outlinesOnly && isSelected() && uniqueSelection && !modifying)
        return;

    // A selected graphic shows its own selection interface on its canvas;
    // the outline only marks what reaches beyond the canvas.
    const bool onlyBeyondCanvas = isTransitivelySelected() && canvas->isInSelection() && !outlinesOnly;
    const Rect canvasInView = transformer.viewRectForModelRect(Rect(0, 0, canvas->width(), canvas->height()));
    const Rect visible = onlyBeyondCanvas ? transformer.visibleViewRect() : Rect();
    const platform::BezierPath& boundary = boundaryInCanvasSpace();
    // An outline that reaches no pixel beyond the canvas, or none of those
    // drawn into, would show nothing (a drag of many graphics would clip
    // and stroke each for nothing).
    // (The clip below lets it show on the canvas where the canvas lies
    // outside the visible rect, so only their common part hides it.)
    // Asked first of the boundary's box mapped to the view, grown by what
    // sharpening can move a point and a pixel to spare, before the outline
    // is made: most of a large selection lies out of view.
    if (onlyBeyondCanvas) {
        const Rect b = boundary.controlPointBounds();
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        for (const Point corner : {Point{b.minX(), b.minY()}, Point{b.maxX(), b.minY()}, Point{b.minX(), b.maxY()},
                                   Point{b.maxX(), b.maxY()}}) {
            const Point v = transformer.viewPointForModelPoint(corner);
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
        }
        constexpr double kSpare = 2;
        if (std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY)
            && outlineShowsNothingBeyond(
                *context, Rect(minX - kSpare, minY - kSpare, maxX - minX + 2 * kSpare, maxY - minY + 2 * kSpare),
                canvasInView.intersected(visible), kOutlineWidth / 2 * kOutlineMiterLimit))
            return;
    }
    platform::BezierPath outline = transformer.viewBezierPathForModelBezierPath(boundary);
    foundation::sharpen(outline);
    if (onlyBeyondCanvas
        && outlineShowsNothingBeyond(*context, outline.controlPointBounds(), canvasInView.intersected(visible),
                                     outlineStrokeReach(outline, context->ctm())))
        return;
    context->saveGState();
    platform::ScopeGuard restore([context] { context->restoreGState(); });
    context->setLineJoin(platform::LineJoinStyle::Miter);
    context->setMiterLimit(kOutlineMiterLimit);
    if (onlyBeyondCanvas) {
        platform::BezierPath outside = platform::BezierPath::bezierPathWithRect(canvasInView).bezierPathByReversingPath();
        outside.appendBezierPathWithRect(visible);
        outside.setWindingRule(platform::WindingRule::NonZero);
        context->clipToPath(outside);
    }
    context->setStrokeColor(highlighted || modifiedUniqueSelection ? DLStyle::selectedGraphicOutlineColor()
                                                                   : platform::Color::blackColor());
    context->setLineWidth(kOutlineWidth);
    context->strokePath(outline);
}

// ---- modification protocol ---------------------------------------------------------------

bool DLGraphic::willMoveIfDraggedByPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    return !gizmoAtPoint(point, transformer);
}

platform::ValueDictionary DLGraphic::beginModificationAtPoint(const Point&, bool, const DLModelViewTransformer&)
{
    return {};
}

// ---- autoresizing ------------------------------------------------------------------------

qint64 DLGraphic::frameCompatibility() const
{
    if (!m_cachedFrameCompatibility)
        m_cachedFrameCompatibility = calculatedFrameCompatibility();
    return *m_cachedFrameCompatibility;
}

bool DLGraphic::hasFrame() const
{
    if (!m_cachedHasFrame)
        m_cachedHasFrame = calculatedHasFrame();
    return *m_cachedHasFrame;
}

bool DLGraphic::calculatedHasFrame() const
{
    auto governing = autoresizingFrameIgnoringAutoresizingInProgress();
    return governing && !governing->isMemberOf(DLGroup::staticClassInfo().name());
}

bool DLGraphic::isAutoresizingInProgress() const
{
    auto c = canvas();
    return c && c->isAutoresizingInProgress();
}

std::shared_ptr<DLGraphic> DLGraphic::autoresizingFrameIgnoringAutoresizingInProgress() const
{
    auto parent = group();
    if (!parent || rectInShapeSpace().isEmpty())
        return parent;
    // The smallest valid frame governs, the first in the group's order
    // between equal ones: one pass that tests only frames smaller than the
    // best so far (asked for every graphic whenever code is made, so no
    // sorted copy of the frames each time).
    const DLFrame::Candidate candidate(*this);
    const DLGraphicPtr* best = nullptr;
    double bestArea = 0;
    for (const auto& graphic : parent->frames()) {
        const auto* frame = dynamic_cast<const DLFrame*>(graphic.get());
        if (!frame || frame == this)
            continue;
        const double area = DLRectArea(frame->rectInGroupSpace());
        if (best && !(area < bestArea))
            continue;
        if (frame->isValidForGraphic(candidate)) {
            best = &graphic;
            bestArea = area;
        }
    }
    return best ? *best : std::shared_ptr<DLGraphic>(parent);
}

std::shared_ptr<DLGraphic> DLGraphic::lockedAutoresizingFrame() const
{
    return m_lockedAutoresizingContext.value(platform::Value(DLContextKey::frame)).objectAs<DLGraphic>();
}

std::shared_ptr<DLGraphic> DLGraphic::autoresizingFrame() const
{
    return isAutoresizingInProgress() ? lockedAutoresizingFrame() : autoresizingFrameIgnoringAutoresizingInProgress();
}

platform::ValueDictionary DLGraphic::autoresizingContext() const
{
    // Every graphic of a canvas builds one at each lock: the keys are made once.
    static const platform::Value autoresizing(DLContextKey::autoresizing), inShape(DLContextKey::rectInShapeSpace),
        frameKey(DLContextKey::frame), compatibility(DLContextKey::frameCompatibility), none{QString()};
    platform::ValueDictionary context;
    // The subclasses append their entries to this one (16 at most, a Bézier's):
    // room for all of them at once spares four reallocations per graphic.
    context.reserve(16);
    // Distinct fixed keys into a new dictionary: appended without a search.
    context.append(autoresizing, none);
    context.append(inShape, platform::Value(rectInShapeSpace()));
    if (auto frame = autoresizingFrameIgnoringAutoresizingInProgress()) {
        context.append(frameKey, platform::Value(frame));
        context.append(compatibility, platform::Value(frameCompatibility()));
    }
    return context;
}

quint64 DLGraphic::nextLockedAutoresizingGeneration()
{
    static std::atomic<quint64> generations{0};
    return generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

DLLockedStateRecording*& DLCurrentLockedStateRecording()
{
    thread_local DLLockedStateRecording* current = nullptr;
    return current;
}

void DLGraphic::lockAutoresizing()
{
    // The generation is drawn first, so that what the context's builders keep
    // beside it is marked as this lock's.
    const quint64 generation = nextLockedAutoresizingGeneration();
    DLLockedStateRecording recording{this, generation};
    DLLockedStateRecording*& current = DLCurrentLockedStateRecording();
    DLLockedStateRecording* const outer = current;
    current = &recording;
    platform::ScopeGuard restore([&current, outer] { current = outer; });
    m_lockedAutoresizingContext = autoresizingContext();
    m_lockedAutoresizingGeneration = generation;
}

void DLGraphic::unlockAutoresizing()
{
    m_lockedAutoresizingContext = {};
    m_lockedAutoresizingGeneration = nextLockedAutoresizingGeneration();
}

Rect DLGraphic::autoresizingRectInGroup() const
{
    // A graphic that joined the canvas after the lock has no locked rect: it
    // stands where it is.
    static const platform::Value key(DLContextKey::rectInGroupSpace);
    const qsizetype i = isAutoresizingInProgress() ? m_lockedAutoresizingContext.indexOf(key) : -1;
    if (i < 0)
        return rectInGroupSpace();
    return m_lockedAutoresizingContext.entries()[size_t(i)].second.toRect();
}

Rect DLGraphic::autoresizingRectInShape() const
{
    static const platform::Value key(DLContextKey::rectInShapeSpace);
    const qsizetype i = isAutoresizingInProgress() ? m_lockedAutoresizingContext.indexOf(key) : -1;
    if (i < 0)
        return rectInShapeSpace();
    return m_lockedAutoresizingContext.entries()[size_t(i)].second.toRect();
}

qint64 DLGraphic::lockedFrameCompatibility() const
{
    if (!isAutoresizingInProgress())
        return frameCompatibility();
    return m_lockedAutoresizingContext.value(platform::Value(DLContextKey::frameCompatibility)).toInteger();
}

bool DLGraphic::dependsOnFrame(const DLGraphic& frame) const
{
    return autoresizingFrame().get() == &frame;
}

namespace {

// Follows the governing graphics up from the graphic. A damaged document
// could make frames govern each other: the walk ends at the first graphic
// seen twice.
bool governedThrough(const DLGraphic& graphic, const DLGraphic& frame,
                     std::shared_ptr<DLGraphic> (DLGraphic::*governing)() const)
{
    DLObjectSet<DLGraphic> seen;
    for (auto g = (graphic.*governing)(); g && seen.insert(g); g = ((*g).*governing)())
        if (g.get() == &frame)
            return true;
    return false;
}

} // namespace

bool DLGraphic::transitivelyDependsOnFrame(const DLGraphic& frame) const
{
    return governedThrough(*this, frame, &DLGraphic::autoresizingFrame);
}

bool DLGraphic::dependsOnFrameIgnoringAutoresizingInProgress(const DLGraphic& frame) const
{
    return autoresizingFrameIgnoringAutoresizingInProgress().get() == &frame;
}

bool DLGraphic::transitivelyDependsOnFrameIgnoringAutoresizingInProgress(const DLGraphic& frame) const
{
    return governedThrough(*this, frame, &DLGraphic::autoresizingFrameIgnoringAutoresizingInProgress);
}

bool DLGraphic::isInvalid() const
{
    auto c = canvas();
    return c && c->invalidGraphics().contains(this);
}

void DLGraphic::setIsInvalid(bool invalid)
{
    auto c = canvas();
    if (!c)
        return;
    DLCanvas::GraphicSet graphics = c->invalidGraphics();
    auto self = std::const_pointer_cast<DLGraphic>(std::static_pointer_cast<const DLGraphic>(shared_from_this()));
    if (invalid)
        graphics.insert(self);
    else
        graphics.remove(this);
    c->setInvalidGraphics(graphics);
}

platform::Size DLGraphic::minimalValidSizeForProposedRect(const Rect&, bool, bool)
{
    return platform::Size{0.001, 0.001};
}

void DLGraphic::resizeWithFrame(const std::shared_ptr<DLGraphic>&, const Rect&, const Rect&) {}
