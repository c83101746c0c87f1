#pragma once
// The tile cache through which a view shows one canvas: the canvas rendered
// in square tiles of 512 × 512 pixels (DLRegion), each kept as a bitmap (of
// the part of the square its canvas covers) and a texture, and only the
// tiles that a change touched rendered again.
//
// Calling order, as every owner uses it: whenever the visible area, the zoom,
// the display mode, the canvas or the document changes, call regionsInRect on
// each cache whose canvas is visible (the visible part of the view in canvas
// points), then renderRegionsOfManagers once with all caches, then draw the
// tiles the last request returned. Forward every document-changed
// notification to documentDidChange before asking again.
//
// Tiles render on worker threads from one immutable canvas snapshot; each
// worker writes only its own tile's bitmap. Textures are made, filled and
// deleted on the calling (main) thread through the cache's texture store.

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ObjectKey.h"

#include <QHash>
#include <QSize>

#include <atomic>
#include <map>
#include <optional>
#include <utility>
#include <memory>
#include <vector>

class DLCanvas;
class DLCanvasRenderer;
class DLGraphic;
class DLRegionManager;
class DLTextureStore;
class QThreadPool;
struct NRVNotification;

class DLRegion {
public:
    // Pixels per tile side.
    static constexpr int pixelSize() { return 512; }

    // Stores the cache, column and row, takes the cache's store and creates
    // the texture; the tile is empty until its first upload.
    DLRegion(DLRegionManager& manager, int column, int row);
    ~DLRegion();
    DLRegion(const DLRegion&) = delete;
    DLRegion& operator=(const DLRegion&) = delete;

    quint32 texture() const { return m_texture; }
    bool isVisited() const { return m_isVisited; }
    bool isEmpty() const { return m_isEmpty; }
    int column() const { return m_column; }
    int row() const { return m_row; }
    // The last rendered bitmap; set by a worker thread during a pass.
    std::shared_ptr<const platform::Bitmap> bitmap() const { return m_bitmap.load(); }
    DLRegionManager* manager() const { return m_manager; }
    // The square the tile covers, in canvas points: (column, row) × 512 / scale.
    platform::Rect pointDrawingRect() const;
    // The pixels of the square its bitmap keeps: the square's lower-left
    // part that the canvas covers, with a margin of kPartMargin pixels, in
    // whole blocks of kPartBlock pixels (the whole square when the canvas
    // covers it). What lies beyond the canvas is never shown (views clip
    // tiles to their canvas), so a canvas smaller than a tile does not pay
    // for a whole one. The margin keeps every pixel a view samples for the
    // canvas's area (bilinear and mipmapped minification by up to 4 reach
    // a few pixels beyond); the blocks keep the mipmap levels a view uses
    // equal to those of the whole square.
    QSize pixelPart() const;
    static constexpr int kPartMargin = 16;
    static constexpr int kPartBlock = 64;

    // Renders the bitmap from the cache's snapshot (any thread).
    void updateRegionBitmap();
    // Uploads the bitmap into the texture and clears isEmpty (main thread).
    void updateTextureWithCurrentBitmap();

private:
    friend class DLRegionManager;
    void createTexture();
    void destroyTexture();

    quint32 m_texture = 0;
    bool m_isVisited = false;
    bool m_isEmpty = true;
    int m_column = 0;
    int m_row = 0;
    std::atomic<std::shared_ptr<const platform::Bitmap>> m_bitmap;
    DLRegionManager* m_manager = nullptr;
    // Kept so the texture can be deleted where it was made.
    std::shared_ptr<DLTextureStore> m_store;
};

using DLRegionPtr = std::shared_ptr<DLRegion>;

class DLRegionManager {
public:
    // Identifies a client of the cache (a view asking for tiles): a serial
    // number from newClientKey, never an address.
    using ClientKey = quint64;
    static ClientKey newClientKey();

    // A cache whose textures go to the store (the OpenGL one makes its own
    // context sharing its objects with the view's).
    explicit DLRegionManager(std::shared_ptr<DLTextureStore> store);
    ~DLRegionManager();
    DLRegionManager(const DLRegionManager&) = delete;
    DLRegionManager& operator=(const DLRegionManager&) = delete;

    // Stores the canvas (not owned) and forgets the clients, tiles, dirty
    // graphics and recorded drawing rects; the dirty flag stays.
    void setCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> canvas() const { return m_canvas.lock(); }
    // Bitmaps rendered afterwards are tagged with it (sRGB when none).
    void setWindowColorSpace(std::optional<platform::ColorSpace> colorSpace);
    platform::ColorSpace windowColorSpace() const { return m_windowColorSpace; }
    // 0 shows the canvas at 1x pixel density, 1 at 2x, 3 at 3x, 2 at the
    // screen's own density. A different mode marks the canvas dirty.
    void setDisplayMode(qint64 displayMode);
    qint64 displayMode() const { return m_displayMode; }
    // Device pixels per canvas point as the owner shows it. In modes 0, 1 and
    // 3 a change between two zooms of at least 1 keeps every tile.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Pixels per canvas point at which tiles render.
    double scale() const;
    // (0, 0, canvas size).
    platform::Rect rectOfInterest() const;

    // Takes in one document change: changed graphics of the canvas and
    // whole-content changes. Renders nothing.
    void documentDidChange(const NRVNotification& notification);
    // Records the client's rect (canvas points), keeps the tiles some client
    // covers, queues empty and dirty ones, and answers the tiles covering this
    // client's rect (columns from the lowest, rows from the lowest within).
    std::vector<DLRegionPtr> regionsInRect(const platform::Rect& rect, ClientKey client);
    // Renders every waiting tile of the caches in one pass (bitmaps on the
    // pool's threads, the global pool when none), then uploads them in order
    // and waits for each store. No waiting tile: no texture call at all.
    static void renderRegionsOfManagers(const std::vector<DLRegionManager*>& managers, QThreadPool* pool = nullptr);
    // One tile's bitmap from the pass's snapshot (worker threads): its
    // pixelPart of the square.
    platform::Bitmap bitmapForRegion(const DLRegion& region) const;

    // The tile of (column, row), created and stored when missing.
    DLRegionPtr regionAtColumn(int column, int row);
    static quint64 keyForRegionAtColumn(int column, int row);

    // The rects (canvas points) where something changed since the last request.
    std::vector<platform::Rect> dirtyDrawingRects() const;
    void cleanDirtyDrawingRects();

    bool isCanvasDirty() const { return m_isCanvasDirty; }
    // Whether a change marked something that the next request renders.
    bool hasChangesToRender() const { return m_isCanvasDirty || !m_dirtyGraphics.empty(); }
    bool drawOutlinesOnly() const { return m_drawOutlinesOnly; }
    const std::shared_ptr<const DLCanvasRenderer>& canvasRenderer() const { return m_canvasRenderer; }
    const std::map<ClientKey, platform::Rect>& clientRects() const { return m_clientRects; }
    const std::map<quint64, DLRegionPtr>& regions() const { return m_regions; }
    const std::vector<std::shared_ptr<DLGraphic>>& dirtyGraphics() const { return m_dirtyGraphics; }
    // Each graphic's drawing rect at the last request, by key (ascending).
    const std::vector<std::pair<platform::ObjectKey, platform::Rect>>& oldCleanedGraphicDrawingRects() const
    {
        return m_oldCleanedGraphicDrawingRects;
    }
    const std::vector<DLRegionPtr>& regionsWaitingForUpdate() const { return m_regionsWaitingForUpdate; }
    const std::shared_ptr<DLTextureStore>& textureStore() const { return m_store; }

private:
    using GraphicList = std::vector<std::shared_ptr<DLGraphic>>;
    // The two above for the canvas's graphics as given (every graphic under
    // its root group), so that a request walks them once.
    std::vector<platform::Rect> dirtyDrawingRectsAmong(const GraphicList& graphics) const;
    void cleanDirtyDrawingRectsAmong(const GraphicList& graphics);
    GraphicList canvasGraphics() const;

    bool m_isCanvasDirty = false;
    bool m_drawOutlinesOnly = false;
    std::shared_ptr<DLTextureStore> m_store;
    std::weak_ptr<DLCanvas> m_canvas;
    platform::ColorSpace m_windowColorSpace = platform::ColorSpace::SRGB;
    qint64 m_displayMode = 0;
    double m_zoom = 1;
    std::map<ClientKey, platform::Rect> m_clientRects;
    std::map<quint64, DLRegionPtr> m_regions;
    std::vector<std::shared_ptr<DLGraphic>> m_dirtyGraphics;
    std::vector<std::pair<platform::ObjectKey, platform::Rect>> m_oldCleanedGraphicDrawingRects;
    // The last request's record, kept for its storage.
    std::vector<std::pair<platform::ObjectKey, platform::Rect>> m_spareDrawingRects;
    std::vector<DLRegionPtr> m_regionsWaitingForUpdate;
    std::shared_ptr<const DLCanvasRenderer> m_canvasRenderer;
};
