/*
 * Builds the vector shapes that toolbar icons share and paints them with a small set of gradients,
 * shadows and rims. A DLToolbarFinishes derives its gradients, shadows and outline colour once, in
 * its constructor, and its methods only read them, so one object can finish many paths. The free
 * functions return paths in a space where y grows upwards, and callers hand these to the finishes
 * or to the plain stroke and fill helpers. Painting goes to the current context; the solid fills
 * and strokes do nothing without one and restore the graphics state they change.
 */
#include "artwork/DLLooksmithToolbarFinishes.h"

#include <cmath>
#include <utility>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Shadow;

// Only the item gradient, the flat colour and the outline follow the caller's colours; the silver
// gradient and both shadows do not depend on them. Shadow offsets are stored unscaled and m_scale
// is passed along at drawing time, so edgeShadow() and topHighlight() return nominal sizes.
DLToolbarFinishes::DLToolbarFinishes(const Color& item, const Color& secondary, double scale)
    : m_item(item),
      m_itemGradient(item, secondary),
      m_silverGradient(DLLooksmith::silverItem(), shadowed(DLLooksmith::silverItem(), 0.195)),
      m_edgeShadow(shadowOf(Color::blackColor(), 0, -1, 0)),
      m_topHighlight(shadowOf(Color::whiteColor().colorWithAlphaComponent(0.44), 0, -1, 1)),
      m_outlineColor(shadowed(item, 0.5)),
      m_scale(scale)
{
}

Color DLToolbarFinishes::highlighted(const Color& color, double level)
{
    return DLArtworkColor::highlighted(color, level);
}

Color DLToolbarFinishes::shadowed(const Color& color, double level)
{
    return DLArtworkColor::shadowed(color, level);
}

Shadow DLToolbarFinishes::shadowOf(const Color& color, double dx, double dy, double blur)
{
    return Shadow(color, platform::Size{dx, dy}, blur);
}

Shadow DLToolbarFinishes::softShadow()
{
    return shadowOf(Color::blackColor().colorWithAlphaComponent(0.49), 1, -1, 2);
}

Shadow DLToolbarFinishes::darkerSoftShadow()
{
    return shadowOf(Color::blackColor().colorWithAlphaComponent(0.53), 1, -1, 2);
}

void DLToolbarFinishes::fill(const BezierPath& path, const Gradient& gradient, double angle) const
{
    DLFillWithGradient(path, gradient, angle);
}

void DLToolbarFinishes::fillWithShadow(const BezierPath& path, const Gradient& gradient, const Shadow& shadow,
                                       double angle) const
{
    DLDrawWithOuterShadow(shadow, m_scale, [&] { DLFillWithGradient(path, gradient, angle); });
}

void DLToolbarFinishes::fillSolidWithShadow(const BezierPath& path, const Color& color, const Shadow& shadow) const
{
    Context* context = Context::current();
    if (!context)
        return;
    // Without the saved state the shadow would also fall from whatever the caller draws next.
    context->saveGState();
    DLSetArtworkShadow(*context, shadow, m_scale);
    context->setFillColor(color);
    context->fillPath(path);
    context->restoreGState();
}

void DLToolbarFinishes::strokeWithShadow(const BezierPath& path, const Color& color, double width,
                                         const Shadow& shadow) const
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    DLSetArtworkShadow(*context, shadow, m_scale);
    context->setStrokeColor(color);
    context->setLineWidth(width);
    context->strokePath(path);
    context->restoreGState();
}

void DLToolbarFinishes::highlight(const BezierPath& path) const
{
    DLDrawInnerShadow(path, m_topHighlight, m_scale);
}

// The order matters: the highlight is painted inside the path, so a fill drawn after it would
// cover it.
void DLToolbarFinishes::raised(const BezierPath& path, const Gradient& gradient, double angle) const
{
    fillWithShadow(path, gradient, m_edgeShadow, angle);
    highlight(path);
}

void DLToolbarFinishes::raisedSolid(const BezierPath& path, const Color& color) const
{
    fillSolidWithShadow(path, color, m_edgeShadow);
    highlight(path);
}

void DLToolbarFinishes::outline(const BezierPath& path) const
{
    DLToolbarStroke(path, m_outlineColor);
}

Color DLToolbarFinishes::greyOutlineColor()
{
    return Color::colorWithRed(0.504, 0.504, 0.504);
}

void DLToolbarFinishes::greyOutline(const BezierPath& path)
{
    DLToolbarStroke(path, greyOutlineColor());
}

// The outline comes last because its 1-point stroke is centred on the path: half a point lies
// inside and must cover the edge of the fill and highlight.
void DLToolbarFinishes::itemPart(const BezierPath& path, bool highlighted, double angle) const
{
    fill(path, m_itemGradient, angle);
    if (highlighted)
        highlight(path);
    outline(path);
}

void DLToolbarFinishes::silverPart(const BezierPath& path) const
{
    fill(path, m_silverGradient);
    highlight(path);
    greyOutline(path);
}

void DLDrawToolbarMenuMarker(double x, const Color& color)
{
    // For x = 27 the corners are (27, 4), (34, 4) and (30.5, 0), so a drawing needs 7 points of
    // width from x.
    DLToolbarFillSolid(DLClosedPolygon({{x, 4}, {x + 7, 4}, {x + 3.5, 0}}), color);
}

BezierPath DLToolbarRect(double x, double y, double w, double h)
{
    return BezierPath::bezierPathWithRect(platform::Rect(x, y, w, h));
}

BezierPath DLToolbarCutOut(const BezierPath& outline, std::initializer_list<BezierPath> holes)
{
    BezierPath path = outline;
    for (const BezierPath& hole : holes)
        path.appendBezierPath(hole);
    // A point inside one hole is enclosed twice, by the outline and the hole, and stays empty.
    // Holes must not overlap each other: a third enclosure would fill the shared area again.
    path.setWindingRule(platform::WindingRule::EvenOdd);
    return path;
}

BezierPath DLToolbarStarPath(Point centre, int points, double outer, double inner)
{
    BezierPath path;
    // With five points and an inner radius there are ten corners 36° apart, odd ones on the inner
    // radius; without one, five corners 72° apart.
    const int corners = inner > 0 ? points * 2 : points;
    for (int i = 0; i < corners; ++i) {
        const double radius = inner > 0 && i % 2 == 1 ? inner : outer;
        // Starting at a quarter turn puts corner 0 straight above the centre; later corners follow
        // counter-clockwise.
        const double angle = M_PI / 2 + 2 * M_PI * i / corners;
        const Point corner{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        if (i == 0)
            path.moveToPoint(corner);
        else
            path.lineToPoint(corner);
    }
    path.closePath();
    return path;
}

void DLToolbarStroke(const BezierPath& path, const Color& color, double width, platform::LineCapStyle cap)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setStrokeColor(color);
    context->setLineWidth(width);
    context->setLineCap(cap);
    context->strokePath(path);
    context->restoreGState();
}

void DLToolbarFillSolid(const BezierPath& path, const Color& color)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setFillColor(color);
    context->fillPath(path);
    context->restoreGState();
}

void DLToolbarInLayer(double alpha, const std::function<void()>& draw)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    // The alpha is set before the layer begins so that it applies to the finished group. Set on
    // single shapes instead, it would let overlapping ones show through each other.
    context->setAlpha(alpha);
    context->beginTransparencyLayer();
    draw();
    context->endTransparencyLayer();
    context->restoreGState();
}

BezierPath DLToolbarPlus(Point c, double half, double thick)
{
    // Twelve corners, counter-clockwise from the foot of the lower arm. Centre (16, 15), half 4
    // and thick 2 give t = 1: an upright over x 15–17, y 11–19, and a crossbar over x 12–20, y
    // 14–16.
    const double t = thick / 2;
    return DLClosedPolygon({{c.x - t, c.y - half},
                            {c.x + t, c.y - half},
                            {c.x + t, c.y - t},
                            {c.x + half, c.y - t},
                            {c.x + half, c.y + t},
                            {c.x + t, c.y + t},
                            {c.x + t, c.y + half},
                            {c.x - t, c.y + half},
                            {c.x - t, c.y + t},
                            {c.x - half, c.y + t},
                            {c.x - half, c.y - t},
                            {c.x - t, c.y - t}});
}

BezierPath DLToolbarFrameDots()
{
    BezierPath dots;
    for (int i = 0; i < 7; ++i) {
        const double along = 3 + 4 * i;
        dots.appendBezierPathWithRect(platform::Rect(along, 3, 2, 2));
        dots.appendBezierPathWithRect(platform::Rect(along, 27, 2, 2));
        // The rows at y 3 and 27 already hold the corner squares, so the columns skip the first
        // and last step: 14 squares in the rows and 10 in the columns.
        if (i > 0 && i < 6) {
            dots.appendBezierPathWithRect(platform::Rect(3, along, 2, 2));
            dots.appendBezierPathWithRect(platform::Rect(27, along, 2, 2));
        }
    }
    return dots;
}

BezierPath DLToolbarDiagonalArrow(Point centre, double tipOffset)
{
    // Drawn along x with its tips at ±6.5, then turned by 45° and scaled so
    // the tips land `tipOffset` from the centre on both axes.
    const double k = tipOffset / 6.5;
    BezierPath arrow;
    bool first = true;
    for (const Point& p : {Point{-6.5, 0}, Point{-3, 3}, Point{-3, 1}, Point{3, 1}, Point{3, 3}, Point{6.5, 0},
                           Point{3, -3}, Point{3, -1}, Point{-3, -1}, Point{-3, -3}}) {
        // (x − y, x + y) turns a point by 45° and stretches it by √2, which k takes into account.
        // With centre (16, 16) and tipOffset 5, the tip (6.5, 0) lands on (21, 21) and its
        // opposite on (11, 11).
        const Point turned{centre.x + k * (p.x - p.y), centre.y + k * (p.x + p.y)};
        if (first)
            arrow.moveToPoint(turned);
        else
            arrow.lineToPoint(turned);
        first = false;
    }
    arrow.closePath();
    return arrow;
}

namespace {

Point finishesPolar(Point centre, double radius, double degrees)
{
    const double angle = degrees * M_PI / 180;
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// A curved arrow running counter-clockwise around `centre` between two radii,
// its head past the end.
void appendCurvedArrow(BezierPath& path, Point centre, double inner, double outer, double start, double sweep)
{
    // The outline follows the outer arc forward, steps out 1.75 for the head, runs to a tip midway
    // between the radii and 28° past the end, then returns along the inner arc. The final `true`
    // makes that arc run clockwise; otherwise it would go the long way round.
    const double end = start + sweep;
    path.moveToPoint(finishesPolar(centre, outer, start));
    path.appendBezierPathWithArcWithCenter(centre, outer, start, end);
    path.lineToPoint(finishesPolar(centre, outer + 1.75, end));
    path.lineToPoint(finishesPolar(centre, (inner + outer) / 2, end + 28));
    path.lineToPoint(finishesPolar(centre, inner - 1.75, end));
    path.lineToPoint(finishesPolar(centre, inner, end));
    path.appendBezierPathWithArcWithCenter(centre, inner, end, start, true);
    path.closePath();
}

// Ring centres shared by the solid and the dissolved group box, so both place their handles alike.
constexpr Point kGroupBoxCorners[] = {{4.5, 4.5}, {27.5, 4.5}, {4.5, 27.5}, {27.5, 27.5}};

} // namespace

BezierPath DLToolbarChasingArrows(Point centre)
{
    BezierPath arrows;
    // The first arrow spans 90° to 160° with its tip at 188°; the next starts at 210°, leaving a
    // 22° gap.
    for (int i = 0; i < 3; ++i)
        appendCurvedArrow(arrows, centre, 5, 7.5, 90 + 120 * i, 70);
    return arrows;
}

BezierPath DLToolbarGroupBox()
{
    // The four sides run between the corner rings, so that the rings' holes
    // stay open under the non-zero rule.
    BezierPath box;
    // A ring about 4.5 reaches out to 7 and its hole to 5.5, so a side starting at 6.5 overlaps
    // the ring but stays out of the hole.
    box.appendBezierPathWithRect(platform::Rect(6.5, 4, 19, 1));
    box.appendBezierPathWithRect(platform::Rect(6.5, 27, 19, 1));
    box.appendBezierPathWithRect(platform::Rect(4, 6.5, 1, 19));
    box.appendBezierPathWithRect(platform::Rect(27, 6.5, 1, 19));
    for (const Point& c : kGroupBoxCorners) {
        // The small circle is reversed so that its winding cancels that of the large one, which
        // leaves the hole empty.
        box.appendBezierPathWithOvalInRect(platform::Rect(c.x - 2.5, c.y - 2.5, 5, 5));
        box.appendBezierPath(
            BezierPath::bezierPathWithOvalInRect(platform::Rect(c.x - 1, c.y - 1, 2, 2)).bezierPathByReversingPath());
    }
    // Even-odd would knock out the half point where sides and rings overlap.
    box.setWindingRule(platform::WindingRule::NonZero);
    return box;
}

void DLDrawToolbarDissolvedGroupBox(const Color& color)
{
    BezierPath sides;
    for (const auto& [from, to] : {std::pair<Point, Point>{{7, 27.5}, {25, 27.5}},
                                   {{7, 4.5}, {25, 4.5}},
                                   {{4.5, 7}, {4.5, 25}},
                                   {{27.5, 7}, {27.5, 25}}}) {
        sides.moveToPoint(from);
        sides.lineToPoint(to);
    }
    DLToolbarStroke(sides, color);
    BezierPath rings;
    // A radius of 1.75 stroked 1.5 wide reaches 2.5 from the centre, so the ring's outer edge
    // meets the side's end at 4.5 + 2.5 = 7.
    for (const Point& c : kGroupBoxCorners)
        rings.appendBezierPathWithOvalInRect(platform::Rect(c.x - 1.75, c.y - 1.75, 3.5, 3.5));
    DLToolbarStroke(rings, color, 1.5);
}

BezierPath DLToolbarSpeechBubble(Point centre, double radius, Point tail)
{
    BezierPath bubble;
    bubble.moveToPoint(finishesPolar(centre, radius, 250));
    // Running counter-clockwise from 250° to 215° covers 325° of the circle. The 35° left open at
    // the lower left is where the two edges of the tail meet the body.
    bubble.appendBezierPathWithArcWithCenter(centre, radius, 250, 215);
    bubble.lineToPoint(tail);
    bubble.closePath();
    return bubble;
}

BezierPath DLToolbarLetterA(double bottom, double top)
{
    // Drawn for y 4 to 28 and fitted between bottom and top.
    const double k = (top - bottom) / 24;
    // Only y is scaled, so the letter keeps its width at any height. For 4.5 to 27.5, k is 23/24
    // and y 14.5 becomes about 14.56.
    const auto at = [&](double x, double y) { return Point{x, bottom + (y - 4) * k}; };
    return DLToolbarCutOut(
        DLClosedPolygon({at(5, 4), at(10.5, 4), at(12.3, 9.5), at(20.7, 9.5), at(22.5, 4), at(28, 4), at(19.2, 28),
                         at(13.8, 28)}),
        {DLClosedPolygon({at(14.1, 14.5), at(18.9, 14.5), at(16.5, 21.8)})});
}
