// Faces of the inspector's controls and buttons. Each lays its parts out from
// the caller's frame in whole points and never scales; the light bezels share
// one routine driven by a table of their bodies and pressed overlays.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithControlDrawing.h"
#include "artwork/DLLooksmithParts.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace dlcontrols {

// Every combination of corners goes through the same four steps, so the outline keeps its
// direction whichever bits are set. The stepper uses it with RightCorners for its body and with a
// single corner for each pressed half.
BezierPath roundedCornersRect(const Rect& rect, double radius, unsigned corners)
{
    // Standardizing first turns a negative width or height into a positive one, so x0 is the left
    // edge and y0 the bottom edge in all that follows.
    const Rect r = rect.standardized();
    // For the stepper's 10 × 18 body the limit is 5, so its radius of 3 passes unchanged; a radius
    // of 8 would be cut to 5, where two neighbouring arcs just meet.
    const double limit = std::min(r.size.width, r.size.height) / 2;
    // A NaN would slip through std::clamp, as its comparisons are all false, so it is caught
    // first. An infinite radius also ends as 0, which gives square corners and not the limit.
    const double radiusUsed = std::isfinite(radius) ? std::clamp(radius, 0.0, limit) : 0;
    BezierPath path;
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // A radius of 0 counts as square whatever the bits say, so an empty rectangle or a zero radius
    // adds plain points and no arcs of no size.
    const auto rounded = [&](unsigned corner) { return radiusUsed > 0 && (corners & corner) != 0; };
    // Counter-clockwise: bottom edge, right, top, left; each corner an arc or a point.
    if (rounded(BottomLeft))
        path.moveToPoint({x0 + radiusUsed, y0});
    else
        path.moveToPoint({x0, y0});
    // In the rounded case the bottom edge is not written out: it is the join from the current
    // point to the arc's start at (x1 - radiusUsed, y0). The right, top and left edges come about
    // the same way.
    if (rounded(BottomRight))
        path.appendBezierPathWithArcWithCenter({x1 - radiusUsed, y0 + radiusUsed}, radiusUsed, 270, 360);
    else
        path.lineToPoint({x1, y0});
    if (rounded(TopRight))
        path.appendBezierPathWithArcWithCenter({x1 - radiusUsed, y1 - radiusUsed}, radiusUsed, 0, 90);
    else
        path.lineToPoint({x1, y1});
    if (rounded(TopLeft))
        path.appendBezierPathWithArcWithCenter({x0 + radiusUsed, y1 - radiusUsed}, radiusUsed, 90, 180);
    else
        path.lineToPoint({x0, y1});
    // This arc ends at (x0 + radiusUsed, y0), the very point the path started from. With a square
    // corner there is nothing to add, since closing the path draws the left edge down to (x0, y0).
    if (rounded(BottomLeft))
        path.appendBezierPathWithArcWithCenter({x0 + radiusUsed, y0 + radiusUsed}, radiusUsed, 180, 270);
    path.closePath();
    return path;
}

// Only the rectangle's left edge, top and width have a say. Its height counts just through maxY,
// so text with more lines than fit goes on below the bottom edge.
void drawTextFromTop(const QString& text, const Rect& rect, const platform::Font& font, const Color& color,
                     qint64 alignment)
{
    Context* context = Context::current();
    if (!context || text.isEmpty())
        return;
    platform::ParagraphStyle style;
    // The alignment has to be in the style before the layout is built, because the layout takes
    // the style in its constructor.
    style.alignment = platform::textAlignmentFromInt(alignment);
    const platform::TextLayout layout(text, font, color, style, rect.size.width);
    context->drawText(layout, Point{rect.origin.x, rect.maxY()}, false);
}

// With no current context or an empty function nothing happens, and `draw` is not called at all.
// In both other cases it gets the same frame, so the drawing need not know whether the view is
// flipped.
void drawUpright(const Rect& frame, bool flipped, const std::function<void(const Rect&)>& draw)
{
    Context* context = Context::current();
    if (!context || !draw)
        return;
    if (!flipped) {
        draw(frame);
        return;
    }
    context->saveGState();
    // Together with the scale below this sends y to minY + maxY - y. For a frame from 10 to 30 the
    // shift is 40, so 10 lands on 30 and 30 on 10: the frame covers itself and only its content is
    // turned over. The shift must come before the scale, or it would be mirrored too.
    context->translateCTM(0, frame.minY() + frame.maxY());
    context->scaleCTM(1, -1);
    draw(frame);
    context->restoreGState();
}

} // namespace dlcontrols

namespace {

using dlcontrols::roundedCornersRect;

// floor(value + 0.5): the whole-point rounding of the layouts below.
double faceWholePoint(double value)
{
    return DLArtworkRound(value);
}

// ---- the light-bezel family

enum class LightBezel {
    SliderTrack,
    SliderKnob,
    CircularSlider,
    PopUpButton,
    DropDownButton,
    Checkbox,
    RoundButton,
    LibraryItemWell,
    ConnectionButton,
};

// One row holds all that sets a light bezel apart from its siblings; drawLightBezel does the rest.
// The rectangles are functions because they depend on the caller's frame. A row marked oval
// ignores both radii.
struct LightBezelRow {
    LightBezel kind;
    Rect (*body)(const Rect& frame);
    bool oval;
    double radius;
    // In degrees. The rows use 90 or -90, which run the same gradient in opposite directions along
    // the vertical.
    double gradientAngle;
    // The pressed overlay's rectangle, or none for a bezel that shows no press.
    Rect (*overlay)(const Rect& frame);
    // Smaller than the body's radius in the rounded rows, as the overlay lies half a point further
    // in and its corners have to follow the inside of the border.
    double overlayRadius;
    // The track's inner shadow, drawn between the fill and the stroke.
    bool innerShadow;
};

// The half-point origin and whole-point size put the border, 1 wide, on whole points. A 100 × 20
// frame gives 99.5 × 0.9969 = 99.19, so 99, and 19.5 × 0.97436, so 19: the edges lie at 0.5 and
// 99.5, and the stroke fills 0 to 1 and 99 to 100. The factor still bites on wide frames: 400
// gives 398, not 399.
Rect popUpBody(const Rect& f)
{
    return Rect(f.origin.x + 0.5, f.origin.y + 0.5, faceWholePoint((f.size.width - 0.5) * 0.9969),
                faceWholePoint((f.size.height - 0.5) * 0.97436));
}

// Fits just inside the border of popUpBody. For 100 × 20 it comes to 98 × 18 from (1, 1), so it
// spans 1 to 99 and 1 to 19 and leaves the stroke undarkened.
Rect popUpOverlay(const Rect& f)
{
    return Rect(f.origin.x + 1, f.origin.y + 1, faceWholePoint((f.size.width - 1) * 0.99379),
                faceWholePoint((f.size.height - 1) * 0.94737));
}

// Rows are found by their kind and not by position, so their order is free. The lambdas capture
// nothing, which is what lets them be stored as plain function pointers.
const LightBezelRow kLightBezels[] = {
    {LightBezel::SliderTrack,
     [](const Rect& f) {
         // The track is 4 high and centred in the frame. The floor comes before the half point is
         // added, so the border stays on whole points at odd heights too: a height of 10 gives 3 +
         // 0.5, and a height of 11 gives floor(3.5) + 0.5, the same 3.5.
         return Rect(f.origin.x + 0.5, f.origin.y + std::floor((f.size.height - 4) * 0.5) + 0.5,
                     faceWholePoint((f.size.width - 0.5) * 0.99371), 4);
     },
     false, 2, -90, nullptr, 0, true},
    {LightBezel::SliderKnob, [](const Rect& f) { return Rect(f.origin.x + 0.5, f.origin.y + 0.5, 12, 12); }, true, 0,
     90, [](const Rect& f) { return Rect(f.origin.x + 1, f.origin.y + 1, 11, 11); }, 0, false},
    {LightBezel::CircularSlider, [](const Rect& f) { return Rect(f.origin.x + 0.5, f.origin.y + 0.5, 22, 22); }, true,
     0, 90, [](const Rect& f) { return Rect(f.origin.x + 1, f.origin.y + 1, 21, 21); }, 0, false},
    {LightBezel::PopUpButton, &popUpBody, false, 3, 90, &popUpOverlay, 2, false},
    {LightBezel::DropDownButton, &popUpBody, false, 3, 90, &popUpOverlay, 2, false},
    {LightBezel::Checkbox,
     [](const Rect& f) {
         // A 14-point box gives 13.5 × 0.96296, rounded to 13, so the border's outer edge meets
         // the frame on all sides.
         return Rect(f.origin.x + 0.5, f.origin.y + 0.5, faceWholePoint((f.size.width - 0.5) * 0.96296),
                     faceWholePoint((f.size.height - 0.5) * 0.96296));
     },
     false, 3, 90,
     [](const Rect& f) {
         // For the same 14-point box this is 13 × 0.92308, rounded to 12, which spans 1 to 13 and
         // fills the inside of the border.
         return Rect(f.origin.x + 1, f.origin.y + 1, faceWholePoint((f.size.width - 1) * 0.92308),
                     faceWholePoint((f.size.height - 1) * 0.92308));
     },
     2, false},
    {LightBezel::RoundButton,
     [](const Rect& f) {
         // In a 20 × 20 frame the body is 19 × 19, and the radius of 9.5 is exactly half of that,
         // so the rounded rectangle becomes a circle. A larger frame keeps the radius and shows
         // straight sides between the corners.
         return Rect(f.origin.x + 0.5, f.origin.y + 0.5, faceWholePoint((f.size.width - 0.5) * 0.97436),
                     faceWholePoint((f.size.height - 0.5) * 0.97436));
     },
     false, 9.5, 90,
     [](const Rect& f) {
         // In a 20 × 20 frame this is 18 × 18 with a radius of 9, a circle one point inside the
         // frame.
         return Rect(f.origin.x + 1, f.origin.y + 1, faceWholePoint((f.size.width - 1) * 0.94737),
                     faceWholePoint((f.size.height - 1) * 0.94737));
     },
     9, false},
    {LightBezel::LibraryItemWell,
     [](const Rect& f) {
         // A lift of the bottom edge that grows with the height: 47 gives floor(0.99) = 0, while
         // 48 gives floor(1.01) = 1.
         const double g = std::floor((f.size.height - 0.5) * 0.02128);
         // The lift is added to the origin and taken from the height, so the top edge stays at the
         // frame's height less 0.5 whatever g is.
         return Rect(f.origin.x + 0.5, f.origin.y + g + 0.5, faceWholePoint((f.size.width - 0.5) * 0.99346),
                     f.size.height - 1 - g);
     },
     false, 4, -90,
     [](const Rect& f) {
         // For a height of 47 this is 0.04348 × 46, rounded to 2. The overlay then spans 2 to 46,
         // touching the border at the top and leaving a one-point strip free above the bottom
         // border.
         const double v = faceWholePoint(0.04348 * (f.size.height - 1));
         return Rect(f.origin.x + 1, f.origin.y + v, faceWholePoint((f.size.width - 1) * 0.98684), f.size.height - 1 - v);
     },
     3, false},
    {LightBezel::ConnectionButton,
     [](const Rect& f) { return Rect(f.origin.x + 0.5, f.origin.y + 0.5, f.size.width - 1, f.size.height - 1); },
     false, 3, 90,
     [](const Rect& f) { return Rect(f.origin.x + 1, f.origin.y + 1, f.size.width - 2, f.size.height - 2); }, 2.5,
     false},
};

// The result of the search is dereferenced without a check, so each LightBezel value must have its
// row in kLightBezels. Add both together.
const LightBezelRow& lightBezelRow(LightBezel kind)
{
    return *std::find_if(std::begin(kLightBezels), std::end(kLightBezels),
                         [kind](const LightBezelRow& row) { return row.kind == kind; });
}

BezierPath bezelShape(const Rect& rect, bool oval, double radius)
{
    if (oval)
        return BezierPath::bezierPathWithOvalInRect(rect);
    return BezierPath::bezierPathWithRoundedRect(rect, radius, radius);
}

// Black at a tenth, shifted down by one in y-up space and blurred, so it gathers under the top
// edge. The slider track, the text field and the connection dot share it.
Shadow faceInnerShadow()
{
    return Shadow(Color::colorWithRed(0, 0, 0, 0.1), {0, -1}, 2.5);
}

// One light bezel: body in the button gradient, its border, the signs that
// sit under the overlay, the overlay when pressed, then the signs on top.
void drawLightBezel(LightBezel kind, const Rect& frame, bool pressed,
                    const std::function<void(Context&)>& signsUnderOverlay = {},
                    const std::function<void(Context&)>& signsOverOverlay = {})
{
    Context* context = Context::current();
    if (!context)
        return;
    const LightBezelRow& row = lightBezelRow(kind);
    context->saveGState();
    // The body is kept for all the steps below, so fill, inner shadow and border follow one and
    // the same outline.
    const BezierPath body = bezelShape(row.body(frame), row.oval, row.radius);
    DLFillWithGradient(body, DLLooksmith::inspectorButtonGradient(), row.gradientAngle);
    if (row.innerShadow)
        DLDrawInnerShadow(body, faceInnerShadow());
    // The border is stroked after the inner shadow, which would otherwise tint its inner half. The
    // colour and width set here are still in force when the sign callbacks run.
    context->setStrokeColor(DLLooksmith::borderColor());
    context->setLineWidth(1);
    context->strokePath(body);
    // Signs drawn here are darkened with the button when it is pressed, as the arrows of the
    // pop-up and the drop-down are.
    if (signsUnderOverlay)
        signsUnderOverlay(*context);
    // A row without an overlay ignores `pressed`; the slider track is the one such row.
    if (pressed && row.overlay) {
        context->setFillColor(DLLooksmith::darkHighlightOverlay());
        context->fillPath(bezelShape(row.overlay(frame), row.oval, row.overlayRadius));
    }
    // Signs drawn here keep their full colour under a press: the circular slider's knob, the tick
    // and the plus and minus signs.
    if (signsOverOverlay)
        signsOverOverlay(*context);
    context->restoreGState();
}

// The pop-up's pair of arrows, 5 wide and 10 high, from (ax, ay).
void fillPopUpArrows(Context& context, double ax, double ay)
{
    // The lower triangle points down from ay + 4 to ay and the upper one points up from ay + 6 to
    // ay + 10, which leaves a gap of 2 between them. They do not overlap, so one fill serves both.
    BezierPath arrows = DLClosedPolygon({{ax + 2.5, ay}, {ax, ay + 4}, {ax + 5, ay + 4}});
    arrows.appendBezierPath(DLClosedPolygon({{ax + 2.5, ay + 10}, {ax, ay + 6}, {ax + 5, ay + 6}}));
    context.setFillColor(DLLooksmith::buttonSymbolColor());
    context.fillPath(arrows);
}

// Centres the 10-point pair on whole points: a height of 20 gives 5, so the arrows span 5 to 15. A
// height of 21 gives 6, with the spare point going below them.
double faceArrowsBottom(const Rect& frame)
{
    return frame.origin.y + std::floor((frame.size.height - 10) * 0.5 + 0.5);
}

// A cog of eight teeth, about 13 points across, with a round hole.
BezierPath cogWheel(Point centre)
{
    // Eight teeth make a step of 45 degrees, and each tooth is centred on a multiple of it. The
    // fractions of the step below set its width: 0.17 to either side at the tip, 0.28 at the root.
    constexpr int kTeeth = 8;
    constexpr double kOuter = 6.5, kInner = 4.6, kHole = 1.6;
    BezierPath cog;
    const double step = 2 * M_PI / kTeeth;
    for (int tooth = 0; tooth < kTeeth; ++tooth) {
        // Each tooth: rising flank, flat top, falling flank, then the root arc.
        const double a = tooth * step;
        // Polar to plain coordinates about the centre. It takes radians, while the arc calls take
        // degrees, hence the conversions further down.
        const auto at = [&](double angle, double radius) {
            return Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        };
        // The first tooth starts 12.6 degrees before its axis, at -12.6. For later teeth this
        // point is where the previous root arc ended, so the line to it has practically no length.
        const Point rootStart = at(a - step * 0.28, kInner);
        if (tooth == 0)
            cog.moveToPoint(rootStart);
        else
            cog.lineToPoint(rootStart);
        cog.lineToPoint(at(a - step * 0.17, kOuter));
        cog.lineToPoint(at(a + step * 0.17, kOuter));
        cog.lineToPoint(at(a + step * 0.28, kInner));
        // 0.72 is 1 - 0.28, so the arc ends where the next tooth begins: tooth 0 runs its arc from
        // 12.6 to 32.4 degrees, and tooth 1 starts at 45 - 12.6 = 32.4. If one fraction changes,
        // the other has to follow.
        cog.appendBezierPathWithArcWithCenter(centre, kInner, (a + step * 0.28) * 180 / M_PI,
                                              (a + step * 0.72) * 180 / M_PI);
    }
    cog.closePath();
    // The hole runs the other way so that the nonzero rule leaves it open.
    cog.moveToPoint({centre.x + kHole, centre.y});
    // 0 and -360 degrees name the same direction, so the sweep stops a thousandth of a degree
    // short to remain a turn and not an empty arc. Closing the path covers the gap.
    cog.appendBezierPathWithArcWithCenter(centre, kHole, 0, -359.999, true);
    cog.closePath();
    return cog;
}

} // namespace

void DLLooksmith::drawSliderTrackWithFrame(const Rect& frame)
{
    drawLightBezel(LightBezel::SliderTrack, frame, false);
}

// Only the frame's origin is used: the knob is 12 across at any frame size, 13 with its border.
void DLLooksmith::drawSliderKnobWithFrame(const Rect& frame, bool isHighlighted)
{
    drawLightBezel(LightBezel::SliderKnob, frame, isHighlighted);
}

// The angle is in degrees and turns clockwise from the bottom, as seen y up. The dial has a fixed
// size and sits at the frame's origin, so a larger frame does not centre it.
void DLLooksmith::drawCircularSliderWithFrame(const Rect& frame, bool isHighlighted, double angle)
{
    drawLightBezel(LightBezel::CircularSlider, frame, isHighlighted, {}, [&](Context& context) {
        context.saveGState();
        // The dial is 22 across and starts at 0.5, so its centre is at 11.5; the small knob is
        // then placed relative to that point.
        context.translateCTM(frame.origin.x + 11.5, frame.origin.y + 11.5);
        context.rotateCTM(-angle * M_PI / 180);
        // The knob's own centre is (0, -7), straight below the dial's centre at angle 0. An angle
        // of 45 carries it to about (-4.95, -4.95), the lower left, 90 to the left and 180 to the
        // top.
        const BezierPath knob = BezierPath::bezierPathWithOvalInRect(Rect(-2, -9, 4, 4));
        DLFillWithGradient(knob, inspectorButtonGradient(), -90);
        context.setStrokeColor(borderColor());
        context.setLineWidth(1);
        context.strokePath(knob);
        context.restoreGState();
    });
}

void DLLooksmith::drawPopUpButtonWithFrame(const Rect& frame, bool isHighlighted)
{
    drawLightBezel(LightBezel::PopUpButton, frame, isHighlighted, [&](Context& context) {
        // In a 100 × 20 frame the arrows take x from 89 to 94 and y from 5 to 15. They keep their
        // distance from the right edge as the button grows.
        fillPopUpArrows(context, frame.maxX() - 11, faceArrowsBottom(frame));
    });
}

void DLLooksmith::drawDropDownButtonWithFrame(const Rect& frame, bool isHighlighted)
{
    drawLightBezel(LightBezel::DropDownButton, frame, isHighlighted, [&](Context& context) {
        // The signs follow the right edge but have fixed heights above the bottom one, laid out
        // for a button 20 high. A taller frame does not centre them, unlike the pop-up's arrows.
        const double right = frame.maxX(), y = frame.origin.y;
        BezierPath signs = DLClosedPolygon({{right - 8.5, y + 13}, {right - 12, y + 7}, {right - 5, y + 7}});
        // The cog reaches 6.5 to either side of its centre, so it ends at right - 17, clear of the
        // triangle that starts at right - 12. Both can therefore share one path and one fill.
        signs.appendBezierPath(cogWheel({right - 23.5, y + 9.5}));
        context.setFillColor(buttonSymbolColor());
        context.fillPath(signs);
    });
}

// Mind the two flags: isHighlighted darkens the box as a press does in the other bezels, while
// isPressed decides whether the tick is drawn.
void DLLooksmith::drawCheckboxWithFrame(const Rect& frame, bool isHighlighted, bool isPressed)
{
    drawLightBezel(LightBezel::Checkbox, frame, isHighlighted, {}, [&](Context& context) {
        if (!isPressed)
            return;
        context.saveGState();
        // The tick's coordinates are written downwards from the box's top
        // edge; mirrored within the frame they make an upright tick (short
        // stroke down, long stroke up past the top right corner) in our y-up
        // space, where taken as they stand they would draw it upside down.
        context.translateCTM(0, 2 * frame.origin.y + frame.size.height);
        context.scaleCTM(1, -1);
        // In a 14-point box at the origin the tick runs from (3.5, 9.5) down to (7, 5) and up to
        // (15, 16) in y-up terms. Its size is fixed and it hangs from the top edge, so it does not
        // grow with the box.
        context.translateCTM(frame.origin.x + 5.36, frame.origin.y + 3.08);
        BezierPath mark;
        mark.moveToPoint({-1.86, 1.42});
        mark.lineToPoint({1.64, 5.92});
        mark.lineToPoint({9.02, -4.22});
        mark.lineToPoint({9.64, -5.08});
        context.setStrokeColor(Color::blackColor());
        context.setLineWidth(2);
        // Rounds the elbow where the short and long strokes meet, which a pointed join would push
        // out below.
        context.setLineJoin(platform::LineJoinStyle::Round);
        context.strokePath(mark);
        context.restoreGState();
    });
}

namespace {

// The bars have fixed offsets that centre on (10, 10), the middle of a 20 × 20 frame; other sizes
// leave the sign off centre. The two bars go into one path, so the square where they cross is
// painted once even if the symbol colour is translucent.
void drawRoundSignButton(const Rect& frame, bool isHighlighted, bool withVerticalBar)
{
    drawLightBezel(LightBezel::RoundButton, frame, isHighlighted, {}, [&](Context& context) {
        BezierPath sign = BezierPath::bezierPathWithRect(Rect(frame.origin.x + 6, frame.origin.y + 9, 8, 2));
        if (withVerticalBar)
            sign.appendBezierPathWithRect(Rect(frame.origin.x + 9, frame.origin.y + 6, 2, 8));
        context.setFillColor(DLLooksmith::buttonSymbolColor());
        context.fillPath(sign);
    });
}

} // namespace

void DLLooksmith::drawRoundPlusButtonWithFrame(const Rect& frame, bool isHighlighted)
{
    drawRoundSignButton(frame, isHighlighted, true);
}

void DLLooksmith::drawRoundMinusButtonWithFrame(const Rect& frame, bool isHighlighted)
{
    drawRoundSignButton(frame, isHighlighted, false);
}

void DLLooksmith::drawLibraryItemWellWithFrame(const Rect& frame, bool isHighlighted)
{
    drawLightBezel(LightBezel::LibraryItemWell, frame, isHighlighted);
}

void DLLooksmith::drawConnectionButtonWithFrame(const Rect& frame, bool isHighlighted)
{
    drawLightBezel(LightBezel::ConnectionButton, frame, isHighlighted);
}

// All parts hang from the frame's top left corner at a fixed size, 11 × 19 with the border. The
// frame's width has no effect, and its height only moves the top.
void DLLooksmith::drawStepperWithFrame(const Rect& frame, bool isTopHighlighted, bool isBottomHighlighted)
{
    Context* context = Context::current();
    if (!context)
        return;
    const double x = frame.origin.x, top = frame.maxY();
    context->saveGState();
    // Reaches from top - 18.5 to top - 0.5, so its middle is at top - 9.5. The left side stays
    // square.
    const BezierPath body = roundedCornersRect(Rect(x + 0.5, top - 18.5, 10, 18), 3, dlcontrols::RightCorners);
    DLFillWithGradient(body, inspectorButtonGradient(), -90);
    context->setStrokeColor(borderColor());
    context->setLineWidth(1);
    context->strokePath(body);
    // The upper arrow spans top - 7 to top - 3 and the lower one top - 16 to top - 12, mirror
    // images about the body's middle at top - 9.5.
    BezierPath arrows = DLClosedPolygon({{x + 3, top - 7}, {x + 8, top - 7}, {x + 5.5, top - 3}});
    arrows.appendBezierPath(DLClosedPolygon({{x + 3, top - 12}, {x + 8, top - 12}, {x + 5.5, top - 16}}));
    context->setFillColor(buttonSymbolColor());
    context->fillPath(arrows);
    // Set once for both halves, which are tested independently and may both be dark. In a frame 19
    // high the top half covers 10 to 18 and the bottom half 1 to 9, leaving a one-point line
    // between them. They come after the arrows and so darken them as well.
    context->setFillColor(darkHighlightOverlay());
    if (isTopHighlighted)
        context->fillPath(roundedCornersRect(Rect(x + 1, top - 9, 9, 8), 2.5, dlcontrols::TopRight));
    if (isBottomHighlighted)
        context->fillPath(roundedCornersRect(Rect(x + 1, top - 18, 9, 8), 2.5, dlcontrols::BottomRight));
    context->restoreGState();
}

void DLLooksmith::drawTextfieldWithFrame(const Rect& frame, const QString& label, const QString& rightLabel)
{
    Context* context = Context::current();
    if (!context)
        return;
    const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    context->saveGState();
    const BezierPath body = BezierPath::bezierPathWithRect(
        Rect(x + 0.5, y + 0.5, faceWholePoint((w - 0.5) * 0.99692), faceWholePoint((h - 0.5) * 0.97436)));
    context->setFillColor(textFieldBackgroundColor());
    context->fillPath(body);
    // Between fill and border, in the same order as in drawLightBezel, so that the shadow lies on
    // the background but under the stroke.
    DLDrawInnerShadow(body, faceInnerShadow());
    context->setStrokeColor(borderColor());
    context->setLineWidth(1);
    context->strokePath(body);
    // Both labels sit in a 15-point row near the top, inset by 5 each side.
    const double rowY = y + faceWholePoint((h - 15) * 0.8);
    // The two labels share this font, colour and row and differ in alignment. They are not
    // measured against each other, so a long left label can run into the right one. An empty label
    // draws nothing.
    const platform::Font font = DLArtworkFont(platform::FontRole::System, DLArtworkFontSize::Small);
    dlcontrols::drawTextFromTop(label, Rect(x + 5, rowY, faceWholePoint(w) - 10, 15), font, lighterStaticTextColor(), 0);
    dlcontrols::drawTextFromTop(rightLabel, Rect(x + 5, rowY, w - 10, 15), font, lighterStaticTextColor(), 1);
    context->restoreGState();
}

// A bare pair of arrows until the pointer is over it. isHighlighted shows only together with
// isHovered, since the dark overlay needs the hover background beneath it.
void DLLooksmith::drawPlainPopUpButtonWithFrame(const Rect& frame, bool isHighlighted, bool isHovered)
{
    Context* context = Context::current();
    if (!context)
        return;
    const double x = frame.origin.x, y = frame.origin.y;
    context->saveGState();
    if (isHovered) {
        context->setFillColor(Color::colorWithRed(0.835, 0.835, 0.835, 1));
        context->fillPath(BezierPath::bezierPathWithRoundedRect(
            Rect(x, y, faceWholePoint(frame.size.width), faceWholePoint(frame.size.height)), 3, 3));
    }
    // Comes after the hover background, which would cover the arrows, and before the overlay,
    // which darkens them. They end 3 points short of the right edge.
    fillPopUpArrows(*context, frame.maxX() - 8, faceArrowsBottom(frame));
    if (isHighlighted && isHovered) {
        context->setFillColor(darkHighlightOverlay());
        context->fillPath(BezierPath::bezierPathWithRoundedRect(
            Rect(x + 1, y + 1, faceWholePoint(frame.size.width - 2), faceWholePoint(frame.size.height - 2)), 2, 2));
    }
    context->restoreGState();
}

// Places a 12-point box at the right edge, with the arrows one point inside it. A 40 × 22 frame
// gives ax = 28 and ay = 5, so they span 29 to 34 and 6 to 16, centred on 11.
void DLLooksmith::drawToolbarPopUpButtonWithFrame(const Rect& frame)
{
    const double ax = frame.maxX() - 12;
    const double ay = frame.origin.y + std::floor((frame.size.height - 12) * 0.5 + 0.5);
    BezierPath arrows = DLClosedPolygon({{ax + 3.5, ay + 11}, {ax + 1, ay + 7}, {ax + 6, ay + 7}});
    arrows.appendBezierPath(DLClosedPolygon({{ax + 3.5, ay + 1}, {ax + 6, ay + 5}, {ax + 1, ay + 5}}));
    DLDrawWithShadow(toolbarTextShadow(), [&] {
        Context& context = *Context::current();
        context.setFillColor(tabTitleColor());
        context.fillPath(arrows);
    });
}

void DLLooksmith::drawConnectionCloseSymbolWithFrame(const Rect& frame, bool isHighlighted, bool isValid)
{
    Context* context = Context::current();
    if (!context)
        return;
    // Centres the 10-point disc on whole points: a 14-point frame gives floor(2.5) = 2, so the
    // disc spans 2 to 12. The cross is measured from the same corner and so moves with it.
    const double cx = frame.origin.x + std::floor((frame.size.width - 10) * 0.5 + 0.5);
    const double cy = frame.origin.y + std::floor((frame.size.height - 10) * 0.5 + 0.5);
    context->saveGState();
    const BezierPath circle = BezierPath::bezierPathWithOvalInRect(Rect(cx, cy, 10, 10));
    context->setFillColor(isValid ? connectionColor() : invalidColor());
    context->fillPath(circle);
    BezierPath cross = DLLinePath({cx + 3, cy + 7}, {cx + 7, cy + 3});
    cross.appendBezierPath(DLLinePath({cx + 3, cy + 3}, {cx + 7, cy + 7}));
    context->setStrokeColor(inspectorButtonGradientColor1());
    context->setLineWidth(1.5);
    context->setLineCap(platform::LineCapStyle::Round);
    context->strokePath(cross);
    // A veil of thin white over disc and cross alike: this symbol lightens when highlighted, where
    // the bezels darken.
    if (isHighlighted) {
        context->setFillColor(Color::colorWithRed(1, 1, 1, 0.191));
        context->fillPath(circle);
    }
    context->restoreGState();
}

void DLLooksmith::drawConnectionDotWithFrame(const Rect& frame, bool isHovered, bool isPressed, bool isConnected)
{
    Context* context = Context::current();
    if (!context)
        return;
    const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    // A press wins over a hover for the ring's colour; the hover dot further down is still drawn
    // when both are set.
    const Color ring = isPressed  ? DLLooksmith::tableTextColorSelected()
                       : isHovered ? DLLooksmith::buttonSymbolColor()
                                   : DLLooksmith::separatorColor();
    const Color centre = isPressed ? DLLooksmith::tableTextColorSelected() : DLLooksmith::borderColor();
    context->saveGState();
    // Ring, centre dot and hover dot round differently because their sizes differ, yet they share
    // a centre. In a 14-point frame they span 2.5 to 11.5, 5 to 9 and 4.25 to 9.75, all about 7;
    // in a 15-point frame all are about 8. Change one formula and the circles drift apart.
    const BezierPath ringPath = BezierPath::bezierPathWithOvalInRect(
        Rect(x + std::floor((w - 9) * 0.5) + 0.5, y + std::floor((h - 9) * 0.5) + 0.5, 9, 9));
    // When pressed the alpha is 0, so the ring has no fill and what lies behind shows through.
    context->setFillColor(Color::colorWithRed(1, 1, 1, isPressed ? 0 : 0.628));
    context->fillPath(ringPath);
    DLDrawInnerShadow(ringPath, faceInnerShadow());
    context->setStrokeColor(ring);
    context->setLineWidth(1);
    context->strokePath(ringPath);
    if (isConnected) {
        context->setFillColor(centre);
        context->fillPath(BezierPath::bezierPathWithOvalInRect(
            Rect(x + faceWholePoint((w - 4) * 0.5), y + faceWholePoint((h - 4) * 0.5), 4, 4)));
    }
    // Drawn after the connected dot and larger, 5.5 against 4, so it lies over the whole of it.
    if (isHovered) {
        context->setFillColor(DLLooksmith::connectionColor());
        context->fillPath(BezierPath::bezierPathWithOvalInRect(Rect(x + std::floor((w - 5.5) * 0.5 + 0.25) + 0.25,
                                                                    y + std::floor((h - 5.5) * 0.5 + 0.25) + 0.25,
                                                                    5.5, 5.5)));
    }
    context->restoreGState();
}

void DLLooksmith::drawExportButtonWithFrame(const Rect& frame, const QString& title, bool isHighlighted)
{
    Context* context = Context::current();
    if (!context)
        return;
    const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    context->saveGState();
    // A 160 × 44 frame gives 159 × 43, with the border on whole points. The title is set in this
    // same rectangle.
    const Rect bodyRect(x + 0.5, y + 0.5, faceWholePoint((w - 0.5) * 0.99762), faceWholePoint((h - 0.5) * 0.98851));
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(bodyRect, 8, 8);
    DLFillWithGradient(body, tableSelectionGradient(), 90);
    // With no blur this is a hard, faint white line along the inside of the top edge. The border
    // stroked afterwards covers its outer half point.
    DLDrawInnerShadow(body, Shadow(Color::colorWithRed(1, 1, 1, 0.11), {0, -1}, 0));
    context->setStrokeColor(tableSelectionColorBottom());
    context->setLineWidth(1);
    context->strokePath(body);
    DLDrawWithShadow(toolbarTextShadow(), [&] {
        DLDrawTextBlock(title, bodyRect, platform::Font::fontWithName(QStringLiteral("AvenirNext-DemiBold"), 20),
                        Color::whiteColor(), 2, {0, -5});
    });
    // Comes last, so the title darkens with the button. For 160 × 44 the overlay is 158 × 42 from
    // (1, 1), just inside the border.
    if (isHighlighted) {
        context->setFillColor(darkHighlightOverlay());
        context->fillPath(BezierPath::bezierPathWithRoundedRect(
            Rect(x + 1, y + 1, faceWholePoint((w - 1) * 0.99524), faceWholePoint((h - 1) * 0.97674)), 7, 7));
    }
    context->restoreGState();
}

// Two rectangles are at work: `bounds` places the button within a 115 × 25 drawing, and `frame`
// with `resizing` says where that drawing lands. When the space cannot be drawn into, nothing is
// painted.
void DLLooksmith::drawSystemColoredButtonWithFrame(const Rect& frame, qint64 resizing, const QString& title,
                                                   bool isHighlighted, const Rect& bounds)
{
    const DLArtworkFrame space({115, 25}, frame, resizing);
    if (!space.canDraw())
        return;
    Context& context = space.context();
    // Handed to each shadow below, so that their offsets and blur are fitted to the size the
    // drawing is shown at.
    const double s = space.shadowScale();
    const platform::Gradient gradient(greenItem(), secondaryGreenItem());
    const Shadow edge(Color::colorWithRed(0, 0, 0, 0.07), {0, -1}, 1);
    const Shadow titleShadow(Color::colorWithRed(0, 0, 0, 0.27), {0, -1}, 2);
    // Half the height, halves rounded away from zero.
    const double fontSize = std::round(bounds.size.height * 0.5);
    const double bx = bounds.origin.x, by = bounds.origin.y, bw = bounds.size.width, bh = bounds.size.height;

    // Bounds of (0, 0, 115, 25) give an outer shape of 113 × 21 from (1, 2). The margin is 1 at
    // the sides and 2 above and below.
    const BezierPath outer = BezierPath::bezierPathWithRoundedRect(Rect(bx + 1, by + 2, bw - 2, bh - 4), 4, 4);
    DLDrawWithOuterShadow(edge, s, [&] {
        context.setFillColor(secondaryGreenItem());
        context.fillPath(outer);
    });
    // One point inside the outer shape on each side, so the darker layer beneath remains as a rim;
    // the radius drops from 4 to 3 to keep that rim even round the corners.
    const Rect innerRect(bx + 2, by + 3, bw - 4, bh - 6);
    const BezierPath inner = BezierPath::bezierPathWithRoundedRect(innerRect, 3, 3);
    DLDrawWithOuterShadow(edge, s, [&] { DLFillWithGradient(inner, gradient, 90); });
    // A font needs a positive size: a flat or upside-down bounds has no title.
    if (fontSize > 0) {
        context.saveGState();
        // The title's shadow is set on the context itself, so the saved state around it is what
        // keeps it off the highlight drawn next.
        DLSetArtworkShadow(context, titleShadow, s);
        DLDrawTextBlock(title, innerRect, platform::Font::boldSystemFont(fontSize), Color::whiteColor(), 2, {0, -1});
        context.restoreGState();
    }
    // Uses the outer shape, so rim, face and title all darken together.
    if (isHighlighted) {
        context.setFillColor(darkHighlightOverlay());
        context.fillPath(outer);
    }
}

// The frame passed on equals the drawing's own size, so the fit is one to one and `bounds` acts
// directly in the caller's coordinates.
void DLLooksmith::drawSystemColoredButtonWithTitle(const QString& title, bool isHighlighted, const Rect& bounds)
{
    drawSystemColoredButtonWithFrame(Rect(0, 0, 115, 25), qint64(DLResizingBehavior::AspectFit), title,
                                     isHighlighted, bounds);
}

// Each row gives a drawing's name, the canvas it needs, a note of the arguments and a call that
// makes it with those sample values. The canvas can be larger than the frame: the checkbox takes
// 17 × 17 for a 14-point box because of its tick. The notes are plain text, so change them along
// with the call.
DLLooksmithPart DLLooksmithControlFacesPart()
{
    using D = DLLooksmith;
    DLLooksmithPart part;
    part.drawings = {
        {"drawSliderTrackWithFrame:", {60, 10}, "frame (0, 0, 60, 10)",
         [] { D::drawSliderTrackWithFrame(Rect(0, 0, 60, 10)); }},
        {"drawSliderKnobWithFrame:isHighlighted:", {13, 13}, "frame (0, 0, 13, 13), highlighted YES",
         [] { D::drawSliderKnobWithFrame(Rect(0, 0, 13, 13), true); }},
        {"drawStepperWithFrame:isTopHighlighted:isBottomHighlighted:", {11, 19}, "frame (0, 0, 11, 19), top YES",
         [] { D::drawStepperWithFrame(Rect(0, 0, 11, 19), true, false); }},
        {"drawTextfieldWithFrame:label:rightLabel:", {80, 20}, "frame (0, 0, 80, 20), labels W and pt",
         [] { D::drawTextfieldWithFrame(Rect(0, 0, 80, 20), QStringLiteral("W"), QStringLiteral("pt")); }},
        {"drawCircularSliderWithFrame:isHighlighted:angle:", {23, 23}, "frame (0, 0, 23, 23), angle 45",
         [] { D::drawCircularSliderWithFrame(Rect(0, 0, 23, 23), false, 45); }},
        {"drawPopUpButtonWithFrame:isHighlighted:", {100, 20}, "frame (0, 0, 100, 20), highlighted NO",
         [] { D::drawPopUpButtonWithFrame(Rect(0, 0, 100, 20), false); }},
        {"drawDropDownButtonWithFrame:isHighlighted:", {40, 20}, "frame (0, 0, 40, 20), highlighted NO",
         [] { D::drawDropDownButtonWithFrame(Rect(0, 0, 40, 20), false); }},
        {"drawPlainPopUpButtonWithFrame:isHighlighted:isHovered:", {60, 20}, "frame (0, 0, 60, 20), hovered YES",
         [] { D::drawPlainPopUpButtonWithFrame(Rect(0, 0, 60, 20), false, true); }},
        {"drawToolbarPopUpButtonWithFrame:", {40, 22}, "frame (0, 0, 40, 22)",
         [] { D::drawToolbarPopUpButtonWithFrame(Rect(0, 0, 40, 22)); }},
        // The tick's long stroke runs 2 points past the box's upper right corner.
        {"drawCheckboxWithFrame:isHighlighted:isPressed:", {17, 17}, "frame (0, 0, 14, 14), ticked",
         [] { D::drawCheckboxWithFrame(Rect(0, 0, 14, 14), false, true); }},
        {"drawRoundPlusButtonWithFrame:isHighlighted:", {20, 20}, "frame (0, 0, 20, 20)",
         [] { D::drawRoundPlusButtonWithFrame(Rect(0, 0, 20, 20), false); }},
        {"drawRoundMinusButtonWithFrame:isHighlighted:", {20, 20}, "frame (0, 0, 20, 20)",
         [] { D::drawRoundMinusButtonWithFrame(Rect(0, 0, 20, 20), false); }},
        {"drawLibraryItemWellWithFrame:isHighlighted:", {47, 47}, "frame (0, 0, 47, 47)",
         [] { D::drawLibraryItemWellWithFrame(Rect(0, 0, 47, 47), false); }},
        {"drawConnectionButtonWithFrame:isHighlighted:", {60, 20}, "frame (0, 0, 60, 20), highlighted YES",
         [] { D::drawConnectionButtonWithFrame(Rect(0, 0, 60, 20), true); }},
        {"drawConnectionCloseSymbolWithFrame:isHighlighted:isValid:", {14, 14}, "frame (0, 0, 14, 14), valid",
         [] { D::drawConnectionCloseSymbolWithFrame(Rect(0, 0, 14, 14), false, true); }},
        {"drawConnectionDotWithFrame:isHovered:isPressed:isConnected:", {14, 14}, "frame (0, 0, 14, 14), connected",
         [] { D::drawConnectionDotWithFrame(Rect(0, 0, 14, 14), false, false, true); }},
        {"drawExportButtonWithFrame:title:isHighlighted:", {160, 44}, "frame (0, 0, 160, 44), title Export",
         [] { D::drawExportButtonWithFrame(Rect(0, 0, 160, 44), QStringLiteral("Export"), false); }},
        {"drawSystemColoredButtonWithFrame:resizing:title:isHighlighted:bounds:", {115, 25},
         "frame (0, 0, 115, 25), resizing 0, title OK, bounds (0, 0, 115, 25)",
         [] { D::drawSystemColoredButtonWithFrame(Rect(0, 0, 115, 25), 0, QStringLiteral("OK"), false,
                                                  Rect(0, 0, 115, 25)); }},
        {"drawSystemColoredButtonWithTitle:isHighlighted:bounds:", {115, 25}, "title OK, bounds (0, 0, 115, 25)",
         [] { D::drawSystemColoredButtonWithTitle(QStringLiteral("OK"), true, Rect(0, 0, 115, 25)); }},
    };
    // Must follow the assignment above, which replaces the whole list and would drop rows added
    // earlier.
    dlcontrols::addControlPictures(part);
    return part;
}
