// How handles look on the canvas: drawn by the graphics that own them, into
// the current context, in view space.

#include "model/editing/DLGizmo.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "platform/Context.h"
#include "artwork/DLStyle.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The colour in sRGB, the space the context hands to cairo unconverted: the
// same components reach the surface, without a colour-space conversion on
// every composite. The style's few colours are converted once.
platform::Color inSRGB(const platform::Color& colour)
{
    if (colour.isPattern() || colour.colorSpace() == platform::ColorSpace::SRGB)
        return colour;
    thread_local std::vector<std::pair<platform::Color, platform::Color>> converted;
    for (const auto& [from, to] : converted)
        if (from == colour)
            return to;
    const platform::RGBA c = colour.srgbComponents();
    platform::Color result = platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, c.alpha);
    if (converted.size() >= 8)
        converted.erase(converted.begin());
    converted.emplace_back(colour, result);
    return result;
}

} // namespace

void DLGizmo::SquareBatch::add(platform::Point viewPoint, bool hovered)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const double r = DLStyle::controlPointRadius();
    const platform::Point c = DLPointOnHalfPixel(viewPoint);
    const platform::Rect square(c.x - r, c.y - r, 2 * r, 2 * r);
    // The pixels the handle touches: the square grown by half the line
    // width (its mitred corners stay within), mapped to the device.
    const platform::AffineTransform ctm = context->ctm();
    const platform::Rect stroked = square.insetBy(-0.5, -0.5);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const platform::Point corner : {platform::Point{stroked.minX(), stroked.minY()},
                                         platform::Point{stroked.maxX(), stroked.minY()},
                                         platform::Point{stroked.minX(), stroked.maxY()},
                                         platform::Point{stroked.maxX(), stroked.maxY()}}) {
        const platform::Point d = ctm.transformPoint(corner);
        minX = std::min(minX, d.x);
        minY = std::min(minY, d.y);
        maxX = std::max(maxX, d.x);
        maxY = std::max(maxY, d.y);
    }
    // Gathered only on an unturned grid where the stroke's outer edges fall
    // on whole device pixels, as on the canvas at any backing scale. A turned
    // square's antialiased edges can blend with different rounding when
    // cairo fills a compound path, so those handles are drawn at once.
    const auto whole = [](double v) { return std::isfinite(v) && std::abs(v - std::round(v)) < 1e-9; };
    if (ctm.b != 0 || ctm.c != 0 || !whole(minX) || !whole(minY) || !whole(maxX) || !whole(maxY)) {
        flush();
        drawSquareGizmoAtPoint(viewPoint, hovered);
        return;
    }
    // The inner edge of the stroke on whole device pixels too: the stroke's
    // pixels are then all covered fully, the square's inside as well.
    const platform::Rect inside = square.insetBy(0.5, 0.5);
    for (const platform::Point corner : {platform::Point{inside.minX(), inside.minY()},
                                         platform::Point{inside.maxX(), inside.maxY()}}) {
        const platform::Point d = ctm.transformPoint(corner);
        if (!whole(d.x) || !whole(d.y))
            m_onWholePixels = false;
    }
    const platform::Rect reach(minX, minY, maxX - minX, maxY - minY);
    // On whole pixels: reaches that share no pixel only touch along an edge.
    const auto overlaps = [&reach](const platform::Rect& other) {
        return reach.minX() < other.maxX() && other.minX() < reach.maxX() && reach.minY() < other.maxY() &&
               other.minY() < reach.maxY();
    };
    if (std::any_of(m_reach.begin(), m_reach.end(), overlaps))
        flush();
    m_squares[hovered ? 1 : 0].appendBezierPathWithRect(square);
    m_edges[hovered ? 1 : 0].appendBezierPathWithRect(stroked);
    if (inside.size.width > 0 && inside.size.height > 0)
        m_insides[hovered ? 1 : 0].appendBezierPathWithRect(inside);
    else
        m_onWholePixels = false;
    m_reach.push_back(reach);
}

void DLGizmo::SquareBatch::flush()
{
    if (m_reach.empty())
        return;
    platform::Context* context = platform::Context::current();
    if (context) {
        // The colours are looked up and converted once for the whole batch.
        const platform::Color fills[2] = {inSRGB(DLStyle::controlPointFillColor()),
                                          inSRGB(DLStyle::selectedControlPointStrokeColor())};
        const platform::Color strokes[2] = {inSRGB(DLStyle::controlPointStrokeColor()),
                                            inSRGB(DLStyle::selectedControlPointStrokeColor())};
        const auto opaque = [](const platform::Color& colour) {
            return !colour.isPattern() && colour.alphaComponent() >= 1;
        };
        // Opaque colours over whole pixels, composited plainly into an image
        // through a clip that cuts no pixel: the stroke's pixels end up in
        // its colour and the inside's in the fill's, whatever lay below, as
        // the gathered handles do not overlap. Boxes on the pixel grid fill
        // without the scan conversion a stroke takes.
        // (The stroke's corners square: mitred within the limit, undashed.)
        const bool boxes = m_onWholePixels && context->surfaceKind() == platform::SurfaceKind::Image &&
                           context->lineJoin() == platform::LineJoinStyle::Miter &&
                           context->miterLimit() > M_SQRT2 && !context->isLineDashed() &&
                           context->alpha() >= 1 && context->blendMode() == platform::BlendMode::Normal &&
                           !context->shadow() && opaque(fills[0]) && opaque(fills[1]) && opaque(strokes[0]) &&
                           opaque(strokes[1]) && context->clipIsOnWholeDevicePixels();
        context->saveGState();
        context->setLineWidth(1);
        for (int k = 0; k < 2; ++k) {
            if (m_squares[k].isEmpty())
                continue;
            if (boxes) {
                context->setFillColor(strokes[k]);
                context->fillPath(m_edges[k]);
                if (!(fills[k] == strokes[k])) {
                    context->setFillColor(fills[k]);
                    context->fillPath(m_insides[k]);
                }
                continue;
            }
            context->setFillColor(fills[k]);
            context->setStrokeColor(strokes[k]);
            context->fillPath(m_squares[k]);
            // Twice: the edge reads darker than the fill against any background.
            context->strokePath(m_squares[k]);
            context->strokePath(m_squares[k]);
        }
        context->restoreGState();
    }
    for (int k = 0; k < 2; ++k) {
        m_squares[k].removeAllPoints();
        m_edges[k].removeAllPoints();
        m_insides[k].removeAllPoints();
    }
    m_onWholePixels = true;
    m_reach.clear();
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
