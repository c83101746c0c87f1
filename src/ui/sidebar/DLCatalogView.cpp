#include "ui/sidebar/DLCatalogView.h"

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/ui/Event.h"
#include "artwork/DLStyle.h"

#include <algorithm>

using platform::Point;
using platform::Rect;

void DLCatalogItem::setNeedsDisplay(bool flag)
{
    if (!flag)
        return;
    ++m_displayRequests;
    if (m_view)
        m_view->setNeedsDisplayInRect(m_frame);
}

std::shared_ptr<DLAddCatalogItem> DLAddCatalogItem::addCatalogItemWithObject(const platform::ClassInfo* itemClass,
                                                                             const QString& title,
                                                                             platform::Size contentSize,
                                                                             bool circular)
{
    auto item = catalogItemWithObject<DLAddCatalogItem>(nullptr, title, contentSize);
    item->m_itemClass = itemClass;
    item->m_circular = circular;
    return item;
}

DLCatalogView::DLCatalogView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

DLCatalogView::~DLCatalogView()
{
    for (const auto& item : m_items)
        item->m_view = nullptr;
}

void DLCatalogView::reloadData()
{
    for (const auto& item : m_items)
        item->m_view = nullptr;
    m_items = m_dataSource ? m_dataSource->itemsForCatalogView(*this) : std::vector<DLCatalogItemPtr>();
    layoutItems();
    setNeedsDisplay(true);
}

void DLCatalogView::layoutItems()
{
    // Titles take a row of their own; other tiles flow left to right.
    constexpr double kMargin = 10;
    constexpr double kSpacing = 10;
    const double width = std::max(bounds().width(), 1.0);
    double x = kMargin, y = kMargin, rowHeight = 0;
    for (const auto& item : m_items) {
        item->m_view = this;
        const bool title = std::dynamic_pointer_cast<DLTitleCatalogItem>(item) != nullptr;
        const platform::Size size = item->contentSize();
        if (title || (x > kMargin && x + size.width > width - kMargin)) {
            y += rowHeight + (rowHeight > 0 ? kSpacing : 0);
            x = kMargin;
            rowHeight = 0;
        }
        const double tileWidth = title ? width - 2 * kMargin : size.width;
        const double tileHeight = title ? 30 : size.height;
        item->m_frame = Rect(x, y, tileWidth, tileHeight);
        rowHeight = std::max(rowHeight, tileHeight);
        if (title) {
            y += tileHeight;
            rowHeight = 0;
        } else {
            x += tileWidth + kSpacing;
        }
    }
}

DLCatalogItemPtr DLCatalogView::itemAtPoint(Point point) const
{
    for (const auto& item : m_items)
        if (item->m_frame.containsPoint(point))
            return item;
    return nullptr;
}

void DLCatalogView::clickItem(const DLCatalogItemPtr& item, int clickCount)
{
    if (!item || !m_dataSource || std::dynamic_pointer_cast<DLTitleCatalogItem>(item))
        return;
    if (auto add = std::dynamic_pointer_cast<DLAddCatalogItem>(item)) {
        m_dataSource->addItemOfKind(add, *this);
        return;
    }
    m_dataSource->selectItem(item, *this);
    if (clickCount >= 2)
        m_dataSource->focusOnItem(item, *this);
}

void DLCatalogView::deleteSelectedItems()
{
    if (!m_dataSource)
        return;
    std::vector<DLCatalogItemPtr> selected;
    for (const auto& item : m_items)
        if (item->isSelected()
            && (std::dynamic_pointer_cast<DLLibraryCatalogItem>(item)
                || std::dynamic_pointer_cast<DLCanvasCatalogItem>(item)))
            selected.push_back(item);
    if (!selected.empty())
        m_dataSource->removeItems(selected, *this);
}

bool DLCatalogView::dragEntered(const QStringList& types, const QStringList& identifiers)
{
    m_dragAccepted = false;
    if (!m_dataSource)
        return false;
    bool carriesType = false;
    for (const QString& type : m_dataSource->pasteboardTypesForCatalogView(*this))
        carriesType = carriesType || types.contains(type);
    if (!carriesType || !m_dataSource->canAddSomeOfItems(identifiers, *this))
        return false;
    m_dragAccepted = true;
    m_dataSource->addTemporaryItems(identifiers, *this);
    return true;
}

void DLCatalogView::dragExited()
{
    if (m_dragAccepted && m_dataSource)
        m_dataSource->removeTemporaryItemsFromCatalogView(*this);
    m_dragAccepted = false;
}

void DLCatalogView::dragDropped()
{
    if (m_dragAccepted && m_dataSource)
        m_dataSource->commitTemporaryItemsFromCatalogView(*this);
    m_dragAccepted = false;
}

void DLCatalogView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    for (const auto& item : m_items) {
        const Rect frame = item->m_frame;
        if (std::dynamic_pointer_cast<DLTitleCatalogItem>(item))
            continue; // titles are text only
        context->saveGState();
        if (item->isTemporary())
            context->setAlpha(0.5);
        if (auto add = std::dynamic_pointer_cast<DLAddCatalogItem>(item)) {
            const Rect box = frame.insetBy(frame.width() * 0.3, frame.height() * 0.3);
            platform::BezierPath outline = add->isCircular()
                ? platform::BezierPath::bezierPathWithOvalInRect(box)
                : platform::BezierPath::bezierPathWithRoundedRect(box, 6, 6);
            platform::BezierPath plus;
            plus.moveToPoint(Point(box.midX(), box.minY() + 8));
            plus.lineToPoint(Point(box.midX(), box.maxY() - 8));
            plus.moveToPoint(Point(box.minX() + 8, box.midY()));
            plus.lineToPoint(Point(box.maxX() - 8, box.midY()));
            outline.setLineWidth(2);
            plus.setLineWidth(2);
            context->setStrokeColor(DLStyle::thumbnailFrame());
            context->strokePathWithItsSettings(outline);
            context->strokePathWithItsSettings(plus);
        } else {
            platform::BezierPath box = platform::BezierPath::bezierPathWithRoundedRect(frame.insetBy(1, 1), 4, 4);
            box.setLineWidth(item->isSelected() ? 2 : 1);
            context->setStrokeColor(item->isSelected() ? DLStyle::selectedGraphicOutlineColor()
                                                       : DLStyle::thumbnailFrame());
            context->strokePathWithItsSettings(box);
        }
        context->restoreGState();
    }
}

void DLCatalogView::mouseDown(platform::ui::Event& event)
{
    const Point point = convertPointFromView(event.locationInWindow, nullptr);
    const auto item = itemAtPoint(point);
    if (!item) {
        for (const auto& tile : m_items) {
            tile->setIsSelected(false);
            tile->setNeedsDisplay(true);
        }
        return;
    }
    clickItem(item, event.clickCount);
}

void DLCatalogView::keyDown(platform::ui::Event& event)
{
    if (event.keyCode == platform::ui::KeyCode::Delete || event.keyCode == platform::ui::KeyCode::ForwardDelete) {
        deleteSelectedItems();
        return;
    }
    View::keyDown(event);
}
