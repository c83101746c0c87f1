// How handles look on the canvas: drawn by the graphics that own them, into
// the current context, in view space.

#include "model/editing/DLGizmo.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "platform/Context.h"
#include "artwork/DLStyle.h"

void DLGizmo::drawSquareGizmoAtPoint(platform::Point viewPoint, bool hovered)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const double r = DLStyle::controlPointRadius();
    const platform::Point c = DLPointOnHalfPixel(viewPoint);
    platform::BezierPath square = platform::BezierPath::bezierPathWithRect(platform::Rect(c.x - r, c.y - r, 2 * r, 2 * r));
    context->saveGState();
    context->setFillColor(hovered ? DLStyle::selectedControlPointStrokeColor() : DLStyle::controlPointFillColor());
    context->setStrokeColor(hovered ? DLStyle::selectedControlPointStrokeColor() : DLStyle::controlPointStrokeColor());
    context->setLineWidth(1);
    context->fillPath(square);
    // Twice: the edge reads darker than the fill against any background.
    context->strokePath(square);
    context->strokePath(square);
    context->restoreGState();
}

void DLGizmo::drawCircularGizmoAtPoint(platform::Point viewPoint, bool selected, bool hovered, bool ghost)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const double r = DLStyle::controlPointRadius();
    const platform::Point c = DLPointOnHalfPixel(viewPoint);
    const platform::BezierPath circle =
        platform::BezierPath::bezierPathWithOvalInRect(platform::Rect(c.x - r, c.y - r, 2 * r, 2 * r));
    const bool emphasised = selected || hovered;
    context->saveGState();
    context->setFillColor(DLStyle::controlPointFillColor());
    context->fillPath(circle);
    if (ghost)
        context->setStrokeColor(DLStyle::ghostControlPointStrokeColor());
    else
        context->setStrokeColor(emphasised ? DLStyle::selectedControlPointStrokeColor()
                                           : DLStyle::controlPointStrokeColor());
    context->setLineWidth(emphasised ? 4 : 1);
    context->strokePath(circle);
    context->restoreGState();
}
