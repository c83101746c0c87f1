// The faces of the interface's bars and headers: inspector headers and
// boxes, the stripe bar, the desk tab bar with its tabs and buttons, table
// row backgrounds, the dialog contrast box, the upper toolbar and the
// full-screen button. Frame-only drawings: every part is placed from the
// caller's frame, nothing is scaled and shadows keep their nominal size.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLGlyphDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithParts.h"
#include "artwork/DLLooksmithTrafficLights.h"

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"

#include <cmath>
#include <functional>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

// The one level serves as red, green and blue, so the result is neutral; it is opaque unless an
// alpha is given.
Color faceGray(double g, double alpha = 1)
{
    return Color::colorWithRed(g, g, g, alpha);
}

// The body rectangle: the frame less its top and bottom line.
Rect faceBody(const Rect& f)
{
    // Needs a frame at least 2 points high. A frame of height 23 at y 0 gives a body from 1 to 22,
    // leaving the rows 0 to 1 and 22 to 23 for the lines that faceRow draws.
    return Rect(f.origin.x, f.origin.y + 1, f.size.width, f.size.height - 2);
}

// A 1-point stroke from `a` to `b`.
void faceLine(Context& c, Point a, Point b, const Color& color)
{
    // The stroke colour and the line width stay set on the context afterwards, so callers run this
    // inside DLDrawGlyphInSavedState.
    BezierPath path;
    path.moveToPoint(a);
    path.lineToPoint(b);
    c.setStrokeColor(color);
    c.setLineWidth(1);
    c.strokePath(path);
}

// The horizontal line at `y` across the frame's width.
void faceRow(Context& c, const Rect& f, double y, const Color& color)
{
    // The line is centred on `y`. Callers pass values half a point inside an edge: origin.y + 0.5
    // fills the lowest row of the frame exactly, where a whole number would straddle two rows.
    faceLine(c, {f.origin.x, y}, {f.origin.x + f.size.width, y}, color);
}

void faceFill(Context& c, const Rect& r, const Color& color)
{
    // Like faceLine, this leaves its colour set. A colour with alpha blends over what is already
    // there, which the hover and highlight overlays rely on.
    c.setFillColor(color);
    c.fillPath(BezierPath::bezierPathWithRect(r));
}

// A faint white line cast down from the top edge into the path.
void faceInnerGlow(const BezierPath& path)
{
    // With no blur and an offset of one point down, the shadow shows as a sharp 1-point line under
    // the top edge.
    const Shadow glow(Color::colorWithRed(1, 1, 1, 0.11), {0, -1}, 0);
    DLDrawInnerShadow(path, glow);
}

// The alignment goes to DLDrawTextBlock as it is; the callers here pass 0 or 2. A null shadow
// means plain text.
void faceTitle(const QString& title, const Rect& textRect, const platform::Font& font, const Color& color,
               qint64 alignment, const Shadow* shadow)
{
    // An empty title leaves without setting up the shadow or a layout, so headers may be drawn
    // untitled.
    if (title.isEmpty())
        return;
    if (shadow)
        DLDrawWithShadow(*shadow, [&] { DLDrawTextBlock(title, textRect, font, color, alignment); });
    else
        DLDrawTextBlock(title, textRect, font, color, alignment);
}

// Left-aligned text hanging from the top of the rectangle moved down a
// point: neither centred nor clipped (the section titles of the inspector).
void faceHangingTitle(Context& c, const QString& title, const Rect& textRect)
{
    if (title.isEmpty())
        return;
    // The width limits the layout, but the height only helps to find the top: for a rectangle from
    // y 0 with height 23 the text hangs from 22, whatever the size of the font.
    platform::ParagraphStyle style;
    style.alignment = platform::textAlignmentFromInt(0);
    const platform::TextLayout layout(title, platform::Font::fontForRole(platform::FontRole::System, 14),
                                      DLLooksmith::staticTextColor(), style, textRect.size.width);
    c.drawText(layout, Point{textRect.origin.x, textRect.maxY() - 1}, false);
}

platform::Font faceBoldSmall()
{
    // One place for the font that the inspector and general headers, the stripe bar and the
    // current tab share, so their titles stay alike.
    return DLArtworkFont(platform::FontRole::BoldSystem, DLArtworkFontSize::Small);
}

// The arrow of the full-screen button in its 7 × 7 square, pointing to the
// square's lower left corner: a head filling that corner and a 45° stem to
// the opposite one.
BezierPath fullScreenArrow(Point origin, bool pointsUpRight)
{
    // The head is the triangle (0, 0), (4.5, 0), (0, 4.5). The stem leaves its long side at
    // (2.816, 1.684) and (1.684, 2.816), both on the line x + y = 4.5, and is about 1.6 points
    // wide. The points go round the outline in order, so reordering them would make it cross
    // itself.
    static constexpr Point kLowerLeftArrow[] = {{0, 0},         {4.5, 0},       {2.816, 1.684}, {6.966, 5.834},
                                                {5.834, 6.966}, {1.684, 2.816}, {0, 4.5}};
    const auto at = [&](int i) {
        const Point p = kLowerLeftArrow[i];
        // Taking each coordinate from 7 turns the arrow half a circle about the middle of its
        // square: the tip moves from (0, 0) to (7, 7) and the arrow still fits the same 7 × 7
        // area.
        return pointsUpRight ? Point{origin.x + 7 - p.x, origin.y + 7 - p.y} : Point{origin.x + p.x, origin.y + p.y};
    };
    return DLClosedPolygon({at(0), at(1), at(2), at(3), at(4), at(5), at(6)});
}

} // namespace

void DLLooksmith::drawInspectorHeaderWithFrame(const Rect& frame, const QString& title, bool isHighlighted)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const Rect body = faceBody(frame);
        // The gradient covers only the body, so the separator lines below fall on rows it has not
        // painted.
        DLFillWithGradient(BezierPath::bezierPathWithRect(body), Gradient(faceGray(0.856), faceGray(0.831)), 90);
        faceTitle(title, body, faceBoldSmall(), staticTextColor(), 2, &headerTextShadow());
        faceRow(c, frame, frame.maxY() - 0.5, lightSeparatorColor());
        faceRow(c, frame, frame.origin.y + 0.5, lightSeparatorColor());
        // The veil comes after the title and darkens it along with the background. It spares the
        // two separator lines because it fills only the body.
        if (isHighlighted) {
            // The saved state keeps the alpha of 0.05 from reaching the white line drawn next.
            c.saveGState();
            c.setAlpha(0.05);
            faceFill(c, body, Color::blackColor());
            c.restoreGState();
        }
        c.saveGState();
        c.setAlpha(0.2);
        // Measured from the top, not the bottom: in a header 23 high it is centred at 1.5 and lies
        // directly on the bottom separator. At another height it moves away from that separator.
        faceRow(c, frame, frame.maxY() - 21.5, Color::whiteColor());
        c.restoreGState();
    });
}

void DLLooksmith::drawInspectorCollapseHeaderWithFrame(const Rect& frame, const QString& title, bool isHighlighted,
                                                       bool isPressed)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const double x = frame.origin.x, y = frame.origin.y;
        // The title starts 27 points in, clear of the triangle, which reaches x + 18 at most. It
        // hangs from the top of the frame while the triangle is placed from the bottom, so a new
        // header height moves the two apart.
        faceHangingTitle(c, title,
                         Rect(x + 27, y, DLArtworkFraction(frame.size.width - 27, 0.98734),
                              DLArtworkRound(frame.size.height)));
        // Turning while the mouse is down (whatever the open state), then the
        // open or the shut triangle.
        const BezierPath triangle =
            isHighlighted ? DLClosedPolygon({{x + 17.04, y + 12.54}, {x + 8.2, y + 10.06}, {x + 14.56, y + 3.7}})
            : isPressed   ? DLClosedPolygon({{x + 13.5, y + 14}, {x + 9, y + 6}, {x + 18, y + 6}})
                          : DLClosedPolygon({{x + 18, y + 9.5}, {x + 10, y + 14}, {x + 10, y + 5}});
        // One fill serves all three shapes. The highlighted shape is tested first, so with both
        // flags set the turning triangle is the one drawn.
        c.setFillColor(staticTextColor());
        c.fillPath(triangle);
    });
}

void DLLooksmith::drawInspectorHeaderLabelWithFrame(const Rect& frame, const QString& title)
{
    // Only the text is drawn, with no background or lines, by the same helper as the collapse
    // header, so both kinds of section title share font, colour and top offset.
    DLDrawGlyphInSavedState([&](Context& c) {
        faceHangingTitle(c, title,
                         Rect(frame.origin.x, frame.origin.y, DLArtworkRound(frame.size.width),
                              DLArtworkRound(frame.size.height)));
    });
}

void DLLooksmith::drawInspectorBoxWithFrame(const Rect& frame)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width;
        // The band hangs from the top and stays 41 points high whatever the frame's height. Its
        // gradient ends in inspectorBoxBottomColor(), the colour of the plain part, so no seam
        // shows where they meet. At height 60 the band covers 19 to 60 and the plain part 1 to 19.
        DLFillWithGradient(BezierPath::bezierPathWithRect(Rect(x, frame.maxY() - 41, w, 41)),
                           Gradient(faceGray(0.943), inspectorBoxBottomColor()), -90);
        // A box lower than its top band has no plain part below the band.
        if (frame.size.height > 42)
            faceFill(c, Rect(x, y + 1, w, frame.size.height - 42), inspectorBoxBottomColor());
        // The two lines come last because the separator, on the row from y + 1 to y + 2, lies over
        // the lowest row of the plain part; the white line sits just beneath it.
        faceRow(c, frame, y + 0.5, Color::whiteColor());
        faceRow(c, frame, y + 1.5, lightSeparatorColor());
    });
}

void DLLooksmith::drawGeneralHeaderWithFrame(const Rect& frame, const Color& headerFillColor, const QString& title)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        // The caller's colour fills only the body, so a translucent one does not tint the
        // separator rows.
        faceFill(c, faceBody(frame), headerFillColor);
        // The text rectangle keeps 5 points free on either side but has the same height as the
        // body, so the title is set against the filled area and not the whole frame.
        faceTitle(title, Rect(frame.origin.x + 5, frame.origin.y + 1, frame.size.width - 10, frame.size.height - 2),
                  faceBoldSmall(), staticTextColor(), 0, &headerTextShadow());
        faceRow(c, frame, frame.origin.y + 0.5, lightSeparatorColor());
        faceRow(c, frame, frame.maxY() - 0.5, lightSeparatorColor());
    });
}

void DLLooksmith::drawPlainHeaderWithFrame(const Rect& frame, const QString& title, bool topLine, bool bottomLine)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        // This line goes under the gradient, which is almost clear at maxY: at height 22 the
        // line's centre lies about 0.977 of the way up, where the white has an alpha of only about
        // 0.05.
        if (bottomLine)
            faceRow(c, frame, frame.maxY() - 0.5, lightSeparatorColor());
        const BezierPath whole = BezierPath::bezierPathWithRect(frame);
        // White stays opaque over the first half of the height and fades to clear over the second,
        // letting whatever lies behind the header show through towards maxY.
        DLFillWithGradient(whole, Gradient({Color::whiteColor(), Color::colorWithRed(1, 1, 1, 0)}, {0.5, 1}), 90);
        faceInnerGlow(whole);
        faceTitle(title, Rect(frame.origin.x + 5, frame.origin.y, frame.size.width - 10, frame.size.height),
                  DLArtworkFont(platform::FontRole::BoldSystem, DLArtworkFontSize::Label), staticTextColor(), 0,
                  nullptr);
        // Drawn after the gradient, because the white is opaque at this edge and would hide the
        // line.
        if (topLine)
            faceRow(c, frame, frame.origin.y + 0.5, lightSeparatorColor());
    });
}

void DLLooksmith::drawStripeBarWithFrame(const Rect& frame, const QString& title)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const Color& top = toolbarGradientColor();
        const Color& bottom = toolbarGradientColor2();
        // The blend returns an optional. If the two colours can't be mixed, the middle stop falls
        // back to the first colour and the bar is still drawn.
        const Gradient gradient({bottom, bottom.blendedColorWithFraction(0.5, top).value_or(bottom), top},
                                {0, 0.46, 1});
        faceRow(c, frame, frame.origin.y + 0.5, darkerSeparatorColor());
        const Rect body = faceBody(frame);
        // The measures are those of the body, not the frame: a bar 24 high works with h = 22.
        const double midX = body.midX(), midY = body.midY(), w = body.size.width, h = body.size.height;
        c.saveGState();
        // The gradient is told to paint beyond both its ends, so only this clip keeps it off the
        // separator rows. Restoring the state afterwards frees the upper line from the clip.
        c.clipToRect(body);
        // The offsets are scaled from a nominal 129 × 24. With h = 22 the gradient starts about
        // 80.6 points above the middle and ends 11 below it, at the body's lower edge. The body
        // therefore shows only the stretch from about 0.76 to 1, past the middle stop at 0.46.
        c.drawLinearGradient(gradient, {midX - 0.26 * w / 129, midY + 87.92 * h / 24}, {midX, midY - 12 * h / 24},
                              platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
        c.restoreGState();
        faceInnerGlow(BezierPath::bezierPathWithRect(body));
        faceTitle(title, body, faceBoldSmall(), tabTitleColor(), 2, &toolbarTextShadow());
        faceRow(c, frame, frame.maxY() - 0.5, darkerSeparatorColor());
    });
}

void DLLooksmith::drawTabBarBackgroundWithFrame(const Rect& frame)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        faceRow(c, frame, frame.origin.y + 0.5, darkerSeparatorColor());
        const BezierPath body = BezierPath::bezierPathWithRect(faceBody(frame));
        // The same gradient, angle and glow as in drawTabWithFrame, so a tab of the same height
        // blends into the bar behind it.
        DLFillWithGradient(body, centerStripeGradient(), -90);
        faceInnerGlow(body);
        faceRow(c, frame, frame.maxY() - 0.5, darkerSeparatorColor());
    });
}

void DLLooksmith::drawTabWithFrame(const Rect& frame, const QString& title, bool isHighlighted, bool isHovered)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
        const Rect body = faceBody(frame);
        const BezierPath bodyPath = BezierPath::bezierPathWithRect(body);
        // A tab paints no top or bottom line of its own and leaves those rows untouched, so the
        // lines of the bar behind it run on through.
        DLFillWithGradient(bodyPath, centerStripeGradient(), -90);
        faceInnerGlow(bodyPath);
        // The right-hand line stays clear of the overlays.
        const Rect lit(x, y + 1, w - 1, h - 2);
        // The two overlays are independent and add up: a tab both highlighted and hovered gets
        // white at 0.191 and then at 0.263, which together cover about 40% of what lies below.
        if (isHighlighted)
            faceFill(c, lit, Color::colorWithRed(1, 1, 1, 0.191));
        if (isHovered)
            faceFill(c, lit, Color::colorWithRed(1, 1, 1, 0.263));
        // The side lines run the full height of the frame, across the rows that the body leaves
        // out. They follow the overlays because the left one lies inside the lit area and would be
        // lightened by it.
        faceLine(c, {x + w - 0.5, frame.maxY()}, {x + w - 0.5, y}, darkerSeparatorColor());
        faceLine(c, {x + 0.5, frame.maxY()}, {x + 0.5, y}, darkerSeparatorColor());
        // The current tab's title bold and opaque.
        const platform::Font font = isHighlighted
                                        ? faceBoldSmall()
                                        : DLArtworkFont(platform::FontRole::System, DLArtworkFontSize::Small);
        faceTitle(title, body, font, isHighlighted ? tabTitleColor().colorWithAlphaComponent(1) : tabTitleColor(), 2,
                  &toolbarTextShadow());
    });
}

namespace {

// The 14-point close symbol's origin, centred in `frame`.
Point tabCloseSymbolOrigin(const Rect& frame)
{
    // Both the symbol and its highlight rectangle start from this point, so they stay together. In
    // a 16 × 16 frame it lies 1 point in from the left and the bottom.
    return {frame.origin.x + DLArtworkFraction(frame.size.width - 14, 0.5),
            frame.origin.y + DLArtworkFraction(frame.size.height - 14, 0.5)};
}

} // namespace

Rect DLLooksmith::tabCloseHighlightRectForFrame(const Rect& frame)
{
    // The 13-point ring from half a point in, stroked one point wide.
    const Point g = tabCloseSymbolOrigin(frame);
    // The ring's edge starts at g + 0.5 and the stroke reaches half a point further out, so its
    // outer bounds begin at g and span 13 + 1 = 14. In a 16 × 16 frame that is (1, 1, 14, 14). A
    // change to the ring in drawTabCloseSymbolWithFrame needs the same change here.
    return Rect(g.x, g.y, 14, 14);
}

void DLLooksmith::drawTabCloseSymbolWithFrame(const Rect& frame, bool isHovered, bool isPressed)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const Point origin = tabCloseSymbolOrigin(frame);
        const double gx = origin.x;
        const double gy = origin.y;
        // The disc is 12 points wide and lies inside the 13-point ring. A corner radius of half
        // the side turns the square into a circle.
        const BezierPath disc = BezierPath::bezierPathWithRoundedRect(Rect(gx + 1, gy + 1, 12, 12), 6, 6);
        if (isHovered) {
            c.setFillColor(darkerSeparatorColor());
            c.fillPath(disc);
        }
        // Tested apart from hovering, so a pressed symbol that is not hovered gets the dark disc
        // without a ring. With both flags set it lies above the hover disc and below the ring.
        if (isPressed) {
            c.setFillColor(darkHighlightOverlay());
            c.fillPath(disc);
        }
        if (isHovered) {
            c.saveGState();
            c.setAlpha(0.8);
            // The layer joins the fill and the stroke of the ring before the 0.8 is applied.
            // Without it each would be faded separately, and the fill would show through the inner
            // half of the white stroke.
            c.beginTransparencyLayer();
            const BezierPath ring = BezierPath::bezierPathWithRoundedRect(Rect(gx + 0.5, gy + 0.5, 13, 13), 6.5, 6.5);
            c.setFillColor(darkHighlightOverlay());
            c.fillPath(ring);
            c.setStrokeColor(Color::whiteColor());
            c.setLineWidth(1);
            c.strokePath(ring);
            // The layer has to close before the state is restored, since it was opened inside that
            // state.
            c.endTransparencyLayer();
            c.restoreGState();
        }
        // The cross is drawn in every state and last, so the disc and the ring never cover it. It
        // runs from 4.5 to 9.5, which puts its middle at 7, the centre of the 14-point symbol.
        BezierPath cross;
        cross.moveToPoint({gx + 4.5, gy + 4.5});
        cross.lineToPoint({gx + 9.5, gy + 9.5});
        cross.moveToPoint({gx + 4.5, gy + 9.5});
        cross.lineToPoint({gx + 9.5, gy + 4.5});
        c.setStrokeColor(tabTitleColor().colorWithAlphaComponent(1));
        c.setLineWidth(1.5);
        // The round caps carry each arm 0.75 points, half the line width, beyond its end points.
        c.setLineCap(platform::LineCapStyle::Round);
        c.strokePath(cross);
    });
}

void DLLooksmith::drawMoreTabWithFrame(const Rect& frame, bool isHovered)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
        faceLine(c, {x + w - 0.5, frame.maxY()}, {x + w - 0.5, y}, darkerSeparatorColor());
        // The dots take up an area 18 × 6. A factor of 0.44444 puts a little less than half of the
        // spare width on the left, so they sit slightly left of centre.
        const double gx = x + DLArtworkFraction(w - 18, 0.44444);
        const double gy = y + DLArtworkFraction(h - 6, 0.5);
        // The dots lie 6 points apart with gaps of 2, at 1, 7 and 13. Each is drawn with a shadow
        // of its own, the middle one first, so a neighbour's shadow may fall on a dot already
        // drawn.
        for (const double dx : {7.0, 13.0, 1.0})
            DLDrawWithShadow(toolbarTextShadow(), [&] {
                c.setFillColor(tabTitleColor());
                c.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(gx + dx, gy + 1, 4, 4)));
            });
        if (isHovered) {
            // The veil starts v above the bottom and is h - 1 - v high, so it ends 1 point below
            // the top whatever v is. It comes after the dots and lightens them too.
            const double v = DLArtworkFraction(h - 1, 0.04);
            faceFill(c, Rect(x, y + v, DLArtworkFraction(w, 0.96296), h - 1 - v), Color::colorWithRed(1, 1, 1, 0.263));
        }
    });
}

void DLLooksmith::drawAddTabWithFrame(const Rect& frame, bool isHovered)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const double x = frame.origin.x, top = frame.maxY(), h = frame.size.height;
        // The bars cross at (x + 13, top - 13), the exact middle of a 26 × 26 frame. The plus is
        // placed from the left and top edges, so in a larger frame it keeps its place and is no
        // longer centred.
        BezierPath plus = BezierPath::bezierPathWithRect(Rect(x + 9, top - 14, 8, 2));
        plus.appendBezierPathWithRect(Rect(x + 12, top - 17, 2, 8));
        // The bars overlap in a 2 × 2 square. The non-zero rule fills it; the even-odd rule would
        // leave a hole in the middle of the plus.
        plus.setWindingRule(platform::WindingRule::NonZero);
        DLDrawWithShadow(toolbarTextShadow(), [&] {
            c.setFillColor(tabTitleColor());
            c.fillPath(plus);
        });
        if (isHovered) {
            // The same vertical limits as in drawMoreTabWithFrame, so the hover veils of the two
            // buttons line up at equal heights. This one takes the whole width, as no side line is
            // drawn here.
            const double v = DLArtworkFraction(h - 1, 0.04);
            faceFill(c, Rect(x, frame.origin.y + v, DLArtworkRound(frame.size.width), h - 1 - v),
                     Color::colorWithRed(1, 1, 1, 0.263));
        }
    });
}

void DLLooksmith::drawBrowserRowSelectionWithFrame(const Rect& frame)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        // The fill rounds to whole points; the lines keep the frame's own width.
        const Rect whole(frame.origin.x, frame.origin.y, DLArtworkRound(frame.size.width),
                         DLArtworkRound(frame.size.height));
        // In a row 20.4 high the gradient is 20 high, while the upper line is centred at 19.9,
        // half a point inside the real edge.
        DLFillWithGradient(BezierPath::bezierPathWithRect(whole), tableSelectionGradient(), 90);
        faceRow(c, frame, frame.maxY() - 0.5, darkHighlightOverlay());
        faceRow(c, frame, frame.origin.y + 0.5, darkHighlightOverlay());
    });
}

void DLLooksmith::drawBrowserGroupRowWithFrame(const Rect& frame)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const Rect whole(frame.origin.x, frame.origin.y, DLArtworkRound(frame.size.width),
                         DLArtworkRound(frame.size.height));
        const BezierPath wholePath = BezierPath::bezierPathWithRect(whole);
        // An opaque or translucent base is followed by the first glow and the two edge lines; the
        // order matters because the white veil further down is meant to lie over all of them.
        faceFill(c, whole, inspectorBoxBottomColor());
        faceInnerGlow(wholePath);
        faceRow(c, frame, frame.origin.y + 0.5, Color::colorWithRed(1, 1, 1, 0.191));
        faceRow(c, frame, frame.maxY() - 0.5, darkHighlightOverlay());
        // The veil covers the lines as well as the fill, so both come out lighter than their own
        // colours. Drawing it before them would leave the upper line darker.
        faceFill(c, whole, Color::colorWithRed(1, 1, 1, 0.263));
        // The second glow lies above the veil and so keeps its full strength, adding to the
        // softened first one.
        faceInnerGlow(wholePath);
    });
}

void DLLooksmith::drawDialogContrastBoxWithFrame(const Rect& frame)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        // Black at 0.081 only darkens the background and does not replace it, so the result
        // depends on what was drawn there before.
        faceFill(c, frame, Color::colorWithRed(0, 0, 0, 0.081));
        faceRow(c, frame, frame.maxY() - 0.5, lightSeparatorColor());
    });
}

void DLLooksmith::drawUpperToolbarWithFrame(const Rect& frame)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, top = frame.maxY();
        // Square at the bottom, rounded by 4 at the top.
        BezierPath shape;
        // The outline runs anticlockwise from the lower left corner. Each straight side stops
        // where the next arc begins, such as (x + w, top - 4) for the arc from 0 to 90 degrees
        // about (x + w - 4, top - 4), so no stray segment joins them. Closing the path draws the
        // left side.
        shape.moveToPoint({x, y});
        shape.lineToPoint({x + w, y});
        shape.lineToPoint({x + w, top - 4});
        shape.appendBezierPathWithArcWithCenter({x + w - 4, top - 4}, 4, 0, 90, false);
        shape.lineToPoint({x + 4, top});
        shape.appendBezierPathWithArcWithCenter({x + 4, top - 4}, 4, 90, 180, false);
        shape.closePath();
        DLFillWithGradient(shape, backgroundGradient2(), -90);
        DLDrawInnerShadow(shape, windowHighlight());
        // The three window-button dots, drawn at half scale.
        const Color dots[] = {Color::colorWithRed(0.999, 0.335, 0.305), Color::colorWithRed(0.998, 0.742, 0.179),
                                     Color::colorWithRed(0.159, 0.783, 0.254)};
        c.saveGState();
        // Moving before scaling keeps the offset in full points; the other way round, 10 and 21
        // would be halved.
        c.translateCTM(x + 10, top - 21);
        c.scaleCTM(0.5, 0.5);
        for (int i = 0; i < 3; ++i) {
            c.setFillColor(dots[i]);
            // At half scale a dot is 12 points wide and the step of 40 becomes 20, so the dots
            // start at x + 10, x + 30 and x + 50 and reach from top - 21 to top - 9.
            c.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(40.0 * i, 0, 24, 24)));
        }
        c.restoreGState();
    });
}

void DLLooksmith::drawFullScreenIconWithFrame(const Rect& frame, bool isHighlighted, bool isHovered)
{
    DLDrawGlyphInSavedState([&](Context& c) {
        // Highlighting wins over hovering when both flags are set.
        const Color& color = isHighlighted ? tbAccHighlight() : isHovered ? tbAccOver() : tbAccNormalColor();
        const Shadow outer(Color::colorWithRed(0, 0, 0, 0.27), {0, -1}, 0.5);
        const Shadow inner(Color::colorWithRed(1, 1, 1, 0.31), {0, -1}, 0.5);
        const double x = frame.origin.x, top = frame.maxY();
        // The two 7-point squares touch at (x + 8, top - 7.5), and the arrows point away from that
        // corner: one to the lower left, the other to the upper right. In a frame 16 high the tips
        // lie at (1, 1.5) and (15, 15.5) from its origin.
        for (const BezierPath& arrow :
             {fullScreenArrow({x + 1, top - 14.5}, false), fullScreenArrow({x + 8, top - 7.5}, true)}) {
            c.saveGState();
            DLDrawWithShadow(outer, [&] {
                c.setFillColor(color);
                c.fillPath(arrow);
            });
            // The light inner shadow follows the fill, which would otherwise paint over it.
            DLDrawInnerShadow(arrow, inner);
            c.restoreGState();
        }
    });
}

// ---- the drawing table -------------------------------------------------------------------

DLLooksmithPart DLLooksmithFacesPart()
{
    using L = DLLooksmith;
    using T = DLLooksmithTrafficLights;
    DLLooksmithPart part;
    // An entry's size, note and lambda state the same sample values and have to change together.
    // The semaphore entries take no frame, so their size comes from T::designSize().
    part.drawings = {
        {"drawInspectorHeaderWithFrame:title:isHighlighted:", {200, 23},
         "frame (0, 0, 200, 23), title Layout, highlighted NO",
         [] { L::drawInspectorHeaderWithFrame(Rect(0, 0, 200, 23), QStringLiteral("Layout"), false); }},
        {"drawInspectorCollapseHeaderWithFrame:title:isHighlighted:isPressed:", {200, 23},
         "frame (0, 0, 200, 23), title Shadow, highlighted NO, pressed YES",
         [] {
             // Highlighted is NO so that the pressed triangle appears; with YES the turning one
             // would take its place.
             L::drawInspectorCollapseHeaderWithFrame(Rect(0, 0, 200, 23), QStringLiteral("Shadow"), false, true);
         }},
        {"drawInspectorHeaderLabelWithFrame:title:", {120, 20}, "frame (0, 0, 120, 20), title Position",
         [] { L::drawInspectorHeaderLabelWithFrame(Rect(0, 0, 120, 20), QStringLiteral("Position")); }},
        {"drawInspectorBoxWithFrame:", {200, 60}, "frame (0, 0, 200, 60)",
         [] { L::drawInspectorBoxWithFrame(Rect(0, 0, 200, 60)); }},
        {"drawGeneralHeaderWithFrame:headerFillColor:title:", {200, 22},
         "frame (0, 0, 200, 22), fill inspectorBoxBottomColor, title Colors",
         [] {
             // The colour is looked up when the entry is drawn, not when the table is built.
             L::drawGeneralHeaderWithFrame(Rect(0, 0, 200, 22), L::inspectorBoxBottomColor(), QStringLiteral("Colors"));
         }},
        {"drawPlainHeaderWithFrame:title:topLine:bottomLine:", {200, 22},
         "frame (0, 0, 200, 22), title Groups, top line YES, bottom line YES",
         [] { L::drawPlainHeaderWithFrame(Rect(0, 0, 200, 22), QStringLiteral("Groups"), true, true); }},
        {"drawStripeBarWithFrame:title:", {200, 24}, "frame (0, 0, 200, 24), title Code",
         [] { L::drawStripeBarWithFrame(Rect(0, 0, 200, 24), QStringLiteral("Code")); }},
        {"drawTabBarBackgroundWithFrame:", {200, 24}, "frame (0, 0, 200, 24)",
         [] { L::drawTabBarBackgroundWithFrame(Rect(0, 0, 200, 24)); }},
        {"drawTabWithFrame:title:isHighlighted:isHovered:", {100, 24},
         "frame (0, 0, 100, 24), title Desk, highlighted YES, hovered NO",
         [] { L::drawTabWithFrame(Rect(0, 0, 100, 24), QStringLiteral("Desk"), true, false); }},
        {"drawTabCloseSymbolWithFrame:isHovered:isPressed:", {16, 16}, "frame (0, 0, 16, 16), hovered YES, pressed NO",
         [] { L::drawTabCloseSymbolWithFrame(Rect(0, 0, 16, 16), true, false); }},
        {"drawMoreTabWithFrame:isHovered:", {30, 26}, "frame (0, 0, 30, 26), hovered NO",
         [] { L::drawMoreTabWithFrame(Rect(0, 0, 30, 26), false); }},
        {"drawAddTabWithFrame:isHovered:", {26, 26}, "frame (0, 0, 26, 26), hovered NO",
         [] { L::drawAddTabWithFrame(Rect(0, 0, 26, 26), false); }},
        {"drawBrowserRowSelectionWithFrame:", {200, 20}, "frame (0, 0, 200, 20)",
         [] { L::drawBrowserRowSelectionWithFrame(Rect(0, 0, 200, 20)); }},
        {"drawBrowserGroupRowWithFrame:", {200, 20}, "frame (0, 0, 200, 20)",
         [] { L::drawBrowserGroupRowWithFrame(Rect(0, 0, 200, 20)); }},
        {"drawDialogContrastBoxWithFrame:", {200, 40}, "frame (0, 0, 200, 40)",
         [] { L::drawDialogContrastBoxWithFrame(Rect(0, 0, 200, 40)); }},
        {"drawUpperToolbarWithFrame:", {200, 38}, "frame (0, 0, 200, 38)",
         [] { L::drawUpperToolbarWithFrame(Rect(0, 0, 200, 38)); }},
        {"drawFullScreenIconWithFrame:isHighlighted:isHovered:", {16, 16},
         "frame (0, 0, 16, 16), highlighted NO, hovered NO",
         [] { L::drawFullScreenIconWithFrame(Rect(0, 0, 16, 16), false, false); }},
        {"drawCloseSemaphoreWithIsHover:isPressed:", T::designSize(), "hover YES, pressed NO",
         [] { T::drawCloseSemaphoreWithIsHover(true, false); }},
        {"drawHideSemaphoreWithIsHover:isPressed:", T::designSize(), "hover YES, pressed NO",
         [] { T::drawHideSemaphoreWithIsHover(true, false); }},
        {"drawZoomSemaphoreWithIsHover:isPressed:", T::designSize(), "hover YES, pressed NO",
         [] { T::drawZoomSemaphoreWithIsHover(true, false); }},
        // Drawn by the window-button view itself; no image getter.
        {"drawInactiveSemaphore", T::designSize(), "", &T::drawInactiveSemaphore, false},
    };
    return part;
}
