#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "platform/AffineTransform.h"
#include "platform/ui/ScrollView.h"
#include "foundation/DLGeometry.h"
#include "platform/ui/Sheets.h"
#include "render/DLRegionManager.h"
#include "render/DLTextureStore.h"
#include "ui/DLEventLoopTransitionTimer.h"

#include <QColorSpace>
#include <QEvent>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;

DLCanvasView::DLCanvasView(const Rect& frame, QWidget* parent)
    : View(frame, parent), m_textureStore(std::make_shared<DLRasterTextureStore>()),
      m_regionClientKey(DLRegionManager::newClientKey())
{
    setFocusPolicy(Qt::ClickFocus);
    // Zoom and scroll animations step on the event loop.
    DLEventLoopTransitionTimer::install();
    registerForImportDrops();
    loadTouchBar();
    updateTouchBar();
}

DLCanvasView::~DLCanvasView()
{
    stopTransition();
}

platform::Color DLCanvasView::deskBackgroundColor()
{
    return platform::Color::colorWithDeviceRed(0.98, 0.98, 0.98, 1.0);
}

void DLCanvasView::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // Connection cables are watched for the bound document only.
    static const QString kConnectionNames[] = {QStringLiteral("DLConnectionBeginNotification"),
                                               QStringLiteral("DLConnectionUpdateNotification"),
                                               QStringLiteral("DLConnectionEndNotification")};
    static const QString kDocumentDidChange = QStringLiteral("DLDocumentDidChangeNotification");
    if (auto old = m_document.lock()) {
        for (const QString& name : kConnectionNames)
            NRVNotificationCenter::removeObserver(m_documentObserver, name, old);
        NRVNotificationCenter::removeObserver(m_documentObserver, kDocumentDidChange, old);
    }
    m_document = document;
    if (document) {
        QPointer<DLCanvasView> view(this);
        // Whatever changed may show in the overlay; the window passes the
        // change on later (or, without a window, never).
        NRVNotificationCenter::addObserver(m_documentObserver, kDocumentDidChange, document,
                                           [view](const NRVNotification&) {
                                               if (!view)
                                                   return;
                                               ++view->m_overlayGeneration;
                                               // Tiles held for the change's end: the window
                                               // passes the change on and renders them after
                                               // this; without a window, once the running
                                               // event returns.
                                               if (view->m_renderAfterChange)
                                                   QTimer::singleShot(0, view.data(), [view] {
                                                       if (view && view->m_renderAfterChange) {
                                                           view->renderRegionsNow();
                                                           view->redisplay();
                                                       }
                                                   });
                                           });
        NRVNotificationCenter::addObserver(m_documentObserver, kConnectionNames[0], document,
                                           [view](const NRVNotification& n) {
                                               if (view)
                                                   view->connectionBegin(n);
                                           });
        NRVNotificationCenter::addObserver(m_documentObserver, kConnectionNames[1], document,
                                           [view](const NRVNotification& n) {
                                               if (view)
                                                   view->connectionUpdate(n);
                                           });
        NRVNotificationCenter::addObserver(m_documentObserver, kConnectionNames[2], document,
                                           [view](const NRVNotification& n) {
                                               if (view)
                                                   view->connectionEnd(n);
                                           });
    }
    redisplay();
}

void DLCanvasView::setDesk(const std::shared_ptr<DLDesk>& desk)
{
    RefreshBatch batch(*this);
    // The old desk stays alive until the change is through.
    const std::shared_ptr<DLDesk> old = m_desk.lock();
    m_desk = desk;
    // The desk comes back at the zoom and offset it had when last shown.
    const Point o = offset();
    adaptToNewCanvases();
    resetZoomingPointOfInterest();
    m_lastDeskBounds = deskBounds();
    adaptToCanvasResize();
    setOffset(o);
    scrollToOffset();
    resetZoomingPointOfInterest();
    updateZoomButtons();
    updateCanvasForPreview();
    // The touch bar shows the state of the desk now shown.
    updateTouchBarCanvasSettings();
    updateTouchBarShapeActions();
    updateTouchBarVertexEditing();
    updateTouchBar();
}

void DLCanvasView::setTargetZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return;
    m_targetZoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    updateRegionManagerZooms();
}

void DLCanvasView::setHoverCursor(const std::optional<platform::Cursor>& cursor)
{
    if (cursor == m_hoverCursor)
        return;
    m_hoverCursor = cursor;
    setCursorRects();
}

void DLCanvasView::setCursorRects()
{
    ++m_cursorRectBuilds;
    discardCursorRects();
    auto desk = this->desk();
    if (auto canvas = desk ? desk->singleSelectedCanvas() : nullptr; canvas && isOriginVisible())
        addCursorRect(originRectForCanvas(*canvas), platform::Cursor::standard(platform::Cursor::Shape::PointingHand));
    if (m_hoverCursor)
        addCursorRect(visibleRect(), *m_hoverCursor);
}

void DLCanvasView::resetCursorRects()
{
    setCursorRects();
}

DLCanvasView::RefreshBatch::~RefreshBatch()
{
    if (--m_view.m_refreshHold == 0 && m_view.m_refreshPending) {
        m_view.m_refreshPending = false;
        m_view.refresh();
    }
}

void DLCanvasView::refresh()
{
    if (m_refreshHold > 0) {
        m_refreshPending = true;
        return;
    }
    // Tiles are rendered here, never while a frame is drawn. Inside a change
    // of the document they would be drawn from a state the change has not
    // finished, and drawn again once its end marks them (a window opening a
    // document sets its desk inside the document's first change: every tile
    // of the visible canvases twice); they are rendered at the change's end
    // instead (documentDidChange, or the view's own observer).
    if (const auto document = this->document(); document && document->isBeingChanged())
        m_renderAfterChange = true;
    else
        renderRegionsNow();
    updateTextView();
    updateTouchBarGridAndExtendStates();
    redisplay();
    invalidateCursorRects();
    updateCanvasForPreview();
}

void DLCanvasView::renderRegionsNow()
{
    m_renderAfterChange = false;
    renderRegions();
}

void DLCanvasView::setDisplayMode(qint64 mode)
{
    // The symbol preview is a picture at the old density.
    if (mode != m_displayMode)
        eraseSymbolProviderImage();
    m_displayMode = mode;
    updateRegionManagerDisplayModes();
    updateTouchBarDensity();
    redisplay();
}

// ---- tile caches ------------------------------------------------------------------------------------

void DLCanvasView::setTextureStore(std::shared_ptr<DLTextureStore> store)
{
    if (store)
        m_textureStore = std::move(store);
}

DLRegionManager* DLCanvasView::regionManagerForCanvas(const DLCanvas& canvas) const
{
    const auto it = m_canvasRegionManagers.find(canvas.key());
    return it == m_canvasRegionManagers.end() ? nullptr : it->second.get();
}

void DLCanvasView::updateRegionsWithCurrentDeskCanvases()
{
    auto desk = this->desk();
    std::map<quint64, std::shared_ptr<DLCanvas>> canvases;
    if (desk && document())
        for (const auto& canvas : desk->canvases())
            canvases.emplace(canvas->key(), canvas);
    for (auto it = m_canvasRegionManagers.begin(); it != m_canvasRegionManagers.end();)
        it = canvases.count(it->first) ? std::next(it) : m_canvasRegionManagers.erase(it);
    for (auto it = m_nameLabels.begin(); it != m_nameLabels.end();)
        it = canvases.count(it->first) ? std::next(it) : m_nameLabels.erase(it);
    const double zoom = m_targetZoom * backingScaleFactor();
    for (const auto& [key, canvas] : canvases) {
        if (m_canvasRegionManagers.count(key))
            continue;
        auto manager = std::make_unique<DLRegionManager>(m_textureStore);
        manager->setDisplayMode(m_displayMode);
        manager->setWindowColorSpace(platform::ColorSpace::SRGB);
        manager->setCanvas(canvas);
        manager->setZoom(zoom);
        m_canvasRegionManagers.emplace(key, std::move(manager));
    }
}

void DLCanvasView::updateRegionManagerZooms()
{
    const double zoom = m_targetZoom * backingScaleFactor();
    for (auto& [key, manager] : m_canvasRegionManagers)
        manager->setZoom(zoom);
}

void DLCanvasView::updateRegionManagerDisplayModes()
{
    for (auto& [key, manager] : m_canvasRegionManagers)
        manager->setDisplayMode(m_displayMode);
}

void DLCanvasView::updateRegionManagerColorSpace()
{
    const platform::ColorSpace space = windowColorSpace();
    for (auto& [key, manager] : m_canvasRegionManagers)
        manager->setWindowColorSpace(space);
}

platform::ColorSpace DLCanvasView::colorSpaceForSurface(const QColorSpace& space)
{
    if (!space.isValid())
        return platform::ColorSpace::SRGB;
    using Primaries = QColorSpace::Primaries;
    using Transfer = QColorSpace::TransferFunction;
    if (space.primaries() == Primaries::DciP3D65 && space.transferFunction() == Transfer::SRgb)
        return platform::ColorSpace::DisplayP3;
    if (space.primaries() == Primaries::SRgb && space.transferFunction() == Transfer::Linear)
        return platform::ColorSpace::LinearSRGB;
    // Spaces the renderer has no conversion for are drawn as sRGB.
    return platform::ColorSpace::SRGB;
}

platform::ColorSpace DLCanvasView::windowColorSpace() const
{
    const QWindow* handle = window() ? window()->windowHandle() : nullptr;
    return handle ? colorSpaceForSurface(handle->format().colorSpace()) : platform::ColorSpace::SRGB;
}

double DLCanvasView::backingScaleFactor() const
{
    if (const QWindow* handle = window() ? window()->windowHandle() : nullptr)
        return handle->devicePixelRatio();
    return devicePixelRatioF();
}

void DLCanvasView::windowDidChangeBackingProperties()
{
    updateRegionManagerZooms();
    refresh();
}

void DLCanvasView::windowDidChangeScreenProfile()
{
    updateRegionManagerColorSpace();
    refresh();
}

void DLCanvasView::viewDidMoveToWindow()
{
    updateRegionManagerColorSpace();
    updateRegionManagerZooms();
}

bool DLCanvasView::event(QEvent* event)
{
    // Qt tells a widget when its window went to another screen: the scale
    // factor and the colour profile may both be new.
    if (event->type() == QEvent::ScreenChangeInternal) {
        windowDidChangeBackingProperties();
        windowDidChangeScreenProfile();
    }
    return View::event(event);
}

void DLCanvasView::adaptToNewCanvases()
{
    updateRegionsWithCurrentDeskCanvases();
}

// ---- zoom and position -------------------------------------------------------------------------

double DLCanvasView::zoom() const
{
    auto document = this->document();
    auto desk = this->desk();
    if (!document || !desk)
        return 1;
    const double zoom = document->viewSettingsForDesk(desk)->zoom();
    return zoom > 0 && std::isfinite(zoom) ? zoom : 1;
}

void DLCanvasView::setZoom(double zoom)
{
    auto document = this->document();
    auto desk = this->desk();
    if (!document || !desk || !std::isfinite(zoom))
        return;
    document->viewSettingsForDesk(desk)->setZoom(std::clamp(zoom, kMinimumZoom, kMaximumZoom));
    adaptToNewCanvasSize();
    updateZoomButtons();
}

Point DLCanvasView::offset() const
{
    auto document = this->document();
    auto desk = this->desk();
    if (!document || !desk)
        return {};
    return document->viewSettingsForDesk(desk)->offset();
}

void DLCanvasView::setOffset(Point offset)
{
    auto document = this->document();
    auto desk = this->desk();
    if (!document || !desk)
        return;
    const Rect d = desk->bounds();
    // A desk without extent on an axis (or a non-finite request) keeps 0
    // there: the scroll mappings divide by that extent.
    const auto clampAxis = [](double value, double extent) {
        return std::isfinite(value) && std::isfinite(extent) && extent > 0 ? std::clamp(value, 0.0, extent) : 0.0;
    };
    const Point stored = document->viewSettingsForDesk(desk)->offset();
    const Point clamped{std::isfinite(offset.x) ? clampAxis(offset.x, d.size.width) : clampAxis(stored.x, d.size.width),
                        std::isfinite(offset.y) ? clampAxis(offset.y, d.size.height)
                                                : clampAxis(stored.y, d.size.height)};
    document->viewSettingsForDesk(desk)->setOffset(clamped);
    redisplay();
}

// ---- geometry -------------------------------------------------------------------------------------

namespace {

// Halves away from zero, as the margin and the scroll point are rounded.
double roundHalfAway(double value)
{
    return std::round(value);
}

} // namespace

Rect DLCanvasView::deskBounds() const
{
    auto desk = this->desk();
    return desk && document() ? desk->bounds() : Rect();
}

platform::Size DLCanvasView::visibleAreaSize() const
{
    // The clip's whole size, also while the frame is still smaller than it
    // (the margins come from this size, and the frame from the margins).
    if (auto* scroll = enclosingScrollView())
        return scroll->contentView()->bounds().size;
    return frame().size;
}

platform::Size DLCanvasView::marginSize() const
{
    const platform::Size s = visibleAreaSize();
    return platform::Size{roundHalfAway(s.width / 2), roundHalfAway(s.height / 2)};
}

platform::Size DLCanvasView::displayedDeskSize() const
{
    if (!desk() || !document())
        return {};
    const Rect d = deskBounds();
    const double z = zoom();
    return platform::Size{d.size.width * z, d.size.height * z};
}

platform::Size DLCanvasView::deskWithMarginSize() const
{
    const platform::Size shown = displayedDeskSize();
    const platform::Size m = marginSize();
    return platform::Size{shown.width + 2 * m.width, shown.height + 2 * m.height};
}

Point DLCanvasView::deskBoundsOrigin() const
{
    const Rect d = deskBounds();
    const double z = zoom();
    return Point{roundHalfAway(d.origin.x * z), roundHalfAway(d.origin.y * z)};
}

// ---- conversions ---------------------------------------------------------------------------------

namespace {

Point canvasPosition(const DLCanvas* canvas)
{
    return canvas ? canvas->position() : Point{};
}

} // namespace

Point DLCanvasView::viewPointForModelPoint(Point point, const DLCanvas* canvas) const
{
    return viewPointForModelPoint(point, canvas, conversionScale());
}

Point DLCanvasView::modelPointForViewPoint(Point point, const DLCanvas* canvas) const
{
    return modelPointForViewPoint(point, canvas, conversionScale());
}

Rect DLCanvasView::viewRectForModelRect(const Rect& rect, const DLCanvas* canvas) const
{
    return viewRectForModelRect(rect, canvas, conversionScale());
}

Rect DLCanvasView::modelRectForViewRect(const Rect& rect, const DLCanvas* canvas) const
{
    return modelRectForViewRect(rect, canvas, conversionScale());
}

platform::BezierPath DLCanvasView::viewBezierPathForModelBezierPath(const platform::BezierPath& path,
                                                                    const DLCanvas* canvas) const
{
    return viewBezierPathForModelBezierPath(path, canvas, conversionScale());
}

platform::BezierPath DLCanvasView::modelBezierPathForViewBezierPath(const platform::BezierPath& path,
                                                                    const DLCanvas* canvas) const
{
    return modelBezierPathForViewBezierPath(path, canvas, conversionScale());
}

double DLCanvasView::viewLengthForModelLength(double length) const
{
    return viewLengthForModelLength(length, conversionScale());
}

double DLCanvasView::modelLengthForViewLength(double length) const
{
    return modelLengthForViewLength(length, conversionScale());
}

Point DLCanvasView::viewPointForModelPoint(Point point, const DLCanvas* canvas, const ConversionScale& scale)
{
    const double z = scale.zoom;
    const platform::Size m = scale.margin;
    const Point p = canvasPosition(canvas);
    return Point{point.x * z + m.width + p.x * z, point.y * z + m.height + p.y * z};
}

Point DLCanvasView::modelPointForViewPoint(Point point, const DLCanvas* canvas, const ConversionScale& scale)
{
    const double z = scale.zoom;
    const platform::Size m = scale.margin;
    const Point p = canvasPosition(canvas);
    return Point{(point.x - p.x * z - m.width) / z, (point.y - p.y * z - m.height) / z};
}

Rect DLCanvasView::viewRectForModelRect(const Rect& rect, const DLCanvas* canvas, const ConversionScale& scale)
{
    const Point a = viewPointForModelPoint(rect.origin, canvas, scale);
    const Point b = viewPointForModelPoint(Point{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height},
                                           canvas, scale);
    return Rect(a, platform::Size{b.x - a.x, b.y - a.y});
}

Rect DLCanvasView::modelRectForViewRect(const Rect& rect, const DLCanvas* canvas, const ConversionScale& scale)
{
    const Point a = modelPointForViewPoint(rect.origin, canvas, scale);
    const Point b = modelPointForViewPoint(Point{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height},
                                           canvas, scale);
    return Rect(a, platform::Size{b.x - a.x, b.y - a.y});
}

platform::BezierPath DLCanvasView::viewBezierPathForModelBezierPath(const platform::BezierPath& path,
                                                                    const DLCanvas* canvas,
                                                                    const ConversionScale& scale)
{
    const double z = scale.zoom;
    const platform::Size m = scale.margin;
    const Point p = canvasPosition(canvas);
    // Scale by Z, then move by M and by P × Z.
    platform::BezierPath result =
        path.transformedBy(platform::AffineTransform(z, 0, 0, z, m.width + p.x * z, m.height + p.y * z));
    result.setLineWidth(path.lineWidth() * z);
    return result;
}

platform::BezierPath DLCanvasView::modelBezierPathForViewBezierPath(const platform::BezierPath& path,
                                                                    const DLCanvas* canvas,
                                                                    const ConversionScale& scale)
{
    const double z = scale.zoom;
    const platform::Size m = scale.margin;
    const Point p = canvasPosition(canvas);
    // Move by −P × Z and −M, then scale by 1 / Z.
    platform::BezierPath result = path.transformedBy(
        platform::AffineTransform(1 / z, 0, 0, 1 / z, -(m.width + p.x * z) / z, -(m.height + p.y * z) / z));
    result.setLineWidth(path.lineWidth() / z);
    return result;
}

double DLCanvasView::viewLengthForModelLength(double length, const ConversionScale& scale)
{
    return viewPointForModelPoint(Point{length, 0}, nullptr, scale).x -
           viewPointForModelPoint(Point{0, 0}, nullptr, scale).x;
}

double DLCanvasView::modelLengthForViewLength(double length, const ConversionScale& scale)
{
    return modelPointForViewPoint(Point{length, 0}, nullptr, scale).x -
           modelPointForViewPoint(Point{0, 0}, nullptr, scale).x;
}

Rect DLCanvasView::originRectForCanvas(const DLCanvas& canvas) const
{
    const Point centre = viewPointForModelPoint(canvas.origin(), &canvas);
    return Rect(centre, platform::Size{}).insetBy(-5, -5);
}

std::shared_ptr<DLCanvas> DLCanvasView::nearestCanvasToViewPoint(Point point) const
{
    auto desk = this->desk();
    if (!desk)
        return nullptr;
    std::shared_ptr<DLCanvas> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& canvas : desk->canvases()) {
        const Point local = modelPointForViewPoint(point, canvas.get());
        const double distance = DLRectDistanceToPoint(DLPoint(local), Rect(Point{}, canvas->bounds().size));
        if (!best || distance < bestDistance) {
            best = canvas;
            bestDistance = distance;
        }
    }
    return best;
}

std::unique_ptr<DLDeskViewTransformer> DLCanvasView::deskViewTransformer() const
{
    return std::make_unique<DLDeskViewTransformer>(*this);
}

std::unique_ptr<DLCanvasViewTransformer>
DLCanvasView::canvasViewTransformerForCanvas(const std::shared_ptr<DLCanvas>& canvas) const
{
    return std::make_unique<DLCanvasViewTransformer>(*this, canvas);
}

// ---- scroll mappings and adapting ------------------------------------------------------------------

Point DLCanvasView::scrollPointForOffset() const
{
    const platform::Size f = deskWithMarginSize();
    const platform::Size s = visibleAreaSize();
    const Rect d = deskBounds();
    const Point o = offset();
    const auto axis = [](double range, double value, double extent) {
        return extent > 0 ? roundHalfAway(range * value / extent) : 0.0;
    };
    return Point{axis(f.width - s.width, o.x, d.size.width), axis(f.height - s.height, o.y, d.size.height)};
}

Point DLCanvasView::offsetForScrollPoint(Point scrollPoint) const
{
    const platform::Size f = deskWithMarginSize();
    const platform::Size s = visibleAreaSize();
    const Rect d = deskBounds();
    const auto axis = [](double value, double range, double extent) {
        return range > 0 && extent > 0 ? value / range * extent : 0.0;
    };
    return Point{axis(scrollPoint.x, f.width - s.width, d.size.width),
                 axis(scrollPoint.y, f.height - s.height, d.size.height)};
}

void DLCanvasView::scrollToOffset()
{
    const Point scroll = scrollPointForOffset();
    if (auto* scrollView = enclosingScrollView()) {
        // The clip's bounds are in this view's frame space. The scroll this
        // causes comes back through didScroll; the offset stays as it is
        // rather than taking the rounded scroll point back.
        const bool scrolling = m_scrollingToOffset;
        m_scrollingToOffset = true;
        scrollView->contentView()->scrollToPoint(scroll);
        m_scrollingToOffset = scrolling;
        refresh();
        return;
    }
    // Alone, the view moves its own bounds origin so that the offset is
    // exactly in the middle: there is no scroller to round for.
    const Rect d = deskBounds();
    const Point o = offset();
    const Point centre = viewPointForModelPoint(Point{d.origin.x + o.x, d.origin.y + o.y});
    const platform::Size s = visibleAreaSize();
    setBoundsOrigin(Point{centre.x - s.width / 2, centre.y - s.height / 2});
    redisplay();
}

void DLCanvasView::didScroll()
{
    auto* scrollView = enclosingScrollView();
    if (!scrollView || !desk() || m_scrollingToOffset)
        return;
    setOffset(offsetForScrollPoint(scrollView->contentView()->bounds().origin));
    resetZoomingPointOfInterest();
    refresh();
}

void DLCanvasView::resetZoomingPointOfInterest()
{
    const Rect d = deskBounds();
    const Point o = offset();
    m_modelZoomingPointOfInterest = Point{o.x + d.origin.x, o.y + d.origin.y};
    m_viewZoomingPointOfInterest = convertPointToView(viewPointForModelPoint(m_modelZoomingPointOfInterest), nullptr);
}

void DLCanvasView::setFrame(const Rect& frame)
{
    const platform::Size before = this->frame().size;
    View::setFrame(frame);
    // Alone, the view is the visible area: a new size moves the margin, so
    // the offset is shown again in the new middle.
    if (!enclosingScrollView() && !(before == frame.size) && desk() && document()) {
        scrollToOffset();
        resetZoomingPointOfInterest();
    }
    refresh();
}

void DLCanvasView::updateFrameAndBoundsOrigin()
{
    auto* scrollView = enclosingScrollView();
    if (!scrollView)
        return;
    // The clip keeps its scroll point within the new frame as it is laid
    // out; that is no scroll of the user's, and the offset stays.
    const bool scrolling = m_scrollingToOffset;
    m_scrollingToOffset = true;
    setFrameSize(deskWithMarginSize());
    setBoundsOrigin(deskBoundsOrigin());
    scrollView->tile();
    m_scrollingToOffset = scrolling;
}

void DLCanvasView::adaptToNewCanvasSize()
{
    RefreshBatch batch(*this);
    if (!desk() || !document()) {
        refresh();
        return;
    }
    updateFrameAndBoundsOrigin();
    scrollToOffset();
    // The desk point of interest stays under the same window point: the
    // difference between where it lands now and where it was, in desk units.
    const Point now = convertPointToView(viewPointForModelPoint(m_modelZoomingPointOfInterest), nullptr);
    const double z = zoom();
    const Point o = offset();
    setOffset(Point{o.x + (now.x - m_viewZoomingPointOfInterest.x) / z,
                    o.y + (now.y - m_viewZoomingPointOfInterest.y) / z});
    scrollToOffset();
    resetZoomingPointOfInterest();
    refresh();
}

void DLCanvasView::adaptToCanvasResize()
{
    RefreshBatch batch(*this);
    if (!desk() || !document()) {
        refresh();
        return;
    }
    // The desk's extent before the change limits the offset kept.
    const Rect before = m_lastDeskBounds;
    const Point o = offset();
    updateFrameAndBoundsOrigin();
    setOffset(Point{std::min(before.size.width, std::max(o.x, 0.0)), std::min(before.size.height, std::max(o.y, 0.0))});
    m_lastDeskBounds = deskBounds();
    scrollToOffset();
    refresh();
}

void DLCanvasView::adaptToNewDeskDisplaySize()
{
    RefreshBatch batch(*this);
    if (!desk() || !document()) {
        refresh();
        return;
    }
    updateFrameAndBoundsOrigin();
    m_lastDeskBounds = deskBounds();
    scrollToOffset();
    resetZoomingPointOfInterest();
    refresh();
}

std::shared_ptr<DLCanvas> DLCanvasView::canvasAtViewPoint(Point point) const
{
    auto desk = this->desk();
    if (!desk)
        return nullptr;
    const Point deskPoint = deskPointForViewPoint(point);
    const auto& canvases = desk->canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if ((*it)->bounds().containsPoint(deskPoint))
            return *it;
    return nullptr;
}

// ---- what the document asks -----------------------------------------------------------------------

void DLCanvasView::documentDidChange(const NRVNotification& notification)
{
    // Another desk chosen (a new tab, a tab chosen, undo): the tiles are made
    // for its zoom before the view switches to it. The record says so; a
    // notification without one is checked against the desk shown.
    // Whatever changed may show in the overlay.
    ++m_overlayGeneration;
    auto document = this->document();
    if (!document)
        return;
    const auto record = notification.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
    const bool deskChanged = (record && record->selectedDeskDidChange()) || document->selectedDesk() != desk();
    if (deskChanged && document->selectedDesk()) {
        setTargetZoom(document->viewSettingsForDesk(document->selectedDesk())->zoom());
        setDesk(document->selectedDesk());
    }
    // A canvas redrawn as a whole may be the symbol the symbol tool shows.
    if (record && !record->canvasesWithChangedEntireContent().isEmpty())
        eraseSymbolProviderImage();
    // The caches mark what the change touched.
    bool touched = false;
    for (auto& [key, manager] : m_canvasRegionManagers) {
        manager->documentDidChange(notification);
        touched = manager->hasChangesToRender() || touched;
    }
    // The tiles the change touched are rendered and shown now, whatever made
    // it (a drag, the inspector, a menu, undo): the document asks for a
    // refresh only when a canvas's content, size or structure changed, and
    // a graphic that only changed its look would otherwise wait for the
    // next pointer motion over the view. Tiles held back while the change
    // was under way are rendered now too, with the caches knowing what the
    // change touched.
    if (m_renderAfterChange || touched) {
        renderRegionsNow();
        redisplay();
    }
    updateCanvasForPreview();
    endEditingOfGraphicsOffCanvas();
    updateTouchBarCanvasSettings();
    updateTouchBarShapeActions();
    updateTouchBarVertexEditing();
    updateTouchBar();
}

std::shared_ptr<DLCanvas> DLCanvasView::updateCanvasForPreview()
{
    std::shared_ptr<DLCanvas> preview;
    if (auto desk = this->desk()) {
        preview = desk->singleSelectedCanvas();
        if (!preview) {
            const Rect visible = visibleViewRect();
            preview = nearestCanvasToViewPoint(Point{visible.midX(), visible.midY()});
        }
    }
    // Who shows the preview canvas learns of a different one.
    const bool changed = preview != m_canvasForPreview.lock();
    m_canvasForPreview = preview;
    if (changed)
        if (auto document = this->document())
            NRVNotificationCenter::postNotificationName(QStringLiteral("DLCanvasForPreviewDidChangeNotification"),
                                                        document);
    return preview;
}

// ---- commands ----------------------------------------------------------------------------------------

void DLCanvasView::addNewCanvas(const DLMenuItemCanvasSize& item)
{
    auto document = this->document();
    if (!document)
        return;
    // The item may name another desk than the one shown (the menus of the
    // desks' tabs); that desk is the one asked, so a control template desk
    // never gets a canvas whichever desk is selected.
    auto desk = item.representedObject().objectAs<DLDesk>();
    if (!desk)
        desk = document->selectedDesk();
    if (!desk || !desk->canUserAddOrRemoveCanvases())
        return;
    const Rect boundsBefore = deskBounds();
    DLDocument::sendUsageEvent(QStringLiteral("add_new_canvas"));
    const platform::Size size{item.canvasWidth(), item.canvasHeight()};
    std::shared_ptr<DLCanvas> canvas;
    {
        DLChangeBracket bracket(*document);
        canvas = DLCanvas::canvasWithDesk(desk);
        canvas->setOriginType(1);
        canvas->setSize(size);
        if (item.isIcon())
            canvas->setIconMagnetEnabled();
        canvas->setPosition(item.hasPosition() ? desk->bestPositionForNewCanvasOfSize(size, item.position())
                                               : desk->bestPositionForNewCanvasOfSize(size));
        desk->addCanvas(canvas);
        desk->setSingleSelectedCanvas(canvas);
    }
    // The offset counts from the desk bounds' origin: when the desk grew
    // leftwards or downwards, the offset moves by as much, so the picture
    // stays still until the focus animation starts.
    const Rect boundsAfter = deskBounds();
    const Point o = offset();
    RefreshBatch batch(*this);
    updateFrameAndBoundsOrigin();
    m_lastDeskBounds = boundsAfter;
    setOffset(Point{o.x - (boundsAfter.minX() - boundsBefore.minX()), o.y - (boundsAfter.minY() - boundsBefore.minY())});
    scrollToOffset();
    if (desk == document->selectedDesk() && desk == this->desk())
        focusOnNormalizedPoint(Point{0.5, 0.5}, canvas, 0.5);
    updateCanvasForPreview();
    redisplay();
}

void DLCanvasView::deleteCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
{
    auto document = this->document();
    auto desk = this->desk();
    if (!document || !desk || canvases.empty() || canvases.size() >= desk->canvases().size()
        || !desk->canUserAddOrRemoveCanvases()) {
        platform::beep();
        return;
    }
    platform::ui::Alert alert;
    alert.setMessageText(QStringLiteral("Delete Canvas?"));
    QStringList names;
    for (const auto& canvas : canvases)
        names.append(canvas->name());
    alert.setInformativeText(QStringLiteral("Are you sure you want to delete canvas%1 \"%2\"?")
                                 .arg(canvases.size() == 1 ? QString() : QStringLiteral("es"),
                                      names.join(QStringLiteral("\", \""))));
    alert.addButtonWithTitle(QStringLiteral("Delete"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    const std::weak_ptr<DLDocument> weakDocument = document;
    const std::weak_ptr<DLDesk> weakDesk = desk;
    DLDesk::CanvasSet set;
    for (const auto& canvas : canvases)
        set.insert(canvas);
    alert.beginSheetModalForWindow(window(), [weakDocument, weakDesk, set](platform::ui::ModalResponse response) {
        auto document = weakDocument.lock();
        auto desk = weakDesk.lock();
        if (response != platform::ui::ModalResponseCode::AlertFirstButton || !document || !desk)
            return;
        desk->deleteCanvases(set);
        document->undoManager().setActionName(QStringLiteral("Delete Canvas"));
    });
}

// ---- events --------------------------------------------------------------------------------------------

void DLCanvasView::attachCanvasCreationActions(platform::Menu& menu)
{
    QPointer<DLCanvasView> view(this);
    for (const auto& item : menu.items())
        if (auto* size = dynamic_cast<DLMenuItemCanvasSize*>(item.get()))
            size->setAction([view](platform::MenuItem& sender) {
                if (view)
                    view->addNewCanvas(static_cast<DLMenuItemCanvasSize&>(sender));
            });
}
