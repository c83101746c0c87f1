/*
 * Draws a small triangle into the current graphics context, taking its direction from the open
 * flag and its colours from the selected and active flags. The image method hands the same drawing
 * to DLLooksmith::imageDrawnBy, so the picture and the direct drawing share one set of shapes and
 * colours.
 */
#include "artwork/DLLooksmithExtras.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"

using platform::BezierPath;
using platform::Color;
using platform::Context;

void DLLooksmithExtras::drawDisclosureTriangleOpen(bool open, bool isSelected, bool isActive)
{
    Context* context = Context::current();
    if (!context)
        return;
    BezierPath triangle;
    if (open) {
        // The level base lies at 11.5, so its 1-point outline covers exactly the row from 11 to
        // 12.
        triangle.moveToPoint({7.5, 4.5});
        triangle.lineToPoint({3.5, 11.5});
        triangle.lineToPoint({11.5, 11.5});
    } else {
        triangle.moveToPoint({10.5, 8.5});
        triangle.lineToPoint({3.5, 4.5});
        triangle.lineToPoint({3.5, 12.5});
    }
    triangle.closePath();
    // Selection decides the outline before activity does, while the fill below tests activity
    // first: selected and active together give a white outline around the tableSelectionColorTop()
    // fill.
    const Color stroke = isSelected ? Color::whiteColor()
                                    : (isActive ? DLLooksmith::tableSelectionColorBottom() : DLLooksmith::staticTextColor());
    context->saveGState();
    if (isActive) {
        context->setFillColor(DLLooksmith::tableSelectionColorTop());
        context->fillPath(triangle);
    } else if (isSelected) {
        DLFillWithGradient(triangle, DLLooksmith::inspectorButtonGradient(), -90);
    } else {
        context->setFillColor(DLLooksmith::lighterStaticTextColor());
        context->fillPath(triangle);
    }
    context->setStrokeColor(stroke);
    context->setLineWidth(1);
    context->strokePath(triangle);
    context->restoreGState();
}

std::shared_ptr<platform::Image> DLLooksmithExtras::imageOfDisclosureTriangleOpen(bool open, bool isSelected,
                                                                                  bool isActive)
{
    return DLLooksmith::imageDrawnBy({16, 16}, [=] { drawDisclosureTriangleOpen(open, isSelected, isActive); });
}
