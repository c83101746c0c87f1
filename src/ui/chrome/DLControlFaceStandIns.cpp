/*
 * Draws control faces from the theme's colours with simple paths, in coordinates where y grows
 * upwards. The public functions work on the current context, draw nothing when there is none, and
 * wrap their changes in a save and restore. Button-like faces share one helper for the gradient
 * body and another for the symbol on top; both helpers leave colours and line width changed and
 * rely on the caller's restore. Order matters throughout, since later fills and strokes cover
 * earlier ones.
 */
#include "ui/chrome/DLControlFaceStandIns.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"

#include <cmath>
#include <numbers>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace DLControlFaceStandIns {

namespace {

// A rounded body in the inspector button gradient with the border colour,
// darkened while highlighted.
void drawButtonBody(Context& c, const BezierPath& body, bool highlighted)
{
    // The overlay comes last so that it also darkens the inner half of the border, which is
    // stroked along the body's edge. It leaves the fill colour set to the overlay, so a caller
    // that fills something afterwards must choose its colour first.
    DLFillWithGradient(body, DLLooksmith::inspectorButtonGradient(), 90);
    c.setStrokeColor(DLLooksmith::borderColor());
    c.setLineWidth(1);
    c.strokePath(body);
    if (highlighted) {
        c.setFillColor(DLLooksmith::darkHighlightOverlay());
        c.fillPath(body);
    }
}

void strokeSymbol(Context& c, const BezierPath& path, double width = 1.5)
{
    c.setStrokeColor(DLLooksmith::buttonSymbolColor());
    c.setLineWidth(width);
    c.strokePath(path);
}

// Fits the largest circle into the middle of the frame, one point smaller than the shorter side so
// that the 1-point border stays inside. A 20 × 24 frame at the origin gives a side of 19, a circle
// at (0.5, 2.5) and sign arms 4.75 long. The minus is the plus without its upright.
void drawRoundButton(const Rect& frame, bool highlighted, bool plus)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    const double side = std::min(frame.width(), frame.height()) - 1;
    const Rect circle(frame.midX() - side / 2, frame.midY() - side / 2, side, side);
    drawButtonBody(*c, BezierPath::bezierPathWithOvalInRect(circle), highlighted);
    BezierPath sign;
    const double arm = side / 4;
    sign.moveToPoint({circle.midX() - arm, circle.midY()});
    sign.lineToPoint({circle.midX() + arm, circle.midY()});
    if (plus) {
        sign.moveToPoint({circle.midX(), circle.midY() - arm});
        sign.lineToPoint({circle.midX(), circle.midY() + arm});
    }
    strokeSymbol(*c, sign);
    c->restoreGState();
}

} // namespace

void drawCheckbox(const Rect& frame, bool highlighted, bool pressed)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // The half-point inset keeps the outer half of the border within the frame.
    const Rect box = frame.insetBy(0.5, 0.5);
    drawButtonBody(*c, BezierPath::bezierPathWithRoundedRect(box, 2, 2), highlighted);
    if (pressed) {
        // The mark is placed by fixed distances from the box's edges, which suit a 14-point frame:
        // there it runs from (3.5, 7) down to (6, 3.5) and up to (10.5, 10.5).
        BezierPath mark;
        mark.moveToPoint({box.minX() + 3, box.midY()});
        mark.lineToPoint({box.minX() + 5.5, box.minY() + 3});
        mark.lineToPoint({box.maxX() - 3, box.maxY() - 3});
        strokeSymbol(*c, mark, 1.6);
    }
    c->restoreGState();
}

void drawCircularSlider(const Rect& frame, bool highlighted, double angle)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    const double side = std::min(frame.width(), frame.height()) - 1;
    const Rect dial(frame.midX() - side / 2, frame.midY() - side / 2, side, side);
    drawButtonBody(*c, BezierPath::bezierPathWithOvalInRect(dial), highlighted);
    const double radians = angle * std::numbers::pi / 180;
    const double r = side / 2 - 4;
    // The minus before the sine makes the angle run counter-clockwise from the top. In a 30 × 30
    // frame at the origin, r is 10.5, so 0 degrees puts the dot at (15, 25.5) and 90 degrees at
    // (4.5, 15). Angles beyond a full turn simply wrap.
    const Point knob{dial.midX() - std::sin(radians) * r, dial.midY() + std::cos(radians) * r};
    c->setFillColor(DLLooksmith::buttonSymbolColor());
    c->fillPath(BezierPath::bezierPathWithOvalInRect(Rect(knob.x - 2, knob.y - 2, 4, 4)));
    c->restoreGState();
}

void drawSliderKnob(const Rect& frame, bool highlighted)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    const double side = std::min(frame.width(), frame.height()) - 1;
    const Rect knob(frame.midX() - side / 2, frame.midY() - side / 2, side, side);
    drawButtonBody(*c, BezierPath::bezierPathWithOvalInRect(knob), highlighted);
    c->restoreGState();
}

void drawSliderTrack(const Rect& frame)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // Rounding the middle down before taking off 1.5 keeps the long edges on half points, so the
    // 1-point border covers whole points. A 21-point high frame at 0 has its middle at 10.5, and
    // the track runs from 8.5 to 11.5. The width stops at zero for frames narrower than 5.
    const Rect track(frame.minX() + 2.5, std::floor(frame.midY()) - 1.5, std::max(0.0, frame.width() - 5), 3);
    const BezierPath path = BezierPath::bezierPathWithRoundedRect(track, 1.5, 1.5);
    c->setFillColor(DLLooksmith::inspectorBoxBottomColor());
    c->fillPath(path);
    c->setStrokeColor(DLLooksmith::borderColor());
    c->setLineWidth(1);
    c->strokePath(path);
    c->restoreGState();
}

void drawStepper(const Rect& frame, bool topHighlighted, bool bottomHighlighted)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // The stepper has a fixed width of 11 and is at most 21 high, set in the frame's lower left
    // corner whatever the frame's size. The inset leaves 10 × 20, so each half is 10 high.
    const Rect body = Rect(frame.minX(), frame.minY(), 11, std::min(frame.height(), 21.0)).insetBy(0.5, 0.5);
    const double half = body.height() / 2;
    const Rect bottom(body.minX(), body.minY(), body.width(), half);
    const Rect top(body.minX(), body.minY() + half, body.width(), half);
    drawButtonBody(*c, BezierPath::bezierPathWithRect(top), topHighlighted);
    // Drawn second, the bottom half also paints the border the two halves share.
    drawButtonBody(*c, BezierPath::bezierPathWithRect(bottom), bottomHighlighted);
    // Two open chevrons in one path, pointing away from each other; one stroke draws both.
    BezierPath arrows;
    arrows.moveToPoint({top.midX() - 2.5, top.midY() - 1});
    arrows.lineToPoint({top.midX(), top.midY() + 1.5});
    arrows.lineToPoint({top.midX() + 2.5, top.midY() - 1});
    arrows.moveToPoint({bottom.midX() - 2.5, bottom.midY() + 1});
    arrows.lineToPoint({bottom.midX(), bottom.midY() - 1.5});
    arrows.lineToPoint({bottom.midX() + 2.5, bottom.midY() + 1});
    strokeSymbol(*c, arrows, 1);
    c->restoreGState();
}

void drawConnectionButton(const Rect& frame, bool highlighted)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // The inset leaves room for the outer half of the 1-point border.
    drawButtonBody(*c, BezierPath::bezierPathWithRoundedRect(frame.insetBy(0.5, 0.5), 3, 3), highlighted);
    c->restoreGState();
}

void drawRoundPlusButton(const Rect& frame, bool highlighted) { drawRoundButton(frame, highlighted, true); }

void drawRoundMinusButton(const Rect& frame, bool highlighted) { drawRoundButton(frame, highlighted, false); }

void drawSystemColoredButton(const QString& title, bool highlighted, const Rect& bounds)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(bounds, 4, 4);
    // Highlighting swaps the green for another instead of laying an overlay on it. There is no
    // border, so the body can fill the bounds without an inset.
    c->setFillColor(highlighted ? DLLooksmith::secondaryGreenItem() : DLLooksmith::greenItem());
    c->fillPath(body);
    DLDrawTextBlock(title, bounds, DLArtworkFont(platform::FontRole::System, DLArtworkFontSize::Regular),
                    Color::colorWithWhite(1), 2);
    c->restoreGState();
}

void drawStripeBar(const Rect& frame, const QString& title)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setFillColor(DLLooksmith::stripeBaseColor());
    c->fillRect(frame);
    DLDrawTextBlock(title, frame.insetBy(8, 0), DLArtworkFont(platform::FontRole::BoldSystem, DLArtworkFontSize::Small),
                    Color::colorWithWhite(0.92), 0);
    c->restoreGState();
}

void drawDialogContrastBox(const Rect& frame)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    const BezierPath box = BezierPath::bezierPathWithRoundedRect(frame.insetBy(0.5, 0.5), 4, 4);
    // Both colours are faint black, so the box darkens the background beneath it instead of hiding
    // it.
    c->setFillColor(Color::colorWithWhite(0, 0.05));
    c->fillPath(box);
    c->setStrokeColor(Color::colorWithWhite(0, 0.12));
    c->setLineWidth(1);
    c->strokePath(box);
    c->restoreGState();
}

void drawFlipIcon(bool horizontal, bool darkAppearance, const Color& item, const Color& secondary)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // Drawn for a horizontal flip; the vertical one is the same turned a
    // quarter about the icon's centre.
    if (!horizontal) {
        // The calls shift the centre (16, 16) to the origin, turn, and shift back. The dashed axis
        // from (16, 5) to (16, 27) then lies between (5, 16) and (27, 16).
        c->translateCTM(16, 16);
        c->rotateCTM(std::numbers::pi / 2);
        c->translateCTM(-16, -16);
    }
    c->setFillColor(item);
    // The triangles mirror each other about x 16: their upright edges are 2 away from it and their
    // far corners 11.
    c->fillPath(DLClosedPolygon({{14, 8}, {14, 24}, {5, 24}}));
    c->setFillColor(secondary);
    c->fillPath(DLClosedPolygon({{18, 8}, {18, 24}, {27, 24}}));
    BezierPath axis;
    axis.moveToPoint({16, 5});
    axis.lineToPoint({16, 27});
    c->setStrokeColor(item);
    c->setLineWidth(darkAppearance ? 1.5 : 1);
    c->setLineDash(0, {2, 2});
    c->strokePath(axis);
    c->restoreGState();
}

void drawApplicationIcon(const Rect& frame, qint64 resizing, bool beta, bool blank)
{
    Context* c = Context::current();
    if (!c)
        return;
    // Later measures are fractions of this rectangle, so the icon scales as a whole. If r is 100 ×
    // 100 at the origin, the tile is 88 wide at (6, 6) and the white stroke runs from (28, 28) to
    // (72, 72), 7.04 thick.
    const Rect r = DLResizingRect(resizing, Rect(0, 0, 1024, 1024), frame);
    c->saveGState();
    const Rect tile = r.insetBy(r.width() * 0.06, r.height() * 0.06);
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(tile, tile.width() * 0.2, tile.height() * 0.2);
    c->setFillColor(blank ? Color::colorWithWhite(0.9) : DLLooksmith::blueItem());
    c->fillPath(body);
    if (!blank) {
        // A pen nib stroke across the tile.
        BezierPath stroke;
        stroke.moveToPoint({tile.minX() + tile.width() * 0.25, tile.minY() + tile.height() * 0.25});
        stroke.lineToPoint({tile.maxX() - tile.width() * 0.25, tile.maxY() - tile.height() * 0.25});
        c->setStrokeColor(Color::colorWithWhite(1));
        c->setLineWidth(tile.width() * 0.08);
        c->strokePath(stroke);
    }
    // Independent of blank: a blank tile can carry the badge too. It sits at the tile's lower
    // right, as y grows upwards.
    if (beta) {
        const Rect badge(tile.maxX() - tile.width() * 0.3, tile.minY(), tile.width() * 0.3, tile.height() * 0.12);
        c->setFillColor(DLLooksmith::yellowItem());
        c->fillRect(badge);
    }
    c->restoreGState();
}

} // namespace DLControlFaceStandIns
