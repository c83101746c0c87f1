/*
 * Lays catalog tiles out in rows and passes clicks, deletions and library drags on to a data
 * source. Tiles come in through reloadData, which asks the source for them and gives them to
 * setItems; that replaces m_items and runs updateItemLayout, where DLCatalogFlowLayout computes
 * the frames and the grid takes its own height from the result. User actions go the other way and
 * leave m_items alone, so a change shows only once the source calls reloadData. A drag starts in
 * draggingEntered, which puts trial tiles in, and ends in draggingExited or performDragOperation,
 * which have the source drop or keep them.
 */
#include "ui/sidebar/DLCatalogView.h"

#include "model/library/DLLibraryDragTypes.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Pasteboard.h"
#include "platform/ui/Event.h"
#include "ui/sidebar/DLCatalogItemView.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::Size;
namespace DragOperationFlag = platform::ui::DragOperationFlag;

namespace {

constexpr double kCatalogMargin = 30;
constexpr double kCatalogGap = 10;
// The right edge a joining tile must stay strictly left of: the gap plus
// the margin stay free.
constexpr double kCatalogRightReserve = kCatalogGap + kCatalogMargin;
constexpr double kCatalogMinimumHeight = 100;

} // namespace

// Fills one row at a time: the first loop finds which tiles fit and the tallest height, the second
// places them. With width 300 the limit is 260: three tiles 100 wide give right edges 130, then
// 240, then 350, so the third opens a new row. If the first two are 50 and 30 high, their tops are
// 30 and 40, their left edges 30 and 140, and the next row starts at 30 + 50 + 10 = 90.
DLCatalogLayout DLCatalogFlowLayout(const std::vector<Size>& sizes, double width)
{
    DLCatalogLayout layout;
    layout.frames.resize(sizes.size());
    double y = kCatalogMargin;
    std::size_t next = 0;
    while (next < sizes.size()) {
        // The first tile always opens the row, however wide.
        const std::size_t first = next;
        double right = kCatalogMargin + sizes[next].width;
        // Starting from 0 keeps a negative height from pulling the following rows upwards.
        double rowHeight = std::max(0.0, sizes[next].height);
        ++next;
        while (next < sizes.size() && right + kCatalogGap + sizes[next].width < width - kCatalogRightReserve) {
            right += kCatalogGap + sizes[next].width;
            rowHeight = std::max(rowHeight, sizes[next].height);
            ++next;
        }
        double x = kCatalogMargin;
        for (std::size_t i = first; i < next; ++i) {
            const double top = std::round(y + (rowHeight - sizes[i].height) / 2);
            layout.frames[i] = Rect(x, top, sizes[i].width, sizes[i].height);
            x += sizes[i].width + kCatalogGap;
        }
        y += rowHeight + kCatalogGap;
    }
    // y already holds the gap below the last row. An empty list leaves it at 30, and one row 50
    // high at 90, so both give 100; a row 80 high gives 120.
    layout.height = std::max(kCatalogMinimumHeight, y);
    // Sizes from a damaged source must not give the grid a height it cannot have.
    if (!std::isfinite(layout.height))
        layout.height = kCatalogMinimumHeight;
    return layout;
}

DLCatalogView::DLCatalogView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

DLCatalogView::~DLCatalogView()
{
    // The tiles own their views and outlive the grid: take the views back
    // before the grid's widget deletes its children.
    for (const auto& item : m_items) {
        // A view that has since moved to another parent is left there.
        if (DLCatalogItemView* view = item->view(); view && view->superview() == this)
            view->removeFromSuperview();
    }
}

void DLCatalogView::awakeFromNib()
{
    if (m_dataSource)
        platform::ui::registerForDraggedTypes(this, this, m_dataSource->pasteboardTypesForCatalogView(*this));
}

void DLCatalogView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->setFillColor(platform::Color::whiteColor());
    context->fillRect(bounds());
}

void DLCatalogView::resizeSubviewsWithOldSize(Size oldSize)
{
    // The new width decides how many tiles fit in a row, so the rows are built again after the
    // base class has done its part.
    View::resizeSubviewsWithOldSize(oldSize);
    updateItemLayout();
}

void DLCatalogView::updateItemLayout()
{
    // Setting the grid's height below resizes it, which lays out again.
    if (m_layingOut)
        return;
    // Stays set until after setFrameSize, the call that would otherwise come back here through
    // resizeSubviewsWithOldSize.
    m_layingOut = true;
    std::vector<Size> sizes;
    sizes.reserve(m_items.size());
    for (const auto& item : m_items)
        sizes.push_back(item->size());
    const DLCatalogLayout layout = DLCatalogFlowLayout(sizes, bounds().width());
    const bool glide = isVisible();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        DLCatalogItemView* view = m_items[i]->view();
        if (!view)
            continue;
        // A title in a grid narrower than its margins has no width to show.
        Rect frame = layout.frames[i];
        frame.size = Size(std::max(0.0, frame.size.width), std::max(0.0, frame.size.height));
        // Views already in the grid glide from where they are. A new one gets its place at once,
        // before it is added, so it doesn't slide in from an old position.
        if (view->superview() == this) {
            view->glideToFrame(frame, glide ? kGlideSeconds : 0);
        } else {
            view->glideToFrame(frame, 0);
            addSubview(view);
            view->show();
        }
        // Set on every pass, so a tile that is no longer temporary gets its full opacity back at
        // the next layout.
        view->setAlphaValue(m_items[i]->isTemporary() ? 0.5 : 1.0);
    }
    setFrameSize(Size(frame().width(), layout.height));
    m_layingOut = false;
}

// Tiles are compared by object identity, not by content. Going from A, B to B, C, C, null gives
// the list B, C: A's view is taken out, C is deselected and tied to this grid, and B is left as it
// was.
void DLCatalogView::setItems(const std::vector<DLCatalogItemPtr>& items)
{
    // No holes and each tile once: a tile has one view, so one place.
    std::vector<DLCatalogItemPtr> list;
    list.reserve(items.size());
    QSet<const DLCatalogItem*> incoming;
    for (const auto& item : items)
        if (item && !incoming.contains(item.get())) {
            incoming.insert(item.get());
            list.push_back(item);
        }
    QSet<const DLCatalogItem*> present;
    for (const auto& item : m_items) {
        present.insert(item.get());
        if (incoming.contains(item.get()))
            continue;
        if (DLCatalogItemView* view = item->view(); view && view->superview() == this)
            view->removeFromSuperview();
    }
    for (const auto& item : list) {
        if (present.contains(item.get()))
            continue;
        item->setIsSelected(false);
        item->setCatalog(this);
    }
    // The old list is needed up to here to tell kept tiles from new ones, and updateItemLayout
    // reads the new one.
    m_items = std::move(list);
    updateItemLayout();
    setNeedsDisplay(true);
}

void DLCatalogView::reloadData()
{
    // Without a data source the grid is emptied.
    setItems(m_dataSource ? m_dataSource->itemsForCatalogView(*this) : std::vector<DLCatalogItemPtr>());
}

void DLCatalogView::removeItem(const DLCatalogItemPtr& item)
{
    if (m_dataSource && item)
        m_dataSource->removeItems({item}, *this);
}

void DLCatalogView::selectItem(const DLCatalogItemPtr& item)
{
    if (m_dataSource && item)
        m_dataSource->selectItem(item, *this);
}

void DLCatalogView::addItemOfKind(const std::shared_ptr<DLAddCatalogItem>& addItem)
{
    if (m_dataSource && addItem)
        m_dataSource->addItemOfKind(addItem, *this);
}

void DLCatalogView::removeSelectedItems()
{
    if (!m_dataSource)
        return;
    // A list of its own, because the source may call reloadData while it removes, and that
    // replaces m_items.
    std::vector<DLCatalogItemPtr> selected;
    for (const auto& item : m_items)
        if (item->isSelected())
            selected.push_back(item);
    m_dataSource->removeItems(selected, *this);
}

void DLCatalogView::focusOnItem(const DLCatalogItemPtr& item)
{
    if (m_dataSource && item)
        m_dataSource->focusOnItem(item, *this);
}

void DLCatalogView::keyDown(platform::ui::Event& event)
{
    namespace KeyCharacter = platform::ui::KeyCharacter;
    // The length is tested first, since an event may carry no characters and at(0) needs one. The
    // key then returns as a command in doCommandBySelector.
    if (event.characters.size() == 1
        && (event.characters.at(0) == QChar(KeyCharacter::Delete)
            || event.characters.at(0) == QChar(KeyCharacter::ForwardDelete))) {
        interpretKeyEvents({event});
        return;
    }
    View::keyDown(event);
}

void DLCatalogView::doCommandBySelector(const QString& selector)
{
    if (selector == QLatin1String("deleteBackward:") || selector == QLatin1String("deleteForward:")) {
        removeSelectedItems();
        return;
    }
    View::doCommandBySelector(selector);
}

// Tries the types in the source's order and stops at the first whose data can be read and holds
// something to add. If the first type is present but unreadable, the second still gets its turn;
// stopping at a match keeps the trial tiles from being added twice.
platform::ui::DragOperation DLCatalogView::draggingEntered(platform::ui::DraggingInfo& info)
{
    // Cleared first, so a refused drag doesn't inherit the answer given to an earlier one.
    m_entryOperation = DragOperationFlag::None;
    if (!m_dataSource)
        return m_entryOperation;
    const platform::Pasteboard& pasteboard = info.draggingPasteboard();
    for (const QString& type : m_dataSource->pasteboardTypesForCatalogView(*this)) {
        if (!pasteboard.hasType(type))
            continue;
        // Outside bytes: anything but a bounded array of strings is refused.
        const auto identifiers = DLLibraryDragTypes::identifiersWithData(pasteboard.dataForType(type));
        if (!identifiers || !m_dataSource->canAddSomeOfItems(*identifiers, *this))
            continue;
        m_dataSource->addTemporaryItems(*identifiers, *this);
        m_entryOperation = DragOperationFlag::Copy;
        break;
    }
    return m_entryOperation;
}

platform::ui::DragOperation DLCatalogView::draggingUpdated(platform::ui::DraggingInfo&)
{
    return m_entryOperation;
}

void DLCatalogView::draggingExited(platform::ui::DraggingInfo*)
{
    m_entryOperation = DragOperationFlag::None;
    // Sent also when the entry was refused, so the source must cope with having no temporary
    // tiles.
    if (m_dataSource)
        m_dataSource->removeTemporaryItemsFromCatalogView(*this);
}

bool DLCatalogView::performDragOperation(platform::ui::DraggingInfo& info)
{
    m_entryOperation = DragOperationFlag::None;
    if (!m_dataSource)
        return false;
    const QStringList types = m_dataSource->pasteboardTypesForCatalogView(*this);
    if (info.draggingPasteboard().availableTypeFromArray(types).isEmpty())
        return false;
    // The identifiers are not read again: what is kept are the tiles put in by draggingEntered.
    m_dataSource->commitTemporaryItemsFromCatalogView(*this);
    return true;
}
