// Small glyphs of the interface: text alignment, cap-inset modes, the
// style-class box and outline icons, the warning sign and the small lock.
// Fixed drawings at their design size, y up from the origin, unscaled.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLGlyphDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithParts.h"

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"

#include <functional>
#include <initializer_list>
#include <vector>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

// ---- text alignment

// Five lines 2 points apart from y 13.5 down, long and short in turn: the
// long ones from x 2 to 17, the short ones from `shortStart` to `shortEnd`.
void strokeAlignmentLines(double shortStart, double shortEnd)
{
    // The colour and line width set here belong to the saved state, so whatever is drawn next
    // keeps its own settings.
    DLDrawGlyphInSavedState([&](Context& c) {
        c.setStrokeColor(DLLooksmith::buttonSymbolColor());
        c.setLineWidth(1);
        for (int line = 0; line < 5; ++line) {
            // The rows fall on y 13.5, 11.5, 9.5, 7.5 and 5.5. A 1-point line centred on a half
            // coordinate fills one whole row, here 13 to 14 for the first, so it stays crisp at
            // 1x.
            const double y = 13.5 - 2 * line;
            const bool isLong = line % 2 == 0;
            c.strokePath(DLLinePath({isLong ? 2 : shortStart, y}, {isLong ? 17 : shortEnd, y}));
        }
    });
}

// An arrow at x 9.5: the stem from `stemFrom` to `stemTo`, a filled
// triangle with its apex at `apexY` and its base at `baseY`.
void alignmentArrow(Context& c, double stemFrom, double stemTo, double apexY, double baseY)
{
    // Callers end the stem half a point short of the apex. With the head 6 wide and 3 deep, the
    // triangle is exactly 1 point wide there, the same as the stem, so the stem's flat end does
    // not show beside the tip.
    c.strokePath(DLLinePath({9.5, stemFrom}, {9.5, stemTo}));
    // The order of `apexY` and `baseY` gives the direction: apex 13 over base 10 points up, apex 6
    // under base 9 points down.
    c.fillPath(DLClosedPolygon({{9.5, apexY}, {6.5, baseY}, {12.5, baseY}}));
}

// Draws the reference line at `lineY` and then runs `arrows` in the same saved state. The callback
// relies on that: it strokes stems and fills heads with the colour and width set here, which is
// why both the fill and the stroke colour are set. The line covers half a point to each side of
// `lineY`, so an arrow touches it when its apex is 0.5 away.
void drawVerticalAlignment(double lineY, const std::function<void(Context&)>& arrows)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        c.setFillAndStrokeColor(DLLooksmith::buttonSymbolColor());
        c.setLineWidth(1);
        c.strokePath(DLLinePath({4, lineY}, {15, lineY}));
        arrows(c);
    });
}

// ---- cap insets

Color cutLineTint()
{
    return Color::colorWithRed(1.0, 0.149, 0.0, 0.212);
}

// The frame, then the cut lines in red dashes, then the same lines solid in
// the tint over them.
void drawCapInsetGlyph(const std::vector<std::pair<Point, Point>>& lines, const std::vector<double>& dash,
                       double phase)
{
    // The dash pattern sits on the path and not on the context, so the cuts are stroked with the
    // path's own settings. The tint comes second and solid: it colours the gaps between the dashes
    // faintly and lies over the red dashes as well. With no lines both loops do nothing and the
    // frame is left alone.
    DLDrawGlyphInSavedState([&](Context& c) {
        c.setStrokeColor(DLLooksmith::lighterStaticTextColor());
        c.strokePathWithItsSettings(BezierPath::bezierPathWithRoundedRect(Rect(2.5, 2.5, 14, 14), 1.5, 1.5));
        c.setStrokeColor(Color::redColor());
        for (const auto& [from, to] : lines) {
            BezierPath cut = DLLinePath(from, to);
            cut.setLineDash(dash, phase);
            c.strokePathWithItsSettings(cut);
        }
        c.setStrokeColor(cutLineTint());
        for (const auto& [from, to] : lines)
            c.strokePathWithItsSettings(DLLinePath(from, to));
    });
}

// The cuts run from 3 to 16, between the inner edges of a 1-point frame stroke centred on 2.5 and
// 16.5. They stand at 6.5 and 12.5, 4 points in from each side of the frame, so the two sets
// mirror each other.
const std::vector<std::pair<Point, Point>> kVerticalCuts = {{{6.5, 3}, {6.5, 16}}, {{12.5, 3}, {12.5, 16}}};
const std::vector<std::pair<Point, Point>> kHorizontalCuts = {{{3, 6.5}, {16, 6.5}}, {{3, 12.5}, {16, 12.5}}};

// ---- the style-class box

struct StyleBoxColors {
    // The gradients below are built from these colours, and members are initialised in the order
    // they are declared. The plain colours must therefore stay above `rainbow` and `sea`.
    Color orange = Color::colorWithRed(0.979, 0.723, 0.395, 1);
    Color green = Color::colorWithRed(0.0, 0.977, 0.194, 1);
    Color blue = Color::colorWithRed(0.073, 0.5, 0.812, 1);
    Color red = Color::colorWithRed(1.0, 0.157, 0.255, 1);
    Color deepBlue = Color::colorWithRed(0.065, 0.199, 1.0, 1);
    // Where no lighter or darker shade can be derived, the normal colour itself stands in, so the
    // faces are still filled.
    Color light = DLLooksmith::tbNormalColor().highlightWithLevel(0.8).value_or(DLLooksmith::tbNormalColor());
    Color dark = DLLooksmith::tbNormalColor().shadowWithLevel(0.1).value_or(DLLooksmith::tbNormalColor());
    // The blend of red and deep blue sits at 0.59, ahead of the midpoint 0.655 between its
    // neighbours at 0.31 and 1, so the turn to blue starts earlier than a plain two-colour run
    // would give.
    Gradient rainbow{{orange, red, red.blendedColorWithFraction(0.5, deepBlue).value_or(red), deepBlue},
                     {0, 0.31, 0.59, 1}};
    // The sea begins fully clear, so the near end of the floor fades in before the blue is reached
    // at 0.53.
    Gradient sea{{Color::clearColor(), blue, blue.blendedColorWithFraction(0.5, green).value_or(blue), green},
                 {0, 0.53, 0.79, 1}};
    Shadow flapShadow{Color::blackColor().colorWithAlphaComponent(0.38), {0, -1}, 1};
};

// The box's faces, seen from its front corner, for a box of `scale` × 32
// points. The opening is the rhombus of the rim; inside it the two back
// walls and the floor, which show through the opening only.
struct StyleBoxFaces {
    BezierPath backLeftInner, backRightInner, floor, opening;
    BezierPath backLeftRim, backRightRim, frontLeft, frontRight, leftFlap, rightFlap;

    // Takes corners on a 32-point grid and scales each finished polygon about the origin. At 25/32
    // the front corner (16, 18) lands on (12.5, 14.0625). Gradient points passed to
    // drawStyleBoxInside are not scaled here, so each caller supplies its own.
    explicit StyleBoxFaces(double scale)
    {
        const auto polygon = [scale](std::initializer_list<Point> points) {
            BezierPath path = DLClosedPolygon(points);
            path.transformUsingAffineTransform(platform::AffineTransform::scaling(scale, scale));
            return path;
        };
        // The four rim corners are shared by the faces around them, so neighbouring faces meet on
        // the same edges. Move a corner here and the faces follow, but the literal points below
        // were worked out from these values and must be moved by hand.
        const Point front{16, 18}, left{4, 24}, back{16, 30}, right{28, 24};
        opening = polygon({front, right, back, left});
        backLeftInner = polygon({left, back, {16, 22}, {4, 16}});
        backRightInner = polygon({back, right, {28, 16}, {16, 22}});
        // The floor is the opening moved down by 8: front 18 becomes 10, the sides 24 become 16,
        // back 30 becomes 22. Within the opening just a small rhombus of it can be seen, with
        // corners (16, 18), (20, 20), (16, 22) and (12, 20).
        floor = polygon({{16, 10}, {28, 16}, {16, 22}, {4, 16}});
        backLeftRim = polygon({left, {4, 25.5}, {16, 31.5}, back});
        backRightRim = polygon({back, {16, 31.5}, {28, 25.5}, right});
        // The front faces drop 13 from the rim, 24 to 11 at the sides and 18 to 5 at the front
        // edge. The flaps mirror each other about x 16, with their outer corners 13 and 4.5 away
        // from it.
        frontLeft = polygon({{4, 11}, {16, 5}, front, left});
        frontRight = polygon({{16, 5}, {28, 11}, right, front});
        leftFlap = polygon({left, front, {11.5, 12.5}, {3, 18}});
        rightFlap = polygon({front, right, {29, 18}, {20.5, 12.5}});
    }
};

void boxFillFace(Context& c, const BezierPath& face, const Color& color)
{
    c.setFillColor(color);
    c.fillPath(face);
}

void boxFillFlap(Context& c, const BezierPath& flap, const Color& color, const Shadow& shadow)
{
    // The saved state confines the shadow to this flap; without it the faces filled afterwards
    // would cast it too.
    c.saveGState();
    DLSetArtworkShadow(c, shadow);
    boxFillFace(c, flap, color);
    c.restoreGState();
}

// The rainbow over each inner back face, then the sea over the floor at
// 0.8 in lighten mode, all within the opening.
void drawStyleBoxInside(Context& c, const StyleBoxFaces& faces, const StyleBoxColors& colors, Point rainbowFrom, double fromRadius,
                   Point rainbowTo, double toRadius, Point seaFrom, Point seaTo)
{
    // Both gradients carry on past their ends, so the clipped face is covered completely even
    // where it reaches beyond the gradient's own points.
    const unsigned extend = platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd;
    c.saveGState();
    c.beginTransparencyLayer();
    c.clipToPath(faces.opening);
    for (const BezierPath* face : {&faces.backLeftInner, &faces.backRightInner}) {
        c.saveGState();
        c.clipToPath(*face);
        c.drawRadialGradient(colors.rainbow, rainbowFrom, fromRadius, rainbowTo, toRadius, extend);
        c.restoreGState();
    }
    c.saveGState();
    // Alpha and blend mode are set before the inner layer begins, so they act once on the finished
    // floor when the layer is composited. Set inside it, they would act on the gradient within the
    // layer instead. The layers and saved states nest, so each must be closed in the reverse
    // order.
    c.setAlpha(0.8);
    c.setBlendMode(platform::BlendMode::Lighten);
    c.beginTransparencyLayer();
    c.clipToPath(faces.floor);
    c.drawLinearGradient(colors.sea, seaFrom, seaTo, extend);
    c.endTransparencyLayer();
    c.restoreGState();
    c.endTransparencyLayer();
    c.restoreGState();
}

// ---- the lock

// The shackle, from its origin: two legs 4 apart, 1 high, under a half
// circle.
BezierPath lockShackle()
{
    BezierPath shackle;
    shackle.moveToPoint({0, 0});
    shackle.lineToPoint({0, 1});
    // Clockwise from 180 to 0 degrees with y up, the arc passes over the top and peaks at y 3.
    // Counterclockwise would hang it below the legs.
    shackle.appendBezierPathWithArcWithCenter({2, 1}, 2, 180, 0, true);
    shackle.lineToPoint({4, 0});
    // Square caps lengthen each leg by half the line width. For a 1-point line starting at y 9.5
    // they reach y 9, the top edge of the lock's body.
    shackle.setLineCapStyle(platform::LineCapStyle::Square);
    return shackle;
}

} // namespace

void DLLooksmith::drawTextAlignLeft()
{
    strokeAlignmentLines(2, 14);
}

void DLLooksmith::drawTextAlignCenter()
{
    // The short lines span 5 to 14, centred on 9.5 like the long ones from 2 to 17. Left and right
    // alignment instead share one end with the long lines, 2 or 17.
    strokeAlignmentLines(5, 14);
}

void DLLooksmith::drawTextAlignRight()
{
    strokeAlignmentLines(5, 17);
}

void DLLooksmith::drawTextAlignTop()
{
    drawVerticalAlignment(13.5, [](Context& c) { alignmentArrow(c, 4, 12.5, 13, 10); });
}

void DLLooksmith::drawTextAlignVerticalCenter()
{
    // The line covers y 9 to 10. The upper arrow comes down to 10 and the lower one rises to 9, so
    // both tips touch it.
    drawVerticalAlignment(9.5, [](Context& c) {
        alignmentArrow(c, 16, 10.5, 10, 13);
        alignmentArrow(c, 3, 8.5, 9, 6);
    });
}

void DLLooksmith::drawTextAlignBottom()
{
    drawVerticalAlignment(5.5, [](Context& c) { alignmentArrow(c, 15, 6.5, 6, 9); });
}

void DLLooksmith::drawIconScissorsNone()
{
    drawCapInsetGlyph({}, {}, 0);
}

void DLLooksmith::drawIconScissorsVertical()
{
    // Phase 2 starts the 2-on, 1-off pattern in its gap. From y 3 that gives a gap to 4, dashes 4
    // to 6, 7 to 9, 10 to 12 and 13 to 15, then a gap to 16, the same at both ends.
    drawCapInsetGlyph(kVerticalCuts, {2, 1}, 2);
}

void DLLooksmith::drawIconScissorsHorizontal()
{
    drawCapInsetGlyph(kHorizontalCuts, {2, 1}, 0);
}

void DLLooksmith::drawIconScissorsVerticalAndHorizontal()
{
    std::vector<std::pair<Point, Point>> all = kVerticalCuts;
    all.insert(all.end(), kHorizontalCuts.begin(), kHorizontalCuts.end());
    // With 1 on, 1 off and phase 1, the dashes cover 4 to 5, 6 to 7 and so on up to 14 to 15. The
    // crossings at 6.5 and 12.5 thus fall on a dash of both lines, and the red marks meet there.
    drawCapInsetGlyph(all, {1, 1}, 1);
}

void DLLooksmith::drawIconExportLooksmith()
{
    DLDrawGlyphInSavedState([](Context& c) {
        const StyleBoxColors colors;
        const StyleBoxFaces faces(1);
        // The whole box casts one shadow.
        c.saveGState();
        DLSetArtworkShadow(c, DLLooksmith::exportIconShadow());
        c.beginTransparencyLayer();
        drawStyleBoxInside(c, faces, colors, {7.1, 21.15}, 1.03, {6.75, 21.01}, 19.13, {16, 15.39}, {14.76, 25.18});
        boxFillFace(c, faces.backRightRim, colors.light);
        boxFillFace(c, faces.backLeftRim, DLLooksmith::colorGrT());
        // Each side's flap follows its front face, and the left side follows the right. The left
        // face thereby covers any of the right flap's shadow that spills over the front edge at x
        // 16.
        boxFillFace(c, faces.frontRight, colors.dark);
        boxFillFlap(c, faces.rightFlap, DLLooksmith::tbNormalColor(), colors.flapShadow);
        boxFillFace(c, faces.frontLeft, DLLooksmith::colorGrT());
        boxFillFlap(c, faces.leftFlap, colors.light, colors.flapShadow);
        c.endTransparencyLayer();
        c.restoreGState();
        // The overlay is laid on after the layer has closed, so it tints the opening without
        // taking part in the box's shadow.
        boxFillFace(c, faces.opening, DLLooksmith::darkHighlightOverlay());
    });
}

void DLLooksmith::drawIconLooksmithMini()
{
    DLDrawGlyphInSavedState([](Context& c) {
        const StyleBoxColors colors;
        const StyleBoxFaces faces(25.0 / 32.0);
        boxFillFace(c, faces.backLeftRim, DLLooksmith::tbNormalColor());
        boxFillFace(c, faces.backRightRim, DLLooksmith::colorGrT());
        // These gradient points are chosen for the small box and are not the export icon's times
        // 25/32: its start x of 7.1 would give about 5.55, not 6.49. A change of scale needs new
        // points.
        drawStyleBoxInside(c, faces, colors, {6.49, 16.79}, 0.64, {6.27, 16.7}, 11.85, {12, 13.67}, {11.21, 19.01});
        boxFillFace(c, faces.frontRight, colors.dark);
        boxFillFlap(c, faces.rightFlap, DLLooksmith::tbNormalColor(), colors.flapShadow);
        boxFillFace(c, faces.frontLeft, DLLooksmith::colorGrT());
        boxFillFlap(c, faces.leftFlap, colors.light, colors.flapShadow);
    });
}

void DLLooksmith::drawIconOutlineLooksmith()
{
    DLDrawGlyphInSavedState([](Context& c) {
        // Fills first and strokes second, because the fill would otherwise cover the inner half of
        // the outline. The white square must be the first item, as it lies under the other four.
        const auto item = [&c](const BezierPath& path, const Color& fill) {
            c.setFillColor(fill);
            c.fillPath(path);
            c.setStrokeColor(Color::grayColor());
            c.strokePathWithItsSettings(path);
        };
        item(BezierPath::bezierPathWithRect(Rect(0.5, 0.5, 15, 15)), Color::whiteColor());
        item(BezierPath::bezierPathWithOvalInRect(Rect(2.5, 9.5, 4, 4)), Color::lightGrayColor());
        item(BezierPath::bezierPathWithOvalInRect(Rect(9.5, 9.5, 4, 4)), Color::whiteColor());
        item(BezierPath::bezierPathWithRect(Rect(2.5, 2.5, 4, 4)), Color::whiteColor());
        item(BezierPath::bezierPathWithRect(Rect(9.5, 2.5, 4, 4)), Color::lightGrayColor());
    });
}

void DLLooksmith::drawWarningIcon()
{
    DLDrawGlyphInSavedState([](Context& c) {
        // Laid out from the top of a rect that reaches above the glyph's
        // box: only the sign's part below y 40 shows.
        const Rect textRect(0, 11, 40, 44);
        platform::ParagraphStyle style;
        style.alignment = platform::TextAlignment::Center;
        const platform::TextLayout layout(QStringLiteral("\u26A0"),
                                          platform::Font::fontWithName(QStringLiteral("AppleColorEmoji"), 38),
                                          Color::blackColor(), style, textRect.size.width);
        c.clipToRect(textRect);
        // The text hangs from the rect's top edge at y 55, and the clip cuts it off below y 11.
        c.drawText(layout, {textRect.origin.x, textRect.maxY()}, false);
    });
}

void DLLooksmith::drawLockSmallWithLocked(bool locked)
{
    DLDrawGlyphInSavedState([locked](Context& c) {
        const Shadow shadow(Color::whiteColor().colorWithAlphaComponent(0.31), {0, -1}, 0.5);
        const Gradient& body = locked ? DLLooksmith::tableSelectionGradient() : DLLooksmith::centerStripeGradient();
        const Color shackleColor =
            locked ? DLLooksmith::tableSelectionColorTop() : DLLooksmith::centerHeaderToolbarGradientColor();
        // The body spans x 7 to 14. Locked, the legs stand at 8.5 and 12.5, centred on it at 10.5.
        // Unlocked, they stand at 4.5 and 8.5, so just the right leg meets the body.
        const Point shackleOrigin = locked ? Point{8.5, 9.5} : Point{4.5, 9.5};
        c.saveGState();
        DLSetArtworkShadow(c, shadow);
        // The layer gathers the gradient fill, so the shadow is cast once by the finished body.
        c.beginTransparencyLayer();
        DLFillWithGradient(BezierPath::bezierPathWithRect(Rect(7, 3, 7, 6)), body, -90);
        c.endTransparencyLayer();
        c.restoreGState();
        c.saveGState();
        DLSetArtworkShadow(c, shadow);
        c.translateCTM(shackleOrigin.x, shackleOrigin.y);
        c.setStrokeColor(shackleColor);
        c.strokePathWithItsSettings(lockShackle());
        c.restoreGState();
    });
}

// The parentheses around the size are needed: the preprocessor splits macro arguments at commas
// inside braces, but not inside parentheses.
#define DL_GLYPH_IMAGE(Name, width, height) DL_LOOKSMITH_KEPT_IMAGE(Name, (platform::Size{width, height}))

// The sizes are repeated in DLLooksmithGlyphsPart, so a changed glyph size has to be changed in
// both places.
DL_GLYPH_IMAGE(TextAlignLeft, 19, 19)
DL_GLYPH_IMAGE(TextAlignCenter, 19, 19)
DL_GLYPH_IMAGE(TextAlignRight, 19, 19)
DL_GLYPH_IMAGE(TextAlignTop, 19, 19)
DL_GLYPH_IMAGE(TextAlignVerticalCenter, 19, 19)
DL_GLYPH_IMAGE(TextAlignBottom, 19, 19)
DL_GLYPH_IMAGE(IconScissorsNone, 19, 19)
DL_GLYPH_IMAGE(IconScissorsVertical, 19, 19)
DL_GLYPH_IMAGE(IconScissorsHorizontal, 19, 19)
DL_GLYPH_IMAGE(IconScissorsVerticalAndHorizontal, 19, 19)
DL_GLYPH_IMAGE(IconExportLooksmith, 32, 32)
DL_GLYPH_IMAGE(IconLooksmithMini, 25, 25)
DL_GLYPH_IMAGE(IconOutlineLooksmith, 16, 16)
DL_GLYPH_IMAGE(WarningIcon, 40, 40)

std::shared_ptr<platform::Image> DLLooksmith::imageOfLockSmallWithLocked(bool locked)
{
    return imageWithDrawing({16, 16}, [locked] { drawLockSmallWithLocked(locked); });
}

DLLooksmithPart DLLooksmithGlyphsPart()
{
    using L = DLLooksmith;
    DLLooksmithPart part;
// One name produces the table strings and the member pointers together. `TextAlignLeft` becomes
// "drawTextAlignLeft" with its drawing and "imageOfTextAlignLeft" with its getter, so a row needs
// both members to exist.
#define DL_GLYPH_ROW(Name, width, height)                                                                        \
    part.drawings.push_back({"draw" #Name, {width, height}, "", &L::draw##Name});                                \
    part.keptGetters.emplace_back("imageOf" #Name, &L::imageOf##Name);
    DL_GLYPH_ROW(TextAlignLeft, 19, 19)
    DL_GLYPH_ROW(TextAlignCenter, 19, 19)
    DL_GLYPH_ROW(TextAlignRight, 19, 19)
    DL_GLYPH_ROW(TextAlignTop, 19, 19)
    DL_GLYPH_ROW(TextAlignVerticalCenter, 19, 19)
    DL_GLYPH_ROW(TextAlignBottom, 19, 19)
    DL_GLYPH_ROW(IconScissorsNone, 19, 19)
    DL_GLYPH_ROW(IconScissorsVertical, 19, 19)
    DL_GLYPH_ROW(IconScissorsHorizontal, 19, 19)
    DL_GLYPH_ROW(IconScissorsVerticalAndHorizontal, 19, 19)
    DL_GLYPH_ROW(IconExportLooksmith, 32, 32)
    DL_GLYPH_ROW(IconLooksmithMini, 25, 25)
    DL_GLYPH_ROW(IconOutlineLooksmith, 16, 16)
#undef DL_GLYPH_ROW
    // The sign's text reaches above its box; its image shows the box alone.
    part.drawings.push_back({"drawWarningIcon", {40, 40}, "", [] {
                                 Context* context = Context::current();
                                 if (!context)
                                     return;
                                 context->saveGState();
                                 // This clip meets the drawing's own clip of y 11 to 55, which
                                 // leaves the band from 11 to 40.
                                 context->clipToRect(Rect(0, 0, 40, 40));
                                 L::drawWarningIcon();
                                 context->restoreGState();
                             }});
    part.keptGetters.emplace_back("imageOfWarningIcon", &L::imageOfWarningIcon);
    part.drawings.push_back({"drawLockSmallWithLocked:", {16, 16}, "locked YES", [] { L::drawLockSmallWithLocked(true); }});
    part.perCallGetters.push_back({"imageOfLockSmallWithLocked", "b",
                                   [](const std::vector<L::GetterArgument>& arguments) {
                                       // Expects one bool argument: an empty list makes `at`
                                       // throw, and a different type makes `std::get` throw.
                                       return L::imageOfLockSmallWithLocked(std::get<bool>(arguments.at(0)));
                                   }});
    return part;
}
