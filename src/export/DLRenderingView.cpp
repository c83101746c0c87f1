/*
 * Turns a drawing callback into one page of PDF or EPS data. The static entry points build a view
 * through viewWithCanvas, then ask it for its whole bounds; the data methods open a cairo-backed
 * context, make it current, and let drawRect run the callback. The callback is shared state behind
 * a mutex.
 */
#include "export/DLRenderingView.h"

#include "model/document/DLCanvas.h"
#include "render/DLCanvasRenderer.h"

#include <cmath>

DLRenderingView::DLRenderingView(platform::Size size, Block block) : m_size(size), m_block(std::move(block)) {}

DLRenderingView::DLRenderingView(const platform::Rect& frame) : m_size(frame.size) {}

std::unique_ptr<DLRenderingView> DLRenderingView::viewWithCanvas(DLCanvas& canvas, double scale)
{
    // The callback keeps the renderer, rectangle, mode and scale as they are now; it ignores the
    // rectangle it is called with. Without a renderer the page stays blank.
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(canvas);
    const platform::Rect canvasRect(0, 0, canvas.width(), canvas.height());
    const unsigned mode = canvas.isBackgroundExported() ? DLCanvasRenderModeBackground | DLCanvasRenderModeContent
                                                        : DLCanvasRenderModeContent;
    // The view has the scaled size but the renderer gets the unscaled rectangle and the scale
    // apart: a width of 100 at scale 2 makes a page 200 wide.
    return std::make_unique<DLRenderingView>(
        platform::Size(canvas.width() * scale, canvas.height() * scale), [renderer, canvasRect, mode, scale](const platform::Rect&) {
            if (renderer)
                renderer->renderInRect(canvasRect, mode, scale);
        });
}

DLRenderingView::Block DLRenderingView::block() const
{
    std::lock_guard lock(m_blockMutex);
    return m_block;
}

void DLRenderingView::setBlock(Block block)
{
    std::lock_guard lock(m_blockMutex);
    m_block = std::move(block);
}

void DLRenderingView::drawRect(const platform::Rect& rect) const
{
    // Draws from a copy, with the mutex released, so a callback may itself call setBlock without a
    // deadlock.
    if (const Block drawing = block())
        drawing(rect);
}

namespace {

bool isPageSize(const platform::Size& size)
{
    // The largest side is itself allowed. The finite tests refuse NaN and infinity before a
    // surface is made.
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0
        && size.width <= DLRenderingView::kMaximumPageSide && size.height <= DLRenderingView::kMaximumPageSide;
}

} // namespace

QByteArray DLRenderingView::dataWithPDFInsideRect(const platform::Rect& rect,
                                                  const platform::Context::PDFMetadata& metadata) const
{
    if (!isPageSize(rect.size))
        return {};
    QByteArray data;
    {
        auto context = platform::Context::pdfContext(&data, rect.size, false, metadata);
        platform::Context::Scope current(context.get());
        // Moves the rectangle's corner to the page origin: an origin of (10, 20) shifts the
        // drawing by (-10, -20).
        context->translateCTM(-rect.origin.x, -rect.origin.y);
        drawRect(rect);
        // The page must be finished, and the context gone at the end of this block, before the
        // data is handed out.
        context->finish();
    }
    return data;
}

QByteArray DLRenderingView::dataWithEPSInsideRect(const platform::Rect& rect) const
{
    if (!isPageSize(rect.size))
        return {};
    QByteArray data;
    {
        auto context = platform::Context::postScriptContext(&data, rect.size, true, false);
        platform::Context::Scope current(context.get());
        context->translateCTM(-rect.origin.x, -rect.origin.y);
        drawRect(rect);
        context->finish();
    }
    return data;
}

QByteArray DLRenderingView::PDFDataFromCanvas(DLCanvas& canvas, double scale,
                                              const platform::Context::PDFMetadata& metadata)
{
    const auto view = viewWithCanvas(canvas, scale);
    return view->dataWithPDFInsideRect(view->bounds(), metadata);
}

QByteArray DLRenderingView::EPSDataFromCanvas(DLCanvas& canvas, double scale)
{
    const auto view = viewWithCanvas(canvas, scale);
    return view->dataWithEPSInsideRect(view->bounds());
}
