/*
 * Draws buttons that stand side by side as one segmented control, in a dark and a light style. The
 * dark cell paints its body, side lines, named symbol, pressed tint and title in that order. The
 * light cell gets an outline and a glyph rectangle from bodyPathForSide, builds shadow, gradient
 * and border on the outline and strokes a glyph laid out in the rectangle. The side string picks
 * lines, corners and glyph, while state() picks the light cell's colours and blocks clicks.
 * Painting goes to Context::current(), which the symbol functions use unchecked, so a context must
 * be current before one is called.
 */
#include "ui/chrome/DLSegmentButtonCells.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/BezierPathAdditions.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"
#include "platform/ui/View.h"
#include "ui/chrome/DLControlKitDrawing.h"

#include <cmath>
#include <utility>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Fills the path with the toolbar icon gradient in a layer (so a shadow set
// by the caller falls from the whole shape), then shades it from inside.
void fillSymbolShape(Context& c, const BezierPath& path)
{
    c.beginTransparencyLayer();
    DLFillWithGradient(path, DLStyle::toolbarIconGradient(), 90);
    c.endTransparencyLayer();
    // This comes after the layer has closed, because it shades the finished shape from inside and
    // is not part of what casts the caller's shadow.
    foundation::drawInnerShadow(path, DLStyle::iconInnerShadow());
}

// Strokes a window outline and lays a translucent band over part of it. Both go into one layer, so
// the shadow falls from their combined shape and the band casts none of its own onto the outline.
// Callers pass the outline in half units, which makes the one-unit stroke cover whole units: an
// edge at x 2.5 fills the column from 2 to 3.
void drawAreaWindowSymbol(const Rect& window, const Rect& band)
{
    Context* c = Context::current();
    c->saveGState();
    c->setShadow(Size{0.1, -1.1}, 1, Color::colorWithWhite(0, 0.62));
    c->beginTransparencyLayer();
    c->setLineWidth(1);
    c->setStrokeColor(Color::colorWithRed(0.945, 0.945, 0.945, 0.917));
    c->strokePath(BezierPath::bezierPathWithRoundedRect(window, 1, 1));
    c->setFillColor(Color::colorWithWhite(1, 0.615));
    c->fillRect(band);
    c->endTransparencyLayer();
    c->restoreGState();
}

// Lays one soft spot of colour over the iris by difference blending, which leaves the absolute
// difference between spot and backdrop: on white, an opaque (0.159, 1, 0.082) leaves (0.841, 0,
// 0.918). The gradient holds the colour up to the given location and fades to clear at the radius,
// so 0.19 of 5.5 gives about one unit of full colour.
void drawRetinaIrisColour(const Color& colour, double location, const Rect& oval, Point centre, double radius)
{
    Context* c = Context::current();
    c->saveGState();
    c->setBlendMode(platform::BlendMode::Difference);
    c->beginTransparencyLayer();
    c->clipToPath(BezierPath::bezierPathWithOvalInRect(oval));
    const platform::Gradient gradient({colour, Color::colorWithRed(0, 0, 0, 0)}, {location, 1});
    c->drawRadialGradient(gradient, centre, 0, centre, radius,
                          platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    c->endTransparencyLayer();
    c->restoreGState();
}

} // namespace

// ---- dark segment buttons --------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLDarkSegmentedButtonCell::copy() const
{
    // The copy constructor takes over the button state together with both strings. A subclass
    // needs its own override, or its copies come back as this type.
    return std::make_unique<DLDarkSegmentedButtonCell>(*this);
}

void DLDarkSegmentedButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setAlpha(0.4);
    c->beginTransparencyLayer();
    // The body leaves one unit free at the low y edge and three at the high one: a frame from 0 to
    // 24 gives a body from 1 to 21.
    DLFillWithGradient(BezierPath::bezierPathWithRect(frame.insetBy(0, 2).offsetBy(0, -1)),
                       DLLooksmith::inspectorButtonGradient(), 90);
    c->endTransparencyLayer();
    c->restoreGState();

    // The half unit puts a line in the middle of the outermost column. For a frame 80 wide at x 0
    // the right line is at 79.5 and the left one at 0.5.
    const bool both = segmentSide() == QLatin1String("both");
    if (both || segmentSide() == QLatin1String("right"))
        DLControlKitStrokeSideLine(*c, frame.origin.x + frame.width() - 0.5, DLLooksmith::separatorColor());
    if (both || segmentSide() == QLatin1String("left"))
        DLControlKitStrokeSideLine(*c, 0.5, Color::colorWithWhite(1, 0.4));

    c->saveGState();
    DLControlKitSetEmboss(*c);
    // Symbols are drawn from their own origin, so this shift places them in the cell: the plus, 0
    // to 8 by 2 to 10, lands at 6 to 14 by 8 to 16. An unknown name just leaves the place empty,
    // since the result is not used.
    c->translateCTM(6, 6);
    drawSymbolNamed(symbol());
    c->restoreGState();

    if (isHighlighted()) {
        c->saveGState();
        // Source-atop tints only what has been painted already. The title is drawn after this step
        // and therefore keeps its full colour while the button is pressed.
        c->setBlendMode(platform::BlendMode::SourceAtop);
        c->setFillColor(Color::colorWithWhite(0, 0.1));
        c->fillRect(frame.offsetBy(0, -1));
        c->restoreGState();
    }
    drawInteriorWithFrame(frame, controlView);
}

Rect DLDarkSegmentedButtonCell::titleRectForBounds(const Rect& frame) const { return frame.insetBy(2, 0); }

void DLDarkSegmentedButtonCell::drawInteriorWithFrame(const Rect& frame, platform::ui::View&)
{
    Context* c = Context::current();
    if (!c || title().isEmpty())
        return;
    // The shift by -1 follows the body, which is moved by the same amount, so the title stays
    // centred on what is visible.
    const Rect r = titleRectForBounds(frame).integral().offsetBy(0, -1);
    platform::ParagraphStyle centred;
    centred.alignment = platform::TextAlignment::Center;
    const platform::TextLayout layout(
        title(), platform::Font::fontForRole(platform::FontRole::ControlContent,
                                             platform::Font::defaultSizeForRole(platform::FontRole::SmallSystem)),
        DLLooksmith::staticTextColor(), centred, r.width());
    // The text is placed by its upper edge, which is the smaller y in a flipped space and the
    // larger one otherwise. With the middle at 11 and a height of 14 that is 4 or 18.
    const double h = layout.usedRect().height();
    const bool flipped = DLControlKitIsFlipped(*c);
    c->saveGState();
    DLControlKitSetEmboss(*c);
    c->drawText(layout, {r.minX(), flipped ? r.midY() - h / 2 : r.midY() + h / 2}, flipped);
    c->restoreGState();
}

// Compares the name with a fixed table, case and all, and calls the matching function. A new
// symbol needs both a drawing function and a row here.
bool DLDarkSegmentedButtonCell::drawSymbolNamed(const QString& symbol)
{
    static const std::pair<const char*, void (*)()> symbols[] = {
        {"settings", &drawSettingsSymbol}, {"retina", &drawRetinaSymbol},     {"add", &drawAddSymbol},
        {"subtract", &drawSubtractSymbol}, {"export", &drawExportSymbol},     {"codearea", &drawCodeAreaSymbol},
        {"libraryarea", &drawLibraryAreaSymbol},
    };
    // The drawing functions dereference the current context without a test, so this check has to
    // come before any of them runs.
    if (!Context::current())
        return false;
    for (const auto& [name, draw] : symbols) {
        if (symbol == QLatin1String(name)) {
            draw();
            return true;
        }
    }
    return false;
}

// A plus with bars two units thick, centred on (4, 6).
void DLDarkSegmentedButtonCell::drawAddSymbol()
{
    Context* c = Context::current();
    c->setFillColor(DLLooksmith::buttonSymbolColor());
    c->fillPath(DLClosedPolygon(
        {{5, 5}, {8, 5}, {8, 7}, {5, 7}, {5, 10}, {3, 10}, {3, 7}, {0, 7}, {0, 5}, {3, 5}, {3, 2}, {5, 2}}));
}

// The same bar as the plus has across, so the two symbols line up when their buttons stand next to
// each other.
void DLDarkSegmentedButtonCell::drawSubtractSymbol()
{
    Context* c = Context::current();
    c->setFillColor(DLLooksmith::buttonSymbolColor());
    c->fillRect(Rect(0, 5, 8, 2));
}

// An open tray with an arrow leaving it towards lower y. The shaft ends at y 7 and the tray's
// floor begins at y 9, so the two outlines never overlap and one fill can paint both. The tip
// reaches y -0.5, slightly past the symbol's origin.
void DLDarkSegmentedButtonCell::drawExportSymbol()
{
    Context* c = Context::current();
    BezierPath path = DLClosedPolygon({{15, 11}, {0, 11}, {0, 6}, {2, 6}, {2, 9}, {13, 9}, {13, 6}, {15, 6}});
    path.appendBezierPath(DLClosedPolygon({{10.96, 4}, {9, 4}, {9, 7}, {6, 7}, {6, 4}, {4.04, 4}, {7.5, -0.5}}));
    c->setFillColor(DLLooksmith::buttonSymbolColor());
    c->fillPath(path);
}

void DLDarkSegmentedButtonCell::drawCodeAreaSymbol()
{
    // The band fits between the side strokes, x 3 to 18, and runs along the high y edge.
    drawAreaWindowSymbol(Rect(2.5, 3.5, 16, 11), Rect(3, 11, 15, 3.5));
}

void DLDarkSegmentedButtonCell::drawLibraryAreaSymbol()
{
    // The band fills the inside of the outline at its right end, x 13 to 17 and y 4 to 14, without
    // touching the stroke.
    drawAreaWindowSymbol(Rect(1.5, 3.5, 16, 11), Rect(13, 4, 4, 10));
}

// An eight-toothed wheel round (6, 9) with a round hole of radius 2. The teeth on the two axes end
// in shallow curves, the diagonal ones in straight bevels. Its outline lies between y 3 and 15,
// and the shift by -3 brings that to about 0 to 12.
void DLDarkSegmentedButtonCell::drawSettingsSymbol()
{
    Context* c = Context::current();
    c->saveGState();
    c->translateCTM(0, -3);
    c->setShadow(Size{0, -1}, 2, Color::colorWithWhite(0, 0.22));
    BezierPath gear;
    gear.moveToPoint({6.53, 3.02});
    for (Point p : {Point{7.61, 5.12}, Point{9.85, 4.4}, Point{10.24, 4.76}, Point{10.6, 5.15}, Point{9.88, 7.39},
                    Point{11.97, 8.47}})
        gear.lineToPoint(p);
    gear.curveToPoint({11.98, 9.53}, {12.01, 8.82}, {12.01, 9.18});
    for (Point p : {Point{9.88, 10.61}, Point{10.6, 12.85}, Point{10.24, 13.24}, Point{9.85, 13.6}, Point{7.61, 12.88},
                    Point{6.53, 14.97}})
        gear.lineToPoint(p);
    gear.curveToPoint({5.47, 14.98}, {6.18, 15.01}, {5.82, 15.01});
    for (Point p : {Point{4.39, 12.88}, Point{2.15, 13.6}, Point{1.76, 13.24}, Point{1.4, 12.85}, Point{2.12, 10.61},
                    Point{0.03, 9.53}})
        gear.lineToPoint(p);
    gear.curveToPoint({0.02, 8.47}, {-0.01, 9.18}, {-0.01, 8.82});
    for (Point p : {Point{2.12, 7.39}, Point{1.4, 5.15}, Point{1.76, 4.76}, Point{2.15, 4.4}, Point{4.39, 5.12},
                    Point{5.47, 3.03}})
        gear.lineToPoint(p);
    gear.curveToPoint({6.53, 3.02}, {5.82, 2.99}, {6.18, 2.99});
    gear.closePath();
    // The hole.
    gear.moveToPoint({4.9, 7.33});
    // The hole runs round the opposite way to the outline, so the windings cancel and it stays
    // open under either fill rule. Reversing one of them would close it under the nonzero rule.
    gear.curveToPoint({4.59, 10.41}, {3.8, 8.37}, {3.8, 9.63});
    gear.curveToPoint({7.41, 10.41}, {5.37, 11.2}, {6.63, 11.2});
    gear.curveToPoint({7.41, 7.59}, {8.2, 9.63}, {8.2, 8.37});
    gear.curveToPoint({4.59, 7.59}, {6.63, 6.8}, {5.37, 6.8});
    gear.lineToPoint({4.9, 7.33});
    gear.closePath();
    fillSymbolShape(*c, gear);
    c->restoreGState();
}

// Paints the iris first, inside a circular clip, and the eye's outline over it. The white base has
// to come before the three colours, because difference blending works against what is already
// there. The spots are larger than the iris and off its centre, so each one tints a different side
// of it.
void DLDarkSegmentedButtonCell::drawRetinaSymbol()
{
    Context* c = Context::current();
    c->saveGState();
    const BezierPath iris = BezierPath::bezierPathWithOvalInRect(Rect(4, 2, 8, 8));
    c->clipToPath(iris);
    c->setFillColor(Color::whiteColor());
    c->fillPath(iris);
    drawRetinaIrisColour(Color::colorWithRed(0.159, 1, 0.082), 0.19, Rect(1, 0.5, 11, 11), {6.5, 6}, 5.5);
    drawRetinaIrisColour(Color::colorWithRed(0.227, 0.167, 0.998), 0.31, Rect(4, -1.5, 11, 11), {9.5, 4}, 5.5);
    drawRetinaIrisColour(Color::colorWithRed(0.987, 0.132, 0.183), 0.33, Rect(4, 2.5, 11, 11), {9.5, 8}, 5.04);
    const BezierPath pupil = BezierPath::bezierPathWithOvalInRect(Rect(6.5, 4.5, 3, 3));
    DLFillWithGradient(pupil, DLStyle::toolbarIconGradient(), 90);
    foundation::drawInnerShadow(pupil, DLStyle::iconInnerShadow());
    c->restoreGState();

    // The clip is gone by now, as the eye spans x -0.5 to 16.5 and the iris only 4 to 12. The
    // first contour is an opening of radius about 3.5, which covers the rim of the iris of radius
    // 4. The second runs the other way round, and that keeps the opening clear.
    BezierPath eye;
    eye.moveToPoint({5.53, 3.53});
    eye.curveToPoint({10.47, 3.53}, {6.89, 2.16}, {9.11, 2.16});
    eye.curveToPoint({10.47, 8.47}, {11.84, 4.89}, {11.84, 7.11});
    eye.curveToPoint({5.53, 8.47}, {9.11, 9.84}, {6.87, 9.82});
    eye.curveToPoint({5.53, 3.53}, {4.18, 7.13}, {4.16, 4.89});
    eye.closePath();
    eye.moveToPoint({16.5, 6});
    eye.curveToPoint({8, 1}, {16.5, 6}, {12.25, 1.5});
    eye.curveToPoint({-0.5, 6}, {3.75, 1.5}, {-0.5, 6});
    eye.curveToPoint({8, 11}, {-0.5, 6}, {3.75, 10.5});
    eye.curveToPoint({16.5, 6}, {12.25, 10.5}, {16.5, 6});
    eye.closePath();
    DLFillWithGradient(eye, DLStyle::toolbarIconGradient(), 90);
    foundation::drawInnerShadow(eye, DLStyle::iconInnerShadow());
}

// ---- light segment buttons -------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLSegmentedButtonCell::copy() const
{
    return std::make_unique<DLSegmentedButtonCell>(*this);
}

BezierPath DLSegmentedButtonCell::bodyPathForSide(const QString& side, const Rect& frame, Rect* glyphRect)
{
    const double w = frame.width();
    const double h = frame.height();
    BezierPath body;
    if (side == QLatin1String("left")) {
        const Rect l(1.5, 0.5, w - 1, h - 3);
        // Insetting by the corner radius gives the arc centres, so the arcs touch the sides
        // exactly. The inset and the radius must change together.
        const Rect i = l.insetBy(3, 3);
        body.appendBezierPathWithArcWithCenter({i.minX(), i.minY()}, 3, 180, 270);
        body.lineToPoint({l.maxX(), l.minY()});
        body.lineToPoint({l.maxX(), l.maxY()});
        body.appendBezierPathWithArcWithCenter({i.minX(), i.maxY()}, 3, 90, 180);
        body.closePath();
        if (glyphRect)
            *glyphRect = l;
        return body;
    }
    if (side == QLatin1String("right")) {
        const Rect r(0.5, 0.5, w - 2, h - 3);
        const Rect i = r.insetBy(3, 3);
        body.moveToPoint({r.minX(), r.minY()});
        body.appendBezierPathWithArcWithCenter({i.maxX(), i.minY()}, 3, 270, 360);
        body.appendBezierPathWithArcWithCenter({i.maxX(), i.maxY()}, 3, 0, 90);
        body.lineToPoint({r.minX(), r.maxY()});
        body.closePath();
        if (glyphRect)
            *glyphRect = r;
        return body;
    }
    // Any side other than the two ends gets square corners, including an empty or unknown one. The
    // caller still picks a glyph only for "middle".
    const Rect b(0.5, 0.5, w, h - 3);
    if (glyphRect)
        *glyphRect = b;
    return BezierPath::bezierPathWithRect(b);
}

void DLSegmentedButtonCell::drawWithFrame(const Rect& frame, platform::ui::View&)
{
    Context* c = Context::current();
    if (!c)
        return;
    const bool on = state() == platform::ui::ControlState::On;
    c->saveGState();
    // The alpha is set before the layer opens, so a disabled button fades as one picture and its
    // overlapping parts do not show through each other.
    c->setAlpha(isEnabled() ? 1 : 0.6);
    c->beginTransparencyLayer();
    Rect glyphRect;
    const BezierPath body = bodyPathForSide(segmentSide(), frame, &glyphRect);
    // The drop shadow: cast by a fill in the shadow's own colour; none while pressed.
    if (!isHighlighted()) {
        const platform::Shadow& shadow = DLStyle::controlButtonShadow();
        c->saveGState();
        c->setShadow(shadow);
        c->setFillColor(shadow.shadowColor().value_or(Color::blackColor()));
        c->fillPath(body);
        c->restoreGState();
    }
    // This covers the flat fill that cast the drop shadow, leaving only the shadow visible around
    // the body.
    DLFillWithGradient(body, on ? DLStyle::buttonGradientHighlighted() : DLStyle::buttonGradient(), 90);
    foundation::drawInnerShadow(body, on ? DLStyle::buttonInnerShadow() : DLStyle::highlightInnerShadow());
    c->saveGState();
    c->setLineWidth(1);
    c->setStrokeColor(DLStyle::controlBorder());
    c->strokePath(body);
    c->restoreGState();

    std::optional<BezierPath> glyph;
    if (segmentSide() == QLatin1String("left"))
        glyph = DLIcons::pathForLeftAlignTextIconForRect(glyphRect);
    else if (segmentSide() == QLatin1String("right"))
        glyph = DLIcons::pathForRightAlignTextIconForRect(glyphRect);
    else if (segmentSide() == QLatin1String("middle"))
        glyph = DLIcons::pathForMiddleAlignTextIconForRect(glyphRect);
    if (glyph) {
        c->saveGState();
        c->setLineWidth(1);
        c->setStrokeColor(on ? DLStyle::innerShadowColorLight() : DLStyle::symbolColor());
        c->strokePath(*glyph);
        c->restoreGState();
    }
    // Comes last inside the layer, so that the border and the glyph are darkened along with the
    // body.
    if (isHighlighted())
        DLDarkenDrawn(frame, Color::colorWithWhite(0, 0.1));
    c->endTransparencyLayer();
    c->restoreGState();
}

bool DLSegmentedButtonCell::trackMouse(const platform::ui::Event& event, const Rect& frame,
                                       platform::ui::View& controlView, bool untilMouseUp)
{
    if (state() == platform::ui::ControlState::On)
        return false;
    return ButtonCell::trackMouse(event, frame, controlView, untilMouseUp);
}

// A click made by code does not pass through this class's trackMouse, so the test for the on state
// is repeated here. The override only refuses the click and does not itself touch the neighbouring
// buttons.
void DLSegmentedButtonCell::performClick(platform::ui::View* controlView)
{
    if (state() == platform::ui::ControlState::On)
        return;
    ButtonCell::performClick(controlView);
}
