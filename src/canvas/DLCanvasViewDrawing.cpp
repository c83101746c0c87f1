// The canvas view's pictures: which tiles of which canvas are shown, the
// interface overlay drawn over them, and the frame both make.

#include "canvas/DLCanvasFrame.h"
#include "canvas/DLCanvasView.h"
#include "canvas/DLCanvasViewTransformers.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/BezierPathAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLSymbolParameter.h"
#include "model/editing/DLMagnet.h"
#include "foundation/DLGeometry.h"
#include "platform/AffineTransform.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "render/DLRegionManager.h"
#include "render/DLTextureStore.h"
#include "ui/render/DLCanvasFrameOpenGL.h"
#include "ui/render/DLOpenGL.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The platform's light grey.
platform::Color lightGray(double alpha = 1)
{
    return platform::Color::colorWithWhite(2.0 / 3.0, alpha);
}

// A coordinate moved onto the middle of its pixel (five decimals first, so
// that 3.9999999 counts as 4).
double pixelCentre(double value)
{
    return std::floor(std::round(value * 1e5) / 1e5) + 0.5;
}

// The view rect of a canvas's own rect.
Rect canvasRect(const DLCanvas& canvas)
{
    return Rect(Point{}, canvas.bounds().size);
}

// The label font of the interface, at its size.
platform::Font labelFont()
{
    return platform::Font::fontForRole(platform::FontRole::Label, 10);
}

} // namespace

struct DLCanvasView::NameLabel {
    QString name;
    platform::Font font;
    platform::Color color;
    double width = 0;
    std::shared_ptr<const platform::TextLayout> layout;
    bool sameLook(const NameLabel& other) const
    {
        return name == other.name && font == other.font && color == other.color && width == other.width;
    }
};

std::vector<std::shared_ptr<DLCanvas>> DLCanvasView::canvasesOrderedForRendering() const
{
    std::vector<std::shared_ptr<DLCanvas>> ordered;
    auto desk = this->desk();
    auto document = this->document();
    if (!desk || !document)
        return ordered;
    // Selected canvases go last, so that they cover the others.
    const auto selected = document->showCanvas() ? desk->selectedCanvases() : DLDesk::CanvasSet();
    std::vector<std::shared_ptr<DLCanvas>> last;
    for (const auto& canvas : desk->canvases())
        (selected.contains(canvas) ? last : ordered).push_back(canvas);
    ordered.insert(ordered.end(), last.begin(), last.end());
    return ordered;
}

void DLCanvasView::renderRegions()
{
    auto desk = this->desk();
    if (!desk || !document())
        return;
    const Rect visible = visibleViewRect();
    std::map<quint64, std::vector<DLRegionPtr>> regions;
    std::vector<DLRegionManager*> managers;
    for (const auto& canvas : desk->canvases()) {
        DLRegionManager* manager = regionManagerForCanvas(*canvas);
        if (!manager)
            continue;
        managers.push_back(manager);
        const Rect shown = viewRectForModelRect(canvasRect(*canvas), canvas.get());
        if (!visible.isEmpty() && shown.intersects(visible)) {
            regions[canvas->key()] = manager->regionsInRect(modelRectForViewRect(visible, canvas.get()), m_regionClientKey);
        } else if (const auto it = m_canvasRegions.find(canvas->key()); it != m_canvasRegions.end()) {
            // Out of sight: the tiles stay as they were, nothing is asked.
            regions[canvas->key()] = it->second;
        }
    }
    m_canvasRegions = std::move(regions);
    DLRegionManager::renderRegionsOfManagers(managers);
}

DLCanvasFrame DLCanvasView::frameForVisibleRect()
{
    DLCanvasFrame frame;
    m_frameOverlayIsKept = false;
    const Rect visible = visibleViewRect();
    const double scale = backingScaleFactor();
    frame.clearColor = deskBackgroundColor();
    if (visible.isEmpty())
        return frame;
    frame.pixelsWide = int(std::ceil(visible.width() * scale));
    frame.pixelsHigh = int(std::ceil(visible.height() * scale));
    // View space to viewport pixels (y up), as the quads' device coordinates map.
    const double sx = frame.pixelsWide / visible.width();
    const double sy = frame.pixelsHigh / visible.height();
    const bool linear = zoom() > 1 && m_displayMode == 2;
    for (const auto& canvas : canvasesOrderedForRendering()) {
        const Rect shown = viewRectForModelRect(canvasRect(*canvas), canvas.get());
        if (!shown.intersects(visible))
            continue;
        DLCanvasFrameCanvas layer;
        // Whole pixels, truncated towards zero.
        layer.scissor = QRect(int((shown.minX() - visible.minX()) * scale), int((shown.minY() - visible.minY()) * scale),
                              int(shown.width() * scale), int(shown.height() * scale));
        layer.linearMagnification = linear;
        if (const auto it = m_canvasRegions.find(canvas->key()); it != m_canvasRegions.end())
            for (const DLRegionPtr& region : it->second) {
                if (region->isEmpty())
                    continue;
                const Rect quad = viewRectForModelRect(region->pointDrawingRect(), canvas.get());
                layer.tiles.push_back({region->texture(),
                                       Rect((quad.minX() - visible.minX()) * sx, (quad.minY() - visible.minY()) * sy,
                                            quad.width() * sx, quad.height() * sy),
                                       QSize(DLRegion::pixelSize(), DLRegion::pixelSize())});
            }
        frame.canvases.push_back(std::move(layer));
    }
    frame.overlay = keptOrNewInterfaceOverlay();
    return frame;
}

// What a frame was composed from: its description without the overlay,
// the pixels of each of its tiles in order (held, so that no other tile's
// pixels can come to lie at the same address), and the count of the kept
// overlay drawn over them.
struct DLCanvasView::ComposedFrame {
    DLCanvasFrame frame;
    std::vector<std::shared_ptr<const platform::Bitmap>> tilePixels;
    quint64 keptOverlay = 0;

    bool operator==(const ComposedFrame& other) const
    {
        const auto sameTile = [](const DLCanvasFrameTile& a, const DLCanvasFrameTile& b) {
            return a.texture == b.texture && a.quad == b.quad && a.textureSize == b.textureSize;
        };
        const auto sameCanvas = [&](const DLCanvasFrameCanvas& a, const DLCanvasFrameCanvas& b) {
            return a.scissor == b.scissor && a.linearMagnification == b.linearMagnification &&
                   std::equal(a.tiles.begin(), a.tiles.end(), b.tiles.begin(), b.tiles.end(), sameTile);
        };
        return keptOverlay == other.keptOverlay && frame.pixelsWide == other.frame.pixelsWide &&
               frame.pixelsHigh == other.frame.pixelsHigh && frame.clearColor == other.frame.clearColor &&
               std::equal(frame.canvases.begin(), frame.canvases.end(), other.frame.canvases.begin(),
                          other.frame.canvases.end(), sameCanvas) &&
               tilePixels == other.tilePixels;
    }
};

platform::Bitmap DLCanvasView::renderFrame()
{
    const DLCanvasFrame frame = frameForVisibleRect();
    ++m_frameCount;
    // The tiles' pixels are the ones their textures were made from, in
    // whatever store those are.
    std::map<quint32, std::shared_ptr<const platform::Bitmap>> pixels;
    for (const auto& [key, regions] : m_canvasRegions)
        for (const DLRegionPtr& region : regions)
            if (auto bitmap = region->bitmap())
                pixels.emplace(region->texture(), std::move(bitmap));
    // A frame composed from the same things as the last one has its pixels:
    // the last one is given again when nobody else holds it (as when the
    // window paints what the view's last frame already showed).
    std::shared_ptr<ComposedFrame> from;
    if (m_frameOverlayIsKept) {
        from = std::make_shared<ComposedFrame>();
        from->frame.pixelsWide = frame.pixelsWide;
        from->frame.pixelsHigh = frame.pixelsHigh;
        from->frame.clearColor = frame.clearColor;
        from->frame.canvases = frame.canvases;
        for (const DLCanvasFrameCanvas& canvas : frame.canvases)
            for (const DLCanvasFrameTile& tile : canvas.tiles) {
                const auto it = pixels.find(tile.texture);
                from->tilePixels.push_back(it == pixels.end() ? nullptr : it->second);
            }
        from->keptOverlay = m_keptOverlayCount;
        if (m_lastFrameComposedFrom && *m_lastFrameComposedFrom == *from
            && DLBitmapReusableAs(m_lastFrame, frame.pixelsWide, frame.pixelsHigh))
            return m_lastFrame;
    }
    m_lastFrameComposedFrom = std::move(from);
    m_lastFrame = DLCompositeCanvasFrame(
        frame,
        [&pixels](quint32 texture) {
            const auto it = pixels.find(texture);
            return it == pixels.end() ? platform::Bitmap() : *it->second;
        },
        std::move(m_lastFrame));
    return m_lastFrame;
}

void DLCanvasView::setUsesOpenGL(bool uses)
{
    if (uses == usesOpenGL())
        return;
    if (uses) {
        m_textureStore = std::make_shared<DLOpenGLTextureStore>(nullptr);
        m_openGLLayer = DLCreateCanvasFrameLayer(this, [this] {
            ++m_frameCount;
            return frameForVisibleRect();
        });
        m_openGLLayer->setGeometry(rect());
        m_openGLLayer->show();
    } else {
        delete m_openGLLayer.data();
        m_textureStore = std::make_shared<DLRasterTextureStore>();
    }
    // The tiles move to the new store; the last frame and the tile pixels
    // it was composed from, the old store's, go with the old tiles.
    m_canvasRegions.clear();
    m_canvasRegionManagers.clear();
    m_lastFrameComposedFrom.reset();
    m_lastFrame = {};
    updateRegionsWithCurrentDeskCanvases();
    refresh();
}

void DLCanvasView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The layer covers the widget, which is the visible area.
    if (m_openGLLayer)
        m_openGLLayer->setGeometry(rect());
}

void DLCanvasView::redisplay()
{
    if (!m_redisplayKeepsCanvasesOverlay)
        ++m_overlayGeneration;
    setNeedsDisplay();
    if (m_openGLLayer)
        m_openGLLayer->update();
}

void DLCanvasView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    // With an OpenGL layer the frame is the layer's.
    if (!context || m_openGLLayer)
        return;
    const platform::Bitmap frame = renderFrame();
    if (frame.isNull())
        return;
    // The frame is the visible area in device pixels: painted without any
    // scaling, its first pixel at the widget's first.
    platform::Bitmap pixels = frame;
    cairo_t* cr = context->cairoContext();
    cairo_surface_t* source = cairo_image_surface_create_for_data(pixels.bits(), CAIRO_FORMAT_ARGB32, pixels.width(),
                                                                  pixels.height(), pixels.bytesPerRow());
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(source);
}

void DLCanvasView::paintEvent(QPaintEvent* event)
{
    // The frame goes onto the window as it is. Through drawRect it would be
    // copied into the view's image, cleared beforehand, and that image onto
    // the window: the same pixels land in the painted region (the image is
    // transparent wherever the frame does not reach, and both ways draw over
    // the window with the region as the clip). At a fractional device scale
    // the dirty rect's clip can cover pixels partly there: that takes the
    // general way.
    QPainter painter(this);
    QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double dpr = device ? device->devicePixelRatioF() : devicePixelRatioF();
    if (m_openGLLayer || dpr != std::floor(dpr) || dpr < 1) {
        painter.end();
        View::paintEvent(event);
        return;
    }
    if (width() <= 0 || height() <= 0)
        return;
    const platform::Bitmap frame = renderFrame();
    if (frame.isNull())
        return;
    QImage image(frame.constBits(), frame.width(), frame.height(), frame.bytesPerRow(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(0, 0), image);
}

// ---- the interface overlay -----------------------------------------------------------------------

namespace {

// A clear bitmap of the visible area at the device scale, in the window's
// colour space, for the overlay to be drawn into.
// `reuse` is cleared and given back when it has that size and nothing else
// holds its pixels.
platform::Bitmap clearOverlayBitmap(const Rect& visible, double scale, const platform::ColorSpace& space,
                                    platform::Bitmap reuse = {})
{
    const int wide = int(std::ceil(visible.width() * scale));
    const int high = int(std::ceil(visible.height() * scale));
    platform::Bitmap bitmap;
    if (DLBitmapReusableAs(reuse, wide, high)) {
        bitmap = std::move(reuse);
        bitmap.fill(0);
    } else {
        bitmap = platform::Bitmap(wide, high);
    }
    bitmap.setColorSpace(space);
    return bitmap;
}

} // namespace

platform::Bitmap DLCanvasView::renderInterfaceOverlay()
{
    const Rect visible = visibleViewRect();
    if (visible.isEmpty())
        return {};
    platform::Bitmap bitmap = clearOverlayBitmap(visible, backingScaleFactor(), windowColorSpace());
    if (!drawIntoOverlayBitmap(bitmap, [this] { drawInterfaceOverlay(); }))
        return {};
    return bitmap;
}

bool DLCanvasView::drawIntoOverlayBitmap(platform::Bitmap& bitmap, const std::function<void()>& draw)
{
    const Rect visible = visibleViewRect();
    auto context = platform::Context::bitmapContext(bitmap, backingScaleFactor());
    if (!context)
        return false;
    {
        platform::Context::Scope current(context.get());
        if (std::abs(visible.minX()) > 0.001 || std::abs(visible.minY()) > 0.001)
            context->translateCTM(-visible.minX(), -visible.minY());
        // Drawing moves no view: the visible rect stays the one the bitmap
        // was sized to until the drawing ends.
        QScopedValueRollback<std::optional<Rect>> fixed(m_visibleWhileDrawing, visible);
        draw();
    }
    context->finish();
    return true;
}

Point DLCanvasView::mousePosition() const
{
    if (m_drawingOverlay)
        m_overlayReadPointer = true;
    return View::mousePosition();
}

DLCanvasView::OverlayState DLCanvasView::currentOverlayState() const
{
    OverlayState state;
    state.generation = m_overlayGeneration;
    state.visible = visibleViewRect();
    state.scale = backingScaleFactor();
    state.zoom = zoom();
    state.colorSpace = windowColorSpace();
    state.document = document().get();
    state.desk = desk().get();
    state.tool = m_tool;
    state.displayMode = m_displayMode;
    state.modifying = m_isModifyingGraphics;
    state.creating = m_isCreatingGraphics;
    state.originHovered = m_isOriginHovered;
    state.symbolOffset = m_symbolDrawingOffset;
    state.hoveredGraphic = m_hoveredGraphic.lock().get();
    state.hoveredMagnet = m_hoveredMagnet.lock().get();
    state.targetCanvas = m_targetCanvas.lock().get();
    return state;
}

platform::Bitmap DLCanvasView::keptOrNewInterfaceOverlay()
{
    const Rect visible = visibleViewRect();
    if (visible.isEmpty())
        return {};
    // A document in the middle of a change may already differ from what
    // its last notification said: nothing is kept or reused then.
    const auto document = this->document();
    const bool settled = !document || !document->isBeingChanged();
    OverlayState state = currentOverlayState();
    platform::Bitmap canvases;
    m_frameOverlayIsKept = false;
    if (settled && m_keptOverlayState && *m_keptOverlayState == state) {
        canvases = m_keptOverlay;
    } else {
        m_keptOverlayState.reset();
        // The pixels of the overlay no longer kept are cleared and drawn
        // over when nothing else holds them, instead of a new bitmap.
        platform::Bitmap old = std::move(m_keptOverlay);
        m_keptOverlay = platform::Bitmap();
        canvases = clearOverlayBitmap(visible, backingScaleFactor(), windowColorSpace(), std::move(old));
        m_overlayReadPointer = false;
        m_drawingOverlay = true;
        const bool drawn = drawIntoOverlayBitmap(canvases, [this] { drawCanvasesInterfaceOverlay(); });
        m_drawingOverlay = false;
        if (!drawn)
            return {};
        if (settled && !m_overlayReadPointer) {
            m_keptOverlayState = std::move(state);
            m_keptOverlay = canvases;
            ++m_keptOverlayCount;
        }
    }
    if (!hasInterfaceOverlayAboveCanvases()) {
        m_frameOverlayIsKept = m_keptOverlayState.has_value();
        return canvases;
    }
    // What lies above the canvases is drawn on a copy when the canvases'
    // part is kept: the kept pixels stay as they are for the next frame.
    platform::Bitmap overlay = m_keptOverlayState ? canvases.copy() : canvases;
    if (!drawIntoOverlayBitmap(overlay, [this] { drawInterfaceOverlayAboveCanvases(); }))
        return {};
    return overlay;
}

void DLCanvasView::drawInterfaceOverlay()
{
    drawCanvasesInterfaceOverlay();
    drawInterfaceOverlayAboveCanvases();
}

void DLCanvasView::drawCanvasesInterfaceOverlay()
{
    platform::Context* context = platform::Context::current();
    auto desk = this->desk();
    auto document = this->document();
    if (!context || !desk || !document)
        return;
    const Rect visible = visibleViewRect();
    // The symbol tool shows where a click would place its symbol: on the
    // canvas under the mouse only, and only when that canvas may hold it.
    const auto provider = m_tool == ToolSymbol && !m_isCreatingGraphics
                              ? document->symbolProviderWithIDKey(m_symbolProviderIDForNewSymbol)
                              : nullptr;
    std::optional<std::shared_ptr<DLCanvas>> canvasUnderMouse;
    for (const auto& canvas : canvasesOrderedForRendering()) {
        if (!viewRectForModelRect(canvasRect(*canvas), canvas.get()).intersects(visible))
            continue;
        drawCanvas(canvas);
        context->saveGState();
        canvas->drawShapeOutlinesWithTransformer(*canvasViewTransformerForCanvas(canvas));
        context->restoreGState();
        if (canvas == desk->singleSelectedCanvas())
            drawGridForCanvas(canvas);
        if (provider) {
            if (!canvasUnderMouse)
                canvasUnderMouse = bestCanvasAtPoint(mousePosition());
            if (*canvasUnderMouse == canvas && document->validSymbolProvidersForCanvas(canvas).contains(provider))
                drawSymbolPreviewOnCanvas(canvas, provider);
        }
        drawInteractionInterfaceForCanvas(canvas);
    }
}

bool DLCanvasView::hasInterfaceOverlayAboveCanvases() const
{
    if (!desk() || !document())
        return false;
    return !(m_selectionRect == Rect()) || !m_deskStaticMagnets.empty() ||
           (m_hoveredConnectionCandidateGraphic && m_hoveredConnectionCandidateGraphic->canvas());
}

void DLCanvasView::drawInterfaceOverlayAboveCanvases()
{
    platform::Context* context = platform::Context::current();
    if (!context || !desk() || !document())
        return;
    // The rubber band of a selection drag.
    if (!(m_selectionRect == Rect())) {
        const Rect band = pixelAlignedRect(m_selectionRect);
        context->setFillColor(DLStyle::selectionRectangleFillColor());
        context->fillRect(band);
        context->setStrokeColor(DLStyle::selectionRectangleStrokeColor());
        context->setLineWidth(1);
        context->strokeRect(band);
    }
    // The magnets of the other canvases while a canvas is moved or resized.
    if (!m_deskStaticMagnets.empty()) {
        const auto transformer = deskViewTransformer();
        for (const auto& magnet : m_deskStaticMagnets) {
            context->saveGState();
            magnet->drawWithTransformer(transformer.get(), false, true);
            context->restoreGState();
        }
    }
    // The graphic a connection cable points at, outlined and named in the
    // cable's colour.
    if (const auto candidate = m_hoveredConnectionCandidateGraphic; candidate && candidate->canvas()) {
        platform::BezierPath outline = canvasViewTransformerForCanvas(candidate->canvas())
                                           ->viewBezierPathForModelBezierPath(candidate->boundaryInCanvasSpace());
        outline.setLineWidth(2);
        foundation::sharpen(outline);
        outline = outline.transformedBy(platform::AffineTransform(1, 0, 0, 1, 0.5, 0.5));
        context->setStrokeColor(DLLooksmith::connectionColor());
        context->setLineWidth(2);
        context->strokePath(outline);
        const Rect box = outline.bounds();
        platform::ParagraphStyle paragraph;
        paragraph.alignment = platform::TextAlignment::Center;
        const platform::TextLayout name(
            candidate->name(),
            platform::Font::fontForRole(platform::FontRole::Label,
                                        platform::Font::defaultSizeForRole(platform::FontRole::SmallSystem)),
            DLLooksmith::connectionColor(), paragraph, 0);
        // The name stands on a line 2 points above the outline.
        const Rect used = name.usedRect();
        context->drawText(name, Point{box.midX() - used.width() / 2, box.maxY() + 2 + used.height()}, false);
    }
}

void DLCanvasView::drawCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    platform::Context* context = platform::Context::current();
    auto desk = this->desk();
    if (!context || !desk)
        return;
    const Rect shown = viewRectForModelRect(canvasRect(*canvas), canvas.get());
    // Clear over the canvas: its tiles show, and decorations of canvases
    // drawn before never cover it.
    context->saveGState();
    context->setBlendMode(platform::BlendMode::Copy);
    context->setFillColor(platform::Color::colorWithWhite(0, 0));
    context->fillRect(shown);
    context->restoreGState();

    Rect r(Point{pixelCentre(shown.minX()), pixelCentre(shown.minY())}, Size{shown.width(), shown.height() - 1});
    // A soft halo of three rounded rectangles.
    context->setLineWidth(1);
    const struct {
        double radius;
        double alpha;
    } halo[] = {{2, 0.3}, {3, 0.2}, {4, 0.1}};
    for (const auto& ring : halo) {
        r = r.insetBy(-1, -1);
        context->setStrokeColor(lightGray(ring.alpha));
        context->strokePath(platform::BezierPath::bezierPathWithRoundedRect(r, ring.radius, ring.radius));
    }
    const bool inSelection = desk->selectedCanvases().contains(canvas);
    const auto target = targetCanvas();
    const bool highlighted = target ? target == canvas : inSelection;
    context->setStrokeColor(highlighted ? DLStyle::selectedGraphicOutlineColor() : lightGray());

    // The name above the canvas, cut at its tail when wider than the title.
    const double widen = std::floor(viewLengthForModelLength(3));
    const Rect title(r.minX() - widen, r.maxY(), r.width() + 2 * widen, 14);
    NameLabel wanted{canvas->name(), labelFont(),
                     inSelection ? DLStyle::selectedGraphicOutlineColor() : platform::Color::colorWithWhite(0),
                     std::max(1.0, title.width()), nullptr};
    std::shared_ptr<NameLabel>& label = m_nameLabels[canvas->key()];
    if (!label || !label->sameLook(wanted)) {
        platform::ParagraphStyle paragraph;
        paragraph.alignment = platform::TextAlignment::Center;
        paragraph.lineBreakMode = platform::LineBreakMode::TruncatingTail;
        wanted.layout =
            std::make_shared<const platform::TextLayout>(wanted.name, wanted.font, wanted.color, paragraph, wanted.width);
        label = std::make_shared<NameLabel>(std::move(wanted));
    }
    context->drawText(*label->layout, Point{title.minX(), title.maxY()}, false);
}

void DLCanvasView::drawGridForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    platform::Context* context = platform::Context::current();
    auto document = this->document();
    if (!context || !document || !document->drawGrid())
        return;
    const double z = zoom();
    const double g = std::max<quint64>(1, canvas->gridSize());
    // Beyond zoom 6 every canvas point gets a line.
    const double m = z <= 6 ? g : 1;
    const double major = m * g;
    const Rect shown = viewRectForModelRect(canvasRect(*canvas), canvas.get());
    const Rect r(shown.origin, Size{shown.width() + 1, shown.height() + 1});
    const Rect visible = visibleViewRect();
    const Point origin = canvas->origin();
    const auto isMultiple = [](double k, double of) { return std::fmod(k, of) == 0; };
    context->saveGState();
    context->setFillColor(canvas->gridColor().colorWithAlphaComponent(0.8));
    const double ox = std::round(origin.x);
    for (double i = 0; i <= canvas->width(); ++i) {
        const Rect line(r.minX() + z * i, r.minY(), 1, r.height());
        if (!line.intersects(visible))
            continue;
        const double k = ox - i;
        if (k == 0)
            context->fillRect(line);
        else if (isMultiple(k, major))
            context->fillRect(line.insetBy(0.25, 0));
        else if (isMultiple(k, m))
            context->fillRect(line.insetBy(0.4, 0));
    }
    const double oy = std::round(origin.y);
    for (double j = 0; j <= canvas->height(); ++j) {
        const Rect line(r.minX(), r.minY() + z * j, r.width(), 1);
        if (!line.intersects(visible))
            continue;
        const double k = oy - j;
        if (k == 0)
            context->fillRect(line);
        else if (isMultiple(k, major))
            context->fillRect(line.insetBy(0, 0.25));
        else if (isMultiple(k, m))
            context->fillRect(line.insetBy(0, 0.35));
    }
    context->restoreGState();
}

void DLCanvasView::drawInteractionInterfaceForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    platform::Context* context = platform::Context::current();
    auto desk = this->desk();
    if (!context || !desk)
        return;
    const Rect shown = viewRectForModelRect(canvasRect(*canvas), canvas.get());
    const auto target = targetCanvas();
    const bool highlighted = target ? target == canvas : desk->selectedCanvases().contains(canvas);
    const bool single = canvas == desk->singleSelectedCanvas();
    context->saveGState();
    context->setLineWidth(target == canvas && !single ? 3 : 1);
    context->setStrokeColor(highlighted ? DLStyle::selectedGraphicOutlineColor() : lightGray());
    context->strokeRect(Rect(Point{pixelCentre(shown.minX()), pixelCentre(shown.minY())}, shown.size));
    context->restoreGState();

    const auto transformer = canvasViewTransformerForCanvas(canvas);
    context->saveGState();
    canvas->drawMagnetsWithTransformer(*transformer);
    context->restoreGState();
    if (single) {
        context->saveGState();
        canvas->drawInterfaceWithTransformer(*transformer);
        context->restoreGState();
        if (isOriginVisible())
            drawOriginMarkerForCanvas(*canvas);
    }
}

void DLCanvasView::drawSymbolPreviewOnCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                             const std::shared_ptr<DLCanvas>& provider)
{
    platform::Context* context = platform::Context::current();
    auto document = this->document();
    if (!context || !document)
        return;
    const auto providers = document->allSymbolProviders();
    if (std::find(providers.begin(), providers.end(), provider) == providers.end())
        return;
    const Size size = provider->symbolSize();
    const Point centre = m_symbolDrawingOffset;
    const double z = zoom();
    const Rect shown(centre.x - z * size.width / 2, centre.y - z * size.height / 2, z * size.width,
                     z * size.height);
    context->saveGState();
    context->clipToRect(viewRectForModelRect(canvasRect(*canvas), canvas.get()));
    // Symbol space: its centre on the drawing offset, at the view's zoom.
    context->translateCTM(shown.minX(), shown.minY());
    context->scaleCTM(z, z);
    if (m_displayMode == 2) {
        // Infinite density: the symbol itself, drawn at the zoom and cut to
        // its area, as its picture is.
        drawSymbolOfProvider(*context, *provider, z, true);
    } else {
        // The picture at the display mode's density, its pixels kept sharp.
        const platform::Bitmap image = symbolProviderImage();
        if (!image.isNull()) {
            context->setInterpolationQuality(platform::InterpolationQuality::None);
            context->drawImage(image, Rect(Point{}, size));
        }
    }
    context->restoreGState();
    platform::BezierPath frame = platform::BezierPath::bezierPathWithRect(shown);
    frame.setLineWidth(1);
    foundation::sharpen(frame);
    context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
    context->setLineWidth(1);
    context->strokePath(frame);
}

void DLCanvasView::drawOriginMarkerForCanvas(const DLCanvas& canvas)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const Point at = viewPointForModelPoint(canvas.origin(), &canvas);
    const Point p{pixelCentre(at.x), pixelCentre(at.y)};
    const platform::Color stroke = DLStyle::originStrokeColor();
    context->saveGState();
    context->setLineWidth(1);
    context->setStrokeColor(stroke);
    context->setFillColor(stroke);
    if (m_isOriginHovered) {
        // A cross-hair through the origin across the whole view (only the
        // visible part of it can show).
        const Rect across = visibleViewRect();
        platform::BezierPath cross;
        cross.moveToPoint(Point{across.minX(), p.y});
        cross.lineToPoint(Point{across.maxX(), p.y});
        cross.moveToPoint(Point{p.x, across.minY()});
        cross.lineToPoint(Point{p.x, across.maxY()});
        cross.setLineWidth(1);
        context->strokePath(cross);
    }
    // The y axis points down the canvas's own y direction.
    const double up = canvas.isFlipped() ? -1 : 1;
    platform::BezierPath axes;
    axes.moveToPoint(Point{p.x, p.y - 5 * up});
    axes.lineToPoint(Point{p.x, p.y + 15 * up});
    axes.moveToPoint(Point{p.x, p.y + 15 * up});
    axes.lineToPoint(Point{p.x + 2, p.y + 10 * up});
    axes.lineToPoint(Point{p.x - 2, p.y + 10 * up});
    axes.closePath();
    axes.moveToPoint(Point{p.x - 5, p.y});
    axes.lineToPoint(Point{p.x + 15, p.y});
    axes.moveToPoint(Point{p.x + 15, p.y});
    axes.lineToPoint(Point{p.x + 10, p.y + 2});
    axes.lineToPoint(Point{p.x + 10, p.y - 2});
    axes.closePath();
    axes.setLineWidth(1);
    context->strokePath(axes);
    context->fillPath(axes);
    platform::BezierPath dot = platform::BezierPath::bezierPathWithOvalInRect(Rect(p.x - 2, p.y - 2, 4, 4));
    dot.setLineWidth(1);
    context->setFillColor(m_isOriginHovered ? stroke : DLStyle::originFillColor());
    context->fillPath(dot);
    context->strokePath(dot);
    context->restoreGState();
}

void DLCanvasView::setSelectionRect(const Rect& rect)
{
    m_selectionRect = rect;
    // The band lies above the canvases (no canvas's drawing asks for it).
    const QScopedValueRollback keeps(m_redisplayKeepsCanvasesOverlay, true);
    redisplay();
}

void DLCanvasView::setTargetCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    m_targetCanvas = canvas;
    redisplay();
}
