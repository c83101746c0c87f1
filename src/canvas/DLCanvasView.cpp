#include "canvas/DLCanvasView.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "platform/ui/Sheets.h"
#include "ui/DLEventLoopTransitionTimer.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;

DLCanvasView::DLCanvasView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setFocusPolicy(Qt::ClickFocus);
    // Zoom and scroll animations step on the event loop.
    DLEventLoopTransitionTimer::install();
}

DLCanvasView::~DLCanvasView() = default;

platform::Color DLCanvasView::deskBackgroundColor()
{
    return platform::Color::colorWithSRGBRed(0.62, 0.63, 0.65);
}

void DLCanvasView::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_document = document;
    setNeedsDisplay();
}

void DLCanvasView::setDesk(const std::shared_ptr<DLDesk>& desk)
{
    m_desk = desk;
    updateCanvasForPreview();
    setNeedsDisplay();
}

void DLCanvasView::setDisplayMode(qint64 mode)
{
    m_displayMode = mode;
    setNeedsDisplay();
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
    setNeedsDisplay();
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
    document->viewSettingsForDesk(desk)->setOffset(offset);
    setNeedsDisplay();
}

void DLCanvasView::focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    if (!canvas)
        return;
    if (auto desk = canvas->desk(); desk && desk != this->desk())
        setDesk(desk);
    setOffset(Point{canvas->bounds().midX(), canvas->bounds().midY()});
}

void DLCanvasView::zoomIn()
{
    setZoom(zoom() * kZoomStep);
}

void DLCanvasView::zoomOut()
{
    setZoom(zoom() / kZoomStep);
}

void DLCanvasView::zoomActual()
{
    setZoom(1);
}

void DLCanvasView::zoomToFitDesk()
{
    auto desk = this->desk();
    if (!desk)
        return;
    const Rect bounds = desk->bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0)
        return;
    const Rect visible = visibleRect();
    const double width = std::max(1.0, visible.size.width - 2 * kFitMargin);
    const double height = std::max(1.0, visible.size.height - 2 * kFitMargin);
    setZoom(std::min(width / bounds.size.width, height / bounds.size.height));
    setOffset(Point{bounds.midX(), bounds.midY()});
}

// ---- conversions ---------------------------------------------------------------------------------

Point DLCanvasView::viewPointForDeskPoint(Point point) const
{
    const Rect b = bounds();
    const Point o = offset();
    const double z = zoom();
    return Point{b.midX() + (point.x - o.x) * z, b.midY() + (point.y - o.y) * z};
}

Point DLCanvasView::deskPointForViewPoint(Point point) const
{
    const Rect b = bounds();
    const Point o = offset();
    const double z = zoom();
    return Point{o.x + (point.x - b.midX()) / z, o.y + (point.y - b.midY()) / z};
}

Rect DLCanvasView::viewRectForDeskRect(const Rect& rect) const
{
    const Point origin = viewPointForDeskPoint(rect.origin);
    const double z = zoom();
    return Rect(origin, platform::Size{rect.size.width * z, rect.size.height * z});
}

Rect DLCanvasView::modelRectForViewRect(const Rect& rect, const DLCanvas& canvas) const
{
    const Point deskOrigin = deskPointForViewPoint(rect.origin);
    const double z = zoom();
    const Point origin = canvas.origin();
    return Rect(Point{deskOrigin.x - canvas.position().x - origin.x, deskOrigin.y - canvas.position().y - origin.y},
                platform::Size{rect.size.width / z, rect.size.height / z});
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

void DLCanvasView::documentDidChange(const NRVNotification&)
{
    // The view shows the document's selected desk (a new tab, a tab chosen, undo).
    if (auto document = this->document(); document && document->selectedDesk() != desk())
        m_desk = document->selectedDesk();
    updateCanvasForPreview();
    setNeedsDisplay();
}

std::shared_ptr<DLCanvas> DLCanvasView::updateCanvasForPreview()
{
    std::shared_ptr<DLCanvas> preview;
    if (auto desk = this->desk()) {
        preview = desk->singleSelectedCanvas();
        if (!preview && !desk->canvases().empty())
            preview = desk->canvases().front();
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
    auto desk = document ? document->selectedDesk() : nullptr;
    if (!desk || !desk->canUserAddOrRemoveCanvases())
        return;
    DLDocument::sendUsageEvent(QStringLiteral("add_new_canvas"));
    const platform::Size size{item.canvasWidth(), item.canvasHeight()};
    const Point before = offset();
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
    // The view keeps showing what it showed; the new canvas comes into view
    // by focusing on its centre.
    setOffset(before);
    if (desk == this->desk())
        setOffset(Point{canvas->bounds().midX(), canvas->bounds().midY()});
    updateCanvasForPreview();
    setNeedsDisplay();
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
    alert.setInformativeText(canvases.size() == 1
                                 ? QStringLiteral("The canvas “%1” will be deleted.").arg(canvases.front()->name())
                                 : QStringLiteral("%1 canvases will be deleted.").arg(canvases.size()));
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

void DLCanvasView::mouseDown(platform::ui::Event& event)
{
    ++m_mouseDownCount;
    auto desk = this->desk();
    if (!desk)
        return;
    const Point point = convertPointFromView(event.locationInWindow, nullptr);
    if (auto canvas = canvasAtViewPoint(point); canvas && !desk->selectedCanvases().contains(canvas))
        desk->setSingleSelectedCanvas(canvas);
}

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

std::shared_ptr<platform::Menu> DLCanvasView::menuForEvent(const platform::ui::Event& event)
{
    auto desk = this->desk();
    if (!desk)
        return nullptr;
    const Point point = convertPointFromView(event.locationInWindow, nullptr);
    const Point deskPoint = deskPointForViewPoint(point);
    if (desk->selectedCanvases().size() > 1)
        return desk->menuForAlignmentOfCanvases(desk->selectedCanvases(), deskPoint);
    if (canvasAtViewPoint(point) || !desk->canUserAddOrRemoveCanvases())
        return nullptr;
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Canvas View Menu"));
    auto add = platform::MenuItem::create(QStringLiteral("Add New Canvas"));
    auto sizes = desk->menuForCanvasCreationAtPoint(deskPoint);
    attachCanvasCreationActions(*sizes);
    add->setSubmenu(sizes);
    menu->addItem(add);
    return menu;
}

// ---- drawing -----------------------------------------------------------------------------------------

void DLCanvasView::drawRect(const Rect& dirtyRect)
{
    platform::Context* context = platform::Context::current();
    context->setFillColor(deskBackgroundColor());
    context->fillRect(dirtyRect);
    auto desk = this->desk();
    if (!desk)
        return;
    const platform::Font font = platform::Font::systemFont(11);
    for (const auto& canvas : desk->canvases()) {
        const Rect rect = viewRectForDeskRect(canvas->bounds());
        context->setFillColor(canvas->backgroundColor());
        context->fillRect(rect);
        if (desk->selectedCanvases().contains(canvas)) {
            context->setStrokeColor(platform::Color::colorWithSRGBRed(0.22, 0.47, 0.87));
            context->setLineWidth(2);
            context->strokeRect(rect.insetBy(-1, -1));
        }
        // The name above the canvas's top-left corner.
        const platform::TextLayout name(canvas->name(), font, platform::Color::colorWithWhite(0.1), platform::ParagraphStyle(), 0);
        drawText(name, Point{rect.minX(), rect.maxY() + 4 + name.usedRect().size.height});
    }
}
