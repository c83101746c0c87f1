// The resizing frame: which graphics it governs, its resize that the
// governed content follows, its drawing, and the springs-and-struts
// arithmetic every class that follows a frame shares.

#include "model/graphics/DLFrame.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/Services.h"
#include "model/editing/DLModelViewTransformer.h"
#include "artwork/DLStyle.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLFrame, [](auto& c) {
    c.property("isStrict", &DLFrame::isStrict, &DLFrame::setIsStrict);
    c.property("isBeingCreated", &DLFrame::isBeingCreated, &DLFrame::setIsBeingCreated);
})

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {
// The name serves as the change notice's key and as the archive key, and equals the property name
// registered above. Renaming it would make saved frames load as not strict, since the decoder
// treats a missing key as false.
const QString kIsStrict = QStringLiteral("isStrict");
} // namespace

void DLFrame::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLRectangularGraphic::initWithCanvas(canvas);
    setIsStrict(false);
}

void DLFrame::setIsStrict(bool strict)
{
    // Setting the same value again leaves no undo step and sends no notice.
    if (strict == m_isStrict)
        return;
    platform::KeyValueChangeScope notice(this, kIsStrict);
    willChange();
    // Runs when the function leaves, after the new value is stored and before the notice scope
    // ends, because locals are destroyed in reverse order.
    platform::ScopeGuard changed([&] { didChange(); });
    // The old value is captured before the assignment below. Undoing goes through this setter
    // again, which registers the opposite step and so makes redo work.
    registerUndo(QStringLiteral("Change Frame Strictness"),
                 [old = m_isStrict](DLGraphic& g) { static_cast<DLFrame&>(g).setIsStrict(old); });
    m_isStrict = strict;
}

void DLFrame::createFromPoint(const Point& start, const Point& end, bool square,
                              const DLModelViewTransformer& transformer, const platform::ValueDictionary& context)
{
    // While this flag is set, setX changes the frame alone and isValidForGraphic refuses every
    // graphic, so a frame being dragged out does not pull at the content it passes over. The guard
    // clears it on every way out.
    m_isBeingCreated = true;
    platform::ScopeGuard created([this] { m_isBeingCreated = false; });
    DLRectangularGraphic::createFromPoint(start, end, square, transformer, context);
}

DLGraphicAttributeList DLFrame::attributes() const
{
    // Names removed from the inherited attributes; whatever else the base class lists is kept.
    static const QStringList unbindable = {
        QStringLiteral("displayRotation"), QStringLiteral("displayX"),      QStringLiteral("displayY"),
        QStringLiteral("displayScaleX"),   QStringLiteral("displayScaleY"), QStringLiteral("position"),
        QStringLiteral("visibilityMode"),  QStringLiteral("alpha")};
    DLGraphicAttributeList list = DLRectangularGraphic::attributes();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const DLGraphicAttributePtr& a) { return unbindable.contains(a->name()); }),
               list.end());
    return list;
}

QStringList DLFrame::inspectorProtocols() const
{
    return adoptingProtocols(DLRectangularGraphic::inspectorProtocols(), {"DLPositionProtocol", "DLFrameProtocol"});
}

void DLFrame::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLRectangularGraphic::encodeWithCoder(coder);
    coder.encodeBool(m_isStrict, kIsStrict);
}

void DLFrame::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLRectangularGraphic::initWithCoder(coder);
    // An archive without the key gives a frame that is not strict.
    m_isStrict = coder.containsValueForKey(kIsStrict) && coder.decodeBool(kIsStrict);
}

// ---- resizing ---------------------------------------------------------------------------

Size DLFrame::minimalValidSizeForProposedRect(const Rect& proposed, bool invalidate, bool ignoreContent)
{
    // A frame outside a group has no content to ask, so its minimum comes out as the tiny 0.001 by
    // 0.001.
    auto parent = group();
    const std::vector<DLGraphicPtr> content = parent ? parent->shapesAndGroupsAndFrames() : std::vector<DLGraphicPtr>();
    return minimalValidSizeOfFrame(*this, autoresizingRectInGroup(), proposed, content, invalidate, ignoreContent);
}

// Resizes the frame and carries the graphics that depend on it along. The request arrives relative
// to the anchor; it is limited by what the content can bear, the content is moved from the old
// frame rectangle to the new one, and the frame itself changes last.
void DLFrame::setX(double x, double y, double w, double h, qint64 anchorMode, const platform::ValueDictionary& context)
{
    const RecordedState recorded = recordedStateOfContext(context);
    const Point a = recorded.anchor;
    // Holding Command with the frame selected, or creating it, changes the frame without touching
    // its content.
    const bool alone = (platform::currentModifierState().isCommandDown() && isSelected()) || m_isBeingCreated;
    auto parent = group();
    if (alone || !parent) {
        DLRectangularGraphic::setX(x, y, w, h, anchorMode, context);
        return;
    }
    const Rect proposed(x, y, w, h);
    const Rect& start = recorded.rectInShapeSpace;
    // Adding the anchor takes the rectangle into group space, where the content's rectangles are
    // measured. The request is passed before limiting, so graphics that it would squeeze too far
    // are marked invalid.
    Size minimum = minimalValidSizeForProposedRect(proposed.offsetBy(a.x, a.y), true, false);
    // The minimum is capped at the size the resize started from. If the content asks for 120 but
    // the frame began at 100, the limit is 100, so the frame is not forced to grow.
    minimum.width = std::min(minimum.width, start.size.width);
    minimum.height = std::min(minimum.height, start.size.height);
    const Rect q = DLRectEnsuringMinimumSize(autoresizingRectInShape(), proposed, minimum);
    const Rect newFrameRect = q.offsetBy(a.x, a.y);

    // One change of the document: the anchors settle once, after every graphic moved.
    DLChangeBracket changes(document());
    DLGroup::DimensionsChange dimensions(parent);
    // Read before anything moves: each dependent graphic needs the true old rectangle to work out
    // its margins.
    const Rect oldFrameRect = autoresizingRectInGroup();
    auto self = std::static_pointer_cast<DLGraphic>(shared_from_this());
    // Dependence is asked while the frame still has its old geometry. If the frame moved first,
    // graphics could be judged against the new rectangle and be left behind.
    for (const auto& graphic : parent->shapesAndGroupsAndFrames())
        if (graphic.get() != this && graphic->dependsOnFrame(*this))
            graphic->resizeWithFrame(self, oldFrameRect, newFrameRect);
    DLRectangularGraphic::setX(q.origin.x, q.origin.y, q.size.width, q.size.height, anchorMode, context);
}

// ---- drawing ----------------------------------------------------------------------------

void DLFrame::drawOutlineWithTransformer(const DLModelViewTransformer& transformer)
{
    auto canvas = this->canvas();
    if (transformer.hoveredGraphic().get() != this)
        return;
    // A frame that is the lone selection gets no hover outline.
    if (isSelected() && canvas && canvas->isUniquelySelected())
        return;
    DLRectangularGraphic::drawOutlineWithTransformer(transformer);
}

void DLFrame::drawInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    auto canvas = this->canvas();
    if (!context || !canvas)
        return;
    context->saveGState();
    // The guard also covers the early return below, so a colour set before it does not leak into
    // later drawing.
    platform::ScopeGuard restore([context] { context->restoreGState(); });
    const bool invalid = isInvalid();
    // Red takes precedence: the selection colour further down is set only for a valid frame.
    if (invalid)
        context->setStrokeColor(platform::Color::redColor());
    if (!group() || canvas->activeGroup() != group())
        return;
    if (!invalid)
        context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
    drawSelectionPathInterfaceWithTransformer(transformer);
}

void DLFrame::drawSelectionPathInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    auto canvas = this->canvas();
    if (!context || !canvas)
        return;
    auto outline = drawingPathInShape();
    if (!outline)
        return;
    // The path goes from shape space to canvas space here and from there to the view on the next
    // line; the line widths below therefore apply in view space.
    outline->transformUsingAffineTransform(canvasFromShapeTransform());
    platform::BezierPath path = transformer.viewBezierPathForModelBezierPath(*outline);
    const auto& selection = canvas->selection();
    const auto only = selection.count() == 1 ? selection.anyObject() : nullptr;
    context->saveGState();
    platform::ScopeGuard restore([context] { context->restoreGState(); });
    // When a single graphic is selected and depends on this frame, the frame is stressed with a
    // line twice as wide. Otherwise the thin line is sharpened first.
    if (only && only->dependsOnFrameIgnoringAutoresizingInProgress(*this)) {
        context->setLineWidth(2.0);
        context->setLineDash(0, {2.0, 2.0});
    } else {
        foundation::sharpen(path);
        context->setLineWidth(1.0);
        context->setLineDash(0.5, {2.0, 2.0});
    }
    context->strokePath(path);
}

const platform::ClassInfo& DLFrame::rendererClass() const
{
    return rendererClassNamed(QStringLiteral("DLFrameRenderer"));
}

// Keeps the frame's centre at the same place on the canvas when its group changes. With an old
// transform that shifts by 10 and a new group that shifts by 4, the centre would land 6 short, so
// the frame moves by 6. Only the position is corrected, not rotation or scale.
void DLFrame::changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                                   const std::shared_ptr<DLGroup>& newGroup)
{
    const platform::Rect r = rectInShapeSpace();
    const platform::Point centre = groupFromShapeTransform().transformPoint({r.midX(), r.midY()});
    const platform::Point d = oldTransform.transformPoint(centre);
    const platform::Point e = newGroup ? newGroup->canvasFromShapeTransform().transformPoint(centre) : centre;
    // Without a new group, group space and canvas space are taken as the same, hence the identity.
    const platform::AffineTransform back = newGroup ? newGroup->shapeFromCanvasTransform() : platform::AffineTransform();
    // The difference is transformed as a size because a translation must not be added to a
    // distance.
    const platform::Size offset = back.transformSize({d.x - e.x, d.y - e.y});
    moveByOffset({offset.width, offset.height});
}

namespace {

// v rounded to the nearest value whose fractional part is f.
double roundToFraction(double v, double f)
{
    // With v = 10.3 and f = 0.25 this is floor(10.55) + 0.25 = 10.25; with v = 10.8 it is
    // floor(11.05) + 0.25 = 11.25.
    return std::floor(v - f + 0.5) + f;
}

// Stays at or above 0 for negative numbers too: -0.25 gives 0.75, as floor rounds downwards.
double fraction(double v)
{
    return v - std::floor(v);
}

} // namespace

// The rectangle and compatibility are read once, so one candidate can be tested against several
// frames. It goes on answering for the old place if the graphic moves afterwards.
DLFrame::Candidate::Candidate(const DLGraphic& graphic)
    : graphic(graphic), rectInGroupSpace(graphic.rectInGroupSpace()), frameCompatibility(graphic.frameCompatibility()),
      isFrame(dynamic_cast<const DLFrame*>(&graphic) != nullptr)
{
}

bool DLFrame::isValidForGraphic(const DLGraphic& graphic) const
{
    return isValidForGraphic(Candidate(graphic));
}

// Decides whether this frame may govern a graphic, from their rectangles in group space.
// Compatibility 0 is refused, 1 asks only where the anchor lies, and other values compare the
// whole rectangles, with tighter rules between two frames so that they cannot govern each other.
bool DLFrame::isValidForGraphic(const Candidate& candidate) const
{
    const platform::Rect f = rectInGroupSpace();
    if (f.isEmpty() || m_isBeingCreated)
        return false;
    const platform::Rect& r = candidate.rectInGroupSpace;
    switch (candidate.frameCompatibility) {
    case 0:
        return false;
    case 1: {
        // Of two frames only the one with the larger area can govern the other; equal areas govern
        // in neither direction.
        if (candidate.isFrame && DLRectArea(r) >= DLRectArea(f))
            return false;
        const auto* rect = dynamic_cast<const DLRectangularGraphic*>(&candidate.graphic);
        return rect && DLPointInRectInclusive(rect->anchor(), f);
    }
    default:
        break;
    }
    if (candidate.isFrame) {
        // Containment alone would let two equal frames govern each other, so equal rectangles are
        // excluded.
        if (f.containsRect(r) && f != r)
            return true;
        if (m_isStrict || !(DLRectArea(f) > DLRectArea(r) && f.intersects(r)))
            return false;
        return !r.containsRect(f);
    }
    if (f.containsRect(r))
        return true;
    // A strict frame demands full containment; any other accepts a graphic that merely overlaps
    // it.
    if (m_isStrict || !f.intersects(r))
        return false;
    // A graphic that covers the frame with at least 0.25 to spare on each side is treated as lying
    // around it. For a frame from 0 to 100 on both axes, one from -10 to 110 is refused, while one
    // from -0.1 to 100.1 is accepted.
    return !r.containsRect(f.insetBy(-0.25, -0.25));
}

void DLFrame::getNewMinMargin(double* newMinMargin, double* newInnerDimension, double m, double M, double I, double N,
                              bool flexibleMin, bool flexibleMax, bool flexibleInner, double fm, double fM)
{
    double a = m;
    double inner = I;
    // Each proportional rule divides by a part of the old frame's extent.
    auto degenerate = [](double denominator) { return std::abs(denominator) < 0.001; };
    // Tests the same sum that the matching branch below divides by. With a fixed size or two fixed
    // margins there is no such division, and the case of two flexible margins around a fixed size
    // has its own check.
    const bool keep = flexibleInner ? (flexibleMin && flexibleMax ? degenerate(m + M + I)
                                       : flexibleMax             ? degenerate(M + I)
                                       : flexibleMin             ? degenerate(m + I)
                                                                 : false)
                                    : false;
    if (keep) {
        // The old margin and size stay.
    } else if (flexibleInner) {
        if (flexibleMin && flexibleMax) {
            // With m = 10, I = 30, M = 60 and N = 200, the margin becomes 20 and the far edge 80,
            // so the size is 60. The far edge is rounded, not the size, so that both edges keep
            // their fractions.
            a = roundToFraction(m * N / (m + M + I), fm);
            inner = roundToFraction((m + I) * N / (m + M + I), fM) - a;
        } else if (flexibleMax) {
            // The minimum margin is fixed, so only N - m is shared out between the size and the
            // other margin.
            inner = roundToFraction(m + (N - m) * I / (M + I), fM) - m;
        } else if (flexibleMin) {
            // The mirrored case: the maximum margin is fixed and the size takes what remains, so
            // the parts still add up to N.
            a = roundToFraction((N - M) * m / (m + I), fm);
            inner = N - M - a;
        } else {
            inner = N - m - M;
        }
    } else if (flexibleMin && flexibleMax) {
        a = DLNearlyEqual(m + M, 0) ? roundToFraction((N - I) / 2, fm) : roundToFraction((N - I) * m / (m + M), fm);
    } else if (flexibleMin) {
        a = N - M - I;
    }
    *newMinMargin = a;
    *newInnerDimension = inner;
}

// Applies the one-axis rule to x and y. The result is relative to the new frame's origin, and only
// the size of `p` is used, so the caller has to add that origin.
platform::Rect DLFrame::rectForGraphicRect(const platform::Rect& g, const platform::Rect& o, const platform::Rect& p,
                                           bool flexibleMinX, bool flexibleMaxX, bool flexibleMinY, bool flexibleMaxY,
                                           bool flexibleWidth, bool flexibleHeight)
{
    platform::Rect result;
    const double mx = g.minX() - o.minX();
    getNewMinMargin(&result.origin.x, &result.size.width, mx, o.maxX() - g.maxX(), g.size.width, p.size.width,
                    flexibleMinX, flexibleMaxX, flexibleWidth, fraction(mx), fraction(g.maxX() - o.minX()));
    const double my = g.minY() - o.minY();
    getNewMinMargin(&result.origin.y, &result.size.height, my, o.maxY() - g.maxY(), g.size.height, p.size.height,
                    flexibleMinY, flexibleMaxY, flexibleHeight, fraction(my), fraction(g.maxY() - o.minY()));
    return result;
}

// Moves a point along with its frame. For a frame going from 0..100 to 0..200 and a point at 30,
// alignment 0 keeps the distance to the maximum edge and gives 130, 1 keeps the distance to the
// minimum edge and gives 30, and other values scale to 60.
Point DLFrame::newPointForOldPoint(Point p, const Rect& o, const Rect& n, qint64 xAlignment, qint64 yAlignment)
{
    auto axis = [](double v, double oldMin, double oldMax, double oldLength, double newMin, double newMax,
                   double newLength, qint64 alignment) {
        if (alignment == 0)
            return newMax - (oldMax - v);
        // A frame with almost no old extent has no proportion to scale by, so the point keeps its
        // distance to the minimum edge.
        if (alignment == 1 || std::abs(oldLength) < 0.001)
            return newMin + (v - oldMin);
        return newMin + (v - oldMin) * newLength / oldLength;
    };
    return Point{axis(p.x, o.minX(), o.maxX(), o.size.width, n.minX(), n.maxX(), n.size.width, xAlignment),
                 axis(p.y, o.minY(), o.maxY(), o.size.height, n.minY(), n.maxY(), n.size.height, yAlignment)};
}

// The inverse of the proportional rules: how large the frame must be for the graphic to reach its
// minimum n. With n = 20, I = 40, m = 10 and M = 50, both margins flexible, the scale is 0.5 and
// the result 20 + 5 + 25 = 50. With m fixed it is 20 + 10 + 25 = 55.
double DLFrame::minimalDimensionForInnerMinimum(double n, double m, double I, double M, bool flexibleMin,
                                                bool flexibleInner, bool flexibleMax)
{
    // A graphic of fixed size does not shrink with the frame, so it sets no limit.
    if (!flexibleInner)
        return 0.001;
    // A graphic of no extent scales its flexible margins by nothing.
    const double scale = std::abs(I) < 0.001 ? 1 : n / I;
    double result = n;
    result += flexibleMin ? m * scale : m;
    result += flexibleMax ? M * scale : M;
    return result;
}

// Finds the smallest size at which the dependent content still fits its own minimums, one axis at
// a time. With `invalidate` it also marks the graphics that stand in the way of the proposed
// rectangle.
Size DLFrame::minimalValidSizeOfFrame(DLGraphic& frame, const Rect& f, const Rect& p,
                                      const std::vector<DLGraphicPtr>& content, bool invalidate, bool ignoreContent)
{
    if (ignoreContent)
        return Size{0.001, 0.001};
    Size size{0.001, 0.001};
    DLGraphicPtr widthLimit, heightLimit;
    for (const auto& g : content) {
        if (g.get() == &frame || !g->dependsOnFrame(frame))
            continue;
        const Rect r = g->autoresizingRectInGroup();
        if (r.isEmpty() || g->isMemberOf(DLBezier::staticClassInfo().name()))
            continue;
        auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(g);
        if (!rect)
            continue;
        const auto s = DLRectangularGraphic::effectiveSprings(*rect, g->lockedFrameCompatibility(), frame);
        // Where the graphic would land in the proposed frame, so that it can judge its own minimum
        // for that very rectangle. A frame inside this one answers the next call by running
        // through this function for its own content.
        const Rect inFrame = rectForGraphicRect(r, f, p, s.minX, s.maxX, s.minY, s.maxY, s.width, s.height)
                                 .offsetBy(p.origin.x, p.origin.y);
        const Size minimum = g->minimalValidSizeForProposedRect(inFrame, invalidate, false);
        const double w = minimalDimensionForInnerMinimum(minimum.width, r.minX() - f.minX(), r.size.width,
                                                         f.maxX() - r.maxX(), s.minX, s.width, s.maxX);
        const double h = minimalDimensionForInnerMinimum(minimum.height, r.minY() - f.minY(), r.size.height,
                                                         f.maxY() - r.maxY(), s.minY, s.height, s.maxY);
        // The most demanding graphic wins on each axis and is remembered, so width and height may
        // be limited by different graphics.
        if (w > size.width) {
            size.width = w;
            widthLimit = g;
        }
        if (h > size.height) {
            size.height = h;
            heightLimit = g;
        }
    }
    if (invalidate) {
        const bool tooNarrow = size.width > p.size.width;
        const bool tooLow = size.height > p.size.height;
        // There is no limiting graphic when nothing asked for more than 0.001, so the pointer is
        // tested before it is marked.
        if (tooNarrow && widthLimit)
            widthLimit->setIsInvalid(true);
        if (tooLow && heightLimit)
            heightLimit->setIsInvalid(true);
        // The frame is marked along with the graphic that limits it, which is what turns its
        // outline red.
        if (tooNarrow || tooLow)
            frame.setIsInvalid(true);
    }
    return size;
}
