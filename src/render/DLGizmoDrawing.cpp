// How handles look on the canvas: drawn by the graphics that own them, into
// the current context, in view space.

#include "render/DLGizmo.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "platform/Context.h"
#include "ui/artwork/DLStyle.h"

namespace {

// Half the side of a square handle, in view points.
constexpr double kSquareHalfSide = 3.5;

} // namespace

// The centre goes through DLPointOnHalfPixel first, and the square is built around the result: a
// centre at 10.5 gives edges at 7 and 14. The one-point outline straddles those edges, so the
// handle covers 8 by 8 points. Hovering changes only the fill, to the outline's colour.
void DLGizmo::drawSquareGizmoAtPoint(platform::Point viewPoint, bool hovered)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const platform::Point c = DLPointOnHalfPixel(viewPoint);
    const platform::Rect square(c.x - kSquareHalfSide, c.y - kSquareHalfSide, 2 * kSquareHalfSide,
                                2 * kSquareHalfSide);
    // Fill comes before stroke because the inner half of the outline lies over the fill and would
    // be hidden in the other order.
    context->saveGState();
    context->setFillColor(hovered ? DLStyle::selectedGraphicOutlineColor() : platform::Color::whiteColor());
    context->fillRect(square);
    context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
    context->setLineWidth(1);
    context->strokeRect(square);
    context->restoreGState();
}

// The flags combine freely: selected picks the fill, hovered the outline's colour and width.
void DLGizmo::drawCircularGizmoAtPoint(platform::Point viewPoint, bool selected, bool hovered, bool ghost)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const platform::BezierPath circle =
        foundation::bezierPathWithCircleAtCenter(DLPointOnHalfPixel(viewPoint), DLStyle::controlPointRadius());
    context->saveGState();
    // Fill and outline are each composited at half alpha, so the fill shows through the outline's
    // inner half.
    if (ghost)
        context->setAlpha(0.5);
    context->setFillColor(selected ? DLStyle::selectedControlPointStrokeColor() : platform::Color::whiteColor());
    context->fillPath(circle);
    context->setStrokeColor(hovered ? DLStyle::selectedControlPointStrokeColor() : platform::Color::blackColor());
    context->setLineWidth(hovered ? 2 : 1);
    context->strokePath(circle);
    context->restoreGState();
}
