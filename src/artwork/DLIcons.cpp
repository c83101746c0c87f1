#include "artwork/DLIcons.h"

#include "platform/ArchivedObjects.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "artwork/DLLooksmith.h"

#include <cmath>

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

constexpr double kTurnedSide = 16;

// An arrow head at `tip` pointing along the unit direction `d`.
void addArrowHead(BezierPath& path, Point tip, Point d)
{
    const Point n{-d.y, d.x};
    path.moveToPoint(tip);
    path.lineToPoint({tip.x - 3.5 * d.x + 3 * n.x, tip.y - 3.5 * d.y + 3 * n.y});
    path.lineToPoint({tip.x - 3.5 * d.x - 3 * n.x, tip.y - 3.5 * d.y - 3 * n.y});
    path.closePath();
}

// The shapes of the turned cursors, drawn about (0, 0) pointing up (y up).
BezierPath turnedShape(int kind)
{
    BezierPath path;
    switch (kind) {
    case 0: { // rotate: a three-quarter arc with a head at its end
        const double c = std::sqrt(0.5);
        path.appendBezierPathWithArcWithCenter({0, 0}, 5, 45, 315, false);
        addArrowHead(path, {5 * c + 3 * c, -5 * c + 3 * c}, {c, c});
        break;
    }
    case 1: // resize: a shaft with a head at each end
        path.moveToPoint({0, -4});
        path.lineToPoint({0, 4});
        addArrowHead(path, {0, 7}, {0, 1});
        addArrowHead(path, {0, -7}, {0, -1});
        break;
    default: // up-down: a bar with short arrows up and down off it
        path.moveToPoint({-6, 0});
        path.lineToPoint({6, 0});
        path.moveToPoint({0, -3});
        path.lineToPoint({0, 3});
        addArrowHead(path, {0, 7}, {0, 1});
        addArrowHead(path, {0, -7}, {0, -1});
        break;
    }
    return path;
}

platform::Cursor makeTurnedCursor(const QString& kind, int shape, double angle)
{
    double reduced = std::fmod(angle, 360.0);
    if (!std::isfinite(reduced))
        reduced = 0;
    if (reduced < 0)
        reduced += 360;
    reduced = std::round(reduced * 10) / 10;
    if (reduced >= 360)
        reduced -= 360;
    auto image = DLLooksmith::imageDrawnBy({kTurnedSide, kTurnedSide}, [shape, reduced] {
        Context* context = Context::current();
        if (!context)
            return;
        context->saveGState();
        // The hot spot's pixel centre, y up.
        context->translateCTM(7.5, kTurnedSide - 7.5);
        context->rotateCTM(reduced * M_PI / 180);
        const BezierPath path = turnedShape(shape);
        context->setLineWidth(3);
        context->setStrokeColor(Color::whiteColor());
        context->strokePath(path);
        context->setLineWidth(1);
        context->setStrokeColor(Color::blackColor());
        context->setFillColor(Color::blackColor());
        context->strokePath(path);
        context->restoreGState();
    });
    return platform::Cursor::custom(kind + QLatin1Char(' ') + QString::number(reduced),
                                    std::make_shared<platform::ImageObject>(image), DLIcons::turnedCursorHotSpot());
}

} // namespace

platform::Cursor DLIcons::cursorRotateWithAngle(double angle)
{
    return makeTurnedCursor(QStringLiteral("rotate"), 0, angle);
}

platform::Cursor DLIcons::cursorResizeWithAngle(double angle)
{
    return makeTurnedCursor(QStringLiteral("resize"), 1, angle);
}

platform::Cursor DLIcons::cursorUpDownWithAngle(double angle)
{
    return makeTurnedCursor(QStringLiteral("up-down"), 2, angle);
}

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

namespace {

// x0 = trunc(midX − leftOffset), y0 = trunc(midY − 4) + 0.5; the 1st, 3rd
// and 5th lines run from x0 to x0 + 23, the 2nd and 4th from x0 + evenStart
// to x0 + evenEnd.
platform::BezierPath textAlignmentPath(const platform::Rect& rect, double leftOffset, double evenStart, double evenEnd)
{
    const double midX = rect.origin.x + rect.size.width / 2;
    const double midY = rect.origin.y + rect.size.height / 2;
    const double x0 = std::trunc(midX - leftOffset);
    const double y0 = std::trunc(midY - 4) + 0.5;
    platform::BezierPath path;
    for (int line = 0; line < 5; ++line) {
        const bool even = line % 2 == 1;
        const double y = y0 + 2 * line;
        path.moveToPoint({x0 + (even ? evenStart : 0), y});
        path.lineToPoint({x0 + (even ? evenEnd : 23), y});
    }
    return path;
}

} // namespace

platform::BezierPath DLIcons::pathForLeftAlignTextIconForRect(const platform::Rect& rect)
{
    return textAlignmentPath(rect, 13, 0, 27);
}

platform::BezierPath DLIcons::pathForMiddleAlignTextIconForRect(const platform::Rect& rect)
{
    return textAlignmentPath(rect, 12, -4, 27);
}

platform::BezierPath DLIcons::pathForRightAlignTextIconForRect(const platform::Rect& rect)
{
    return textAlignmentPath(rect, 10, -4, 23);
}
