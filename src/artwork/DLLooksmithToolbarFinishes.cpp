#include "artwork/DLLooksmithToolbarFinishes.h"

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Shadow;

DLToolbarFinishes::DLToolbarFinishes(const Color& item, const Color& secondary, double scale)
    : m_item(item),
      m_itemGradient(item, secondary),
      m_silverGradient(DLLooksmith::silverItem(), shadowed(DLLooksmith::silverItem(), 0.195)),
      m_edgeShadow(shadowOf(Color::blackColor(), 0, -1, 0)),
      m_topHighlight(shadowOf(Color::whiteColor().colorWithAlphaComponent(0.44), 0, -1, 1)),
      m_scale(scale)
{
}

Color DLToolbarFinishes::highlighted(const Color& color, double level)
{
    return color.highlightWithLevel(level).value_or(color);
}

Color DLToolbarFinishes::shadowed(const Color& color, double level)
{
    return color.shadowWithLevel(level).value_or(color);
}

Shadow DLToolbarFinishes::shadowOf(const Color& color, double dx, double dy, double blur)
{
    return Shadow(color, platform::Size{dx, dy}, blur);
}

void DLToolbarFinishes::fill(const BezierPath& path, const Gradient& gradient, double angle) const
{
    DLFillWithGradient(path, gradient, angle);
}

void DLToolbarFinishes::fillWithShadow(const BezierPath& path, const Gradient& gradient, const Shadow& shadow,
                                       double angle) const
{
    DLDrawWithOuterShadow(shadow, m_scale, [&] { DLFillWithGradient(path, gradient, angle); });
}

void DLToolbarFinishes::fillSolidWithShadow(const BezierPath& path, const Color& color, const Shadow& shadow) const
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    DLSetArtworkShadow(*context, shadow, m_scale);
    context->setFillColor(color);
    context->fillPath(path);
    context->restoreGState();
}

void DLToolbarFinishes::strokeWithShadow(const BezierPath& path, const Color& color, double width,
                                         const Shadow& shadow) const
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    DLSetArtworkShadow(*context, shadow, m_scale);
    context->setStrokeColor(color);
    context->setLineWidth(width);
    context->strokePath(path);
    context->restoreGState();
}

void DLToolbarFinishes::highlight(const BezierPath& path) const
{
    DLDrawInnerShadow(path, m_topHighlight, m_scale);
}

void DLToolbarFinishes::raised(const BezierPath& path, const Gradient& gradient, double angle) const
{
    fillWithShadow(path, gradient, m_edgeShadow, angle);
    highlight(path);
}

void DLToolbarFinishes::raisedSolid(const BezierPath& path, const Color& color) const
{
    fillSolidWithShadow(path, color, m_edgeShadow);
    highlight(path);
}

void DLDrawToolbarMenuMarker(double x)
{
    DLToolbarFillSolid(DLClosedPolygon({{x, 4}, {x + 7, 4}, {x + 3.5, 0}}), Color::whiteColor());
}

BezierPath DLToolbarCutOut(const BezierPath& outline, std::initializer_list<BezierPath> holes)
{
    BezierPath path = outline;
    for (const BezierPath& hole : holes)
        path.appendBezierPath(hole);
    path.setWindingRule(platform::WindingRule::EvenOdd);
    return path;
}

BezierPath DLToolbarStarPath(Point centre, int points, double outer, double inner)
{
    BezierPath path;
    const int corners = inner > 0 ? points * 2 : points;
    for (int i = 0; i < corners; ++i) {
        const double radius = inner > 0 && i % 2 == 1 ? inner : outer;
        const double angle = M_PI / 2 + 2 * M_PI * i / corners;
        const Point corner{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        if (i == 0)
            path.moveToPoint(corner);
        else
            path.lineToPoint(corner);
    }
    path.closePath();
    return path;
}

void DLToolbarStroke(const BezierPath& path, const Color& color, double width, platform::LineCapStyle cap)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setStrokeColor(color);
    context->setLineWidth(width);
    context->setLineCap(cap);
    context->strokePath(path);
    context->restoreGState();
}

void DLToolbarFillSolid(const BezierPath& path, const Color& color)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setFillColor(color);
    context->fillPath(path);
    context->restoreGState();
}

void DLToolbarInLayer(double alpha, const std::function<void()>& draw)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setAlpha(alpha);
    context->beginTransparencyLayer();
    draw();
    context->endTransparencyLayer();
    context->restoreGState();
}
