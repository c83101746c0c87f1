// Layers drawing themselves into a context: an inspection aid that shows a
// recorded page without importing it. Only what a context can show plainly
// is drawn: solid paints, clips, text, images, opacity, blend modes and
// shadows. The rest is named once per drawing in the PDF import log.
#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"

#include "import/DLImportLimits.h"
#include "platform/Context.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One drawing: the outermost draw() opens it, nested ones join it. The log
// lines it has written, so that each is written once per drawing.
struct PDFDrawingSession {
    int depth = 0;
    QSet<QString> logged;
};

PDFDrawingSession& pdfDrawingSession()
{
    thread_local PDFDrawingSession session;
    return session;
}

class PDFDrawingScope {
public:
    PDFDrawingScope()
    {
        if (pdfDrawingSession().depth++ == 0)
            pdfDrawingSession().logged.clear();
    }
    ~PDFDrawingScope() { --pdfDrawingSession().depth; }
    PDFDrawingScope(const PDFDrawingScope&) = delete;
    PDFDrawingScope& operator=(const PDFDrawingScope&) = delete;
};

void pdfLogOncePerDrawing(const QString& message)
{
    PDFDrawingSession& session = pdfDrawingSession();
    if (session.logged.contains(message))
        return;
    session.logged.insert(message);
    DLPDFLogImportError(message);
}

const QString& pdfSpecialPaintMessage()
{
    static const QString message = QStringLiteral("Special paint types are not supported while drawing");
    return message;
}

// The first line's baseline from the top of the layout (0 without lines).
double pdfLayoutBaseline(const platform::TextLayout& layout)
{
    const auto& lines = layout.lineFragments();
    return lines.empty() ? 0 : lines.front().baseline;
}

} // namespace

// ---- every layer ------------------------------------------------------------

void DLPDFLayer::draw() const
{
    if (platform::Context* context = platform::Context::current())
        draw(*context);
}

void DLPDFLayer::draw(platform::Context& context) const
{
    const PDFDrawingScope scope;
    drawLayer(context);
}

void DLPDFLayer::drawLayer(platform::Context&) const
{
}

void DLPDFLayer::drawTransparencyLayer(platform::Context& context, const std::function<void()>& block) const
{
    if (!block)
        return;
    context.saveGState();
    context.setAlpha(m_opacity);
    context.setBlendMode(platform::blendModeFromInt(m_blendMode));
    if (m_shadow)
        context.setShadow(scaledShadow(*m_shadow, context));
    context.beginTransparencyLayer();
    block();
    context.endTransparencyLayer();
    context.restoreGState();
}

platform::Shadow DLPDFLayer::scaledShadow(const platform::Shadow& shadow, const platform::Context& context)
{
    const platform::AffineTransform ctm = context.ctm();
    // (1, 1) as a distance: the translation does not count.
    const double dx = ctm.a + ctm.c;
    const double dy = ctm.b + ctm.d;
    double scale = std::hypot(dx, dy) / std::numbers::sqrt2;
    if (!std::isfinite(scale))
        scale = 1;
    platform::Shadow result = shadow;
    const platform::Size offset = shadow.shadowOffset();
    result.setShadowOffset(platform::Size{offset.width * scale, offset.height * scale});
    result.setShadowBlurRadius(shadow.shadowBlurRadius() * scale);
    return result;
}

// ---- group ------------------------------------------------------------------

void DLPDFGroupLayer::drawLayer(platform::Context& context) const
{
    context.saveGState();
    if (const DLPDFClipping* clipping = this->clipping())
        clipping->clip(context);
    if (m_mask)
        pdfLogOncePerDrawing(QStringLiteral("Group mask is not supported while drawing"));
    drawTransparencyLayer(context, [&] {
        for (const auto& layer : m_sublayers)
            if (layer)
                layer->draw(context);
    });
    context.restoreGState();
}

std::shared_ptr<platform::Image> DLPDFGroupLayer::drawImage() const
{
    if (!m_clip)
        return nullptr;
    const platform::Rect clipBounds = m_clip->bounds();
    const double width = std::ceil(std::fabs(clipBounds.width()) * 8);
    const double height = std::ceil(std::fabs(clipBounds.height()) * 8);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
        return nullptr;
    // Both sides come from the file: refuse rather than allocate too much.
    if (width > platform::Bitmap::kMaxDimension || height > platform::Bitmap::kMaxDimension
        || width * height > double(DLImportLimits::current().maximumPixelCount))
        return nullptr;
    platform::Bitmap bitmap(int(width), int(height), true);
    if (bitmap.isNull())
        return nullptr;
    {
        const std::unique_ptr<platform::Context> context = platform::Context::bitmapContext(bitmap, 8, false);
        const platform::Context::Scope current(context.get());
        context->saveGState();
        draw(*context);
        context->restoreGState();
        context->finish();
    }
    return platform::Image::imageWithBitmap(bitmap, 1);
}

// ---- path -------------------------------------------------------------------

void DLPDFBezierLayer::drawLayer(platform::Context& context) const
{
    // Each paint that cannot be drawn is named, even when the other one is.
    const auto drawable = [](const std::optional<DLPDFPaint>& paint) -> const DLPDFColor* {
        if (!paint)
            return nullptr;
        if (!paint->isSolidColor()) {
            pdfLogOncePerDrawing(pdfSpecialPaintMessage());
            return nullptr;
        }
        return &*paint->solidColor();
    };
    const DLPDFColor* fillColor = drawable(m_fill);
    const DLPDFColor* strokeColor = drawable(m_stroke);
    drawTransparencyLayer(context, [&] {
        if (fillColor) {
            context.setFillColor(fillColor->color());
            context.fillPath(m_path);
        }
        if (strokeColor) {
            context.setStrokeColor(strokeColor->color());
            context.strokePathWithItsSettings(m_path);
        }
    });
}

// ---- text -------------------------------------------------------------------

void DLPDFTextLayer::drawLayer(platform::Context& context) const
{
    if (!m_text || m_text->isEmpty())
        return;
    context.saveGState();
    context.concatCTM(m_transform);
    // The runs' own shadows are the context's to draw, blurred as every
    // other shadow: the text is drawn once per shadow its runs have (the
    // other runs clear), the shadow set on the context. Shadows are in
    // device pixels too: they follow the context's scale.
    std::vector<std::optional<platform::Shadow>> shadows;
    for (const auto& run : m_text->runs())
        if (run.range.length > 0 && std::find(shadows.begin(), shadows.end(), run.attributes.shadow) == shadows.end())
            shadows.push_back(run.attributes.shadow);
    drawTransparencyLayer(context, [&] {
        for (const std::optional<platform::Shadow>& shadow : shadows) {
            platform::AttributedString text = *m_text;
            text.modifyAttributes(platform::Range{0, text.length()}, [&](platform::TextAttributes& attributes) {
                if (attributes.shadow != shadow) {
                    attributes.foregroundColor = platform::Color::clearColor();
                    attributes.strokeColor = platform::Color::clearColor();
                }
                attributes.shadow.reset();
            });
            context.saveGState();
            if (shadow)
                context.setShadow(scaledShadow(*shadow, context));
            // One line, its baseline on the origin, as the clip places it.
            const platform::TextLayout layout(text, 0);
            context.drawText(layout, platform::Point{0, pdfLayoutBaseline(layout)}, false);
            context.restoreGState();
        }
    });
    context.restoreGState();
}

// ---- image ------------------------------------------------------------------

void DLPDFImageLayer::drawLayer(platform::Context& context) const
{
    if (!m_image)
        return;
    context.saveGState();
    context.concatCTM(m_transform);
    drawTransparencyLayer(context, [&] {
        const platform::AffineTransform ctm = context.ctm();
        const double deviceScale = std::hypot(ctm.a, ctm.b);
        const platform::Image::Representation* representation =
            m_image->bestRepresentationForScale(deviceScale > 0 && std::isfinite(deviceScale) ? deviceScale : 1);
        if (!representation || representation->bitmap.isNull())
            return;
        context.saveGState();
        context.setBlendMode(platform::BlendMode::Normal);
        context.setAlpha(1);
        context.drawImage(representation->bitmap, bounds());
        context.restoreGState();
    });
    context.restoreGState();
}
