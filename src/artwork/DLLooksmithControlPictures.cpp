// The gradient editor's linearity marker and the shadow editor's origin
// cross, the missing-symbol placeholder, the export sheet's two toolbar
// icons and the small pictures of phone controls, with their kept images.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithControlDrawing.h"
#include "artwork/DLLooksmithParts.h"
#include "foundation/ColorAdditions.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <cmath>
#include <functional>
#include <initializer_list>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

using dlcontrols::roundedCornersRect;

// Runs `draw` with the state saved and restored around it.
void pictureWithSavedState(const std::function<void(Context&)>& draw)
{
    // Without a current context the picture is skipped silently: `draw` is not called and nothing
    // is saved that would need restoring.
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setLineWidth(1);
    draw(*context);
    context->restoreGState();
}

BezierPath pictureRect(double x, double y, double w, double h)
{
    return BezierPath::bezierPathWithRect(Rect(x, y, w, h));
}

BezierPath pictureOval(double x, double y, double w, double h)
{
    return BezierPath::bezierPathWithOvalInRect(Rect(x, y, w, h));
}

BezierPath pictureRoundedRect(double x, double y, double w, double h, double radius)
{
    return BezierPath::bezierPathWithRoundedRect(Rect(x, y, w, h), radius, radius);
}

void pictureFill(Context& context, const BezierPath& path, const Color& color)
{
    context.setFillColor(color);
    context.fillPath(path);
}

void pictureStroke(Context& context, const BezierPath& path, const Color& color)
{
    context.setStrokeColor(color);
    context.strokePath(path);
}

void pictureFillAndStroke(Context& context, const BezierPath& path, const Color& fillColor, const Color& strokeColor)
{
    // The fill goes first because half of the stroke's width lies inside the path; filling
    // afterwards would paint over that half.
    pictureFill(context, path, fillColor);
    pictureStroke(context, path, strokeColor);
}

// A square of the given side centred on the origin.
BezierPath markerSquare(double side)
{
    // Being centred on the origin, the square turns in place when the caller has moved and rotated
    // the coordinate system.
    return pictureRect(-side / 2, -side / 2, side, side);
}

} // namespace

void DLLooksmith::drawLinearityStopWithFrame(const Rect& frame, const Color& stopColor, bool isHighlighted)
{
    pictureWithSavedState([&](Context& context) {
        // The marker hangs from the frame's left and top edges, not from its centre: a 22 by 22
        // frame at the origin puts it at (10, 13). The move has to come before the rotation; the
        // other way round, the offset itself would be turned by 45° and the marker would land
        // elsewhere.
        context.translateCTM(frame.minX() + 10, frame.maxY() - 9);
        context.rotateCTM(M_PI / 4);
        // Highlighted, each square grows by 2 points about the same centre.
        const double grow = isHighlighted ? 2 : 0;
        const BezierPath outer = markerSquare(9.5 + grow);
        // Only this white fill is drawn with the shadow. The outlines and the inner square come
        // after the call, so they add no shadows of their own.
        DLDrawWithShadow(exportIconShadow(), [&] { pictureFill(context, outer, Color::whiteColor()); });
        // Holds for both outlines, since the width is not changed again before the inner square is
        // stroked.
        context.setLineWidth(0.5);
        pictureStroke(context, outer, Color::darkGrayColor());
        // Both squares grow by the same amount, so the white band between them stays 2 wide: (9.5
        // - 5.5) / 2 plain, (11.5 - 7.5) / 2 highlighted.
        const BezierPath inner = markerSquare(5.5 + grow);
        pictureFillAndStroke(context, inner, stopColor, Color::lightGrayColor());
    });
}

namespace {

// The four-headed arrow about the origin: shafts 1 wide reaching 5 out,
// heads 2 long and 4 wide, tips 7 out.
BezierPath fourHeadedArrow()
{
    // One arm pointing along +x, from the inner corner below its shaft round
    // the head to the shaft's upper side; the others are it turned by 90°,
    // in counter-clockwise order.
    const Point arm[] = {{0.5, -0.5}, {5, -0.5}, {5, -2}, {7, 0}, {5, 2}, {5, 0.5}};
    BezierPath arrow;
    // Each pass adds one arm, turned by as many quarter turns as the counter says; the tip (7, 0)
    // becomes (0, 7), (-7, 0) and (0, -7). The line that joins one arm to the next draws the upper
    // side of the shaft: the first arm ends at (5, 0.5) and the second starts at (0.5, 0.5).
    for (int quarter = 0; quarter < 4; ++quarter)
        for (Point p : arm) {
            // Turns the point by 90° counter-clockwise each time round. `p` is a copy, so the
            // points in `arm` stay as they were for the next quarter.
            for (int i = 0; i < quarter; ++i)
                p = Point{-p.y, p.x};
            // True for the very first point only. Moving again at the start of a later arm would
            // break the outline into separate pieces instead of one closed arrow.
            if (arrow.isEmpty())
                arrow.moveToPoint(p);
            else
                arrow.lineToPoint(p);
        }
    // Draws the last shaft side, from (0.5, -5) back to the starting corner (0.5, -0.5).
    arrow.closePath();
    return arrow;
}

} // namespace

void DLLooksmith::drawCenterCrosssWithFrame(const Rect& frame, const Color& crossColor, bool isHighlighted)
{
    pictureWithSavedState([&](Context& context) {
        // All parts are measured from the left and top edges and share the centre (left + 11.5,
        // top - 11.5), which is the middle of a 23 by 23 frame. A frame of another size does not
        // scale the picture, it only moves it.
        const double left = frame.minX(), top = frame.maxY();
        context.setFillAndStrokeColor(crossColor);
        if (!isHighlighted) {
            // The two bars go into one path and are filled together, so the square where they
            // cross is painted once, which matters when `crossColor` is translucent.
            BezierPath plus = pictureRect(left + 7, top - 12, 9, 1);
            plus.appendBezierPath(pictureRect(left + 11, top - 16, 1, 9));
            context.fillPath(plus);
        }
        context.strokePath(pictureOval(left + 1.5, top - 21.5, 20, 20));
        if (isHighlighted) {
            // The arrow is built about the origin, so the origin is moved to the circle's centre.
            // This has to follow the circle, whose coordinates are still relative to the frame.
            context.translateCTM(left + 11.5, top - 11.5);
            const BezierPath arrow = fourHeadedArrow();
            context.fillPath(arrow);
            // The stroke adds half a point all round the filled arrow, so its shafts appear 2 wide
            // instead of 1.
            context.strokePath(arrow);
        }
    });
}

void DLLooksmith::drawIconNoSymbol()
{
    pictureWithSavedState([](Context& context) {
        const Point centre{20.5, 12.5};
        constexpr double kOuter = 9.5, kInner = 7, kHalfBar = 1.5;
        BezierPath sign = BezierPath::bezierPathWithOvalInRect(
            Rect(centre.x - kOuter, centre.y - kOuter, kOuter * 2, kOuter * 2));
        // Two segments of the inner disc either side of the bar (which runs
        // from lower left to upper right), wound clockwise against the outer
        // circle so that the nonzero rule leaves them open.
        const double half = std::acos(kHalfBar / kInner) * 180 / M_PI;
        // The two normals are opposite directions at right angles to the bar. `half` is the angle
        // from a normal to the point where the bar's edge, 1.5 from the centre, meets the inner
        // circle of radius 7: acos(1.5 / 7) is about 77.6°. The first segment's arc therefore runs
        // from about 212.6° down to 57.4°.
        for (const double normal : {135.0, -45.0}) {
            const double start = (normal + half) * M_PI / 180;
            // Starts a new subpath exactly where the arc begins, so that no line connects the
            // segment to the outer circle or to the other segment. The cosine and sine need
            // radians, while the arc below takes degrees.
            sign.moveToPoint({centre.x + kInner * std::cos(start), centre.y + kInner * std::sin(start)});
            sign.appendBezierPathWithArcWithCenter(centre, kInner, normal + half, normal - half, true);
            // The closing line is the chord between the arc's ends, and that chord is the edge of
            // the bar.
            sign.closePath();
        }
        context.setFillColor(invalidColor());
        context.fillPath(sign, platform::WindingRule::NonZero);
    });
}

void DLLooksmith::drawLooksmith()
{
    pictureWithSavedState([](Context& context) {
        const Color pageTop = Color::colorWithRed(0.453, 0.773, 0.951);
        const Color pageBottom = Color::colorWithRed(0.064, 0.493, 0.895);
        const Color foldLight = Color::colorWithRed(0.781, 0.894, 0.965);
        // The colour functions used here may return no value; the plain `foldLight` then stands
        // in, so the gradient still gets its three colours.
        const Color foldLighter = foldLight.highlightWithLevel(0.3).value_or(foldLight);
        const Color curl = Color::colorWithRed(0.261, 0.546, 0.781);
        const Color innerOutline = Color::colorWithRed(0.922, 0.922, 0.922, 0.631);
        const Color cubeFace = Color::colorWithRed(0.999, 1, 1, 0.449);
        const Color cubeEdge = Color::colorWithRed(0.87, 0.929, 0.985);
        const Gradient pageGradient(pageBottom, pageTop);
        const Gradient foldGradient({foldLight, foldLight.blendedColorWithFraction(0.5, foldLighter).value_or(foldLight),
                                     foldLighter},
                                    {0, 0.58, 1});
        const Shadow dropShadow(Color::colorWithRed(0, 0, 0, 0.36), {0, -1}, 2);
        const Shadow curlShadow(curl, {1.5, -9.5}, 1);

        // From here on coordinates are relative to a point near the middle of the page, which
        // leans 9° counter-clockwise about it. The later shapes, cube included, lean with it.
        context.translateCTM(16.5, 17);
        context.rotateCTM(9 * M_PI / 180);
        // A rectangle with its upper right corner cut out as a step, from (10.5, 8.21) to (4.5,
        // 14). The fold drawn further down fills part of that step.
        const BezierPath page =
            DLClosedPolygon({{-11.5, -13}, {10.5, -13}, {10.5, 8.21}, {4.5, 8.21}, {4.5, 14}, {-11.5, 14}});
        DLDrawWithOuterShadow(dropShadow, 1, [&] { DLFillWithGradient(page, pageGradient, 90); });
        // Runs 1.5 inside the page's left, right, top and bottom edges, and cuts across the
        // missing corner with a slanted line instead of following the step.
        pictureStroke(context, DLClosedPolygon({{4, 12.5}, {9, 7.7}, {9, -11.5}, {-10, -11.5}, {-10, 12.5}}), innerOutline);
        // The curl lies above the icon; only its shadow falls on the notch.
        const BezierPath curlShape = DLClosedPolygon({{4.2, 16.91}, {10.52, 17.39}, {5.5, 18}, {4.5, 23}});
        // Once moved and rotated, the curl's lowest corner, (4.2, 16.91), lies at a height of
        // about 34.4, beyond the picture's 32. The shadow's offset of -9.5 brings the shadow back
        // down to where it can be seen.
        DLDrawWithOuterShadow(curlShadow, 1, [&] { DLFillWithGradient(curlShape, foldGradient, -90); });
        // Has to follow the curl, since it covers the part of the curl's shadow that falls inside
        // this triangle. Its base at 8 reaches slightly below the step at 8.21, so no gap shows
        // between fold and page.
        DLFillWithGradient(DLClosedPolygon({{4.5, 8}, {10.5, 8}, {4.5, 14}}), foldGradient, -90);
        // The three faces meet at (0, -1.5) and share edges. Round joins keep the outline of one
        // face from ending in a sharp point that sticks out over its neighbours.
        context.setLineJoin(platform::LineJoinStyle::Round);
        for (const BezierPath& face : {DLClosedPolygon({{-6, -4.5}, {0, -8.5}, {0, -1.5}, {-6, 2.5}}),
                                       DLClosedPolygon({{6, -4.5}, {0, -8.5}, {0, -1.5}, {6, 2.5}}),
                                       DLClosedPolygon({{6, 2.5}, {0, -1.5}, {-6, 2.5}, {0, 6.5}})}) {
            // The faces are translucent, so the page's gradient shows through them, while the
            // edges are opaque.
            pictureFillAndStroke(context, face, cubeFace, cubeEdge);
        }
    });
}

namespace {

// One photograph: its radial sky under the photo shadow, clipped to the
// picture, then the caller's silhouette and frame.
void drawPictureSky(Context& context, const Rect& photo, const Gradient& sky, Point from, double fromRadius, Point to,
                  double toRadius)
{
    const Shadow photoShadow(Color::colorWithRed(0, 0, 0, 0.36), {0, -1}, 2);
    DLDrawWithOuterShadow(photoShadow, 1, [&] {
        // The two flags below let the gradient's end colours run on without limit beyond both
        // circles. This clip is what stops them at the edges of the photograph.
        context.clipToRect(photo);
        context.drawRadialGradient(sky, from, fromRadius, to, toRadius,
                                   platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    });
}

} // namespace

void DLLooksmith::drawImages()
{
    pictureWithSavedState([](Context& context) {
        const Gradient skyGradient({Color::colorWithRed(0.819, 0.896, 0.947), Color::colorWithRed(0.708, 0.826, 1),
                                    Color::colorWithRed(0, 0.494, 0.844)},
                                   {0, 0.42, 1});
        const Gradient sunsetGradient({Color::colorWithRed(1, 0.992, 0.691), Color::colorWithRed(0.919, 0.727, 0.418),
                                       Color::colorWithRed(0.615, 0.418, 0.318)},
                                      {0, 0.5, 1});
        const Color white = Color::whiteColor();
        const Color black = Color::colorWithRed(0, 0, 0);

        // The back photograph: a mountain ridge on its lower edge.
        context.saveGState();
        // Tilts the back photograph 15° clockwise. The save and restore around this block return
        // the untilted coordinates, which the front photograph's own move and rotation start from.
        context.translateCTM(4.82, 12.95);
        context.rotateCTM(-15 * M_PI / 180);
        const Rect back(0, 0.03, 22, 15);
        drawPictureSky(context, back, skyGradient, {12.3, 8.84}, 2.86, {9.7, 6.23}, 14.09);
        pictureStroke(context, BezierPath::bezierPathWithRect(back), white);
        pictureFill(context,
             DLClosedPolygon({{10.8, 0.03}, {13.6, 5.2}, {15.2, 3.6}, {17.9, 8.1}, {19.6, 5.4}, {21.4, 7.2},
                              {21.4, 0.03}}),
             black);
        // The ridge's base lies on the picture's lower edge, so its black has covered the inner
        // half of the white line there. This stroke puts the white back on top.
        pictureStroke(context, BezierPath::bezierPathWithRect(back), white);
        context.restoreGState();

        // The front photograph: a shore of hills and palms against the sunset.
        context.saveGState();
        context.translateCTM(1.5, 21.5);
        context.rotateCTM(15 * M_PI / 180);
        // The sky sits 0.39 lower than the frame stroked at the end. The frame's line is 1 wide,
        // so it covers both differences: the sky's top at -0.39 falls within -0.5 to 0.5, and its
        // bottom at -15.39 within -15.5 to -14.5.
        drawPictureSky(context, Rect(0, -15.39, 21, 15), sunsetGradient, {8.54, -11.65}, 1.65, {8.7, -11.59}, 12.51);
        context.saveGState();
        context.beginTransparencyLayer();
        // The hills reach from x = -1 to 23 and down to -15.4, past the picture. This cuts them at
        // x = -0.07 and 20.93 and at y = -14.75, which is under the frame's lower line.
        context.clipToRect(Rect(-0.07, -14.75, 21, 15));
        BezierPath shore;
        BezierPath hill;
        hill.moveToPoint({-1, -15.4});
        // The end point comes first, then the two control points. The curve does not reach its
        // control points: they lie at about -10.5, but the hill's top is only at about -11.8.
        hill.curveToPoint({9, -15.4}, {1, -10.5}, {6, -10.8});
        hill.closePath();
        shore.appendBezierPath(hill);
        BezierPath farHill;
        farHill.moveToPoint({12, -15.4});
        farHill.curveToPoint({23, -15.4}, {15, -11}, {20, -9.5});
        farHill.closePath();
        shore.appendBezierPath(farHill);
        // Two palms: trunk and crown.
        for (const double x : {4.0, 16.5}) {
            shore.appendBezierPath(DLClosedPolygon({{x, -12.5}, {x + 0.7, -12.5}, {x + 1.4, -6.5}, {x + 0.9, -6.5}}));
            shore.appendBezierPath(DLClosedPolygon(
                {{x + 1.1, -6.3}, {x - 1.6, -7.4}, {x + 0.4, -5.6}, {x + 1.2, -4.9}, {x + 3.6, -6.2}, {x + 1.5, -6.0}}));
        }
        // A boat far out, past the right edge of the picture.
        shore.appendBezierPath(DLClosedPolygon({{18.8, -12.2}, {22.6, -12.2}, {22.1, -12.9}, {19.3, -12.9}}));
        pictureFill(context, shore, black);
        context.endTransparencyLayer();
        context.restoreGState();
        // Stroked after the inner restore has removed the silhouette's clip, which would otherwise
        // cut away parts of the line. The rotation is still in force until the next restore.
        pictureStroke(context, pictureRect(0, -15, 21, 15), white);
        context.restoreGState();
    });
}

namespace {

// The colours of the phone-control pictures.
struct PictureColors {
    // `lightBlue` and `deepBlue` are computed from this field. Members are initialised in the
    // order of their declaration, so it has to stay ahead of them.
    Color baseBlue = Color::colorWithRed(0.52, 0.763, 1);
    Color lightBlue = baseBlue.highlightWithLevel(0.8).value_or(baseBlue);
    Color deepBlue = foundation::colorWithSaturationComponent(baseBlue, 1);
    Color panelGray = Color::colorWithRed(0.835, 0.835, 0.835);
    Color switchGreen = Color::colorWithRed(0.287, 0.834, 0.382);
};

// A picture's label: "Helvetica" of the size, centred, laid from the top of
// its fixed rectangle.
void drawPictureText(const QString& text, const Rect& textRect, double size, const Color& color)
{
    dlcontrols::drawTextFromTop(text, textRect, platform::Font::fontWithName(QStringLiteral("Helvetica"), size),
                                color, 2);
}

void drawPicturePhoneBottom(bool tabBar)
{
    pictureWithSavedState([tabBar](Context& context) {
        const PictureColors colors;
        const Color white = Color::whiteColor();
        // The body reaches up to 16.5, higher than the 15 of the design size. Only its lower
        // corners are rounded, as its upper edge is not meant to be seen.
        const BezierPath body = roundedCornersRect(Rect(1.5, 1.5, 20, 15), 2, dlcontrols::BottomCorners);
        DLDrawWithShadow(Shadow(Color::blackColor(), {0, 0}, 2), [&] { pictureFill(context, body, white); });
        pictureStroke(context, body, white);
        pictureFill(context, pictureRect(2, 7, 19, 5), colors.baseBlue);
        const BezierPath home = pictureOval(10, 3, 3, 3);
        pictureFillAndStroke(context, home, white, Color::lightGrayColor());
        // The selected dot is found by comparing with 12.5, so the value in this list and the one
        // in the comparison have to change together. From the left, the dots stand at 4.5, 8.5,
        // 12.5 and 16.5, which makes it the third.
        for (const double x : {12.5, 16.5, 4.5, 8.5}) {
            // The tab bar marks its first item as selected.
            const Color dot = tabBar && x == 12.5 ? Color::blackColor() : white;
            const BezierPath item = pictureOval(x, 8.5, 2, 2);
            // Stroking in the fill's own colour makes the dot larger: the oval is 2 across, the
            // dot 3.
            pictureFillAndStroke(context, item, dot, dot);
        }
        // Painted last, so it covers the body's white and its outline from 12 upwards. It runs to
        // 17, of which the strip from 12 to 15 lies within the design size.
        pictureFill(context, pictureRect(2, 12, 19, 5), colors.panelGray);
    });
}

} // namespace

void DLLooksmith::drawIconUIToolbar()
{
    drawPicturePhoneBottom(false);
}

void DLLooksmith::drawIconUITabBar()
{
    drawPicturePhoneBottom(true);
}

void DLLooksmith::drawIconUISearchBar()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        pictureFill(context, pictureRect(1, 1, 21, 13), colors.baseBlue);
        // The field ends at x = 22, exactly where the blue bar ends, so it seems to continue past
        // the picture. That is why only its left corners are rounded.
        pictureFill(context, roundedCornersRect(Rect(3, 3, 19, 9), 3, dlcontrols::LeftCorners), colors.lightBlue);
        BezierPath magnifier = pictureOval(5.75, 5.75, 4.5, 4.5);
        // The lens has its centre at (8, 8) and a radius of 2.25. The handle starts about 2.12
        // from that centre, within the lens's line, so the two join without a gap.
        magnifier.appendBezierPath(DLLinePath({9.5, 6.5}, {11.5, 4.5}));
        pictureStroke(context, magnifier, Color::darkGrayColor());
    });
}

void DLLooksmith::drawIconUINavigationBar()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        pictureFill(context, pictureRect(1, 1, 21, 13), colors.baseBlue);
        BezierPath chevron;
        chevron.moveToPoint({5.5, 9.5});
        chevron.lineToPoint({3.5, 7.5});
        chevron.lineToPoint({5.5, 5.5});
        context.setLineCap(platform::LineCapStyle::Round);
        context.setLineJoin(platform::LineJoinStyle::Bevel);
        pictureStroke(context, chevron, Color::whiteColor());
        drawPictureText(QStringLiteral("Nav\n"), Rect(6.5, 2, 15, 10), 7, Color::whiteColor());
    });
}

void DLLooksmith::drawIconUISwitch()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        // The radius is half the height, which makes the ends full half circles. The knob below is
        // as tall as the track and ends at the same x, 19.5, so the switch is shown turned on.
        const BezierPath track = pictureRoundedRect(3.5, 3.5, 16, 8, 4);
        pictureFillAndStroke(context, track, colors.switchGreen, colors.switchGreen);
        const BezierPath knob = pictureOval(11.5, 3.5, 8, 8);
        pictureFillAndStroke(context, knob, Color::whiteColor(), colors.switchGreen);
    });
}

void DLLooksmith::drawIconUITextField()
{
    pictureWithSavedState([](Context& context) {
        pictureStroke(context, pictureRoundedRect(2.5, 2.5, 18, 10, 3), Color::lightGrayColor());
        drawPictureText(QStringLiteral("Text\n"), Rect(3, 5, 17, 7), 7, staticTextColor());
    });
}

void DLLooksmith::drawIconUIBarButtonItem()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        pictureStroke(context, pictureRoundedRect(1.5, 2.5, 20, 10, 3), colors.deepBlue);
        drawPictureText(QStringLiteral("Item"), Rect(1.5, 4.5, 20, 8), 7, colors.deepBlue);
    });
}

void DLLooksmith::drawIconUIProgressView()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        // The two parts meet at x = 10 with straight ends; only the outer ends are rounded. The
        // blue part takes 8 of the 19 points, a progress of about 42 per cent.
        pictureFill(context, roundedCornersRect(Rect(2, 6, 8, 2), 1, dlcontrols::LeftCorners), colors.deepBlue);
        pictureFill(context, roundedCornersRect(Rect(10, 6, 11, 2), 1, dlcontrols::RightCorners), Color::lightGrayColor());
    });
}

void DLLooksmith::drawIconUIButton()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        const BezierPath button = pictureRoundedRect(2, 3.5, 19, 8, 4);
        pictureFillAndStroke(context, button, colors.lightBlue, colors.baseBlue);
    });
}

void DLLooksmith::drawIconUISlider()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        pictureFill(context, pictureRect(11, 7, 10, 1), Color::lightGrayColor());
        // Overlaps the grey part between 11 and 12 and is drawn over it. The thumb, from 8 to 15,
        // then hides the place where the colours change.
        pictureFill(context, pictureRect(2, 7, 10, 1), colors.deepBlue);
        const BezierPath thumb = pictureOval(8, 4, 7, 7);
        DLDrawWithShadow(Shadow(Color::colorWithRed(0, 0, 0, 0.21), {0, -2}, 2),
                         [&] { pictureFill(context, thumb, Color::whiteColor()); });
        // Kept out of the shadow call, so the outline casts no shadow on the thumb.
        pictureStroke(context, thumb, Color::lightGrayColor());
    });
}

void DLLooksmith::drawIconUISegmentedControl()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        pictureFill(context, roundedCornersRect(Rect(1, 3, 10, 9), 2, dlcontrols::LeftCorners), colors.deepBlue);
        // This half is inset by 0.5 because it is stroked as well as filled. With its line it
        // covers 11 to 22 across and 3 to 12 up, so it starts where the filled half ends and has
        // the same height.
        const BezierPath second = roundedCornersRect(Rect(11.5, 3.5, 10, 8), 2, dlcontrols::RightCorners);
        pictureFillAndStroke(context, second, Color::whiteColor(), colors.deepBlue);
        drawPictureText(QStringLiteral("1\n"), Rect(3, 5, 9, 7), 7, Color::whiteColor());
        drawPictureText(QStringLiteral("2\n"), Rect(12, 5, 9, 7), 7, colors.deepBlue);
    });
}

void DLLooksmith::drawIconUIStepper()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        BezierPath stepper = pictureRoundedRect(2.5, 3.5, 18, 8, 2);
        // The divider runs from 4 to 11, the inner edges of the outline's 1 wide line. The three
        // lines after it are the minus, centred on x = 7.5, and the two strokes of the plus,
        // centred on x = 15.5.
        stepper.appendBezierPath(DLLinePath({11.5, 4}, {11.5, 11}));
        stepper.appendBezierPath(DLLinePath({5, 7.5}, {10, 7.5}));
        stepper.appendBezierPath(DLLinePath({13, 7.5}, {18, 7.5}));
        stepper.appendBezierPath(DLLinePath({15.5, 5}, {15.5, 10}));
        pictureStroke(context, stepper, colors.baseBlue);
    });
}

void DLLooksmith::drawIconUIBarButtonItemBack()
{
    pictureWithSavedState([](Context& context) {
        const PictureColors colors;
        BezierPath back;
        // The outline starts at the arrow's tip and runs counter-clockwise: lower edge, right
        // side, upper edge and back. It is symmetrical about y = 7.5; the control points at 5.4
        // and 9.6, for instance, are both 2.1 away from it.
        back.moveToPoint({1.5, 7.5});
        back.curveToPoint({7, 2.5}, {3.2, 5.4}, {5, 2.5});
        back.lineToPoint({19.5, 2.5});
        // Each arc begins where the line before it ends: at 270° the circle about (19.5, 4.5) with
        // radius 2 passes through (19.5, 2.5). Moving a corner means changing the line's end and
        // the arc's centre together.
        back.appendBezierPathWithArcWithCenter({19.5, 4.5}, 2, 270, 360);
        back.lineToPoint({21.5, 10.5});
        back.appendBezierPathWithArcWithCenter({19.5, 10.5}, 2, 0, 90);
        back.lineToPoint({7, 12.5});
        back.curveToPoint({1.5, 7.5}, {5, 12.5}, {3.2, 9.6});
        back.closePath();
        pictureStroke(context, back, colors.deepBlue);
        drawPictureText(QStringLiteral("Back"), Rect(3.5, 3.5, 18, 8), 6, colors.deepBlue);
    });
}

// The parentheses round the size are needed: braces do not shield a comma from the preprocessor,
// so without them the width and height would be split into two macro arguments.
#define DL_KEPT_PICTURE(name, width, height) DL_LOOKSMITH_KEPT_IMAGE(name, (platform::Size{width, height}))

// The sizes are repeated in the table of `addControlPictures`, so a change here has to be made
// there too. The linearity marker and the origin cross have no entry, as their look depends on the
// caller's frame, colour and highlight.
DL_KEPT_PICTURE(IconNoSymbol, 40, 25)
DL_KEPT_PICTURE(Looksmith, 32, 32)
DL_KEPT_PICTURE(Images, 32, 32)
DL_KEPT_PICTURE(IconUIToolbar, 23, 15)
DL_KEPT_PICTURE(IconUISearchBar, 23, 15)
DL_KEPT_PICTURE(IconUINavigationBar, 23, 15)
DL_KEPT_PICTURE(IconUISwitch, 23, 15)
DL_KEPT_PICTURE(IconUITextField, 23, 15)
DL_KEPT_PICTURE(IconUIBarButtonItem, 23, 15)
DL_KEPT_PICTURE(IconUIProgressView, 23, 15)
DL_KEPT_PICTURE(IconUIButton, 23, 15)
DL_KEPT_PICTURE(IconUISlider, 23, 15)
DL_KEPT_PICTURE(IconUISegmentedControl, 23, 15)
DL_KEPT_PICTURE(IconUITabBar, 23, 15)
DL_KEPT_PICTURE(IconUIStepper, 23, 15)
DL_KEPT_PICTURE(IconUIBarButtonItemBack, 23, 15)

#undef DL_KEPT_PICTURE

namespace {

// A fixed picture as its image shows it: cut to its design size (the
// phone's body and the style-class curl run past it).
template <void (*Draw)(), int Width, int Height>
void drawCutToDesign()
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    // The clip stays in force inside `Draw`, whose own save and restore are nested in this one. As
    // the function and size are template arguments, each use is a plain function without
    // parameters and fits the table below like an uncut drawing.
    context->clipToRect(Rect(0, 0, Width, Height));
    Draw();
    context->restoreGState();
}

} // namespace

void dlcontrols::addControlPictures(DLLooksmithPart& part)
{
    using D = DLLooksmith;
    // Each row holds a name, a size, a note on the arguments used, and a function without
    // parameters. The first two drawings take arguments, so lambdas fix them; the note has to be
    // kept in step with the values in the lambda. Where a drawing is cut, the numbers in the
    // template arguments must match the row's size.
    const std::initializer_list<DLLooksmith::DrawingEntry> drawings = {
        {"drawLinearityStopWithFrame:stopColor:isHighlighted:", {22, 22}, "frame (0, 0, 22, 22), red, highlighted",
         [] { D::drawLinearityStopWithFrame(Rect(0, 0, 22, 22), Color::redColor(), true); }},
        {"drawCenterCrosssWithFrame:crossColor:isHighlighted:", {23, 23}, "frame (0, 0, 23, 23), grey, highlighted",
         [] { D::drawCenterCrosssWithFrame(Rect(0, 0, 23, 23), Color::grayColor(), true); }},
        {"drawIconNoSymbol", {40, 25}, "", &D::drawIconNoSymbol},
        {"drawLooksmith", {32, 32}, "", &drawCutToDesign<&D::drawLooksmith, 32, 32>},
        {"drawImages", {32, 32}, "", &drawCutToDesign<&D::drawImages, 32, 32>},
        {"drawIconUIToolbar", {23, 15}, "", &drawCutToDesign<&D::drawIconUIToolbar, 23, 15>},
        {"drawIconUISearchBar", {23, 15}, "", &D::drawIconUISearchBar},
        {"drawIconUINavigationBar", {23, 15}, "", &D::drawIconUINavigationBar},
        {"drawIconUISwitch", {23, 15}, "", &D::drawIconUISwitch},
        {"drawIconUITextField", {23, 15}, "", &D::drawIconUITextField},
        {"drawIconUIBarButtonItem", {23, 15}, "", &D::drawIconUIBarButtonItem},
        {"drawIconUIProgressView", {23, 15}, "", &D::drawIconUIProgressView},
        {"drawIconUIButton", {23, 15}, "", &D::drawIconUIButton},
        {"drawIconUISlider", {23, 15}, "", &D::drawIconUISlider},
        {"drawIconUISegmentedControl", {23, 15}, "", &D::drawIconUISegmentedControl},
        {"drawIconUITabBar", {23, 15}, "", &drawCutToDesign<&D::drawIconUITabBar, 23, 15>},
        {"drawIconUIStepper", {23, 15}, "", &D::drawIconUIStepper},
        {"drawIconUIBarButtonItemBack", {23, 15}, "", &D::drawIconUIBarButtonItemBack},
    };
    // Both lists are extended at their end, so what the part already holds stays in place. A
    // second call on the same part would add all the rows again.
    part.drawings.insert(part.drawings.end(), drawings.begin(), drawings.end());
    part.keptGetters.insert(part.keptGetters.end(), {
        {"imageOfIconNoSymbol", &D::imageOfIconNoSymbol},
        {"imageOfLooksmith", &D::imageOfLooksmith},
        {"imageOfImages", &D::imageOfImages},
        {"imageOfIconUIToolbar", &D::imageOfIconUIToolbar},
        {"imageOfIconUISearchBar", &D::imageOfIconUISearchBar},
        {"imageOfIconUINavigationBar", &D::imageOfIconUINavigationBar},
        {"imageOfIconUISwitch", &D::imageOfIconUISwitch},
        {"imageOfIconUITextField", &D::imageOfIconUITextField},
        {"imageOfIconUIBarButtonItem", &D::imageOfIconUIBarButtonItem},
        {"imageOfIconUIProgressView", &D::imageOfIconUIProgressView},
        {"imageOfIconUIButton", &D::imageOfIconUIButton},
        {"imageOfIconUISlider", &D::imageOfIconUISlider},
        {"imageOfIconUISegmentedControl", &D::imageOfIconUISegmentedControl},
        {"imageOfIconUITabBar", &D::imageOfIconUITabBar},
        {"imageOfIconUIStepper", &D::imageOfIconUIStepper},
        {"imageOfIconUIBarButtonItemBack", &D::imageOfIconUIBarButtonItemBack},
    });
}
