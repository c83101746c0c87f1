// Command and tool glyphs: fixed drawings in the grey, blue and green glyph
// gradients with a hard one-point drop edge and a light bevel (the dark
// toolbar's finishes), or thin line drawings. The part joins them and the
// inspector and library pictures to the drawing table.

#include "artwork/DLLooksmithControlDrawing.h"
#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmithInspectorPictures.h"
#include "artwork/DLLooksmithParts.h"
#include "artwork/DLLooksmithToolbarFinishes.h"

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

using F = DLToolbarFinishes;

// ---- local paints, made on each call

Color glyphLineGrey()
{
    return F::highlighted(DLLooksmith::tbNormalColor(), 0.8);
}
Color glyphHighlightBlue()
{
    return Color::colorWithRed(0.422, 0.641, 0.85);
}
Color glyphLine(bool isHighlighted)
{
    return isHighlighted ? glyphHighlightBlue() : glyphLineGrey();
}
Color selectionBlue()
{
    return Color::colorWithRed(0.453, 0.773, 0.951);
}
Color frameBlue()
{
    return Color::colorWithRed(0.006, 0.589, 1);
}
Color leafGreen()
{
    return Color::colorWithRed(0.579, 0.856, 0.514);
}
Color pressedGreenBase()
{
    return Color::colorWithRed(0.159, 0.783, 0.254);
}
Color pressedGreenFirst()
{
    // Keeps the hue and saturation of the base and raises its brightness to 1. The base's
    // brightness is its largest component, 0.783, so the result is the base divided by that: about
    // (0.203, 1, 0.324).
    const Color base = pressedGreenBase();
    return Color::colorWithHue(base.hueComponent(), base.saturationComponent(), 1, base.alphaComponent());
}

Gradient blueGlyphGradient()
{
    const Color first = glyphHighlightBlue(), last = Color::colorWithRed(0.363, 0.558, 0.737);
    // The last colour is reached at 0.87 and holds from there to the end. The halfway blend at
    // 0.54 lies later than the even midpoint 0.435, which keeps the light blue going longer.
    return Gradient({first, first.blendedColorWithFraction(0.5, last).value_or(first), last}, {0, 0.54, 0.87});
}
Gradient greyGlyphGradient()
{
    return Gradient(DLLooksmith::colorGrT(), F::shadowed(DLLooksmith::tbNormalColor(), 0.1));
}
Gradient paleGreyGlyphGradient()
{
    // Differs from greyGlyphGradient in the shadow level of its last colour alone, 0 in place of
    // 0.1, so the lower end is less dark.
    return Gradient(DLLooksmith::colorGrT(), F::shadowed(DLLooksmith::tbNormalColor(), 0));
}
Gradient lightGreenGlyphGradient()
{
    return Gradient(F::highlighted(leafGreen(), 0.3), F::shadowed(leafGreen(), 0.2));
}
Gradient pressedGreenGlyphGradient()
{
    const Color first = pressedGreenFirst(), last = pressedGreenBase();
    // Half of the change from bright to base green happens in the first quarter, and the other
    // half is spread over the remaining three quarters.
    return Gradient({first, first.blendedColorWithFraction(0.5, last).value_or(first), last}, {0, 0.25, 1});
}
// The tool rule: pressed green when pressed, light green when not.
Gradient toolGradient(bool isPressed)
{
    return isPressed ? pressedGreenGlyphGradient() : lightGreenGlyphGradient();
}

Shadow liftedShadow()
{
    // Offset to the right as well as down, and soft, so a piece seems to float over what was
    // painted before it. It works as a sign of stacking only if the lower piece is painted first.
    return F::shadowOf(Color::blackColor().colorWithAlphaComponent(0.49), 1, -1, 2);
}

// A glyph's drawing in a saved state with the glyph drop shadow and bevel
// (the toolbar's edge shadow and top highlight).
template <typename Body>
void glyph(Body body)
{
    // The `F` handed to the body supplies the edge shadow, the raised fill and the highlight. Thin
    // line glyphs leave it unnamed and stroke directly.
    DLDrawToolbarFixed(glyphHighlightBlue(), glyphHighlightBlue(), body);
}

// ---- paths

BezierPath rectPath(double x, double y, double w, double h)
{
    return BezierPath::bezierPathWithRect(Rect(x, y, w, h));
}
BezierPath ovalPath(double x, double y, double w, double h)
{
    return BezierPath::bezierPathWithOvalInRect(Rect(x, y, w, h));
}
BezierPath circlePath(Point centre, double radius)
{
    return ovalPath(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
}
BezierPath roundedPath(double x, double y, double w, double h, double radius)
{
    return BezierPath::bezierPathWithRoundedRect(Rect(x, y, w, h), radius, radius);
}
// A shadowed group: the pieces share one drop shadow that follows their
// joint outline, each with its own bevel.
void shadowedGroup(const F& f, std::initializer_list<std::pair<BezierPath, const Gradient*>> pieces)
{
    // Pieces are filled and bevelled without a shadow of their own; the shadow comes from the
    // group around them, so none falls from one piece onto the next. The bevel follows the fill
    // because the fill would cover it. The pairs hold pointers to gradients, so the caller's
    // gradients must live until this returns.
    DLDrawWithOuterShadow(f.edgeShadow(), 1, [&] {
        for (const auto& piece : pieces) {
            f.fill(piece.first, *piece.second);
            f.highlight(piece.first);
        }
    });
}

// ---- shared figures

// The intersection glyph's pieces: the two squares less their overlap, and
// the overlap, with 2-point gaps.
BezierPath intersectionUpper()
{
    // The upper square spans x 4 to 20 and y 13 to 29, the lower one x 13 to 29 and y 4 to 20, and
    // they overlap in the 7 by 7 square at (13, 13). This piece stops at x 11 and y 22, 2 points
    // clear of that overlap. intersectionLower is the same shape mirrored in the diagonal.
    return DLClosedPolygon({{4, 13}, {11, 13}, {11, 22}, {20, 22}, {20, 29}, {4, 29}});
}
BezierPath intersectionLower()
{
    return DLClosedPolygon({{13, 4}, {29, 4}, {29, 20}, {22, 20}, {22, 11}, {13, 11}});
}
BezierPath intersectionMiddle()
{
    return rectPath(13, 13, 7, 7);
}

// A triangle 3 deep on a 6-point base, its tip at `tip`, pointing along
// (dx, dy) (a unit axis direction).
BezierPath smallTriangle(Point tip, double dx, double dy)
{
    // Steps back 3 from the tip to the middle of the base, then 3 to each side at right angles.
    // Tip (20, 16.5) with direction (-1, 0) gives the base middle (23, 16.5) and corners (23,
    // 13.5) and (23, 19.5), an arrow pointing left. The direction has to be of length 1: with
    // length 2 the triangle would double in size.
    const Point base{tip.x - 3 * dx, tip.y - 3 * dy};
    return DLClosedPolygon({tip, {base.x - 3 * dy, base.y + 3 * dx}, {base.x + 3 * dy, base.y - 3 * dx}});
}

// The contract and expand triangles: grey, under the drop shadow, no bevel;
// the gradient runs top to bottom across horizontal arrows and left to
// right across vertical ones.
void smallTriangles(const F& f, std::initializer_list<std::pair<Point, Point>> tipsAndDirections)
{
    const Gradient grey = greyGlyphGradient();
    for (const auto& [tip, direction] : tipsAndDirections) {
        // The exact comparison with 0 works because the directions are passed as literal 0, 1 and
        // -1.
        const double angle = direction.y == 0 ? -90 : 0;
        f.fillWithShadow(smallTriangle(tip, direction.x, direction.y), grey, f.edgeShadow(), angle);
    }
}

// The window outline of the panel toggles with its hole.
void panelToggle(const Rect& hole, const Color& itemColor, const Color& secondaryItemColor, bool isPressed)
{
    glyph([&](const F& f) {
        // The window covers x 1 to 24 and y 1 to 19, so the hole decides how thick each side of
        // the frame is. The hole has to stay within those bounds to leave a closed frame.
        const BezierPath window = DLToolbarCutOut(rectPath(1, 1, 23, 18), {BezierPath::bezierPathWithRect(hole)});
        // The two colours passed in matter only when pressed; otherwise the frame takes the grey
        // gradient. At 90 degrees the gradient runs upwards, so the first colour lies at the
        // bottom.
        const Gradient body = isPressed ? Gradient(itemColor, secondaryItemColor) : greyGlyphGradient();
        f.raised(window, body, 90);
    });
}

// The send-to-back and bring-to-front pieces, each raised with the lifted
// shadow inside the group's drop shadow.
void arrangementOrder(bool blueFirst)
{
    glyph([&](const F& f) {
        const Color blue = frameBlue(), deep = Color::colorWithRed(0.007, 0.491, 0.842);
        // The deep blue comes in over the last tenth, from 0.9 to 1, which leaves a darker band
        // along the lower edge of the square.
        const Gradient blueGradient({blue, blue.blendedColorWithFraction(0.5, deep).value_or(blue), deep},
                                    {0, 0.9, 1});
        const Gradient pale = paleGreyGlyphGradient();
        const auto piece = [&](const BezierPath& path, const Gradient& gradient) {
            // Each piece casts the lifted shadow on what lies below it, and the outer shadow then
            // follows the joint outline of the three.
            f.fillWithShadow(path, gradient, liftedShadow());
            f.highlight(path);
        };
        const BezierPath square = rectPath(7, 7, 18, 18);
        DLDrawWithOuterShadow(f.edgeShadow(), 1, [&] {
            // The stacking is purely a matter of painting order. The blue square, 7 to 25 each
            // way, overlaps each pale one in a 5 by 5 corner, such as x 7 to 12 and y 20 to 25.
            // Painted first, it loses those corners and lies at the back; painted last, it covers
            // them and lies in front.
            if (blueFirst)
                piece(square, blueGradient);
            piece(roundedPath(3, 20, 9, 9, 1), pale);
            piece(roundedPath(20, 3, 9, 9, 1), pale);
            if (!blueFirst)
                piece(square, blueGradient);
        });
    });
}

// Three bars raised in the blue gradient, then the guide line in white.
void alignmentBars(std::initializer_list<Rect> bars, double angle, Point lineFrom, Point lineTo)
{
    glyph([&](const F& f) {
        const Gradient blue = blueGlyphGradient();
        for (const Rect& bar : bars)
            f.raised(BezierPath::bezierPathWithRect(bar), blue, angle);
        // The guide line comes last so that it stays visible where it crosses a bar.
        DLToolbarStroke(DLLinePath(lineFrom, lineTo), DLLooksmith::whiteItem());
    });
}

// Three chasing arrows along the sides of a triangle about (16, 16.5).
BezierPath chasingArrows()
{
    BezierPath arrows;
    const Point centre{16, 16.5};
    const double radius = 7.5;
    for (int i = 0; i < 3; ++i) {
        // The corners lie 120 degrees apart, counterclockwise from the top: (16, 24), about (9.5,
        // 12.75) and about (22.5, 12.75). Each arrow runs from one corner to the next, so the
        // three chase each other counterclockwise.
        const double a0 = M_PI / 2 + 2 * M_PI * i / 3, a1 = a0 + 2 * M_PI / 3;
        const Point from{centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)};
        const Point to{centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)};
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
        // Along the side: a gap, the shaft (2 thick), the head (5 wide, 3.5 long).
        const auto at = [&](double along, double across) {
            // Turns side coordinates into points: `along` is the distance from the starting corner
            // and `across` the distance to the left of the direction of travel, using the unit
            // vector (ux, uy) and its perpendicular (-uy, ux).
            return Point{from.x + ux * along - uy * across, from.y + uy * along + ux * across};
        };
        // A side is 7.5 times the root of 3, about 12.99. The shaft therefore runs from 2 to about
        // 7.99 and the head from there to about 11.49. That leaves 2 free at the start and 1.5 at
        // the end, which keeps the arrows apart at the corners. A much smaller radius would let
        // the head run back over the shaft's start.
        const double start = 2, headStart = length - 5, tip = length - 1.5;
        arrows.appendBezierPath(DLClosedPolygon({at(start, -1), at(headStart, -1), at(headStart, -2.5), at(tip, 0),
                                                 at(headStart, 2.5), at(headStart, 1), at(start, 1)}));
    }
    return arrows;
}

} // namespace

// ---- editing commands

void DLLooksmith::drawIconGroupWithIsHighlighted(bool isHighlighted)
{
    glyph([&](const F&) {
        const Color line = glyphLine(isHighlighted);
        // The lower square without the corner that the upper one hides, x 13.5 to 18.5 and y 14.5
        // to 19.5. Leaving it out of the path gives the look of overlap without any fill, so the
        // toolbar shows through both squares.
        DLToolbarStroke(DLClosedPolygon({{13.5, 9.5}, {23.5, 9.5}, {23.5, 19.5}, {18.5, 19.5}, {18.5, 14.5},
                                         {13.5, 14.5}}),
                        line);
        DLToolbarStroke(rectPath(8.5, 14.5, 10, 10), line);
        const Color selection = selectionBlue();
        for (const Point corner : {Point{3.5, 27.5}, Point{26.5, 27.5}, Point{26.5, 4.5}, Point{3.5, 4.5}})
            DLToolbarStroke(rectPath(corner.x, corner.y, 2, 2), selection);
        // The lines run between the handles and stop at 27 and 6, at the inner edge of a handle's
        // outline, so the middle of each handle stays open. They share one path and are stroked in
        // a single pass.
        BezierPath lines = DLLinePath({6, 28.5}, {27, 28.5});
        lines.appendBezierPath(DLLinePath({6, 5.5}, {27, 5.5}));
        lines.appendBezierPath(DLLinePath({4.5, 27}, {4.5, 6}));
        lines.appendBezierPath(DLLinePath({27.5, 27}, {27.5, 6}));
        DLToolbarStroke(lines, selection);
    });
}

void DLLooksmith::drawIconUngroup()
{
    glyph([](const F&) {
        const Color selection = selectionBlue();
        // Four handles belong to the upper frame and three to the lower one. The lower frame's
        // fourth, centred on (14.5, 18.5), would fall inside the upper frame and is left out.
        for (const Point corner : {Point{7.5, 23.5}, Point{17.5, 13.5}, Point{17.5, 23.5}, Point{23.5, 17.5},
                                   Point{7.5, 13.5}, Point{13.5, 7.5}, Point{23.5, 7.5}}) {
            const BezierPath handle = rectPath(corner.x, corner.y, 2, 2);
            // The toolbar colour fills each handle before it is outlined, so a handle reads as
            // solid and not as a hole.
            DLToolbarFillSolid(handle, toolbarGradientColor());
            DLToolbarStroke(handle, selection);
        }
        // The upper frame whole; of the lower one what lies outside it.
        BezierPath lines;
        const std::pair<Point, Point> pieces[] = {
            {{9.5, 24.5}, {17.5, 24.5}}, {{9.5, 14.5}, {17.5, 14.5}},  {{8.5, 15.5}, {8.5, 23.5}},
            {{18.5, 15.5}, {18.5, 23.5}}, {{18.5, 18.5}, {23.5, 18.5}}, {{14.5, 9.5}, {14.5, 14.5}},
            {{15.5, 8.5}, {23.5, 8.5}},  {{24.5, 9.5}, {24.5, 17.5}},
        };
        for (const auto& [a, b] : pieces)
            lines.appendBezierPath(DLLinePath(a, b));
        DLToolbarStroke(lines, selection);
    });
}

void DLLooksmith::drawIconUnionWithIsHighlighted(bool)
{
    glyph([](const F& f) {
        // The joint outline of two 17-point squares, one from (4, 12) and one from (12, 4). Being
        // a single path, it shows no seam where they overlap.
        f.raised(DLClosedPolygon({{4, 12}, {12, 12}, {12, 4}, {29, 4}, {29, 21}, {21, 21}, {21, 29}, {4, 29}}),
                 blueGlyphGradient());
    });
}

void DLLooksmith::drawIconIntersectionWithIsHighlighted(bool)
{
    glyph([](const F& f) {
        const Gradient grey = greyGlyphGradient(), blue = blueGlyphGradient();
        shadowedGroup(f, {{intersectionUpper(), &grey}, {intersectionMiddle(), &blue}, {intersectionLower(), &grey}});
    });
}

void DLLooksmith::drawIconDifferenceWithIsHighlighted(bool)
{
    glyph([](const F& f) {
        f.raised(rectPath(14, 4, 15, 15), greyGlyphGradient());
        // The blue square from (4, 13) to (20, 29) loses everything right of x 12 and below y 21.
        // The grey square starts at x 14 and ends at y 19, so a gap of 2 points separates the two
        // and neither shadow order nor overlap matters to their shapes.
        f.raised(DLClosedPolygon({{4, 13}, {12, 13}, {12, 21}, {20, 21}, {20, 29}, {4, 29}}), blueGlyphGradient());
    });
}

void DLLooksmith::drawIconContract()
{
    glyph([](const F& f) {
        // The four tips point inwards and stop 3.5 points from the centre (16.5, 16.5).
        smallTriangles(f, {{{20, 16.5}, {-1, 0}}, {{13, 16.5}, {1, 0}}, {{16.5, 13}, {0, 1}}, {{16.5, 20}, {0, -1}}});
    });
}

void DLLooksmith::drawIconExpandWithIsHighlighted(bool isHighlighted)
{
    glyph([&](const F& f) {
        DLToolbarStroke(rectPath(8.5, 8.5, 16, 16), glyphLine(isHighlighted));
        // The tips point outwards, 12.5 from the centre (16.5, 16.5). Their bases, at 7 and 26,
        // stay 1 point clear of the square's outline, which covers 8 to 25 from edge to edge.
        smallTriangles(f, {{{4, 16.5}, {-1, 0}}, {{29, 16.5}, {1, 0}}, {{16.5, 29}, {0, 1}}, {{16.5, 4}, {0, -1}}});
    });
}

void DLLooksmith::drawIconFlipHorizontalWithIsHighlighted(bool isHighlighted)
{
    glyph([&](const F& f) {
        const Gradient blue = blueGlyphGradient();
        // The two triangles mirror each other about x 16.5, with tips at 14.5 and 18.5, so each
        // tip keeps 1.5 points from the edge of the 1-point line between them. The vertical flip
        // is the same figure turned onto y 16.5.
        f.raised(DLClosedPolygon({{7, 9}, {14.5, 16.5}, {7, 24}}), blue);
        DLToolbarStroke(DLLinePath({16.5, 27}, {16.5, 6}), glyphLine(isHighlighted));
        f.raised(DLClosedPolygon({{26, 9}, {26, 24}, {18.5, 16.5}}), blue);
    });
}

void DLLooksmith::drawIconFlipVerticalWithIsHighlighted(bool isHighlighted)
{
    glyph([&](const F& f) {
        const Gradient blue = blueGlyphGradient();
        f.raised(DLClosedPolygon({{9, 7}, {24, 7}, {16.5, 14.5}}), blue);
        DLToolbarStroke(DLLinePath({6, 16.5}, {27, 16.5}), glyphLine(isHighlighted));
        f.raised(DLClosedPolygon({{9, 26}, {16.5, 18.5}, {24, 26}}), blue);
    });
}

void DLLooksmith::drawIconBackWithIsHighlighted(bool)
{
    arrangementOrder(true);
}

void DLLooksmith::drawIconFrontWithIsHighlighted(bool)
{
    arrangementOrder(false);
}

void DLLooksmith::drawIconBooleanWithIsHighlighted(bool)
{
    glyph([](const F& f) {
        const Gradient grey = greyGlyphGradient(), blue = blueGlyphGradient();
        // Unlike the intersection glyph, the outer pieces run on to the far corners, the first
        // along the top to x 29 and the second along the bottom from x 4. Together with the middle
        // they fill the square from 4 to 29, parted by the 2-point gaps.
        shadowedGroup(f, {{DLClosedPolygon({{4, 13}, {11, 13}, {11, 22}, {29, 22}, {29, 29}, {4, 29}}), &grey},
                          {rectPath(13, 13, 7, 7), &blue},
                          {DLClosedPolygon({{4, 4}, {29, 4}, {29, 20}, {22, 20}, {22, 11}, {4, 11}}), &grey}});
    });
}

void DLLooksmith::drawIconBoolean2()
{
    glyph([](const F& f) {
        const Gradient grey = greyGlyphGradient();
        shadowedGroup(f, {{intersectionUpper(), &grey}, {intersectionMiddle(), &grey}, {intersectionLower(), &grey}});
    });
}

void DLLooksmith::drawIconRectangle2WithIsHighlighted(bool)
{
    glyph([](const F& f) {
        DLToolbarStroke(rectPath(5.5, 5.5, 21, 20), Color::whiteColor());
        // The triangle takes the upper left half along the diagonal and is painted over the white
        // outline, so the outline stays visible mainly at the right and the bottom.
        const BezierPath half = DLClosedPolygon({{27, 27}, {5.17, 5.17}, {5, 27}});
        f.fill(half, blueGlyphGradient());
        f.highlight(half);
        const Color dot = Color::colorWithRed(0.085, 0.76, 1);
        // The dots come last to cover the ends of the diagonal. They are centred on (26.5, 26.5),
        // (5.5, 5.5) and (26.5, 5.5); the top left corner gets none.
        for (const Point corner : {Point{24, 24}, Point{3, 3}, Point{24, 3}})
            DLToolbarFillSolid(ovalPath(corner.x, corner.y, 5, 5), dot);
    });
}

void DLLooksmith::drawIconVAlignWithIsHighlighted(bool)
{
    // The bars span x 3 to 28 together, with the line at their middle, 15.5. The line covers 15 to
    // 16, and the short bars end at 13 and begin at 18, 2 points clear on either side, so it
    // crosses the long bar alone.
    alignmentBars({Rect(18, 21, 10, 5), Rect(3, 5, 10, 5), Rect(3, 13, 25, 5)}, -90, {15.5, 28}, {15.5, 3});
}

void DLLooksmith::drawIconHAlignWithIsHighlighted(bool)
{
    alignmentBars({Rect(5, 18, 5, 10), Rect(21, 3, 5, 10), Rect(13, 3, 5, 25)}, 0, {3, 15.5}, {28, 15.5});
}

void DLLooksmith::drawIconAlignWithIsHighlighted(bool)
{
    // Here the bars share their left edge at x 6 and differ in length. The line covers x 3 to 4, 2
    // points to their left, and crosses none of them.
    alignmentBars({Rect(6, 21, 10, 5), Rect(6, 5, 7, 5), Rect(6, 13, 22, 5)}, -90, {3.5, 28}, {3.5, 3});
}

void DLLooksmith::drawIconShareWithIsHighlighted(bool isHighlighted)
{
    glyph([&](const F&) {
        const Color line = glyphLine(isHighlighted);
        BezierPath tray;
        // The tray is an open path that starts and ends at the top, at x 13.5 and 19.5, leaving a
        // 6-point opening around the arrow's stem at 16.5. Closing the path would draw a line
        // across the stem.
        tray.moveToPoint({13.5, 21.5});
        for (const Point p : {Point{8.5, 21.5}, Point{8.5, 7.5}, Point{24.5, 7.5}, Point{24.5, 21.5}, Point{19.5, 21.5}})
            tray.lineToPoint(p);
        DLToolbarStroke(tray, line, 1, platform::LineCapStyle::Square);
        DLToolbarStroke(DLLinePath({16.5, 14.5}, {16.5, 27.5}), Color::whiteColor(), 1, platform::LineCapStyle::Square);
        // The head is stroked after the white stem, so its peak at (16.5, 28.5) lies over the
        // stem's upper end.
        BezierPath head;
        head.moveToPoint({12.5, 24.5});
        head.lineToPoint({16.5, 28.5});
        head.lineToPoint({20.5, 24.5});
        DLToolbarStroke(head, line, 1, platform::LineCapStyle::Square);
    });
}

// ---- panel toggles, live preview, feedback, new canvas

void DLLooksmith::drawBottomViewWithItemColor(const Color& itemColor, const Color& secondaryItemColor, bool isPressed)
{
    // The hole leaves 2 points of frame at the left, right and bottom and 6 at the top.
    panelToggle(Rect(3, 3, 19, 10), itemColor, secondaryItemColor, isPressed);
}

void DLLooksmith::drawLeftViewWithItemColor(const Color& itemColor, const Color& secondaryItemColor, bool isPressed)
{
    // The hole leaves 6 points of frame at the left and 2 on the other sides.
    panelToggle(Rect(7, 3, 15, 14), itemColor, secondaryItemColor, isPressed);
}

void DLLooksmith::drawIconFlickstageWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        const BezierPath body = roundedPath(14, 3, 16, 26, 2);
        f.fillWithShadow(body, greyGlyphGradient(),
                         F::shadowOf(Color::blackColor().colorWithAlphaComponent(0.69), 0, -1, 2));
        f.highlight(body);
        const Color off = displayColorOff();
        f.fill(rectPath(15, 7, 14, 18), Gradient(F::highlighted(off, 0.3), off));
        DLToolbarFillSolid(ovalPath(21, 4, 2, 2), Color::colorWithRed(0.353, 0.353, 0.353));
        // The signal: rings and dot clipped to the wedge towards the phone.
        const Color signal = isPressed ? connectedColor() : disconnectedColor();
        Context* context = Context::current();
        context->saveGState();
        context->beginTransparencyLayer();
        // The wedge opens from its point at (2.5, 16), the centre of the rings, towards x 16, so
        // full circles come out as arcs and the dot as a small sector. The clip is set after the
        // layer begins and also trims the shadows; the restore below removes it.
        context->clipToPath(DLClosedPolygon({{16, 29}, {16, 2}, {2.5, 16}}));
        const Point centre{2.5, 16};
        // With a 2-point stroke the rings cover radii 7 to 9 and 3.5 to 5.5, and the dot ends at
        // 2, so the gaps between them are 1.5 each. The outer ring reaches x 11.5, short of the
        // phone's edge at 14.
        f.strokeWithShadow(circlePath(centre, 8), signal, 2, f.edgeShadow());
        f.strokeWithShadow(circlePath(centre, 4.5), signal, 2, f.edgeShadow());
        f.fillSolidWithShadow(circlePath(centre, 2), signal, f.edgeShadow());
        context->endTransparencyLayer();
        context->restoreGState();
    });
}

void DLLooksmith::drawIconFeedbackWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        // Bubble and tail wind the same way; the mark's pieces the other.
        BezierPath bubble = circlePath({16, 16}, 12);
        bubble.appendBezierPath(DLClosedPolygon({{6, 3}, {12.5, 5}, {7.5, 8.5}}));
        bubble.appendBezierPath(DLClosedPolygon({{14.5, 23.5}, {17.5, 23.5}, {16.6, 12.9}, {15.4, 12.9}}));
        // The reversal makes the dot wind against the bubble, so it cuts a hole. The bar above it
        // is already listed in the opposite order and must keep that order.
        bubble.appendBezierPath(circlePath({16, 10}, 1.5).bezierPathByReversingPath());
        // Under the non-zero rule the overlap of bubble and tail counts 2 and stays filled, while
        // the mark's pieces count 1 - 1 = 0 and become holes. Under the even-odd rule the overlap
        // would count as a hole too.
        bubble.setWindingRule(platform::WindingRule::NonZero);
        f.raised(bubble, isPressed ? lightGreenGlyphGradient() : greyGlyphGradient());
    });
}

void DLLooksmith::drawCreateCanvasWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        // A plus centred on (16, 15), with arms 2 thick that reach 4 points from the centre. As a
        // cut-out it lets the background show through the sheet.
        const BezierPath plus = DLClosedPolygon({{15, 19}, {17, 19}, {17, 16}, {20, 16}, {20, 14}, {17, 14},
                                                 {17, 11}, {15, 11}, {15, 14}, {12, 14}, {12, 16}, {15, 16}});
        const BezierPath sheet =
            DLToolbarCutOut(DLClosedPolygon({{1, 4}, {31, 4}, {31, 22}, {25, 28}, {1, 28}}), {plus});
        f.raised(sheet, isPressed ? pressedGreenGlyphGradient() : paleGreyGlyphGradient());
        // The flap is the sheet's missing corner folded over the slanted edge: (31, 28) mirrored
        // in the line from (31, 22) to (25, 28) lands on (25, 22). It must follow the sheet, since
        // its lifted shadow is meant to fall on it.
        const BezierPath corner = DLClosedPolygon({{25, 22}, {31, 22}, {25, 28}});
        f.fillSolidWithShadow(corner, glyphLineGrey(), liftedShadow());
        f.highlight(corner);
    });
}

// ---- drawing tools

void DLLooksmith::drawIconSymbolWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        // The arrows are holes and take the colour behind the glyph. They fit within the disc
        // because their corners lie at most 8 points from its centre, against a radius of 12.
        f.raised(DLToolbarCutOut(circlePath({16, 16}, 12), {chasingArrows()}),
                 isPressed ? pressedGreenGlyphGradient() : paleGreyGlyphGradient());
    });
}

void DLLooksmith::drawIconStarWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        // The outer points (16.5, 28), (29.1, 18.84), (24.29, 4.03), (8.71, 4.03), (3.9, 18.84).
        f.raised(DLToolbarStarPath({16.5, 14.75}, 5, 13.25, 5.3), toolGradient(isPressed));
    });
}

void DLLooksmith::drawIconFrame()
{
    glyph([](const F&) {
        BezierPath dots;
        for (int i = 0; i < 7; ++i) {
            // Steps through 3, 7, 11, 15, 19, 23 and 27, which puts seven dots on each side.
            const double p = 3 + 4 * i;
            dots.appendBezierPath(rectPath(p, 3, 2, 2));
            dots.appendBezierPath(rectPath(p, 27, 2, 2));
            // The top and bottom rows already include the corners, so the side columns skip the
            // first and last step and no corner is added to the path twice. That makes 14 + 10 =
            // 24 dots.
            if (i > 0 && i < 6) {
                dots.appendBezierPath(rectPath(3, p, 2, 2));
                dots.appendBezierPath(rectPath(27, p, 2, 2));
            }
        }
        DLToolbarFillSolid(dots, frameBlue());
        // Filled without drop shadow or bevel, so this sheet stays flat, unlike the raised tool
        // glyphs. It spans 9 to 23 and shares its centre, (16, 16), with the ring of dots.
        DLFillWithGradient(roundedPath(9, 9, 14, 14, 2), paleGreyGlyphGradient(), -90);
    });
}

void DLLooksmith::drawIconTextWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        // The outline runs up both legs to the peak at (15.5, 29), and the triangular hole leaves
        // the crossbar between y 9 and 12.5.
        const BezierPath letter = DLToolbarCutOut(
            DLClosedPolygon({{4, 4}, {9.23, 4}, {11.32, 9}, {19.68, 9}, {21.77, 4}, {27, 4}, {15.5, 29}}),
            {DLClosedPolygon({{15.5, 19}, {12.77, 12.5}, {18.09, 12.5}})});
        f.fillWithShadow(letter, toolGradient(isPressed),
                         F::shadowOf(Color::blackColor().colorWithAlphaComponent(0.6), 0, -1, 2));
        // Used in place of the usual highlight: a white inner shadow with no blur, moved down by
        // 1, leaves a light one-point edge inside the upper contours.
        DLDrawInnerShadow(letter, F::shadowOf(Color::whiteColor().colorWithAlphaComponent(0.45), 0, -1, 0));
    });
}

void DLLooksmith::drawIconPolygonWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        // These are the outer points of the star glyph moved 0.25 to the left, for example (29.1,
        // 18.84) to (28.85, 18.84). Both glyphs therefore sit at the same height in the toolbar;
        // if one is moved, check the other.
        f.raised(DLClosedPolygon({{16.25, 28}, {28.85, 18.84}, {24.04, 4.03}, {8.46, 4.03}, {3.65, 18.84}}),
                 toolGradient(isPressed));
    });
}

void DLLooksmith::drawIconRectangleWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) { f.raised(roundedPath(4, 4, 24, 24, 4), toolGradient(isPressed)); });
}

void DLLooksmith::drawIconOvalWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) { f.raised(ovalPath(4, 4, 24, 24), toolGradient(isPressed)); });
}

void DLLooksmith::drawIconShapesWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        // The plate is the rectangle tool's shape. Its four holes stand two by two, and each must
        // stay clear of the others and of the edge to keep its own outline.
        f.raised(DLToolbarCutOut(roundedPath(4, 4, 24, 24, 4),
                                 {rectPath(8, 18, 6, 6), DLToolbarStarPath({21, 20.6}, 5, 3.6, 1.5),
                                  DLClosedPolygon({{8, 8}, {14, 8}, {11, 14}}), circlePath({21, 11}, 3)}),
                 toolGradient(isPressed));
    });
}

void DLLooksmith::drawIconBezierWithIsPressed(bool isPressed)
{
    glyph([&](const F& f) {
        const BezierPath nib = DLToolbarCutOut(
            DLClosedPolygon({{15.77, 9.5}, {25.23, 9.5}, {27, 18.48}, {20.55, 28}, {14, 18.48}}),
            {circlePath({20.5, 14.5}, 1.5)});
        f.raised(nib, paleGreyGlyphGradient());
        // The curve starts at (18.5, 28.5) and ends at (5.5, 15.5); both ends lie beneath the
        // outlines of the handles painted last, which hide them.
        BezierPath curve;
        curve.moveToPoint({18.5, 28.5});
        curve.curveToPoint({5.5, 15.5}, {11, 31}, {4.5, 24});
        f.strokeWithShadow(curve, isPressed ? pressedGreenFirst() : F::highlighted(leafGreen(), 0.3), 1,
                           f.edgeShadow());
        f.raised(dlcontrols::roundedCornersRect(Rect(13, 3, 15, 6), 2, dlcontrols::TopLeft | dlcontrols::TopRight),
                 toolGradient(isPressed));
        // The slit starts under the upper handle and ends at y 15.5, inside the round hole that
        // reaches up to y 16, so no blunt end shows on the nib.
        DLToolbarStroke(DLLinePath({20.5, 26.5}, {20.5, 15.5}), F::shadowed(tbNormalColor(), 0.8));
        // The handles are 3.5 across, centred on (20.5, 28.5) and (5.5, 13.5). They come last so
        // that they cover the curve's ends, the nib's tip and the top of the slit.
        for (const Point corner : {Point{18.75, 26.75}, Point{3.75, 11.75}}) {
            const BezierPath handle = ovalPath(corner.x, corner.y, 3.5, 3.5);
            f.fillSolidWithShadow(handle, toolbarGradientColor3(), f.edgeShadow());
            DLToolbarStroke(handle, glyphLineGrey(), 1.5);
        }
    });
}

// ---- the part

namespace {

// Turns a drawing that takes a bool into a function without arguments, as the table's rows call
// it. The flag is a template argument, so each pair of drawing and flag is a function of its own
// and no state has to be kept.
template <void (*Draw)(bool), bool Flag>
void glyphWithFlag()
{
    Draw(Flag);
}

// The new-canvas glyph as the table shows it: cut to its 32 × 32 box, past
// whose right edge the turned-down corner's soft shadow falls.
void createCanvasCutToDesign()
{
    Context* context = Context::current();
    // Without a current context there is nothing to clip or draw into, so the row does nothing.
    if (!context)
        return;
    context->saveGState();
    // The corner reaches x 31, and its shadow is moved 1 to the right and blurred, so it passes x
    // 32. The clip is made here and not in drawCreateCanvasWithIsPressed, so direct callers still
    // get the whole shadow.
    context->clipToRect(Rect(0, 0, 32, 32));
    DLLooksmith::drawCreateCanvasWithIsPressed(false);
    context->restoreGState();
}

} // namespace

DLLooksmithPart DLLooksmithGlyphsAndPicturesPart()
{
    using D = DLLooksmith;
    DLLooksmithPart part;
    // Each row gives the drawing's name, its design size, the arguments as text and the call that
    // makes it. Text and call are written separately and must agree: "YES" goes with `true` and
    // "NO" with `false`. The two panel toggles take colours besides the flag and so use lambdas in
    // place of glyphWithFlag.
    part.drawings = {
        {"drawIconGroupWithIsHighlighted:", {32, 32}, "YES", &glyphWithFlag<&D::drawIconGroupWithIsHighlighted, true>},
        {"drawIconUngroup", {32, 32}, "", &D::drawIconUngroup, false},
        {"drawIconUnionWithIsHighlighted:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconUnionWithIsHighlighted, false>},
        {"drawIconIntersectionWithIsHighlighted:", {32, 32}, "NO",
         &glyphWithFlag<&D::drawIconIntersectionWithIsHighlighted, false>},
        {"drawIconDifferenceWithIsHighlighted:", {32, 32}, "NO",
         &glyphWithFlag<&D::drawIconDifferenceWithIsHighlighted, false>},
        {"drawIconContract", {32, 32}, "", &D::drawIconContract, false},
        {"drawIconExpandWithIsHighlighted:", {32, 32}, "YES",
         &glyphWithFlag<&D::drawIconExpandWithIsHighlighted, true>},
        {"drawIconFlipHorizontalWithIsHighlighted:", {32, 32}, "YES",
         &glyphWithFlag<&D::drawIconFlipHorizontalWithIsHighlighted, true>},
        {"drawIconFlipVerticalWithIsHighlighted:", {32, 32}, "NO",
         &glyphWithFlag<&D::drawIconFlipVerticalWithIsHighlighted, false>},
        {"drawBottomViewWithItemColor:secondaryItemColor:isPressed:", {25, 20}, "blueItem, secondaryBlueItem, YES",
         [] { D::drawBottomViewWithItemColor(D::blueItem(), D::secondaryBlueItem(), true); }},
        {"drawLeftViewWithItemColor:secondaryItemColor:isPressed:", {25, 20}, "blueItem, secondaryBlueItem, NO",
         [] { D::drawLeftViewWithItemColor(D::blueItem(), D::secondaryBlueItem(), false); }},
        {"drawIconFlickstageWithIsPressed:", {32, 32}, "YES", &glyphWithFlag<&D::drawIconFlickstageWithIsPressed, true>},
        {"drawIconFeedbackWithIsPressed:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconFeedbackWithIsPressed, false>},
        {"drawCreateCanvasWithIsPressed:", {32, 32}, "NO", &createCanvasCutToDesign},
        {"drawIconSymbolWithIsPressed:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconSymbolWithIsPressed, false>},
        {"drawIconStarWithIsPressed:", {32, 32}, "YES", &glyphWithFlag<&D::drawIconStarWithIsPressed, true>},
        {"drawIconFrame", {32, 32}, "", &D::drawIconFrame, false},
        {"drawIconBackWithIsHighlighted:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconBackWithIsHighlighted, false>},
        {"drawIconFrontWithIsHighlighted:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconFrontWithIsHighlighted, false>},
        {"drawIconTextWithIsPressed:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconTextWithIsPressed, false>},
        {"drawIconPolygonWithIsPressed:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconPolygonWithIsPressed, false>},
        {"drawIconRectangleWithIsPressed:", {32, 32}, "YES",
         &glyphWithFlag<&D::drawIconRectangleWithIsPressed, true>},
        {"drawIconBezierWithIsPressed:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconBezierWithIsPressed, false>},
        {"drawIconOvalWithIsPressed:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconOvalWithIsPressed, false>},
        {"drawIconShapesWithIsPressed:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconShapesWithIsPressed, false>},
        {"drawIconBooleanWithIsHighlighted:", {32, 32}, "NO",
         &glyphWithFlag<&D::drawIconBooleanWithIsHighlighted, false>},
        {"drawIconBoolean2", {32, 32}, "", &D::drawIconBoolean2, false},
        {"drawIconRectangle2WithIsHighlighted:", {32, 32}, "NO",
         &glyphWithFlag<&D::drawIconRectangle2WithIsHighlighted, false>},
        {"drawIconVAlignWithIsHighlighted:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconVAlignWithIsHighlighted, false>},
        {"drawIconHAlignWithIsHighlighted:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconHAlignWithIsHighlighted, false>},
        {"drawIconShareWithIsHighlighted:", {32, 32}, "YES", &glyphWithFlag<&D::drawIconShareWithIsHighlighted, true>},
        {"drawIconAlignWithIsHighlighted:", {32, 32}, "NO", &glyphWithFlag<&D::drawIconAlignWithIsHighlighted, false>},
    };
    // Must follow the assignment above, which replaces the whole list of drawings and would
    // discard rows added before it.
    dlpictures::addInspectorPictures(part);
    return part;
}
