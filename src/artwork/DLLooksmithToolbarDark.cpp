// The dark toolbar's icons of the drawing tools and of the buttons: the
// seven tool icons that fit a frame, the pull-down, new-canvas, export,
// live-preview, feedback, panel and share icons, and the part that names
// every dark toolbar drawing and its image getters.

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

// The plain size of the square tool icons. The frame macro below scales from it and the image
// getters take it as their image size, while the table rows at the end repeat 32, 32 as literals,
// so a change here has to be made there too.
constexpr Size kTbToolDesign{32, 32};
// The pen icon gets 5 units more in width than the other tools; its rows in the drawing table
// repeat 37, 32.
constexpr Size kTbBezierDesign{37, 32};

// The frame variant's space and finishes; nothing when the frame leaves
// nothing to draw into.
template <typename Body>
void tbInFrame(Size design, const Rect& frame, qint64 resizing, const Color& item, const Color& secondary, Body body)
{
    // The frame object is a named local so that it lives until body has returned. It also has to
    // exist before the finishes, which take their shadow scale from it.
    DLArtworkFrame space(design, frame, resizing);
    if (!space.canDraw())
        return;
    // Body draws in design units and never sees the frame. The scale handed over here is what lets
    // shadow offsets and blurs follow the size the icon is really drawn at.
    const DLToolbarFinishes finishes(item, secondary, space.shadowScale());
    body(finishes);
}

// Same centre height and radius as tbStar, but with 0 for the inner radius, which asks for
// straight sides between the five points. The top point is at y = 14.75 + 13.25 = 28 and the flat
// base at 14.75 - 13.25 × cos 36° ≈ 4.03.
BezierPath tbPentagon()
{
    return DLToolbarStarPath({16.25, 14.75}, 5, 13.25, 0);
}

// Five points, one up, filling (3.9, 4.03)–(29.1, 28).
BezierPath tbStar()
{
    return DLToolbarStarPath({16.5, 14.75}, 5, 13.25, 6.1);
}

// The window outline of the panel toggles, (1, 7)–(24, 25) less the pane.
BezierPath tbPanelOutline(const Rect& pane)
{
    // The pane has to lie within the window's rectangle. What it leaves on each side becomes the
    // thickness of that side, so the wide bar of a panel icon is made by pushing the pane away
    // from one edge.
    return DLToolbarCutOut(BezierPath::bezierPathWithRect(Rect(1, 7, 23, 18)), {BezierPath::bezierPathWithRect(pane)});
}

// The body is 24 units wide with a 4-unit margin in the 32-unit design, which leaves room for the
// shadow under it.
void tbDrawRectangle(const DLToolbarFinishes& f)
{
    f.raised(BezierPath::bezierPathWithRoundedRect(Rect(4, 4, 24, 24), 4, 4), f.itemGradient());
}

// Takes the same 24-unit box as the rectangle, so the two icons match in size and margin.
void tbDrawOval(const DLToolbarFinishes& f)
{
    f.raised(BezierPath::bezierPathWithOvalInRect(Rect(4, 4, 24, 24)), f.itemGradient());
}

// Colours come from the finishes alone, as in the other tool bodies, so one function serves both
// the framed and the plain variant.
void tbDrawPolygon(const DLToolbarFinishes& f)
{
    f.raised(tbPentagon(), f.itemGradient());
}

// Differs from the polygon icon only in the path; the gradient and the raised finish are shared.
void tbDrawStar(const DLToolbarFinishes& f)
{
    f.raised(tbStar(), f.itemGradient());
}

// Puts the finish together by hand instead of calling raised, because the inner highlight has to
// be replaced by a weaker one.
void tbDrawText(const DLToolbarFinishes& f)
{
    // The two numbers are the letter's lower and upper limits, the same 4 to 28 that the square
    // and the circle fill.
    const BezierPath letter = DLToolbarLetterA(4, 28);
    // The fill comes first, since the inner shadow that follows is painted over it along the
    // letter's edges. That inner shadow is given the scale explicitly because it does not go
    // through a method of the finishes.
    f.fillWithShadow(letter, f.itemGradient(), f.edgeShadow());
    // Softer than the top highlight: the letter's strokes are thin.
    DLDrawInnerShadow(letter, DLToolbarFinishes::shadowOf(Color::whiteColor().colorWithAlphaComponent(0.3), 0, -1, 1),
                      f.scale());
}

// Paints back to front: nib, curve, holder, the slit in the nib, then the two handles. The handles
// come last because they cover the ends of the curve, and the slit follows the nib because it lies
// on it.
void tbDrawBezier(const DLToolbarFinishes& f)
{
    // The nib, pointed at the top, with the breather hole low in its body.
    BezierPath nib;
    // The nib is built about the axis x = 18.5, from 12 to 25 across. Its base is at 10.5 and the
    // holder ends at 10, so half a unit stays open between them.
    nib.moveToPoint({12, 10.5});
    nib.lineToPoint({25, 10.5});
    nib.lineToPoint({25, 16});
    // In curveToPoint the end point comes first and the two control points follow. The controls of
    // the two sides mirror each other about 18.5: 25 and 20.5 on the right answer 12 and 16.5 on
    // the left.
    nib.curveToPoint({18.5, 29}, {25, 21}, {20.5, 25});
    nib.curveToPoint({12, 16}, {16.5, 25}, {12, 21});
    nib.closePath();
    // The hole is cut out of the path, not painted over it, so the background shows through and
    // the raised finish also follows the hole's rim. It is centred on the nib's axis at (18.5,
    // 15).
    f.raised(DLToolbarCutOut(nib, {BezierPath::bezierPathWithOvalInRect(Rect(17, 13.5, 3, 3))}), f.silverGradient());
    // The curve the pen draws: a quarter circle about (16.5, 16.5).
    BezierPath curve;
    // Starts at the top of the circle of radius 13 and ends at its leftmost point.
    curve.moveToPoint({16.5, 29.5});
    // 0.5523 is the usual factor for drawing a quarter circle with one cubic curve. Here k ≈ 7.18,
    // so the controls are (9.32, 29.5) and (3.5, 23.68), straight along the tangents at the two
    // ends. A new radius must change the 13 and the end points together.
    const double k = 13 * 0.5523;
    curve.curveToPoint({3.5, 16.5}, {16.5 - k, 29.5}, {3.5, 16.5 + k});
    f.strokeWithShadow(curve, f.item(), 1, f.edgeShadow());
    // The holder: upper corners rounded.
    BezierPath holder;
    // The holder spans 11 to 26, one unit more than the nib on either side, and shares its axis.
    holder.moveToPoint({11, 4});
    holder.lineToPoint({26, 4});
    holder.lineToPoint({26, 8});
    // The arc rounds the corner at (26, 10). The line before it stops at (26, 8), exactly 2 units
    // short, which is where an arc of radius 2 touches the side; with another radius the line's
    // end would have to move as well.
    holder.appendBezierPathWithArcFromPoint({26, 10}, {24, 10}, 2);
    holder.lineToPoint({13, 10});
    // Leaves the path at (11, 8), so closing it draws the straight left side down to (11, 4).
    holder.appendBezierPathWithArcFromPoint({11, 10}, {11, 8}, 2);
    holder.closePath();
    f.raised(holder, f.itemGradient());
    // The slit starts at 16.5, the top of the breather hole (13.5 + 3), and stops at 27.5, just
    // under the upper handle that begins at 27.75.
    DLToolbarStroke(DLLinePath({18.5, 16.5}, {18.5, 27.5}),
                    DLToolbarFinishes::shadowed(DLLooksmith::tbNormalColor(), 0.8));
    const Color ring = DLToolbarFinishes::highlighted(DLLooksmith::tbNormalColor(), 0.8);
    // The handles are centred at (18.5, 29.5) and (3.5, 14.5), 2 units past the ends of the curve.
    // The ring's outer edge lies 1.75 + 0.75 = 2.5 from the centre, so it overlaps each end by
    // half a unit and no gap shows.
    for (const Rect& handle : {Rect(16.75, 27.75, 3.5, 3.5), Rect(1.75, 12.75, 3.5, 3.5)}) {
        const BezierPath oval = BezierPath::bezierPathWithOvalInRect(handle);
        // Filled before the ring is stroked, so that the inner half of the ring covers the edge of
        // the fill.
        f.fillSolidWithShadow(oval, DLLooksmith::toolbarGradientColor3(), f.edgeShadow());
        DLToolbarStroke(oval, ring, 1.5);
    }
}

// The dots carry the item colour and the square stays silver. Neither is given an outer shadow,
// unlike the raised tool icons.
void tbDrawFrame(const DLToolbarFinishes& f)
{
    // The dots are painted first; the square in the middle follows on top of them.
    f.fill(DLToolbarFrameDots(), f.itemGradient());
    // A double-headed arrow from lower left to upper right, cut from the square.
    const BezierPath arrow = DLToolbarDiagonalArrow({16, 16}, 6.5 * std::sqrt(0.5));
    // The square runs from 8 to 24, so arrow and square share the centre (16, 16). The arrow's
    // reach is given per axis: 6.5 along the diagonal is 6.5 × √½ ≈ 4.6 in x and in y, well inside
    // the square's half width of 8.
    const BezierPath square = DLToolbarCutOut(BezierPath::bezierPathWithRoundedRect(Rect(8, 8, 16, 16), 3, 3), {arrow});
    f.fill(square, f.silverGradient());
    f.highlight(square);
}

} // namespace

// Defines two members per icon. The plain one forwards to the framed one with a frame equal to the
// design size, so both share one body and are drawn unscaled in the plain case. The design is
// pasted as text and used with .width and .height, so pass a named constant: a braced size has a
// comma that would split the macro's arguments.
#define DL_TB_FRAME_VARIANT(Name, design, body)                                                                  \
    void DLLooksmith::drawTb##Name##WithFrame(const Rect& frame, qint64 resizing, const Color& itemColor,          \
                                              const Color& secondaryItemColor)                                     \
    {                                                                                                              \
        tbInFrame(design, frame, resizing, itemColor, secondaryItemColor, body);                                   \
    }                                                                                                              \
    void DLLooksmith::drawTb##Name##WithItemColor(const Color& itemColor, const Color& secondaryItemColor)         \
    {                                                                                                              \
        drawTb##Name##WithFrame(Rect(0, 0, design.width, design.height), qint64(DLResizingBehavior::AspectFit),    \
                                itemColor, secondaryItemColor);                                                    \
    }

// The name given here becomes part of two member names, which DLLooksmith must declare. An icon
// added to this list also needs its two rows in the table below.
DL_TB_FRAME_VARIANT(Rectangle, kTbToolDesign, tbDrawRectangle)
DL_TB_FRAME_VARIANT(Oval, kTbToolDesign, tbDrawOval)
DL_TB_FRAME_VARIANT(Polygon, kTbToolDesign, tbDrawPolygon)
DL_TB_FRAME_VARIANT(Star, kTbToolDesign, tbDrawStar)
DL_TB_FRAME_VARIANT(Text, kTbToolDesign, tbDrawText)
DL_TB_FRAME_VARIANT(Bezier, kTbBezierDesign, tbDrawBezier)
DL_TB_FRAME_VARIANT(Frame, kTbToolDesign, tbDrawFrame)
#undef DL_TB_FRAME_VARIANT

void DLLooksmith::drawTbSymbolWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    // The item colours travel inside the finishes, so the drawing itself captures nothing.
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The circle spans 5 to 29 by 4 to 28 and is centred at (17, 16), the point the arrows are
        // also built around. Moving one means moving the other.
        f.raised(DLToolbarCutOut(BezierPath::bezierPathWithOvalInRect(Rect(5, 4, 24, 24)),
                                 {DLToolbarChasingArrows({17, 16})}),
                 f.itemGradient());
        // The menu marker is placed 7 units before the right edge of the icon: 34 - 7 = 27. The
        // other pull-downs keep the same distance, so a new width in the drawing table calls for a
        // new number here.
        DLDrawToolbarMenuMarker(27);
    });
}

void DLLooksmith::drawTbShapesWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The tile is divided into four cells of 7 units, 2.5 in from its edges and 5 apart: 12.5
        // to 19.5 and 24.5 to 31.5 across. The star's centre is at 21.6 and not at the cell's
        // middle, 22, because a five-pointed star reaches 4.5 up but only about 3.6 down; from
        // 17.96 to 26.1 it looks centred.
        const BezierPath tile = DLToolbarCutOut(
            BezierPath::bezierPathWithRoundedRect(Rect(10, 4, 24, 24), 4, 4),
            {BezierPath::bezierPathWithRect(Rect(12.5, 18.5, 7, 7)), DLToolbarStarPath({28, 21.6}, 5, 4.5, 2),
             DLClosedPolygon({{12.5, 6.5}, {19.5, 6.5}, {16, 13.5}}),
             BezierPath::bezierPathWithOvalInRect(Rect(24.5, 6.5, 7, 7))});
        // The four shapes are holes, so one raised call gives the tile's edge and the holes the
        // same finish.
        f.raised(tile, f.itemGradient());
        // Again 7 units before the right edge, 42 - 7, and just clear of the tile, which ends at
        // 34.
        DLDrawToolbarMenuMarker(35);
    });
}

void DLLooksmith::drawTbCreateCanvasWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The upper right corner is left off along the diagonal from (31, 22) to (25, 28). The
        // plus sits at x = 14, a little left of the sheet's middle, away from that corner.
        const BezierPath sheet = DLToolbarCutOut(DLClosedPolygon({{1, 4}, {31, 4}, {31, 22}, {25, 28}, {1, 28}}),
                                                 {DLToolbarPlus({14, 16}, 6, 2.5)});
        f.raised(sheet, f.itemGradient());
        // The fold reuses the diagonal's two end points and adds (25, 22), so its long side
        // coincides with the cut edge. Change the sheet's corner and this triangle together.
        const BezierPath corner = DLClosedPolygon({{25, 22}, {31, 22}, {25, 28}});
        // Drawn after the sheet so that its shadow, which falls one unit down, darkens the sheet
        // beneath the fold and lifts it off the paper.
        f.fillSolidWithShadow(corner, DLToolbarFinishes::highlighted(DLLooksmith::tbNormalColor(), 0.8),
                              DLToolbarFinishes::shadowOf(Color::blackColor().colorWithAlphaComponent(0.48), 0, -1, 2));
        f.highlight(corner);
    });
}

namespace {

// An upward arrow in (11.5, base)–(20.5, base + 17.5).
BezierPath tbExportArrow(double base)
{
    // The shaft is 4 units wide and the head 9, both about x = 16. Only the height varies, so two
    // calls with different bases give copies that line up exactly.
    return DLClosedPolygon({{14, base},
                            {18, base},
                            {18, base + 11},
                            {20.5, base + 11},
                            {16, base + 17.5},
                            {11.5, base + 11},
                            {14, base + 11}});
}

} // namespace

void DLLooksmith::drawTbExportNewWithItemColor(const Color& itemColor)
{
    // There is one colour to work with, so it stands in for the secondary one too. It is also
    // captured, because the arrow is filled with it directly and not with a gradient of the
    // finishes.
    DLDrawToolbarFixed(itemColor, itemColor, [&](const DLToolbarFinishes& f) {
        // The same path is filled here and used as the clip below, which keeps the arrow's shadow
        // from leaving the tray.
        const BezierPath tray = BezierPath::bezierPathWithRoundedRect(Rect(6, 4, 20, 18), 1, 1);
        f.raised(tray, f.silverGradient());
        // The arrow's shadow falls into the tray from a copy far above it,
        // which the clip hides: a slot the arrow seems to come out of.
        Context* context = Context::current();
        // The saved state is what ends the clip again. The layer is opened inside it and must be
        // closed before the state is restored.
        context->saveGState();
        context->clipToPath(tray);
        context->beginTransparencyLayer();
        const platform::Shadow dropped =
            DLToolbarFinishes::shadowOf(Color::blackColor().colorWithAlphaComponent(0.69), 0, -21, 1.5);
        // The copy stands at 34 to 51.5, above the tray's top at 22, so the clip removes it. Its
        // shadow is moved down by 21 and starts at 13, one unit below the visible arrow at 14. The
        // base, the offset and the visible arrow's base have to change together.
        f.fillSolidWithShadow(tbExportArrow(34), itemColor, dropped);
        context->endTransparencyLayer();
        context->restoreGState();
        // Drawn once the clip is gone, since the arrow rises to 31.5, far out of the tray.
        DLToolbarFillSolid(tbExportArrow(14), itemColor);
    });
}

void DLLooksmith::drawTbFlickstageWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The phone spans 14 to 30 across, leaving the left part of the icon to the broadcast
        // waves.
        const BezierPath body = BezierPath::bezierPathWithRoundedRect(Rect(14, 3, 16, 26), 2, 2);
        // Fill and highlight are separate calls here so that the phone can take a shadow of its
        // own instead of the edge shadow.
        f.fillWithShadow(body, f.silverGradient(),
                         DLToolbarFinishes::shadowOf(Color::blackColor().colorWithAlphaComponent(0.69), 0, -1, 2));
        f.highlight(body);
        const Color off = DLLooksmith::displayColorOff();
        // The screen leaves 1 unit of body at the sides and 4 above and below. The lower 4 hold
        // the round button, centred at x = 22 like the body.
        f.fill(BezierPath::bezierPathWithRect(Rect(15, 7, 14, 18)),
               platform::Gradient(DLToolbarFinishes::highlighted(off, 0.3), off));
        DLToolbarFillSolid(BezierPath::bezierPathWithOvalInRect(Rect(21, 4, 2, 2)),
                           Color::colorWithRed(0.353, 0.353, 0.353));
        // The broadcast, only within the wedge that opens from the phone.
        Context* context = Context::current();
        context->saveGState();
        // The wedge's tip, (2.5, 16), is the common centre of both circles and of the dot.
        // Clipping to it turns the full circles into arcs facing the phone, so if the centre moves
        // the tip must follow.
        context->clipToPath(DLClosedPolygon({{16, 29}, {16, 2}, {2.5, 16}}));
        context->beginTransparencyLayer();
        // The radii are 8 and 4.5. With a 2-unit stroke the outer wave reaches x = 2.5 + 8 + 1 =
        // 11.5, short of the phone's edge at 14.
        BezierPath waves = BezierPath::bezierPathWithOvalInRect(Rect(-5.5, 8, 16, 16));
        waves.appendBezierPathWithOvalInRect(Rect(-2, 11.5, 9, 9));
        f.strokeWithShadow(waves, f.item(), 2, f.edgeShadow());
        // The dot has radius 2 and is under the clip as well, so just the slice inside the wedge
        // appears.
        f.fillWithShadow(BezierPath::bezierPathWithOvalInRect(Rect(0.5, 14, 4, 4)), f.itemGradient(), f.edgeShadow());
        context->endTransparencyLayer();
        context->restoreGState();
    });
}

void DLLooksmith::drawTbFeedbackWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        // The exclamation mark is made of two holes about x = 16, the bubble's middle. The bar's
        // corner radius, 1.25, is half its width and gives it round ends; the dot ends at 11 and
        // the bar starts at 13, 2 units apart.
        const BezierPath mark =
            DLToolbarCutOut(DLToolbarSpeechBubble({16, 16}, 12, {6, 3}), {BezierPath::bezierPathWithRoundedRect(Rect(14.75, 13, 2.5, 9), 1.25, 1.25),
                                     BezierPath::bezierPathWithOvalInRect(Rect(14.75, 8.5, 2.5, 2.5))});
        f.raised(mark, f.itemGradient());
    });
}

void DLLooksmith::drawTbLeftViewWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    // The pane from (7, 9) to (22, 23) leaves 6 units on the left and 2 on the other sides, and
    // the wide strip is the panel. The last argument is given explicitly here, where most icons
    // use raised's default.
    DLDrawToolbarFixed(itemColor, secondaryItemColor,
            [](const DLToolbarFinishes& f) { f.raised(tbPanelOutline(Rect(7, 9, 15, 14)), f.itemGradient(), 90); });
}

void DLLooksmith::drawTbBottomViewWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor,
            [](const DLToolbarFinishes& f) { f.raised(tbPanelOutline(Rect(3, 9, 19, 10)), f.itemGradient(), 90); });
}

void DLLooksmith::drawTbShareWithItemColor(const Color& itemColor)
{
    BezierPath tray;
    // The tray is left open at the top between 13.5 and 19.5 for the arrow's shaft. The path must
    // not be closed; the square caps already take half a unit off the gap on either side.
    tray.moveToPoint({13.5, 21.5});
    tray.lineToPoint({8.5, 21.5});
    tray.lineToPoint({8.5, 7.5});
    tray.lineToPoint({24.5, 7.5});
    tray.lineToPoint({24.5, 21.5});
    tray.lineToPoint({19.5, 21.5});
    DLToolbarStroke(tray, DLLooksmith::colorGrT(), 1, platform::LineCapStyle::Square);
    BezierPath arrow;
    // Two subpaths in one stroke. The shaft stops at 27.5, one unit below the tip, and its square
    // cap carries it on to 28, where it runs into the head.
    arrow.moveToPoint({16.5, 14.5});
    arrow.lineToPoint({16.5, 27.5});
    arrow.moveToPoint({12.5, 24.5});
    arrow.lineToPoint({16.5, 28.5});
    arrow.lineToPoint({20.5, 24.5});
    DLToolbarStroke(arrow, itemColor, 1, platform::LineCapStyle::Square);
}

// Unlike the kept getters, these have no slot: each call asks for an image, since the colours may
// differ. The colours are captured by value so that the drawing does not depend on the caller's
// references.
#define DL_TB_IMAGE_GETTER(Name, design)                                                                           \
    std::shared_ptr<platform::Image> DLLooksmith::imageOfTb##Name##WithItemColor(const Color& itemColor,          \
                                                                                 const Color& secondaryItemColor) \
    {                                                                                                            \
        return imageWithDrawing(design, [itemColor, secondaryItemColor] {                                        \
            drawTb##Name##WithItemColor(itemColor, secondaryItemColor);                                          \
        });                                                                                                      \
    }

// The size must agree with the one in the icon's table row. The two flips are drawn in the
// commands file, but their getters are made here with the others.
DL_TB_IMAGE_GETTER(Rectangle, kTbToolDesign)
DL_TB_IMAGE_GETTER(Oval, kTbToolDesign)
DL_TB_IMAGE_GETTER(Polygon, kTbToolDesign)
DL_TB_IMAGE_GETTER(Star, kTbToolDesign)
DL_TB_IMAGE_GETTER(Text, kTbToolDesign)
DL_TB_IMAGE_GETTER(Bezier, kTbBezierDesign)
DL_TB_IMAGE_GETTER(VerticalFlip, kTbToolDesign)
DL_TB_IMAGE_GETTER(HorizontalFlip, kTbToolDesign)
#undef DL_TB_IMAGE_GETTER

namespace {

// Drawing-table rows show each icon in the blue item colours.
#define DL_TB_ROW(Name, w, h)                                                                                    \
    DLLooksmith::DrawingEntry                                                                                    \
    {                                                                                                            \
        "drawTb" #Name "WithItemColor:secondaryItemColor:", {w, h},                                              \
            "itemColor blueItem, secondaryItemColor secondaryBlueItem",                                          \
            [] {                                                                                                 \
                DLLooksmith::drawTb##Name##WithItemColor(DLLooksmith::blueItem(),                                \
                                                         DLLooksmith::secondaryBlueItem());                      \
            },                                                                                                   \
            false                                                                                                \
    }
// The numbers w and h are used twice, as the frame drawn and, through #w and #h, as text in the
// row's description. Pass plain literals, because a constant's name would appear in the
// description unchanged.
#define DL_TB_FRAME_ROW(Name, w, h)                                                                              \
    DLLooksmith::DrawingEntry                                                                                    \
    {                                                                                                            \
        "drawTb" #Name "WithFrame:resizing:itemColor:secondaryItemColor:", {w, h},                               \
            "frame (0, 0, " #w ", " #h "), resizing 0, itemColor blueItem, secondaryItemColor secondaryBlueItem",  \
            [] {                                                                                                 \
                DLLooksmith::drawTb##Name##WithFrame(Rect(0, 0, w, h), 0, DLLooksmith::blueItem(),                \
                                                     DLLooksmith::secondaryBlueItem());                          \
            },                                                                                                   \
            false                                                                                                \
    }

} // namespace

// Gathers rows for drawings from both dark toolbar files. The loop after the table marks the icons
// that have image getters by comparing whole selector strings, so a selector spelled differently
// there simply matches nothing and its row stays unmarked, with no error. The framed rows have
// other selectors and are not touched.
DLLooksmithPart DLLooksmithToolbarDarkPart()
{
    DLLooksmithPart part;
    // The order of the rows is kept in DLLooksmith's tables, where this part's rows follow those
    // of the parts before it. Icons with a framed variant list that one first.
    part.drawings = {
        DL_TB_FRAME_ROW(Rectangle, 32, 32),
        DL_TB_ROW(Rectangle, 32, 32),
        DL_TB_FRAME_ROW(Oval, 32, 32),
        DL_TB_ROW(Oval, 32, 32),
        DL_TB_FRAME_ROW(Polygon, 32, 32),
        DL_TB_ROW(Polygon, 32, 32),
        DL_TB_FRAME_ROW(Star, 32, 32),
        DL_TB_ROW(Star, 32, 32),
        DL_TB_FRAME_ROW(Text, 32, 32),
        DL_TB_ROW(Text, 32, 32),
        DL_TB_FRAME_ROW(Bezier, 37, 32),
        DL_TB_ROW(Bezier, 37, 32),
        DL_TB_FRAME_ROW(Frame, 32, 32),
        DL_TB_ROW(Frame, 32, 32),
        DL_TB_ROW(Symbol, 34, 32),
        DL_TB_ROW(Shapes, 42, 32),
        DL_TB_ROW(CreateCanvas, 32, 32),
        {"drawTbExportNewWithItemColor:", {32, 32}, "itemColor yellowItem",
         [] { DLLooksmith::drawTbExportNewWithItemColor(DLLooksmith::yellowItem()); }, false},
        DL_TB_ROW(Flickstage, 32, 32),
        DL_TB_ROW(Feedback, 32, 32),
        DL_TB_ROW(LeftView, 32, 32),
        DL_TB_ROW(BottomView, 32, 32),
        {"drawTbShareWithItemColor:", {32, 32}, "itemColor blueItem",
         [] { DLLooksmith::drawTbShareWithItemColor(DLLooksmith::blueItem()); }, false},
        DL_TB_ROW(Front, 32, 32),
        DL_TB_ROW(Back, 32, 32),
        DL_TB_ROW(Group, 32, 32),
        DL_TB_ROW(Ungroup, 32, 32),
        DL_TB_ROW(VerticalFlip, 32, 32),
        DL_TB_ROW(HorizontalFlip, 32, 32),
        DL_TB_ROW(Combine, 44, 32),
        DL_TB_ROW(Union, 32, 32),
        DL_TB_ROW(Difference, 32, 32),
        DL_TB_ROW(Intersection, 32, 32),
        DL_TB_ROW(Align, 40, 32),
        DL_TB_ROW(Expand, 32, 32),
        DL_TB_ROW(Contract, 32, 32),
    };
    // The getters of the frame-less tool icons and the flips.
    for (const char* name : {"drawTbRectangleWithItemColor:secondaryItemColor:",
                             "drawTbOvalWithItemColor:secondaryItemColor:",
                             "drawTbPolygonWithItemColor:secondaryItemColor:",
                             "drawTbStarWithItemColor:secondaryItemColor:",
                             "drawTbTextWithItemColor:secondaryItemColor:",
                             "drawTbBezierWithItemColor:secondaryItemColor:",
                             "drawTbVerticalFlipWithItemColor:secondaryItemColor:",
                             "drawTbHorizontalFlipWithItemColor:secondaryItemColor:"})
        for (DLLooksmith::DrawingEntry& entry : part.drawings)
            if (std::string_view(entry.selector) == name)
                entry.hasImageGetter = true;
    // These eight entries answer the eight selectors marked above, so the two lists have to be
    // changed together. "cc" announces two colours, and the template reads exactly those: fewer
    // than two arguments make at() throw, and an argument of another type makes std::get throw.
    part.perCallGetters = {
        {"imageOfTbRectangleWithItemColor", "cc", &DLImageFromTwoColors<&DLLooksmith::imageOfTbRectangleWithItemColor>},
        {"imageOfTbOvalWithItemColor", "cc", &DLImageFromTwoColors<&DLLooksmith::imageOfTbOvalWithItemColor>},
        {"imageOfTbPolygonWithItemColor", "cc", &DLImageFromTwoColors<&DLLooksmith::imageOfTbPolygonWithItemColor>},
        {"imageOfTbStarWithItemColor", "cc", &DLImageFromTwoColors<&DLLooksmith::imageOfTbStarWithItemColor>},
        {"imageOfTbTextWithItemColor", "cc", &DLImageFromTwoColors<&DLLooksmith::imageOfTbTextWithItemColor>},
        {"imageOfTbBezierWithItemColor", "cc", &DLImageFromTwoColors<&DLLooksmith::imageOfTbBezierWithItemColor>},
        {"imageOfTbVerticalFlipWithItemColor", "cc",
         &DLImageFromTwoColors<&DLLooksmith::imageOfTbVerticalFlipWithItemColor>},
        {"imageOfTbHorizontalFlipWithItemColor", "cc",
         &DLImageFromTwoColors<&DLLooksmith::imageOfTbHorizontalFlipWithItemColor>},
    };
    // The kept getters stay empty, because the image getters of this part take colours and cannot
    // share one stored image.
    return part;
}
