/*
 * These helpers draw on a platform context, either one passed in or the current one, and those
 * that take the current one do nothing when there is none. The fills that need their own shadow,
 * blend mode or color save and restore the state around it. The emboss and side-line helpers leave
 * their settings on the context, so a caller that draws on has to bracket them itself.
 */
#include "ui/chrome/DLControlKitDrawing.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLStyle.h"
#include "foundation/BezierPathAdditions.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Shadow.h"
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

// d is the y scale of the matrix: 2 means that y grows downwards, -2 that it grows upwards.
bool DLControlKitIsFlipped(const platform::Context& context) { return context.ctm().d > 0; }

DLControlLayerScope::DLControlLayerScope(double alpha) : m_context(platform::Context::current())
{
    if (!m_context)
        return;
    // The alpha is set after the save and before the layer opens, so it applies to the layer as a
    // whole and is undone with the state.
    m_context->saveGState();
    m_context->setAlpha(alpha);
    m_context->beginTransparencyLayer();
}

DLControlLayerScope::~DLControlLayerScope()
{
    if (!m_context)
        return;
    // The reverse of the constructor's order: the layer has to close before the state it was
    // opened in goes.
    m_context->endTransparencyLayer();
    m_context->restoreGState();
}

void DLDrawRaisedControlShape(const platform::BezierPath& shape, const platform::Color& base,
                              const platform::Shadow* castShadow)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    if (castShadow)
        c->setShadow(*castShadow);
    c->setFillColor(base);
    c->fillPath(shape);
    // Restoring here drops the cast shadow, so only the base fill throws it and not the gradient.
    c->restoreGState();
    DLFillWithGradient(shape, DLStyle::buttonGradient(), 90);
    foundation::drawInnerShadow(shape, DLStyle::highlightInnerShadow());
}

void DLDarkenDrawn(const platform::Rect& rect, const platform::Color& color)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setBlendMode(platform::BlendMode::SourceAtop);
    c->setFillColor(color);
    c->fillRect(rect);
    c->restoreGState();
}
