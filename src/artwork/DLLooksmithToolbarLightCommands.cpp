// The light toolbar's icons of the editing commands: arrange, group, combine,
// flip, align, expand and contract. Fixed drawings at 32 × 32, the two
// pull-downs wider for their dark grey menu marker.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmithToolbarFinishes.h"

#include <optional>

using platform::BezierPath;
using platform::Color;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

// A bordered square: the solid rim square (under an outer shadow when one is
// given), then its face 1 point smaller on every side in the gradient.
void mBorderedSquare(const DLToolbarFinishes& f, const Rect& square, const Color& rim,
                     const std::optional<Shadow>& shadow, const Gradient& face, bool highlighted)
{
    const BezierPath rimPath = BezierPath::bezierPathWithRect(square);
    if (shadow)
        f.fillSolidWithShadow(rimPath, rim, *shadow);
    else
        DLToolbarFillSolid(rimPath, rim);
    const BezierPath facePath = BezierPath::bezierPathWithRect(
        Rect(square.origin.x + 1, square.origin.y + 1, square.size.width - 2, square.size.height - 2));
    f.fill(facePath, face);
    if (highlighted)
        f.highlight(facePath);
}

// The three stacked squares of the arrange icons, rear to front.
const Rect kMStackRear(12, 4, 17, 17);
const Rect kMStackMiddle(8, 8, 17, 17);
const Rect kMStackFront(4, 12, 17, 17);

// The two squares of group and ungroup: the lower right one's face faded to
// `fade` in a layer, the upper left one casting the soft shadow.
void mGroupSquares(const DLToolbarFinishes& f, const Color& rim, const Gradient& face, double fade)
{
    DLToolbarFillSolid(DLToolbarRect(13, 8, 11, 11), rim);
    DLToolbarInLayer(fade, [&] {
        const BezierPath faded = DLToolbarRect(14, 9, 9, 9);
        f.fill(faded, face);
        f.highlight(faded);
    });
    mBorderedSquare(f, Rect(8, 13, 11, 11), rim, DLToolbarFinishes::softShadow(), face, true);
}

// Two triangles pointing at the mirror line, one path, after the line itself.
void mDrawFlip(const DLToolbarFinishes& f, const BezierPath& mirror, std::initializer_list<Point> first,
               std::initializer_list<Point> second)
{
    DLToolbarStroke(mirror, DLLooksmith::strokeMenu());
    BezierPath triangles = DLClosedPolygon(first);
    triangles.appendBezierPath(DLClosedPolygon(second));
    f.itemPart(triangles);
}

// Four grey triangles on the middles of the ring's sides, their bases 6 long
// at `baseDistance` from the centre (16.5, 16.5) and their tips at
// `tipDistance`; then the ring (8, 8)–(25, 25) less (9, 9)–(24, 24).
void mDrawScaleIcon(const DLToolbarFinishes& f, double baseDistance, double tipDistance)
{
    const double c = 16.5, b = baseDistance, t = tipDistance;
    BezierPath triangles;
    triangles.appendBezierPath(DLClosedPolygon({{c - 3, c + b}, {c + 3, c + b}, {c, c + t}}));
    triangles.appendBezierPath(DLClosedPolygon({{c - 3, c - b}, {c, c - t}, {c + 3, c - b}}));
    triangles.appendBezierPath(DLClosedPolygon({{c - b, c - 3}, {c - b, c + 3}, {c - t, c}}));
    triangles.appendBezierPath(DLClosedPolygon({{c + b, c - 3}, {c + t, c}, {c + b, c + 3}}));
    DLToolbarFillSolid(triangles, DLToolbarFinishes::greyOutlineColor());
    const BezierPath ring = DLToolbarCutOut(DLToolbarRect(8, 8, 17, 17), {DLToolbarRect(9, 9, 15, 15)});
    f.fill(ring, f.itemGradient());
    f.highlight(ring);
}

} // namespace

void DLLooksmith::drawMFrontWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        const Color rim = DLLooksmith::strokeMenu();
        mBorderedSquare(f, kMStackRear, rim, std::nullopt, f.silverGradient(), true);
        mBorderedSquare(f, kMStackMiddle, rim, DLToolbarFinishes::darkerSoftShadow(), f.silverGradient(), true);
        mBorderedSquare(f, kMStackFront, f.outlineColor(), DLToolbarFinishes::darkerSoftShadow(), f.itemGradient(),
                        true);
    });
}

void DLLooksmith::drawMBackWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        const Color rim = DLLooksmith::strokeMenu();
        mBorderedSquare(f, kMStackRear, f.outlineColor(), std::nullopt, f.itemGradient(), true);
        mBorderedSquare(f, kMStackMiddle, rim, DLToolbarFinishes::darkerSoftShadow(), f.silverGradient(), false);
        mBorderedSquare(f, kMStackFront, rim, DLToolbarFinishes::darkerSoftShadow(), f.silverGradient(), true);
    });
}

void DLLooksmith::drawMGroupWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        mGroupSquares(f, DLLooksmith::strokeMenu(), f.silverGradient(), 0.8);
        f.fill(DLToolbarGroupBox(), f.itemGradient());
    });
}

void DLLooksmith::drawMUngroupWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        mGroupSquares(f, f.outlineColor(), f.itemGradient(), 0.7);
        DLDrawToolbarDissolvedGroupBox(DLLooksmith::tbNormalColor());
    });
}

void DLLooksmith::drawMCombineWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The overlap in a darker shade, the rest kept 2 points clear of it.
        const BezierPath overlap = DLToolbarRect(18.5, 12.5, 7, 7);
        DLToolbarFillSolid(overlap, DLToolbarFinishes::shadowed(f.item(), 0.336));
        f.highlight(overlap);
        f.outline(overlap);
        BezierPath squares =
            DLClosedPolygon({{9.5, 12.5}, {16.5, 12.5}, {16.5, 21.5}, {25.5, 21.5}, {25.5, 28.5}, {9.5, 28.5}});
        squares.appendBezierPath(
            DLClosedPolygon({{18.5, 3.5}, {34.5, 3.5}, {34.5, 19.5}, {27.5, 19.5}, {27.5, 10.5}, {18.5, 10.5}}));
        f.itemPart(squares);
        DLDrawToolbarMenuMarker(37, Color::darkGrayColor());
    });
}

void DLLooksmith::drawMHorizontalFlipWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        mDrawFlip(f, DLLinePath({16.5, 4}, {16.5, 28}), {{5.5, 8.5}, {13.5, 16.5}, {5.5, 24.5}},
                  {{27.5, 8.5}, {27.5, 24.5}, {19.5, 16.5}});
    });
}

void DLLooksmith::drawMVerticalFlipWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        mDrawFlip(f, DLLinePath({5, 16.5}, {28, 16.5}), {{8.5, 5.5}, {24.5, 5.5}, {16.5, 13.5}},
                  {{8.5, 27.5}, {16.5, 19.5}, {24.5, 27.5}});
    });
}

void DLLooksmith::drawMAlignWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        DLToolbarStroke(DLLinePath({7.5, 28}, {7.5, 4}), DLLooksmith::strokeMenu());
        BezierPath borders = DLToolbarRect(10, 18, 10, 8);
        borders.appendBezierPathWithRect(Rect(10, 6, 21, 8));
        DLToolbarFillSolid(borders, f.outlineColor());
        for (const BezierPath& face : {DLToolbarRect(11, 19, 8, 6), DLToolbarRect(11, 7, 19, 6)}) {
            f.fill(face, f.itemGradient());
            f.highlight(face);
        }
        DLDrawToolbarMenuMarker(33, Color::darkGrayColor());
    });
}

void DLLooksmith::drawMContractWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) { mDrawScaleIcon(f, 6.5, 3.5); });
}

void DLLooksmith::drawMExpandWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) { mDrawScaleIcon(f, 9.5, 12.5); });
}
