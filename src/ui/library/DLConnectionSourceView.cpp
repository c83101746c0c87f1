/*
 * Draws the dots that start a connection cable and runs the gesture when one is pressed, in two
 * forms that both leave drawing and tracking to DLConnectionSource. The view form is its own
 * overlay host: a press first announces the item it carries, then runs the gesture, and the
 * overlay methods answer from the same bounds, item and types. The cell form is no widget, so
 * trackMouse puts a temporary host over the control view for that one gesture. Both hold their
 * document weakly and neither draw nor react once it is gone or stops showing its canvas.
 */
#include "ui/library/DLConnectionSourceView.h"

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocument.h"
#include "model/library/DLVariable.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "ui/sidebar/DLConnectionSource.h"

using platform::Rect;
using platform::ui::View;

namespace {

// The host of a row's cable: a mouse-transparent layer over the control
// view (the library outline), in its coordinates, that keeps the dragged
// row's item and cell frame for the length of one gesture.
class DLConnectionCellHost : public View, public DLOverlayWindowHostView {
public:
    // With no item the type list is {0} rather than empty.
    DLConnectionCellHost(View& controlView, const std::shared_ptr<DLLibraryItem>& item, const Rect& cellFrame)
        : View(Rect(), &controlView), m_item(item), m_cellFrame(cellFrame), m_types{item ? item->type() : 0}
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAcceptsHitTesting(false);
        // Flip, frame and bounds origin all match the control view, so m_cellFrame, which is in
        // that view's coordinates, can be used here without conversion.
        setFlipped(controlView.isFlipped());
        setFrame(controlView.bounds());
        setBoundsOrigin(controlView.bounds().origin);
        lower();
    }
    const std::vector<int>& types() const { return m_types; }
    Rect overlayWindowRect() override
    {
        return DLConnectionSource::overlayWindowRectForView(*this, m_cellFrame, m_item, m_types);
    }
    void drawOverlayWindow() override
    {
        DLConnectionSource::drawConnectionOverlayWindowForView(*this, m_cellFrame, m_item, m_types);
    }

private:
    // Strong, unlike the cell's own weak pointer, so the item outlives the gesture even if the
    // library drops it meanwhile.
    std::shared_ptr<DLLibraryItem> m_item;
    Rect m_cellFrame;
    std::vector<int> m_types;
};

bool connectionDocumentShowsCanvas(const std::shared_ptr<DLDocument>& document) { return document && document->showCanvas(); }

} // namespace

DLConnectionSourceView::DLConnectionSourceView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

bool DLConnectionSourceView::isAvailable() const { return connectionDocumentShowsCanvas(document()); }

void DLConnectionSourceView::setIsConnected(bool connected)
{
    m_isConnected = connected;
    setNeedsDisplay();
}

void DLConnectionSourceView::setIsSelected(bool selected)
{
    m_isSelected = selected;
    setNeedsDisplay();
}

void DLConnectionSourceView::drawRect(const Rect&)
{
    if (!isAvailable())
        return;
    // Hover is worked out at each draw and not stored. underMouse follows Qt's enter and leave
    // events, so the position alone does not light the dot.
    const bool hovered = bounds().containsPoint(mousePosition()) && underMouse();
    DLConnectionSource::drawConnectionSourceInRect(bounds(), m_isConnected, hovered, m_isSelected);
}

std::shared_ptr<DLLibraryItem> DLConnectionSourceView::carriedItem() const { return m_variable; }

// A variable overrides the promised list: with {5, 6} promised and a variable of type 7, the
// result is {7}.
std::vector<int> DLConnectionSourceView::carriedTypes() const
{
    if (m_variable)
        return {m_variable->type()};
    return m_promisedTypes;
}

void DLConnectionSourceView::mouseDown(platform::ui::Event&)
{
    if (!isAvailable())
        return;
    const auto document = this->document();
    const auto item = carriedItem();
    // A section header carries no item, so its press skips the selection notice and goes straight
    // to the gesture.
    if (item) {
        platform::ValueDictionary info;
        info.insert(QStringLiteral("item"), platform::Value(item));
        info.insert(QStringLiteral("edit"), platform::Value(false));
        NRVNotificationCenter::postNotificationName(QStringLiteral("DLSelectLibraryItemNotification"), document, info);
    }
    DLConnectionSource::processMouseConnectActionForView(*this, item, carriedTypes(), document);
    setNeedsDisplay();
}

// These three only ask for a repaint, because drawRect reads the hover state itself.
void DLConnectionSourceView::mouseEntered(platform::ui::Event&) { setNeedsDisplay(); }
void DLConnectionSourceView::mouseExited(platform::ui::Event&) { setNeedsDisplay(); }
void DLConnectionSourceView::mouseMoved(platform::ui::Event&) { setNeedsDisplay(); }

Rect DLConnectionSourceView::overlayWindowRect()
{
    return DLConnectionSource::overlayWindowRectForView(*this, bounds(), carriedItem(), carriedTypes());
}

void DLConnectionSourceView::drawOverlayWindow()
{
    DLConnectionSource::drawConnectionOverlayWindowForView(*this, bounds(), carriedItem(), carriedTypes());
}

DLConnectionSourceCell::DLConnectionSourceCell(const std::shared_ptr<DLLibraryItem>& item,
                                               const std::shared_ptr<DLDocument>& document)
    : m_item(item), m_document(document)
{
}

std::unique_ptr<platform::ui::Cell> DLConnectionSourceCell::copy() const
{
    return std::make_unique<DLConnectionSourceCell>(*this);
}

bool DLConnectionSourceCell::isAvailable() const { return connectionDocumentShowsCanvas(document()); }

void DLConnectionSourceCell::drawWithFrame(const Rect& frame, View&)
{
    if (isAvailable())
        DLConnectionSource::drawConnectionSourceInRect(frame, m_isConnected, m_isHovered, m_isSelected);
}

unsigned DLConnectionSourceCell::hitTestForEvent(const platform::ui::Event& event, const Rect& frame, View& controlView)
{
    if (!isAvailable())
        return platform::ui::CellHit::None;
    // The event is in window coordinates (the null view), while the frame is in the control
    // view's.
    const platform::Point p = controlView.convertPointFromView(event.locationInWindow, nullptr);
    if (!frame.standardized().containsPoint(p))
        return platform::ui::CellHit::None;
    return platform::ui::CellHit::ContentArea | platform::ui::CellHit::TrackableArea;
}

bool DLConnectionSourceCell::trackMouse(const platform::ui::Event&, const Rect& frame, View& controlView, bool)
{
    if (!isAvailable())
        return false;
    const auto item = this->item();
    const auto document = this->document();
    auto* host = new DLConnectionCellHost(controlView, item, frame);
    // Deletes the host on return, which also takes it out of its Qt parent, so the gesture must be
    // finished with it by then.
    const std::unique_ptr<DLConnectionCellHost> owner(host);
    DLConnectionSource::processMouseConnectActionForView(*host, item, host->types(), document);
    return true;
}

void DLConnectionSourceCell::drawConnectionDot(const Rect& frame, bool connected, bool hovered, bool selected)
{
    // Here connected goes last, though it comes first in this method's parameters; all three are
    // bools, so a mix-up would still compile.
    DLLooksmith::drawConnectionDotWithFrame(frame, hovered, selected, connected);
}
