// The icons of the point commands in a Bézier's context menu: a point on a
// short stretch of path, marked with what the command does to it.

#include "artwork/DLLooksmith.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <functional>

using platform::BezierPath;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace {

// Wide and low, as menu items and touch-bar segments show them.
constexpr platform::Size kIconSize{23, 15};

BezierPath dot(Point centre, double radius)
{
    return BezierPath::bezierPathWithOvalInRect(
        Rect(centre.x - radius, centre.y - radius, radius * 2, radius * 2));
}

// Draws in the ink colour with a 1-point line, state saved and restored.
void withInk(const std::function<void(Context&)>& draw)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setFillAndStrokeColor(DLLooksmith::tableTextColor());
    context->setLineWidth(1);
    draw(*context);
    context->restoreGState();
}

BezierPath line(Point a, Point b)
{
    BezierPath p;
    p.moveToPoint(a);
    p.lineToPoint(b);
    return p;
}

} // namespace

void DLLooksmith::drawBezierIconSharpPoint()
{
    withInk([](Context& c) {
        BezierPath corner;
        corner.moveToPoint({4.5, 2.5});
        corner.lineToPoint({11.5, 12.5});
        corner.lineToPoint({18.5, 2.5});
        c.strokePath(corner);
        c.fillPath(dot({11.5, 12.5}, 2));
    });
}

void DLLooksmith::drawBezierIconRoundPoint()
{
    withInk([](Context& c) {
        BezierPath arc;
        arc.moveToPoint({4.5, 2.5});
        arc.curveToPoint({18.5, 2.5}, {6.5, 16}, {16.5, 16});
        c.strokePath(arc);
        c.strokePath(line({5.5, 12.5}, {17.5, 12.5}));
        c.fillPath(dot({11.5, 12.5}, 2));
    });
}

void DLLooksmith::drawBezierIconRemovePoint()
{
    withInk([](Context& c) {
        c.strokePath(line({1.5, 7.5}, {8, 7.5}));
        c.strokePath(line({15, 7.5}, {21.5, 7.5}));
        c.strokePath(line({9.5, 4.5}, {13.5, 10.5}));
        c.strokePath(line({9.5, 10.5}, {13.5, 4.5}));
    });
}

void DLLooksmith::drawBezierIconDuplicatePoint()
{
    withInk([](Context& c) {
        c.strokePath(line({1.5, 7.5}, {7, 7.5}));
        c.strokePath(line({16, 7.5}, {21.5, 7.5}));
        c.fillPath(dot({8.5, 7.5}, 2));
        c.fillPath(dot({14.5, 7.5}, 2));
    });
}

void DLLooksmith::drawBezierIconMergePoints()
{
    withInk([](Context& c) {
        c.strokePath(line({2.5, 12.5}, {11.5, 7.5}));
        c.strokePath(line({2.5, 2.5}, {11.5, 7.5}));
        c.strokePath(line({11.5, 7.5}, {21.5, 7.5}));
        c.fillPath(dot({11.5, 7.5}, 2));
    });
}

void DLLooksmith::drawBezierIconRemoveSegment()
{
    withInk([](Context& c) {
        c.fillPath(dot({4.5, 7.5}, 2));
        c.fillPath(dot({18.5, 7.5}, 2));
        c.setLineDash(0, {1.5, 1.5});
        c.strokePath(line({7.5, 7.5}, {15.5, 7.5}));
    });
}

void DLLooksmith::drawBezierIconSplitSegment()
{
    withInk([](Context& c) {
        c.strokePath(line({1.5, 7.5}, {8, 7.5}));
        c.strokePath(line({15, 7.5}, {21.5, 7.5}));
        c.fillPath(dot({9.5, 7.5}, 1.5));
        c.fillPath(dot({13.5, 7.5}, 1.5));
        c.strokePath(line({11.5, 2.5}, {11.5, 12.5}));
    });
}

#define DL_BEZIER_ICON_IMAGE(Name)                                                            \
    std::shared_ptr<platform::Image> DLLooksmith::imageOf##Name()                             \
    {                                                                                         \
        static platform::KeptImage slot;                                                      \
        return slot.get([] { return imageWithDrawing(kIconSize, &DLLooksmith::draw##Name); }); \
    }

DL_BEZIER_ICON_IMAGE(BezierIconSharpPoint)
DL_BEZIER_ICON_IMAGE(BezierIconRoundPoint)
DL_BEZIER_ICON_IMAGE(BezierIconRemovePoint)
DL_BEZIER_ICON_IMAGE(BezierIconDuplicatePoint)
DL_BEZIER_ICON_IMAGE(BezierIconMergePoints)
DL_BEZIER_ICON_IMAGE(BezierIconRemoveSegment)
DL_BEZIER_ICON_IMAGE(BezierIconSplitSegment)
