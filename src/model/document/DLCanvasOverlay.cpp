// The editing overlay the canvas view draws above a canvas's rendered tiles,
// in view coordinates (y up): outlines, snap targets, user guides with their
// distance labels, the layout gutters and icon guides, the variables'
// handles and the nine-slice cap lines. Everything is derived from the
// canvas's current state on each call; each operation that changes the
// graphics state saves and restores it.

#include "model/document/DLCanvas.h"

#include "model/document/DLDocument.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "foundation/IosRoundedRect.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/TextLayout.h"
#include "model/editing/DLCanvasTransformer.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace {

// Compared with variable->type() in drawVariable, so a variable whose kind is neither point nor
// rectangle is still drawn when its value type is one of the two.
constexpr int kPointValueType = 9;
constexpr int kRectValueType = 10;
// A cap line reaches this far beyond the canvas in the view.
constexpr double kCapLineOverhang = 15;
// The border of a control-state canvas in which the cap lines also show.
constexpr double kControlStateBorder = 15;
// Layout walks add no more rectangles than this (a damaged document may
// carry tiny sizes).
constexpr int kMostGutters = 100000;

// Saves the graphics state for its lifetime.
class GStateScope {
public:
    // Keeps a reference, so the context must outlive the scope. Restoring in the destructor also
    // covers a `continue`, which the guide loop below relies on.
    explicit GStateScope(Context& context) : m_context(context) { m_context.saveGState(); }
    ~GStateScope() { m_context.restoreGState(); }
    // A copy would restore the state a second time for a single save.
    GStateScope(const GStateScope&) = delete;
    GStateScope& operator=(const GStateScope&) = delete;

private:
    Context& m_context;
};

platform::TextLayout guideLabelLayout(const QString& text, const Color& color)
{
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    return platform::TextLayout(text, platform::Font::fontWithName(QStringLiteral("Helvetica"), 12), color, style, 0);
}

// The size the laid-out text really takes up; the labels are placed and aligned against each other
// with it.
platform::Size layoutSize(const platform::TextLayout& layout)
{
    return layout.usedRect().size;
}

// Draws the text in the view rectangle whose lower-left corner is `at` (y
// up): the text hangs from the rectangle's top edge.
void drawTextAt(Context& context, const platform::TextLayout& layout, Point at)
{
    // drawText is handed the top edge: a label 14 high placed at y 100 is passed y 114 and fills
    // 100 to 114.
    context.drawText(layout, {at.x, at.y + layoutSize(layout).height}, false);
}

// Strokes with whatever colour, width and dash the context holds, so the caller sets these first.
void strokeSegment(Context& context, Point a, Point b)
{
    BezierPath path;
    path.moveToPoint(a);
    path.lineToPoint(b);
    context.strokePath(path);
}

} // namespace

// Draws nothing without a current context or a root group. The transformer maps the canvas's model
// coordinates to the view.
void DLCanvas::drawShapeOutlinesWithTransformer(const DLCanvasTransformer& transformer)
{
    Context* context = Context::current();
    if (!context || !m_rootGroup)
        return;
    // On a selected canvas the outlines are left unclipped, so shapes that reach past its edges
    // show in full; otherwise they are cut at the canvas bounds.
    if (isInSelection()) {
        m_rootGroup->drawOutlineWithTransformer(transformer);
        return;
    }
    GStateScope state(*context);
    context->clipToRect(transformer.viewRectForModelRect(Rect(0, 0, width(), height())));
    m_rootGroup->drawOutlineWithTransformer(transformer);
}

void DLCanvas::drawMagnetsWithTransformer(const DLCanvasTransformer& transformer)
{
    auto doc = document();
    // A canvas without a document draws its targets as if both the pixel grid and the guides were
    // switched on.
    const bool usePixelGrid = doc ? doc->usePixelGrid() : true;
    const bool useGuides = doc ? doc->useGuides() : true;
    // A target may draw by marking others; walk a copy.
    const auto magnets = m_staticMagnets;
    for (const auto& magnet : magnets)
        magnet->drawWithTransformer(&transformer, usePixelGrid, useGuides);
    // The user guides are drawn from their own list here, so they appear on a selected canvas even
    // when m_staticMagnets is empty.
    if (isInSelection())
        drawCustomLineMagnetsWithTransformer(transformer);
    drawLayoutMagnetWithTransformer(transformer);
}

// Paints from back to front: the root group's interface, then the visible variables, then the cap
// lines on top.
void DLCanvas::drawInterfaceWithTransformer(const DLCanvasTransformer& transformer)
{
    if (m_rootGroup)
        m_rootGroup->drawInterfaceWithTransformer(transformer);
    if (auto doc = document(); doc && doc->library()) {
        for (const auto& variable : doc->library()->variables())
            if (variable && isVariableVisible(variable))
                drawVariable(variable, transformer);
    }
    drawCapLines(transformer);
}

void DLCanvas::drawVariable(const std::shared_ptr<DLVariable>& variable, const DLCanvasTransformer& transformer)
{
    Context* context = Context::current();
    if (!context || !variable || !m_rootGroup)
        return;
    const int kind = variable->kind();
    const int type = variable->type();
    // Kind or value type is enough, and the point test comes first: a variable of another kind
    // with type 9 is drawn as a point, and the rectangle test below is then ruled out.
    const bool isPoint = kind == DLVariable::KindPoint || type == kPointValueType;
    const bool isRect = !isPoint && (kind == DLVariable::KindRectangle || type == kRectValueType);
    if (!isPoint && !isRect)
        return;

    GStateScope state(*context);
    context->setStrokeColor(DLLooksmith::connectionColor());
    context->setLineWidth(1);
    Point m;
    if (isPoint) {
        // m stays in model coordinates, because the label below is anchored to it; only v is
        // rounded for the crisp lines.
        m = m_rootGroup->groupFromShapeTransform().transformPoint(
            m_rootGroup->originAwarePointForPoint(variable->pointValue()));
        const Point v = DLPointOnHalfPixel(transformer.viewPointForModelPoint(m));
        // A variable computed by an expression is drawn dashed, with a
        // slightly smaller cross.
        const bool computed = kind != DLVariable::KindPoint;
        // The square reaches 4 from the centre, so the arms stand out by 2.5, or by 2 for a
        // computed variable.
        const double arm = computed ? 6 : 6.5;
        BezierPath square = BezierPath::bezierPathWithRect(Rect(v.x - 4, v.y - 4, 8, 8));
        BezierPath cross;
        cross.moveToPoint({v.x, v.y + arm});
        cross.lineToPoint({v.x, v.y - arm});
        cross.moveToPoint({v.x + arm, v.y});
        cross.lineToPoint({v.x - arm, v.y});
        if (computed) {
            // The inner save keeps the dash to the square; the cross of a computed variable is
            // stroked solid.
            context->saveGState();
            context->setLineDash(0.5, {1, 1});
            context->strokePath(square);
            context->restoreGState();
            context->strokePath(cross);
        } else {
            square.appendBezierPath(cross);
            context->strokePath(square);
        }
    } else {
        Rect r = variable->rectValue();
        // The rectangle is relative to the origin, so it is mirrored before the origin is added.
        // On a flipped canvas y 10 with height 30 becomes -40, and an origin at 700 puts it at 660
        // to 690.
        if (m_isFlipped)
            r.origin.y = -r.origin.y - r.size.height;
        r.origin.x += origin().x;
        r.origin.y += origin().y;
        // The middle of the top edge, taken after the mirroring and the shift so that it matches
        // the outline drawn.
        m = {r.origin.x + r.size.width / 2, r.origin.y + r.size.height};
        BezierPath path = transformer.viewBezierPathForModelBezierPath(BezierPath::bezierPathWithRect(r));
        foundation::sharpen(path);
        // Needs no inner save: only the label is drawn after this path, and the scope drops the
        // dash on return.
        if (kind != DLVariable::KindRectangle)
            context->setLineDash(0.5, {1, 1});
        context->strokePath(path);
    }
    // The name, centred 5 view points above the point or the rectangle's top edge.
    const platform::TextLayout label = DLMovePointVariableGizmo::labelLayoutForName(variable->name());
    // Converted afresh from m, without the half-pixel rounding. A label 40 wide over x 100 starts
    // at x 80.
    const Point v = transformer.viewPointForModelPoint(m);
    drawTextAt(*context, label, {v.x - layoutSize(label).width / 2, v.y + 5});
}

void DLCanvas::drawCapLines(const DLCanvasTransformer& transformer)
{
    Context* context = Context::current();
    if (!context)
        return;
    // The handle being dragged wins over the hovered one. If the hovered gizmo is of another type,
    // or there is none, active stays null and the lines are drawn faint.
    std::shared_ptr<DLMoveCapInsetGizmo> active = m_draggedCapInsetGizmo;
    if (!active)
        active = std::dynamic_pointer_cast<DLMoveCapInsetGizmo>(m_hoveredGizmo);
    const double w = width();
    const double h = height();
    const Point o = origin();

    GStateScope state(*context);
    // A control-state canvas of 100 by 60 has the inner rectangle 70 by 30 at (15, 15). The clip
    // lasts until the function returns, so it also applies to the scissors.
    if (!active) {
        // Only in the margin around the canvas (and a control state's border).
        const Rect inner = isControlStateCanvas()
                               ? Rect(kControlStateBorder, kControlStateBorder, w - 2 * kControlStateBorder,
                                      h - 2 * kControlStateBorder)
                               : Rect(0, 0, w, h);
        // The inner rectangle runs the opposite way to the visible one, so inside it the windings
        // cancel to zero and the non-zero rule leaves only the surroundings open to drawing.
        BezierPath clip =
            BezierPath::bezierPathWithRect(transformer.viewRectForModelRect(inner)).bezierPathByReversingPath();
        clip.appendBezierPath(BezierPath::bezierPathWithRect(transformer.visibleViewRect()));
        context->clipToPath(clip, platform::WindingRule::NonZero);
    }

    // Cap positions count from the origin: position 20 with the origin at x 10 lies at model x 30.
    // The overhang is added after the conversion to the view, so it stays 15 view points at any
    // zoom.
    auto vertical = [&](double position, Point* low, Point* high) {
        const double x = o.x + position;
        *high = transformer.viewPointForModelPoint({x, h});
        high->y += kCapLineOverhang;
        *low = transformer.viewPointForModelPoint({x, 0});
        low->y -= kCapLineOverhang;
    };
    // The same for a line across the canvas, with the overhang added to x at both ends.
    auto horizontal = [&](double position, Point* left, Point* right) {
        const double y = o.y + position;
        *left = transformer.viewPointForModelPoint({0, y});
        left->x -= kCapLineOverhang;
        *right = transformer.viewPointForModelPoint({w, y});
        right->x += kCapLineOverhang;
    };
    // Both pairs are worked out whatever the mode, since the solid handle line below picks from
    // them without testing m_scissorsMode.
    Point leftHigh, leftLow, rightHigh, rightLow, topLeft, topRight, bottomLeft, bottomRight;
    vertical(m_capLeftPosition, &leftLow, &leftHigh);
    vertical(m_capRightPosition, &rightLow, &rightHigh);
    horizontal(m_capTopPosition, &topLeft, &topRight);
    horizontal(m_capBottomPosition, &bottomLeft, &bottomRight);

    BezierPath path;
    // The mode is a set of bits: 1 shows the vertical pair, 2 the horizontal pair, 3 both and 0
    // neither.
    if (m_scissorsMode & 1) {
        path.moveToPoint(leftHigh);
        path.lineToPoint(leftLow);
        path.moveToPoint(rightHigh);
        path.lineToPoint(rightLow);
    }
    if (m_scissorsMode & 2) {
        path.moveToPoint(topLeft);
        path.lineToPoint(topRight);
        path.moveToPoint(bottomLeft);
        path.lineToPoint(bottomRight);
    }
    foundation::sharpen(path);
    // The inner save ends the dash before the handle's line is stroked, which would otherwise come
    // out dashed too.
    context->saveGState();
    context->setStrokeColor(Color::redColor().colorWithAlphaComponent(active ? 1.0 : 0.3));
    context->setLineWidth(1);
    context->setLineDash(0.5, {4, 2});
    context->strokePath(path);
    context->restoreGState();

    if (active) {
        // The handle's own line solid; with both lines of a pair at one
        // position the left (or top) one is the one shown.
        BezierPath line;
        if (active->isVertical()) {
            // The comparison is exact: a position that differs at all from m_capLeftPosition
            // selects the right line.
            const bool left = active->positionFromOrigin() == m_capLeftPosition;
            line.moveToPoint(left ? leftHigh : rightHigh);
            line.lineToPoint(left ? leftLow : rightLow);
        } else {
            const bool top = active->positionFromOrigin() == m_capTopPosition;
            line.moveToPoint(top ? topLeft : bottomLeft);
            line.lineToPoint(top ? topRight : bottomRight);
        }
        foundation::sharpen(line);
        context->setStrokeColor(Color::redColor());
        context->setLineWidth(1);
        context->strokePath(line);
    }

    // Set only after the lines are stroked, so it does not fade them further; the scope undoes it
    // on return.
    context->setAlpha(active ? 1.0 : 0.5);
    if (m_scissorsMode & 1) {
        // The scissors sit at the lower ends, overhang included, and so 15 view points below the
        // canvas edge. The horizontal pair has them at the left ends.
        DLLooksmith::drawIconScissorsWithCenter(DLPointOnHalfPixel(leftLow), 270);
        DLLooksmith::drawIconScissorsWithCenter(DLPointOnHalfPixel(rightLow), 270);
    }
    if (m_scissorsMode & 2) {
        DLLooksmith::drawIconScissorsWithCenter(DLPointOnHalfPixel(topLeft), 0);
        DLLooksmith::drawIconScissorsWithCenter(DLPointOnHalfPixel(bottomLeft), 0);
    }
}

void DLCanvas::drawCustomLineMagnetsWithTransformer(const DLCanvasTransformer& transformer)
{
    Context* context = Context::current();
    if (!context || !areCustomLineMagnetsEnabled())
        return;
    const auto hovered = transformer.hoveredMagnet();
    const Point o = origin();
    for (const auto& guide : m_customLineMagnets) {
        if (!guide)
            continue;
        // Compared by identity, so of two guides at the same position only the one under the mouse
        // is emphasised and labelled.
        const bool isHovered = hovered && hovered.get() == guide.get();
        const DLLine viewLine = transformer.viewLineForModelLine(guide->line());
        DLPoint a, b;
        // A guide that misses the visible bounds is skipped before any graphics state is saved.
        if (!DLLineClippedToRect(viewLine, transformer.viewBounds(), &a, &b))
            continue;
        GStateScope state(*context);
        context->setStrokeColor(Color::redColor().colorWithAlphaComponent(isHovered ? 1.0 : 0.3));
        context->setLineWidth(1);
        strokeSegment(*context, DLPointAlignedForLineWidth(a, 1), DLPointAlignedForLineWidth(b, 1));
        if (!isHovered)
            continue;

        // Distances from the canvas's edges and from the origin.
        const DLLine line = guide->line();
        // A guide that is not vertical within 0.001 is measured as horizontal, by the y of its
        // start point.
        const bool vertical = std::abs(line.start.x - line.end.x) < 0.001;
        const double pos = vertical ? line.start.x : line.start.y;
        const double total = vertical ? width() : height();
        // On a canvas 400 wide with the origin at x 100, a guide at 150 gets the distances 150 and
        // 250 from the sides and 50 from the origin.
        const double rel = pos - (vertical ? o.x : o.y);
        const Color red = Color::redColor();
        const platform::TextLayout nearLabel = guideLabelLayout(foundation::prettyFloat1(pos), red);
        const platform::TextLayout farLabel = guideLabelLayout(foundation::prettyFloat1(total - pos), red);
        // On a flipped canvas y counts downwards from the origin, so the sign is turned: a guide
        // at model y 300 with the origin at 400 reads 100, not -100. Its own colour sets it apart
        // from the red edge distances.
        const platform::TextLayout originLabel = guideLabelLayout(
            foundation::prettyFloat1(!vertical && m_isFlipped ? -rel : rel), DLStyle::selectedGraphicOutlineColor());
        // The labels follow the mouse along the guide, at the point of the line nearest to it.
        const Point c = DLLineClosestPoint(transformer.viewPointForMouse(), viewLine);
        const platform::Size s1 = layoutSize(nearLabel), s2 = layoutSize(farLabel), s3 = layoutSize(originLabel);
        if (vertical) {
            // Each distance stands on the side it measures: the one from the left edge ends 5
            // points left of the guide, the other starts 5 points right of it.
            drawTextAt(*context, nearLabel, {c.x - s1.width - 5, c.y});
            drawTextAt(*context, farLabel, {c.x + 5, c.y});
            // With the origin on the left edge this label would only repeat the near distance, so
            // it is left out.
            if (std::abs(o.x) >= 0.001) {
                // A guide to the right of the origin has the label on its left, the side facing
                // the origin, right-aligned under the near distance; otherwise it goes under the
                // far one.
                if (rel > 0)
                    drawTextAt(*context, originLabel, {c.x - 5 - s3.width, c.y - 14});
                else
                    drawTextAt(*context, originLabel, {c.x + 5 + s2.width - s3.width, c.y - 14});
                // At the origin itself the branch above has drawn the right-hand label, and this
                // adds the left-hand one.
                if (rel == 0)
                    drawTextAt(*context, originLabel, {c.x - 5 - s3.width, c.y - 14});
            }
        } else {
            drawTextAt(*context, farLabel, {c.x, c.y + 5});
            // Right-aligned with the far label above the line. Both use the same font, so the far
            // label's height serves for this one.
            drawTextAt(*context, nearLabel, {c.x + s2.width - s1.width, c.y - s2.height - 5});
            // With the origin in the lower-left or upper-left corner the label would repeat one of
            // the edge distances, apart from its sign.
            const bool atCorner = (std::abs(o.x) < 0.001 && std::abs(o.y) < 0.001) ||
                                  (std::abs(o.x) < 0.001 && std::abs(o.y - height()) < 0.001);
            if (!atCorner) {
                // With labels 14 high and the line at y 200, the edge distances fill 205 to 219
                // and 181 to 195. The origin label goes beyond them, at 167 when the guide is
                // above the origin and at 219 otherwise.
                const double y = rel > 0 ? c.y - 5 - s1.height - s3.height : c.y + 5 + s2.height + s1.height - s3.height;
                // Right-aligned with the distance labels on the origin's side.
                const double x = (c.x + rel > 0 ? c.x + s2.width : c.x + s1.width) - s3.width;
                drawTextAt(*context, originLabel, {x, y});
                // At the origin the label is shown below the line as well.
                if (std::abs(rel) < 0.001)
                    drawTextAt(*context, originLabel, {x, c.y - s2.height - 5 - s1.height});
            }
        }
    }
}

// Shades the gutters, not the columns or rows, and strokes the icon guides over them.
void DLCanvas::drawLayoutMagnetWithTransformer(const DLCanvasTransformer& transformer)
{
    Context* context = Context::current();
    if (!context)
        return;
    const bool columns = isColumnsLayoutMagnetEnabled();
    const bool rows = isRowsLayoutMagnetEnabled();
    const bool watch = isWatchIconMagnetEnabled();
    const bool icon = isIconMagnetEnabled();
    if (!columns && !rows && !watch && !icon)
        return;
    const double w = width();
    const double h = height();
    const Point o = origin();
    const Color faint = Color::grayColor().colorWithAlphaComponent(0.03);
    const Color emphasised = Color::grayColor().colorWithAlphaComponent(0.1);
    auto fill = [&](const Rect& r, const Color& color) {
        context->setFillColor(color);
        context->fillRect(transformer.viewRectForModelRect(r));
    };

    GStateScope state(*context);
    const Rect r = transformer.viewRectForModelRect(Rect(0, 0, w, h));
    // Leaves the first view point at the left and bottom free: (10, 10, 100, 100) becomes (11, 11,
    // 99, 99), with the right and top edges unmoved. The walks below rely on this clip to cut what
    // they draw past the canvas.
    context->clipToRect(Rect(r.origin.x + 1, r.origin.y + 1, r.size.width - 1, r.size.height - 1));

    // The setters keep sizes between 1 and 500; a damaged document may not:
    // a period that is not a number or too small to move draws nothing.
    auto walkable = [](double cell, double gutter) {
        // The separate sign tests matter: a cell of 10 with a gutter of -2 has a usable period of
        // 8 but would give rectangles of negative width.
        const double period = cell + gutter;
        return std::isfinite(period) && period >= 1 && cell >= 0 && gutter >= 0;
    };
    const double cw = m_layoutMagnetColumnWidth, gw = m_layoutMagnetGutterWidth;
    if (columns && walkable(cw, gw)) {
        // The first gutter follows one whole column. With the origin at 20, columns of 60 and
        // gutters of 20 on a canvas 300 wide, the gutters start at 80, 160 and 240.
        double x = o.x + cw;
        int count = 0;
        do {
            // The stronger shade marks the quarter right of the origin in the direction y counts:
            // above it normally, below it on a flipped canvas.
            fill(Rect(x, o.y, gw, h - o.y), m_isFlipped ? faint : emphasised);
            fill(Rect(x, 0, gw, o.y), m_isFlipped ? emphasised : faint);
            x += cw + gw;
        } while (w > x && ++count < kMostGutters);
        // The second walk goes left from a gutter that ends at the origin: 0 in the example above,
        // then -80, which ends it. The body runs at least once, and the clip hides a gutter that
        // lies wholly outside.
        x = o.x - gw;
        count = 0;
        do {
            fill(Rect(x, 0, gw, h), faint);
            x -= cw + gw;
        } while (x > -gw && ++count < kMostGutters);
    }
    const double rh = m_layoutMagnetRowHeight, gh = m_layoutMagnetGutterHeight;
    if (rows && walkable(rh, gh)) {
        double y = o.y;
        int count = 0;
        do {
            // Rows run away from the origin, upwards or, when flipped, downwards. With the origin
            // at 100, rows of 40 and gutters of 10, the gutters above it start at 140 and 190, or
            // at 100 and 150 when flipped.
            const double gy = m_isFlipped ? y : y + rh;
            fill(Rect(o.x, gy, w - o.x, gh), m_isFlipped ? faint : emphasised);
            fill(Rect(0, gy, o.x, gh), faint);
            y += rh + gh;
        } while (h > y && ++count < kMostGutters);
        y = o.y;
        count = 0;
        do {
            // Below the origin the same sizes give a first gutter at 90, touching the origin, or
            // at 50 when flipped, which leaves the row from 60 to 100 free.
            const double gy = m_isFlipped ? y - (rh + gh) : y - gh;
            fill(Rect(o.x, gy, w, gh), m_isFlipped ? emphasised : faint);
            fill(Rect(0, gy, o.x, gh), faint);
            y -= rh + gh;
        } while (y > 0 && ++count < kMostGutters);
    }

    // The icon guides fill a square on the shorter side, from model (0, 0): on a canvas of 120 by
    // 100 they cover 100 by 100.
    const double m = std::min(w, h);
    // A guide's figures arrive as one path and are stroked once, so the translucent red does not
    // darken where lines cross.
    auto strokeGuide = [&](const BezierPath& modelPath) {
        BezierPath path = transformer.viewBezierPathForModelBezierPath(modelPath);
        foundation::sharpen(path);
        context->setStrokeColor(Color::redColor().colorWithAlphaComponent(0.2));
        context->setLineWidth(1);
        context->strokePath(path);
    };
    if (watch) {
        const double radius = m / 2;
        // Angle 0 is at the top and angles grow clockwise: with m 100, p(0) is (50, 100) and p(90)
        // is (100, 50).
        auto p = [&](double degrees) {
            const double a = degrees * M_PI / 180;
            return Point{radius + radius * std::sin(a), radius + radius * std::cos(a)};
        };
        BezierPath path;
        // Starting at 300 and passing through 0 to 300 in steps of 60 closes the hexagon.
        path.moveToPoint(p(300));
        for (int a = 0; a <= 300; a += 60)
            path.lineToPoint(p(a));
        // Six diameters, 30 degrees apart; going on to 180 would draw the first one again.
        for (int a = 0; a <= 150; a += 30) {
            path.moveToPoint(p(a));
            path.lineToPoint(p(a + 180));
        }
        path.moveToPoint({m, radius});
        // The same radii as in watchIconMagnetMagnets, so change both together or the drawing and
        // the snapping part. The last factor gives the circle that touches the hexagon's sides,
        // 43.3 for m 100. The circles start on the horizontal diameter, so a line joining two of
        // them would fall on one already drawn.
        for (double k : {1.0, 0.7, 0.6, 0.5, 0.2, std::sqrt(3.0) / 2})
            path.appendBezierPathWithArcWithCenter({radius, radius}, k * radius, 0, 360, false);
        strokeGuide(path);
    }
    if (icon) {
        BezierPath path;
        // Sixteenths of the side, as in iconMagnetMagnets: for m 160 the lines lie at 0, 10, 50,
        // 80, 110, 150 and 160 in both directions.
        for (double v : {0, 1, 5, 8, 11, 15, 16}) {
            const double d = v * m / 16;
            path.moveToPoint({0, d});
            path.lineToPoint({m, d});
            path.moveToPoint({d, 0});
            path.lineToPoint({d, m});
        }
        path.moveToPoint({5 * m / 16, m / 2});
        // For m 160 the radii are 30, 42.4 and 70: the first circle touches the lines at 50 and
        // 110, the second passes through the corners of the square they form, and the third
        // touches the lines at 10 and 150.
        for (double radius : {3 * m / 16, 3 * std::sqrt(2.0) * m / 16, 7 * m / 16})
            path.appendBezierPathWithArcWithCenter({m / 2, m / 2}, radius, 0, 360, false);
        path.moveToPoint({0, 0});
        path.lineToPoint({m, m});
        path.moveToPoint({0, m});
        path.lineToPoint({m, 0});
        // The corner radius is 34.3 for m 160. This outline is only drawn: iconMagnetMagnets
        // offers no snap target for it.
        foundation::addIosRoundedRect(path, Rect(0, 0, m, m), 3.43 * m / 16, true, true, true, true);
        strokeGuide(path);
    }
}
