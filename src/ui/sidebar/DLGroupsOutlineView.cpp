/*
 * Draws the rows of the graphics tree and turns mouse and keyboard input into calls on the groups
 * controller. Drop feedback takes two steps: refreshAndSetDropItem stores the target, and the
 * selection pass later draws the indicator from it. A press recorded in mouseDown either becomes a
 * drag in mouseDragged or is finished in mouseUp, so these three share the press fields and must
 * keep them in step. The controller pointer may be null and is tested before use.
 */
#include "ui/sidebar/DLGroupsOutlineView.h"

#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "ui/library/DLLibraryOutlineView.h"
#include "ui/library/DLTableView.h"
#include "ui/sidebar/DLEyeButtonCell.h"
#include "ui/sidebar/DLGroupsController.h"

#include <cmath>

using platform::Context;
using platform::ObjectPtr;
using platform::Point;
using platform::Rect;

DLGroupsOutlineView::DLGroupsOutlineView(const Rect& frame, QWidget* parent)
    : OutlineView(frame, parent), m_emptyCell(std::make_unique<DLEmptyCell>())
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports mouse moves only while a button is held, so mouseMoved could
    // not follow the hovered row.
    setMouseTracking(true);
}

DLGroupsOutlineView::~DLGroupsOutlineView() = default;

void DLGroupsOutlineView::awakeFromNib()
{
    m_hoveredRow = -1;
    setRowHeight(rowHeightPoints);
    setIntercellSpacing({3, 0});
    setIndentationPerLevel(indentationPoints);
    setAllowsMultipleSelection(true);
    // Columns are added only to a table that has none, so a second call does not double them. The
    // name column takes what two square columns leave: 200 points of width give it 200 - 48 = 152,
    // and a view narrower than 60 counts as 60, leaving 12.
    if (tableColumns().empty()) {
        const double width = std::max(60.0, bounds().width());
        auto name = std::make_unique<platform::ui::TableColumn>(DLGroupsController::nameColumn);
        name->setWidth(width - 2 * rowHeightPoints);
        name->setEditable(false);
        name->setDataCell(std::make_unique<DLIconTextFieldCell>());
        addTableColumn(std::move(name));
        auto visible = std::make_unique<platform::ui::TableColumn>(DLGroupsController::visibleColumn);
        visible->setWidth(rowHeightPoints);
        visible->setDataCell(std::make_unique<DLEyeButtonCell>());
        addTableColumn(std::move(visible));
        auto locked = std::make_unique<platform::ui::TableColumn>(DLGroupsController::lockedColumn);
        locked->setWidth(rowHeightPoints);
        locked->setEditable(false);
        locked->setHidden(true);
        locked->setDataCell(std::make_unique<DLEmptyCell>());
        addTableColumn(std::move(locked));
    }
}

void DLGroupsOutlineView::beginUpdates()
{
    // Set before the base class begins and cleared after it ends, so a reload requested from
    // within either call is ignored too. It is a plain flag, not a depth count: the first
    // endUpdates lets reloads through again.
    m_isBeingUpdated = true;
    OutlineView::beginUpdates();
}

void DLGroupsOutlineView::endUpdates()
{
    OutlineView::endUpdates();
    m_isBeingUpdated = false;
}

void DLGroupsOutlineView::reloadData()
{
    // The request is dropped, not kept for later, so whoever ends the batch must reload if the
    // rows still differ from the model.
    if (m_isBeingUpdated)
        return;
    OutlineView::reloadData();
    if (m_controller)
        m_controller->ensureCorrectItemExpansion(nullptr);
}

void DLGroupsOutlineView::expandGroup(const ObjectPtr& item)
{
    expandItem(item);
    if (m_controller)
        m_controller->didExpandItem(item);
}

void DLGroupsOutlineView::collapseGroup(const ObjectPtr& item)
{
    collapseItem(item);
    if (m_controller)
        m_controller->didCollapseItem(item);
}

void DLGroupsOutlineView::setHoveredRow(qsizetype row)
{
    if (row == m_hoveredRow)
        return;
    if (m_hoveredRow >= 0)
        setNeedsDisplayInRect(rectOfRow(m_hoveredRow));
    m_hoveredRow = row;
    if (row >= 0)
        setNeedsDisplayInRect(rectOfRow(row));
}

void DLGroupsOutlineView::refreshAndSetDropItem(const ObjectPtr& item, qsizetype childIndex)
{
    setDropItem(item, childIndex);
    const qsizetype row = rowForItem(item);
    // Compared before the fields are overwritten, so repeating the same target costs no repaint
    // here.
    if (row != m_dropRow || childIndex != m_dropIndex)
        setNeedsDisplay();
    m_dropRow = row;
    m_dropIndex = childIndex;
}

Rect DLGroupsOutlineView::rectOfEmptyRow(qsizetype row) const
{
    return Rect(0, double(row) * rowHeight(), bounds().width(), rowHeight());
}

// Finds the row edge where the drop would land: above the child at the drop index, below the
// parent's subtree when the index is -1 or past the last child, or right under a parent without
// children. The result is 6 points high and centred on that edge, so slot 4 at y 96 gives 93 to
// 99.
Rect DLGroupsOutlineView::dropIndicatorRect() const
{
    if (!m_controller || !m_controller->isDragging() || !m_controller->isDropAcceptable())
        return Rect();
    const ObjectPtr parent = m_dropRow >= 0 ? itemAtRow(m_dropRow) : ObjectPtr(m_controller->rootItem());
    const qsizetype n = numberOfCachedChildren(parent);
    qsizetype slot;
    if (n > 0 && m_dropIndex >= 0 && m_dropIndex < n) {
        // The row of the parent's child at the drop index.
        slot = -1;
        // seen goes up only for rows whose direct parent matches, because && stops early, so rows
        // of nested groups are passed over. With children at rows 1, 2 and 4 and a grandchild at
        // row 3, drop index 2 gives slot 4.
        for (qsizetype r = 0, seen = 0; r < numberOfRows(); ++r)
            if (parentForItem(itemAtRow(r)) == parent && seen++ == m_dropIndex) {
                slot = r;
                break;
            }
    } else if (n > 0) {
        slot = rowForItem(m_controller->lastItemOfTree(parent)) + 1;
    } else {
        slot = m_dropRow + 1;
    }
    Rect r = rectOfEmptyRow(slot);
    const int level = m_dropRow >= 0 ? levelForRow(m_dropRow) : 0;
    return Rect(r.minX() + indentationPerLevel() * level, r.minY() - 3, r.width(), 6);
}

void DLGroupsOutlineView::drawDraggingDestination()
{
    Context* c = Context::current();
    const Rect r = dropIndicatorRect();
    if (!c || r.isEmpty())
        return;
    c->saveGState();
    c->setStrokeColor(platform::Color::colorWithSRGBRed(0, 0.388, 0.882));
    c->setLineWidth(2);
    c->strokePath(platform::BezierPath::bezierPathWithOvalInRect(Rect(r.minX() + 15, r.minY(), 6, 6)));
    platform::BezierPath line;
    line.moveToPoint(Point{r.minX() + 21, r.minY() + 3});
    line.lineToPoint(Point{r.minX() + 21 + r.width(), r.minY() + 3});
    c->strokePath(line);
    c->restoreGState();
}

Rect DLGroupsOutlineView::frameOfCellAtColumn(qsizetype column, qsizetype row) const
{
    Rect f = OutlineView::frameOfCellAtColumn(column, row);
    if (column == 0 && m_controller
        && !const_cast<DLGroupsController*>(m_controller)
                ->isItemExpandable(const_cast<DLGroupsOutlineView&>(*this), itemAtRow(row)))
        f = f.offsetBy(-16, 0);
    return f;
}

Rect DLGroupsOutlineView::frameOfOutlineCellAtRow(qsizetype row) const
{
    const Rect f = OutlineView::frameOfOutlineCellAtRow(row);
    return f.isEmpty() ? f : f.offsetBy(1.5, 0);
}

platform::ui::Cell& DLGroupsOutlineView::preparedCellAtColumn(qsizetype column, qsizetype row)
{
    const auto& columns = tableColumns();
    const bool visibleColumn = column >= 0 && column < qsizetype(columns.size())
                               && columns[std::size_t(column)]->identifier() == DLGroupsController::visibleColumn;
    if (visibleColumn && m_controller && m_controller->hasNoEye(itemAtRow(row)))
        return *m_emptyCell;
    platform::ui::Cell& cell = OutlineView::preparedCellAtColumn(column, row);
    if (auto* text = dynamic_cast<DLTextFieldCell*>(&cell)) {
        text->setBackgroundColor(DLLooksmith::inspectorBoxBottomColor());
        text->setDrawsBackground(false);
        text->setTitle(text->stringValue());
        text->setTextColor(isRowSelected(row) ? DLLooksmith::tableTextColorSelected() : DLLooksmith::tableTextColor());
    } else if (auto* eye = dynamic_cast<DLEyeButtonCell*>(&cell)) {
        // On: the graphic is visible.
        eye->setState(eye->objectValue().toBool() ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
        eye->setIsHovered(row == m_hoveredRow);
        eye->setIsSelected(isRowSelected(row));
    }
    return cell;
}

void DLGroupsOutlineView::drawBackgroundInClipRect(const Rect& clipRect)
{
    Context* c = Context::current();
    if (!c || rowHeight() <= 0)
        return;
    c->setFillColor(DLLooksmith::inspectorBoxBottomColor());
    const double h = rowHeight();
    // The extra row covers a clip that starts partway down a row. With 24-point rows, a clip from
    // 47 to 77 has first 1 and count 2 + 1; rows 1 and 2 end at 72, and only row 3 reaches 77. The
    // number of real rows is not consulted, so the space under the last one is filled too.
    const qsizetype first = qsizetype(std::floor(std::max(0.0, clipRect.minY()) / h));
    const qsizetype count = qsizetype(std::ceil(std::max(0.0, clipRect.height()) / h)) + 1;
    for (qsizetype i = first; i < first + count; ++i)
        c->fillRect(rectOfEmptyRow(i));
}

void DLGroupsOutlineView::highlightSelectionInClipRect(const Rect&)
{
    const auto& rows = selectedRowIndexes().indexes();
    const QWidget* w = window();
    const bool active = hasFocus() && w && w->isActiveWindow();
    // Neighbouring rows are joined into one highlight: selected rows 2, 3, 4 and 7 give one band
    // for 2 to 4 and one for 7. This relies on the indexes being in ascending order.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        DLTableView::drawHighlightInRect(rectOfRow(rows[i]).united(rectOfRow(rows[j])), active);
        i = j + 1;
    }
    drawDraggingDestination();
}

void DLGroupsOutlineView::selectRowIndexes(const platform::IndexSet& rows, bool extend)
{
    OutlineView::selectRowIndexes(rows, extend);
    for (const qsizetype r : rows)
        setNeedsDisplayInRect(rectOfRow(r));
}

void DLGroupsOutlineView::keyDown(platform::ui::Event& event)
{
    // Backspace (127) and forward delete (0xF728) are taken first, as otherwise they would go to
    // the canvas like other keys. interpretKeyEvents turns them into the selectors handled in
    // doCommandBySelector.
    if (event.characters.size() == 1
        && (event.characters.at(0) == QChar(127) || event.characters.at(0) == QChar(0xF728))) {
        interpretKeyEvents({event});
        return;
    }
    if (!(event.modifierFlags & platform::ModifierFlag::Command) && m_controller && m_controller->canvasView()) {
        m_controller->canvasView()->keyDown(event);
        return;
    }
    OutlineView::keyDown(event);
}

void DLGroupsOutlineView::doCommandBySelector(const QString& selector)
{
    if (selector == QLatin1String("deleteBackward:") || selector == QLatin1String("deleteForward:")
        || selector == QLatin1String("delete:")) {
        if (m_controller)
            m_controller->deleteSelection();
        return;
    }
    OutlineView::doCommandBySelector(selector);
}

void DLGroupsOutlineView::mouseDown(platform::ui::Event& event)
{
    m_pressPoint.reset();
    m_deferredPress.reset();
    m_deferredItem.reset();
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const qsizetype row = rowAtPoint(p);
    const qsizetype column = columnAtPoint(p);
    const bool onName = row >= 0 && column >= 0 && column < qsizetype(tableColumns().size())
                        && tableColumns()[std::size_t(column)]->identifier() == DLGroupsController::nameColumn
                        && !frameOfOutlineCellAtRow(row).containsPoint(p);
    const bool plainPress = event.clickCount == 1 && row >= 0
                            && !(event.modifierFlags & (platform::ModifierFlag::Command | platform::ModifierFlag::Shift));
    if (plainPress && onName && isRowSelected(row) && selectedRowIndexes().count() > 1) {
        // Several rows may be dragged together: select the pressed row alone
        // only once the release shows there was no drag.
        m_deferredPress = event;
        m_deferredItem = itemAtRow(row);
    } else {
        OutlineView::mouseDown(event);
    }
    setHoveredRow(rowAtPoint(p));
    // Tested after the press was handled, so a drag can begin only from a row that ended up
    // selected; a Command press that deselects its row starts none.
    if (event.clickCount == 1 && rowAtPoint(p) >= 0 && isRowSelected(rowAtPoint(p)))
        m_pressPoint = p;
}

void DLGroupsOutlineView::mouseDragged(platform::ui::Event& event)
{
    if (!m_pressPoint || !m_controller)
        return;
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    // Small jitters stay a click: a move of 2 by 2 is about 2.8 points and is ignored, while 3 by
    // 0 starts the drag.
    if (std::hypot(p.x - m_pressPoint->x, p.y - m_pressPoint->y) < 3)
        return;
    const Point start = *m_pressPoint;
    // Cleared before the drag begins, so later moves start no second drag and mouseUp does not
    // replay the press and reduce the selection to one row.
    m_pressPoint.reset();
    m_deferredPress.reset();
    m_deferredItem.reset();
    std::vector<ObjectPtr> items;
    for (const qsizetype r : selectedRowIndexes())
        items.push_back(itemAtRow(r));
    if (!items.empty())
        m_controller->beginDraggingItems(items, start);
}

void DLGroupsOutlineView::mouseUp(platform::ui::Event& event)
{
    m_pressPoint.reset();
    // Taken into locals and cleared first, so the fields are empty whatever the calls below do.
    // The weak reference yields null if the item is gone, and the press is then dropped.
    std::optional<platform::ui::Event> press = std::move(m_deferredPress);
    m_deferredPress.reset();
    const ObjectPtr pressed = m_deferredItem.lock();
    m_deferredItem.reset();
    if (press && pressed) {
        // Replayed only while the press point still shows the pressed item,
        // still selected: otherwise it would select whatever row is there now.
        const qsizetype row = rowAtPoint(convertPointFromView(press->locationInWindow, nullptr));
        // Goes to the base class directly: this class's own mouseDown would see several selected
        // rows and defer the press again.
        if (row >= 0 && itemAtRow(row) == pressed && isRowSelected(row))
            OutlineView::mouseDown(*press);
    }
    OutlineView::mouseUp(event);
}

void DLGroupsOutlineView::mouseMoved(platform::ui::Event& event)
{
    setHoveredRow(rowAtPoint(convertPointFromView(event.locationInWindow, nullptr)));
}

void DLGroupsOutlineView::mouseExited(platform::ui::Event&) { setHoveredRow(-1); }
