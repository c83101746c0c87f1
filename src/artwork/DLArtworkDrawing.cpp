/*
 * Shared helpers for drawing artwork: fitting a design into a frame, gradient fills, shadows, text
 * blocks and simple paths. Most of the drawing helpers take the current context and do nothing
 * without one. Changes to its state are bracketed by save and restore, except in
 * DLSetArtworkShadow, whose callers do the bracketing. Shadows are scaled by hand, by the
 * artwork's scale times the device scale, before they reach the context.
 */
#include "artwork/DLArtworkDrawing.h"

#include "artwork/DLLooksmith.h"
#include "foundation/BezierPathAdditions.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Context;
using platform::Rect;
using platform::Shadow;
using platform::Size;

DLArtworkFrame::DLArtworkFrame(Size design, const Rect& frame, qint64 resizing) : m_context(Context::current())
{
    if (!m_context)
        return;
    // Saved before any early return, because the destructor restores whenever there is a context.
    // Returning first would leave the two unbalanced.
    m_context->saveGState();
    const Rect resized = DLResizingRect(resizing, Rect(0, 0, design.width, design.height), frame);
    // A design of 100 by 50 resized to 200 by 50 gives sx 2 and sy 1. Shadows have a single scale,
    // so the smaller one, 1, is used for them.
    const double sx = resized.size.width / design.width;
    const double sy = resized.size.height / design.height;
    // A design side of zero makes the division infinite or not a number, and an empty target makes
    // the scale 0. In these cases the transform is left alone and m_canDraw isn't set.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0
        || !std::isfinite(resized.origin.x) || !std::isfinite(resized.origin.y))
        return;
    // Moved before scaling, so the origin counts in the caller's units. The other way round it
    // would be multiplied by sx and sy.
    m_context->translateCTM(resized.origin.x, resized.origin.y);
    m_context->scaleCTM(sx, sy);
    m_shadowScale = std::min(sx, sy);
    m_canDraw = true;
}

DLArtworkFrame::~DLArtworkFrame()
{
    if (m_context)
        m_context->restoreGState();
}

void DLDrawAtDesignSize(Size design, const DLFrameDrawing& frameVariant)
{
    // The frame has the size of the design itself, so the fitting leaves the scale at 1.
    frameVariant(Rect(0, 0, design.width, design.height), qint64(DLResizingBehavior::AspectFit));
}

void DLDrawEmbedded(const Rect& inner, const DLFrameDrawing& frameVariant)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    // The clip comes before the move because inner is given in the caller's coordinates. The
    // variant then draws in a frame that starts at zero.
    context->clipToRect(inner);
    context->translateCTM(inner.origin.x, inner.origin.y);
    frameVariant(Rect(0, 0, inner.size.width, inner.size.height), qint64(DLResizingBehavior::Stretch));
    context->restoreGState();
}

// Keeps the colour unchanged if no highlight can be computed for it; shadowed() does the same.
platform::Color DLArtworkColor::highlighted(const platform::Color& color, double level)
{
    return color.highlightWithLevel(level).value_or(color);
}

platform::Color DLArtworkColor::shadowed(const platform::Color& color, double level)
{
    return color.shadowWithLevel(level).value_or(color);
}

void DLFillWithGradient(const BezierPath& path, const platform::Gradient& gradient, double degrees)
{
    Context* context = Context::current();
    if (!context || path.isEmpty())
        return;
    platform::Point start, end;
    foundation::angleGradientPoints(path, degrees, &start, &end);
    context->saveGState();
    context->clipToPath(path);
    // The gradient is extended beyond both end points so that no part of the path stays unpainted,
    // and the clip confines it to the path.
    context->drawLinearGradient(gradient, start, end,
                                platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    context->restoreGState();
}

namespace {

// Device pixels per point of the context's base transform (2 on a 2× bitmap).
double artworkDeviceScale(const Context& context)
{
    // On a 2× bitmap the determinant is 4 and the root 2. A flipped axis makes it -4, hence the
    // absolute value. Scaling added later by the artwork isn't in the base transform, so callers
    // pass it separately.
    const double scale = std::sqrt(std::fabs(context.baseTransform().determinant()));
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

Shadow artworkScaledShadow(const Shadow& shadow, double scale)
{
    const Size offset = shadow.shadowOffset();
    return Shadow(shadow.shadowColor(), Size{offset.width * scale, offset.height * scale},
                  shadow.shadowBlurRadius() * scale);
}

} // namespace

void DLSetArtworkShadow(Context& context, const Shadow& shadow, double scale)
{
    // With an artwork scale of 1.5 on a 2× bitmap the factor is 3, so a blur of 5 becomes 15.
    context.setShadow(artworkScaledShadow(shadow, scale * artworkDeviceScale(context)));
}

void DLDrawWithOuterShadow(const Shadow& shadow, double shadowScale, const std::function<void()>& fill)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    DLSetArtworkShadow(*context, shadow, shadowScale);
    // The layer makes everything fill() draws cast one common shadow. Without it each shape would
    // cast its own, also onto the shapes beneath. The shadow must be set before the layer begins,
    // as it is applied when the layer is composited.
    context->beginTransparencyLayer();
    fill();
    context->endTransparencyLayer();
    context->restoreGState();
}

void DLDrawWithShadow(const Shadow& shadow, const std::function<void()>& draw)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    DLSetArtworkShadow(*context, shadow);
    // No layer here, so each drawing operation gets the shadow separately.
    draw();
    context->restoreGState();
}

void DLDrawInnerShadow(const BezierPath& path, const Shadow& shadow, double shadowScale)
{
    Context* context = Context::current();
    if (!context)
        return;
    foundation::drawInnerShadow(path, artworkScaledShadow(shadow, shadowScale * artworkDeviceScale(*context)));
}

double DLArtworkFontPoints(DLArtworkFontSize size)
{
    switch (size) {
    case DLArtworkFontSize::Small: return 11;
    case DLArtworkFontSize::Label: return 10;
    case DLArtworkFontSize::Mini: return 9;
    // Regular shares the 13 below, which also answers a value outside the enumeration.
    case DLArtworkFontSize::Regular: break;
    }
    return 13;
}

platform::Font DLArtworkFont(platform::FontRole role, DLArtworkFontSize size)
{
    return platform::Font::fontForRole(role, DLArtworkFontPoints(size));
}

// Returns the height of the laid-out text, even where the clip cuts it, or 0 if nothing was drawn.
// Lines wrap at the width of the rectangle.
double DLDrawTextBlock(const QString& text, const Rect& textRect, const platform::Font& font,
                       const platform::Color& color, qint64 alignment, Size offset)
{
    Context* context = Context::current();
    if (!context || text.isEmpty())
        return 0;
    platform::ParagraphStyle style;
    style.alignment = platform::textAlignmentFromInt(alignment);
    const platform::TextLayout layout(text, font, color, style, textRect.size.width);
    const auto& lines = layout.lineFragments();
    const double height = lines.empty() ? 0 : lines.back().rect.maxY() - lines.front().rect.minY();
    // Centred vertically, not rounded; the text hangs down from its top.
    const double y = textRect.origin.y + (textRect.size.height - height) * 0.5;
    context->saveGState();
    // The clip stays at the rectangle and doesn't follow the offset, so shifted text may be cut
    // off at its edge.
    context->clipToRect(textRect);
    // For a rectangle at 0 of height 40 and text of height 20, y is 10 and the text is placed at
    // 30, its edge of greatest y. Text of height 60 gives y -10 and overflows equally at both
    // ends.
    context->drawText(layout, platform::Point{textRect.origin.x + offset.width, y + height + offset.height}, false);
    context->restoreGState();
    return height;
}

platform::BezierPath DLLinePath(platform::Point from, platform::Point to)
{
    platform::BezierPath path;
    path.moveToPoint(from);
    path.lineToPoint(to);
    return path;
}

platform::BezierPath DLClosedPolygon(std::initializer_list<platform::Point> points)
{
    platform::BezierPath path;
    bool first = true;
    for (const platform::Point& point : points) {
        if (first)
            path.moveToPoint(point);
        else
            path.lineToPoint(point);
        first = false;
    }
    // Adds the last side back to the first point, so callers needn't repeat that point.
    path.closePath();
    return path;
}
