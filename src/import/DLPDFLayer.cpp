#include "import/DLPDFLayer.h"

#include "platform/Context.h"

#include <array>
#include <cmath>

namespace {

// The smallest rectangle enclosing a rectangle's mapped corners; a null
// rectangle stays null.
platform::Rect pdfLayerEnclosingRect(const platform::AffineTransform& transform, const platform::Rect& rect)
{
    return rect.isNull() ? rect : transform.transformRect(rect);
}

} // namespace

DLPDFLayer::~DLPDFLayer() = default;
DLPDFClipping::~DLPDFClipping() = default;

platform::Rect DLPDFLayer::bounds() const
{
    return platform::Rect::null();
}

platform::Rect DLPDFLayer::frame() const
{
    return bounds();
}

bool DLPDFLayer::detectVisibility() const
{
    const platform::Rect f = frame();
    return f.size.width != 0 && f.size.height != 0 && m_opacity != 0;
}

void DLPDFLayer::transform(const platform::AffineTransform&)
{
}

platform::Rect DLPDFLayer::boundsForShadow(const std::optional<platform::Shadow>& shadow) const
{
    const platform::Rect b = bounds();
    if (!shadow)
        return b;
    const double blur = shadow->shadowBlurRadius();
    return b.offsetBy(shadow->shadowOffset().width, shadow->shadowOffset().height).insetBy(-blur, -blur);
}

QString DLPDFLayer::nameOfBlendMode(int mode)
{
    static const std::array<const char*, 16> names = {
        "Normal",     "Multiply",  "Screen",    "Overlay",    "Darken",     "Lighten", "ColorDodge", "ColorBurn",
        "SoftLight",  "HardLight", "Difference", "Exclusion", "Hue",        "Saturation", "Color",   "Luminosity",
    };
    if (mode < 0 || mode >= int(names.size()))
        return QStringLiteral("?");
    return QString::fromLatin1(names[size_t(mode)]);
}

// ---- group ----------------------------------------------------------------

void DLPDFGroupLayer::setSublayers(std::vector<std::shared_ptr<DLPDFLayer>> sublayers)
{
    m_sublayers = std::move(sublayers);
}

bool DLPDFGroupLayer::setClip(const std::shared_ptr<DLPDFLayer>& clip)
{
    if (clip && !dynamic_cast<const DLPDFClipping*>(clip.get()))
        return false;
    m_clip = clip;
    return true;
}

const DLPDFClipping* DLPDFGroupLayer::clipping() const
{
    return dynamic_cast<const DLPDFClipping*>(m_clip.get());
}

platform::Rect DLPDFGroupLayer::bounds() const
{
    if (m_clip)
        return m_clip->bounds();
    platform::Rect result = platform::Rect::null();
    for (const auto& layer : m_sublayers)
        if (layer)
            result = result.united(layer->bounds());
    return result;
}

platform::Rect DLPDFGroupLayer::frame() const
{
    if (m_clip)
        return m_clip->frame();
    platform::Rect result = platform::Rect::null();
    for (const auto& layer : m_sublayers)
        if (layer)
            result = result.united(layer->frame());
    return result;
}

bool DLPDFGroupLayer::detectVisibility() const
{
    bool any = false;
    for (const auto& layer : m_sublayers)
        any = any || layer != nullptr;
    return any && opacity() != 0;
}

void DLPDFGroupLayer::transform(const platform::AffineTransform& transform)
{
    for (const auto& layer : m_sublayers)
        if (layer)
            layer->transform(transform);
}

bool DLPDFGroupLayer::hasNoAttributes() const
{
    const std::optional<platform::Shadow>& s = shadow();
    const bool shadowShows = s && s->shadowColor() && s->shadowColor()->alphaComponent() != 0;
    return !m_mask && blendMode() == 0 && !shadowShows && !m_clip && opacity() == 1;
}

// ---- path -----------------------------------------------------------------

platform::Rect DLPDFBezierLayer::bounds() const
{
    return m_path.isEmpty() ? platform::Rect() : m_path.bounds();
}

platform::Rect DLPDFBezierLayer::frame() const
{
    platform::Rect result = bounds();
    if (m_path.lineWidth() > 0 && m_stroke) {
        const platform::BezierPath outline = m_path.strokeOutline();
        if (!outline.isEmpty())
            result = result.united(outline.bounds());
    }
    return result.united(boundsForShadow(shadow()));
}

bool DLPDFBezierLayer::detectVisibility() const
{
    if (!DLPDFLayer::detectVisibility())
        return false;
    const bool filled = m_fill && m_fill->opacity() > 0;
    const bool stroked = m_path.lineWidth() > 0 && m_stroke && m_stroke->opacity() > 0;
    return filled || stroked;
}

void DLPDFBezierLayer::transform(const platform::AffineTransform& transform)
{
    m_path.transformUsingAffineTransform(transform);
    if (m_fill)
        m_fill->transform(transform);
    if (m_stroke)
        m_stroke->transform(transform);
}

void DLPDFBezierLayer::clip(platform::Context& context) const
{
    context.clipToPath(m_path);
}

// ---- text -----------------------------------------------------------------

namespace {

// The first line's baseline from the top of the layout (0 without lines).
double pdfTextBaseline(const platform::TextLayout& layout)
{
    const auto& lines = layout.lineFragments();
    return lines.empty() ? 0 : lines.front().baseline;
}

} // namespace

platform::Rect DLPDFTextLayer::bounds() const
{
    if (!m_text)
        return platform::Rect();
    // Unbounded width: the text stays on one line. The layout's space is
    // y-down from the top; the layer's is y-up from the baseline.
    const platform::TextLayout layout(*m_text, 0);
    const platform::Rect used = layout.usedRect().standardized();
    const double baseline = pdfTextBaseline(layout);
    return platform::Rect(used.minX(), baseline - used.maxY(), used.width(), used.height());
}

platform::Rect DLPDFTextLayer::frame() const
{
    return pdfLayerEnclosingRect(m_transform, bounds());
}

bool DLPDFTextLayer::detectVisibility() const
{
    return m_text && !m_text->isEmpty() && DLPDFLayer::detectVisibility();
}

void DLPDFTextLayer::transform(const platform::AffineTransform& transform)
{
    m_transform.append(transform);
}

void DLPDFTextLayer::clip(platform::Context& context) const
{
    platform::BezierPath outline;
    if (m_text && !m_text->isEmpty()) {
        const platform::TextLayout layout(*m_text, 0);
        // The top-left corner sits the baseline's depth above the origin.
        outline = layout.glyphOutlines(platform::Point{0, pdfTextBaseline(layout)}, false);
        outline.transformUsingAffineTransform(m_transform);
    }
    // Text without glyphs clips everything away, as an empty clip path does.
    context.clipToPath(outline, platform::WindingRule::NonZero);
}

// ---- image ----------------------------------------------------------------

platform::Rect DLPDFImageLayer::bounds() const
{
    if (!m_image)
        return platform::Rect();
    return platform::Rect(0, 0, m_image->size().width, m_image->size().height);
}

platform::Rect DLPDFImageLayer::frame() const
{
    return pdfLayerEnclosingRect(m_transform, bounds().united(boundsForShadow(shadow())));
}

bool DLPDFImageLayer::detectVisibility() const
{
    return DLPDFLayer::detectVisibility() && m_image != nullptr;
}

void DLPDFImageLayer::transform(const platform::AffineTransform& transform)
{
    m_transform.append(transform);
}
