/*
 * Gives a graphic its rectangle, anchor, rotation and scale, and derives from them the transforms
 * between shape, group and canvas space. Canvas transforms are composed by walking up the chain of
 * groups, and the canvas rects, boundaries and magnets build on them. A second set of walks only
 * adds up anchors through untransformed groups and stops at the first graphic that needs a
 * transformation, whose space the origin-aware rects are read in. The drawing rect in canvas space
 * is cached and goes stale with didChange().
 */
#include "model/graphics/DLRectangularGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "model/editing/DLMagnet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The one-value setters, named apart from the frame setter's overload.
void (DLRectangularGraphic::*const setXValue)(double) = &DLRectangularGraphic::setX;
} // namespace

DL_DEFINE_CLASS(DLRectangularGraphic, [](auto& c) {
    // setX is overloaded, so its plain address would be ambiguous as a template argument; the
    // typed constant picks the one-value version.
    c.property("x", &DLRectangularGraphic::x, setXValue);
    c.property("y", &DLRectangularGraphic::y, &DLRectangularGraphic::setY);
    c.property("width", &DLRectangularGraphic::width, &DLRectangularGraphic::setWidth);
    c.property("height", &DLRectangularGraphic::height, &DLRectangularGraphic::setHeight);
    c.property("anchorX", &DLRectangularGraphic::anchorX, &DLRectangularGraphic::setAnchorX);
    c.property("anchorY", &DLRectangularGraphic::anchorY, &DLRectangularGraphic::setAnchorY);
    c.property("rotation", &DLRectangularGraphic::rotation, &DLRectangularGraphic::setRotation);
    c.property("scaleX", &DLRectangularGraphic::scaleX, &DLRectangularGraphic::setScaleX);
    c.property("scaleY", &DLRectangularGraphic::scaleY, &DLRectangularGraphic::setScaleY);
    c.property("alpha", &DLRectangularGraphic::alpha, &DLRectangularGraphic::setAlpha);
    c.property("blendMode", &DLRectangularGraphic::blendMode, &DLRectangularGraphic::setBlendMode);
    c.property("isKeepingAnchorAtDefaultPosition", &DLRectangularGraphic::isKeepingAnchorAtDefaultPosition,
               &DLRectangularGraphic::setIsKeepingAnchorAtDefaultPosition);
    c.property("showTransformsInterface", &DLRectangularGraphic::showTransformsInterface,
               &DLRectangularGraphic::setShowTransformsInterface);
    c.property("displayX", &DLRectangularGraphic::displayX, &DLRectangularGraphic::setDisplayX);
    c.property("displayY", &DLRectangularGraphic::displayY, &DLRectangularGraphic::setDisplayY);
    c.property("displayWidth", &DLRectangularGraphic::displayWidth, &DLRectangularGraphic::setDisplayWidth);
    c.property("displayHeight", &DLRectangularGraphic::displayHeight, &DLRectangularGraphic::setDisplayHeight);
    c.property("displayRotation", &DLRectangularGraphic::displayRotation, &DLRectangularGraphic::setDisplayRotation);
    c.property("displayScaleX", &DLRectangularGraphic::displayScaleX, &DLRectangularGraphic::setDisplayScaleX);
    c.property("displayScaleY", &DLRectangularGraphic::displayScaleY, &DLRectangularGraphic::setDisplayScaleY);
    c.property("displayAnchorX", &DLRectangularGraphic::displayAnchorX, &DLRectangularGraphic::setDisplayAnchorX);
    c.property("displayAnchorY", &DLRectangularGraphic::displayAnchorY, &DLRectangularGraphic::setDisplayAnchorY);
    c.property("flexibleMinX", &DLRectangularGraphic::flexibleMinX, &DLRectangularGraphic::setFlexibleMinX);
    c.property("flexibleMaxX", &DLRectangularGraphic::flexibleMaxX, &DLRectangularGraphic::setFlexibleMaxX);
    c.property("flexibleMinY", &DLRectangularGraphic::flexibleMinY, &DLRectangularGraphic::setFlexibleMinY);
    c.property("flexibleMaxY", &DLRectangularGraphic::flexibleMaxY, &DLRectangularGraphic::setFlexibleMaxY);
    c.property("flexibleWidth", &DLRectangularGraphic::flexibleWidth, &DLRectangularGraphic::setFlexibleWidth);
    c.property("flexibleHeight", &DLRectangularGraphic::flexibleHeight, &DLRectangularGraphic::setFlexibleHeight);
    c.property("hasFrame", &DLRectangularGraphic::hasFrame);
    c.property("frameCompatibility", &DLRectangularGraphic::frameCompatibility);
    c.property("globalRotation", &DLRectangularGraphic::globalRotation);
    c.property("globalRotationOfGroup", &DLRectangularGraphic::globalRotationOfGroup);
    c.affecting("anchorX", {"x", "rotation", "scaleX", "scaleY"});
    c.affecting("anchorY", {"y", "rotation", "scaleX", "scaleY"});
    c.affecting("displayAnchorX", {"anchorX", "anchorY"});
    c.affecting("displayAnchorY", {"anchorX", "anchorY"});
    // The displayed position depends on the size as well as on the stored origin, so both are
    // listed as inputs.
    c.affecting("displayX", {"x", "width"});
    c.affecting("displayY", {"y", "height"});
    c.affecting("displayWidth", {"width"});
    c.affecting("displayHeight", {"height"});
    c.affecting("displayRotation", {"rotation"});
    c.affecting("globalRotation", {"rotation"});
    c.affecting("displayScaleX", {"scaleX"});
    c.affecting("displayScaleY", {"scaleY"});
    c.affecting("hasFrame", {"x", "y", "width", "height", "anchorX", "anchorY", "scaleX", "scaleY", "rotation"});
    c.affecting("frameCompatibility", {"displayX", "displayY", "width", "height", "anchorX", "anchorY",
                                       "displayAnchorX", "displayAnchorY", "scaleX", "scaleY", "rotation"});
})

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

DLRectangularGraphic::DLRectangularGraphic() = default;

void DLRectangularGraphic::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLGraphic::initWithCanvas(canvas);
    // Read after the base has been initialised, since the answer comes from the canvas.
    const bool flipped = isOnFlippedCanvas();
    setAlpha(1.0);
    setBlendMode(0);
    setX(0);
    // The default rect hangs below the anchor on a flipped canvas. With anchorY at 100 the rect
    // still starts at 0 in the group: 100 + -100 there, 0 + 0 otherwise. Both values satisfy
    // hasDefaultOrigin(), so a new graphic does not count as transformed.
    setY(flipped ? -100 : 0);
    setWidth(100);
    setHeight(100);
    setAnchorX(0);
    setAnchorY(flipped ? 100 : 0);
    setScaleX(1);
    setScaleY(1);
    setRotation(0);
    setIsKeepingAnchorAtDefaultPosition(true);
    // Written to the fields directly, bypassing the virtual setters and what subclasses add to
    // them. The defaults keep the distance at min x and at max y, and let the other two margins
    // give way.
    m_flexibleMinX = false;
    m_flexibleMaxX = true;
    m_flexibleMinY = true;
    m_flexibleMaxY = false;
    m_flexibleWidth = false;
    m_flexibleHeight = false;
}

QString DLRectangularGraphic::defaultName() const
{
    return QStringLiteral("Rectangular Graphic");
}

void DLRectangularGraphic::didChange()
{
    DLGraphic::didChange();
    // Any change may move or resize the drawing, so the cached rect is dropped here and calculated
    // again only when next asked for.
    m_hasDirtyDrawingRectInCanvasSpace = true;
}

bool DLRectangularGraphic::isOnFlippedCanvas() const
{
    // A graphic without a canvas counts as not flipped.
    auto c = canvas();
    return c && c->isFlipped();
}

bool DLRectangularGraphic::hasDefaultOrigin() const
{
    if (!DLNearlyEqual(x(), 0))
        return false;
    // On a flipped canvas the untouched origin is minus the height: a graphic 100 high must have y
    // at -100. Resizing it without adapting y therefore makes it count as transformed.
    if (DLNearlyEqual(y(), isOnFlippedCanvas() ? -height() : 0))
        return true;
    // A canvas answering as flipped for code only keeps its graphics hung
    // from the corner its own y axis starts from.
    const auto c = canvas();
    // Reached only when y missed the test above; on such a canvas y at 0 is accepted as well.
    return c && c->isTurnedForCode() && DLNearlyEqual(y(), 0);
}

namespace {

// Compares identity, and without a canvas the answer is false. It works on a plain reference, so
// the walk below can use it without a shared pointer.
bool isCanvasRootGroup(const DLRectangularGraphic& graphic)
{
    auto c = graphic.canvas();
    return c && c->rootGroup().get() == &graphic;
}

} // namespace

bool DLRectangularGraphic::isRootGroup() const
{
    return isCanvasRootGroup(*this);
}

AffineTransform DLRectangularGraphic::groupFromShapeTransform() const
{
    // Each call acts before the ones already made, so a point is scaled first, then rotated, then
    // moved to the anchor. With anchor (10, 20), rotation 90 and scale 2, the point (1, 0) becomes
    // (2, 0), then (0, 2), then (10, 22).
    AffineTransform t;
    t.translate(m_anchorX, m_anchorY);
    t.rotate(m_rotation);
    t.scale(m_scaleX, m_scaleY);
    return t;
}

AffineTransform DLRectangularGraphic::shapeFromGroupTransform() const
{
    // The inverse undoes the steps in reverse order: a point is moved back from the anchor, then
    // rotated back, then unscaled. Both scales must be non-zero, as the division would otherwise
    // give infinity.
    AffineTransform t;
    t.scale(1 / m_scaleX, 1 / m_scaleY);
    t.rotate(-m_rotation);
    t.translate(-m_anchorX, -m_anchorY);
    return t;
}

AffineTransform DLRectangularGraphic::canvasFromShapeTransform() const
{
    AffineTransform t = groupFromShapeTransform();
    // Appended from the inside out, so a point passes through the nearest group first and the
    // outermost last.
    for (auto g = group(); g; g = g->group())
        t.append(g->groupFromShapeTransform());
    return t;
}

AffineTransform DLRectangularGraphic::shapeFromCanvasTransform() const
{
    AffineTransform t = shapeFromGroupTransform();
    // Prepended, the mirror image of canvasFromShapeTransform(): a canvas point must pass the
    // outermost group's inverse first and this graphic's own last.
    for (auto g = group(); g; g = g->group())
        t.prepend(g->shapeFromGroupTransform());
    return t;
}

AffineTransform DLRectangularGraphic::canvasFromGroupTransform() const
{
    auto g = group();
    // The group's space is the shape space of the group itself. Without a group the identity is
    // returned, which treats the two spaces as one.
    return g ? g->canvasFromShapeTransform() : AffineTransform();
}

AffineTransform DLRectangularGraphic::groupFromCanvasTransform() const
{
    auto g = group();
    return g ? g->shapeFromCanvasTransform() : AffineTransform();
}

std::vector<std::pair<QString, AffineTransform>> DLRectangularGraphic::transformations() const
{
    std::vector<std::pair<QString, AffineTransform>> result;
    result.reserve(4);
    result.emplace_back(QStringLiteral("canvasFromShapeTransform"), canvasFromShapeTransform());
    result.emplace_back(QStringLiteral("shapeFromCanvasTransform"), shapeFromCanvasTransform());
    // The group transforms are listed only when there is a group, so the result has two or four
    // entries.
    if (group()) {
        result.emplace_back(QStringLiteral("canvasFromGroupTransform"), canvasFromGroupTransform());
        result.emplace_back(QStringLiteral("groupFromCanvasTransform"), groupFromCanvasTransform());
    }
    return result;
}

double DLRectangularGraphic::globalRotation() const
{
    // A plain sum that is not wrapped: 350 in a group turned by 20 gives 370. Scales, including
    // mirroring ones, play no part.
    double sum = m_rotation;
    for (auto g = group(); g; g = g->group())
        sum += g->rotation();
    return sum;
}

double DLRectangularGraphic::globalRotationOfGroup() const
{
    return globalRotation() - m_rotation;
}

qint64 DLRectangularGraphic::positioningBehavior() const
{
    const double r = globalRotation();
    // floor also brings negative angles into the range from 0 to 90: -90 gives 0 and -30 gives 60.
    // An angle just under a multiple, such as 89.9999999, leaves a rest close to 90, hence the
    // second comparison. The result is 0 for quarter turns and 1 for any other angle.
    const double rest = r - std::floor(r / 90) * 90;
    return DLNearlyEqual(rest, 0) || DLNearlyEqual(rest, 90) ? 0 : 1;
}

platform::Rect DLRectangularGraphic::rectInGroupSpace() const
{
    // Only the anchor is applied; rotation and scale are left out, unlike in rectInCanvasSpace().
    return platform::Rect(m_anchorX + x(), m_anchorY + y(), width(), height());
}

platform::Rect DLRectangularGraphic::rectInCanvasSpace() const
{
    return canvasFromShapeTransform().transformRect(rectInShapeSpace());
}

std::optional<platform::BezierPath> DLRectangularGraphic::drawingPathInShape() const
{
    return platform::BezierPath::bezierPathWithRect(rectInShapeSpace());
}

platform::Rect DLRectangularGraphic::drawingRectInCanvasSpace()
{
    // Not const because a stale rect is calculated and stored here. The flag is cleared only after
    // the calculation.
    if (m_hasDirtyDrawingRectInCanvasSpace) {
        m_drawingRectInCanvasSpace = calculateDrawingRectInCanvasSpace();
        m_hasDirtyDrawingRectInCanvasSpace = false;
    }
    return m_drawingRectInCanvasSpace;
}

platform::Rect DLRectangularGraphic::calculateDrawingRectInCanvasSpace() const
{
    if (isAffectingEntireCanvasWithBlendMode()) {
        const double inf = std::numeric_limits<double>::infinity();
        return platform::Rect(-inf, -inf, inf, inf);
    }
    // The corners are transformed and then boxed, so a 100 by 100 rect rotated by 45 degrees gives
    // a box about 141.4 wide.
    return platform::BezierPath::bezierPathWithRect(drawingRectInShapeSpace())
        .transformedBy(canvasFromShapeTransform())
        .bounds();
}

bool DLRectangularGraphic::isAffectingEntireCanvasWithBlendMode() const
{
    // With a transparent source, each of these modes leaves a transparent result. They therefore
    // erase what lies outside the graphic's own shape, and its bounds would not cover the area
    // that changes.
    switch (m_blendMode) {
    case 16: // clear
    case 17: // copy
    case 18: // source in
    case 19: // source out
    case 22: // destination in
    case 24: // destination atop
        return true;
    default:
        return false;
    }
}

void DLRectangularGraphic::calculateBoundaries()
{
    auto path = drawingPathInShape();
    // A graphic without a path gets an empty boundary, which replaces the one set before.
    setBoundaryInCanvasSpace(path ? path->transformedBy(canvasFromShapeTransform()) : platform::BezierPath());
}

// ---- origin-aware conversions ------------------------------------------------------------

Point DLRectangularGraphic::originAwareOriginOfRect(const platform::Rect& rect) const
{
    auto g = group();
    if (!g)
        return Point{0, 0};
    // The group answers for its space; a graphic without one reports the zero point.
    Point p = g->originAwareOriginOfRect(rect);
    // Values within the tolerance become exactly 0, which also removes rounding residue and a
    // negative zero.
    if (DLNearlyEqual(p.x, 0))
        p.x = 0;
    if (DLNearlyEqual(p.y, 0))
        p.y = 0;
    return p;
}

platform::Rect DLRectangularGraphic::originAwareRectInShapeSpace() const
{
    platform::Rect r = rectInShapeSpace();
    r.origin = originAwareOriginOfRect(r);
    return r;
}

platform::Rect DLRectangularGraphic::originAwareRectForFrameInGroupSpace() const
{
    // Starts from the rect frames relate to, which a subclass may define differently from the
    // shape rect; the polygon uses the box of its vertices. Only the origin is replaced, the size
    // stays.
    platform::Rect r = rectForFrameInGroupSpace();
    r.origin = originAwareOriginOfRect(r);
    return r;
}

// ---- hierarchy walks ---------------------------------------------------------------------

std::shared_ptr<DLRectangularGraphic> DLRectangularGraphic::firstTransformedGraphicInHierarchy()
{
    auto self = std::static_pointer_cast<DLRectangularGraphic>(shared_from_this());
    if (needsTransformation())
        return self;
    std::shared_ptr<DLRectangularGraphic> g = self;
    for (;;) {
        // The root group ends the search even when it needs no transformation itself. The result
        // is null only when the hierarchy runs out before a root group is met.
        if (!g || g->isRootGroup())
            return g;
        g = g->group();
        if (g && g->needsTransformation())
            return g;
    }
}

Point DLRectangularGraphic::anchorInOutermostUntransformedGroup_ShapeSpace() const
{
    Point a = anchor();
    // The loop stops before adding the anchor of a transformed group or of the root group. An
    // anchor of (10, 10) in a plain group anchored at (5, 0) gives (15, 10).
    for (auto g = group(); g && !g->needsTransformation() && !g->isRootGroup(); g = g->group()) {
        a.x += g->anchorX();
        a.y += g->anchorY();
    }
    return a;
}

Point DLRectangularGraphic::originAwareAnchorInOutermostUntransformedGroup_ShapeSpace() const
{
    auto g = group();
    // The search starts at the group, not at this graphic, because the anchor is already a point
    // in the group's space. Without a group, or when nothing is found, the result is the zero
    // point.
    auto first = g ? g->firstTransformedGraphicInHierarchy() : nullptr;
    auto firstGroup = std::dynamic_pointer_cast<DLGroup>(first);
    return firstGroup ? firstGroup->originAwarePointForPoint(anchorInOutermostUntransformedGroup_ShapeSpace())
                      : Point{0, 0};
}

namespace {

// The graphic's shape rect moved into the space of the outermost untransformed
// graphic above it, and the graphic the walk stopped at: the first that needs
// a transformation, the root group, or none when the hierarchy ends without
// either (firstTransformedGraphicInHierarchy's answer). One walk asks each
// graphic once whether it needs a transformation.
struct RectInOutermostUntransformedGraphic {
    platform::Rect rect;
    // Null when the hierarchy ends before a transformed graphic or a root group is reached.
    DLRectangularGraphic* first = nullptr;
    std::shared_ptr<DLRectangularGraphic> holder; // keeps `first` alive when it is a group above
};

RectInOutermostUntransformedGraphic walkToOutermostUntransformedGraphic(DLRectangularGraphic& graphic)
{
    // A graphic that is itself transformed returns at once with its shape rect unmoved and itself
    // as the end of the walk.
    RectInOutermostUntransformedGraphic w{graphic.rectInShapeSpace(), &graphic, nullptr};
    if (graphic.needsTransformation())
        return w;
    for (DLRectangularGraphic* g = &graphic;;) {
        // Tested before the anchor is added, so the root group's own anchor stays out of the sum.
        if (isCanvasRootGroup(*g)) {
            w.first = g;
            return w;
        }
        // Adding the anchor takes the rect from g's shape space into its group's space. A rect at
        // (0, 0) with anchor (10, 20), in a plain group anchored at (5, 5) inside a rotated group,
        // ends at (15, 25).
        w.rect.origin.x += g->anchorX();
        w.rect.origin.y += g->anchorY();
        // The next group is fetched before the previous holder is released, so g stays valid while
        // it is being asked.
        w.holder = g->group();
        g = w.holder.get();
        if (!g || g->needsTransformation()) {
            w.first = g;
            return w;
        }
    }
}

// The rect's origin in the user's view of the first transformed graphic's
// space; a group answers in its own space (the root group has no group to ask).
Point originAwareOriginInFirstTransformedGraphic(const DLRectangularGraphic* first, const platform::Rect& rect)
{
    // The cast also takes a null pointer and then yields null, so the line below has to test
    // `first` again.
    if (auto* group = dynamic_cast<const DLGroup*>(first))
        return group->originAwareOriginOfRect(rect);
    return first ? first->originAwareOriginOfRect(rect) : Point{0, 0};
}

} // namespace

platform::Rect DLRectangularGraphic::rectInOutermostUntransformedGraphic_ShapeSpace()
{
    return walkToOutermostUntransformedGraphic(*this).rect;
}

platform::Rect DLRectangularGraphic::rectForFrameInFirstTransformedGroup_ShapeSpace() const
{
    platform::Rect r = rectForFrameInGroupSpace();
    // The rect already includes this graphic's own anchor, so the walk begins with the group and
    // returns at once if that is missing or transformed.
    std::shared_ptr<DLRectangularGraphic> g = group();
    if (!g || g->needsTransformation())
        return r;
    for (;;) {
        r.origin.x += g->anchorX();
        r.origin.y += g->anchorY();
        // Tested after the sum, so here the root group's anchor is included, unlike in
        // walkToOutermostUntransformedGraphic().
        if (g->isRootGroup())
            return r;
        g = g->group();
        if (!g || g->needsTransformation())
            return r;
    }
}

platform::Rect DLRectangularGraphic::originAwareRectInOutermostUntransformedShapeSpace()
{
    // Asked for the frame rectangle of every graphic code is made for: the
    // walk that adds up the anchors also finds the graphic whose space the
    // origin is read in.
    auto w = walkToOutermostUntransformedGraphic(*this);
    // The origin is converted only once the sum is complete, as the conversion needs the rect in
    // the space of `first`. The size stays untouched.
    w.rect.origin = originAwareOriginInFirstTransformedGraphic(w.first, w.rect);
    return w.rect;
}

platform::Rect DLRectangularGraphic::originAwareRectForFrameInFirstTransformedGroup_ShapeSpace()
{
    platform::Rect r = rectForFrameInFirstTransformedGroup_ShapeSpace();
    // The search includes this graphic. If it is transformed and not a group, it finds itself, and
    // the helper then lets it ask its own group.
    auto first = firstTransformedGraphicInHierarchy();
    r.origin = originAwareOriginInFirstTransformedGraphic(first.get(), r);
    return r;
}

// ---- transformation predicates -----------------------------------------------------------

bool DLRectangularGraphic::isLocallyTransformed() const
{
    // A moved origin counts as well as scale and rotation: x at 5 is enough. The anchor's position
    // does not count.
    return !DLNearlyEqual(m_scaleX, 1) || !DLNearlyEqual(m_scaleY, 1) || !DLNearlyEqual(m_rotation, 0) ||
           !hasDefaultOrigin();
}

bool DLRectangularGraphic::needsTransformation() const
{
    if (isLocallyTransformed())
        return true;
    // Asked for every graphic and each of its groups whenever code or a
    // drawing program is made: most graphics bind nothing, and the keys are
    // made once.
    if (m_propertyValueProviders.isEmpty())
        return false;
    // Bound values can differ from the stored ones at run time, so a graphic at its defaults still
    // needs a transformation when one of these is bound. Size and anchor bindings are not in the
    // list.
    static const QString keys[] = {QStringLiteral("displayX"), QStringLiteral("displayY"),
                                   QStringLiteral("displayRotation"), QStringLiteral("displayScaleX"),
                                   QStringLiteral("displayScaleY")};
    for (const QString& key : keys)
        if (m_propertyValueProviders.contains(key))
            return true;
    return false;
}

bool DLRectangularGraphic::isTransformed() const
{
    // Looks at the whole chain up to the canvas and compares with the identity, so an anchor away
    // from the canvas origin is already enough. isLocallyTransformed() ignores both the anchor and
    // the groups.
    const AffineTransform t = canvasFromShapeTransform();
    return !DLNearlyEqual(t.a, 1) || !DLNearlyEqual(t.d, 1) || !DLNearlyEqual(t.b, 0) || !DLNearlyEqual(t.c, 0) ||
           !DLNearlyEqual(t.tx, 0) || !DLNearlyEqual(t.ty, 0);
}

// ---- snapping ---------------------------------------------------------------------------

std::vector<std::shared_ptr<DLStaticMagnet>> DLRectangularGraphic::staticMagnets()
{
    // A graphic hidden by itself or through its groups offers nothing to snap to.
    if (!isTransitivelyVisible())
        return {};
    const Rect r = rectInCanvasSpace();
    const Point p1{r.minX(), r.minY()}, p2{r.maxX(), r.minY()}, p3{r.maxX(), r.maxY()}, p4{r.minX(), r.maxY()};
    auto mid = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    auto self = std::static_pointer_cast<DLGraphic>(shared_from_this());
    auto line = [&](Point a, Point b, quint64 type) -> std::shared_ptr<DLStaticMagnet> {
        return DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{a, b}, true, type, self, platform::Value());
    };
    // The edges reach 10 beyond the corners at both ends, the centre lines end at the edges. A
    // rect from (0, 0) to (100, 50) has its min y edge from (-10, 0) to (110, 0) and its vertical
    // centre line from (50, 0) to (50, 50).
    return {line({p1.x - 10, p1.y}, {p2.x + 10, p2.y}, DLMagnetLineTypeEdgeHorizontal),
            line({p2.x, p2.y - 10}, {p3.x, p3.y + 10}, DLMagnetLineTypeEdgeVertical),
            line({p3.x + 10, p3.y}, {p4.x - 10, p4.y}, DLMagnetLineTypeEdgeHorizontal),
            line({p4.x, p4.y + 10}, {p1.x, p1.y - 10}, DLMagnetLineTypeEdgeVertical),
            line(mid(p1, p2), mid(p3, p4), DLMagnetLineTypeCenterVertical),
            line(mid(p2, p3), mid(p4, p1), DLMagnetLineTypeCenterHorizontal)};
}

std::shared_ptr<DLDynamicMagnet> DLRectangularGraphic::dynamicMagnetForModificationWithRect(const Rect& rect)
{
    // Built from the rect passed in, which may differ from the graphic's current one while it is
    // being modified.
    return DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
        rect, std::static_pointer_cast<DLGraphic>(shared_from_this()), platform::Value());
}

bool DLRectangularGraphic::isTransformedAboutAnchor() const
{
    if (isLocallyTransformed())
        return true;
    // Asked for every graphic the code generators and the canvas draw: the
    // keys are the shared constants, not strings made anew on each call.
    using namespace DLDisplayKeys;
    // Anchor bindings count here but not in needsTransformation(), while bindings of displayX and
    // displayY count there but not here. The loop runs over pointers, so no string is copied.
    for (const QString* key : {&kDisplayRotation, &kDisplayScaleX, &kDisplayScaleY, &kDisplayAnchorX, &kDisplayAnchorY})
        if (hasVariableValueForProperty(*key))
            return true;
    return false;
}

QStringList DLRectangularGraphic::adoptingProtocols(QStringList protocols, std::initializer_list<const char*> adopted)
{
    // Names already present are skipped and new ones go to the end, so the inherited order is kept
    // and each adopted name is added at most once. The list is taken by value, which leaves the
    // caller's own unchanged.
    for (const char* name : adopted)
        if (!protocols.contains(QLatin1String(name)))
            protocols.append(QString::fromLatin1(name));
    return protocols;
}
