// The touch-bar icons: white operators, zoom, grid and sheet icons; the
// colour and gradient previews; the check box and the eye of the toggles; the
// density icons with their pixel samples; the create-tool icons, which show
// the dark toolbar's tool icons; the group, ungroup, align and pen icons; and
// the part that names them all and their image getters.

#include "artwork/DLLooksmithParts.h"
#include "artwork/DLLooksmithToolbarFinishes.h"

#include "platform/Bitmap.h"
#include "platform/Font.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Design sizes in points. A drawing lays out its shapes in one of these fixed squares, with y
// running upward, and the frame variant maps that square onto the caller's frame. The variant
// without a frame passes the design size itself as the frame. The rows of the part at the end
// repeat the same sizes as plain numbers, so a change here has to be made there too.
constexpr Size kTouchBarSmall{20, 20};
constexpr Size kTouchBarTool{30, 30};
constexpr Size kTouchBarCommand{24, 24};

// The frame variant's space: `body` runs in design coordinates with the
// frame's shadow scale; nothing when the frame leaves nothing to draw into.
template <typename Body>
void tchInFrame(Size design, const Rect& frame, qint64 resizing, Body body)
{
    // The space object stays in scope while `body` runs, so the drawing happens within its
    // lifetime. The shadow scale is handed on because the item-coloured icons build their finishes
    // with it; the plain icons ignore it.
    DLArtworkFrame space(design, frame, resizing);
    if (space.canDraw())
        body(space.context(), space.shadowScale());
}

// Also used to draw masks: under a destination-in blend it is the opacity of the white that
// counts, not its colour.
void tchFillWhite(const BezierPath& path)
{
    DLToolbarFillSolid(path, Color::whiteColor());
}

void tchFillWhiteRects(std::initializer_list<Rect> rects)
{
    // The rectangles go into one path and are filled once. Bars may cross, as in the plus sign, so
    // the path has to keep a rule that fills overlaps; an even-odd rule would punch a hole where
    // two bars meet.
    BezierPath path;
    for (const Rect& rect : rects)
        path.appendBezierPathWithRect(rect);
    tchFillWhite(path);
}

// A w × h bar centred at the point, turned counter-clockwise by `degrees`.
BezierPath tchTurnedBar(Point centre, double w, double h, double degrees)
{
    // `at` rotates an offset from the centre and then moves it there. For the multiply sign, the
    // middle of a 15.5 long bar's end starts at offset (7.75, 0); turned by 45 degrees about (10,
    // 10) it lands at about (15.48, 15.48).
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    auto at = [&](double x, double y) { return Point{centre.x + x * c - y * s, centre.y + x * s + y * c}; };
    // The corners run in the same direction whatever the angle, so two turned bars appended to one
    // path wind alike and their crossing stays filled.
    return DLClosedPolygon({at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2)});
}

// A sheet stroked white: corners rounded by half a point but the top-right
// one, which is folded `foldW` wide and `foldH` high.
void tchDrawSheet(double minX, double minY, double maxX, double maxY, double foldW, double foldH)
{
    constexpr double r = 0.5;
    BezierPath sheet;
    // Starting `r` to the right of the corner leaves room for the last arc, which rounds that
    // corner and ends on this very point. With the new-canvas numbers the outline starts at (1,
    // 2.5), climbs the right side to (19.5, 12.5) and cuts across to (15.5, 17.5).
    sheet.moveToPoint({minX + r, minY});
    sheet.appendBezierPathWithArcFromPoint({maxX, minY}, {maxX, minY + r}, r);
    sheet.lineToPoint({maxX, maxY - foldH});
    sheet.lineToPoint({maxX - foldW, maxY});
    sheet.appendBezierPathWithArcFromPoint({minX, maxY}, {minX, maxY - r}, r);
    sheet.appendBezierPathWithArcFromPoint({minX, minY}, {minX + r, minY}, r);
    sheet.closePath();
    // The flap is an open path of two sides, here (15.5, 17.5) to (15.5, 12.5) to (19.5, 12.5).
    // Its slanting third side is already part of the sheet's outline, so closing this path would
    // stroke that edge twice.
    BezierPath fold;
    fold.moveToPoint({maxX - foldW, maxY});
    fold.lineToPoint({maxX - foldW, maxY - foldH});
    fold.lineToPoint({maxX, maxY - foldH});
    DLToolbarStroke(sheet, Color::whiteColor());
    DLToolbarStroke(fold, Color::whiteColor());
}

void tchDrawNewCanvas()
{
    // Half-point edges let a one-point line cover whole points instead of straddling two. The bars
    // of the plus share the centre (9.75, 9.75): 9 + 1.5 / 2 one way and 6 + 7.5 / 2 the other.
    // Move both together or the plus goes lopsided.
    tchDrawSheet(0.5, 2.5, 19.5, 17.5, 4, 5);
    tchFillWhiteRects({Rect(9, 6, 1.5, 7.5), Rect(6, 9, 7.5, 1.5)});
}

// The magnifying glass with its handle; the plus adds its vertical bar.
void tchDrawMagnifier(bool plus)
{
    // The lens is centred on (7.75, 12.25) with a radius of 7.25, and both bars of the sign are
    // centred on the same point.
    DLToolbarStroke(BezierPath::bezierPathWithOvalInRect(Rect(0.5, 5, 14.5, 14.5)), Color::whiteColor());
    BezierPath bars = BezierPath::bezierPathWithRect(Rect(4, 11.5, 7.5, 1.5));
    if (plus)
        bars.appendBezierPathWithRect(Rect(7, 8.5, 1.5, 7.5));
    // The handle is 9 long and leans from the upper left to the lower right. The middle of its
    // inner end falls at about (12.82, 7.18), some 7.17 from the lens centre, so it meets the 7.25
    // ring without running into the lens.
    bars.appendBezierPath(tchTurnedBar({16, 4}, 2.5, 9, 45));
    tchFillWhite(bars);
}

void tchDrawMultiply()
{
    // The same bar is used twice about the icon's centre, turned by 45 and by -45 degrees, which
    // keeps the cross symmetrical if its length or thickness changes.
    BezierPath cross = tchTurnedBar({10, 10}, 15.5, 1.45, 45);
    cross.appendBezierPath(tchTurnedBar({10, 10}, 15.5, 1.45, -45));
    tchFillWhite(cross);
}

void tchDrawDivide()
{
    // The dots leave equal gaps to the bar: it spans 9 to 10.5 in height, the upper dot starts at
    // 14 and the lower one ends at 5.5, so both gaps are 3.5.
    BezierPath sign = BezierPath::bezierPathWithRect(Rect(2.5, 9, 15, 1.5));
    sign.appendBezierPathWithOvalInRect(Rect(8.5, 14, 3, 3));
    sign.appendBezierPathWithOvalInRect(Rect(8.5, 2.5, 3, 3));
    tchFillWhite(sign);
}

void tchDrawGrid()
{
    // Lines repeat every 5 points, with one thicker line on the left and one at the top. The thick
    // ones grow outward, so the steps inside stay even: the vertical lines have their right edges
    // at 2.5, 7.5, 12.5 and 17.5, the horizontal ones their lower edges at 17.5, 12.5, 7.5 and
    // 2.5.
    tchFillWhiteRects({Rect(1.5, 0, 1, 20), Rect(7, 0, 0.5, 20), Rect(12, 0, 0.5, 20), Rect(17, 0, 0.5, 20),
                       Rect(0, 17.5, 20, 1), Rect(0, 12.5, 20, 0.5), Rect(0, 7.5, 20, 0.5), Rect(0, 2.5, 20, 0.5)});
}

// A white teardrop, its point up at (0, 6), round about the origin.
BezierPath tchDrop()
{
    BezierPath drop;
    // The outline goes from the tip down the right side, clockwise round the lower half of a
    // circle of radius 3, and back up the left. The control points at (3, 2.2) and (-3, 2.2) lie
    // straight above the arc's ends, so the sides flow into it without a kink. The drop reaches
    // from y = -3 to y = 6.
    drop.moveToPoint({0, 6});
    drop.curveToPoint({3, 0}, {1.2, 4.2}, {3, 2.2});
    drop.appendBezierPathWithArcWithCenter({0, 0}, 3, 0, 180, true);
    drop.curveToPoint({0, 6}, {-3, 2.2}, {-1.2, 4.2});
    drop.closePath();
    return drop;
}

void tchDrawMagnifierIcon(Context& context, const Color& libraryColor)
{
    const Color white = Color::whiteColor();
    // Ring, colour square, square outline and the four cross-hair bars share the centre (13, 9).
    // The outline is drawn half a point wide at 10.25, so its inner edge is at 10.5 and leaves
    // half a point of space before the coloured square that starts at 11.
    DLToolbarStroke(BezierPath::bezierPathWithOvalInRect(Rect(5.5, 1.5, 15, 15)), white);
    DLToolbarFillSolid(BezierPath::bezierPathWithRect(Rect(11, 7, 4, 4)), libraryColor);
    DLToolbarStroke(BezierPath::bezierPathWithRect(Rect(10.25, 6.25, 5.5, 5.5)), white, 0.5);
    tchFillWhiteRects({Rect(12.5, 12, 1, 4), Rect(12.5, 2, 1, 4), Rect(16, 8.5, 4, 1), Rect(6, 8.5, 4, 1)});
    context.saveGState();
    // The transforms act on the drop in reverse order: it is scaled, then turned, then moved. Its
    // tip (0, 6) becomes (0, 4.8), then about (-3.39, 3.39), and ends near (4.61, 17.39). That is
    // about 1.92 from (3.25, 18.75), the centre of the small ring below, so the tip just touches
    // that ring of radius 2. Changing one of these numbers separates the two.
    context.translateCTM(8, 14);
    context.rotateCTM(M_PI / 4);
    context.scaleCTM(0.7, 0.8);
    tchFillWhite(tchDrop());
    context.restoreGState();
    // Drawn after the state is restored, since these coordinates are in the icon's own space and
    // not in the turned and scaled space of the drop.
    DLToolbarFillSolid(BezierPath::bezierPathWithOvalInRect(Rect(2, 17.5, 2.5, 2.5)), libraryColor);
    DLToolbarStroke(BezierPath::bezierPathWithOvalInRect(Rect(1.25, 16.75, 4, 4)), white, 0.65);
}

void tchDrawColorThumbnail(Context& context, const Color& libraryColor)
{
    // A translucent colour over black and white halves shows how much of
    // what lies under it comes through.
    context.saveGState();
    // The clip has a radius of 13 and ends underneath the black outline, which covers 12.5 to 14.5
    // from the centre. The edge of the clipped colour is therefore hidden by the ring.
    context.clipToPath(BezierPath::bezierPathWithOvalInRect(Rect(2, 2, 26, 26)));
    context.beginTransparencyLayer();
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 30, 30));
    DLToolbarFillSolid(square, Color::blackColor());
    // White takes the lower right half, black is left in the upper left. A half-transparent red
    // then shows as dark red (0.5, 0, 0) on one side and as pink (1, 0.5, 0.5) on the other, while
    // an opaque colour hides the diagonal altogether.
    tchFillWhite(DLClosedPolygon({{0, 0}, {30, 30}, {30, 0}}));
    DLToolbarFillSolid(square, libraryColor);
    context.endTransparencyLayer();
    context.restoreGState();
    DLToolbarStroke(BezierPath::bezierPathWithOvalInRect(Rect(1.5, 1.5, 27, 27)), Color::blackColor(), 2);
    context.saveGState();
    // At half scale these numbers are twice the real ones: the ring has a radius of 14.25 and a
    // width of 1.5, so it covers 13.5 to 15 and ends on the edge of the 30-point square. Coming
    // after the black ring, it leaves 12.5 to 13.5 of that one visible as a thin inner line.
    context.scaleCTM(0.5, 0.5);
    DLToolbarStroke(BezierPath::bezierPathWithOvalInRect(Rect(1.5, 1.5, 57, 57)), Color::whiteColor(), 3);
    context.restoreGState();
}

void tchDrawGradientButtonIcon(Context& context, const Gradient& libraryGradient)
{
    // The order is white ground, dark cells, then the gradient on top. Where the gradient's
    // colours are translucent the chequered ground shows through; where they are opaque it is
    // covered. The layer gathers these steps within the rounded clip.
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 24, 24));
    context.saveGState();
    context.clipToPath(BezierPath::bezierPathWithRoundedRect(Rect(0, 0, 24, 24), 3, 3));
    context.beginTransparencyLayer();
    tchFillWhite(square);
    // Cells whose column and row add up to an even number, the bottom-left
    // one among them, darkened.
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 6; ++row)
            if ((column + row) % 2 == 0) {
                // The opacity is set inside its own saved state for the cell. Black at 0.2 over
                // white gives a grey of 0.8, and because the state is restored, the gradient that
                // follows is painted without this fading.
                context.saveGState();
                context.setAlpha(0.2);
                DLToolbarFillSolid(BezierPath::bezierPathWithRect(Rect(4 * column, 4 * row, 4, 4)),
                                   Color::blackColor());
                context.restoreGState();
            }
    // Has to stay after the cells, as they would otherwise darken the gradient too.
    DLFillWithGradient(square, libraryGradient, 0);
    context.endTransparencyLayer();
    context.restoreGState();
}

// Built on the first call and shared by later ones. The box and the mark both take their colour
// from here, so they cannot drift apart.
const Color& tchCheckboxViolet()
{
    static const Color violet = Color::colorWithRed(0.773, 0.463, 1.0);
    return violet;
}

void tchDrawCheckbox(Context& context, bool isPressed)
{
    // The mark runs past the box to the top right, but never past the
    // icon's own square.
    context.saveGState();
    // Needed for the mark: it ends at (28.23, 29.17), and half of the 7-point stroke adds 3.5,
    // which would carry it past 30 both to the right and at the top. The clip is undone by the
    // restore at the end.
    context.clipToRect(Rect(0, 0, kTouchBarTool.width, kTouchBarTool.height));
    DLToolbarStroke(BezierPath::bezierPathWithRoundedRect(Rect(4.25, 4.25, 21.5, 21.5), 4.1, 4.1),
                    tchCheckboxViolet(), 1.5);
    // The unpressed state is the empty box alone; the mark is added on top of the same box when
    // pressed.
    if (isPressed) {
        BezierPath mark;
        mark.moveToPoint({10.27, 18.78});
        mark.lineToPoint({15, 12.16});
        mark.lineToPoint({28.23, 29.17});
        context.setLineJoin(platform::LineJoinStyle::Round);
        // The same line is stroked twice, wide in black and then narrow in violet. The difference,
        // (7 - 3) / 2 = 2 points on either side, forms a dark margin that keeps the mark apart
        // from the box outline it crosses. The reverse order would bury the violet.
        DLToolbarStroke(mark, Color::blackColor(), 7);
        DLToolbarStroke(mark, tchCheckboxViolet(), 3);
    }
    context.restoreGState();
}

// The eye's almond: from (0, 10) over (15, 18) to (30, 10), back over (15, 2).
BezierPath tchAlmond()
{
    BezierPath almond;
    almond.moveToPoint({0, 10});
    // A cubic reaches its middle at a quarter of its end height plus three quarters of its control
    // height. For the upper lid that is 10 / 4 + 62 / 3 × 3 / 4 = 2.5 + 15.5 = 18, for the lower
    // one 2.5 - 0.5 = 2. To move a lid's peak by one point, move its two control heights by 4 / 3.
    almond.curveToPoint({30, 10}, {6, 62.0 / 3}, {24, 62.0 / 3});
    almond.curveToPoint({0, 10}, {24, -2.0 / 3}, {6, -2.0 / 3});
    almond.closePath();
    return almond;
}

void tchDrawVisibility(Context& context, bool isPressed)
{
    const BezierPath almond = tchAlmond();
    context.saveGState();
    // The clip also trims the outline of the pressed state: of a 1.5-point stroke centred on the
    // almond's edge, just the inner 0.75 remains, so the icon does not grow beyond its shape.
    context.clipToPath(almond);
    context.beginTransparencyLayer();
    // Pressed shows a black almond with a white rim and no iris. Otherwise the almond is white
    // with a black disc of radius 6 and a white one of radius 4 about (15, 10), which leaves a
    // black ring 2 points wide. The discs depend on that order.
    if (isPressed) {
        DLToolbarFillSolid(almond, Color::blackColor());
        DLToolbarStroke(almond, Color::whiteColor(), 1.5);
    } else {
        tchFillWhite(almond);
        DLToolbarFillSolid(BezierPath::bezierPathWithOvalInRect(Rect(9, 4, 12, 12)), Color::blackColor());
        tchFillWhite(BezierPath::bezierPathWithOvalInRect(Rect(11, 6, 8, 8)));
    }
    context.endTransparencyLayer();
    context.restoreGState();
}

// A one-line label placed as a text block in `textRect` raised by `raise`,
// and clipped to `textRect`. The block is laid out wider than the rectangle
// on the side the text grows to, so a font wider than the design's never
// wraps the label into two lines; its aligned edge (or centre) and its
// vertical centring stay those of `textRect`.
void tchDrawLabel(Context& context, const QString& text, const Rect& textRect, double raise,
                  const platform::Font& font, const Color& color, qint64 alignment)
{
    // Grown by `raise` above and below too, which keeps its centre, so that
    // the raised block's own clip leaves the whole of `textRect` drawable.
    constexpr double kSpare = 200;
    // Alignment 1 keeps the right edge and grows to the left, 2 keeps the centre and grows both
    // ways, other values keep the left edge and grow to the right. For the rectangle (5.5, 0,
    // 17.5, 18) raised by 1 with alignment 1, the block becomes (-194.5, -1, 217.5, 20), whose
    // right edge is still at 23.
    const double y = textRect.origin.y - raise, h = textRect.size.height + 2 * raise;
    Rect wide(textRect.origin.x - kSpare, y, textRect.size.width + kSpare, h);
    if (alignment == 2)
        wide.size.width += kSpare;
    else if (alignment != 1)
        wide = Rect(textRect.origin.x, y, textRect.size.width + kSpare, h);
    context.saveGState();
    // Set before the translation, so the clip stays on the unraised `textRect` while the text
    // alone moves up. With a raise of 1, a block from -1 to 19 then covers 0 to 20, which includes
    // the 0 to 18 of the rectangle.
    context.clipToRect(textRect);
    context.translateCTM(0, raise);
    DLDrawTextBlock(text, wide, font, color, alignment);
    context.restoreGState();
}

void tchDrawEditText(Context& context)
{
    // The text cursor beside the label: a stem centred on x = 34.5 from 4.5 to 15.5, with a short
    // tick across its middle at y = 10.
    tchFillWhiteRects({Rect(34, 4.5, 1, 11), Rect(33, 9.5, 3, 1)});
    BezierPath serifs;
    // Each entry is an arc of radius 2, run clockwise between two angles in degrees. The angles 0
    // and 180 are the ends that meet the stem: (32.5 + 2, 15.5) and (36.5 - 2, 15.5) are both
    // (34.5, 15.5), the stem's top, and the lower pair meets at (34.5, 4.5) in the same way.
    const struct {
        Point centre;
        double from, to;
    } arcs[] = {{{32.5, 15.5}, 103, 0}, {{36.5, 15.5}, 180, 77}, {{32.5, 4.5}, 0, 257}, {{36.5, 4.5}, 283, 180}};
    for (const auto& arc : arcs) {
        // Moving to the arc's own start begins a new subpath; without it the arc would be joined
        // to the end of the previous one by a straight line. The first arc starts at about (32.05,
        // 17.45), from 2 × cos 103° = -0.45 and 2 × sin 103° = 1.95.
        const double a = arc.from * M_PI / 180;
        serifs.moveToPoint({arc.centre.x + 2 * std::cos(a), arc.centre.y + 2 * std::sin(a)});
        serifs.appendBezierPathWithArcWithCenter(arc.centre, 2, arc.from, arc.to, true);
    }
    DLToolbarStroke(serifs, Color::whiteColor());
    context.saveGState();
    // Fades the word alone; the cursor has been drawn already at full opacity. The label is
    // right-aligned to x = 30, so a wider font extends to the left, away from the cursor, and is
    // cut at 0.
    context.setAlpha(0.8);
    tchDrawLabel(context, QStringLiteral("Edit"), Rect(0, 1, 30, 19), 0,
                 platform::Font::fontForRole(platform::FontRole::System, 15), Color::whiteColor(), 1);
    context.restoreGState();
}

// ---- density samples and icons

// The opacity of cell (column, row) of a `cells` × `cells` sample: the share
// of the cell inside the disc of radius 3.4 about the sample's lower-left
// corner (a 4-point square), between 0.1 and 1.
double tchSampleOpacity(int cells, int column, int row)
{
    // The share is estimated by testing the centres of 8 × 8 sub-squares. In the 4-cell sample,
    // cell (0, 0) lies wholly inside and gives 1, cell (3, 3) lies wholly outside and gives 0.1,
    // and cell (3, 0) has 22 of 64 points inside, giving 0.1 + 0.9 × 22 / 64, about 0.41.
    constexpr int kSub = 8;
    // The disc keeps its size in the 4-point square whatever the cell count, so more cells give a
    // finer picture of the same curve: a cell is 1 point wide with 4 cells and a third of a point
    // with 12.
    const double cell = 4.0 / cells;
    int inside = 0;
    for (int i = 0; i < kSub; ++i)
        for (int j = 0; j < kSub; ++j) {
            const double x = (column + (i + 0.5) / kSub) * cell;
            const double y = (row + (j + 0.5) / kSub) * cell;
            inside += x * x + y * y <= 3.4 * 3.4 ? 1 : 0;
        }
    // Multiplying by 0.9 first turns the count into a double, so no whole-number division takes
    // place. The floor of 0.1 keeps cells outside the disc faintly visible.
    return 0.1 + 0.9 * inside / double(kSub * kSub);
}

void tchDrawDensitySample(Context& context, int cells)
{
    for (int column = 0; column < cells; ++column)
        for (int row = 0; row < cells; ++row) {
            // A cell is drawn one unit wide here, although its opacity was worked out in the
            // 4-point square; the design sizes of 4, 8 and 12 make the cells fill the sample
            // exactly. The opacity is set and undone per cell so that it does not carry over to
            // the next.
            context.saveGState();
            context.setAlpha(tchSampleOpacity(cells, column, row));
            tchFillWhite(BezierPath::bezierPathWithRect(Rect(column, row, 1, 1)));
            context.restoreGState();
        }
}

// The tab: the top-left and bottom-right corners rounded by 5 in a W-square.
BezierPath tchDensityTab(double w)
{
    BezierPath tab;
    // With w = 24 the outline runs from (0, 0) to (19, 0), turns up to (24, 5), goes to (24, 24)
    // and (5, 24), and turns down to (0, 19). The radius is fixed, so `w` has to be at least 10
    // for the arcs not to run past each other.
    tab.moveToPoint({0, 0});
    tab.lineToPoint({w - 5, 0});
    tab.appendBezierPathWithArcWithCenter({w - 5, 5}, 5, 270, 360);
    tab.lineToPoint({w, w});
    tab.lineToPoint({5, w});
    tab.appendBezierPathWithArcWithCenter({5, w - 5}, 5, 90, 180);
    tab.closePath();
    return tab;
}

// The values in which the density icons differ; `tchDrawDensity` supplies the rest. `mask` takes
// no context and paints into the current one, where its opacity decides how much silver remains.
// `label` is UTF-8 text, and `alignment` uses the values `tchDrawLabel` tells apart: 1 holds the
// right edge, 2 the centre.
struct DensityIcon {
    double side;         // of the tab and the rounded square
    double cornerRadius; // of the rounded square
    void (*mask)();      // what the silver keeps
    const char* label;
    platform::FontRole font;
    double fontSize;
    Rect labelRect;
    qint64 alignment;
};

void tchDrawDensity(Context& context, const DensityIcon& icon)
{
    // The silver gradient is what this icon takes from the finishes, so both item colours are
    // simply given as white.
    const DLToolbarFinishes finishes(Color::whiteColor(), Color::whiteColor());
    context.saveGState();
    // The outer layer keeps the icon's compositing to itself. The destination-in step further down
    // removes whatever the mask does not cover; done directly on the target, it would also eat
    // into what was painted there before the icon.
    context.beginTransparencyLayer();
    context.clipToPath(tchDensityTab(icon.side));
    context.saveGState();
    context.beginTransparencyLayer();
    // Inside the tab, this second clip shows at the two corners the tab leaves square, the lower
    // left and the upper right. They are rounded by 1 for the numbered icons and by 3 for the
    // infinity icon.
    context.clipToPath(
        BezierPath::bezierPathWithRoundedRect(Rect(0, 0, icon.side, icon.side), icon.cornerRadius, icon.cornerRadius));
    context.saveGState();
    context.clipToRect(Rect(0, 0, 24, 24));
    // The gradient runs from the middle to the lower right corner. Extending it before its start
    // fills the whole upper left half with the first colour, which would otherwise stay empty.
    context.drawLinearGradient(finishes.silverGradient(), {12, 12}, {24, 0},
                               platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    context.restoreGState();
    // The silver keeps only what the mask covers, at the mask's opacity.
    context.saveGState();
    // The blend mode is set before the layer begins, so it applies once, when the finished mask is
    // put onto the silver. The cells of a sample are thus combined with each other first and do
    // not act on the silver one after another.
    context.setBlendMode(platform::BlendMode::DestinationIn);
    context.beginTransparencyLayer();
    icon.mask();
    context.endTransparencyLayer();
    context.restoreGState();
    // The label sits a point higher than a centred text block would.
    tchDrawLabel(context, QString::fromUtf8(icon.label), icon.labelRect, 1,
                 platform::Font::fontForRole(icon.font, icon.fontSize), Color::blackColor(), icon.alignment);
    context.endTransparencyLayer();
    context.restoreGState();
    context.endTransparencyLayer();
    context.restoreGState();
}

// The mask is the sample drawing itself, enlarged to the icon: its 4 cells across become 6 points
// wide each. The 2x and 3x masks below do the same with 8 cells of 3 points and 12 cells of 2
// points.
void tchSampleMask1x()
{
    DLDrawEmbedded(Rect(0, 0, 24, 24), &DLLooksmith::drawTouchBarDensitySample1xWithFrame);
}
void tchSampleMask2x()
{
    DLDrawEmbedded(Rect(0, 0, 24, 24), &DLLooksmith::drawTouchBarDensitySample2xWithFrame);
}
void tchSampleMask3x()
{
    DLDrawEmbedded(Rect(0, 0, 24, 24), &DLLooksmith::drawTouchBarDensitySample3xWithFrame);
}
void tchHalfDiscMask()
{
    // The circle has its centre at (23, 0) and a radius of 23. Within the 23-point tab that uses
    // it, a quarter disc about the lower right corner remains, and the silver vanishes towards the
    // upper left.
    tchFillWhite(BezierPath::bezierPathWithOvalInRect(Rect(0, -23, 46, 46)));
}

// The right edge lies at 5.5 + 17.5 = 23, one point inside the 24-point tab. The labels are
// aligned to that edge, so the three numbered icons have their text end at the same place.
const Rect kDensityLabelRect(5.5, 0, 17.5, 18);
const DensityIcon kDensity1x{24, 1, &tchSampleMask1x, "1×", platform::FontRole::BoldSystem, 12, kDensityLabelRect, 1};
const DensityIcon kDensity2x{24, 1, &tchSampleMask2x, "2×", platform::FontRole::BoldSystem, 12, kDensityLabelRect, 1};
const DensityIcon kDensity3x{24, 1, &tchSampleMask3x, "3×", platform::FontRole::BoldSystem, 12, kDensityLabelRect, 1};
// The symbol is centred on x = 13 rather than aligned to the right, and uses a smaller tab with
// rounder corners than the numbered icons.
const DensityIcon kDensityInfinite{23, 3, &tchHalfDiscMask, "∞", platform::FontRole::System,
                                   18, Rect(3, 0, 20, 20), 2};

// ---- item-coloured icons

void tchDrawCreateShape(const DLToolbarFinishes& f)
{
    // The four shapes are holes in the tile, so the background shows through them while one
    // gradient runs across what is left. They sit in the four quarters: square at the upper left,
    // star at the upper right, circle at the lower right and triangle at the lower left. The
    // triangle is equilateral, its corners 3.5 from (6, 5).
    const BezierPath tile = DLToolbarCutOut(
        BezierPath::bezierPathWithRoundedRect(Rect(0, 0, 20, 20), 3.33, 3.33),
        {BezierPath::bezierPathWithRect(Rect(3.5, 11.5, 5, 5)), DLToolbarStarPath({14, 14}, 5, 3.5, 1.34),
         BezierPath::bezierPathWithOvalInRect(Rect(11.5, 3.5, 5, 5)),
         DLClosedPolygon({{6, 8.5}, {2.97, 3.25}, {9.03, 3.25}})});
    f.fill(tile, f.itemGradient());
}

// The selection frame of the group icons: corner handles and edge bars.
void tchDrawSelectionFrame()
{
    // The handle paths span 0.5 to 3.5 and 20.5 to 23.5, and the bars run from 4 to 20 between
    // them, so no bar shows inside the hollow handles. The bars are centred on 2 and 22, in line
    // with the handles' middles. The group icon uses this drawing as a mask and the ungroup icon
    // as a faint picture.
    BezierPath handles;
    for (const Point& corner : {Point{0.5, 0.5}, Point{0.5, 20.5}, Point{20.5, 0.5}, Point{20.5, 20.5}})
        handles.appendBezierPathWithRoundedRect(Rect(corner.x, corner.y, 3, 3), 1.25, 1.25);
    DLToolbarStroke(handles, Color::whiteColor());
    tchFillWhiteRects({Rect(4, 21.5, 16, 1), Rect(4, 1.5, 16, 1), Rect(1.5, 4, 1, 16), Rect(21.5, 4, 1, 16)});
}

// The two squares, back one faded, each raised under the soft shadow.
void tchDrawGroupSquares(const DLToolbarFinishes& f, const Gradient& gradient)
{
    const platform::Shadow soft =
        DLToolbarFinishes::shadowOf(Color::blackColor().colorWithAlphaComponent(0.49), 1, -1, 2);
    // The highlight comes after the fill, as it has to lie on top of it. Both squares share the
    // one shadow and gradient.
    auto square = [&](const Rect& rect) {
        const BezierPath path = BezierPath::bezierPathWithRect(rect);
        f.fillWithShadow(path, gradient, soft);
        f.highlight(path);
    };
    // The back square is drawn first, since the two overlap between x 9.5 and 14 and y 10 and
    // 14.5, and the front one has to cover it there. Its fill, shadow and highlight are gathered
    // in one layer so that they fade together.
    DLToolbarInLayer(0.8, [&] { square(Rect(9.5, 6, 8.5, 8.5)); });
    square(Rect(6, 10, 8, 8));
}

void tchDrawGroup(Context& context, const DLToolbarFinishes& f)
{
    context.saveGState();
    // Confines the destination-in step to this icon. Without the layer, the mask would also clear
    // what the target already held around the frame.
    context.beginTransparencyLayer();
    f.fill(BezierPath::bezierPathWithRect(Rect(0, 0, 24, 24)), f.itemGradient());
    // The item colour stays only where the frame is.
    context.saveGState();
    context.setBlendMode(platform::BlendMode::DestinationIn);
    context.beginTransparencyLayer();
    tchDrawSelectionFrame();
    context.endTransparencyLayer();
    context.restoreGState();
    // Comes after the masking on purpose: squares drawn earlier would be cut down to the parts
    // under the frame's handles and bars.
    tchDrawGroupSquares(f, f.silverGradient());
    context.endTransparencyLayer();
    context.restoreGState();
}

void tchDrawUngroup(const DLToolbarFinishes& f)
{
    // The reverse of the group icon: here the frame is the faint part and the squares carry the
    // item colour.
    DLToolbarInLayer(0.2, &tchDrawSelectionFrame);
    tchDrawGroupSquares(f, f.itemGradient());
}

void tchDrawAlign(const DLToolbarFinishes& f)
{
    // The two bars share the left edge x = 3, beside the line they are aligned to; their widths of
    // 10 and 21 make that alignment visible. They form one path, so they are raised and coloured
    // in a single step.
    BezierPath edge;
    edge.moveToPoint({0.5, 24});
    edge.lineToPoint({0.5, 0});
    DLToolbarStroke(edge, DLLooksmith::whiteItem());
    BezierPath bars = BezierPath::bezierPathWithRect(Rect(3, 14, 10, 8));
    bars.appendBezierPathWithRect(Rect(3, 2, 21, 8));
    f.raised(bars, f.itemGradient());
}

void tchDrawEditBezier(const DLToolbarFinishes& f)
{
    BezierPath base;
    // A foot from x = 4 to 17 with its two upper corners rounded by 2. It ends at y = 4.5, and the
    // nib begins at y = 5, which leaves a thin gap between them.
    base.moveToPoint({4, 0.5});
    base.lineToPoint({17, 0.5});
    base.lineToPoint({17, 2.5});
    base.appendBezierPathWithArcWithCenter({15, 2.5}, 2, 0, 90);
    base.lineToPoint({6, 4.5});
    base.appendBezierPathWithArcWithCenter({6, 2.5}, 2, 90, 180);
    base.closePath();
    f.raised(base, f.itemGradient());
    // The nib, split from its eye towards the point.
    BezierPath slit = BezierPath::bezierPathWithOvalInRect(Rect(8.6, 8.6, 2.8, 2.8));
    // The slit starts at 11.2, just below the top of the eye at 11.4, so that the two join, and
    // stops at 18, well short of the nib's tip at 21.5.
    slit.appendBezierPathWithRect(Rect(9.65, 11.2, 0.7, 6.8));
    BezierPath nib = DLClosedPolygon({{10, 21.5}, {15.5, 13}, {14, 5}, {6, 5}, {4.5, 13}});
    nib.appendBezierPath(slit);
    // With the even-odd rule, the eye and the slit inside the outline are left empty whichever way
    // their paths run. The rule belongs to the path, so the fill and the highlight both work with
    // the same cut-out shape.
    nib.setWindingRule(platform::WindingRule::EvenOdd);
    f.fill(nib, f.silverGradient());
    f.highlight(nib);
}

} // namespace

// ---- plain icons

#define DL_TOUCH_BAR_PLAIN(Name, design, body)                                                                     \
    void DLLooksmith::drawTouchBar##Name##WithFrame(const Rect& frame, qint64 resizing)                           \
    {                                                                                                              \
        tchInFrame(design, frame, resizing, [](Context& context, double) {                                         \
            (void)context;                                                                                         \
            body;                                                                                                  \
        });                                                                                                        \
    }                                                                                                              \
    void DLLooksmith::drawTouchBar##Name()                                                                         \
    {                                                                                                              \
        drawTouchBar##Name##WithFrame(Rect(0, 0, design.width, design.height), qint64(DLResizingBehavior::AspectFit)); \
    }

// A row defines two methods: one that draws into a given frame, and one without arguments that
// calls it with the design size as frame. The body is pasted into a lambda, where `context` names
// the context it receives. Sizes written out, such as (Size{4, 4}), need their outer parentheses,
// because the preprocessor would otherwise split them at the comma.
DL_TOUCH_BAR_PLAIN(NewCanvas, kTouchBarSmall, tchDrawNewCanvas())
DL_TOUCH_BAR_PLAIN(ZoomIn, kTouchBarSmall, tchDrawMagnifier(true))
DL_TOUCH_BAR_PLAIN(ZoomOut, kTouchBarSmall, tchDrawMagnifier(false))
DL_TOUCH_BAR_PLAIN(PlusOperator, kTouchBarSmall, tchFillWhiteRects({Rect(2.5, 9, 15.5, 1.5), Rect(9.5, 2, 1.5, 15.5)}))
DL_TOUCH_BAR_PLAIN(MinusOperator, kTouchBarSmall, tchFillWhiteRects({Rect(2.5, 9, 15, 1.5)}))
DL_TOUCH_BAR_PLAIN(MultiplyOperator, kTouchBarSmall, tchDrawMultiply())
DL_TOUCH_BAR_PLAIN(DivideOperator, kTouchBarSmall, tchDrawDivide())
DL_TOUCH_BAR_PLAIN(Grid, kTouchBarSmall, tchDrawGrid())
DL_TOUCH_BAR_PLAIN(DensitySample1x, (Size{4, 4}), tchDrawDensitySample(context, 4))
DL_TOUCH_BAR_PLAIN(DensitySample2x, (Size{8, 8}), tchDrawDensitySample(context, 8))
DL_TOUCH_BAR_PLAIN(DensitySample3x, (Size{12, 12}), tchDrawDensitySample(context, 12))
DL_TOUCH_BAR_PLAIN(Density1x, kTouchBarCommand, tchDrawDensity(context, kDensity1x))
DL_TOUCH_BAR_PLAIN(Density2x, kTouchBarCommand, tchDrawDensity(context, kDensity2x))
DL_TOUCH_BAR_PLAIN(Density3x, kTouchBarCommand, tchDrawDensity(context, kDensity3x))
DL_TOUCH_BAR_PLAIN(DensityInfinite, kTouchBarCommand, tchDrawDensity(context, kDensityInfinite))
DL_TOUCH_BAR_PLAIN(EditText, (Size{40, 20}), tchDrawEditText(context))
#undef DL_TOUCH_BAR_PLAIN

#define DL_TOUCH_BAR_KEPT_GETTER(Name, design) DL_LOOKSMITH_KEPT_IMAGE(TouchBar##Name, design)

DL_TOUCH_BAR_KEPT_GETTER(NewCanvas, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(ZoomIn, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(ZoomOut, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(PlusOperator, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(MinusOperator, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(MultiplyOperator, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(DivideOperator, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(Grid, kTouchBarSmall)
DL_TOUCH_BAR_KEPT_GETTER(Density1x, kTouchBarCommand)
DL_TOUCH_BAR_KEPT_GETTER(Density2x, kTouchBarCommand)
DL_TOUCH_BAR_KEPT_GETTER(Density3x, kTouchBarCommand)
DL_TOUCH_BAR_KEPT_GETTER(DensityInfinite, kTouchBarCommand)
DL_TOUCH_BAR_KEPT_GETTER(EditText, (Size{40, 20}))
#undef DL_TOUCH_BAR_KEPT_GETTER

// ---- icons with one argument

#define DL_TOUCH_BAR_WITH_ARGUMENT(Name, Argument, Type, Stored, design, body)                                     \
    void DLLooksmith::drawTouchBar##Name##WithFrame(const Rect& frame, qint64 resizing, Type value)               \
    {                                                                                                              \
        tchInFrame(design, frame, resizing, [&](Context& context, double) { body(context, value); });              \
    }                                                                                                              \
    void DLLooksmith::drawTouchBar##Name##With##Argument(Type value)                                               \
    {                                                                                                              \
        drawTouchBar##Name##WithFrame(Rect(0, 0, design.width, design.height),                                     \
                                      qint64(DLResizingBehavior::AspectFit), value);                               \
    }                                                                                                              \
    std::shared_ptr<Image> DLLooksmith::imageOfTouchBar##Name##With##Argument(Type value)                          \
    {                                                                                                              \
        return imageWithDrawing(design, [held = Stored(value)] { drawTouchBar##Name##With##Argument(held); });     \
    }

DL_TOUCH_BAR_WITH_ARGUMENT(MagnifierIcon, LibraryColor, const Color&, Color, (Size{22, 22}), tchDrawMagnifierIcon)
DL_TOUCH_BAR_WITH_ARGUMENT(ColorThumbnail, LibraryColor, const Color&, Color, kTouchBarTool, tchDrawColorThumbnail)
DL_TOUCH_BAR_WITH_ARGUMENT(GradientButtonIcon, LibraryGradient, const Gradient&, Gradient, kTouchBarCommand,
                           tchDrawGradientButtonIcon)
DL_TOUCH_BAR_WITH_ARGUMENT(Checkbox, IsPressed, bool, bool, kTouchBarTool, tchDrawCheckbox)
DL_TOUCH_BAR_WITH_ARGUMENT(Visibility, IsPressed, bool, bool, (Size{30, 20}), tchDrawVisibility)
#undef DL_TOUCH_BAR_WITH_ARGUMENT

// ---- item-coloured icons

#define DL_TOUCH_BAR_ITEM_COLORED(Name, design, body)                                                              \
    void DLLooksmith::drawTouchBar##Name##WithFrame(const Rect& frame, qint64 resizing, const Color& itemColor,    \
                                                    const Color& secondaryItemColor)                               \
    {                                                                                                              \
        tchInFrame(design, frame, resizing, [&](Context& context, double scale) {                                  \
            (void)context;                                                                                         \
            const DLToolbarFinishes finishes(itemColor, secondaryItemColor, scale);                                \
            body;                                                                                                  \
        });                                                                                                        \
    }                                                                                                              \
    void DLLooksmith::drawTouchBar##Name##WithItemColor(const Color& itemColor, const Color& secondaryItemColor)   \
    {                                                                                                              \
        drawTouchBar##Name##WithFrame(Rect(0, 0, design.width, design.height),                                     \
                                      qint64(DLResizingBehavior::AspectFit), itemColor, secondaryItemColor);      \
    }                                                                                                              \
    std::shared_ptr<Image> DLLooksmith::imageOfTouchBar##Name##WithItemColor(const Color& itemColor,               \
                                                                             const Color& secondaryItemColor)      \
    {                                                                                                              \
        return imageWithDrawing(design, [itemColor, secondaryItemColor] {                                          \
            drawTouchBar##Name##WithItemColor(itemColor, secondaryItemColor);                                      \
        });                                                                                                        \
    }

// The create-tool icons: the dark toolbar's tool icon stretched over the
// target, the colours passed through.
#define DL_TOUCH_BAR_CREATE_TOOL(Name, Tool, target)                                                               \
    DL_TOUCH_BAR_ITEM_COLORED(Create##Name, kTouchBarTool,                                                         \
                              DLDrawEmbedded(target, [&](const Rect& inner, qint64 behaviour) {                    \
                                  drawTb##Tool##WithFrame(inner, behaviour, itemColor, secondaryItemColor);        \
                              }))

DL_TOUCH_BAR_CREATE_TOOL(Rectangle, Rectangle, Rect(-1, -1, 32, 32))
DL_TOUCH_BAR_CREATE_TOOL(Oval, Oval, Rect(-1, -1, 32, 32))
DL_TOUCH_BAR_CREATE_TOOL(Text, Text, Rect(-1, -1, 32, 32))
DL_TOUCH_BAR_CREATE_TOOL(Polygon, Polygon, Rect(-1, -1, 32, 32))
DL_TOUCH_BAR_CREATE_TOOL(Star, Star, Rect(-1, -1, 32, 32))
DL_TOUCH_BAR_CREATE_TOOL(Bezier, Bezier, Rect(1, -3, 37, 32))
DL_TOUCH_BAR_CREATE_TOOL(Frame, Frame, Rect(-1, -1, 32, 32))
#undef DL_TOUCH_BAR_CREATE_TOOL

DL_TOUCH_BAR_ITEM_COLORED(CreateShape, kTouchBarSmall, tchDrawCreateShape(finishes))
DL_TOUCH_BAR_ITEM_COLORED(Group, kTouchBarCommand, tchDrawGroup(context, finishes))
DL_TOUCH_BAR_ITEM_COLORED(Ungroup, kTouchBarCommand, tchDrawUngroup(finishes))
DL_TOUCH_BAR_ITEM_COLORED(Align, kTouchBarCommand, tchDrawAlign(finishes))
DL_TOUCH_BAR_ITEM_COLORED(EditBezier, (Size{20, 22}), tchDrawEditBezier(finishes))
#undef DL_TOUCH_BAR_ITEM_COLORED

// ---- the part

namespace {

// Makes two table entries, the frame variant and the one without arguments. `w` and `h` have to be
// plain numbers, since they are also turned into the text that describes the arguments: 20 and 20
// give "frame (0, 0, 20, 20), resizing 0". `getter` goes to the second entry and is true for the
// names that also appear among the kept getters.
#define DL_TCH_PLAIN_ROWS(Name, w, h, getter)                                                                      \
    DLLooksmith::DrawingEntry{"drawTouchBar" #Name "WithFrame:resizing:", {w, h},                                  \
                              "frame (0, 0, " #w ", " #h "), resizing 0",                                          \
                              [] { DLLooksmith::drawTouchBar##Name##WithFrame(Rect(0, 0, w, h), 0); }, false},     \
        DLLooksmith::DrawingEntry                                                                                  \
    {                                                                                                              \
        "drawTouchBar" #Name, {w, h}, "", &DLLooksmith::drawTouchBar##Name, getter                                 \
    }
// Item-coloured rows show the colours their touch-bar item passes.
#define DL_TCH_COLORED_ROWS(Name, w, h, item, secondary)                                                           \
    DLLooksmith::DrawingEntry{"drawTouchBar" #Name "WithFrame:resizing:itemColor:secondaryItemColor:",             \
                              {w, h},                                                                              \
                              "frame (0, 0, " #w ", " #h "), resizing 0, itemColor " #item                         \
                              ", secondaryItemColor " #secondary,                                                  \
                              [] {                                                                                 \
                                  DLLooksmith::drawTouchBar##Name##WithFrame(Rect(0, 0, w, h), 0,                  \
                                                                             DLLooksmith::item(),                  \
                                                                             DLLooksmith::secondary());            \
                              },                                                                                   \
                              false},                                                                              \
        DLLooksmith::DrawingEntry                                                                                  \
    {                                                                                                              \
        "drawTouchBar" #Name "WithItemColor:secondaryItemColor:", {w, h},                                          \
            "itemColor " #item ", secondaryItemColor " #secondary,                                                 \
            [] { DLLooksmith::drawTouchBar##Name##WithItemColor(DLLooksmith::item(), DLLooksmith::secondary()); }  \
    }

// Taking the getter as a template argument yields an ordinary function for it, so the table can
// hold a plain function address. An empty argument list makes `at` throw, and an argument of
// another kind makes `std::get` throw, so the caller has to pass what the entry's type letters
// state.
template <std::shared_ptr<Image> (*Getter)(const Color&)>
std::shared_ptr<Image> tchImageFromColor(const std::vector<DLLooksmith::GetterArgument>& arguments)
{
    return Getter(std::get<Color>(arguments.at(0)));
}

// The same adapter for getters that take a flag; the checkbox and the eye use it.
template <std::shared_ptr<Image> (*Getter)(bool)>
std::shared_ptr<Image> tchImageFromFlag(const std::vector<DLLooksmith::GetterArgument>& arguments)
{
    return Getter(std::get<bool>(arguments.at(0)));
}

// Written out by hand because a gradient arrives as a pointer and the getter wants a reference. A
// null pointer gives a null image instead of being dereferenced. The getter builds its own
// Gradient object for the later drawing, so the pointer itself is not kept.
std::shared_ptr<Image> tchGradientButtonFromArguments(const std::vector<DLLooksmith::GetterArgument>& arguments)
{
    const Gradient* gradient = std::get<const Gradient*>(arguments.at(0));
    return gradient ? DLLooksmith::imageOfTouchBarGradientButtonIconWithLibraryGradient(*gradient) : nullptr;
}

} // namespace

// Collects what the touch bar offers into three lists: drawings with a sample call, getters
// without arguments, and getters that take arguments. The entries refer to the methods defined
// above by name, so a new icon needs its definition there and its rows here.
DLLooksmithPart DLLooksmithTouchBarPart()
{
    DLLooksmithPart part;
    // The samples use fixed arguments, which the description text of the entry repeats; change
    // both together. The colours and gradients are fetched inside the small functions, thus when a
    // sample is drawn and not while the table is being built.
    part.drawings = {
        DL_TCH_PLAIN_ROWS(NewCanvas, 20, 20, true),
        DL_TCH_PLAIN_ROWS(ZoomIn, 20, 20, true),
        DL_TCH_PLAIN_ROWS(ZoomOut, 20, 20, true),
        DL_TCH_PLAIN_ROWS(PlusOperator, 20, 20, true),
        DL_TCH_PLAIN_ROWS(MinusOperator, 20, 20, true),
        DL_TCH_PLAIN_ROWS(MultiplyOperator, 20, 20, true),
        DL_TCH_PLAIN_ROWS(DivideOperator, 20, 20, true),
        {"drawTouchBarMagnifierIconWithFrame:resizing:libraryColor:", {22, 22},
         "frame (0, 0, 22, 22), resizing 0, libraryColor blueItem",
         [] { DLLooksmith::drawTouchBarMagnifierIconWithFrame(Rect(0, 0, 22, 22), 0, DLLooksmith::blueItem()); },
         false},
        {"drawTouchBarMagnifierIconWithLibraryColor:", {22, 22}, "libraryColor blueItem",
         [] { DLLooksmith::drawTouchBarMagnifierIconWithLibraryColor(DLLooksmith::blueItem()); }},
        {"drawTouchBarColorThumbnailWithFrame:resizing:libraryColor:", {30, 30},
         "frame (0, 0, 30, 30), resizing 0, libraryColor blueItem",
         [] { DLLooksmith::drawTouchBarColorThumbnailWithFrame(Rect(0, 0, 30, 30), 0, DLLooksmith::blueItem()); },
         false},
        {"drawTouchBarColorThumbnailWithLibraryColor:", {30, 30}, "libraryColor blueItem",
         [] { DLLooksmith::drawTouchBarColorThumbnailWithLibraryColor(DLLooksmith::blueItem()); }},
        {"drawTouchBarGradientButtonIconWithFrame:resizing:libraryGradient:", {24, 24},
         "frame (0, 0, 24, 24), resizing 0, libraryGradient inspectorButtonGradient",
         [] {
             DLLooksmith::drawTouchBarGradientButtonIconWithFrame(Rect(0, 0, 24, 24), 0,
                                                                  DLLooksmith::inspectorButtonGradient());
         },
         false},
        {"drawTouchBarGradientButtonIconWithLibraryGradient:", {24, 24}, "libraryGradient inspectorButtonGradient",
         [] {
             DLLooksmith::drawTouchBarGradientButtonIconWithLibraryGradient(DLLooksmith::inspectorButtonGradient());
         }},
        {"drawTouchBarCheckboxWithFrame:resizing:isPressed:", {30, 30},
         "frame (0, 0, 30, 30), resizing 0, isPressed YES",
         [] { DLLooksmith::drawTouchBarCheckboxWithFrame(Rect(0, 0, 30, 30), 0, true); }, false},
        {"drawTouchBarCheckboxWithIsPressed:", {30, 30}, "isPressed YES",
         [] { DLLooksmith::drawTouchBarCheckboxWithIsPressed(true); }},
        DL_TCH_PLAIN_ROWS(Grid, 20, 20, true),
        DL_TCH_PLAIN_ROWS(DensitySample1x, 4, 4, false),
        DL_TCH_PLAIN_ROWS(DensitySample2x, 8, 8, false),
        DL_TCH_PLAIN_ROWS(DensitySample3x, 12, 12, false),
        DL_TCH_PLAIN_ROWS(Density1x, 24, 24, true),
        DL_TCH_PLAIN_ROWS(Density2x, 24, 24, true),
        DL_TCH_PLAIN_ROWS(Density3x, 24, 24, true),
        DL_TCH_PLAIN_ROWS(DensityInfinite, 24, 24, true),
        DL_TCH_COLORED_ROWS(CreateRectangle, 30, 30, greenItem, secondaryGreenItem),
        DL_TCH_COLORED_ROWS(CreateOval, 30, 30, greenItem, secondaryGreenItem),
        DL_TCH_COLORED_ROWS(CreateText, 30, 30, greenItem, secondaryGreenItem),
        DL_TCH_COLORED_ROWS(CreatePolygon, 30, 30, greenItem, secondaryGreenItem),
        DL_TCH_COLORED_ROWS(CreateStar, 30, 30, greenItem, secondaryGreenItem),
        DL_TCH_COLORED_ROWS(CreateBezier, 30, 30, greenItem, secondaryGreenItem),
        DL_TCH_COLORED_ROWS(CreateFrame, 30, 30, greenItem, secondaryGreenItem),
        DL_TCH_COLORED_ROWS(CreateShape, 20, 20, greenItem, secondaryGreenItem),
        {"drawTouchBarVisibilityWithFrame:resizing:isPressed:", {30, 20},
         "frame (0, 0, 30, 20), resizing 0, isPressed NO",
         [] { DLLooksmith::drawTouchBarVisibilityWithFrame(Rect(0, 0, 30, 20), 0, false); }, false},
        {"drawTouchBarVisibilityWithIsPressed:", {30, 20}, "isPressed NO",
         [] { DLLooksmith::drawTouchBarVisibilityWithIsPressed(false); }},
        DL_TCH_COLORED_ROWS(Group, 24, 24, blueItem, secondaryBlueItem),
        DL_TCH_COLORED_ROWS(Ungroup, 24, 24, blueItem, secondaryBlueItem),
        DL_TCH_COLORED_ROWS(Align, 24, 24, blueItem, secondaryBlueItem),
        DL_TCH_COLORED_ROWS(EditBezier, 20, 22, blueItem, secondaryBlueItem),
        DL_TCH_PLAIN_ROWS(EditText, 40, 20, true),
    };
    // The getters without arguments, one for each getter defined by the kept-image macro. The
    // density samples are missing because they have no getter of their own, which is why their
    // drawing rows pass false.
    part.keptGetters = {
        {"imageOfTouchBarNewCanvas", &DLLooksmith::imageOfTouchBarNewCanvas},
        {"imageOfTouchBarZoomIn", &DLLooksmith::imageOfTouchBarZoomIn},
        {"imageOfTouchBarZoomOut", &DLLooksmith::imageOfTouchBarZoomOut},
        {"imageOfTouchBarPlusOperator", &DLLooksmith::imageOfTouchBarPlusOperator},
        {"imageOfTouchBarMinusOperator", &DLLooksmith::imageOfTouchBarMinusOperator},
        {"imageOfTouchBarMultiplyOperator", &DLLooksmith::imageOfTouchBarMultiplyOperator},
        {"imageOfTouchBarDivideOperator", &DLLooksmith::imageOfTouchBarDivideOperator},
        {"imageOfTouchBarGrid", &DLLooksmith::imageOfTouchBarGrid},
        {"imageOfTouchBarDensity1x", &DLLooksmith::imageOfTouchBarDensity1x},
        {"imageOfTouchBarDensity2x", &DLLooksmith::imageOfTouchBarDensity2x},
        {"imageOfTouchBarDensity3x", &DLLooksmith::imageOfTouchBarDensity3x},
        {"imageOfTouchBarDensityInfinite", &DLLooksmith::imageOfTouchBarDensityInfinite},
        {"imageOfTouchBarEditText", &DLLooksmith::imageOfTouchBarEditText},
    };
    // The letters after a name tell which arguments the getter expects, in order: c for a colour,
    // g for a gradient, b for a flag. They have to agree with the adapter beside them: an entry
    // marked "b" goes through `tchImageFromFlag`, which reads a bool from the first argument, and
    // "cc" goes with the two-colour adapter.
    part.perCallGetters = {
        {"imageOfTouchBarMagnifierIconWithLibraryColor", "c",
         &tchImageFromColor<&DLLooksmith::imageOfTouchBarMagnifierIconWithLibraryColor>},
        {"imageOfTouchBarColorThumbnailWithLibraryColor", "c",
         &tchImageFromColor<&DLLooksmith::imageOfTouchBarColorThumbnailWithLibraryColor>},
        {"imageOfTouchBarGradientButtonIconWithLibraryGradient", "g", &tchGradientButtonFromArguments},
        {"imageOfTouchBarCheckboxWithIsPressed", "b",
         &tchImageFromFlag<&DLLooksmith::imageOfTouchBarCheckboxWithIsPressed>},
        {"imageOfTouchBarVisibilityWithIsPressed", "b",
         &tchImageFromFlag<&DLLooksmith::imageOfTouchBarVisibilityWithIsPressed>},
#define DL_TCH_COLORED_GETTER(Name)                                                                                \
    {"imageOfTouchBar" #Name "WithItemColor", "cc",                                                              \
     &DLImageFromTwoColors<&DLLooksmith::imageOfTouchBar##Name##WithItemColor>}
        DL_TCH_COLORED_GETTER(CreateRectangle),
        DL_TCH_COLORED_GETTER(CreateOval),
        DL_TCH_COLORED_GETTER(CreateText),
        DL_TCH_COLORED_GETTER(CreatePolygon),
        DL_TCH_COLORED_GETTER(CreateStar),
        DL_TCH_COLORED_GETTER(CreateBezier),
        DL_TCH_COLORED_GETTER(CreateFrame),
        DL_TCH_COLORED_GETTER(CreateShape),
        DL_TCH_COLORED_GETTER(Group),
        DL_TCH_COLORED_GETTER(Ungroup),
        DL_TCH_COLORED_GETTER(Align),
        DL_TCH_COLORED_GETTER(EditBezier),
#undef DL_TCH_COLORED_GETTER
    };
    return part;
}
#undef DL_TCH_PLAIN_ROWS
#undef DL_TCH_COLORED_ROWS
