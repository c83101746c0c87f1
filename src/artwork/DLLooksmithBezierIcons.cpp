// The icons of the point commands in a Bézier's context menu and the canvas
// touch bar: a stretch of path in point blue with its points as rings, marked
// with what the command does to them. Fixed drawings, 23 × 15, y up.

#include "artwork/DLGlyphDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithParts.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace {

// Wide and low, as menu items and touch-bar segments show them.
constexpr platform::Size kPointIconSize{23, 15};

// Made on each call, like every local colour of the artwork.
Color pointCommandBlue()
{
    return Color::colorWithRed(0.057, 0.739, 0.948, 1);
}

BezierPath pointIconPolyline(std::initializer_list<Point> points, const std::vector<double>& dash = {},
                             double phase = 0)
{
    BezierPath path;
    bool first = true;
    for (const Point& point : points) {
        if (first)
            path.moveToPoint(point);
        else
            path.lineToPoint(point);
        first = false;
    }
    path.setLineDash(dash, phase);
    return path;
}

void pointIconStroke(Context& context, const BezierPath& path, const Color& color)
{
    context.setStrokeColor(color);
    context.strokePathWithItsSettings(path);
}

// A point of the path: a ring 3.5 across, stroked 1.5 wide; `corner` is the
// lower left of its bounding square.
void pointIconRing(Context& context, Point corner)
{
    BezierPath ring = BezierPath::bezierPathWithOvalInRect(Rect(corner.x, corner.y, 3.5, 3.5));
    ring.setLineWidth(1.5);
    pointIconStroke(context, ring, pointCommandBlue());
}

// A selected point: a white disc 3 across ringed 2 wide in point blue, its
// middle painted white again so the ring does not close it up.
void pointIconSelectedPoint(Context& context, Point corner)
{
    BezierPath disc = BezierPath::bezierPathWithOvalInRect(Rect(corner.x, corner.y, 3, 3));
    disc.setLineWidth(2);
    context.setFillColor(Color::whiteColor());
    context.fillPath(disc);
    pointIconStroke(context, disc, pointCommandBlue());
    context.setFillColor(Color::whiteColor());
    context.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(corner.x + 0.5, corner.y + 0.5, 2, 2)));
}

// A red bar 12 × 1 centred on `centre`, turned by `degrees`.
void pointIconRedBar(Context& context, Point centre, double degrees)
{
    context.saveGState();
    context.translateCTM(centre.x, centre.y);
    context.rotateCTM(degrees * M_PI / 180.0);
    context.setFillColor(Color::redColor());
    context.fillPath(BezierPath::bezierPathWithRect(Rect(-6, -0.5, 12, 1)));
    context.restoreGState();
}


// A translucent group: the context alpha applies to the layer as a whole.
void pointIconLayerWithAlpha(Context& context, double alpha, const std::function<void()>& draw)
{
    context.saveGState();
    context.setAlpha(alpha);
    context.beginTransparencyLayer();
    draw();
    context.endTransparencyLayer();
    context.restoreGState();
}

} // namespace

void DLLooksmith::drawBezierIconSharpPoint()
{
    DLDrawGlyphInSavedState([](Context& c) {
        // The dash leaves its gap about the apex, where the ring sits.
        pointIconStroke(c, pointIconPolyline({{2.5, 2.5}, {11.5, 11.5}, {20.5, 2.5}}, {10.5, 4.5}), pointCommandBlue());
        pointIconRing(c, {9.75, 9.75});
    });
}

void DLLooksmith::drawBezierIconRoundPoint()
{
    DLDrawGlyphInSavedState([](Context& c) {
        BezierPath arch;
        arch.moveToPoint({2.5, 2.5});
        arch.curveToPoint({11.5, 11.5}, {2.5, 7.5}, {6.5, 11.5});
        arch.curveToPoint({20.5, 2.5}, {16.5, 11.5}, {20.5, 7.5});
        arch.setLineDash({13.5, 3.5}, 0);
        pointIconStroke(c, arch, pointCommandBlue());
        pointIconRing(c, {9.75, 9.75});
    });
}

void DLLooksmith::drawBezierIconRemovePoint()
{
    DLDrawGlyphInSavedState([](Context& c) {
        pointIconRedBar(c, {11.5, 7.5}, -45);
        pointIconRedBar(c, {11.5, 7.5}, 45);
        pointIconStroke(c, pointIconPolyline({{1.5, 7.5}, {22.5, 7.5}}, {2, 2}, 3), pointCommandBlue());
        pointIconSelectedPoint(c, {10, 6});
    });
}

void DLLooksmith::drawBezierIconDuplicatePoint()
{
    DLDrawGlyphInSavedState([](Context& c) {
        pointIconStroke(c, pointIconPolyline({{1, 7.5}, {6.5, 7.5}, {9.5, 10.5}}), pointCommandBlue());
        pointIconStroke(c, pointIconPolyline({{22, 7.5}, {16.5, 7.5}, {13.5, 4.5}}), pointCommandBlue());
        pointIconRing(c, {8.75, 9.75});
        pointIconRing(c, {10.75, 1.75});
    });
}

void DLLooksmith::drawBezierIconRemoveSegment()
{
    DLDrawGlyphInSavedState([](Context& c) {
        pointIconStroke(c, pointIconPolyline({{0, 7.5}, {23, 7.5}}, {1, 1}, 0), pointCommandBlue());
        pointIconRedBar(c, {11.5, 7.5}, 45);
        pointIconRedBar(c, {11.6, 7.6}, -45);
    });
}

void DLLooksmith::drawBezierIconSplitSegment()
{
    DLDrawGlyphInSavedState([](Context& c) {
        pointIconStroke(c, pointIconPolyline({{0, 7.5}, {8, 7.5}}), pointCommandBlue());
        pointIconStroke(c, pointIconPolyline({{15, 7.5}, {23, 7.5}}), pointCommandBlue());
        pointIconSelectedPoint(c, {6, 6});
        pointIconSelectedPoint(c, {14, 6});
        pointIconStroke(c, pointIconPolyline({{11.5, 13}, {11.5, 2}}), Color::redColor());
    });
}

void DLLooksmith::drawBezierIconMergePoints()
{
    DLDrawGlyphInSavedState([](Context& c) {
        // The points close in on the middle one, fading as they go.
        pointIconLayerWithAlpha(c, 0.2, [&] {
            pointIconStroke(c, pointIconPolyline({{0.5, 7.5}, {22.5, 7.5}}), pointCommandBlue());
            pointIconRing(c, {2.75, 5.75});
            pointIconRing(c, {16.75, 5.75});
        });
        pointIconLayerWithAlpha(c, 0.4, [&] {
            pointIconRing(c, {5.75, 5.75});
            pointIconRing(c, {13.75, 5.75});
        });
        pointIconRing(c, {9.75, 5.75});
    });
}

void DLLooksmith::drawBezierIconExtendPath()
{
    DLDrawGlyphInSavedState([](Context& c) {
        pointIconRing(c, {0.75, 0.75});
        // The pen nib: its base and body in white, the slit and the hole.
        c.setFillColor(Color::whiteColor());
        BezierPath base = pointIconPolyline({{14, 2}, {21, 2}, {22, 1}, {22, 0}, {13, 0}, {13, 1}});
        base.closePath();
        c.fillPath(base);
        BezierPath body = pointIconPolyline({{14.5, 2.5}, {20.5, 2.5}, {21.5, 7.5}, {17.5, 12.5}, {13.5, 7.5}});
        body.closePath();
        c.fillPath(body);
        pointIconStroke(c, pointIconPolyline({{17.5, 5.5}, {17.5, 11.5}}), Color::blackColor());
        pointIconStroke(c, BezierPath::bezierPathWithOvalInRect(Rect(17, 5, 1, 1)), DLLooksmith::darkerSeparatorColor());
        // The stretch the pen is about to draw, from the start point to the tip.
        pointIconLayerWithAlpha(c, 0.8, [&] {
            BezierPath curve;
            curve.moveToPoint({2.5, 2.5});
            curve.curveToPoint({17.5, 12.5}, {5.5, 12.5}, {12.5, 14});
            curve.setLineDash({2.5, 2}, 0);
            pointIconStroke(c, curve, pointCommandBlue());
            pointIconRing(c, {15.75, 10.75});
        });
    });
}

#define DL_BEZIER_ICON_IMAGE(Name) DL_LOOKSMITH_KEPT_IMAGE(Name, kPointIconSize)

DL_BEZIER_ICON_IMAGE(BezierIconSharpPoint)
DL_BEZIER_ICON_IMAGE(BezierIconRoundPoint)
DL_BEZIER_ICON_IMAGE(BezierIconRemovePoint)
DL_BEZIER_ICON_IMAGE(BezierIconDuplicatePoint)
DL_BEZIER_ICON_IMAGE(BezierIconMergePoints)
DL_BEZIER_ICON_IMAGE(BezierIconRemoveSegment)
DL_BEZIER_ICON_IMAGE(BezierIconSplitSegment)
DL_BEZIER_ICON_IMAGE(BezierIconExtendPath)
