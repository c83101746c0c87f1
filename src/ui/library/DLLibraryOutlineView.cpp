/*
 * Shows a library section as an outline that is kept fully expanded, with its own selection, drop
 * indicator and press handling. The owner supplies the menu, the deletion and the document for the
 * clipboard commands, and is told to bring its cached hierarchies into step after a reload or a
 * finished batch. During a batch reloadData does nothing, and applyLibraryEdits replays row edits
 * in their order. Drag updates store a drop place, which dropIndicator turns into a line drawn at
 * the end of the selection pass. A press remembered in mouseDown becomes a drag in mouseDragged or
 * an ordinary click in mouseUp.
 */
#include "ui/library/DLLibraryOutlineView.h"

#include "artwork/DLLooksmith.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibraryDragTypes.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "ui/library/DLLibraryOutlineViewDataSource.h"

#include <QWidget>

#include <cmath>

using platform::Color;
using platform::Context;
using platform::ObjectPtr;
using platform::Point;
using platform::Rect;

namespace {

// The platform's alternate selected-control colour (the drop indicator's ink).
Color alternateSelectedControlColor() { return Color::colorWithSRGBRed(0, 0.388, 0.882); }

// Keeps the order and leaves out null objects and those that are not library items.
std::vector<std::shared_ptr<DLLibraryItem>> libraryItemsOf(const std::vector<ObjectPtr>& objects)
{
    std::vector<std::shared_ptr<DLLibraryItem>> items;
    for (const ObjectPtr& o : objects)
        if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(o))
            items.push_back(item);
    return items;
}

} // namespace

// ---- icon cell ----------------------------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLIconTextFieldCell::copy() const
{
    return std::make_unique<DLIconTextFieldCell>(*this);
}

// Centres the picture vertically, then shifts it by the offset: in a frame 24 high, an image 16
// high starts 4 points past minY when the offset is zero.
Rect DLIconTextFieldCell::imageRectForFrame(const Rect& frame) const
{
    const platform::Size size = m_image ? m_image->size() : platform::Size();
    return Rect(frame.minX() + 2 + m_imageOffset.x, frame.minY() + m_imageOffset.y + (frame.height() - size.height) / 2,
                size.width, size.height);
}

Rect DLIconTextFieldCell::textRectForFrame(const Rect& frame) const
{
    const double iw = m_image ? m_image->size().width : 0;
    // The image starts 2 points in and the text 7 points plus the image's width, which leaves a
    // gap of 5 between them at zero offset.
    return Rect(frame.minX() + iw + 7, frame.minY() + 5, frame.width() - iw, frame.height());
}

void DLIconTextFieldCell::drawInteriorWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    Context* c = Context::current();
    if (c && m_image) {
        const Rect imageRect = imageRectForFrame(frame);
        // The horizontal scale of the current transform picks the bitmap, so a scale of 2 asks for
        // the double-density one, drawn into the same rectangle. The absolute value copes with a
        // mirrored transform, and scales below 1 count as 1.
        const double scale = std::max(1.0, std::abs(c->ctm().a));
        if (const auto* rep = m_image->bestRepresentationForScale(scale)) {
            // The saved state keeps the interpolation quality from outlasting the picture.
            c->saveGState();
            c->setInterpolationQuality(platform::InterpolationQuality::High);
            controlView.drawImage(rep->bitmap, imageRect);
            c->restoreGState();
        }
    }
    // The text box hangs from the frame's top by 5 points: centre it in
    // what is left of the row.
    Rect text = textRectForFrame(frame);
    if (controlView.isFlipped())
        text = Rect(text.minX(), frame.minY(), text.width(), frame.height());
    drawText(title().isEmpty() ? stringValue() : title(), text, controlView);
}

// ---- outline ------------------------------------------------------------------------------------

DLLibraryOutlineView::DLLibraryOutlineView(const Rect& frame, QWidget* parent) : OutlineView(frame, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

DLLibraryOutlineView::~DLLibraryOutlineView() = default;

void DLLibraryOutlineView::awakeFromNib()
{
    // Has to be false before the reload at the end, which returns at once while a batch is
    // flagged.
    m_isBeingUpdated = false;
    // No drop indicator is shown until draggingUpdated clears this.
    m_isDropExited = true;
    setIndentationPerLevel(indentationPoints);
    setRowHeight(rowHeightPoints);
    setIntercellSpacing({3, 0});
    // Which of these lead to a drop is the data source's decision. The
    // library type is listed too so that a drag from another process gets
    // its archive back under that name (private MIME names map back only
    // for registered types).
    registerForDraggedTypes({DLLibraryDragTypes::colors, DLLibraryDragTypes::gradients, DLLibraryDragTypes::shadows,
                             DLLibraryDragTypes::images, DLLibraryDragTypes::variables, DLLibraryDragTypes::graphics,
                             platform::PasteboardType::fileURL, platform::PasteboardType::color,
                             DLLibraryDragTypes::library});
    reloadData();
}

void DLLibraryOutlineView::beginUpdates()
{
    // Batches do not nest: a second call before endUpdates throws before the base class is
    // touched.
    if (m_isBeingUpdated)
        throw platform::PreconditionFailure(QStringLiteral("can't call beginUpdates while updates are in progress"));
    m_isBeingUpdated = true;
    OutlineView::beginUpdates();
}

void DLLibraryOutlineView::endUpdates()
{
    // The flag stays set while the base class finishes the batch, so a reload asked for in that
    // time is still ignored. The owner comes last, when the rows are final and reloads work again.
    OutlineView::endUpdates();
    m_isBeingUpdated = false;
    if (m_owner)
        m_owner->syncCachedContentHierarchiesForOutlineView(*this);
}

void DLLibraryOutlineView::reloadData()
{
    // A change notification arriving inside a batch must not reload the
    // rows under the running edits.
    if (m_isBeingUpdated)
        return;
    OutlineView::reloadData();
    expandAllRows();
    if (m_owner)
        m_owner->syncCachedContentHierarchiesForOutlineView(*this);
}

void DLLibraryOutlineView::openParentForChildren(const ObjectPtr& parent)
{
    // Null stands for the root level, which has no row to open.
    if (!parent)
        return;
    const qsizetype r = rowForItem(parent);
    if (r < 0)
        return;
    Row& row = m_rows[std::size_t(r)];
    if (row.expanded)
        return;
    // Only a parent without shown children comes here (everything shown is
    // expanded), so marking it open adds no rows: its children arrive one by
    // one through the edits.
    row.expandable = true;
    row.expanded = true;
    expandItem(parent, false);
}

void DLLibraryOutlineView::closeInsertedRow(const ObjectPtr& item)
{
    const qsizetype r = rowForItem(item);
    if (r < 0 || !m_rows[std::size_t(r)].expanded)
        return;
    // An item that comes back (an undone removal) may still be remembered
    // as expanded, and the platform then shows its children at once; they
    // arrive through the edits instead.
    const qsizetype end = rowAfterSubtreeOfItem(item);
    // For an item at row 4 with two rows below it, end is 7: the views of rows 5 and 6 are
    // discarded while their rows still exist, then the rows are erased and the selection behind
    // them is shifted by -2.
    for (qsizetype i = r + 1; i < end; ++i)
        discardRowViews(m_rows[std::size_t(i)]);
    m_rows.erase(m_rows.begin() + r + 1, m_rows.begin() + end);
    shiftSelection(end, -(end - r - 1));
    // Marked closed so that openParentForChildren opens it again when its first child arrives.
    m_rows[std::size_t(r)].expanded = false;
    rowsDidChange();
}

void DLLibraryOutlineView::applyLibraryEdits(const std::vector<DLLibraryOutlineEdit>& edits)
{
    using Kind = DLLibraryOutlineEdit::Kind;
    // The edits have to run in the given order, since each index counts the rows as the earlier
    // edits left them.
    for (const DLLibraryOutlineEdit& e : edits) {
        switch (e.kind) {
        case Kind::Insert:
            // The parent is opened before the insertion and the new row closed after it, so that
            // each child gets its row once, from its own edit.
            openParentForChildren(e.toParent);
            insertItemsAtIndexes(platform::IndexSet{e.toIndex}, e.toParent);
            closeInsertedRow(e.item);
            break;
        case Kind::Move:
            openParentForChildren(e.toParent);
            moveItemAtIndex(e.fromIndex, e.fromParent, e.toIndex, e.toParent);
            break;
        case Kind::Remove:
            removeItemsAtIndexes(platform::IndexSet{e.fromIndex}, e.fromParent);
            break;
        }
    }
    // Every parent the edits gave children is open already; this only
    // catches what the data source shows beyond the edits.
    expandAllRows();
}

void DLLibraryOutlineView::expandAllRows()
{
    // Only rows that are not open yet: once every parent is remembered as
    // expanded, a reload shows the whole tree and this is one pass.
    for (qsizetype r = 0; r < numberOfRows(); ++r) {
        // The row count is read again on each pass, so rows brought in by an expansion, which
        // follow the expanded row, are visited too.
        const Row& row = m_rows[std::size_t(r)];
        if (row.expandable && !row.expanded) {
            // A copy: expanding inserts rows and moves the row away.
            const ObjectPtr item = row.item;
            expandItem(item, true);
        }
    }
}

// An empty frame leaves no room for a disclosure triangle, in keeping with a tree that is kept
// open.
Rect DLLibraryOutlineView::frameOfOutlineCellAtRow(qsizetype) const { return Rect(); }

Rect DLLibraryOutlineView::frameOfCellAtColumn(qsizetype column, qsizetype row) const
{
    Rect frame = OutlineView::frameOfCellAtColumn(column, row);
    // Only the origin moves; the width stays, so the right edge shifts by the same 12 points.
    if (column == 0)
        frame.origin.x -= 12;
    return frame;
}

platform::Range DLLibraryOutlineView::rangeOfEmptyRowsInClipRect(const Rect& clipRect) const
{
    const double h = emptyRowHeight();
    if (!(h > 0))
        return {0, 0};
    // The extra row is needed when the clip starts inside a row. With rows 20 high and a clip from
    // 30 to 90, the first row is 1 and the count 3 + 1, so rows 1 to 4 cover 20 to 100; three rows
    // would end at 80.
    return {qsizetype(std::floor(std::max(0.0, clipRect.minY()) / h)),
            qsizetype(std::ceil(std::max(0.0, clipRect.height()) / h)) + 1};
}

// Computed from the number alone, so it also serves places past the last row, such as a drop
// behind the last item.
Rect DLLibraryOutlineView::rectOfEmptyRow(qsizetype row) const
{
    return Rect(0, double(row) * emptyRowHeight(), bounds().width(), emptyRowHeight());
}

bool DLLibraryOutlineView::isValidRowUnderMouse() const
{
    const qsizetype row = rowAtPoint(mousePosition());
    return row >= 0 && row < numberOfRows();
}

void DLLibraryOutlineView::selectRowIndexes(const platform::IndexSet& rows, bool extend)
{
    OutlineView::selectRowIndexes(rows, extend);
    for (qsizetype r : rows)
        setNeedsDisplayInRect(rectOfRow(r));
}

// Gives the items in the order of the row indexes, skipping rows without an item; dragging,
// copying, cutting and duplicating all start from this list.
std::vector<ObjectPtr> DLLibraryOutlineView::selection() const
{
    std::vector<ObjectPtr> items;
    for (qsizetype r : selectedRowIndexes())
        if (ObjectPtr item = itemAtRow(r))
            items.push_back(item);
    return items;
}

platform::ui::Cell& DLLibraryOutlineView::preparedCellAtColumn(qsizetype column, qsizetype row)
{
    platform::ui::Cell& cell = OutlineView::preparedCellAtColumn(column, row);
    if (auto* text = dynamic_cast<DLTextFieldCell*>(&cell)) {
        text->setBackgroundColor(DLLooksmith::inspectorBoxBottomColor());
        text->setDrawsBackground(false);
        text->setTitle(text->stringValue());
        // The colour depends on the row's state and is set at each preparation. While a drag image
        // is made, a selected row takes the ordinary text colour.
        text->setTextColor(isRowSelected(row) && !m_dragImageIsBeingGenerated ? DLLooksmith::tableTextColorSelected()
                                                                                : DLLooksmith::tableTextColor());
    }
    return cell;
}

bool DLLibraryOutlineView::isSelectionActive() const
{
    // A set override wins over the real state. Otherwise the view must have the focus in an active
    // window, and a view without a window counts as inactive.
    if (m_activeOverride)
        return *m_activeOverride;
    const QWidget* w = window();
    return hasFocus() && w && w->isActiveWindow();
}

// ---- drops ----------------------------------------------------------------------------------------

void DLLibraryOutlineView::refreshAndSetDropItem(const ObjectPtr& item, qsizetype childIndex)
{
    setDropItem(item, childIndex);
    // An item without a row gives a negative number, which dropIndicator reads as the root level.
    const qsizetype row = rowForItem(item);
    // Repaints only when the place has changed, as the same place may be set again and again
    // during a drag.
    if (row != m_dropRow || childIndex != m_dropIndex)
        setNeedsDisplay();
    m_dropRow = row;
    m_dropIndex = childIndex;
}

void DLLibraryOutlineView::setDropExited(bool exited)
{
    m_isDropExited = exited;
    setNeedsDisplay();
}

bool DLLibraryOutlineView::isValidDrop() const { return m_owner && m_owner->isDropAcceptable(*this); }

qsizetype DLLibraryOutlineView::rowAfterSubtreeOfItem(const ObjectPtr& item) const
{
    if (!item)
        return numberOfRows();
    const qsizetype row = rowForItem(item);
    if (row < 0)
        return numberOfRows();
    // The subtree ends at the first row that is not deeper than the item. With levels 0, 1, 2, 1,
    // 0 the answer is 4 for row 0 and 3 for row 1.
    qsizetype r = row + 1;
    while (r < numberOfRows() && levelForRow(r) > levelForRow(row))
        ++r;
    return r;
}

DLLibraryOutlineView::DropIndicator DLLibraryOutlineView::dropIndicator() const
{
    DropIndicator indicator;
    if (!m_owner || !m_owner->isLibraryDragInProgress() || !isValidDrop() || m_isDropExited)
        return indicator;
    const ObjectPtr parent = m_dropRow >= 0 ? itemAtRow(m_dropRow) : nullptr;
    const int level = m_dropRow >= 0 ? levelForRow(m_dropRow) : -1;
    const qsizetype n = numberOfCachedChildren(parent);
    Rect r;
    // An index of an existing child puts the line above that child. Any other index, such as n or
    // -1, puts it behind the parent's last descendant, and a parent without children gets it
    // directly under its own row, which is row 0 for an empty root level.
    if (n > 0 && m_dropIndex >= 0 && m_dropIndex < n) {
        // The row of the parent's child at the drop index.
        qsizetype childRow = parent ? rowForItem(parent) + 1 : 0;
        // Steps from sibling to sibling over whole subtrees, because a child index is not a row
        // offset. With a parent at row 0 and levels 0, 1, 2, 1, drop index 1 leads from row 1 to
        // row 3.
        for (qsizetype i = 0; i < m_dropIndex; ++i)
            childRow = rowAfterSubtreeOfItem(itemAtRow(childRow));
        r = rectOfEmptyRow(childRow);
    } else if (n > 0) {
        r = rectOfEmptyRow(rowAfterSubtreeOfItem(parent));
    } else {
        r = rectOfEmptyRow(m_dropRow + 1);
    }
    // At level 0 x0 is 7, so the circle spans 23 to 29 and the line starts at 29, where the circle
    // ends; each deeper level adds one indentation. The circle starts 3 points above the line and
    // is 6 high, which centres it on the line.
    const double x0 = r.minX() + 7 + double(level) * indentationPerLevel();
    indicator.shown = true;
    if (level < 0) {
        indicator.lineStart = {x0, r.minY()};
        indicator.lineEnd = {r.width(), r.minY()};
    } else {
        indicator.circle = Rect(x0 + 16, r.minY() - 3, 6, 6);
        indicator.lineStart = {x0 + 22, r.minY()};
        indicator.lineEnd = {x0 + 22 + r.width(), r.minY()};
    }
    return indicator;
}

void DLLibraryOutlineView::drawDraggingDestination()
{
    Context* c = Context::current();
    const DropIndicator indicator = dropIndicator();
    if (!c || !indicator.shown)
        return;
    c->saveGState();
    c->setStrokeColor(alternateSelectedControlColor());
    c->setLineWidth(2);
    // A drop at the root level leaves the circle empty, so only the line is drawn.
    if (!indicator.circle.isEmpty())
        c->strokePath(platform::BezierPath::bezierPathWithOvalInRect(indicator.circle));
    platform::BezierPath line;
    line.moveToPoint(indicator.lineStart);
    line.lineToPoint(indicator.lineEnd);
    c->strokePath(line);
    c->restoreGState();
}

// ---- drawing --------------------------------------------------------------------------------------

void DLLibraryOutlineView::drawBackgroundInClipRect(const Rect& clipRect)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->setFillColor(DLLooksmith::inspectorBoxBottomColor());
    const platform::Range rows = rangeOfEmptyRowsInClipRect(clipRect);
    // Fills places of the row grid whether or not they hold an item, so the area below the last
    // item gets the background too.
    for (qsizetype i = rows.location; i < rows.end(); ++i)
        c->fillRect(rectOfEmptyRow(i));
}

void DLLibraryOutlineView::highlightSelectionInClipRect(const Rect&)
{
    const auto& rows = selectedRowIndexes().indexes();
    const bool active = isSelectionActive();
    // Neighbouring rows share one highlight: selected rows 1, 2, 3 and 6 give one rectangle for 1
    // to 3 and another for 6. This relies on the indexes being in ascending order.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        DLTableView::drawHighlightInRect(rectOfRow(rows[i]).united(rectOfRow(rows[j])), active);
        i = j + 1;
    }
    // The drop indicator lies above the selection.
    drawDraggingDestination();
}

// ---- events ---------------------------------------------------------------------------------------

void DLLibraryOutlineView::mouseDown(platform::ui::Event& event)
{
    // What an earlier press left behind is dropped first, so that it cannot start a drag or change
    // the selection during this one.
    m_pressPoint.reset();
    m_deferredPress.reset();
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const qsizetype row = rowAtPoint(p);
    // A double click, a press on empty space or one with Command or Shift is not plain: it goes to
    // the base class at once and sets no press point, so no drag can follow from it.
    const bool plainPress = event.clickCount == 1 && row >= 0
                            && !(event.modifierFlags & (platform::ModifierFlag::Command | platform::ModifierFlag::Shift));
    if (plainPress && isRowSelected(row) && selectedRowIndexes().count() > 1) {
        // Several rows may be dragged together: select the pressed row alone
        // only once the release shows there was no drag.
        m_deferredPress = event;
    } else {
        // The platform's handling already sends the double action for a
        // double click on empty space, so an empty section acts like one on
        // an item.
        OutlineView::mouseDown(event);
    }
    if (plainPress && dynamic_cast<DLLibraryOutlineViewDataSource*>(outlineDataSource()))
        m_pressPoint = p;
}

void DLLibraryOutlineView::mouseDragged(platform::ui::Event& event)
{
    if (!m_pressPoint)
        return;
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    // Smaller movements still count as a click: an offset of (2, 2) is about 2.8 points and is
    // ignored, while (3, 0) starts the drag.
    if (std::hypot(p.x - m_pressPoint->x, p.y - m_pressPoint->y) < 3)
        return;
    const Point start = *m_pressPoint;
    // Clearing the press point lets one press start at most one drag. Dropping the deferred press
    // keeps the release from reducing the selection that was just dragged.
    m_pressPoint.reset();
    m_deferredPress.reset();
    auto* source = dynamic_cast<DLLibraryOutlineViewDataSource*>(outlineDataSource());
    if (!source)
        return;
    // The selection is settled by now: a press on an unselected row has already gone through the
    // base class, and one inside a multiple selection has left it as it was.
    const std::vector<std::shared_ptr<DLLibraryItem>> items = libraryItemsOf(selection());
    if (!items.empty())
        source->beginDraggingItems(*this, items, start);
}

void DLLibraryOutlineView::mouseUp(platform::ui::Event& event)
{
    m_pressPoint.reset();
    if (auto press = std::move(m_deferredPress)) {
        // Moving from an optional leaves it engaged, so it has to be reset here or the next
        // release would replay the press.
        m_deferredPress.reset();
        // The held-back press is delivered just before its release, so the base class sees an
        // ordinary click and can select the pressed row alone.
        OutlineView::mouseDown(*press);
    }
    OutlineView::mouseUp(event);
}

platform::ui::DragOperation DLLibraryOutlineView::draggingUpdated(platform::ui::DraggingInfo* info, Point point)
{
    // Cleared before the base class handles the update, so that a repaint it causes can already
    // show the indicator.
    m_isDropExited = false;
    return OutlineView::draggingUpdated(info, point);
}

bool DLLibraryOutlineView::performDrop(platform::ui::DraggingInfo* info)
{
    const bool accepted = OutlineView::performDrop(info);
    // Hides the indicator whether or not the drop was accepted, but only after the base class has
    // handled it.
    setDropExited(true);
    return accepted;
}

void DLLibraryOutlineView::mouseMoved(platform::ui::Event&) { setNeedsDisplay(); }
void DLLibraryOutlineView::mouseEntered(platform::ui::Event&) { setNeedsDisplay(); }
void DLLibraryOutlineView::mouseExited(platform::ui::Event&) { setNeedsDisplay(); }

void DLLibraryOutlineView::keyDown(platform::ui::Event& event)
{
    if (event.characters.size() == 1
        && (event.characters.at(0) == QChar(127) || event.characters.at(0) == QChar(0xF728))) {
        // Both delete characters go through the key interpretation, so that they arrive in
        // doCommandBySelector as delete commands; other keys keep the base class's handling.
        interpretKeyEvents({event});
        return;
    }
    OutlineView::keyDown(event);
}

void DLLibraryOutlineView::doCommandBySelector(const QString& selector)
{
    if (selector == QLatin1String("deleteBackward:") || selector == QLatin1String("deleteForward:")
        || selector == QLatin1String("delete:")) {
        deleteSelection();
        return;
    }
    OutlineView::doCommandBySelector(selector);
}

std::shared_ptr<platform::Menu> DLLibraryOutlineView::menuForEvent(const platform::ui::Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const qsizetype row = rowAtPoint(p);
    if (row < 0)
        return nullptr;
    setFocus(Qt::PopupFocusReason);
    // The clicked row becomes the only selection before the menu is built, so the commands that
    // use the selection act on the row under the pointer, even if several rows were selected
    // before.
    selectRowIndexes(platform::IndexSet{row}, false);
    return m_owner ? m_owner->contextualMenuForTableView(*this) : nullptr;
}

void DLLibraryOutlineView::deleteSelection()
{
    // Deletion is left to the owner, which gets the view and not a list of items; without an owner
    // nothing happens.
    if (m_owner)
        m_owner->removeItemFromTableView(*this);
}

void DLLibraryOutlineView::copySelection()
{
    // Without an owner or a document nothing is copied; the same holds for cutting and duplicating
    // below.
    if (auto document = m_owner ? m_owner->document() : nullptr)
        document->copyLibraryItems(libraryItemsOf(selection()), platform::Pasteboard::general());
}

void DLLibraryOutlineView::cutSelection()
{
    // Names no pasteboard, unlike the copy above: where the cut items go is left to the document.
    if (auto document = m_owner ? m_owner->document() : nullptr)
        document->cutLibraryItems(libraryItemsOf(selection()));
}

void DLLibraryOutlineView::duplicateSelection()
{
    if (auto document = m_owner ? m_owner->document() : nullptr)
        document->duplicateLibraryItems(libraryItemsOf(selection()));
}
