/*
 * Draws small pictures of phones, tablets, Macs, Wi-Fi signs and connection states into the
 * current context, and offers each finished picture as an image. The front views are data: a
 * constant row of rectangles and points plus two colour codes runs through one routine that paints
 * from the frame inwards and ends with a sheen. The other pictures are drawn step by step from
 * small shape helpers. Colours come from a palette built once and shared by everything here. Image
 * getters wrap a drawing in a closure that owns its arguments; those without arguments keep their
 * image in a static slot.
 */
#include "artwork/DLFlickstageIcons.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLArtworkShapes.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The class's colours, made together in their table order the first time
// any of them is asked for, and kept for the process.
struct FlickstageColors {
// The colour list macro is expanded twice, here into fields and further down into the public
// accessors, so the two cannot drift apart. The values are the exception: a name added to the list
// also needs a line in flickstageColors(), or its field stays a default-made Color.
#define DL_FLICKSTAGE_COLOR_SLOT(name) Color name;
    DL_FLICKSTAGE_COLORS(DL_FLICKSTAGE_COLOR_SLOT)
#undef DL_FLICKSTAGE_COLOR_SLOT
};

// The function-local static is filled by a lambda that runs once, on the first call, and C++
// guards that first run against concurrent callers. The references handed out point into this
// object, so they stay usable for as long as the process runs normally.
const FlickstageColors& flickstageColors()
{
    static const FlickstageColors colors = [] {
        FlickstageColors made;
        made.whiteDeviceColor = Color::colorWithRed(0.95, 0.95, 0.95, 1);
        made.blackDeviceColor = Color::colorWithRed(0, 0, 0, 1);
        made.silverDeviceColor = Color::colorWithRed(0.837, 0.844, 0.844, 1);
        made.goldDeviceColor = Color::colorWithRed(1, 0.758, 0.11, 1);
        made.blueDeviceColor = Color::colorWithRed(0, 0.638, 1, 1);
        made.greenDeviceColor = Color::colorWithRed(0.41, 0.978, 0, 1);
        made.yellowDeviceColor = Color::colorWithRed(1, 0.916, 0.183, 1);
        made.redDeviceColor = Color::colorWithRed(1, 0.602, 0.624, 1);
        made.darkSilverDeviceColor = Color::colorWithRed(0.533, 0.541, 0.552, 1);
        made.disconnectedColor = Color::colorWithRed(0.753, 0.753, 0.753, 1);
        // Derived colours read their base from `made`, so the base must be assigned first. When
        // the blend gives no result, the base colour itself is used.
        made.disconnectedColorHi = made.disconnectedColor.shadowWithLevel(0.5).value_or(made.disconnectedColor);
        made.connectedColor = Color::colorWithRed(0, 0.767, 0.196, 1);
        made.connectedColorHi = made.connectedColor.shadowWithLevel(0.3).value_or(made.connectedColor);
        made.outlineOnlineColor = Color::colorWithRed(0.536, 0.707, 0.94, 1);
        made.hostOfflineColor = Color::colorWithRed(0.737, 0.737, 0.737, 1);
        made.deviceConnectedColor = Color::colorWithRed(0.492, 0.802, 0.377, 1);
        made.displayColorOff = Color::colorWithRed(0.233, 0.233, 0.233, 1);
        return made;
    }();
    return colors;
}

// The same components as the palette's blackDeviceColor, but made on the spot. It is the face of
// black-fronted devices and the answer to an unknown colour code.
Color flickLocalBlack()
{
    return Color::colorWithRed(0, 0, 0, 1);
}

Color flickGrey(double level)
{
    return Color::colorWithRed(level, level, level, 1);
}


// Balanced save and restore of the current context's graphics state.
class FlickstageStateScope {
public:
    // The destructor does the restoring, so early returns and nested blocks unwind in the right
    // order. The scope holds only a reference, so the context must outlive it, and copying is
    // ruled out because a copy would restore a second time.
    explicit FlickstageStateScope(Context& context) : m_context(context) { m_context.saveGState(); }
    ~FlickstageStateScope() { m_context.restoreGState(); }
    FlickstageStateScope(const FlickstageStateScope&) = delete;
    FlickstageStateScope& operator=(const FlickstageStateScope&) = delete;

private:
    Context& m_context;
};

// Leaves its fill colour set in the context. Callers rely on an enclosing state scope to drop it
// again.
void flickFill(Context& context, const BezierPath& path, const Color& color)
{
    context.setFillColor(color);
    context.fillPath(path);
}

// Leaves the stroke colour and line width behind as well, so a later stroke should set its own
// instead of counting on a default.
void flickStroke(Context& context, const BezierPath& path, const Color& color, double width)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.strokePath(path);
}

// The faint sheen over a face's upper-left half: the gradient of the body
// code at 45°, at a fifth of full strength.
Gradient deviceGlossGradient(double bodyColorCode)
{
    // Both starting colours are fully transparent and differ only in the hidden components: white
    // for body code 0, black for every other code. The far end is opaque white in either case.
    const Color clear = bodyColorCode == 0 ? Color::colorWithRed(1, 1, 1, 0) : Color::colorWithRed(0, 0, 0, 0);
    return Gradient(clear, Color::whiteColor());
}

void drawDeviceGloss(Context& context, const BezierPath& shape, const Gradient& gradient)
{
    FlickstageStateScope state(context);
    // The alpha is set before the layer begins, so it fades the finished layer as a whole: the
    // gradient's opaque white end arrives at 0.2. At 45° the clear end lies at the lower left and
    // the white end at the upper right.
    context.setAlpha(0.2);
    context.beginTransparencyLayer();
    DLFillWithGradient(shape, gradient, 45);
    context.endTransparencyLayer();
}

// The gloss triangle: up the body's left edge from `start`, across to the
// top edge at `topRight`, back along the top to `topLeft` and round the
// body's top-left corner down to `cornerEnd`.
BezierPath deviceGlossShape(Point start, Point topRight, Point topLeft, Point cornerEnd)
{
    // The square corner that the curve rounds off: the left edge's x with the top edge's y. For
    // topLeft (5, 36) and cornerEnd (4, 35) it is (4, 36).
    const Point corner{cornerEnd.x, topLeft.y};
    BezierPath path;
    path.moveToPoint(start);
    path.lineToPoint(topRight);
    path.lineToPoint(topLeft);
    // The usual factor by which one cubic curve approximates a quarter circle. With the points
    // above the control points become (4.4477, 36) and (4, 35.5523), each a little over halfway
    // from its end of the arc to the corner.
    constexpr double k = 0.5523;
    path.curveToPoint(cornerEnd, {topLeft.x + (corner.x - topLeft.x) * k, topLeft.y},
                      {cornerEnd.x, cornerEnd.y + (corner.y - cornerEnd.y) * k});
    path.closePath();
    return path;
}

// A Mac screen's sheen: from the lid's lower-left corner across to its right
// edge near the top, bending onto the top edge, along it, and round the
// top-left corner.
BezierPath macScreenGloss(Point start, Point rightEdge, Point topRight, Point topLeft, Point leftEnd)
{
    BezierPath path;
    path.moveToPoint(start);
    path.lineToPoint(rightEdge);
    // The fixed nudges of 0.3, 0.2 and 0.5 suit a corner of about a point and a half; they do not
    // scale with the shape. From (55.51, 36.32) to (54, 37) the control points are (55.21, 36.8)
    // and (54.5, 37).
    path.curveToPoint(topRight, {rightEdge.x - 0.3, topRight.y - 0.2}, {topRight.x + 0.5, topRight.y});
    path.lineToPoint(topLeft);
    // The first control point is measured from the corner's side, hence 0.45 where the second has
    // 0.55. For topLeft (8, 37) and leftEnd (6, 35) they are (6.9, 37) and (6, 36.1), each 1.1
    // away from its own end.
    path.curveToPoint(leftEnd, {leftEnd.x + (topLeft.x - leftEnd.x) * 0.45, topLeft.y},
                      {leftEnd.x, leftEnd.y + (topLeft.y - leftEnd.y) * 0.55});
    path.closePath();
    return path;
}

// Colours and locations pair up by position, so both lists need the same length. The middle stop
// sits at 0.73 and not at 0.665, the midpoint of 0.33 and 1, which stretches the dark part.
Gradient darkHomeButtonGradient()
{
    const Color black = Color::colorWithRed(0, 0, 0, 1);
    const Color grey = flickGrey(0.521);
    return Gradient({black, DLHalfwayColor(black, grey), grey}, {0.33, 0.73, 1});
}

Gradient lightHomeButtonGradient()
{
    return Gradient(Color::lightGrayColor(), DLFlickstageIcons::whiteDeviceColor());
}

// The two ring styles fill the button with the face colour and outline it in a colour that depends
// on the body code. CodedGradient picks the light or the dark gradient by that code, while the
// last two ignore it.
enum class DeviceHomeButton { PhoneRing, TabletRing, CodedGradient, DarkGradient, LightGradient };

// One row of front-view data, filled by position, so reordering the fields means reordering every
// row below. Rectangles are origin and size with y up. `phone` only selects the corner radii, and
// the ring's look comes from `homeStyle`. `blackFace` overrides the body colour. `gloss` holds the
// arguments of deviceGlossShape in order: start, top right, top left, corner end.
struct DeviceFrontView {
    bool phone;
    Rect frame;
    Rect body;
    bool blackFace;
    Rect screen;
    std::optional<Rect> camera;
    DeviceHomeButton homeStyle;
    Rect home;
    std::optional<double> speakerY;
    std::array<Point, 4> gloss;
};

// Frame, body and screen, then the camera dot, home button and speaker,
// which do not overlap, and the sheen last.
void drawDeviceFrontView(const DeviceFrontView& view, const Color& frameColor, const Color& bodyColor, double bodyColorCode,
                   const Gradient& gloss)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    const auto& palette = flickstageColors();
    // In every row the body is the frame inset by one point, so its radius is one smaller too;
    // that keeps the visible rim even around the corners.
    const double frameRadius = view.phone ? 3 : 2;
    const double bodyRadius = view.phone ? 2 : 1;
    flickFill(*context, BezierPath::bezierPathWithRoundedRect(view.frame, frameRadius, frameRadius), frameColor);
    const Color face = view.blackFace ? flickLocalBlack() : bodyColor;
    flickFill(*context, BezierPath::bezierPathWithRoundedRect(view.body, bodyRadius, bodyRadius), face);
    flickFill(*context, BezierPath::bezierPathWithRect(view.screen), palette.displayColorOff);
    if (view.camera)
        flickFill(*context, BezierPath::bezierPathWithOvalInRect(*view.camera), flickGrey(0.521));

    const BezierPath home = BezierPath::bezierPathWithOvalInRect(view.home);
    switch (view.homeStyle) {
    case DeviceHomeButton::PhoneRing:
    case DeviceHomeButton::TabletRing: {
        const bool phone = view.homeStyle == DeviceHomeButton::PhoneRing;
        // Code 0 uses this plain grey as it is and code 8 uses the white device colour. Any other
        // code gets a darkened grey on a phone and the frame colour on a tablet, so a tablet with
        // body code 3 and frame code 3 has a gold ring.
        const Color plain = flickGrey(phone ? 0.783 : 0.521);
        Color ring = phone ? plain.shadowWithLevel(0.3).value_or(plain) : frameColor;
        if (bodyColorCode == 0)
            ring = plain;
        else if (bodyColorCode == 8)
            ring = palette.whiteDeviceColor;
        flickFill(*context, home, face);
        flickStroke(*context, home, ring, 0.25);
        break;
    }
    case DeviceHomeButton::CodedGradient:
        // At -90 the first colour of the gradient is at the top, so the dark button runs from
        // black above to grey below. LightGradient is drawn at 90 instead, which turns the same
        // light gradient upside down.
        DLFillWithGradient(home, bodyColorCode == 0 ? lightHomeButtonGradient() : darkHomeButtonGradient(), -90);
        break;
    case DeviceHomeButton::DarkGradient:
        DLFillWithGradient(home, darkHomeButtonGradient(), -90);
        break;
    case DeviceHomeButton::LightGradient:
        DLFillWithGradient(home, lightHomeButtonGradient(), 90);
        break;
    }
    // The x range is fixed and suits only the 23-point-wide phone pictures: 9 to 14 centres on
    // 11.5, the middle of each phone frame below. A wider picture with a speaker would need its
    // own range.
    if (view.speakerY)
        flickStroke(*context, DLLinePath({9, *view.speakerY}, {14, *view.speakerY}), palette.displayColorOff, 0.5);

    // Has to come last, because the sheen is meant to lie over the screen and the fitted parts,
    // not under them.
    drawDeviceGloss(*context, deviceGlossShape(view.gloss[0], view.gloss[1], view.gloss[2], view.gloss[3]), gloss);
}

// The frame code only chooses a colour. The body code is also passed on as a number, because it
// decides the home button's look and the sheen's clear end.
void drawCodedFrontView(const DeviceFrontView& view, double frameColorCode, double bodyColorCode)
{
    drawDeviceFrontView(view, DLFlickstageIcons::frameColorForCode(frameColorCode),
                  DLFlickstageIcons::bodyColorForCode(bodyColorCode), bodyColorCode, deviceGlossGradient(bodyColorCode));
}

// Marks an absent part in the rows. The same constant fits the camera and the speaker slot, as it
// converts to either kind of optional.
constexpr std::nullopt_t kNoPart = std::nullopt;

// The sheen's points follow the body rectangle and must move with it. Here the body spans x 3 to
// 20 and y 2 to 37, so the sheen starts on x 3, runs along y 37 and ends its corner at (3, 35.5).
const DeviceFrontView kIPhone6Plus{true,  Rect(2, 1, 19, 37), Rect(3, 2, 17, 35), false, Rect(4, 7, 15, 25), kNoPart,
                             DeviceHomeButton::PhoneRing, Rect(10, 3, 3, 3), 34.25,
                             {Point{3, 7}, Point{18, 37}, Point{4.5, 37}, Point{3, 35.5}}};
const DeviceFrontView kIPhone6{true,  Rect(3, 4, 17, 33), Rect(4, 5, 15, 31), false, Rect(5, 10, 13, 21), kNoPart,
                         DeviceHomeButton::PhoneRing, Rect(10, 6, 3, 3), 33.5,
                         {Point{4, 8}, Point{17, 36}, Point{5, 36}, Point{4, 35}}};
const DeviceFrontView kIPhone5S{true,  Rect(4, 5, 15, 29), Rect(5, 6, 13, 27), false, Rect(6, 11, 11, 17), kNoPart,
                          DeviceHomeButton::PhoneRing, Rect(10, 7, 3, 3), 30.5,
                          {Point{5, 8}, Point{16, 33}, Point{6, 33}, Point{5, 32}}};
// Shares its outline with the row above and differs in the button: a 2-point gradient disc instead
// of a 3-point ring, both centred on (11.5, 8.5).
const DeviceFrontView kIPhone5{true,  Rect(4, 5, 15, 29), Rect(5, 6, 13, 27), false, Rect(6, 11, 11, 17), kNoPart,
                         DeviceHomeButton::CodedGradient, Rect(10.5, 7.5, 2, 2), 30.5,
                         {Point{5, 8}, Point{16, 33}, Point{6, 33}, Point{5, 32}}};
const DeviceFrontView kIPhone4{true,  Rect(4, 6, 15, 28), Rect(5, 7, 13, 26), false, Rect(6, 11, 11, 18), kNoPart,
                         DeviceHomeButton::CodedGradient, Rect(10.5, 8, 2, 2), 30.5,
                         {Point{5, 9}, Point{16, 33}, Point{6, 33}, Point{5, 32}}};
// With a black face the body code no longer shows in the face, and the dark gradient button
// ignores it as well. It still selects the sheen's clear colour.
const DeviceFrontView kIPad{false, Rect(2, 1, 30, 37), Rect(3, 2, 28, 35), true, Rect(6, 5, 22, 29), kNoPart,
                      DeviceHomeButton::DarkGradient, Rect(16, 2.5, 2, 2), kNoPart,
                      {Point{3, 6}, Point{26, 37}, Point{4, 37}, Point{3, 36}}};
// Camera and home button share the frame's centre line: 16 + 0.5, 15.5 + 1 and 2 + 14.5 all give
// 16.5.
const DeviceFrontView kIPad234{false, Rect(2, 1, 29, 37), Rect(3, 2, 27, 35), true, Rect(6, 5, 21, 29), Rect(16, 35, 1, 1),
                         DeviceHomeButton::DarkGradient, Rect(15.5, 2.5, 2, 2), kNoPart,
                         {Point{3, 6}, Point{24, 37}, Point{4, 37}, Point{3, 36}}};
const DeviceFrontView kIPadAir{false, Rect(1, 1, 27, 37), Rect(2, 2, 25, 35), false, Rect(3, 5, 23, 29), Rect(14, 35, 1, 1),
                         DeviceHomeButton::DarkGradient, Rect(13.5, 2.5, 2, 2), kNoPart,
                         {Point{2, 6}, Point{23, 37}, Point{3, 37}, Point{2, 36}}};
// Same geometry as the row above; only the button style differs, which makes the ring follow the
// colour codes.
const DeviceFrontView kIPadAir2{false, Rect(1, 1, 27, 37), Rect(2, 2, 25, 35), false, Rect(3, 5, 23, 29), Rect(14, 35, 1, 1),
                          DeviceHomeButton::TabletRing, Rect(13.5, 2.5, 2, 2), kNoPart,
                          {Point{2, 6}, Point{23, 37}, Point{3, 37}, Point{2, 36}}};
const DeviceFrontView kIPadMini{false, Rect(2, 5, 22, 31), Rect(3, 6, 20, 29), false, Rect(4, 9, 18, 23),
                          Rect(12.5, 33, 1, 1), DeviceHomeButton::DarkGradient, Rect(12, 6.5, 2, 2), kNoPart,
                          {Point{3, 10}, Point{19, 35}, Point{4, 35}, Point{3, 34}}};
const DeviceFrontView kIPadMini3{false, Rect(2, 5, 22, 31), Rect(3, 6, 20, 29), false, Rect(4, 9, 18, 23),
                           Rect(12.5, 33, 1, 1), DeviceHomeButton::TabletRing, Rect(12, 6.5, 2, 2), kNoPart,
                           {Point{3, 10}, Point{19, 35}, Point{4, 35}, Point{3, 34}}};
// The geometry of kIPad, but with the body colour on its face and a light button.
const DeviceFrontView kIPadWhite{false, Rect(2, 1, 30, 37), Rect(3, 2, 28, 35), false, Rect(6, 5, 22, 29), kNoPart,
                           DeviceHomeButton::LightGradient, Rect(16, 2.5, 2, 2), kNoPart,
                           {Point{3, 6}, Point{26, 37}, Point{4, 37}, Point{3, 36}}};
// Its home button sits half a point right of the coded iPad 2 to 4's.
const DeviceFrontView kIPad234White{false, Rect(2, 1, 29, 37), Rect(3, 2, 27, 35), false, Rect(6, 5, 21, 29),
                              Rect(16, 35, 1, 1), DeviceHomeButton::LightGradient, Rect(16, 2.5, 2, 2), kNoPart,
                              {Point{3, 6}, Point{24, 37}, Point{4, 37}, Point{3, 36}}};

// Passes the colours that frame code 0 and body code 0 would give, together with code 0 itself, so
// the sheen matches a white body. The light look of the button comes from the row.
void drawWhiteFrontView(const DeviceFrontView& view)
{
    const auto& palette = flickstageColors();
    drawDeviceFrontView(view, palette.darkSilverDeviceColor, palette.whiteDeviceColor, 0, deviceGlossGradient(0));
}

// A Wi-Fi sign cut to the wedge that opens upwards from (19, 10.5): three
// arcs and the top of the dot.
void drawWifiSign(const Color& color)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    context->beginTransparencyLayer();
    // The clip must be in place before anything is painted, since it is what turns full circles
    // into arcs. Its sides rise 17 points over 17, so the wedge opens at a right angle. Its top at
    // 27.5 stays clear of the largest ring, which ends at 25.
    context->clipToPath(DLClosedPolygon({{19, 10.5}, {2, 27.5}, {36, 27.5}}));
    // The circles share the centre (19, 10) and have radii 14, 10 and 6. Stroked 2 wide they cover
    // 13 to 15, 9 to 11 and 5 to 7, which leaves equal gaps of 2.
    for (const Rect& circle : {Rect(5, -4, 28, 28), Rect(9, 0, 20, 20), Rect(13, 4, 12, 12)})
        flickStroke(*context, BezierPath::bezierPathWithOvalInRect(circle), color, 2);
    flickFill(*context, BezierPath::bezierPathWithOvalInRect(Rect(16.5, 8.5, 5, 5)), color);
    context->endTransparencyLayer();
}

// Outline pieces of the pictures shown when no device is connected.
struct NoDevicePictureInk {
    // `base` serves the outlines and solid parts, `screen` the display panes, and `nearWhite` the
    // cases.
    Color base;
    Color screen;
    Color nearWhite;
};

// Only the first two inks follow the given colour; the case colour is fixed. If the base cannot be
// lightened, the screens take the base colour itself.
NoDevicePictureInk noDevicePictureInk(const Color& base)
{
    return {base, base.highlightWithLevel(0.683).value_or(base), Color::colorWithRed(0.994, 0.994, 0.994, 1)};
}

// The outline goes on after the fill and straddles the path, half a point to each side. That is
// why callers place edges on half points: an edge at 35.5 covers 35 to 36.
void flickFillAndOutline(Context& context, const BezierPath& path, const Color& fill, const Color& outline)
{
    flickFill(context, path, fill);
    flickStroke(context, path, outline, 1);
}

// The inner circle runs against the outer one, so the hole stays open under the non-zero rule as
// well as the even-odd one. `inner` has to be the smaller radius.
BezierPath flickRingAbout(Point centre, double outer, double inner)
{
    BezierPath ring;
    ring.appendBezierPathWithArcWithCenter(centre, outer, 0, 360);
    ring.closePath();
    ring.appendBezierPathWithArcWithCenter(centre, inner, 360, 0, true);
    ring.closePath();
    return ring;
}

BezierPath flickDotAbout(Point centre, double radius)
{
    return BezierPath::bezierPathWithOvalInRect(Rect(centre.x - radius, centre.y - radius, radius * 2, radius * 2));
}

// A MacBook's base: a slab whose lower corners curve up to half a point
// below its top edge.
BezierPath macBookBaseSlab(double left, double right, double top, double bottom)
{
    BezierPath base;
    base.moveToPoint({left, top});
    base.lineToPoint({right, top});
    base.lineToPoint({right, top - 0.5});
    // With left 0.5, right 60.5, top 4.5 and bottom 2.5 the right side is straight down to 4, then
    // curves to (58.5, 2.5) by way of (60.5, 3.1) and (59.5, 2.5). Both callers use a slab 2
    // points high; one lower than 1.1 would put the first control point above the curve's start.
    base.curveToPoint({right - 2, bottom}, {right, bottom + 0.6}, {right - 1, bottom});
    base.lineToPoint({left + 2, bottom});
    base.curveToPoint({left, top - 0.5}, {left + 1, bottom}, {left, bottom + 0.6});
    base.closePath();
    return base;
}

// An iMac's foot and neck between x left…right, y bottom…top.
BezierPath iMacStandShape(double left, double right, double bottom, double top)
{
    // The proportions are fractions of the given box, so the stand scales with it. The neck is 48
    // % of the width where it leaves the foot and 64 % at the top. For x 23.66 to 35.85 and y 2.5
    // to 8.41 the foot is about 0.71 high and the neck starts at about y 3.68.
    const double width = right - left;
    const double foot = bottom + (top - bottom) * 0.12;
    BezierPath stand;
    stand.moveToPoint({left, bottom});
    stand.lineToPoint({right, bottom});
    stand.lineToPoint({right, foot});
    stand.lineToPoint({right - width * 0.26, foot + (top - bottom) * 0.08});
    stand.lineToPoint({right - width * 0.18, top});
    stand.lineToPoint({left + width * 0.18, top});
    stand.lineToPoint({left + width * 0.26, foot + (top - bottom) * 0.08});
    stand.lineToPoint({left, foot});
    stand.closePath();
    return stand;
}

// Takes the closure by value and moves it on. The getters capture their arguments by copy, so the
// closure holds no reference into its caller.
std::shared_ptr<Image> deviceImage(Size size, std::function<void()> draw)
{
    return DLLooksmith::imageWithDrawing(size, std::move(draw));
}

constexpr Size kFlickPhoneSize{23, 39};

} // namespace

// Generates one accessor for each name in the colour list. The first call to any of them builds
// the whole palette.
#define DL_FLICKSTAGE_DEFINE_COLOR(name)                                                                             \
    const Color& DLFlickstageIcons::name() { return flickstageColors().name; }
DL_FLICKSTAGE_COLORS(DL_FLICKSTAGE_DEFINE_COLOR)
#undef DL_FLICKSTAGE_DEFINE_COLOR

namespace {

// The colour at index `code` when the code is exactly one of 0…8, the local
// black otherwise (NaN included: it equals nothing).
Color deviceColorForCode(double code, const std::array<const Color*, 9>& byCode)
{
    // The comparison is exact, so a code such as 2.5 matches no entry and gives black. The
    // position in the array is the code, which makes the order of the pointers below significant.
    for (int i = 0; i < 9; ++i)
        if (code == double(i))
            return *byCode[size_t(i)];
    return flickLocalBlack();
}

} // namespace

// Codes 0, 2 and 8 all give the dark silver frame; it is the body colour that tells these three
// apart.
Color DLFlickstageIcons::frameColorForCode(double code)
{
    const auto& p = flickstageColors();
    return deviceColorForCode(code, {&p.darkSilverDeviceColor, &p.blackDeviceColor, &p.darkSilverDeviceColor,
                               &p.goldDeviceColor, &p.blueDeviceColor, &p.greenDeviceColor, &p.yellowDeviceColor,
                               &p.redDeviceColor, &p.darkSilverDeviceColor});
}

// Differs from the frame table only at 0, which is white, and at 2, which is silver. The drawing
// code tests for body codes 0 and 8 directly, so renumbering the entries means changing those
// tests too.
Color DLFlickstageIcons::bodyColorForCode(double code)
{
    const auto& p = flickstageColors();
    return deviceColorForCode(code, {&p.whiteDeviceColor, &p.blackDeviceColor, &p.silverDeviceColor, &p.goldDeviceColor,
                               &p.blueDeviceColor, &p.greenDeviceColor, &p.yellowDeviceColor, &p.redDeviceColor,
                               &p.darkSilverDeviceColor});
}

// Generates the public drawing for a row by pasting `Name` into the method name. The image macro
// further down calls the method by the same pasted name, so both lists must spell each entry
// alike.
#define DL_FLICKSTAGE_CODED_DRAWING(Name, view)                                                                      \
    void DLFlickstageIcons::draw##Name##WithFrameColorCode(double frameColorCode, double bodyColorCode)              \
    {                                                                                                                \
        drawCodedFrontView(view, frameColorCode, bodyColorCode);                                                     \
    }

DL_FLICKSTAGE_CODED_DRAWING(IPhone6PlusIcon, kIPhone6Plus)
DL_FLICKSTAGE_CODED_DRAWING(IPhone6Icon, kIPhone6)
DL_FLICKSTAGE_CODED_DRAWING(IPhone5SIcon, kIPhone5S)
DL_FLICKSTAGE_CODED_DRAWING(IPhone5Icon, kIPhone5)
DL_FLICKSTAGE_CODED_DRAWING(IPhone4Icon, kIPhone4)
DL_FLICKSTAGE_CODED_DRAWING(IPadIcon, kIPad)
DL_FLICKSTAGE_CODED_DRAWING(IPad234Icon, kIPad234)
DL_FLICKSTAGE_CODED_DRAWING(IPadAir, kIPadAir)
DL_FLICKSTAGE_CODED_DRAWING(IPadAir2Icon, kIPadAir2)
DL_FLICKSTAGE_CODED_DRAWING(IPadMiniIcon, kIPadMini)
DL_FLICKSTAGE_CODED_DRAWING(IPadMini3Icon, kIPadMini3)
#undef DL_FLICKSTAGE_CODED_DRAWING

void DLFlickstageIcons::drawIPadWhiteIcon()
{
    drawWhiteFrontView(kIPadWhite);
}

void DLFlickstageIcons::drawIPad234IconWhite()
{
    drawWhiteFrontView(kIPad234White);
}

void DLFlickstageIcons::drawIPhoneOutlineWithFrameColorCode(double frameColorCode)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    // The body runs counter-clockwise, the screen and the home button
    // clockwise: under the non-zero rule they stay open.
    BezierPath silhouette;
    // The body spans x 4 to 19 and y 5 to 34 with corners of radius 3. Each arc begins where the
    // line before it ends: about (16, 8) from 270° to 360° it leads from (16, 5) to (19, 8), and
    // the next edge goes on from there.
    silhouette.moveToPoint({7, 5});
    silhouette.lineToPoint({16, 5});
    silhouette.appendBezierPathWithArcWithCenter({16, 8}, 3, 270, 360);
    silhouette.lineToPoint({19, 31});
    silhouette.appendBezierPathWithArcWithCenter({16, 31}, 3, 0, 90);
    silhouette.lineToPoint({7, 34});
    silhouette.appendBezierPathWithArcWithCenter({7, 31}, 3, 90, 180);
    silhouette.lineToPoint({4, 8});
    silhouette.appendBezierPathWithArcWithCenter({7, 8}, 3, 180, 270);
    silhouette.closePath();
    silhouette.moveToPoint({6, 11});
    silhouette.lineToPoint({6, 28});
    silhouette.lineToPoint({17, 28});
    silhouette.lineToPoint({17, 11});
    silhouette.closePath();
    // The move goes to the arc's own starting point, 11.5 + 1 at angle 0, so no line is drawn from
    // the screen outline to the button.
    silhouette.moveToPoint({12.5, 7.5});
    silhouette.appendBezierPathWithArcWithCenter({11.5, 7.5}, 1, 0, 360, true);
    silhouette.closePath();
    silhouette.setWindingRule(platform::WindingRule::NonZero);
    flickFill(*context, silhouette, frameColorForCode(frameColorCode));
}

void DLFlickstageIcons::drawMacBookWithBodyColorCode(double bodyColorCode)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    const auto& palette = flickstageColors();
    // The lid's outline reaches half a point past its rectangle, down to y 5, and the base's
    // outline reaches up to 4.5 + 0.5 = 5, so the two meet without a gap.
    flickFillAndOutline(*context, DLRectRoundedAtTop(Rect(6.5, 5.5, 49, 31), 2), flickLocalBlack(), palette.blackDeviceColor);
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(8, 6, 46, 29)), palette.displayColorOff);
    flickFillAndOutline(*context, macBookBaseSlab(0.5, 60.5, 4.5, 2.5), Color::whiteColor(), palette.darkSilverDeviceColor);
    // The body code affects nothing but this sheen. Its points lie on the outer side of the lid's
    // outline, x 6 and y 37, not on the lid's path at 6.5 and 36.5.
    drawDeviceGloss(*context, macScreenGloss({6, 5}, {55.51, 36.32}, {54, 37}, {8, 37}, {6, 35}), deviceGlossGradient(bodyColorCode));
}

void DLFlickstageIcons::drawIMacWithBodyColorCode(double bodyColorCode)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    const auto& palette = flickstageColors();
    // The stand comes first because its top at 8.41 is tucked behind the lower panel, whose
    // outline and fill cover everything from y 8 up.
    flickFillAndOutline(*context, iMacStandShape(23.66, 35.85, 2.5, 8.41), Color::whiteColor(), palette.darkSilverDeviceColor);
    flickFillAndOutline(*context, DLRectRoundedAtTop(Rect(10.5, 13.5, 39, 23), 1), flickLocalBlack(), palette.blackDeviceColor);
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(12, 15, 36, 20)), palette.displayColorOff);
    // Painted after the black panel: both have an edge at y 13.5, and the silver outline has to
    // replace the black one there.
    flickFillAndOutline(*context, DLRectRoundedAtBottom(Rect(10.5, 8.5, 39, 5), 1), palette.silverDeviceColor,
                   palette.silverDeviceColor);
    drawDeviceGloss(*context, macScreenGloss({10, 13}, {49.58, 36.54}, {48.5, 37}, {11.5, 37}, {10, 35.5}),
              deviceGlossGradient(bodyColorCode));
}

void DLFlickstageIcons::drawMacProLWithFrame(const Rect& frame, qint64 resizing)
{
    // `space` must live until the last fill, because its destructor undoes the mapping from the
    // 102 × 102 design to the frame. Its context may be asked for only once canDraw() has said
    // yes.
    const DLArtworkFrame space({102, 102}, frame, resizing);
    if (!space.canDraw())
        return;
    Context& context = space.context();
    flickFill(context, BezierPath::bezierPathWithRoundedRect(Rect(20, 3, 62, 96), 9, 9),
             flickstageColors().blackDeviceColor);

    const Color black = Color::colorWithRed(0, 0, 0, 1);
    const Color light = flickGrey(0.627), dim = flickGrey(0.258), bright = flickGrey(0.729), deep = flickGrey(0.076);
    // Nine colours against nine locations, matched by position; a stop added to one list needs its
    // partner in the other. Drawn at 0°, the stops run from left to right, so the bright bands
    // crowd into the right third.
    const Gradient metal({black, DLHalfwayColor(black, light), light, DLHalfwayColor(light, dim), dim, DLHalfwayColor(dim, bright), bright,
                          DLHalfwayColor(bright, deep), deep},
                         {0, 0.66, 0.70, 0.74, 0.76, 0.80, 0.83, 0.88, 1});
    // Leaves a 2-point dark margin of the case at the left, right and top: 22 to 80 within 20 to
    // 82, and 97 under 99. Its lower edge at y 14 is where the lip below takes over.
    DLFillWithGradient(DLRectRoundedAtTop(Rect(22, 14, 58, 83), 7), metal, 0);

    BezierPath lip;
    lip.moveToPoint({31, 5});
    lip.lineToPoint({73, 5});
    lip.curveToPoint({80, 14}, {77.5, 5}, {80, 9.5});
    lip.lineToPoint({22, 14});
    lip.curveToPoint({31, 5}, {22, 9.5}, {24.5, 5});
    lip.closePath();
    flickFill(context, lip, flickGrey(0.248));

    context.setFillColor(Color::blackColor());
    // The order of the list does not matter, as the slots share one colour and do not overlap.
    // Sorted, they are 6 apart except for the 7 between 44 and 51.
    for (const double x : {26, 75, 32, 38, 44, 51, 57, 63, 69})
        context.fillPath(BezierPath::bezierPathWithRoundedRect(Rect(x, 4, 2, 7), 1, 1));
}

// The frame equals the design rectangle, so the mapping leaves sizes and positions as they are.
void DLFlickstageIcons::drawMacProL()
{
    drawMacProLWithFrame(Rect(0, 0, 102, 102), qint64(DLResizingBehavior::AspectFit));
}

void DLFlickstageIcons::drawMacPro()
{
    // The square frame shrinks the design by 37/102, about 0.36, without distortion. Starting at x
    // -5 pushes the design's empty side margin out of the picture: the case, 20 to 82 in the
    // design, lands at about 2.25 to 24.75 and fits the 27-point image.
    DLDrawEmbedded(Rect(-5, 1, 37, 37), &DLFlickstageIcons::drawMacProLWithFrame);
}

void DLFlickstageIcons::drawMacMini()
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    const Color white = Color::whiteColor();
    const Color edge = Color::colorWithRed(0.707, 0.697, 0.697, 1);
    const Color mid = flickGrey(0.564), dark = flickGrey(0.289);
    // Nine colours and nine locations again, paired by position and run from left to right; the
    // white stop at 0.11 puts the highlight close to the left end.
    const Gradient side({Color::colorWithRed(0.428, 0.419, 0.419, 1), Color::colorWithRed(0.727, 0.701, 0.701, 1),
                         white, DLHalfwayColor(white, mid), mid, DLHalfwayColor(mid, edge), edge, DLHalfwayColor(edge, dark), dark},
                        {0, 0.06, 0.11, 0.32, 0.67, 0.85, 0.91, 0.97, 1});
    DLFillWithGradient(BezierPath::bezierPathWithRect(Rect(2, 2, 35, 7)), side, 0);
    flickFill(*context, BezierPath::bezierPathWithOvalInRect(Rect(32, 7, 1, 1)), Color::blackColor());
    // A strip one point high directly under the body, which starts at y 2, and 2 points shorter at
    // either end.
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(4, 1, 31, 1)), flickstageColors().darkSilverDeviceColor);
}

void DLFlickstageIcons::drawWifiIconConnected()
{
    drawWifiSign(flickstageColors().connectedColor);
}

void DLFlickstageIcons::drawWifiIconDisconnected()
{
    drawWifiSign(flickstageColors().disconnectedColor);
}

void DLFlickstageIcons::drawConnectedIconWithActive(bool active)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    const auto& palette = flickstageColors();
    const Color stateColor = active ? palette.connectedColor : palette.disconnectedColor;
    const Color base = Color::colorWithRed(0.736, 0.768, 0.793, 1);
    const Gradient phoneGradient(base.highlightWithLevel(0.5).value_or(base), base.shadowWithLevel(0.1).value_or(base));
    const Gradient screenGradient(palette.displayColorOff.highlightWithLevel(0.3).value_or(palette.displayColorOff),
                                  palette.displayColorOff);
    const platform::Shadow drop(Color::colorWithRed(0, 0, 0, 0.69), {0, -1}, 2);
    const platform::Shadow inner(Color::colorWithRed(1, 1, 1, 0.3), {0, -1}, 1);
    const platform::Shadow glow(Color::colorWithRed(0, 0, 0, 0.61), {0, -1}, 3);

    const BezierPath phone = BezierPath::bezierPathWithRoundedRect(Rect(14, 3, 16, 26), 2, 2);
    {
        // The inner block confines the drop shadow to the phone's body; without it the screen and
        // button below would cast that shadow as well.
        FlickstageStateScope shadowed(*context);
        DLSetArtworkShadow(*context, drop);
        context->beginTransparencyLayer();
        DLFillWithGradient(phone, phoneGradient, -90);
        context->endTransparencyLayer();
        DLDrawInnerShadow(phone, inner);
    }
    DLFillWithGradient(BezierPath::bezierPathWithRect(Rect(15, 7, 14, 18)), screenGradient, -90);
    flickFill(*context, BezierPath::bezierPathWithOvalInRect(Rect(21, 4, 2, 2)), flickGrey(0.353));

    FlickstageStateScope signal(*context);
    context->beginTransparencyLayer();
    // Cuts the signal to the side facing the phone: the tip (2.5, 16) is the common centre of dot
    // and rings, and the far side is the phone's left edge at x 14. Of the dot only a wedge on the
    // right remains.
    context->clipToPath(DLClosedPolygon({{14, 27}, {14, 4}, {2.5, 16}}));
    flickFill(*context, BezierPath::bezierPathWithOvalInRect(Rect(1, 14.5, 3, 3)), stateColor);
    // The rings have radii 3.5, 6 and 8.5, even steps of 2.5, and the outermost ends at x 11.5,
    // short of the phone. Each is stroked on its own with the glow set, so each casts its own. The
    // dot is filled before the glow is set and has none.
    for (const Rect& circle : {Rect(-1, 12.5, 7, 7), Rect(-3.5, 10, 12, 12), Rect(-6, 7.5, 17, 17)}) {
        FlickstageStateScope glowing(*context);
        DLSetArtworkShadow(*context, glow);
        flickStroke(*context, BezierPath::bezierPathWithOvalInRect(circle), stateColor, 1);
    }
    context->endTransparencyLayer();
}

void DLFlickstageIcons::drawNoDeviceAlertWithDeviceBaseColor(const Color& deviceBaseColor)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    const NoDevicePictureInk ink = noDevicePictureInk(deviceBaseColor);
    // The tablet.
    flickFillAndOutline(*context, BezierPath::bezierPathWithRoundedRect(Rect(35.5, 5.5, 35, 49), 2, 2), ink.nearWhite,
                   ink.base);
    // The ring and the dot opposite lie on the tablet's centre line, x 53, each 2.88 points in
    // from its end: 8.38 - 5.5 and 54.5 - 51.62.
    flickFill(*context, flickRingAbout({53, 8.38}, 1.45, 0.83), ink.base);
    flickFill(*context, flickDotAbout({53, 51.62}, 0.73), ink.base);
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(37, 11, 32, 38)), ink.screen);
    // The phone in front of it.
    flickFillAndOutline(*context, BezierPath::bezierPathWithRoundedRect(Rect(66.5, 4.5, 17, 34), 2, 2), ink.nearWhite,
                   ink.base);
    // The phone starts at x 66.5 and the tablet ends at 70.5, so its near-white case hides a strip
    // of the tablet. That holds only while the phone is painted second.
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(68, 9, 14, 25)), ink.screen);
    flickStroke(*context, BezierPath::bezierPathWithOvalInRect(Rect(73.5, 5.5, 3, 3)), ink.base, 0.5);
    flickStroke(*context, DLLinePath({73, 36}, {77, 36}), ink.base, 1);
}

void DLFlickstageIcons::drawNoDeviceAlert2WithDeviceBaseColor(const Color& deviceBaseColor)
{
    Context* context = Context::current();
    if (!context)
        return;
    FlickstageStateScope state(*context);
    const NoDevicePictureInk ink = noDevicePictureInk(deviceBaseColor);
    // The iMac.
    flickFillAndOutline(*context, iMacStandShape(50.5, 75.5, 4.5, 16.5), ink.nearWhite, ink.base);
    flickFillAndOutline(*context, DLRectRoundedAtTop(Rect(23.5, 25.5, 80, 48), 1), ink.base, ink.base);
    // The devices are painted from back to front: iMac, tablet, MacBook, phone. Each case is
    // opaque where it overlaps an earlier one, so moving a block changes what is hidden.
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(26, 28, 75, 43)), ink.screen);
    flickFillAndOutline(*context, DLRectRoundedAtBottom(Rect(23.5, 16.5, 80, 9), 1), ink.nearWhite, ink.base);
    // The tablet.
    flickFillAndOutline(*context, BezierPath::bezierPathWithRoundedRect(Rect(84.5, 4.5, 24, 34), 2, 2), ink.nearWhite,
                   ink.base);
    flickFill(*context, flickRingAbout({96.5, 6.5}, 1, 0.57), ink.base);
    flickFill(*context, flickDotAbout({96.5, 36.5}, 0.5), ink.base);
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(86, 8, 21, 27)), ink.screen);
    // The MacBook.
    flickFillAndOutline(*context, DLRectRoundedAtTop(Rect(9.5, 6.5, 49, 31), 2), ink.base, ink.base);
    // The MacBook repeats the measurements of drawMacBookWithBodyColorCode, moved by 3 to the
    // right and 1 up, but in the picture's inks. A change to one shape does not carry over to the
    // other.
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(11, 7, 46, 29)), ink.screen);
    flickFillAndOutline(*context, macBookBaseSlab(3.5, 63.5, 5.5, 3.5), ink.nearWhite, ink.base);
    // The phone.
    flickFillAndOutline(*context, BezierPath::bezierPathWithRoundedRect(Rect(104.5, 3.5, 12, 24), 2, 2), ink.nearWhite,
                   ink.base);
    flickFill(*context, BezierPath::bezierPathWithRect(Rect(106, 7, 9, 17)), ink.screen);
    flickStroke(*context, BezierPath::bezierPathWithOvalInRect(Rect(109.5, 4.5, 2, 2)), ink.base, 0.5);
    flickStroke(*context, DLLinePath({109, 25.5}, {112, 25.5}), ink.base, 1);
}

// ---- image getters

#define DL_FLICKSTAGE_CODED_IMAGE(Name, size)                                                                        \
    std::shared_ptr<Image> DLFlickstageIcons::imageOf##Name##WithFrameColorCode(double frameColorCode,               \
                                                                                double bodyColorCode)                \
    {                                                                                                                \
        return deviceImage(size, [frameColorCode, bodyColorCode] {                                                   \
            draw##Name##WithFrameColorCode(frameColorCode, bodyColorCode);                                           \
        });                                                                                                          \
    }

// Every call wraps the drawing afresh, as the result depends on the codes. Sizes written with
// braces need the extra parentheses, because the preprocessor would otherwise split the argument
// at the comma. A size has to contain the row's frame: the iPad's ends at x 32 and its image is 34
// wide.
DL_FLICKSTAGE_CODED_IMAGE(IPhone6PlusIcon, kFlickPhoneSize)
DL_FLICKSTAGE_CODED_IMAGE(IPhone6Icon, kFlickPhoneSize)
DL_FLICKSTAGE_CODED_IMAGE(IPhone5SIcon, kFlickPhoneSize)
DL_FLICKSTAGE_CODED_IMAGE(IPhone5Icon, kFlickPhoneSize)
DL_FLICKSTAGE_CODED_IMAGE(IPhone4Icon, kFlickPhoneSize)
DL_FLICKSTAGE_CODED_IMAGE(IPadIcon, (Size{34, 39}))
DL_FLICKSTAGE_CODED_IMAGE(IPad234Icon, (Size{32, 39}))
DL_FLICKSTAGE_CODED_IMAGE(IPadAir, (Size{29, 39}))
DL_FLICKSTAGE_CODED_IMAGE(IPadAir2Icon, (Size{29, 39}))
DL_FLICKSTAGE_CODED_IMAGE(IPadMiniIcon, (Size{26, 39}))
DL_FLICKSTAGE_CODED_IMAGE(IPadMini3Icon, (Size{26, 39}))
#undef DL_FLICKSTAGE_CODED_IMAGE

std::shared_ptr<Image> DLFlickstageIcons::imageOfIPhoneOutlineWithFrameColorCode(double frameColorCode)
{
    return deviceImage(kFlickPhoneSize, [frameColorCode] { drawIPhoneOutlineWithFrameColorCode(frameColorCode); });
}

std::shared_ptr<Image> DLFlickstageIcons::imageOfMacBookWithBodyColorCode(double bodyColorCode)
{
    // The base's outline ends at 60.5 + 0.5 = 61, exactly the image's width, so a wider base would
    // be cut off.
    return deviceImage({61, 39}, [bodyColorCode] { drawMacBookWithBodyColorCode(bodyColorCode); });
}

std::shared_ptr<Image> DLFlickstageIcons::imageOfIMacWithBodyColorCode(double bodyColorCode)
{
    return deviceImage({61, 39}, [bodyColorCode] { drawIMacWithBodyColorCode(bodyColorCode); });
}

std::shared_ptr<Image> DLFlickstageIcons::imageOfConnectedIconWithActive(bool active)
{
    return deviceImage({32, 32}, [active] { drawConnectedIconWithActive(active); });
}

std::shared_ptr<Image> DLFlickstageIcons::imageOfNoDeviceAlertWithDeviceBaseColor(const Color& deviceBaseColor)
{
    // Captures the colour by copy although it arrives by reference, so the closure does not depend
    // on the caller's object.
    return deviceImage({120, 60}, [deviceBaseColor] { drawNoDeviceAlertWithDeviceBaseColor(deviceBaseColor); });
}

std::shared_ptr<Image> DLFlickstageIcons::imageOfNoDeviceAlert2WithDeviceBaseColor(const Color& deviceBaseColor)
{
    // The tallest part is the iMac, whose outline ends at y 74, which is why this picture is
    // higher than the other alert's 60.
    return deviceImage({120, 77}, [deviceBaseColor] { drawNoDeviceAlert2WithDeviceBaseColor(deviceBaseColor); });
}

// The static slot is separate for each generated getter, so every picture has its own. Keeping an
// image works here because these drawings take no arguments; one that depended on a colour code
// would go on showing the first code asked for.
#define DL_FLICKSTAGE_KEPT_IMAGE(Name, size)                                                                         \
    std::shared_ptr<Image> DLFlickstageIcons::imageOf##Name()                                                        \
    {                                                                                                                \
        static platform::KeptImage slot;                                                                             \
        return slot.get([] { return deviceImage(size, &DLFlickstageIcons::draw##Name); });                           \
    }

DL_FLICKSTAGE_KEPT_IMAGE(IPadWhiteIcon, (Size{34, 39}))
DL_FLICKSTAGE_KEPT_IMAGE(IPad234IconWhite, (Size{33, 39}))
DL_FLICKSTAGE_KEPT_IMAGE(MacPro, (Size{27, 39}))
DL_FLICKSTAGE_KEPT_IMAGE(MacMini, (Size{39, 11}))
DL_FLICKSTAGE_KEPT_IMAGE(WifiIconConnected, (Size{37, 39}))
DL_FLICKSTAGE_KEPT_IMAGE(WifiIconDisconnected, (Size{37, 39}))
#undef DL_FLICKSTAGE_KEPT_IMAGE
