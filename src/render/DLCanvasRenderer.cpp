/*
 * Copies what is needed to draw a canvas into a snapshot and paints from that copy instead of the
 * live model. Both drawing passes fetch the current platform context, scale it, clip to the
 * requested rect and put the graphics state back before returning. The bitmap path allocates the
 * pixels, makes its own context current, moves the rect's origin to the corner and runs the same
 * two passes; the image path wraps the resulting bitmap. Without a current context the passes draw
 * nothing and report nothing.
 */
#include "render/DLCanvasRenderer.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "render/DLGraphicRenderer.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>

using platform::Rect;

std::shared_ptr<const DLCanvasRenderer> DLCanvasRenderer::rendererWithCanvas(DLCanvas& canvas)
{
    return std::make_shared<const DLCanvasRenderer>(canvas);
}

std::shared_ptr<const DLCanvasRenderer> DLCanvasRenderer::rendererOfCanvas(DLCanvas& canvas)
{
    // The cast is unchecked, so the canvas's renderer slot must hold nothing but a
    // DLCanvasRenderer. An empty slot gives null and falls through to making a new snapshot.
    if (auto cached = std::static_pointer_cast<const DLCanvasRenderer>(canvas.cachedRenderer()))
        return cached;
    auto renderer = rendererWithCanvas(canvas);
    canvas.setCachedRenderer(renderer);
    return renderer;
}

DLCanvasRenderer::DLCanvasRenderer(DLCanvas& canvas)
    : m_backgroundColor(canvas.backgroundColor()),
      m_size(canvas.size()),
      m_useBackgroundImage(canvas.useBackgroundImage()),
      m_backgroundImage(canvas.backgroundImage()),
      m_backgroundOffsetX(canvas.backgroundOffsetX()),
      m_backgroundOffsetY(canvas.backgroundOffsetY())
{
    // Without a document the outline flag stays false; without a root group the renderer stays
    // null, which the content pass checks for.
    if (auto document = canvas.document())
        m_drawOutlinesOnly = document->drawOutlinesOnly();
    if (const auto& root = canvas.rootGroup())
        m_rootGroupRenderer = DLGraphicRenderer::rendererOfGraphic(*root);
}

void DLCanvasRenderer::renderBackgroundInRect(const Rect& rect, unsigned mode, double displayScale) const
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->saveGState();
    if (!DLNearlyEqual(displayScale, 1))
        context->scaleCTM(displayScale, displayScale);
    // The clip follows the scaling, so the rect is read in canvas points.
    context->clipToRect(rect);
    if (mode & DLCanvasRenderModeBackground) {
        context->setFillColor(m_backgroundColor);
        // Fills the whole canvas, not just the rect: the clip trims it, and a part of the rect
        // beyond the canvas gets no colour.
        context->fillRect(Rect(0, 0, m_size.width, m_size.height));
        if (m_useBackgroundImage && m_backgroundImage) {
            // The representation that best fits the pixels drawn into.
            const double density = std::hypot(context->ctm().a, context->ctm().b);
            // The density is the length of the transformed x unit vector, so it counts the display
            // scale as well as the caller's scaling, and rotation does not alter it: a quarter
            // turn at scale 2 gives a = 0 and b = 2, still 2.
            if (const auto* representation = m_backgroundImage->bestRepresentationForScale(density)) {
                // The inner save confines the reduced alpha to the image.
                context->saveGState();
                if (m_drawOutlinesOnly)
                    context->setAlpha(0.4);
                const platform::Size imageSize = m_backgroundImage->size();
                context->drawImage(representation->bitmap, Rect(m_backgroundOffsetX, m_backgroundOffsetY,
                                                                imageSize.width, imageSize.height));
                context->restoreGState();
            }
        }
    }
    context->restoreGState();
}

void DLCanvasRenderer::renderContentInRect(const Rect& rect, unsigned mode, double displayScale) const
{
    platform::Context* context = platform::Context::current();
    if (!context || !(mode & DLCanvasRenderModeContent))
        return;
    context->saveGState();
    if (!DLNearlyEqual(displayScale, 1))
        context->scaleCTM(displayScale, displayScale);
    context->clipToRect(rect);
    if (m_rootGroupRenderer)
        m_rootGroupRenderer->renderInRect(rect, displayScale);
    context->restoreGState();
}

void DLCanvasRenderer::renderInRect(const Rect& rect, unsigned mode, double displayScale) const
{
    // The background goes first because the content paints over it. Each pass restores the state
    // it found, so the display scale is not applied twice.
    renderBackgroundInRect(rect, mode, displayScale);
    renderContentInRect(rect, mode, displayScale);
}

platform::Bitmap DLCanvasRenderer::bitmapForRect(const Rect& rect, double scale, unsigned mode,
                                                 std::optional<platform::ColorSpace> colorSpace) const
{
    return bitmapForRect(rect, scale, mode, colorSpace, QSize(platform::Bitmap::kMaxDimension, platform::Bitmap::kMaxDimension));
}

platform::Bitmap DLCanvasRenderer::bitmapForRect(const Rect& rect, double scale, unsigned mode,
                                                 std::optional<platform::ColorSpace> colorSpace, QSize part) const
{
    // Rounding up keeps a partly covered last pixel: 10.2 points at scale 2 make 20.4, hence 21
    // pixels.
    const double width = std::ceil(rect.size.width * scale);
    const double height = std::ceil(rect.size.height * scale);
    // Tested as doubles before the casts to int below, which could not represent a huge or NaN
    // size. Passing also means at least one pixel per side, which std::clamp needs because its
    // upper bound must not fall below its lower one.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1
        || width > platform::Bitmap::kMaxDimension || height > platform::Bitmap::kMaxDimension
        || width * height > kMaximumPixelCount || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y)) {
        // A side of exactly zero returns quietly; the other refusals are logged.
        if (!(width == 0 || height == 0))
            qWarning("DLCanvasRenderer: no bitmap of %g × %g pixels", width, height);
        return {};
    }
    // The context is y-up from the bitmap's bottom-left corner, so a
    // shorter or narrower bitmap keeps the rect's origin on the same pixel:
    // whatever is drawn there lands on the same pixels as in the whole one.
    platform::Bitmap bitmap(std::clamp(part.width(), 1, int(width)), std::clamp(part.height(), 1, int(height)), true);
    if (bitmap.isNull())
        return bitmap;
    DL_SOFT_ASSERT(colorSpace.has_value(), QStringLiteral("colorSpace should not be nil"));
    bitmap.setColorSpace(colorSpace.value_or(platform::ColorSpace::DeviceRGB));
    {
        auto context = platform::Context::bitmapContext(bitmap, 1);
        platform::Context::Scope current(context.get());
        // The shift comes before renderInRect scales, so it is in pixels. With origin (10, 20) and
        // scale 2 it is (-20, -40): the canvas point (10, 20) scales to (20, 40) and lands on (0,
        // 0).
        if (!DLNearlyEqual(rect.origin.x, 0) || !DLNearlyEqual(rect.origin.y, 0))
            context->translateCTM(-rect.origin.x * scale, -rect.origin.y * scale);
        renderInRect(rect, mode, scale);
        context->finish();
    }
    return bitmap;
}

std::shared_ptr<platform::Image> DLCanvasRenderer::imageForRect(const Rect& rect, double scale, unsigned mode,
                                                                std::optional<double> backingScaleFactor) const
{
    const platform::Bitmap bitmap = bitmapForRect(rect, scale, mode, platform::ColorSpace::SRGB);
    if (bitmap.isNull())
        return nullptr;
    double backing = backingScaleFactor.value_or(mainScreenBackingScaleFactor());
    // The negated comparison catches NaN as well as zero and negative factors.
    if (!(backing > 0))
        backing = 1;
    return platform::Image::imageWithBitmap(bitmap, backing);
}

double DLCanvasRenderer::mainScreenBackingScaleFactor()
{
    // The cast gives null when there is no application or only one without a GUI, so the screen is
    // asked for only under a QGuiApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->devicePixelRatio();
    return 1;
}
