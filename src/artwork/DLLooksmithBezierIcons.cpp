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

constexpr platform::Size kIconSize{16, 16};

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
        corner.moveToPoint({2, 3});
        corner.lineToPoint({8, 13});
        corner.lineToPoint({14, 3});
        c.strokePath(corner);
        c.fillPath(dot({8, 13}, 2));
    });
}

void DLLooksmith::drawBezierIconRoundPoint()
{
    withInk([](Context& c) {
        BezierPath arc;
        arc.moveToPoint({2, 3});
        arc.curveToPoint({14, 3}, {4, 17}, {12, 17});
        c.strokePath(arc);
        c.strokePath(line({3, 13}, {13, 13}));
        c.fillPath(dot({8, 13}, 2));
    });
}

void DLLooksmith::drawBezierIconRemovePoint()
{
    withInk([](Context& c) {
        c.strokePath(line({1, 8}, {5, 8}));
        c.strokePath(line({11, 8}, {15, 8}));
        c.strokePath(line({6, 5}, {10, 11}));
        c.strokePath(line({6, 11}, {10, 5}));
    });
}

void DLLooksmith::drawBezierIconDuplicatePoint()
{
    withInk([](Context& c) {
        c.strokePath(line({1, 8}, {5, 8}));
        c.strokePath(line({11, 8}, {15, 8}));
        c.fillPath(dot({5.5, 8}, 2));
        c.fillPath(dot({10.5, 8}, 2));
    });
}

void DLLooksmith::drawBezierIconMergePoints()
{
    withInk([](Context& c) {
        c.strokePath(line({1, 13}, {8, 8}));
        c.strokePath(line({1, 3}, {8, 8}));
        c.strokePath(line({8, 8}, {15, 8}));
        c.fillPath(dot({8, 8}, 2));
    });
}

void DLLooksmith::drawBezierIconRemoveSegment()
{
    withInk([](Context& c) {
        c.fillPath(dot({2.5, 8}, 2));
        c.fillPath(dot({13.5, 8}, 2));
        c.setLineDash(0, {1.5, 1.5});
        c.strokePath(line({5, 8}, {11, 8}));
    });
}

void DLLooksmith::drawBezierIconSplitSegment()
{
    withInk([](Context& c) {
        c.strokePath(line({1, 8}, {6, 8}));
        c.strokePath(line({10, 8}, {15, 8}));
        c.fillPath(dot({6, 8}, 1.5));
        c.fillPath(dot({10, 8}, 1.5));
        c.strokePath(line({8, 3}, {8, 13}));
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
