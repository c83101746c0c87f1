// The light toolbar's icons of the drawing tools and of the buttons: the
// shape tools (also the shapes menu's images), the boolean operations (also
// the combine menu's), new canvas, frame, symbol, shapes, export, live
// preview, feedback and the panel toggles; and the part that names every
// light drawing and its image getters.
//
// Unlike the dark set, coloured parts carry a rim in the item colour
// shadowed by 0.5 instead of a hard black edge shadow, and silver parts a
// grey one; nothing casts a shadow unless a step says so.

#include "artwork/DLLooksmithParts.h"
#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmithToolbarFinishes.h"

#include "platform/Bitmap.h"

#include <cmath>
#include <string_view>
#include <variant>
#include <vector>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Sizes handed to the image getters. The bezier icon is wider than the rest, and its row in the
// drawing table repeats the 37, so the two must change together.
constexpr Size kMIconDesign{32, 32};
constexpr Size kMBezierDesign{37, 32};

// The pen nib, pointed at the top, over (12, 8.5)–(25, 28), with its
// breather hole low in the body.
BezierPath mPenNib()
{
    // The two curves mirror each other about x 18.5 and leave the sides vertically, so body and
    // taper join without a corner.
    BezierPath nib;
    nib.moveToPoint({12, 8.5});
    nib.lineToPoint({25, 8.5});
    nib.lineToPoint({25, 14.5});
    nib.curveToPoint({18.5, 28}, {25, 20}, {20.5, 24});
    nib.curveToPoint({12, 14.5}, {16.5, 24}, {12, 20});
    nib.closePath();
    return DLToolbarCutOut(nib, {BezierPath::bezierPathWithOvalInRect(Rect(17, 12.5, 3, 3))});
}

// Bright metal: light grey at the ends, white in the middle.
platform::Gradient mMetalGradient()
{
    const Color edge = Color::colorWithRed(0.878, 0.866, 0.866);
    const Color between = Color::colorWithRed((0.878 + 1) / 2, (0.866 + 1) / 2, (0.866 + 1) / 2);
    // Half of the brightening is spread over the first 40% and the other half over the next 10%,
    // which makes the white a narrow streak. The stops are symmetrical, so turning the gradient
    // end for end changes nothing.
    return platform::Gradient({edge, between, Color::whiteColor(), between, edge}, {0, 0.4, 0.5, 0.6, 1});
}

// The panel toggles: a rim of the outline colour, then the window outline in
// the item gradient turned over (secondary colour on top), highlighted.
void mDrawPanelToggle(const DLToolbarFinishes& f, const Rect& rimPane, const Rect& pane)
{
    // The rim is painted first and the window over it, one point smaller all round. `rimPane` must
    // be `pane` inset by one point on each side, or the rim inside the opening becomes uneven: a
    // pane over x 7–22 needs a rim pane over x 8–21.
    DLToolbarFillSolid(DLToolbarCutOut(DLToolbarRect(0, 6, 25, 20), {BezierPath::bezierPathWithRect(rimPane)}),
                       f.outlineColor());
    const BezierPath window = DLToolbarCutOut(DLToolbarRect(1, 7, 23, 18), {BezierPath::bezierPathWithRect(pane)});
    // The angle of 90 puts the gradient's first stop, the item colour, at the bottom.
    f.fill(window, f.itemGradient(), 90);
    f.highlight(window);
}

// An upward arrow: shaft `shaftHalf` each side of x 16 from `base`, head
// `headHalf` each side from `headBase` up to its tip.
BezierPath mUpArrow(double base, double shaftHalf, double headBase, double headHalf, double tip)
{
    // Seven corners, counter-clockwise from the lower left of the shaft. `headBase` must lie
    // between `base` and `tip`, and `headHalf` must exceed `shaftHalf` for the head to stand out.
    return DLClosedPolygon({{16 - shaftHalf, base},
                            {16 + shaftHalf, base},
                            {16 + shaftHalf, headBase},
                            {16 + headHalf, headBase},
                            {16, tip},
                            {16 - headHalf, headBase},
                            {16 - shaftHalf, headBase}});
}

// The visible export arrow, (11.5, base)–(20.5, base + 17.5).
BezierPath mExportArrow(double base)
{
    // Base 13 gives a shaft over x 15–17 up to y 24 and a head over x 11.5–20.5 with its tip at
    // 30.5.
    return mUpArrow(base, 1, base + 11, 4.5, base + 17.5);
}

} // namespace

// Defines the public drawing for a name by running the matching mDraw function through
// DLDrawToolbarFixed. That wrapper returns before calling the body when there is no current
// context, which is why the mDraw functions use Context::current() without a check. It also leaves
// the shadow scale at 1 and restores the state afterwards.
#define DL_M_FIXED(Name)                                                                                               \
    void DLLooksmith::drawM##Name##WithItemColor(const Color& itemColor, const Color& secondaryItemColor)              \
    {                                                                                                                  \
        DLDrawToolbarFixed(itemColor, secondaryItemColor, mDraw##Name);                                                \
    }

namespace {

void mDrawRect(const DLToolbarFinishes& f)
{
    // Edges on half points let the 1-point outline cover whole points: the left edge at 4.5 is
    // stroked from 4 to 5. The flat shape tools pass false to leave out the top highlight.
    f.itemPart(BezierPath::bezierPathWithRoundedRect(Rect(4.5, 3.5, 24, 24), 4, 4), false);
}

void mDrawOval(const DLToolbarFinishes& f)
{
    f.itemPart(BezierPath::bezierPathWithOvalInRect(Rect(4.5, 3.5, 24, 24)), false);
}

void mDrawText(const DLToolbarFinishes& f)
{
    const BezierPath letter = DLToolbarLetterA(4.5, 27.5);
    // The steps of itemPart are written out here because the letter needs its own inner shadow
    // between the fill and the outline.
    f.fill(letter, f.itemGradient());
    // Softer than the top highlight: the letter's strokes are thin.
    DLDrawInnerShadow(letter, DLToolbarFinishes::shadowOf(Color::whiteColor().colorWithAlphaComponent(0.3), 0, -1, 1));
    f.outline(letter);
}

void mDrawBezier(const DLToolbarFinishes& f)
{
    // The curve the pen draws: a quarter circle about (16.5, 16.5).
    BezierPath curve;
    curve.moveToPoint({16.5, 29.5});
    // 0.5523 times the radius is the usual handle length for drawing a quarter circle as one cubic
    // curve. With radius 13 it is about 7.18, so the handles sit near (9.32, 29.5) and (3.5,
    // 23.68).
    const double k = 13 * 0.5523;
    curve.curveToPoint({3.5, 16.5}, {16.5 - k, 29.5}, {3.5, 16.5 + k});
    DLToolbarStroke(curve, f.outlineColor());
    const BezierPath nib = mPenNib();
    // At 180 the gradient runs across the nib, so the white streak follows its length.
    f.fill(nib, mMetalGradient(), 180);
    f.highlight(nib);
    DLToolbarFinishes::greyOutline(nib);
    // The slit runs from just below the tip down to y 16.5, one point short of the breather hole,
    // whose upper edge is at 15.5.
    DLToolbarFinishes::greyOutline(DLLinePath({18.5, 27.5}, {18.5, 16.5}));
    // The handle rings are centred on (3.5, 14.5) and (18.5, 29.5), two points beyond the ends of
    // the curve. Stroked 1.5 wide they reach 2.5 from their centres, so they cover the last half
    // point of the curve while their holes stay clear of it.
    BezierPath rings = BezierPath::bezierPathWithOvalInRect(Rect(1.75, 12.75, 3.5, 3.5));
    rings.appendBezierPathWithOvalInRect(Rect(16.75, 27.75, 3.5, 3.5));
    DLToolbarStroke(rings, DLToolbarFinishes::greyOutlineColor(), 1.5);
    // The holder: upper corners rounded about (12.5, 7.5) and (24.5, 7.5).
    BezierPath holder;
    // The holder is drawn last because it overlaps the nib's lower edge at y 8.5 by one point and
    // must hide it. Each arc starts where the previous line ends, at (26.5, 7.5) and (12.5, 9.5),
    // so the outline has no stray joins.
    holder.moveToPoint({10.5, 3.5});
    holder.lineToPoint({26.5, 3.5});
    holder.lineToPoint({26.5, 7.5});
    holder.appendBezierPathWithArcWithCenter({24.5, 7.5}, 2, 0, 90);
    holder.lineToPoint({12.5, 9.5});
    holder.appendBezierPathWithArcWithCenter({12.5, 7.5}, 2, 90, 180);
    holder.closePath();
    f.itemPart(holder);
}

void mDrawPolygon(const DLToolbarFinishes& f)
{
    // The pentagon is symmetrical about x 15.5, so a corner moved on one side needs its partner
    // moved too: 3 and 28, 8 and 23.
    f.itemPart(DLClosedPolygon({{15.5, 28}, {28, 19}, {23, 3.5}, {8, 3.5}, {3, 19}}), false);
}

void mDrawStar(const DLToolbarFinishes& f)
{
    // Outer radius 13.25 about (15.25, 14.25): (2.65, 3.53)–(27.85, 27.5).
    f.itemPart(DLToolbarStarPath({15.25, 14.25}, 5, 13.25, 5.6), false);
}

// The two 16-point squares of the boolean icons overlap in (12.5, 12.5)–(19.5, 19.5).
void mDrawUnion(const DLToolbarFinishes& f)
{
    // The union is one polygon of eight corners rather than two squares, so no rim crosses the
    // overlap.
    f.itemPart(DLClosedPolygon(
        {{3.5, 12.5}, {12.5, 12.5}, {12.5, 3.5}, {28.5, 3.5}, {28.5, 19.5}, {19.5, 19.5}, {19.5, 28.5}, {3.5, 28.5}}));
}

void mDrawIntersection(const DLToolbarFinishes& f)
{
    // The coloured overlap goes first. The silver pieces share its four sides, so their grey
    // outline, drawn later, replaces the overlap's own rim; swapping the two steps would change
    // the colour of that rim.
    f.itemPart(DLToolbarRect(12.5, 12.5, 7, 7));
    BezierPath rest =
        DLClosedPolygon({{3.5, 12.5}, {12.5, 12.5}, {12.5, 19.5}, {19.5, 19.5}, {19.5, 28.5}, {3.5, 28.5}});
    // The two L-shaped pieces touch only at (12.5, 12.5) and (19.5, 19.5) and are finished
    // together as one path.
    rest.appendBezierPath(
        DLClosedPolygon({{12.5, 3.5}, {28.5, 3.5}, {28.5, 19.5}, {19.5, 19.5}, {19.5, 12.5}, {12.5, 12.5}}));
    f.silverPart(rest);
}

void mDrawDifference(const DLToolbarFinishes& f)
{
    // The silver square is one point smaller than in the other boolean icons, starting at x 13.5
    // and ending at y 18.5, and the coloured piece is notched to match. Where they meet, the item
    // rim wins because the coloured piece is drawn second.
    f.silverPart(DLToolbarRect(13.5, 3.5, 15, 15));
    f.itemPart(DLClosedPolygon({{3.5, 12.5}, {13.5, 12.5}, {13.5, 18.5}, {19.5, 18.5}, {19.5, 28.5}, {3.5, 28.5}}));
}

void mDrawCreateCanvas(const DLToolbarFinishes& f)
{
    // The upper right corner is cut off by 6 points each way, from (31.5, 21.5) to (25.5, 27.5),
    // to make room for the fold.
    f.itemPart(DLClosedPolygon({{0.5, 3.5}, {31.5, 3.5}, {31.5, 21.5}, {25.5, 27.5}, {0.5, 27.5}}));
    // The folded corner, its shadow kept to the corner.
    Context* context = Context::current();
    context->saveGState();
    // The clip leaves two points to the left of and below the fold for its blurred shadow and
    // stops it from spreading further over the sheet.
    context->clipToRect(Rect(23, 19, 9, 9));
    context->beginTransparencyLayer();
    const BezierPath corner = DLClosedPolygon({{25, 21}, {31, 21}, {25, 27}});
    f.fillSolidWithShadow(corner, DLToolbarFinishes::highlighted(DLLooksmith::tbNormalColor(), 0.8),
                          DLToolbarFinishes::shadowOf(Color::blackColor().colorWithAlphaComponent(0.48), 0, -1, 2));
    f.highlight(corner);
    context->endTransparencyLayer();
    context->restoreGState();
    // The plus is black on every tint, lifted by a faint white edge below.
    f.fillSolidWithShadow(DLToolbarPlus({16, 15}, 4, 2), Color::blackColor(),
                          DLToolbarFinishes::shadowOf(Color::whiteColor().colorWithAlphaComponent(0.44), 0, -1, 1));
}

void mDrawFrame(const DLToolbarFinishes& f)
{
    // Painted back to front. This square shows as a 1-point rim around the silver one, which spans
    // 8 to 24.
    DLToolbarFillSolid(BezierPath::bezierPathWithRoundedRect(Rect(7, 7, 18, 18), 4, 4), DLLooksmith::strokeMenu());
    // The black must reach beyond the whole arrow, which spans 11 to 21, and stay hidden under the
    // silver square everywhere else; 9.5 to 22.5 does both.
    DLToolbarFillSolid(BezierPath::bezierPathWithRoundedRect(Rect(9.5, 9.5, 13, 13), 1, 1), Color::blackColor());
    f.fill(DLToolbarFrameDots(), f.itemGradient());
    // The arrow from (11, 11) to (21, 21) cut out: the black shows through.
    const BezierPath square = DLToolbarCutOut(BezierPath::bezierPathWithRoundedRect(Rect(8, 8, 16, 16), 3, 3),
                                              {DLToolbarDiagonalArrow({16, 16}, 5)});
    // No outline is stroked here, since the larger square behind already serves as the rim.
    f.fill(square, f.silverGradient());
    f.highlight(square);
}

void mDrawFlickstage(const DLToolbarFinishes& f)
{
    // The device is stacked from the back: the body, a face inset by one point so that the body
    // remains as a rim, the screen and the round button.
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(Rect(12, 2, 18, 28), 3, 3);
    DLToolbarFillSolid(body, DLLooksmith::strokeMenu());
    f.highlight(body);
    const BezierPath face = BezierPath::bezierPathWithRoundedRect(Rect(13, 3, 16, 26), 2, 2);
    f.fill(face, f.silverGradient());
    f.highlight(face);
    const Color off = DLLooksmith::displayColorOff();
    // The screen fades from a lighter shade of the off colour at the top to the colour itself at
    // the bottom.
    f.fill(DLToolbarRect(14, 7, 14, 18), platform::Gradient(DLToolbarFinishes::highlighted(off, 0.3), off));
    DLToolbarFillSolid(BezierPath::bezierPathWithOvalInRect(Rect(20, 4, 2, 2)),
                       Color::colorWithRed(0.353, 0.353, 0.353));
    // The broadcast, only within the wedge that opens from the phone; its
    // arcs in the item colour itself, not its outline shade.
    Context* context = Context::current();
    context->saveGState();
    // The clip is set before the layer begins, so it bounds everything drawn in the layer. The
    // wedge's point at (1.5, 16) is also the centre of both circles and of the dot, so only their
    // right-hand parts show; moving one means moving them all.
    context->clipToPath(DLClosedPolygon({{15, 29}, {15, 2}, {1.5, 16}}));
    context->beginTransparencyLayer();
    // The radii are 8 and 4.5. With a 2-point stroke the outer wave ends at x 10.5, short of the
    // device at x 12.
    BezierPath waves = BezierPath::bezierPathWithOvalInRect(Rect(-6.5, 8, 16, 16));
    waves.appendBezierPathWithOvalInRect(Rect(-3, 11.5, 9, 9));
    DLToolbarStroke(waves, f.item(), 2);
    f.fill(BezierPath::bezierPathWithOvalInRect(Rect(-0.5, 14, 4, 4)), f.itemGradient());
    context->endTransparencyLayer();
    context->restoreGState();
}

void mDrawFeedback(const DLToolbarFinishes& f)
{
    // Radius 13 behind a bubble of radius 12 about the same centre leaves a 1-point rim; the tail
    // tips differ by one point to carry the rim along the tail.
    DLToolbarFillSolid(DLToolbarSpeechBubble({16, 16}, 13, {5, 3}), f.outlineColor());
    // This disc supplies the black seen through the exclamation mark. It reaches 10 points from
    // (16, 16), enough to back the whole mark from y 8.5 to 23.5, and is covered elsewhere by the
    // bubble.
    DLToolbarFillSolid(BezierPath::bezierPathWithOvalInRect(Rect(6, 6, 20, 20)), Color::blackColor());
    // The exclamation mark cut out: its bar narrows downwards to 12.9, its
    // dot sits below at (16, 10).
    const BezierPath bubble =
        DLToolbarCutOut(DLToolbarSpeechBubble({16, 16}, 12, {6, 3}),
                        {DLClosedPolygon({{14.6, 23.5}, {17.4, 23.5}, {16.6, 12.9}, {15.4, 12.9}}),
                         BezierPath::bezierPathWithOvalInRect(Rect(14.5, 8.5, 3, 3))});
    f.fill(bubble, f.itemGradient());
    f.highlight(bubble);
}

void mDrawLeftView(const DLToolbarFinishes& f)
{
    // The opening leaves a 6-point band on the left of the window and 2 points on its other sides.
    mDrawPanelToggle(f, Rect(8, 10, 13, 12), Rect(7, 9, 15, 14));
}

void mDrawBottomView(const DLToolbarFinishes& f)
{
    // The first opening is the second inset by one point on each side, as the shared drawing
    // needs: x 4–21 inside 3–22 and y 10–18 inside 9–19.
    mDrawPanelToggle(f, Rect(4, 10, 17, 8), Rect(3, 9, 19, 10));
}

void mDrawSymbol(const DLToolbarFinishes& f)
{
    // This disc is centred one point to the left of the icon's centre at x 17, yet still lies
    // behind all of the arrows, whose heads reach 9.25 points from that centre. The tinted disc,
    // 12 points in radius, hides the rest of it.
    DLToolbarFillSolid(BezierPath::bezierPathWithOvalInRect(Rect(5.5, 5.5, 21, 21)), Color::blackColor());
    const Point centre{17, 16};
    // A ring from radius 10.5 to 13; the tinted disc covers it up to 12, leaving a 1-point rim.
    DLToolbarFillSolid(DLToolbarCutOut(BezierPath::bezierPathWithOvalInRect(Rect(4, 3, 26, 26)),
                                       {BezierPath::bezierPathWithOvalInRect(Rect(6.5, 5.5, 21, 21))}),
                       DLLooksmith::strokeMenu());
    // The arrows cut from the disc: the black shows through.
    const BezierPath disc =
        DLToolbarCutOut(BezierPath::bezierPathWithOvalInRect(Rect(5, 4, 24, 24)), {DLToolbarChasingArrows(centre)});
    f.fill(disc, f.itemGradient());
    f.highlight(disc);
    // The marker ends at x 34, which is the width given for this icon in the drawing table.
    DLDrawToolbarMenuMarker(27, Color::darkGrayColor());
}

void mDrawShapes(const DLToolbarFinishes& f)
{
    // Square, star, circle and triangle are holes in the tile's own path, so itemPart also runs
    // the highlight and the rim around each of them. Nothing is painted behind, so the toolbar
    // shows through. The holes are kept apart because overlapping ones would fill in again.
    const BezierPath tile =
        DLToolbarCutOut(BezierPath::bezierPathWithRoundedRect(Rect(9.5, 3.5, 24, 24), 4, 4),
                        {DLToolbarRect(13.5, 17.5, 6, 6), DLToolbarStarPath({26.5, 20.3}, 5, 3.8, 1.6),
                         BezierPath::bezierPathWithOvalInRect(Rect(23.5, 7.5, 6, 6)),
                         DLClosedPolygon({{13.5, 7.5}, {19.5, 7.5}, {16.5, 13.5}})});
    f.itemPart(tile);
    DLDrawToolbarMenuMarker(35, Color::darkGrayColor());
}

} // namespace

// These expansions stand outside the unnamed namespace because C++ allows a class's member
// functions to be defined only in a namespace that encloses the class.
DL_M_FIXED(Rect)
DL_M_FIXED(Oval)
DL_M_FIXED(Text)
DL_M_FIXED(Bezier)
DL_M_FIXED(Polygon)
DL_M_FIXED(Star)
DL_M_FIXED(Union)
DL_M_FIXED(Intersection)
DL_M_FIXED(Difference)
DL_M_FIXED(CreateCanvas)
DL_M_FIXED(Frame)
DL_M_FIXED(Flickstage)
DL_M_FIXED(Feedback)
DL_M_FIXED(LeftView)
DL_M_FIXED(BottomView)
DL_M_FIXED(Symbol)
DL_M_FIXED(Shapes)
#undef DL_M_FIXED

void DLLooksmith::drawMExportNewWithItemColor(const Color& itemColor)
{
    // This icon has one colour, so it is passed for both; the finishes are used here for silver,
    // the highlight and the shadowed fill, none of which needs a second. Capturing by reference is
    // sound because the body runs before DLDrawToolbarFixed returns.
    DLDrawToolbarFixed(itemColor, itemColor, [&](const DLToolbarFinishes& f) {
        DLToolbarFillSolid(BezierPath::bezierPathWithRoundedRect(Rect(6, 3, 20, 19), 2, 2), DLLooksmith::strokeMenu());
        const BezierPath face = BezierPath::bezierPathWithRoundedRect(Rect(7, 4, 18, 17), 1, 1);
        f.fill(face, f.silverGradient());
        f.highlight(face);
        // A dark halo sets a pale arrow off the silver.
        Context* context = Context::current();
        // The halo is the arrow grown by one point at the sides, base and tip. Its alpha is undone
        // before the next steps, which would otherwise be drawn at 0.3 as well.
        context->saveGState();
        context->setAlpha(0.3);
        DLToolbarFillSolid(mUpArrow(12, 2, 23.5, 5.5, 31.5), Color::blackColor());
        context->restoreGState();
        // The arrow's shadow falls on the tray from a copy far above it,
        // which the clip hides; it lands exactly under the visible arrow.
        DLToolbarInLayer(0.4, [&] {
            Context* layer = Context::current();
            layer->saveGState();
            layer->clipToPath(BezierPath::bezierPathWithRoundedRect(Rect(7, 4, 18, 18), 1, 1));
            // The copy spans y 34 to 51.5, above the clip's top at 22, and its shadow is moved
            // down by 21, to 13. Base and offset must keep that difference, 34 − 21 = 13, to match
            // the visible arrow below. The clip also limits the shadow to the tray.
            f.fillSolidWithShadow(
                mExportArrow(34), itemColor,
                DLToolbarFinishes::shadowOf(Color::blackColor().colorWithAlphaComponent(0.69), 0, -21, 1.5));
            layer->restoreGState();
        });
        DLToolbarFillSolid(mExportArrow(13), itemColor);
    });
}

// The colours are captured by value so that the stored drawing keeps its own copies and does not
// rely on the caller's references.
#define DL_M_IMAGE_GETTER(Name, design)                                                                                \
    std::shared_ptr<platform::Image> DLLooksmith::imageOfM##Name##WithItemColor(const Color& itemColor,                \
                                                                                const Color& secondaryItemColor)       \
    {                                                                                                                  \
        return imageWithDrawing(                                                                                       \
            design, [itemColor, secondaryItemColor] { drawM##Name##WithItemColor(itemColor, secondaryItemColor); });   \
    }

// A name listed here also needs an entry among the per-call getters and `true` as the last value
// of its table row.
DL_M_IMAGE_GETTER(Rect, kMIconDesign)
DL_M_IMAGE_GETTER(Oval, kMIconDesign)
DL_M_IMAGE_GETTER(Text, kMIconDesign)
DL_M_IMAGE_GETTER(Polygon, kMIconDesign)
DL_M_IMAGE_GETTER(Star, kMIconDesign)
DL_M_IMAGE_GETTER(Bezier, kMBezierDesign)
DL_M_IMAGE_GETTER(Union, kMIconDesign)
DL_M_IMAGE_GETTER(Intersection, kMIconDesign)
DL_M_IMAGE_GETTER(Difference, kMIconDesign)
DL_M_IMAGE_GETTER(VerticalFlip, kMIconDesign)
DL_M_IMAGE_GETTER(HorizontalFlip, kMIconDesign)
DL_M_IMAGE_GETTER(AlignHDistribute, kMIconDesign)
DL_M_IMAGE_GETTER(AlignVDistribute, kMIconDesign)
#undef DL_M_IMAGE_GETTER

#define DL_M_ALIGN_IMAGE_GETTER(Edge)                                                                                  \
    std::shared_ptr<platform::Image> DLLooksmith::imageOfMAlign##Edge##WithItemColor(                                  \
        const Color& itemColor, const Color& secondaryItemColor, bool hasCanvas)                                       \
    {                                                                                                                  \
        return imageWithDrawing(kMIconDesign, [itemColor, secondaryItemColor, hasCanvas] {                             \
            drawMAlign##Edge##WithItemColor(itemColor, secondaryItemColor, hasCanvas);                                 \
        });                                                                                                            \
    }

DL_M_ALIGN_IMAGE_GETTER(VTop)
DL_M_ALIGN_IMAGE_GETTER(VCenter)
DL_M_ALIGN_IMAGE_GETTER(VBottom)
DL_M_ALIGN_IMAGE_GETTER(HLeft)
DL_M_ALIGN_IMAGE_GETTER(HCenter)
DL_M_ALIGN_IMAGE_GETTER(HRight)
#undef DL_M_ALIGN_IMAGE_GETTER

namespace {

// Drawing-table rows show each icon in the blue item colours, the alignment
// icons with the canvas.
#define DL_M_ROW(Name, w, getter)                                                                                      \
    DLLooksmith::DrawingEntry                                                                                          \
    {                                                                                                                  \
        "drawM" #Name "WithItemColor:secondaryItemColor:", {w, 32},                                                    \
            "itemColor blueItem, secondaryItemColor secondaryBlueItem",                                                \
            [] {                                                                                                       \
                DLLooksmith::drawM##Name##WithItemColor(DLLooksmith::blueItem(), DLLooksmith::secondaryBlueItem());    \
            },                                                                                                         \
            getter                                                                                                     \
    }
// The colours are looked up inside the lambda, when the row is drawn, not when the table is built.
// The last `true` is the row's getter flag, separate from the `true` passed for hasCanvas.
#define DL_M_ALIGN_ROW(Edge)                                                                                           \
    DLLooksmith::DrawingEntry                                                                                          \
    {                                                                                                                  \
        "drawMAlign" #Edge "WithItemColor:secondaryItemColor:hasCanvas:", {32, 32},                                    \
            "itemColor blueItem, secondaryItemColor secondaryBlueItem, hasCanvas YES",                                 \
            [] {                                                                                                       \
                DLLooksmith::drawMAlign##Edge##WithItemColor(DLLooksmith::blueItem(),                                  \
                                                             DLLooksmith::secondaryBlueItem(), true);                  \
            },                                                                                                         \
            true                                                                                                       \
    }

// Adapts a getter to the common argument list. The getter is a template parameter, so each one
// yields a plain function whose address can go into the table. Arguments must come as colour,
// colour, flag: at() throws when there are too few, and std::get throws when an argument holds
// another type.
template <std::shared_ptr<platform::Image> (*Getter)(const Color&, const Color&, bool)>
std::shared_ptr<platform::Image> mImageFromColorsAndFlag(const std::vector<DLLooksmith::GetterArgument>& arguments)
{
    return Getter(std::get<Color>(arguments.at(0)), std::get<Color>(arguments.at(1)), std::get<bool>(arguments.at(2)));
}

} // namespace

DLLooksmithPart DLLooksmithToolbarLightPart()
{
    DLLooksmithPart part;
    // The width in each row must hold the whole icon, including a menu marker: Symbol's runs from
    // 27 to 34 and Shapes' from 35 to 42. The export icon is written out by hand because it takes
    // a single colour and is shown in whiteItem, which the row macro cannot express.
    part.drawings = {
        DL_M_ROW(Rect, 32, true),
        DL_M_ROW(Oval, 32, true),
        DL_M_ROW(Text, 32, true),
        DL_M_ROW(Bezier, 37, true),
        DL_M_ROW(Polygon, 32, true),
        DL_M_ROW(Star, 32, true),
        DL_M_ROW(Union, 32, true),
        DL_M_ROW(Intersection, 32, true),
        DL_M_ROW(Difference, 32, true),
        DL_M_ROW(CreateCanvas, 32, false),
        DL_M_ROW(Frame, 32, false),
        DL_M_ROW(Front, 32, false),
        DL_M_ROW(Back, 32, false),
        DL_M_ROW(Symbol, 34, false),
        DL_M_ROW(Group, 32, false),
        DL_M_ROW(Ungroup, 32, false),
        DL_M_ROW(Combine, 44, false),
        DL_M_ROW(Flickstage, 32, false),
        DL_M_ROW(Feedback, 32, false),
        DL_M_ROW(HorizontalFlip, 32, true),
        DL_M_ROW(VerticalFlip, 32, true),
        {"drawMExportNewWithItemColor:",
         {32, 32},
         "itemColor whiteItem",
         [] { DLLooksmith::drawMExportNewWithItemColor(DLLooksmith::whiteItem()); },
         false},
        DL_M_ROW(Align, 40, false),
        DL_M_ROW(LeftView, 32, false),
        DL_M_ROW(BottomView, 32, false),
        DL_M_ROW(Shapes, 42, false),
        DL_M_ROW(Contract, 32, false),
        DL_M_ROW(Expand, 32, false),
        DL_M_ALIGN_ROW(VTop),
        DL_M_ALIGN_ROW(VCenter),
        DL_M_ALIGN_ROW(VBottom),
        DL_M_ALIGN_ROW(HLeft),
        DL_M_ALIGN_ROW(HCenter),
        DL_M_ALIGN_ROW(HRight),
        DL_M_ROW(AlignHDistribute, 32, true),
        DL_M_ROW(AlignVDistribute, 32, true),
    };
// "cc" stands for the two colours that DLImageFromTwoColors passes on; the code and the adapter
// have to agree.
#define DL_M_GETTER(Name)                                                                                              \
    DLLooksmith::PerCallGetter{"imageOfM" #Name "WithItemColor", "cc",                                                 \
                               &DLImageFromTwoColors<&DLLooksmith::imageOfM##Name##WithItemColor>}
// Here the code is "ccb", in the order in which mImageFromColorsAndFlag reads its arguments: two
// colours, then the canvas flag.
#define DL_M_ALIGN_GETTER(Edge)                                                                                        \
    DLLooksmith::PerCallGetter                                                                                         \
    {                                                                                                                  \
        "imageOfMAlign" #Edge "WithItemColor", "ccb",                                                                  \
            &mImageFromColorsAndFlag<&DLLooksmith::imageOfMAlign##Edge##WithItemColor>                                 \
    }
    // These entries match the rows flagged `true` above, though in another order. They are called
    // by name with arguments, so a getter's name must stay in step with its function.
    part.perCallGetters = {
        DL_M_GETTER(Rect),
        DL_M_GETTER(Oval),
        DL_M_GETTER(Text),
        DL_M_GETTER(Polygon),
        DL_M_GETTER(Star),
        DL_M_GETTER(Bezier),
        DL_M_GETTER(Union),
        DL_M_GETTER(Intersection),
        DL_M_GETTER(Difference),
        DL_M_GETTER(VerticalFlip),
        DL_M_GETTER(HorizontalFlip),
        DL_M_GETTER(AlignHDistribute),
        DL_M_GETTER(AlignVDistribute),
        DL_M_ALIGN_GETTER(VTop),
        DL_M_ALIGN_GETTER(VCenter),
        DL_M_ALIGN_GETTER(VBottom),
        DL_M_ALIGN_GETTER(HLeft),
        DL_M_ALIGN_GETTER(HCenter),
        DL_M_ALIGN_GETTER(HRight),
    };
#undef DL_M_GETTER
#undef DL_M_ALIGN_GETTER
    return part;
}
#undef DL_M_ROW
#undef DL_M_ALIGN_ROW
