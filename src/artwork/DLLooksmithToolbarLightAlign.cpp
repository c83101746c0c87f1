// The alignment and distribution icons of the light family, 32 × 32: a red
// guide marks the axis, the shapes being aligned are rounded bars or squares
// in the item gradient with a plain item outline and no highlight, and the
// alignment icons can show the canvas they align to as a grey rectangle.
// The item colour always lies at the upper end of a shape.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmithToolbarFinishes.h"

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace {

// The canvas outline sits on the guides of the outer alignments: x 2.5 and
// 29.5, y 2.5 and 28.5.
void mAlignCanvasOutline()
{
    DLToolbarStroke(BezierPath::bezierPathWithRect(Rect(2.5, 2.5, 27, 26)),
                    Color::colorWithRed(0.713, 0.713, 0.713, 0.499));
}

// A 1-point red guide; the distribution guides have square caps and so reach
// half a point past their ends.
void mAlignGuide(Point from, Point to, platform::LineCapStyle cap = platform::LineCapStyle::Butt)
{
    DLToolbarStroke(DLLinePath(from, to), Color::redColor(), 1, cap);
}

// A shape standing upright with its upper end at (x, top): drawn in a frame
// turned by −90° about that corner, where the gradient at 0 runs from the
// upper end down. Covers x to x + 8 (a bar) or x + 6 (a square) and y
// top − length to top.
void mAlignUpright(const DLToolbarFinishes& f, double x, double top, double length, double thickness)
{
    Context* context = Context::current();
    context->saveGState();
    context->translateCTM(x, top);
    context->rotateCTM(-M_PI / 2);
    const BezierPath bar = BezierPath::bezierPathWithRoundedRect(Rect(0, 0, length, thickness), 2, 2);
    f.fill(bar, f.itemGradient(), 0);
    f.outline(bar);
    context->restoreGState();
}

// A bar lying flat: the item colour along its upper edge.
void mAlignFlat(const DLToolbarFinishes& f, const Rect& bar)
{
    f.itemPart(BezierPath::bezierPathWithRoundedRect(bar, 2, 2), false);
}

struct MAlignBar {
    double x; // left edge (upright bars) or rect origin x (flat bars)
    double top; // upper end (upright) or rect origin y (flat)
    double length; // along the bar
};

// An alignment icon: canvas outline when asked, the guide, then the two
// bars, upright for the vertical alignments and flat for the horizontal.
void mDrawAlignment(const Color& item, const Color& secondary, bool hasCanvas, Point guideFrom, Point guideTo,
                    bool upright, MAlignBar longBar, MAlignBar shortBar)
{
    DLDrawToolbarFixed(item, secondary, [&](const DLToolbarFinishes& f) {
        if (hasCanvas)
            mAlignCanvasOutline();
        mAlignGuide(guideFrom, guideTo);
        for (const MAlignBar& bar : {longBar, shortBar}) {
            if (upright)
                mAlignUpright(f, bar.x, bar.top, bar.length, 8);
            else
                mAlignFlat(f, Rect(bar.x, bar.top, bar.length, 8));
        }
    });
}

} // namespace

void DLLooksmith::drawMAlignVTopWithItemColor(const Color& itemColor, const Color& secondaryItemColor, bool hasCanvas)
{
    mDrawAlignment(itemColor, secondaryItemColor, hasCanvas, {2, 28.5}, {30, 28.5}, true, {5.5, 25.5, 20},
                   {18.5, 25.5, 10});
}

void DLLooksmith::drawMAlignVCenterWithItemColor(const Color& itemColor, const Color& secondaryItemColor,
                                                 bool hasCanvas)
{
    mDrawAlignment(itemColor, secondaryItemColor, hasCanvas, {30, 15.5}, {2, 15.5}, true, {5.5, 25.5, 20},
                   {18.5, 20.5, 10});
}

void DLLooksmith::drawMAlignVBottomWithItemColor(const Color& itemColor, const Color& secondaryItemColor,
                                                 bool hasCanvas)
{
    mDrawAlignment(itemColor, secondaryItemColor, hasCanvas, {2, 2.5}, {30, 2.5}, true, {5.5, 25.5, 20},
                   {18.5, 15.5, 10});
}

void DLLooksmith::drawMAlignHLeftWithItemColor(const Color& itemColor, const Color& secondaryItemColor, bool hasCanvas)
{
    mDrawAlignment(itemColor, secondaryItemColor, hasCanvas, {2.5, 29}, {2.5, 2}, false, {5.5, 5.5, 21},
                   {5.5, 17.5, 10});
}

void DLLooksmith::drawMAlignHCenterWithItemColor(const Color& itemColor, const Color& secondaryItemColor,
                                                 bool hasCanvas)
{
    // The long bar centres on x 16, the short one on the guide at 15.5.
    mDrawAlignment(itemColor, secondaryItemColor, hasCanvas, {15.5, 29}, {15.5, 2}, false, {5.5, 5.5, 21},
                   {10.5, 17.5, 10});
}

void DLLooksmith::drawMAlignHRightWithItemColor(const Color& itemColor, const Color& secondaryItemColor, bool hasCanvas)
{
    mDrawAlignment(itemColor, secondaryItemColor, hasCanvas, {29.5, 29}, {29.5, 2}, false, {5.5, 5.5, 21},
                   {16.5, 17.5, 10});
}

void DLLooksmith::drawMAlignHDistributeWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        for (const double x : {24.5, 15.5, 6.5})
            mAlignGuide({x, 2.5}, {x, 29.5}, platform::LineCapStyle::Square);
        for (const double x : {3.5, 12.5, 21.5})
            mAlignUpright(f, x, 18.5, 6, 6);
    });
}

void DLLooksmith::drawMAlignVDistributeWithItemColor(const Color& itemColor, const Color& secondaryItemColor)
{
    DLDrawToolbarFixed(itemColor, secondaryItemColor, [](const DLToolbarFinishes& f) {
        for (const double y : {7.5, 16.5, 25.5})
            mAlignGuide({2.5, y}, {29.5, y}, platform::LineCapStyle::Square);
        for (const double top : {28.5, 19.5, 10.5})
            mAlignUpright(f, 12.5, top, 6, 6);
    });
}
