/*
 * Draws a check box face in two stages. drawWithFrame renders drawFace into a bitmap of twice the
 * frame's size and then places that image in the caller's context, turned over for flipped views
 * and faded when disabled. drawFace stacks its layers in a fixed order: shadow, gradient, inner
 * shadow and border, symbol, then the pressed darkening. The geometry comes from the static
 * functions faceRect and symbolInRect, which depend on their arguments alone.
 */
#include "ui/DLCodeUpCheckBoxCell.h"

#include "foundation/BezierPathAdditions.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/ui/View.h"
#include "artwork/DLStyle.h"

#include <cmath>

using platform::BezierPath;
using platform::Context;
using platform::Point;
using platform::Rect;

DLCodeUpCheckBoxCell::DLCodeUpCheckBoxCell()
{
    setChangesStateOnClick(true);
}

std::unique_ptr<platform::ui::Cell> DLCodeUpCheckBoxCell::copy() const
{
    auto cell = std::make_unique<DLCodeUpCheckBoxCell>();
    // Assigns the Cell part alone, which is enough while this class has no fields of its own; a
    // field added here must be copied here too.
    static_cast<Cell&>(*cell) = *this;
    return cell;
}

Rect DLCodeUpCheckBoxCell::faceRect(const Rect& cellFrame)
{
    // The half-point shift puts the one-point border on pixel centres: a frame of (0, 0, 20, 20)
    // gives (1.5, 2.5, 15, 15).
    Rect r = cellFrame.insetBy(2, 2);
    return Rect(r.minX() - 0.5, r.minY() + 0.5, r.width() - 1, r.height() - 1);
}

DLCodeUpCheckBoxCell::Symbol DLCodeUpCheckBoxCell::symbolInRect(const Rect& f, bool on)
{
    Rect s = f.insetBy(4, 4.5);
    s = Rect(s.minX(), s.minY(), s.width(), s.height() - 1);
    const double xLeft = s.minX() - 1;
    const double xRight = s.maxX();
    const double yMin = s.minY();
    const double yMax = s.maxY();
    Symbol symbol;
    // For the rectangle (2, 3, 15, 15) yMax is 12.5, so the dot sits at y 8.5 when off and 12.5
    // when on, while the bracket tops drop from 12.5 to 9.5. The dot thus moves from between the
    // brackets to above them.
    double dotY = std::trunc(yMax * 0.5) + 2.5;
    double d = 0;
    if (on) {
        dotY += 4;
        d = 3;
    }
    symbol.dot = Rect(xRight * 0.5 + 0.5, dotY, 4, 4);
    const double yTop = yMax - d;
    symbol.brackets = {
        {Point(xLeft, yTop), Point(xLeft + 3, yTop)},
        {Point(xRight - 3, yTop), Point(xRight - 0.5, yTop), Point(xRight - 0.5, yMin), Point(xRight - 3, yMin)},
        {Point(xLeft + 3, yMin), Point(xLeft + 0.5, yMin), Point(xLeft + 0.5, yTop)},
    };
    return symbol;
}

void DLCodeUpCheckBoxCell::drawFace(const Rect& frame) const
{
    Context* context = Context::current();
    if (!context)
        return;
    const Rect r = faceRect(frame);
    const BezierPath outline = BezierPath::bezierPathWithRoundedRect(r, 3, 3);
    if (!isHighlighted()) {
        context->saveGState();
        context->setShadow(DLStyle::controlButtonShadow());
        context->setFillColor(DLStyle::controlButtonShadow().shadowColor().value_or(platform::Color::blackColor()));
        context->fillPath(outline);
        context->restoreGState();
    }
    // The button gradient from top to bottom.
    context->saveGState();
    // The clip shapes the gradient to the rounded outline; it must be undone before the border,
    // whose outer half lies outside the outline.
    context->clipToPath(outline);
    context->drawLinearGradient(DLStyle::buttonGradient(), Point(r.midX(), r.maxY()), Point(r.midX(), r.minY()), 0);
    context->restoreGState();

    context->saveGState();
    foundation::drawInnerShadow(outline, DLStyle::highlightInnerShadow());
    BezierPath stroke = outline;
    stroke.setLineWidth(1);
    context->setStrokeColor(DLStyle::controlBorder());
    context->strokePathWithItsSettings(stroke);
    context->restoreGState();

    const Symbol symbol = symbolInRect(Rect(r.minX() + 0.5, r.minY() + 0.5, r.width(), r.height()), state() == 1);
    context->saveGState();
    context->setFillColor(DLStyle::symbolColor());
    context->fillPath(BezierPath::bezierPathWithOvalInRect(symbol.dot));
    context->setStrokeColor(DLStyle::symbolColor());
    for (const auto& line : symbol.brackets) {
        BezierPath path;
        path.moveToPoint(line.front());
        for (size_t i = 1; i < line.size(); ++i)
            path.lineToPoint(line[i]);
        context->strokePathWithItsSettings(path);
    }
    context->restoreGState();

    if (isHighlighted()) {
        context->saveGState();
        context->setBlendMode(platform::BlendMode::SourceAtop);
        context->setFillColor(platform::Color::colorWithCalibratedRed(0, 0, 0, 0.1));
        context->fillRect(Rect(0, 0, frame.width(), frame.height()));
        context->restoreGState();
    }
}

void DLCodeUpCheckBoxCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    Context* target = Context::current();
    if (!target || frame.width() <= 0 || frame.height() <= 0)
        return;
    // The face goes into an image first so that the pressed darkening
    // (source-atop) touches only the face, and it is placed with one opacity.
    constexpr double kScale = 2;
    // Rounding up keeps a fractional edge: a width of 10.25 needs 20.5 pixels and gets 21.
    platform::Bitmap bitmap(int(std::ceil(frame.width() * kScale)), int(std::ceil(frame.height() * kScale)));
    {
        auto offscreen = Context::bitmapContext(bitmap, kScale);
        Context::Scope scope(offscreen.get());
        drawFace(frame);
    }
    target->saveGState();
    if (controlView.isFlipped()) {
        // The two calls map y to height - y, so in a frame 20 high the image's bottom edge, y 0,
        // lands at 20, which is the bottom of a flipped view.
        target->scaleCTM(1, -1);
        target->translateCTM(0, -frame.height());
    }
    target->setAlpha(opacityForEnabled(isEnabled()));
    target->drawImage(bitmap, Rect(0, 0, frame.width(), frame.height()));
    target->restoreGState();
}

void DLCodeUpCheckBoxCell::drawInteriorWithFrame(const Rect&, platform::ui::View&)
{
    // No title and no standard image: the face is the whole appearance.
}
