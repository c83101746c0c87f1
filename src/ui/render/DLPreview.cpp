/*
 * Shows a document's canvas in a floating window with zoom, display mode and a lock that holds one
 * canvas. The controller builds the window and gives the view the locked canvas or, without one,
 * the document's default. The view turns its visible part into canvas coordinates, has its region
 * manager render the tiles there, and draws their textures when painted. A centre view inside the
 * scroll area keeps the preview centred and the scroll position in proportion as sizes change.
 * Clicks travel the other way, as fractions of the view handed to the controller's focus handler.
 * View coordinates count y from the bottom and Qt's from the top, so y is flipped where they meet.
 */
#include "ui/render/DLPreviewView.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "foundation/DLGeometry.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/AffineTransform.h"
#include "platform/QImageBitmap.h"
#include "platform/Context.h"
#include "platform/ui/Appearance.h"
#include "render/DLCanvasRenderer.h"
#include "artwork/DLLooksmith.h"
#include "ui/render/DLOpenGL.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPalette>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The preview window's background tile: the interface background gradient
// from top to bottom over 80 x 102 points, repeated behind the window.
QPixmap previewBackgroundTile()
{
    platform::Bitmap bitmap(80, 102);
    if (auto context = platform::Context::bitmapContext(bitmap))
        context->drawLinearGradient(DLLooksmith::backgroundGradient(), platform::Point{40, 102},
                                    platform::Point{40, 0},
                                    platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    // The bitmap is local, so the pixmap is made from a copy that does not depend on its memory.
    return QPixmap::fromImage(platform::qimageOverBitmap(bitmap).copy());
}

const QString kCanvasForPreviewDidChange = QStringLiteral("DLCanvasForPreviewDidChangeNotification");
const QChar kThinSpace(0x2009);

// A function's static, so it exists whenever it is first asked for, even during static
// initialisation.
DLPreviewView::StoreFactory& storeFactory()
{
    static DLPreviewView::StoreFactory factory;
    return factory;
}

// The view's store, made on first use: a preview that never shows asks for
// no OpenGL context (documents open headless and in tests keep working).
class DeferredTextureStore : public DLTextureStore {
public:
    quint32 createTileTexture() override { return store().createTileTexture(); }
    void uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap) override
    {
        store().uploadTileTexture(texture, bitmap);
    }
    void destroyTexture(quint32 texture) override
    {
        // Without a store no texture was ever made, so there is nothing to destroy, and asking for
        // one here would create a context just for that.
        if (m_store)
            m_store->destroyTexture(texture);
    }
    void finish() override
    {
        if (m_store)
            m_store->finish();
    }

private:
    // The factory is looked up at the first tile, not when the view is made, so one installed in
    // between still counts. Once made, the store stays, and later factories do not affect it.
    DLTextureStore& store()
    {
        if (!m_store)
            m_store = storeFactory() ? storeFactory()() : std::make_shared<DLOpenGLTextureStore>(nullptr);
        return *m_store;
    }
    std::shared_ptr<DLTextureStore> m_store;
};

// Closing the preview window only hides it.
class PreviewWindowFilter : public QObject {
public:
    // Owned by the window it filters. The controller deletes that window in its destructor, so the
    // reference stays valid as long as the filter lives.
    PreviewWindowFilter(DLPreviewController& controller, QObject* parent) : QObject(parent), m_controller(controller)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true keeps the event from the window, and ignoring it tells Qt that the close
        // was refused; the window and its views live on for the next showing.
        if (event->type() == QEvent::Close) {
            m_controller.windowWillClose();
            event->ignore();
            return true;
        }
        return false;
    }

private:
    DLPreviewController& m_controller;
};

// Display modes in the order the document's toggle cycles them.
const struct {
    // Not the position in the list: "3x" is the third entry but mode 3, and "Screen" is the fourth
    // but mode 2. The pop-up therefore carries the mode as item data and is searched by it.
    qint64 mode;
    const char* title;
} kDisplayModes[] = {{0, "1x"}, {1, "2x"}, {3, "3x"}, {2, "Screen"}};

} // namespace

// ---- DLPreviewView --------------------------------------------------------------------------------

void DLPreviewView::setStoreFactory(StoreFactory factory) { storeFactory() = std::move(factory); }

DLPreviewView::DLPreviewView(QWidget* parent)
    : QOpenGLWidget(parent),
      m_regionManager(std::make_unique<DLRegionManager>(std::make_shared<DeferredTextureStore>())),
      m_clientKey(DLRegionManager::newClientKey())
{
    setFormat(DLOpenGLPixelFormat());
    setCursor(Qt::PointingHandCursor);
    m_regionManager->setDisplayMode(m_displayMode);
    // The manager works in device pixels while the view's zoom is in points: zoom 2 on a screen
    // with factor 1.5 gives 3.
    m_regionManager->setZoom(m_targetZoom * backingScaleFactor());
}

DLPreviewView::~DLPreviewView()
{
    // Textures go in the contexts that made them, before the widget's own goes.
    m_regions.clear();
    // Comes after the view has let go of its regions, and takes the deferred store with it.
    m_regionManager.reset();
    // The shader program can be deleted only with the widget's context current. A view that was
    // never initialised has neither.
    if (m_quads && context()) {
        makeCurrent();
        m_quads.reset();
        doneCurrent();
    }
}

// Factors of 0 or less fall back to 1, so sizes multiplied by it do not vanish.
double DLPreviewView::backingScaleFactor() const
{
    const double ratio = devicePixelRatioF();
    return ratio > 0 ? ratio : 1;
}

// Asks about the top-level window; whether this view is scrolled out of sight shows in
// visibleViewRect instead.
bool DLPreviewView::isOnScreen() const { return window() && window()->isVisible(); }

void DLPreviewView::setCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // The view holds its canvas weakly, so it compares against what is still alive. The same
    // canvas keeps its tiles.
    if (canvas == m_canvas.lock())
        return;
    m_canvas = canvas;
    // Tiles of the former canvas must not be painted for the new one.
    m_regions.clear();
    m_regionManager->setWindowColorSpace(platform::ColorSpace::SRGB);
    m_regionManager->setCanvas(canvas);
    // Sent again because the screen's factor may have changed since the zoom was last set.
    m_regionManager->setZoom(m_targetZoom * backingScaleFactor());
    m_regionManager->setDisplayMode(m_displayMode);
    refreshFrameSize();
    refreshRegions();
    update();
}

void DLPreviewView::setDisplayMode(qint64 mode)
{
    m_displayMode = mode;
    m_regionManager->setDisplayMode(mode);
    // The size comes before the tiles: refreshRegions works from the visible rectangle, which
    // depends on it.
    refreshFrameSize();
    refreshRegions();
    update();
}

void DLPreviewView::setTargetZoom(double zoom)
{
    // Written as a negation so that NaN is refused along with 0 and negatives. Refused values
    // leave the former zoom, which keeps the divisions by m_targetZoom sound.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    m_targetZoom = zoom;
    m_regionManager->setZoom(m_targetZoom * backingScaleFactor());
    refreshFrameSize();
    refreshRegions();
    update();
}

void DLPreviewView::documentDidChange(const NRVNotification& notification)
{
    // The manager has to learn of the change before the regions are asked for again below.
    m_regionManager->documentDidChange(notification);
    update();
    refreshFrameSize();
    refreshRegions();
}

void DLPreviewView::refreshRegions()
{
    // A preview that is switched off renders nothing; setIsVisible and setHasMainWindow lead back
    // here when that changes.
    if (m_previewController && !m_previewController->isVisible())
        return;
    if (m_regionManager && isOnScreen()) {
        // Asks for the tiles under the visible part alone and replaces the former list, then
        // renders them. Off screen, the former list is kept.
        m_regions = m_regionManager->regionsInRect(modelRectForViewRect(visibleViewRect()), m_clientKey);
        DLRegionManager::renderRegionsOfManagers({m_regionManager.get()});
    }
    update();
}

void DLPreviewView::refreshFrameSize()
{
    const auto canvas = m_canvas.lock();
    if (!canvas)
        return;
    // In points, not device pixels: a canvas of 400 by 300 at zoom 0.5 gives a view of 200 by 150.
    setFrameSize(Size(canvas->width() * m_targetZoom, canvas->height() * m_targetZoom));
}

void DLPreviewView::setFrameSize(Size size)
{
    const QSize pixels(int(std::lround(size.width)), int(std::lround(size.height)));
    // Compared after rounding, so a change of less than a pixel causes no new layout.
    if (pixels == this->size())
        return;
    resize(pixels);
    // The centre view takes its measures from the preview itself, so this has to follow the
    // resize.
    if (auto* center = dynamic_cast<DLPreviewCenterView*>(parentWidget()))
        center->setFrameSize();
}

Rect DLPreviewView::visibleViewRect() const
{
    const QRect r = visibleRegion().boundingRect();
    if (r.isEmpty())
        return Rect();
    // Flips y: in a view 300 high, a visible strip 100 high that starts 20 below the top begins
    // 300 - 20 - 100 = 180 above the bottom.
    return Rect(r.x(), height() - r.y() - r.height(), r.width(), r.height());
}

// Canvas and view both have their origin at the lower left, so the zoom is the whole difference:
// at zoom 2, (10, 5) becomes (20, 10).
Point DLPreviewView::viewPointForModelPoint(Point point) const
{
    return {point.x * m_targetZoom, point.y * m_targetZoom};
}

Point DLPreviewView::modelPointForViewPoint(Point point) const
{
    return {point.x / m_targetZoom, point.y / m_targetZoom};
}

Rect DLPreviewView::viewRectForModelRect(const Rect& rect) const
{
    const Point a = viewPointForModelPoint(rect.origin);
    const Point b = viewPointForModelPoint({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

platform::BezierPath DLPreviewView::viewBezierPathForModelBezierPath(const platform::BezierPath& path) const
{
    return path.transformedBy(platform::AffineTransform(m_targetZoom, 0, 0, m_targetZoom, 0, 0));
}

platform::BezierPath DLPreviewView::modelBezierPathForViewBezierPath(const platform::BezierPath& path) const
{
    return path.transformedBy(platform::AffineTransform(1 / m_targetZoom, 0, 0, 1 / m_targetZoom, 0, 0));
}

Point DLPreviewView::viewPointForMouse() const
{
    // The pointer's place at the time of the call, which may lie outside the view.
    const QPoint p = mapFromGlobal(QCursor::pos());
    return {double(p.x()), double(height() - p.y())};
}

Rect DLPreviewView::viewBounds() const { return Rect(0, 0, width(), height()); }

void DLPreviewView::focusOnViewPoint(Point viewPoint)
{
    // A point at 50 in a view 200 wide gives 0.25, and one at 500 is held to 1. The finite check
    // covers division by a width or height of 0.
    auto fraction = [](double value, double extent) {
        const double f = value / extent;
        // Undefined quotients (an empty view) and negatives count as 0.
        return f > 0 && std::isfinite(f) ? std::min(f, 1.0) : 0.0;
    };
    if (m_previewController)
        m_previewController->focusOnNormalizedPoint(fraction(viewPoint.x, width()), fraction(viewPoint.y, height()));
}

void DLPreviewView::mousePressEvent(QMouseEvent* event)
{
    focusOnViewPoint({event->position().x(), height() - event->position().y()});
}

void DLPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag keeps moving the focus while the left button is down, whereas the press above accepts
    // whichever button was used.
    if (event->buttons() & Qt::LeftButton)
        focusOnViewPoint({event->position().x(), height() - event->position().y()});
}

// Qt calls this with the widget's context current, which the renderer's shaders need, and again if
// the widget gets a new context.
void DLPreviewView::initializeGL() { m_quads = std::make_unique<DLOpenGLQuadRenderer>(); }

void DLPreviewView::paintGL()
{
    if (!isOnScreen())
        return;
    QOpenGLFunctions& gl = *context()->functions();
    gl.glClearColor(1, 1, 0, 1);
    // Whatever no tile covers below keeps this clear colour.
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (visibleViewRect().isEmpty() || !m_quads)
        return;
    const double scale = backingScaleFactor();
    // In device pixels, like the rectangles below; both must use the same scale or the tiles would
    // not fill the view.
    const Size viewport(width() * scale, height() * scale);
    for (const DLRegionPtr& region : m_regions) {
        // Empty regions are passed over and leave the clear colour in their place.
        if (region->isEmpty())
            continue;
        // Two steps from canvas to device pixels: at zoom 2 and factor 1.5, x = 10 becomes 20
        // points and then 30 pixels. Blending is off, so a tile replaces what is beneath it.
        const Rect r = viewRectForModelRect(region->pointDrawingRect());
        m_quads->drawTexture(region->texture(),
                             Rect(r.origin.x * scale, r.origin.y * scale, r.size.width * scale, r.size.height * scale),
                             viewport, drawsTilesWithLinearFilter(), false);
    }
}

// ---- DLPreviewCenterView --------------------------------------------------------------------------

DLPreviewCenterView::DLPreviewCenterView(QScrollArea* scrollArea, QWidget* parent)
    : QWidget(parent), m_scrollView(scrollArea)
{
    // The scroll area does not resize this widget itself, so changes of the visible size have to
    // be picked up from its viewport.
    if (m_scrollView)
        m_scrollView->viewport()->installEventFilter(this);
}

bool DLPreviewCenterView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scrollView && watched == m_scrollView->viewport() && event->type() == QEvent::Resize) {
        // The layout is settled first, so that the preview then asks for the tiles of its new
        // visible part. The event still goes on to the viewport.
        setFrameSize();
        if (DLPreviewView* preview = previewView())
            preview->refreshRegions();
    }
    return QWidget::eventFilter(watched, event);
}

// The argument is not used: the size follows from the viewport and the preview.
void DLPreviewCenterView::setFrameSize(Size)
{
    DLPreviewView* preview = previewView();
    if (!m_scrollView || !preview)
        return;
    const QSize old = size();
    const QSize visible = m_scrollView->viewport()->size();
    const QSize p = preview->size();
    // At least as large as the viewport each way, which leaves a small preview room to be centred.
    const QSize next(std::max(visible.width(), p.width()), std::max(visible.height(), p.height()));
    // Centred on whole points (the offsets are the same from either edge up to rounding).
    const int x = int(std::lround((next.width() - p.width()) / 2.0));
    const int yUp = int(std::lround((next.height() - p.height()) / 2.0));
    // Turns the offset from the bottom into Qt's from the top: with heights 300 and 201, yUp
    // rounds 49.5 to 50 and the preview starts at 300 - 201 - 50 = 49.
    preview->move(x, next.height() - p.height() - yUp);
    // The preview may have changed size within the same frame, so it is moved before this return;
    // the scroll bars need no change.
    if (next == old)
        return;
    // The scroll position keeps its relative place (y counted from the bottom).
    QScrollBar* h = m_scrollView->horizontalScrollBar();
    QScrollBar* v = m_scrollView->verticalScrollBar();
    // Scales the position by the scrollable lengths: from extent 500 to 900 with 100 visible,
    // position 200 becomes 800 * 200 / 400 = 400. With nothing to scroll before or after, the
    // middle is taken, which also avoids dividing by 0.
    auto keep = [](double oldExtent, double newExtent, double clip, double position) {
        if (DLNearlyEqual(oldExtent - clip, 0) || DLNearlyEqual(newExtent - clip, 0))
            return (newExtent - clip) / 2;
        return (newExtent - clip) * position / (oldExtent - clip);
    };
    const double clipW = visible.width(), clipH = visible.height();
    // The scroll bar counts from the top: with height 500, 100 visible and value 100, the distance
    // from the bottom is 400 - 100 = 300. It is read before the resize, which can change the bar's
    // range and value.
    const double oldYUp = (old.height() - clipH) - v->value();
    const double newX = keep(old.width(), next.width(), clipW, h->value());
    const double newYUp = keep(old.height(), next.height(), clipH, oldYUp);
    resize(next);
    // Set after the resize, because a scroll bar limits values to its present range.
    h->setValue(int(std::lround(newX)));
    v->setValue(int(std::lround((next.height() - clipH) - newYUp)));
    // Elastic scrolling has no counterpart here.
}

void DLPreviewCenterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f));
}

// ---- DLPreviewController -------------------------------------------------------------------------

DLPreviewController::ZoomItem DLPreviewController::itemWithZoom(double zoom)
{
    // The percent is also the item's tag, and the pop-up divides it by 100 when chosen: a zoom of
    // 0.333 is listed as 33 and chosen again as 0.33.
    const int percent = int(std::lround(zoom * 100));
    return {QString::number(percent) + kThinSpace + QLatin1Char('%'), percent, zoom};
}

std::vector<DLPreviewController::ZoomItem> DLPreviewController::zoomItems(double zoom, int* selected)
{
    // Zooms of 0 or less, and NaN, are treated as 1.
    const double z = zoom > 0 ? zoom : 1.0;
    std::vector<ZoomItem> items;
    int chosen = -1;
    // Doubles from 25% to 3200%. A zoom between two steps is put in its place: 3 lies between 2
    // and 4, so 300 follows 200 and index 4 is selected. A zoom below the first step or above the
    // last leaves the selection at -1.
    for (double b = 0.25; b < 32 || DLNearlyEqual(b, 32); b *= 2) {
        items.push_back(itemWithZoom(b));
        if (DLNearlyEqual(z, b)) {
            chosen = int(items.size()) - 1;
        } else if (b < z && z < 2 * b && !DLNearlyEqual(z, 2 * b) && z < 32) {
            // (a zoom beyond the last step gets no item)
            items.push_back(itemWithZoom(z));
            chosen = int(items.size()) - 1;
        }
    }
    if (selected)
        *selected = chosen;
    return items;
}

DLPreviewController::DLPreviewController(const std::shared_ptr<DLDocument>& document)
    : m_document(document), m_observer(std::make_unique<NRVObserver>())
{
    // Has no parent, so the controller's destructor deletes it, along with the widgets inside.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    m_window = window;
    window->setWindowTitle(QStringLiteral("Preview"));
    window->installEventFilter(new PreviewWindowFilter(*this, window));
    // A dark floating panel over the interface's background gradient.
    platform::ui::setAppearance(window, platform::ui::Appearance::Dark);
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, QBrush(previewBackgroundTile()));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    m_zoomPopUpButton = new QComboBox(window);
    m_displayModePopUpButton = new QComboBox(window);
    for (const auto& mode : kDisplayModes)
        m_displayModePopUpButton->addItem(QString::fromLatin1(mode.title), qint64(mode.mode));
    m_lockButton = new QPushButton(window);
    m_lockButton->setCheckable(true);
    m_lockButton->setToolTip(QStringLiteral("Locks Preview to Selected Canvas"));
    bar->addWidget(m_zoomPopUpButton);
    bar->addWidget(m_displayModePopUpButton);
    bar->addStretch();
    bar->addWidget(m_lockButton);
    layout->addLayout(bar);
    auto* scroll = new QScrollArea(window);
    // The centre view sets its own size; a scroll area that resized it would work against that.
    scroll->setWidgetResizable(false);
    auto* center = new DLPreviewCenterView(scroll);
    m_previewView = new DLPreviewView(center);
    center->setPreviewView(m_previewView);
    m_previewView->setPreviewController(this);
    scroll->setWidget(center);
    // Scrolling shows other tiles.
    for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged, window, [this] {
            // Also reached when the centre view sets the scroll bars itself. The connection ends
            // with the window, so the captured controller is not used after its destructor has
            // deleted it.
            if (m_previewView)
                m_previewView->refreshRegions();
        });
    layout->addWidget(scroll, 1);
    window->resize(320, 280);

    // `activated` comes from the user's choice alone, so updateZoomButtons can refill the pop-up
    // and set its index without ending up here.
    QObject::connect(m_zoomPopUpButton, &QComboBox::activated, window, [this](int index) {
        setZoom(m_zoomPopUpButton->itemData(index).toInt() / 100.0);
    });
    QObject::connect(m_displayModePopUpButton, &QComboBox::activated, window, [this](int index) {
        setDisplayMode(m_displayModePopUpButton->itemData(index).toLongLong());
    });
    QObject::connect(m_lockButton, &QPushButton::clicked, window, [this] { toggleLock(); });

    // As set up from the window's definition: no icon mirror, shown with the
    // document window but hidden until asked for.
    m_shouldShowDockTilePreview = false;
    m_hasMainWindow = true;
    m_isVisible = false;
    // Without a document the window is still built, but it has no default canvas and hears of no
    // change.
    if (document) {
        NRVNotificationCenter::addObserver(*m_observer, kCanvasForPreviewDidChange, document,
                                           [this](const NRVNotification&) { canvasForPreviewDidChange(); });
        m_defaultCanvas = document->windowSupport().canvasForPreview();
    }
    m_lockedCanvas = nullptr;
    // One refresh once both canvases are set, so the view does not switch twice.
    refreshEffectiveCanvas();
    updateZoomButtons();
}

DLPreviewController::~DLPreviewController()
{
    // Goes first, so that no notification reaches a controller that is half destroyed.
    m_observer.reset();
    // The application object may already be gone when the process ends, and the icon can be put
    // back only while it exists.
    if (m_shouldShowDockTilePreview && qApp)
        QApplication::setWindowIcon(m_ordinaryIcon);
    delete m_window.data();
}

void DLPreviewController::setHasMainWindow(bool value)
{
    // The window shows only while this and m_isVisible both hold, so the preview returns with the
    // main window if it was switched on before.
    m_hasMainWindow = value;
    refreshWindowVisibility();
}

void DLPreviewController::setIsVisible(bool value)
{
    m_isVisible = value;
    refreshWindowVisibility();
}

void DLPreviewController::setLockedCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // Null lifts the lock and lets the default canvas through again.
    m_lockedCanvas = canvas;
    refreshEffectiveCanvas();
}

void DLPreviewController::setDefaultCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // Recorded even under a lock, so the view can go straight to the latest default when the lock
    // is lifted.
    m_defaultCanvas = canvas;
    refreshEffectiveCanvas();
}

double DLPreviewController::zoom() const { return m_previewView ? m_previewView->targetZoom() : 1.0; }

void DLPreviewController::setZoom(double zoom)
{
    if (m_previewView)
        m_previewView->setTargetZoom(zoom);
    // Reads the zoom back from the view, so after a refused value the pop-up shows the one still
    // in force.
    updateZoomButtons();
}

qint64 DLPreviewController::displayMode() const { return m_previewView ? m_previewView->displayMode() : 0; }

void DLPreviewController::setDisplayMode(qint64 mode)
{
    if (m_previewView)
        m_previewView->setDisplayMode(mode);
    if (m_displayModePopUpButton) {
        const int index = m_displayModePopUpButton->findData(mode);
        // A mode the pop-up does not list still goes to the view and leaves the shown entry as it
        // was.
        if (index >= 0)
            m_displayModePopUpButton->setCurrentIndex(index);
    }
}

void DLPreviewController::toggleLock()
{
    if (isLocked()) {
        if (m_lockButton) {
            // Set outright rather than flipped: a click has already changed the checkable button,
            // while a direct call of this method has not.
            m_lockButton->setChecked(false);
            m_lockButton->setToolTip(QStringLiteral("Locks Preview to Selected Canvas"));
        }
        if (m_window)
            m_window->setWindowTitle(QStringLiteral("Preview"));
        setLockedCanvas(nullptr);
        // The canvas shown may have changed with the unlock, so the icon that mirrors it is drawn
        // again.
        refreshCanvasPreview();
    } else {
        if (m_lockButton) {
            m_lockButton->setChecked(true);
            m_lockButton->setToolTip(QStringLiteral("Unlocks Preview"));
        }
        if (m_window)
            m_window->setWindowTitle(QStringLiteral("Preview (locked)"));
        // Takes the default of this moment; later defaults do not reach the view until the lock is
        // lifted.
        setLockedCanvas(m_defaultCanvas);
    }
}

bool DLPreviewController::togglePreviewAsDockTile(bool senderIsOn)
{
    // The argument is the state before the toggle, so on means switch off.
    m_shouldShowDockTilePreview = !senderIsOn;
    if (m_shouldShowDockTilePreview) {
        // Must be saved before refreshDockTile replaces it, since switching off and the destructor
        // restore this one.
        m_ordinaryIcon = QApplication::windowIcon();
        refreshDockTile();
    } else {
        QApplication::setWindowIcon(m_ordinaryIcon);
    }
    return m_shouldShowDockTilePreview;
}

void DLPreviewController::refreshCanvasPreview()
{
    if (m_shouldShowDockTilePreview)
        refreshDockTile();
}

void DLPreviewController::refreshDockTile()
{
    const auto canvas = m_previewView ? m_previewView->canvas() : nullptr;
    // With no canvas the icon stays as it is.
    if (!canvas)
        return;
    const double backing = DLCanvasRenderer::mainScreenBackingScaleFactor();
    const auto image = DLCanvasRenderer::rendererOfCanvas(*canvas)->imageForRect(Rect(0, 0, canvas->width(), canvas->height()), backing,
                                                        DLCanvasRenderModeContent, backing);
    // A rendering without an image or pixels also leaves the present icon in place.
    if (!image || image->representations().empty())
        return;
    const QImage pixels = platform::qimageOverBitmap(image->representations().front().bitmap).copy();
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(pixels)));
}

void DLPreviewController::documentDidChange(const NRVNotification& notification)
{
    // The button shows the canvas's name, which the change may have altered.
    refreshLockButton();
    if (m_previewView)
        m_previewView->documentDidChange(notification);
}

void DLPreviewController::canvasForPreviewDidChange()
{
    // The document is held weakly; once it is gone, the last default stays.
    if (auto document = m_document.lock())
        setDefaultCanvas(document->windowSupport().canvasForPreview());
}

void DLPreviewController::focusOnNormalizedPoint(double x, double y)
{
    const auto canvas = m_previewView ? m_previewView->canvas() : nullptr;
    // Both fractions run from 0 to 1, with y counted from the bottom. Without a handler or a
    // canvas a click has no effect.
    if (m_focusHandler && canvas)
        m_focusHandler(x, y, canvas, 0.1);
}

void DLPreviewController::updateZoomButtons()
{
    if (!m_zoomPopUpButton)
        return;
    int selected = -1;
    const auto items = zoomItems(zoom(), &selected);
    // Rebuilt in full, because the former list may hold an in-between zoom that no longer applies.
    m_zoomPopUpButton->clear();
    for (const ZoomItem& item : items)
        m_zoomPopUpButton->addItem(item.title, item.tag);
    // An index of -1 leaves the pop-up with nothing selected.
    m_zoomPopUpButton->setCurrentIndex(selected);
}

void DLPreviewController::refreshWindowVisibility()
{
    if (!m_window)
        return;
    // Acts only where the window's state differs, so repeated calls do not show or hide it twice.
    const bool show = m_isVisible && m_hasMainWindow;
    if (show && !m_window->isVisible()) {
        // The view's window shares the textures of its tile cache's context.
        DLEnsureGlobalShareContext();
        m_window->show();
    }
    else if (!show && m_window->isVisible())
        m_window->hide();
    // Has to follow the showing: refreshRegions fetches tiles only for a window that is visible.
    if (m_previewView)
        m_previewView->refreshRegions();
}

void DLPreviewController::refreshEffectiveCanvas()
{
    // The lock wins over the default. setCanvas ignores a canvas it already has, so a new default
    // under a lock costs no rendering.
    if (m_previewView)
        m_previewView->setCanvas(m_lockedCanvas ? m_lockedCanvas : m_defaultCanvas);
    refreshLockButton();
}

void DLPreviewController::refreshLockButton()
{
    if (!m_lockButton)
        return;
    const auto canvas = m_previewView ? m_previewView->canvas() : nullptr;
    m_lockButton->setText(canvas ? canvas->name() : QString());
    // Keeps a long canvas name from pushing the other controls aside.
    m_lockButton->setMaximumWidth(200);
}
