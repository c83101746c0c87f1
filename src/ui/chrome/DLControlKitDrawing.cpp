#include "ui/chrome/DLControlKitDrawing.h"

#include "platform/AffineTransform.h"
#include "platform/Context.h"

platform::BezierPath DLControlKitLine(platform::Point from, platform::Point to)
{
    platform::BezierPath line;
    line.moveToPoint(from);
    line.lineToPoint(to);
    return line;
}

void DLControlKitSetEmboss(platform::Context& context)
{
    context.setShadow(platform::Size{0, -1}, 0, platform::Color::colorWithWhite(1, 0.7));
}

void DLControlKitStrokeSideLine(platform::Context& context, double x, const platform::Color& color)
{
    context.setLineWidth(1);
    context.setStrokeColor(color);
    context.strokePath(DLControlKitLine({x, 1}, {x, 22}));
}

bool DLControlKitIsFlipped(const platform::Context& context) { return context.ctm().d > 0; }
