#include "render/DLRegionManager.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLLibraryItem.h"
#include "render/DLCanvasRenderer.h"
#include "render/DLTextureStore.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

using platform::Rect;

namespace {

// Whether two rects share area; an infinite extent (a graphic whose blend
// mode reaches the whole canvas, or a dirty canvas) meets everything along
// its axis, where origin + size would give NaN.
bool spanMeets(double origin, double length, double otherOrigin, double otherLength)
{
    if (std::isinf(length) || std::isinf(otherLength))
        return true;
    return origin < otherOrigin + otherLength && otherOrigin < origin + length;
}

bool rectsMeet(const Rect& a, const Rect& b)
{
    const Rect r = a.standardized(), s = b.standardized();
    if (!(r.size.width > 0 && r.size.height > 0 && s.size.width > 0 && s.size.height > 0))
        return false;
    return spanMeets(r.origin.x, r.size.width, s.origin.x, s.size.width)
        && spanMeets(r.origin.y, r.size.height, s.origin.y, s.size.height);
}

Rect everywhere()
{
    const double inf = std::numeric_limits<double>::infinity();
    return Rect(-inf, -inf, inf, inf);
}

// The most tiles one client's rect may cover: a damaged rect or a zoom far
// beyond the limits must not create millions of textures.
constexpr double kMaximumTilesPerClient = 4096;

} // namespace

// ---- DLRegion -------------------------------------------------------------------------------

DLRegion::DLRegion(DLRegionManager& manager, int column, int row)
    : m_column(column), m_row(row), m_manager(&manager), m_store(manager.textureStore())
{
    createTexture();
}

DLRegion::~DLRegion() { destroyTexture(); }

Rect DLRegion::pointDrawingRect() const
{
    if (!m_manager)
        return Rect();
    const double side = pixelSize() / m_manager->scale();
    return Rect(m_column * side, m_row * side, side, side);
}

QSize DLRegion::pixelPart() const
{
    const int side = pixelSize();
    if (!m_manager)
        return QSize(side, side);
    // The snapshot's size while a pass renders (worker threads read nothing
    // else of the canvas), the canvas's otherwise.
    const auto& renderer = m_manager->canvasRenderer();
    const platform::Size canvas = renderer ? renderer->size() : m_manager->rectOfInterest().size;
    const double scale = m_manager->scale();
    const auto along = [&](double extent, int index) {
        const double covered = std::ceil(extent * scale - double(index) * side) + kPartMargin;
        if (!std::isfinite(covered) || covered >= side)
            return side;
        const int blocks = std::max(1, int(std::ceil(covered / kPartBlock)));
        return std::min(side, blocks * kPartBlock);
    };
    return QSize(along(canvas.width, m_column), along(canvas.height, m_row));
}

void DLRegion::createTexture()
{
    if (m_store)
        m_texture = m_store->createTileTexture();
}

void DLRegion::destroyTexture()
{
    if (m_store && m_texture)
        m_store->destroyTexture(m_texture);
    m_texture = 0;
}

void DLRegion::updateRegionBitmap()
{
    if (!m_manager)
        return;
    m_bitmap.store(std::make_shared<const platform::Bitmap>(m_manager->bitmapForRegion(*this)));
}

void DLRegion::updateTextureWithCurrentBitmap()
{
    const auto bitmap = m_bitmap.load();
    if (m_store && m_texture && bitmap && !bitmap->isNull())
        m_store->uploadTileTexture(m_texture, *bitmap);
    m_isEmpty = false;
}

// ---- DLRegionManager ------------------------------------------------------------------------

DLRegionManager::ClientKey DLRegionManager::newClientKey()
{
    static std::atomic<ClientKey> next{1};
    return next++;
}

DLRegionManager::DLRegionManager(std::shared_ptr<DLTextureStore> store) : m_store(std::move(store))
{
    // A new cache shows the screen's own density and renders everything.
    setDisplayMode(2);
}

DLRegionManager::~DLRegionManager()
{
    // Tiles a client still holds outlive the cache: they must not reach back.
    for (auto& [key, region] : m_regions)
        region->m_manager = nullptr;
    m_regions.clear();
}

void DLRegionManager::setCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    m_canvas = canvas;
    m_clientRects.clear();
    m_regions.clear();
    m_dirtyGraphics.clear();
    m_oldCleanedGraphicDrawingRects.clear();
    m_regionsWaitingForUpdate.clear();
}

void DLRegionManager::setWindowColorSpace(std::optional<platform::ColorSpace> colorSpace)
{
    m_windowColorSpace = colorSpace.value_or(platform::ColorSpace::SRGB);
}

void DLRegionManager::setDisplayMode(qint64 displayMode)
{
    if (displayMode == m_displayMode)
        return;
    m_displayMode = displayMode;
    m_isCanvasDirty = true;
}

void DLRegionManager::setZoom(double zoom)
{
    if (zoom == m_zoom)
        return;
    const double old = m_zoom;
    m_zoom = zoom;
    if (m_displayMode == 2 || zoom < 1 || (old < 1) != (zoom < 1))
        m_isCanvasDirty = true;
}

double DLRegionManager::scale() const
{
    if (m_displayMode == 2 || m_zoom < 1)
        return m_zoom;
    switch (m_displayMode) {
    case 1:
        return 2;
    case 3:
        return 3;
    default:
        return 1;
    }
}

Rect DLRegionManager::rectOfInterest() const
{
    const auto canvas = m_canvas.lock();
    return canvas ? Rect(0, 0, canvas->width(), canvas->height()) : Rect();
}

void DLRegionManager::documentDidChange(const NRVNotification& notification)
{
    const auto canvas = m_canvas.lock();
    const auto changes = notification.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
    if (!canvas || !changes)
        return;
    for (const auto& graphic : changes->graphicsWithChangedAppearanceInCanvases().value(canvas->key()))
        if (graphic && std::find(m_dirtyGraphics.begin(), m_dirtyGraphics.end(), graphic) == m_dirtyGraphics.end())
            m_dirtyGraphics.push_back(graphic);
    if (changes->canvasesWithChangedEntireContent().contains(canvas.get()))
        m_isCanvasDirty = true;
}

DLRegionManager::GraphicList DLRegionManager::canvasGraphics() const
{
    const auto canvas = m_canvas.lock();
    return canvas ? canvas->allGraphics() : GraphicList();
}

std::vector<Rect> DLRegionManager::dirtyDrawingRects() const { return dirtyDrawingRectsAmong(canvasGraphics()); }

std::vector<Rect> DLRegionManager::dirtyDrawingRectsAmong(const GraphicList& graphics) const
{
    const auto byKey = [](const std::pair<platform::ObjectKey, Rect>& entry, platform::ObjectKey key) {
        return entry.first < key;
    };
    std::vector<Rect> rects;
    for (const auto& graphic : m_dirtyGraphics) {
        auto* shape = dynamic_cast<DLRectangularGraphic*>(graphic.get());
        if (!shape)
            continue;
        if (auto* group = dynamic_cast<DLGroup*>(shape)) {
            // A group's own rect matters only when it draws something beyond
            // its children: a shadow, or a blend mode reaching the whole
            // canvas. Its children report their own changes.
            if (group->isRootGroup())
                continue;
            const bool hasShadow = group->shadow() && !group->shadow()->isNull();
            if (!group->isAffectingEntireCanvasWithBlendMode() && !hasShadow)
                continue;
        }
        rects.push_back(shape->drawingRectInCanvasSpace());
        const auto old = std::lower_bound(m_oldCleanedGraphicDrawingRects.begin(),
                                          m_oldCleanedGraphicDrawingRects.end(), graphic->key(), byKey);
        if (old != m_oldCleanedGraphicDrawingRects.end() && old->first == graphic->key())
            rects.push_back(old->second);
    }
    if (m_isCanvasDirty)
        rects.push_back(everywhere());
    // Removed graphics dirty the place where they were: the recorded keys
    // and the live ones, both in ascending order, walked side by side.
    if (!m_oldCleanedGraphicDrawingRects.empty()) {
        std::vector<platform::ObjectKey> live;
        live.reserve(graphics.size());
        for (const auto& graphic : graphics)
            live.push_back(graphic->key());
        std::sort(live.begin(), live.end());
        auto next = live.begin();
        for (const auto& [key, rect] : m_oldCleanedGraphicDrawingRects) {
            next = std::lower_bound(next, live.end(), key);
            if (next == live.end() || *next != key)
                rects.push_back(rect);
        }
    }
    return rects;
}

void DLRegionManager::cleanDirtyDrawingRects() { cleanDirtyDrawingRectsAmong(canvasGraphics()); }

void DLRegionManager::cleanDirtyDrawingRectsAmong(const GraphicList& graphics)
{
    m_dirtyGraphics.clear();
    // Filled anew in the last record's storage, then sorted by key (keys
    // are unique: a graphic is under the root group once).
    std::vector<std::pair<platform::ObjectKey, Rect>>& rects = m_spareDrawingRects;
    rects.clear();
    rects.reserve(graphics.size());
    for (const auto& graphic : graphics)
        if (auto* shape = dynamic_cast<DLRectangularGraphic*>(graphic.get()))
            rects.emplace_back(graphic->key(), shape->drawingRectInCanvasSpace());
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::swap(m_oldCleanedGraphicDrawingRects, rects);
    m_isCanvasDirty = false;
}

quint64 DLRegionManager::keyForRegionAtColumn(int column, int row)
{
    return (quint64(quint32(column)) << 32) | quint64(quint32(row));
}

DLRegionPtr DLRegionManager::regionAtColumn(int column, int row)
{
    DLRegionPtr& region = m_regions[keyForRegionAtColumn(column, row)];
    if (!region)
        region = std::make_shared<DLRegion>(*this, column, row);
    return region;
}

std::vector<DLRegionPtr> DLRegionManager::regionsInRect(const Rect& rect, ClientKey client)
{
    m_clientRects[client] = rect;
    for (auto& [key, region] : m_regions)
        region->m_isVisited = false;

    const double side = DLRegion::pixelSize() / scale();
    const Rect interest = rectOfInterest();
    std::vector<DLRegionPtr> result;
    std::vector<DLRegionPtr> waiting;
    std::set<DLRegion*> waitingSet;
    auto wait = [&](const DLRegionPtr& region) {
        if (waitingSet.insert(region.get()).second)
            waiting.push_back(region);
    };
    for (const auto& [key, clientRect] : m_clientRects) {
        const Rect visible = clientRect.standardized().intersected(interest);
        if (visible.isNull() || !(side > 0) || !std::isfinite(side))
            continue;
        // A tile covers [c·t, (c + 1)·t): a maximum edge lying on a tile
        // boundary ends in the tile before it, so no tile outside the
        // visible rectangle is asked for (a 2560-point view at 2x takes 60
        // tiles, not 66).
        const auto lastIndex = [side](double minEdge, double maxEdge) {
            return std::max(std::floor(minEdge / side), std::ceil(maxEdge / side) - 1);
        };
        const double minColumn = std::floor(visible.minX() / side), maxColumn = lastIndex(visible.minX(), visible.maxX());
        const double minRow = std::floor(visible.minY() / side), maxRow = lastIndex(visible.minY(), visible.maxY());
        if (!std::isfinite(minColumn + maxColumn + minRow + maxRow)
            || (maxColumn - minColumn + 1) * (maxRow - minRow + 1) > kMaximumTilesPerClient) {
            qWarning("DLRegionManager: a client rect covering too many tiles is ignored");
            continue;
        }
        for (int column = int(minColumn); column <= int(maxColumn); ++column)
            for (int row = int(minRow); row <= int(maxRow); ++row) {
                DLRegionPtr region = regionAtColumn(column, row);
                region->m_isVisited = true;
                if (region->isEmpty())
                    wait(region);
                if (key == client)
                    result.push_back(region);
            }
    }
    for (auto it = m_regions.begin(); it != m_regions.end();)
        it = it->second->isVisited() ? std::next(it) : m_regions.erase(it);

    const GraphicList graphics = canvasGraphics();
    const std::vector<Rect> dirty = dirtyDrawingRectsAmong(graphics);
    if (!dirty.empty())
        for (const DLRegionPtr& region : result) {
            const Rect tile = region->pointDrawingRect();
            if (std::any_of(dirty.begin(), dirty.end(), [&](const Rect& r) { return rectsMeet(tile, r); }))
                wait(region);
        }
    m_regionsWaitingForUpdate = std::move(waiting);
    cleanDirtyDrawingRectsAmong(graphics);
    return result;
}

void DLRegionManager::renderRegionsOfManagers(const std::vector<DLRegionManager*>& managers, QThreadPool* pool)
{
    if (managers.empty())
        return;
    // A snapshot is made only for a cache with tiles to draw: one made for
    // nothing would copy every changed graphic (a drag of many graphics
    // beyond the canvas would do that on every step). A cache with nothing
    // to draw lets its last one go. (Every cache lets it go first, so that a
    // cache named twice keeps the snapshot made the first time.)
    for (DLRegionManager* manager : managers)
        manager->m_canvasRenderer = nullptr;
    std::vector<DLRegionPtr> all;
    for (DLRegionManager* manager : managers) {
        if (manager->m_regionsWaitingForUpdate.empty())
            continue;
        const auto canvas = manager->m_canvas.lock();
        manager->m_canvasRenderer = canvas ? DLCanvasRenderer::rendererOfCanvas(*canvas) : nullptr;
        const auto document = canvas ? canvas->document() : nullptr;
        manager->m_drawOutlinesOnly = document && document->drawOutlinesOnly();
        all.insert(all.end(), manager->m_regionsWaitingForUpdate.begin(), manager->m_regionsWaitingForUpdate.end());
        manager->m_regionsWaitingForUpdate.clear();
    }
    if (all.empty())
        return;
    // The workers only read each cache's snapshot, scale, mode and colour
    // space, set above, and each writes its own tile's bitmap.
    auto render = [](DLRegionPtr& region) { region->updateRegionBitmap(); };
    if (pool)
        QtConcurrent::blockingMap(pool, all, render);
    else
        QtConcurrent::blockingMap(all, render);
    for (const DLRegionPtr& region : all)
        region->updateTextureWithCurrentBitmap();
    for (DLRegionManager* manager : managers)
        if (manager->m_store)
            manager->m_store->finish();
}

platform::Bitmap DLRegionManager::bitmapForRegion(const DLRegion& region) const
{
    if (!m_canvasRenderer)
        return {};
    const unsigned mode = m_drawOutlinesOnly ? DLCanvasRenderModeBackground
                                             : DLCanvasRenderModeBackground | DLCanvasRenderModeContent;
    return m_canvasRenderer->bitmapForRect(region.pointDrawingRect(), scale(), mode, m_windowColorSpace,
                                           region.pixelPart());
}
