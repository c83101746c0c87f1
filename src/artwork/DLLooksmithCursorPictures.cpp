// The pictures of the canvas tools' cursors and the plus sign they carry.
// Each tool picture is a white backing shape under the cursor icon shadow,
// with the same shape a point smaller inside it in the cursor gradient (light
// at the top), and the plus sign in the top-left corner where the hot spot is.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace {

const Color& toolPictureBlue()
{
    static const Color blue = Color::colorWithRed(0.085, 0.76, 1, 1);
    return blue;
}

// The plus sign, stretched over the top-left 13 × 13 corner of a 32-high picture.
void embedToolPlus()
{
    DLDrawEmbedded(Rect(0, 19, 13, 13),
                   [](const Rect& frame, qint64 resizing) { DLLooksmith::drawPlusSignWithFrame(frame, resizing); });
}

void fillWhiteUnderIconShadow(Context& context, const BezierPath& backing)
{
    context.saveGState();
    DLSetArtworkShadow(context, DLLooksmith::cursorIconShadow());
    context.setFillColor(Color::whiteColor());
    context.fillPath(backing);
    context.restoreGState();
}

void drawToolPicture(const BezierPath& backing, const BezierPath& inner)
{
    Context* context = Context::current();
    if (!context)
        return;
    fillWhiteUnderIconShadow(*context, backing);
    DLFillWithGradient(inner, DLLooksmith::cursorGradient(), -90);
    embedToolPlus();
}

// A five-pointed star with its top point at (cx, top), `width` across its
// two side points, and the inner corners at the regular star's radius.
BezierPath toolStar(double cx, double top, double width)
{
    const double outer = width / (2 * std::cos(M_PI / 10));
    const double inner = outer * std::sin(M_PI / 10) / std::sin(3 * M_PI / 10);
    const Point centre{cx, top - outer};
    BezierPath star;
    for (int corner = 0; corner < 10; ++corner) {
        const double radius = corner % 2 == 0 ? outer : inner;
        const double angle = M_PI / 2 + corner * M_PI / 5;
        const Point p{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        if (corner == 0)
            star.moveToPoint(p);
        else
            star.lineToPoint(p);
    }
    star.closePath();
    return star;
}

// A capital A: the outline from `left` to `right` and `bottom` to `top`,
// legs `leg` wide at the foot, a crossbar from `barLow` to `barHigh`, and the
// counter above the bar as a hole (even-odd).
BezierPath toolLetterA(double left, double right, double bottom, double top, double leg, double barLow,
                       double barHigh, double counterTop)
{
    const double mid = (left + right) / 2;
    const double apex = (right - left) * 0.135; // half the flat top
    // x of the outer edges at height y, and of the inner edges (the legs' insides).
    const auto outerLeft = [&](double y) { return left + (mid - apex - left) * (y - bottom) / (top - bottom); };
    const auto innerLeft = [&](double y) { return outerLeft(y) + leg; };
    const auto mirror = [&](double x) { return 2 * mid - x; };
    BezierPath a = DLClosedPolygon({{left, bottom},
                                    {mid - apex, top},
                                    {mid + apex, top},
                                    {right, bottom},
                                    {mirror(innerLeft(bottom)), bottom},
                                    {mirror(innerLeft(barLow)), barLow},
                                    {innerLeft(barLow), barLow},
                                    {innerLeft(bottom), bottom}});
    a.appendBezierPath(DLClosedPolygon({{innerLeft(barHigh), barHigh},
                                        {mirror(innerLeft(barHigh)), barHigh},
                                        {mid, counterTop}}));
    a.setWindingRule(platform::WindingRule::EvenOdd);
    return a;
}

} // namespace

void DLLooksmith::drawPlusSignWithFrame(const Rect& frame, qint64 resizing)
{
    DLArtworkFrame space({13, 13}, frame, resizing);
    if (!space.canDraw())
        return;
    Context& context = space.context();
    BezierPath white = BezierPath::bezierPathWithRect(Rect(2, 5, 9, 3));
    white.appendBezierPathWithRect(Rect(5, 2, 3, 9));
    white.setWindingRule(platform::WindingRule::NonZero);
    context.saveGState();
    DLSetArtworkShadow(context, cursorIconShadow(), space.shadowScale());
    context.setFillColor(Color::whiteColor());
    context.fillPath(white);
    context.restoreGState();
    BezierPath black = BezierPath::bezierPathWithRect(Rect(3, 6, 7, 1));
    black.appendBezierPathWithRect(Rect(6, 3, 1, 7));
    black.setWindingRule(platform::WindingRule::NonZero);
    context.setFillColor(Color::blackColor());
    context.fillPath(black);
}

void DLLooksmith::drawPlusSign()
{
    DLDrawAtDesignSize({13, 13}, [](const Rect& frame, qint64 resizing) { drawPlusSignWithFrame(frame, resizing); });
}

void DLLooksmith::drawCursorRectangle()
{
    drawToolPicture(BezierPath::bezierPathWithRoundedRect(Rect(12, 4, 16, 16), 2.5, 2.5),
                    BezierPath::bezierPathWithRoundedRect(Rect(13, 5, 14, 14), 2, 2));
}

void DLLooksmith::drawCursorOval()
{
    drawToolPicture(BezierPath::bezierPathWithOvalInRect(Rect(11, 4, 17, 17)),
                    BezierPath::bezierPathWithOvalInRect(Rect(12, 5, 15, 15)));
}

void DLLooksmith::drawCursorType()
{
    drawToolPicture(toolLetterA(7.97, 28, 4, 23, 5, 8, 12, 17.5), toolLetterA(9.7, 26.3, 5, 22, 3.3, 9, 11, 18.5));
}

void DLLooksmith::drawCursorPolygon()
{
    drawToolPicture(DLClosedPolygon({{13.25, 4.5}, {23.75, 4.5}, {27.5, 14.85}, {18.5, 21.5}, {9.5, 14.85}}),
                    DLClosedPolygon({{14.06, 5.55}, {22.87, 5.55}, {26.11, 14.42}, {18.5, 19.97}, {11.03, 14.39}}));
}

void DLLooksmith::drawCursorStar()
{
    drawToolPicture(toolStar(18.5, 22.5, 20), toolStar(18.5, 20.5, 16));
}

void DLLooksmith::drawCursorFrame()
{
    Context* context = Context::current();
    if (!context)
        return;
    // Dots along the outline of the square (12, 2) to (30, 20).
    BezierPath dots;
    for (const double x : {12, 16, 20, 24, 28}) {
        dots.appendBezierPathWithRect(Rect(x, 18, 2, 2));
        dots.appendBezierPathWithRect(Rect(x, 2, 2, 2));
    }
    for (const double y : {6, 10, 14}) {
        dots.appendBezierPathWithRect(Rect(12, y, 2, 2));
        dots.appendBezierPathWithRect(Rect(28, y, 2, 2));
    }
    context->saveGState();
    context->setFillColor(toolPictureBlue());
    context->fillPath(dots);
    context->restoreGState();
    embedToolPlus();
}

void DLLooksmith::drawCursorCanvas()
{
    Context* context = Context::current();
    if (!context)
        return;
    const BezierPath page = DLClosedPolygon({{12, 4}, {32, 4}, {32, 15.5}, {27.5, 20}, {12, 20}});
    context->saveGState();
    DLSetArtworkShadow(*context, cursorIconShadow());
    context->setFillColor(toolPictureBlue());
    context->fillPath(page);
    context->restoreGState();

    context->saveGState();
    context->beginTransparencyLayer();
    const BezierPath inner = DLClosedPolygon({{13, 5}, {31, 5}, {31, 15}, {27, 19}, {13, 19}});
    context->clipToPath(inner);
    DLFillWithGradient(inner, inspectorButtonGradient(), -90);
    context->saveGState();
    DLSetArtworkShadow(*context, platform::Shadow(Color::blackColor(), {0, 0}, 2));
    context->setFillColor(Color::whiteColor());
    context->fillPath(DLClosedPolygon({{27, 19}, {27, 15}, {31, 15}}));
    context->restoreGState();
    context->endTransparencyLayer();
    context->restoreGState();
    embedToolPlus();
}
