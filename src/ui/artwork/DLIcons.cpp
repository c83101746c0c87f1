#include "ui/artwork/DLIcons.h"

#include "platform/ArchivedObjects.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "ui/artwork/DLLooksmith.h"

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;

namespace {

constexpr double kSide = 23;
// Where the nib's tip is, from the top-left (the window system's hot spot).
constexpr Point kHotSpot{7, 3};

// The pen's body: a slanted nib whose tip lies on the hot spot, drawn in
// black with a white rim so that it shows on any background.
BezierPath penOutline()
{
    BezierPath pen;
    pen.moveToPoint({7, 20});        // the tip
    pen.lineToPoint({4.5, 13.5});
    pen.lineToPoint({9, 9});         // the shoulder
    pen.lineToPoint({15.5, 2.5});    // the shaft's far end
    pen.lineToPoint({20.5, 7.5});
    pen.lineToPoint({14, 14});
    pen.lineToPoint({13.5, 17.5});
    pen.closePath();
    return pen;
}

void drawMark(int kind)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setLineWidth(1.5);
    context->setStrokeColor(Color::whiteColor());
    context->setFillColor(Color::blackColor());
    if (kind == 1) {
        // A plus beside the nib.
        BezierPath plus;
        plus.moveToPoint({15, 19});
        plus.lineToPoint({21, 19});
        plus.moveToPoint({18, 16});
        plus.lineToPoint({18, 22});
        context->setStrokeColor(Color::blackColor());
        context->setLineWidth(1.5);
        context->strokePath(plus);
    } else if (kind == 2) {
        // A small ring: the contour closes.
        context->setStrokeColor(Color::blackColor());
        context->strokePath(BezierPath::bezierPathWithOvalInRect(platform::Rect(15, 15.5, 5, 5)));
    }
    context->restoreGState();
}

platform::Cursor makeCursor(const QString& name, int mark)
{
    auto image = DLLooksmith::imageDrawnBy({kSide, kSide}, [mark] {
        DLIcons::drawPen();
        drawMark(mark);
    });
    return platform::Cursor::custom(name, std::make_shared<platform::ImageObject>(image), kHotSpot);
}

} // namespace

void DLIcons::drawPen()
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    const BezierPath pen = penOutline();
    context->setLineWidth(2);
    context->setStrokeColor(Color::whiteColor());
    context->strokePath(pen);
    context->setFillColor(Color::blackColor());
    context->fillPath(pen);
    // The nib's slit and ink hole, in white.
    BezierPath slit;
    slit.moveToPoint({7, 20});
    slit.lineToPoint({9.5, 15});
    context->setLineWidth(1);
    context->strokePath(slit);
    context->setFillColor(Color::whiteColor());
    context->fillPath(BezierPath::bezierPathWithOvalInRect(platform::Rect(9, 13.5, 2, 2)));
    context->restoreGState();
}

const platform::Cursor& DLIcons::cursorPen()
{
    static const platform::Cursor cursor = makeCursor(QStringLiteral("pen"), 0);
    return cursor;
}

const platform::Cursor& DLIcons::cursorPenAdd()
{
    static const platform::Cursor cursor = makeCursor(QStringLiteral("pen add"), 1);
    return cursor;
}

const platform::Cursor& DLIcons::cursorPenClose()
{
    static const platform::Cursor cursor = makeCursor(QStringLiteral("pen close"), 2);
    return cursor;
}
