#include "render/DLGraphicRenderer.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLImage.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "artwork/DLLooksmith.h"
#include "render/DLBezierRenderer.h"
#include "render/DLSymbolRenderer.h"

DL_DEFINE_CLASS(DLGraphicRenderer)

std::shared_ptr<const DLGraphicRenderer> DLGraphicRenderer::rendererOfGraphic(DLGraphic& graphic)
{
    // Every snapshot class a graphic names derives from this one; a class
    // registered under such a name that does not is refused, not misread.
    auto renderer = std::dynamic_pointer_cast<const DLGraphicRenderer>(graphic.renderer());
    DL_PRECONDITION(renderer);
    return renderer;
}

void registerRendererClasses()
{
    DLGraphicRenderer::staticClassInfo();
    DLPathGraphicRenderer::staticClassInfo();
    DLBezierRenderer::staticClassInfo();
    DLGroupRenderer::staticClassInfo();
    DLFrameRenderer::staticClassInfo();
    DLSymbolRenderer::staticClassInfo();
}

void DLGraphicRenderer::initWithGraphic(DLGraphic& graphic)
{
    m_drawingPathInShape = graphic.drawingPathInShape();
    if (m_drawingPathInShape)
        m_windingRule = m_drawingPathInShape->windingRule();
    m_isVisible = graphic.isVisible();
    if (auto group = graphic.group())
        m_isClip = group->clip().get() == &graphic;
    if (auto rectangular = dynamic_cast<DLRectangularGraphic*>(&graphic)) {
        m_drawingRectInCanvasSpace = rectangular->drawingRectInCanvasSpace();
        m_groupFromShapeTransform = rectangular->groupFromShapeTransform();
        m_alpha = rectangular->alpha();
        m_blendMode = qint32(rectangular->blendMode());
    }
}

void DLGraphicRenderer::renderInRect(const platform::Rect&, double) const {}

bool DLGraphicRenderer::meetsRect(const platform::Rect& rect) const
{
    return rect.intersects(m_drawingRectInCanvasSpace);
}

bool DLGraphicRenderer::hasNeutralAlphaAndBlendMode() const
{
    return DLNearlyEqual(m_alpha, 1) && m_blendMode == 0;
}

void DLGraphicRenderer::applyAlphaAndBlendMode(platform::Context& context) const
{
    if (!DLNearlyEqual(m_alpha, 1))
        context.setAlpha(m_alpha);
    if (m_blendMode != 0)
        context.setBlendMode(platform::blendModeFromInt(m_blendMode));
}

std::optional<platform::Shadow> DLGraphicRenderer::shadow(const platform::Shadow& shadow, double displayScale,
                                                          double blurRadiusLimit)
{
    return DLGraphic::shadow(shadow, displayScale, blurRadiusLimit);
}

void DLGraphicRenderer::drawInnerShadow(const std::optional<platform::Shadow>& shadow,
                                        const platform::BezierPath& path, platform::WindingRule,
                                        platform::Context& context, const std::optional<platform::Rect>& bounds)
{
    // The path's own offset, blurred copy is cut out of the path: what stays
    // is the shadow the outside would cast into it. Source-out composites
    // the shadow and then the shape, each on its own, so the layer holds the
    // shape where its shadow does not cover it, in the opaque colour; the
    // outer layer lays it down at the colour's alpha.
    // The path is filled with its own winding rule. Without a colour the
    // layers would be laid down at alpha 0: nothing to draw.
    const std::optional<platform::Color> color = shadow ? shadow->shadowColor() : std::nullopt;
    if (!color)
        return;
    context.saveGState();
    context.clipToRect(bounds ? *bounds : path.bounds());
    context.clearShadow();
    context.setAlpha(color->alphaComponent());
    context.beginTransparencyLayer();
    const platform::Color opaque = color->colorWithAlphaComponent(1);
    context.setShadow(shadow->shadowOffset(), shadow->shadowBlurRadius(), opaque);
    context.setBlendMode(platform::BlendMode::SourceOut);
    context.beginTransparencyLayer();
    context.setFillColor(opaque);
    context.fillPath(path);
    context.endTransparencyLayer();
    context.endTransparencyLayer();
    context.restoreGState();
}

void DLGraphicRenderer::drawLayerCastingShadow(platform::Context& context, const platform::Rect& contentBounds,
                                               const std::function<void(platform::Context&)>& content)
{
    const auto shadow = context.shadow();
    const platform::AffineTransform ctm = context.ctm();
    // A layer holds only pixels of the context itself. With a shadow, the
    // content that can cast it into the clip is drawn into a bitmap of its
    // own, in device pixels, and that bitmap is drawn with the shadow.
    std::optional<platform::Rect> region;
    if (shadow && shadow->shadowColor() && ctm.isInvertible()) {
        const platform::Rect clip = ctm.transformRect(context.clipBoundingBox());
        const platform::Size offset = shadow->shadowOffset();  // y up; device rows go down
        const double reach = 1.5 * shadow->shadowBlurRadius() + 2;
        const platform::Rect casting = clip.offsetBy(-offset.width, offset.height).insetBy(-reach, -reach);
        const platform::Rect wanted = clip.united(casting).intersected(ctm.transformRect(contentBounds));
        if (wanted.isNull() || wanted.isEmpty())
            return;
        const double x0 = std::floor(wanted.minX()), y0 = std::floor(wanted.minY());
        const platform::Rect pixels(x0, y0, std::ceil(wanted.maxX()) - x0, std::ceil(wanted.maxY()) - y0);
        // Beyond this the plain layer (cut at the context's edge) is drawn.
        constexpr double kMaximumSide = 8192;
        if (pixels.size.width <= kMaximumSide && pixels.size.height <= kMaximumSide)
            region = pixels;
    }
    if (!region) {
        context.beginTransparencyLayer();
        content(context);
        context.endTransparencyLayer();
        return;
    }
    platform::Bitmap bitmap(int(region->size.width), int(region->size.height), true);
    bitmap.fill(0);
    {
        auto layer = platform::Context::bitmapContext(bitmap, 1, true);
        platform::Context::Scope current(layer.get());
        layer->concatCTM(platform::AffineTransform::concat(
            ctm, platform::AffineTransform::translation(-region->origin.x, -region->origin.y)));
        content(*layer);
        layer->finish();
    }
    // Device pixels, y up: the bitmap's first row is its top.
    context.saveGState();
    context.concatCTM(platform::AffineTransform::concat(platform::AffineTransform::scaling(1, -1), ctm.inverted()));
    context.drawImage(bitmap, platform::Rect(region->origin.x, -region->maxY(), region->size.width,
                                             region->size.height));
    context.restoreGState();
}

std::shared_ptr<platform::Image> DLGraphicRenderer::thumbnailImage(
    const std::function<void(platform::Context&)>& draw)
{
    return DLLooksmith::imageDrawnBy({16, 16}, [&] {
        if (platform::Context* context = platform::Context::current())
            draw(*context);
    });
}

// ---- image fills -------------------------------------------------------------------------------

std::shared_ptr<const DLImageRenderer> DLImageRenderer::imageRendererWithResources(const Resources& resources)
{
    return std::make_shared<const DLImageRenderer>(resources);
}

std::shared_ptr<platform::Image> DLImageRenderer::NSImageWithContext(platform::Context*, bool,
                                                                     double displayScale) const
{
    return DLImage::bestAvailableNSImageWithScale(displayScale, true, m_imageResources);
}

double DLImageRenderer::pixelDensityOfImageWithDisplayScale(double displayScale) const
{
    const double density = DLImage::scaleOfBestAvailableImageWithScale(displayScale, m_imageResources);
    return density == 0 ? displayScale : density;
}
