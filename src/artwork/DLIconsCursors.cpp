// The editor's own pointers. Each cursor's image is drawn once at 1× and 2×
// into bitmaps of its own (never into the caller's context); kept cursors
// are made on their first request and live for the process, the turned ones
// are made anew for each request.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"

#include "platform/AffineTransform.h"
#include "platform/ArchivedObjects.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <cmath>
#include <functional>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Builds the editor's mouse pointers from vector shapes. Each one goes through curMake(), which
// runs a drawing callback in a fresh image and pairs the result with a name and hot spot. Fixed
// pointers sit in function-local statics and are returned by reference, while the angled ones and
// the duplicate pointer are rebuilt and returned by value. Angles are first reduced to one turn,
// so the name and the rotation come from the same number. Shapes are mostly layered, with white
// edges round black so that a pointer shows on light and dark backgrounds.
constexpr Size kPointerSize{16, 16};
constexpr Size kPenSize{23, 23};
constexpr Point kPenHotSpot{7, 3};
constexpr Size kAddSize{21, 21};
// Hot spots count down from the top edge while the drawing counts up: the arrow's tip at y 18.5 in
// a 21-point picture lies 2.5 below the top, next to this point.
constexpr Point kArrowHotSpot{2, 2};

// A cursor whose picture `draw` paints into a new image of `size` points,
// with the state saved and restored around it.
platform::Cursor curMake(const QString& name, Size size, Point hotSpot, const std::function<void(Context&)>& draw)
{
    // The callback captures by reference, so it's valid only while curMake() is running. It can
    // run once per scale, so draw must paint the same thing each time and keep no state between
    // runs.
    auto image = DLLooksmith::imageDrawnBy(size, [&] {
        Context* context = Context::current();
        if (!context)
            return;
        // The saved state lets a draw callback turn, mirror or change the blend mode without
        // undoing it.
        context->saveGState();
        draw(*context);
        context->restoreGState();
    });
    return platform::Cursor::custom(name, std::make_shared<platform::ImageObject>(std::move(image)), hotSpot);
}

// Returns a borrowed pointer that is good only as long as the cursor keeps its image, or null if
// the cursor holds no ImageObject. Callers must check for null.
const platform::Image* curImage(const platform::Cursor& cursor)
{
    auto object = std::dynamic_pointer_cast<platform::ImageObject>(cursor.image);
    return object ? object->image().get() : nullptr;
}

BezierPath curLine(Point a, Point b)
{
    BezierPath path;
    path.moveToPoint(a);
    path.lineToPoint(b);
    return path;
}

// The rectangles stay separate subpaths, so a stroke follows the full outline of each one, even
// where they cross.
BezierPath curRects(std::initializer_list<Rect> rects)
{
    BezierPath path;
    for (const Rect& rect : rects)
        path.appendBezierPathWithRect(rect);
    return path;
}

void curStroke(Context& context, const BezierPath& path, const Color& color, double width = 1)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.strokePath(path);
}

void curFillAndStroke(Context& context, const BezierPath& path, const Color& color, double width = 1)
{
    context.setFillColor(color);
    context.fillPath(path);
    curStroke(context, path, color, width);
}

// `paint` with the shadow set, inside its own saved state.
void curWithShadow(Context& context, const platform::Shadow& shadow, const std::function<void()>& paint)
{
    // The restore ends more than the shadow: colours, line width or line join set inside paint are
    // dropped as well.
    context.saveGState();
    DLSetArtworkShadow(context, shadow);
    paint();
    context.restoreGState();
}

// An angle in degrees turned into 0…360 without rounding, so that equal
// directions draw equal pictures; not finite gives 0.
double curReducedAngle(double angle)
{
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below, while 450
    // becomes 90. An infinite or NaN angle yields NaN, which the next test turns into 0.
    double reduced = std::fmod(angle, 360.0);
    if (!std::isfinite(reduced))
        return 0;
    if (reduced < 0)
        reduced += 360;
    // A tiny negative angle such as -1e-20 becomes exactly 360 once 360 is added, because the
    // difference is lost in a double; it has to wrap to 0.
    return reduced >= 360 ? 0 : reduced;
}

QString curTurnedName(const char* kind, double reduced)
{
    // Only the name is rounded, to one decimal; the picture is turned by the full value. Two
    // nearly equal angles can thus share a name. 359.96 rounds to 360, which is shown as 0.
    double shown = std::round(reduced * 10) / 10;
    if (shown >= 360)
        shown -= 360;
    return QLatin1String(kind) + QLatin1Char(' ') + QString::number(shown);
}

// ---- the 16 × 16 pointers, drawing coordinates (y up)

void curDrawUpDown(Context& c)
{
    const Color black = Color::blackColor(), white = Color::whiteColor();
    // This white bar is one point longer at each end than the black bar drawn over it later, which
    // leaves white tips. The half-point coordinates make one-point lines fill whole pixels at 1×.
    curStroke(c, curLine({5, 7.5}, {10, 7.5}), white);
    curFillAndStroke(c, DLClosedPolygon({{7.5, 13.5}, {5.5, 11.5}, {9.5, 11.5}}), black);
    curFillAndStroke(c, DLClosedPolygon({{7.5, 1.5}, {9.5, 3.5}, {5.5, 3.5}}), black);
    curStroke(c, curLine({7.5, 6}, {7.5, 4}), black);
    curStroke(c, curLine({7.5, 9}, {7.5, 11}), black);
    curStroke(c, curLine({6, 7.5}, {9, 7.5}), black);
    // The white outlines are only stroked, one point outside the arrowheads, so they can come
    // after the black without hiding it.
    curStroke(c,
              DLClosedPolygon({{6.5, 6.5}, {8.5, 6.5}, {8.5, 4.5}, {10.5, 4.5}, {10.5, 3.5}, {7.5, 0.5}, {4.5, 3.5},
                               {4.5, 4.5}, {6.5, 4.5}}),
              white);
    curStroke(c,
              DLClosedPolygon({{6.5, 8.5}, {8.5, 8.5}, {8.5, 10.5}, {10.5, 10.5}, {10.5, 11.5}, {7.5, 14.5},
                               {4.5, 11.5}, {4.5, 10.5}, {6.5, 10.5}}),
              white);
}

void curDrawLeftRight(Context& c)
{
    const Color black = Color::blackColor(), white = Color::whiteColor();
    curStroke(c, curLine({7.5, 11}, {7.5, 6}), white);
    // Here the white silhouettes are filled, so they must come before the black arrowheads and
    // shafts or they would cover them. The figure is centred on y 8.5, one point higher than the
    // up-down arrow's centre.
    curFillAndStroke(c,
                     DLClosedPolygon({{14.5, 8.5}, {11.5, 11.5}, {10.5, 11.5}, {10.5, 9.5}, {8.5, 9.5}, {8.5, 7.5},
                                      {10.5, 7.5}, {10.5, 5.5}, {11.5, 5.5}}),
                     white);
    curFillAndStroke(c,
                     DLClosedPolygon({{0.5, 8.5}, {3.5, 11.5}, {4.5, 11.5}, {4.5, 9.5}, {6.5, 9.5}, {6.5, 7.5},
                                      {4.5, 7.5}, {4.5, 5.5}, {3.5, 5.5}}),
                     white);
    curFillAndStroke(c, DLClosedPolygon({{1.5, 8.5}, {3.5, 10.5}, {3.5, 6.5}}), black);
    curFillAndStroke(c, DLClosedPolygon({{13.5, 8.5}, {11.5, 6.5}, {11.5, 10.5}}), black);
    curStroke(c, curLine({4, 8.5}, {6, 8.5}), black);
    curStroke(c, curLine({9, 8.5}, {11, 8.5}), black);
    curStroke(c, curLine({7.5, 7}, {7.5, 10}), black);
}

// Lower left to upper right; the 135° arrow is its mirror image.
void curDrawDiagonal45(Context& c)
{
    const Color black = Color::blackColor(), white = Color::whiteColor();
    curFillAndStroke(c, DLClosedPolygon({{2.5, 4.5}, {2.5, 1.5}, {5.5, 1.5}}), black);
    curFillAndStroke(c, DLClosedPolygon({{11.5, 13.5}, {14.5, 13.5}, {14.5, 10.5}}), black);
    curStroke(c, curLine({3.5, 2.5}, {13.5, 12.5}), black);
    // A short bar across the middle of the shaft: both have their midpoint at (8.5, 7.5).
    curStroke(c, curLine({7, 9}, {10, 6}), black);
    // A point outside the arrow all round.
    curStroke(c,
              DLClosedPolygon({{1.5, 0.5},   {7.91, 0.5},   {5.41, 3},     {8.5, 6.09},  {10, 4.59},   {11.41, 6},
                               {9.91, 7.5},  {13, 10.59},   {15.5, 8.09},  {15.5, 14.5}, {9.09, 14.5}, {10.59, 13},
                               {7.5, 9.91},  {7, 10.41},    {5.59, 9},     {6.09, 8.5},  {3, 5.41},    {1.5, 6.91}}),
              white);
}

void curDrawDiagonal135(Context& c)
{
    // Maps x to 16 - x, which flips the picture and keeps it within its 16 points; for example 2.5
    // becomes 13.5. The 16 must follow the picture width if that changes.
    c.concatCTM(platform::AffineTransform(-1, 0, 0, 1, 16, 0));
    curDrawDiagonal45(c);
}

// The rotate arc bulging up, its arrowheads pointing down and outwards.
void curDrawRotateTopCenter(Context& c)
{
    BezierPath arc;
    arc.moveToPoint({3.5, 7.5});
    arc.curveToPoint({7.5, 9.5}, {4.6, 8.8}, {6, 9.5});
    arc.curveToPoint({11.5, 7.5}, {9, 9.5}, {10.4, 8.8});
    BezierPath heads = DLClosedPolygon({{1.5, 5.5}, {1.5, 8.5}, {4.5, 5.5}});
    heads.appendBezierPath(DLClosedPolygon({{13.5, 5.5}, {10.5, 5.5}, {13.5, 8.5}}));
    const Color black = Color::blackColor(), white = Color::whiteColor();
    // White goes down first at width 3, then the same shapes in black at width 1, which leaves a
    // one-point white edge all round.
    curFillAndStroke(c, heads, white, 3);
    curStroke(c, arc, white, 3);
    curFillAndStroke(c, heads, black);
    curStroke(c, arc, black);
}

// The other rotate arcs: the top one turned about the picture's centre.
void curDrawRotateTurned(Context& c, double degrees)
{
    // Moves the centre to the origin, turns, and moves back. Positive degrees turn anticlockwise
    // with y up: at 90 the top of the arc goes from (7.5, 9.5) to (5.5, 7.5), so it bulges to the
    // left.
    c.translateCTM(7.5, 7.5);
    c.rotateCTM(degrees * M_PI / 180);
    c.translateCTM(-7.5, -7.5);
    curDrawRotateTopCenter(c);
}

platform::Cursor curPointer(const char* name, void (*draw)(Context&))
{
    return curMake(QString::fromLatin1(name), kPointerSize, DLIcons::turnedCursorHotSpot(), draw);
}

platform::Cursor curRotatePointer(const char* name, double degrees)
{
    return curMake(QString::fromLatin1(name), kPointerSize, DLIcons::turnedCursorHotSpot(),
                   [degrees](Context& c) { curDrawRotateTurned(c, degrees); });
}

// A 16 × 16 picture turned about the drawing point (7, 7).
platform::Cursor curTurnedPointer(const char* kind, double angle, void (*draw)(Context&))
{
    // Reducing before both uses gives 450 and 90 the same name and the same picture.
    const double reduced = curReducedAngle(angle);
    return curMake(curTurnedName(kind, reduced), kPointerSize, DLIcons::turnedCursorHotSpot(), [=](Context& c) {
        c.translateCTM(7, 7);
        c.rotateCTM(reduced * M_PI / 180);
        c.translateCTM(-7, -7);
        draw(c);
    });
}

// ---- the pen

void curDrawPen(Context& c, bool inkedHole)
{
    // Paints from back to front: a shadowed white halo, the handle, the nib with its outline and
    // slit, and last the hole. Changing that order would bury the finer parts under the gradients.
    const Color ink = DLStyle::penCursorColor();
    const BezierPath outline = DLClosedPolygon({{3, 3}, {12, 3}, {12, 6}, {11, 7}, {10.5, 7.5}, {11.5, 12.5},
                                                {7.5, 18.5}, {3.5, 12.5}, {4.5, 7.5}, {4, 7}, {3, 6}});
    curWithShadow(c, DLIcons::cursorPenShadow(), [&] {
        // The three-point line reaches 1.5 points beyond the outline, and the fills that follow
        // cover most of its inner half. Round joins keep the halo from forming spikes at the sharp
        // corners.
        c.setLineJoin(platform::LineJoinStyle::Round);
        curStroke(c, outline, Color::whiteColor(), 3);
    });
    DLFillWithGradient(DLClosedPolygon({{4, 7}, {11, 7}, {12, 6}, {12, 3}, {3, 3}, {3, 6}}),
                       DLStyle::penCursorHandleGradient(), 180);
    const BezierPath nib = DLClosedPolygon({{4.5, 7.5}, {10.5, 7.5}, {11.5, 12.5}, {7.5, 18.5}, {3.5, 12.5}});
    DLFillWithGradient(nib, DLStyle::penCursorPinGradient(), 180);
    curStroke(c, nib, ink);
    curStroke(c, curLine({7.5, 10.5}, {7.5, 18.5}), ink);
    const BezierPath hole = BezierPath::bezierPathWithOvalInRect(Rect(7, 10, 1, 1));
    // Only the inside of the hole depends on inkedHole. Its rim is stroked in ink either way, so
    // the difference is a small dark centre.
    c.setFillColor(inkedHole ? ink : Color::blackColor());
    c.fillPath(hole);
    curStroke(c, hole, ink);
}

// ---- the arrow of the add and duplicate cursors (21 × 21 design)

void curDrawArrow(Context& c)
{
    curFillAndStroke(c, DLClosedPolygon({{3.5, 18.5}, {3.5, 8.5}, {6.5, 11.5}, {10.5, 11.5}}), Color::blackColor());
}

void curDrawArrowOutline(Context& c)
{
    // The ring runs one point outside the black arrow, with its left side at x 2.5 against the
    // arrow's 3.5. The shadow belongs to the white ring, not to the arrow.
    curWithShadow(c, DLStyle::cursorButtonShadow(), [&] {
        curStroke(c,
                  DLClosedPolygon({{2.5, 19.5}, {2.5, 8.5}, {3.5, 7.5}, {6.5, 10.5}, {10.5, 10.5}, {11.5, 11.5},
                                   {2.5, 20.5}}),
                  Color::whiteColor());
    });
}

// ---- the I-beam, about the image centre

void curDrawIBeam(Context& c)
{
    // Coordinates are relative to the image centre, so the caller must move the origin there
    // before calling this.
    const Color white = Color::whiteColor();
    curStroke(c, curLine({-2.5, 0}, {2.5, 0}), white);
    const auto serifOutline = [](double dy) {
        return DLClosedPolygon({{3.5, 8.5 + dy}, {2, 8.5 + dy}, {0, 6.5 + dy}, {-2, 8.5 + dy}, {-3.5, 8.5 + dy},
                                {-3.5, 7.5 + dy}, {-2, 7.5 + dy}, {0, 5.5 + dy}, {2, 7.5 + dy}, {3.5, 7.5 + dy}});
    };
    BezierPath outline = serifOutline(0);
    // The bottom serif is the top one mirrored, 16 points lower.
    BezierPath bottom = serifOutline(0);
    // Maps y to 1 - y, so 8.5 goes to -7.5 and 5.5 to -4.5. That frames the dark lower serif,
    // which runs between y -7 and -5.
    bottom.transformUsingAffineTransform(platform::AffineTransform(1, 0, 0, -1, 0, 1));
    outline.appendBezierPath(bottom);
    outline.appendBezierPathWithRect(Rect(-0.5, -6.5, 1, 14));
    curStroke(c, outline, white, 2);

    // One path with four separate pieces; each moveToPoint starts a new one, so a single stroke
    // draws both serifs, the stem and the middle tick without joining them.
    BezierPath beam;
    beam.moveToPoint({3.5, 8});
    beam.lineToPoint({2, 8});
    beam.lineToPoint({0, 6});
    beam.lineToPoint({-2, 8});
    beam.lineToPoint({-3.5, 8});
    beam.moveToPoint({3.5, -7});
    beam.lineToPoint({2, -7});
    beam.lineToPoint({0, -5});
    beam.lineToPoint({-2, -7});
    beam.lineToPoint({-3.5, -7});
    beam.moveToPoint({0, 6.5});
    beam.lineToPoint({0, -5.5});
    beam.moveToPoint({-1.5, 0});
    beam.lineToPoint({1.5, 0});
    curStroke(c, beam, Color::colorWithCalibratedRed(0.104, 0.104, 0.104, 1));
}

} // namespace

// ---- tool cursors

#define DL_TOOL_CURSOR(method, name, picture, width, hotSpot)                                                         \
    const platform::Cursor& DLIcons::method()                                                                         \
    {                                                                                                                 \
        static const platform::Cursor cursor =                                                                        \
            curMake(QStringLiteral(name), Size{width, 32}, hotSpot, [](Context&) { DLLooksmith::picture(); });       \
        return cursor;                                                                                                \
    }

// The pictures take no context argument: they draw into the current one, which is the new image's
// while curMake() runs. The parentheses round each Point are needed, since the preprocessor would
// otherwise split the argument at the comma inside the braces.
DL_TOOL_CURSOR(cursorRectangle, "rectangle", drawCursorRectangle, 32, (Point{7, 7}))
DL_TOOL_CURSOR(cursorOval, "oval", drawCursorOval, 32, (Point{7, 7}))
DL_TOOL_CURSOR(cursorType, "type", drawCursorType, 32, (Point{7, 7}))
DL_TOOL_CURSOR(cursorPolygon, "polygon", drawCursorPolygon, 32, (Point{7, 7}))
DL_TOOL_CURSOR(cursorStar, "star", drawCursorStar, 32, (Point{7, 7}))
DL_TOOL_CURSOR(cursorFrame, "frame", drawCursorFrame, 32, (Point{7, 7}))
DL_TOOL_CURSOR(cursorCanvas, "canvas", drawCursorCanvas, 34, (Point{6, 6}))

#undef DL_TOOL_CURSOR

// ---- pens and the add arrow

const platform::Cursor& DLIcons::cursorPen()
{
    // Made on the first call and kept, so style colours read while drawing are fixed from then on.
    static const platform::Cursor cursor =
        curMake(QStringLiteral("pen"), kPenSize, kPenHotSpot, [](Context& c) { curDrawPen(c, false); });
    return cursor;
}

const platform::Cursor& DLIcons::cursorPenAdd()
{
    static const platform::Cursor cursor = curMake(QStringLiteral("pen add"), kPenSize, kPenHotSpot, [](Context& c) {
        curDrawPen(c, true);
        curWithShadow(c, cursorPenShadow(), [&] {
            // The white plus is one point larger on each side than the black one drawn over it: x
            // 14 to 21 against 15 to 20 for the horizontal bar.
            c.setFillColor(Color::whiteColor());
            c.fillPath(curRects({Rect(14, 4, 7, 3), Rect(16, 2, 3, 7)}));
        });
        c.setFillColor(Color::blackColor());
        c.fillPath(curRects({Rect(15, 5, 5, 1), Rect(17, 3, 1, 5)}));
    });
    return cursor;
}

const platform::Cursor& DLIcons::cursorPenClose()
{
    static const platform::Cursor cursor = curMake(QStringLiteral("pen close"), kPenSize, kPenHotSpot, [](Context& c) {
        curDrawPen(c, false);
        curWithShadow(c, cursorPenShadow(), [&] {
            c.setFillColor(Color::whiteColor());
            c.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(14, 2, 7, 7)));
        });
        // Three discs round the same centre, (17.5, 5.5), with diameters 7, 5 and 3. The last
        // white one opens the black disc into a ring one point thick.
        c.setFillColor(Color::blackColor());
        c.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(15, 3, 5, 5)));
        c.setFillColor(Color::whiteColor());
        c.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(16, 4, 3, 3)));
    });
    return cursor;
}

const platform::Cursor& DLIcons::cursorAdd()
{
    static const platform::Cursor cursor = curMake(QStringLiteral("add"), kAddSize, kArrowHotSpot, [](Context& c) {
        const BezierPath plus = curRects({Rect(11.5, 6, 6, 3), Rect(13, 4.5, 3, 6)});
        c.setFillColor(Color::whiteColor());
        c.fillPath(plus);
        // The stroke adds half a point to the white plus and carries the shadow. Since each
        // rectangle is outlined in full, lines also cross the middle, but they vanish in the white
        // fill.
        curWithShadow(c, DLStyle::cursorButtonShadow(), [&] { curStroke(c, plus, Color::whiteColor()); });
        curDrawArrow(c);
        // The blue lines run from 12 to 17 inside a white bar that covers 11 to 18 with its
        // stroke, so a white edge stays visible round them.
        BezierPath blue = curLine({12, 7.5}, {17, 7.5});
        blue.appendBezierPath(curLine({14.5, 10}, {14.5, 5}));
        curStroke(c, blue, DLStyle::blueCursorColor());
        curDrawArrowOutline(c);
    });
    return cursor;
}

// ---- 16 × 16 pointers

const platform::Cursor& DLIcons::cursorUpDown()
{
    // This picture is also the source for cursorUpDownWithAngle(), which copies its pixels, so a
    // change to it shows there too.
    static const platform::Cursor cursor = curPointer("up-down", &curDrawUpDown);
    return cursor;
}

const platform::Cursor& DLIcons::cursorLeftRight()
{
    static const platform::Cursor cursor = curPointer("left-right", &curDrawLeftRight);
    return cursor;
}

const platform::Cursor& DLIcons::cursorDiagonal45()
{
    static const platform::Cursor cursor = curPointer("diagonal 45", &curDrawDiagonal45);
    return cursor;
}

const platform::Cursor& DLIcons::cursorDiagonal135()
{
    static const platform::Cursor cursor = curPointer("diagonal 135", &curDrawDiagonal135);
    return cursor;
}

// Each use keeps its own static cursor. The angles below go up by 45 degrees anticlockwise from
// the top, which is why top left is 45 and top right is 315.
#define DL_ROTATE_CURSOR(method, name, degrees)                                                                      \
    const platform::Cursor& DLIcons::method()                                                                        \
    {                                                                                                                \
        static const platform::Cursor cursor = curRotatePointer(name, degrees);                                      \
        return cursor;                                                                                               \
    }

DL_ROTATE_CURSOR(cursorRotateTopCenter, "rotate top centre", 0)
DL_ROTATE_CURSOR(cursorRotateTopLeft, "rotate top left", 45)
DL_ROTATE_CURSOR(cursorRotateCenterLeft, "rotate centre left", 90)
DL_ROTATE_CURSOR(cursorRotateBottomLeft, "rotate bottom left", 135)
DL_ROTATE_CURSOR(cursorRotateBottomCenter, "rotate bottom centre", 180)
DL_ROTATE_CURSOR(cursorRotateBottomRight, "rotate bottom right", 225)
DL_ROTATE_CURSOR(cursorRotateCenterRight, "rotate centre right", 270)
DL_ROTATE_CURSOR(cursorRotateTopRight, "rotate top right", 315)

#undef DL_ROTATE_CURSOR

// ---- turned pointers

platform::Cursor DLIcons::cursorResizeWithAngle(double angle)
{
    // Redraws the up-down shapes as vectors under the rotation, whereas cursorUpDownWithAngle()
    // turns the finished bitmap and about a slightly different point.
    return curTurnedPointer("resize", angle, &curDrawUpDown);
}

platform::Cursor DLIcons::cursorRotateWithAngle(double angle)
{
    return curTurnedPointer("rotate", angle, &curDrawRotateTopCenter);
}

platform::Cursor DLIcons::cursorUpDownWithAngle(double angle)
{
    const double reduced = curReducedAngle(angle);
    // The pointer stays valid because cursorUpDown() returns a static that lives for the process.
    // If it's null, the cursor is still made, but with nothing drawn.
    const platform::Image* upDown = curImage(cursorUpDown());
    return curMake(curTurnedName("up-down", reduced), kPointerSize, turnedCursorHotSpot(), [&](Context& c) {
        if (!upDown)
            return;
        // The kept image's own pixels at this scale, copied, not blended.
        const double scale = std::hypot(c.baseTransform().a, c.baseTransform().b);
        const platform::Image::Representation* representation = upDown->bestRepresentationForScale(scale);
        if (!representation)
            return;
        c.translateCTM(7.5, 7.5);
        c.rotateCTM(reduced * M_PI / 180);
        c.setBlendMode(platform::BlendMode::Copy);
        // The origin is now at (7.5, 7.5), so this offset puts the bitmap back where it was at
        // angle 0 and turns it about that point otherwise.
        c.drawImage(representation->bitmap, Rect(-7.5, -7.5, kPointerSize.width, kPointerSize.height));
    });
}

platform::Cursor DLIcons::cursorTextWithAngle(double angle)
{
    const double reduced = curReducedAngle(angle);
    return curMake(curTurnedName("text", reduced), kPenSize, Point{8, 5}, [=](Context& c) {
        // Half of the 23-point picture, which sets the origin that curDrawIBeam() expects. The
        // turn then happens about the centre.
        c.translateCTM(11.5, 11.5);
        c.rotateCTM(reduced * M_PI / 180);
        curDrawIBeam(c);
    });
}

platform::Cursor DLIcons::cursorDuplicate()
{
    // The plus reaches x 25, beyond the 21 points of the add cursor, so the picture is made 27
    // wide. The extra width is on the right, which leaves the arrow and its hot spot in place.
    return curMake(QStringLiteral("duplicate"), Size{kAddSize.width + 6, kAddSize.height}, kArrowHotSpot,
                   [](Context& c) {
                       curDrawArrow(c);
                       curDrawArrowOutline(c);
                       c.setFillColor(Color::whiteColor());
                       c.fillPath(curRects({Rect(15, 5, 10, 4), Rect(18, 2, 4, 10)}));
                       c.setFillColor(Color::blackColor());
                       // Each black bar is one point inside its white one, for example x 16 to 24
                       // within 15 to 25, and both pluses are centred on (20, 7).
                       c.fillPath(curRects({Rect(16, 6, 8, 2), Rect(19, 3, 2, 8)}));
                   });
}

// Paints into the caller's current context and makes no cursor. The shapes are those of the plus
// in cursorPenAdd(), moved 12 points left and 21 up, so the target must be at least 30 points high
// to show them whole.
void DLIcons::drawCursorPlus()
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    curWithShadow(*context, cursorPenShadow(), [&] {
        context->setFillColor(Color::whiteColor());
        context->fillPath(curRects({Rect(2, 25, 7, 3), Rect(4, 23, 3, 7)}));
    });
    context->setFillColor(Color::blackColor());
    context->fillPath(curRects({Rect(3, 26, 5, 1), Rect(5, 24, 1, 5)}));
    context->restoreGState();
}
