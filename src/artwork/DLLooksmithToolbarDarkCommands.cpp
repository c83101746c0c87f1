// The dark toolbar's icons of the editing commands: arrange, group, flip,
// combine and the boolean operations, align, expand and contract. Fixed
// drawings at 32 × 32, the two pull-downs wider for their menu marker.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmithToolbarFinishes.h"

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

// The three stacked squares of the arrange icons, rear to front.
BezierPath tbStackRear()
{
    // Covers (12, 4) to (29, 21). With y growing upwards this is the lower right square of the
    // stack.
    return DLToolbarRect(12, 4, 17, 17);
}
// Shifted by 4 units left and up from the rear square, so an L-shaped strip 4 units wide of the
// rear one stays in view.
BezierPath tbStackMiddle()
{
    // Spans 8 to 25 both ways, which centres the stack at 16.5.
    return DLToolbarRect(8, 8, 17, 17);
}
BezierPath tbStackFront()
{
    // Another 4 units on, and mirrored against the rear square about the middle one.
    return DLToolbarRect(4, 12, 17, 17);
}

// The square ring of expand and contract.
BezierPath tbRing()
{
    // Both rectangles are centred at 16.5, so the ring is 2 units thick all round: 8 to 10 and 23
    // to 25. The triangles of tbDrawScaleIcon are placed by these edges.
    return DLToolbarCutOut(DLToolbarRect(8, 8, 17, 17), {DLToolbarRect(10, 10, 13, 13)});
}

// Two triangles on either side of the mirror line, pointing at it.
BezierPath tbTwoTriangles(std::initializer_list<Point> first, std::initializer_list<Point> second)
{
    // Both triangles go into one path so that a single raised call covers them.
    BezierPath path = DLClosedPolygon(first);
    path.appendBezierPath(DLClosedPolygon(second));
    return path;
}

} // namespace

// The front square alone has the item colour. The order of the fills matters, since each square
// has to cover part of the one before and throw its soft shadow on it.
void DLLooksmith::drawTbFrontWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The edge shadow is applied around the whole group. Given to the squares one by one, it
        // would also darken the places where they overlap.
        DLDrawWithOuterShadow(f.edgeShadow(), 1, [&] {
            f.fillWithShadow(tbStackRear(), f.silverGradient(), DLToolbarFinishes::softShadow());
            f.fillWithShadow(tbStackMiddle(), f.silverGradient(), DLToolbarFinishes::darkerSoftShadow());
            f.highlight(tbStackMiddle());
            f.fillWithShadow(tbStackFront(), f.itemGradient(), DLToolbarFinishes::softShadow());
            f.highlight(tbStackFront());
        });
    });
}

void DLLooksmith::drawTbBackWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        DLDrawWithOuterShadow(f.edgeShadow(), 1, [&] {
            // Here the rear square has the item colour. It is filled without a soft shadow, having
            // no square beneath it, and the darker one goes to the front square.
            f.fill(tbStackRear(), f.itemGradient());
            f.highlight(tbStackRear());
            f.fillWithShadow(tbStackMiddle(), f.silverGradient(), DLToolbarFinishes::softShadow());
            f.fillWithShadow(tbStackFront(), f.silverGradient(), DLToolbarFinishes::darkerSoftShadow());
            f.highlight(tbStackFront());
        });
    });
}

namespace {

// The two squares of group and ungroup, the lower right one faded.
void tbGroupSquares(const DLToolbarFinishes& f, const platform::Gradient& gradient, double fade)
{
    // Shadow, fill and highlight are bundled so that both squares get the same finish and the
    // faded one can be put into a layer as a whole.
    const auto square = [&](const BezierPath& path) {
        f.fillWithShadow(path, gradient, DLToolbarFinishes::softShadow());
        f.highlight(path);
    };
    // The faded square is drawn first because the two overlap from 14 to 18 both ways and the full
    // one belongs on top. The layer fades the square with its shadow and highlight together.
    DLToolbarInLayer(fade, [&] { square(DLToolbarRect(14, 9, 9, 9)); });
    square(DLToolbarRect(9, 14, 9, 9));
}

} // namespace

void DLLooksmith::drawTbGroupWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // In the group icon the box has the item colour and the squares are silver; ungroup turns
        // this round and colours the squares.
        tbGroupSquares(f, f.silverGradient(), 0.8);
        f.fill(DLToolbarGroupBox(), f.itemGradient());
    });
}

void DLLooksmith::drawTbUngroupWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The squares come first, so the faint box is laid over them, as in the group icon.
        tbGroupSquares(f, f.itemGradient(), 0.7);
        // The box dissolved: faint sides and corner rings.
        DLToolbarInLayer(0.13, [] { DLDrawToolbarDissolvedGroupBox(DLLooksmith::colorGrT()); });
    });
}

void DLLooksmith::drawTbVerticalFlipWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The mirror line lies at 16.5. The tips, at 18.5 and 14.5, stay 2 units away from it and
        // the bases, at 27 and 6, are both 10.5 away, which keeps the halves symmetrical.
        DLToolbarStroke(DLLinePath({5, 16.5}, {28, 16.5}), DLLooksmith::whiteItem());
        f.raised(tbTwoTriangles({{9, 27}, {24, 27}, {16.5, 18.5}}, {{9, 6}, {24, 6}, {16.5, 14.5}}),
                 f.itemGradient());
    });
}

void DLLooksmith::drawTbHorizontalFlipWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The same figure turned by 90°: tips at 14.5 and 18.5, bases at 6 and 27.
        DLToolbarStroke(DLLinePath({16.5, 4}, {16.5, 28}), DLLooksmith::whiteItem());
        f.raised(tbTwoTriangles({{6, 9}, {14.5, 16.5}, {6, 24}}, {{27, 9}, {27, 24}, {18.5, 16.5}}),
                 f.itemGradient());
    });
}

void DLLooksmith::drawTbCombineWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // Two squares of 16 units, (10, 13) to (26, 29) and (19, 4) to (35, 20), share the area
        // from (19, 13) to (26, 20). That area is drawn on its own in a darker item colour.
        f.raisedSolid(DLToolbarRect(19, 13, 7, 7), DLToolbarFinishes::shadowed(f.item(), 0.336));
        // Each outline goes round the shared area instead of over it, so the two touch at (19, 20)
        // and (26, 13) without overlapping. Moving one square changes both outlines and the small
        // one.
        BezierPath squares = DLClosedPolygon({{10, 13}, {19, 13}, {19, 20}, {26, 20}, {26, 29}, {10, 29}});
        squares.appendBezierPath(DLClosedPolygon({{19, 4}, {35, 4}, {35, 20}, {26, 20}, {26, 13}, {19, 13}}));
        f.raised(squares, f.itemGradient());
        // Sits 7 units before the icon's right edge, 44 - 7.
        DLDrawToolbarMenuMarker(37);
    });
}

void DLLooksmith::drawTbUnionWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The outer contour of two 18-unit squares, (4, 11) to (22, 29) and (11, 4) to (29, 22).
        // Being one polygon, it shows no seam or highlight where they overlap.
        f.raised(DLClosedPolygon({{4, 11}, {11, 11}, {11, 4}, {29, 4}, {29, 22}, {22, 22}, {22, 29}, {4, 29}}),
                 f.itemGradient());
    });
}

void DLLooksmith::drawTbDifferenceWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The silver square is the one taken away. The coloured shape follows its left and upper
        // edges, x = 14 and y = 19, so the two meet without overlapping.
        f.raised(DLToolbarRect(14, 4, 15, 15), f.silverGradient());
        f.raised(DLClosedPolygon({{4, 13}, {14, 13}, {14, 19}, {20, 19}, {20, 29}, {4, 29}}), f.itemGradient());
    });
}

void DLLooksmith::drawTbIntersectionWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The colours are the reverse of the difference icon's idea: the shared 7-unit square is
        // coloured and the remains of both 16-unit squares are silver, with outlines that leave
        // the shared area out.
        f.raised(DLToolbarRect(13, 13, 7, 7), f.itemGradient());
        BezierPath rest = DLClosedPolygon({{4, 13}, {13, 13}, {13, 20}, {20, 20}, {20, 29}, {4, 29}});
        rest.appendBezierPath(DLClosedPolygon({{13, 4}, {29, 4}, {29, 20}, {20, 20}, {20, 13}, {13, 13}}));
        f.raised(rest, f.silverGradient());
    });
}

void DLLooksmith::drawTbAlignWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The guide line is at 7.5 and both bars start at x = 10. They differ in width, 14 and 21,
        // so that the common left edge stands out, with 2 units between them.
        DLToolbarStroke(DLLinePath({7.5, 4}, {7.5, 28}), DLLooksmith::whiteItem());
        BezierPath bars = DLToolbarRect(10, 17, 14, 9);
        bars.appendBezierPathWithRect(Rect(10, 6, 21, 9));
        f.raised(bars, f.itemGradient());
        // The icon is 40 units wide, so the marker again goes 7 before the edge.
        DLDrawToolbarMenuMarker(33);
    });
}

namespace {

// Four triangles on the ring's sides, outwards or inwards, under the grey
// gradient with the edge shadow; then the ring, highlighted, unshadowed.
void tbDrawScaleIcon(const DLToolbarFinishes& f, bool outwards)
{
    BezierPath triangles;
    if (outwards) {
        // Each base is 1 unit outside the ring, for example 26 against its edge at 25, and each
        // tip 3 units further, reaching 4 and 29.
        triangles.appendBezierPath(DLClosedPolygon({{13.5, 26}, {19.5, 26}, {16.5, 29}}));
        triangles.appendBezierPath(DLClosedPolygon({{13.5, 7}, {16.5, 4}, {19.5, 7}}));
        triangles.appendBezierPath(DLClosedPolygon({{7, 13.5}, {7, 19.5}, {4, 16.5}}));
        triangles.appendBezierPath(DLClosedPolygon({{26, 13.5}, {29, 16.5}, {26, 19.5}}));
    } else {
        // The bases lie on the ring's inner edges, 10 and 23, and the tips come 4 units in,
        // leaving 5 units free between opposite tips.
        triangles.appendBezierPath(DLClosedPolygon({{12.5, 23}, {16.5, 19}, {20.5, 23}}));
        triangles.appendBezierPath(DLClosedPolygon({{12.5, 10}, {20.5, 10}, {16.5, 14}}));
        triangles.appendBezierPath(DLClosedPolygon({{10, 12.5}, {14, 16.5}, {10, 20.5}}));
        triangles.appendBezierPath(DLClosedPolygon({{23, 12.5}, {23, 20.5}, {19, 16.5}}));
    }
    // The grey does not depend on the item colours, so the ring is the part that takes on the
    // colour passed in.
    const platform::Gradient grey(DLLooksmith::colorGrT(),
                                  DLToolbarFinishes::shadowed(DLLooksmith::tbNormalColor(), 0.1));
    f.fillWithShadow(triangles, grey, f.edgeShadow());
    // The ring is painted after the triangles so that it covers whatever their shadow throws onto
    // it, most of all when the bases touch its inner edge.
    const BezierPath ring = tbRing();
    f.fill(ring, f.itemGradient());
    f.highlight(ring);
}

} // namespace

void DLLooksmith::drawTbExpandWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    // Expand and contract share the ring and the finishes and differ in the flag alone, so a
    // change in tbDrawScaleIcon affects both.
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) { tbDrawScaleIcon(f, true); });
}

void DLLooksmith::drawTbContractWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) { tbDrawScaleIcon(f, false); });
}
