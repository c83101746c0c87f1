/*
 * Feeds the graphics outline from the model and writes the user's actions in it back: selection,
 * visibility, expansion, deletion and drags. The tree's single top row is the root group of the
 * desk's single selected canvas and stands for that canvas; below it the children of a group are
 * listed in reverse of the model's order, frames before shapes. Selection runs both ways, so a
 * flag marks changes that come from the model and stops them from being written back. Deletes and
 * reorders edit rows in place next to the model, then compare the two and reload on a difference.
 */
#include "ui/sidebar/DLGroupsController.h"

#include "canvas/DLCanvasView.h"
#include "codegen/DLCode.h"
#include "codegen/DLCodeProcedural.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "ui/library/DLLibraryOutlineView.h"
#include "ui/sidebar/DLEyeButtonCell.h"
#include "ui/sidebar/DLGroupsOutlineView.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

using platform::IndexSet;
using platform::ObjectPtr;
using platform::ui::DraggingInfo;
using platform::ui::DragOperation;
using platform::ui::OutlineView;
namespace DragOperationFlag = platform::ui::DragOperationFlag;
using GraphicPtr = std::shared_ptr<DLGraphic>;
using GraphicList = std::vector<GraphicPtr>;

namespace {

bool groupsIsFrame(const DLGraphic* graphic) { return dynamic_cast<const DLFrame*>(graphic) != nullptr; }

// The outline's selection notices are the model's own for the scope (so
// they are not written back); inside such a change already, it nests.
class ModelSelectionChange {
public:
    explicit ModelSelectionChange(DLGroupsController& controller)
        : m_controller(controller), m_outer(!controller.isModelChangingSelection())
    {
        // begin throws when the flag is already up, so a nested scope must leave it alone. The
        // destructor repeats the test, which keeps the flag raised until the outermost scope
        // closes.
        if (m_outer)
            m_controller.beginModelInitiatedSelectionChange();
    }
    ~ModelSelectionChange()
    {
        if (m_outer)
            m_controller.endModelInitiatedSelectionChange();
    }
    ModelSelectionChange(const ModelSelectionChange&) = delete;
    ModelSelectionChange& operator=(const ModelSelectionChange&) = delete;

private:
    DLGroupsController& m_controller;
    bool m_outer;
};

// Finds a graphic by identity, not by equal content. The answer is -1 when it is not in the list,
// which callers must test before using it as a position.
qsizetype groupsIndexIn(const GraphicList& list, const DLGraphic* graphic)
{
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
        if (list[std::size_t(i)].get() == graphic)
            return i;
    return -1;
}

} // namespace

// ---- the canvas view ----------------------------------------------------------------------

DLCanvasViewForGroups::DLCanvasViewForGroups(DLCanvasView* view) : m_view(view) {}

// Like the other forwarders here, does nothing when there is no view, so the controller needs to
// test only its own m_canvasView pointer.
void DLCanvasViewForGroups::setTool(qint64 tool)
{
    if (m_view)
        m_view->setTool(tool);
}

void DLCanvasViewForGroups::deleteCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
{
    if (m_view)
        m_view->deleteCanvases(canvases);
}

void DLCanvasViewForGroups::focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas, double duration)
{
    if (m_view)
        m_view->focusOnCanvas(canvas, duration);
}

void DLCanvasViewForGroups::keyDown(platform::ui::Event& event)
{
    if (m_view)
        m_view->keyDown(event);
}

// ---- row arithmetic ---------------------------------------------------------------------------

DLGroupsRows::Child DLGroupsRows::childAtRow(qsizetype i, qsizetype frames, qsizetype shapes)
{
    // An index outside the children gives a default Child; childOfItem recognises that by a
    // negative index.
    if (i < 0 || i >= frames + shapes)
        return {};
    // The last model entry is the top row, and frames come before shapes. With 2 frames and 3
    // shapes, rows 0 and 1 are frames 1 and 0, and rows 2, 3 and 4 are shapes 2, 1 and 0.
    if (i < frames)
        return {true, frames - 1 - i};
    return {false, shapes + frames - 1 - i};
}

// Turns a gap between rows into a position in both model lists, since the dragged graphic may be
// of either kind. With 2 frames and 3 shapes, gap 1 gives shapes 3 and frames 1: a frame lands
// between the two frames, while a shape goes to the end of its list, the topmost shape row. Gap 4
// gives shapes 1 and frames 0.
DLGroupsRows::Insertion DLGroupsRows::insertionForDropIndex(qsizetype c, qsizetype frames, qsizetype shapes)
{
    const qsizetype n = frames + shapes;
    // A gap outside the range is pulled to the nearest end, so -1 counts as the top.
    c = std::clamp<qsizetype>(c, 0, n);
    return {std::min(shapes, n - c), std::max<qsizetype>(0, n - c - shapes)};
}

// ---- set-up -------------------------------------------------------------------------------------

DLGroupsController::DLGroupsController() = default;
DLGroupsController::~DLGroupsController() = default;

void DLGroupsController::awakeFromNib()
{
    // Without an outline the controller stays unwired; the methods that need the outline test for
    // it again themselves.
    if (!m_outline)
        return;
    m_outline->setOutlineDataSource(this);
    m_outline->setDelegate(this);
    m_outline->setGroupsController(this);
    m_outline->setDoubleAction([this](platform::ui::TableView&) { doubleClick(); });
    m_outline->registerForDraggedTypes({reorderType, graphicsType});
}

void DLGroupsController::setDesk(const std::shared_ptr<DLDesk>& desk)
{
    m_desk = desk;
    // The canvas, the document and the root item are all looked up through the desk, so a new desk
    // makes the present rows out of date.
    refresh();
}

std::shared_ptr<DLCanvas> DLGroupsController::canvas() const { return m_desk ? m_desk->singleSelectedCanvas() : nullptr; }

std::shared_ptr<DLDocument> DLGroupsController::document() const { return m_desk ? m_desk->document() : nullptr; }

// Null when there is no desk or it gives no single selected canvas; the outline then has no rows.
std::shared_ptr<DLGroup> DLGroupsController::rootItem() const
{
    const auto c = canvas();
    return c ? c->rootGroup() : nullptr;
}

// ---- selection ----------------------------------------------------------------------------------

bool DLGroupsController::itemIsSelected(const ObjectPtr& item) const
{
    const auto graphic = std::dynamic_pointer_cast<DLGraphic>(item);
    if (!graphic)
        return false;
    const auto c = graphic->canvas();
    // Rows count as selected only while their canvas is the uniquely selected one, even if the
    // canvas still holds a selection of its own.
    if (!c || !c->isUniquelySelected())
        return false;
    // The root row stands for the canvas itself, so it is selected exactly when no graphic in the
    // canvas is.
    if (graphic == c->rootGroup())
        return c->selection().empty();
    return c->selection().contains(graphic);
}

IndexSet DLGroupsController::selectionIndexes() const
{
    IndexSet rows;
    if (!m_outline)
        return rows;
    // Goes by the rows now shown: a selected graphic inside a collapsed group has no row and adds
    // no index. didExpandItem therefore refreshes the selection once such rows appear.
    for (qsizetype r = 0; r < m_outline->numberOfRows(); ++r)
        if (itemIsSelected(m_outline->itemAtRow(r)))
            rows.add(r);
    return rows;
}

// The mark is a plain flag, not a counter, so begin and end must strictly pair. Code that may
// already run inside a change uses ModelSelectionChange instead, which nests.
void DLGroupsController::beginModelInitiatedSelectionChange()
{
    if (m_isModelChangingSelection)
        throw platform::PreconditionFailure(QStringLiteral("beginModelInitiatedSelectionChange called multiple times"));
    m_isModelChangingSelection = true;
}

void DLGroupsController::endModelInitiatedSelectionChange()
{
    if (!m_isModelChangingSelection)
        throw platform::PreconditionFailure(QStringLiteral("endModelInitiatedSelectionChange called without begin"));
    m_isModelChangingSelection = false;
}

void DLGroupsController::refreshSelection()
{
    if (!m_outline)
        return;
    // Selecting rows here would come back through selectionDidChangeInOutlineView as if the user
    // had done it; the raised flag makes that method return at once.
    const ModelSelectionChange change(*this);
    m_outline->selectRowIndexes(selectionIndexes(), false);
}

// Rereads the tree and then the selection. It raises the flag directly, so calling it while a
// model change is under way throws.
void DLGroupsController::refresh()
{
    if (!m_outline)
        return;
    {
        beginModelInitiatedSelectionChange();
        // Lowers the flag even if the reload throws; left up, it would make the controller ignore
        // the user's later selections and the next begin throw.
        platform::ScopeGuard end([this] { endModelInitiatedSelectionChange(); });
        m_outline->reloadData();
    }
    refreshSelection();
}

void DLGroupsController::selectionDidChange(platform::ui::TableView&) { selectionDidChangeInOutlineView(); }

void DLGroupsController::selectionDidChangeInOutlineView()
{
    // During a model change the rows only follow the model. Writing them back then could cut the
    // model's selection down to the rows that happen to be shown.
    if (m_isModelChangingSelection || !m_outline || !m_desk)
        return;
    // 1. The items of the selected rows, in row order ("any item" is the first).
    std::vector<GraphicPtr> items;
    for (const qsizetype row : m_outline->selectedRowIndexes())
        if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(m_outline->itemAtRow(row)))
            items.push_back(graphic);
    // With no graphic among the selected rows the model is left as it is: an empty row selection
    // does not clear the canvas's.
    if (items.empty())
        return;
    const GraphicPtr fallback = items.front();
    auto target = canvas();
    const auto active = target ? target->activeGroup() : nullptr;
    // 2. Those in the active group, and whether any lies outside it.
    DLObjectSet<DLGraphic> all, inActive;
    bool outside = false;
    std::shared_ptr<DLGroup> root;
    for (const GraphicPtr& g : items) {
        // The root is remembered apart from the other items, because selecting the canvas row
        // means an empty selection, not one that holds the root group.
        if (g->canvas() && g == g->canvas()->rootGroup())
            root = std::static_pointer_cast<DLGroup>(g);
        const bool inActiveGroup = active && g->group() == active;
        outside = outside || !inActiveGroup;
        if (inActiveGroup)
            inActive.insert(g);
        if (g != root)
            all.insert(g);
    }
    // 3. The arrow tool, inside one change.
    if (m_canvasView)
        m_canvasView->setTool(0);
    const auto doc = document();
    // Groups the edits to the active group, the selection and the selected canvas into one change;
    // it closes when the method returns.
    DLChangeBracket bracket(doc);
    // 4.
    DLObjectSet<DLGraphic> selection;
    if (!outside) {
        selection = all;
    } else if (!inActive.empty()) {
        // In a mixed choice the active group wins: the rows outside it are dropped, and
        // refreshSelection at the end takes their highlight away again.
        selection = inActive;
    } else {
        // Nothing chosen lies in the active group, so the active group follows the choice. With
        // only the canvas row selected, the set is empty and the fallback is the root group.
        const GraphicPtr x = all.empty() ? fallback : *all.begin();
        if (const auto c = x->canvas())
            target = c;
        if (target) {
            auto group = x->group();
            // The parent of the chosen item becomes active. The root group has no parent to offer,
            // so it becomes active itself, and with the empty selection its row shows as selected.
            target->setActiveGroup(group ? group : std::dynamic_pointer_cast<DLGroup>(x));
        }
        selection = all;
    }
    // 5.
    if (target) {
        target->setSelection(selection);
        // The canvas has its new selection before the desk switches to it, and a desk already on
        // that canvas is not set again.
        if (m_desk->singleSelectedCanvas() != target)
            m_desk->setSingleSelectedCanvas(target);
    }
    // 6.
    refreshSelection();
}

// ---- tree -----------------------------------------------------------------------------------------

qsizetype DLGroupsController::numberOfChildrenOfItem(OutlineView&, const ObjectPtr& item)
{
    // A null item is the invisible top of the tree: it has one child, the root group, or none
    // without a canvas.
    if (!item)
        return rootItem() ? 1 : 0;
    const auto group = std::dynamic_pointer_cast<DLGroup>(item);
    return group ? qsizetype(group->frames().size() + group->shapesAndGroups().size()) : 0;
}

ObjectPtr DLGroupsController::childOfItem(OutlineView&, qsizetype index, const ObjectPtr& item)
{
    if (!item)
        return index == 0 ? ObjectPtr(rootItem()) : nullptr;
    const auto group = std::dynamic_pointer_cast<DLGroup>(item);
    if (!group)
        return nullptr;
    // The counts are taken from the model at each call, so an index is good only until the group's
    // lists change.
    const auto child =
        DLGroupsRows::childAtRow(index, qsizetype(group->frames().size()), qsizetype(group->shapesAndGroups().size()));
    if (child.index < 0)
        return nullptr;
    return child.isFrame ? group->frames()[std::size_t(child.index)]
                         : group->shapesAndGroups()[std::size_t(child.index)];
}

bool DLGroupsController::isItemExpandable(OutlineView&, const ObjectPtr& item)
{
    const auto group = std::dynamic_pointer_cast<DLGroup>(item);
    // Groups of a canvas other than the shown one cannot be opened. An empty group still can, as
    // the number of children is not asked.
    return group && group->canvas() && group->canvas() == canvas();
}

platform::Value DLGroupsController::objectValueForTableColumn(OutlineView&, platform::ui::TableColumn* column,
                                                              const ObjectPtr& item)
{
    if (!column)
        return platform::Value();
    const auto graphic = std::dynamic_pointer_cast<DLGraphic>(item);
    if (column->identifier() == nameColumn) {
        if (!graphic)
            return platform::Value();
        // A row shows its name on one line: a name with line breaks (pasted
        // text, imported files) would otherwise be clipped to a middle line.
        if (graphic->canvas() && graphic == graphic->canvas()->rootGroup())
            return platform::Value(DLCodeProcedural::singleLineCommentText(graphic->canvas()->name()));
        // The suffix depends on the group's content, which is why deletes and drops reload the
        // rows of the groups they changed.
        if (const auto group = std::dynamic_pointer_cast<DLGroup>(graphic);
            group && group->frames().empty() && group->shapesAndGroups().empty())
            return platform::Value(
                QStringLiteral("%1 (empty)").arg(DLCodeProcedural::singleLineCommentText(group->name())));
        return platform::Value(DLCodeProcedural::singleLineCommentText(graphic->name()));
    }
    // The column's value means visible, the reverse of the model's isHidden; setObjectValue turns
    // it back. An item that is no graphic reads as visible.
    if (column->identifier() == visibleColumn)
        return platform::Value(!(graphic && graphic->isHidden()));
    if (column->identifier() == lockedColumn)
        return platform::Value(false);
    return platform::Value();
}

void DLGroupsController::setObjectValue(OutlineView&, const platform::Value& value, platform::ui::TableColumn* column,
                                        const ObjectPtr& item)
{
    const auto graphic = std::dynamic_pointer_cast<DLGraphic>(item);
    if (!graphic || !column || column->identifier() != visibleColumn)
        return;
    // Only the eye column is editable through here. The bracket makes the toggle a change of the
    // document: a value of false hides the graphic.
    DLChangeBracket bracket(document());
    graphic->setIsHidden(!value.toBool());
}

bool DLGroupsController::hasNoEye(const ObjectPtr& item) const
{
    const auto graphic = std::dynamic_pointer_cast<DLGraphic>(item);
    // True for items that are no graphic, for frames and for the canvas row.
    return !graphic || groupsIsFrame(graphic.get()) || (graphic->canvas() && graphic == graphic->canvas()->rootGroup());
}

ObjectPtr DLGroupsController::lastItemOfTree(const ObjectPtr& item)
{
    // Starts from the given item, or from the root for null, and keeps stepping to the last child
    // until an item has none. Expansion is not looked at, so the result may lie in a collapsed
    // group and have no row.
    ObjectPtr last = item ? item : ObjectPtr(rootItem());
    // Groups nest without cycles; the depth bound only guards a damaged tree.
    for (int depth = 0; depth < 10000; ++depth) {
        const auto group = std::dynamic_pointer_cast<DLGroup>(last);
        if (!group || !m_outline)
            break;
        const qsizetype n = numberOfChildrenOfItem(*m_outline, group);
        if (n == 0)
            break;
        last = childOfItem(*m_outline, n - 1, group);
    }
    return last;
}

// Brings the outline in line with the isExpanded flags kept in the model's groups, starting with
// the children of the item; null starts at the root.
void DLGroupsController::ensureCorrectItemExpansion(const ObjectPtr& item)
{
    if (!m_outline)
        return;
    const qsizetype n = numberOfChildrenOfItem(*m_outline, item);
    for (qsizetype i = 0; i < n; ++i) {
        const auto group = std::dynamic_pointer_cast<DLGroup>(childOfItem(*m_outline, i, item));
        if (!group)
            continue;
        if (group->isExpanded())
            m_outline->expandItem(group);
        else
            m_outline->collapseItem(group);
        // The content of a collapsed group is left alone; didExpandItem comes back here for it
        // when the group is opened.
        if (group->isExpanded())
            ensureCorrectItemExpansion(group);
    }
}

void DLGroupsController::didExpandItem(const ObjectPtr& item)
{
    // Recorded first, so that the model agrees with the outline before the groups below are
    // brought into their own stored state.
    if (const auto group = std::dynamic_pointer_cast<DLGroup>(item))
        group->setIsExpanded(true);
    ensureCorrectItemExpansion(item);
    // The newly shown rows may belong to selected graphics. Inside a model change this is skipped;
    // refresh(), for one, sets the selection itself after its reload.
    if (!m_isModelChangingSelection)
        refreshSelection();
}

void DLGroupsController::didCollapseItem(const ObjectPtr& item)
{
    // Only this group's flag changes. The groups inside keep theirs, so opening it again brings
    // back their earlier state.
    if (const auto group = std::dynamic_pointer_cast<DLGroup>(item))
        group->setIsExpanded(false);
}

// ---- delegate ------------------------------------------------------------------------------------

void DLGroupsController::willDisplayCell(platform::ui::TableView& table, platform::ui::Cell& cell,
                                         platform::ui::TableColumn* column, qsizetype row)
{
    if (!column || !m_outline || &table != m_outline)
        return;
    const auto graphic = std::dynamic_pointer_cast<DLGraphic>(m_outline->itemAtRow(row));
    if (column->identifier() == nameColumn) {
        // The image is set to null for groups and for items that are no graphic, so a cell used
        // for several rows does not carry over another row's thumbnail.
        if (auto* icon = dynamic_cast<DLIconTextFieldCell*>(&cell))
            icon->setImage(graphic && !std::dynamic_pointer_cast<DLGroup>(graphic) ? graphic->miniThumbnail()
                                                                                   : nullptr);
    }
}

bool DLGroupsController::shouldSelectRow(platform::ui::TableView& table, qsizetype row)
{
    const qsizetype column = table.clickedColumn();
    // A negative column means no column was clicked, so selection is allowed. The test also
    // protects the index into tableColumns below.
    if (column < 0 || !m_outline || &table != m_outline)
        return true;
    if (table.tableColumns()[std::size_t(column)]->identifier() != visibleColumn)
        return true;
    // A click on an eye does not select its row; of the rows without one,
    // only frames' are selected.
    const auto graphic = std::dynamic_pointer_cast<DLGraphic>(m_outline->itemAtRow(row));
    return graphic && groupsIsFrame(graphic.get());
}

bool DLGroupsController::shouldTrackCell(platform::ui::TableView&, platform::ui::Cell& cell,
                                         platform::ui::TableColumn* column, qsizetype)
{
    // Only a real eye cell may follow the mouse; the empty cell of a frame or canvas row, in the
    // same column, fails the cast.
    return column && column->identifier() == visibleColumn && dynamic_cast<DLEyeButtonCell*>(&cell);
}

// ---- commands ------------------------------------------------------------------------------------

void DLGroupsController::doubleClick()
{
    if (!m_outline)
        return;
    const qsizetype row = m_outline->clickedRow();
    if (row < 0)
        return;
    const auto graphic = std::dynamic_pointer_cast<DLGraphic>(m_outline->itemAtRow(row));
    const auto c = graphic ? graphic->canvas() : nullptr;
    if (!c)
        return;
    if (const auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
        // Double-clicking a group makes it the active one; on the canvas row nothing happens.
        if (group != c->rootGroup()) {
            DLChangeBracket bracket(document());
            c->setActiveGroup(group);
        }
    } else if (const DLGraphic& g = *graphic; typeid(g) == typeid(DLBezier)) {
        {
            // Reached only when the graphic's type is exactly DLBezier: typeid does not match a
            // class derived from it, as a cast would. The selection's bracket closes before the
            // tool is set.
            DLChangeBracket bracket(document());
            c->setSelection(DLObjectSet<DLGraphic>{graphic});
        }
        if (m_canvasView)
            m_canvasView->setTool(6);
    }
}

void DLGroupsController::deleteSelection()
{
    if (!m_outline)
        return;
    // Held from before the deletion, so the later steps work on the canvas the rows were showing.
    const auto c = canvas();
    m_outline->beginUpdates();
    {
        // Runs when this block is left, also by an exception. By then both the rows and the model
        // have lost the graphics, so comparing the two makes sense.
        platform::ScopeGuard end([this] { endUpdatesKeepingRowsTrue(); });
        std::shared_ptr<DLCanvas> canvasToDelete;
        // The selected rows by parent, in the parents' first appearance.
        std::vector<std::pair<ObjectPtr, platform::IndexSet>> byParent;
        // Parents and child indexes are gathered from this one snapshot before any row goes, since
        // a removal would shift the rows after it.
        const platform::IndexSet selected = m_outline->selectedRowIndexes();
        for (const qsizetype row : selected) {
            const ObjectPtr item = m_outline->itemAtRow(row);
            const auto graphic = std::dynamic_pointer_cast<DLGraphic>(item);
            if (graphic && graphic->canvas() && graphic == graphic->canvas()->rootGroup())
                canvasToDelete = graphic->canvas();
            // The canvas row has no parent and so never enters the lists; it is handled through
            // canvasToDelete.
            const ObjectPtr parent = m_outline->parentForItem(item);
            if (!parent)
                continue;
            // A row inside a selected group goes with that group's row.
            bool insideSelected = false;
            // Climbs from the parent to the top. If group A and its child B are both selected,
            // only A is listed, because removing A's row takes B's along.
            for (ObjectPtr up = parent; up && !insideSelected; up = m_outline->parentForItem(up))
                insideSelected = selected.contains(m_outline->rowForItem(up));
            if (insideSelected)
                continue;
            // Indexes count within one parent and are removed in one call. Taken singly they would
            // shift: removing child 1 and then child 2 would take out the children first numbered
            // 1 and 3.
            auto it = std::find_if(byParent.begin(), byParent.end(),
                                   [&parent](const auto& entry) { return entry.first == parent; });
            if (it == byParent.end()) {
                byParent.emplace_back(parent, platform::IndexSet());
                it = byParent.end() - 1;
            }
            it->second.add(m_outline->childIndexForItem(item));
        }
        // A selected canvas row outranks the rest: the whole canvas is deleted and the other
        // selected rows are not treated separately.
        if (canvasToDelete) {
            if (m_canvasView)
                m_canvasView->deleteCanvases({canvasToDelete});
        } else if (byParent.empty()) {
            platform::beep();
        } else {
            // The rows go first, as the model's selection still stands: their
            // removal is no choice of the user's to write back.
            const ModelSelectionChange change(*this);
            // No parent listed here is itself selected or lies in a selected group, so removing
            // one set of rows cannot take away the parent of another.
            for (const auto& [parent, indexes] : byParent)
                m_outline->removeItemsAtIndexes(indexes, parent);
            // A group left empty says so in its name.
            for (const auto& [parent, indexes] : byParent)
                m_outline->reloadItem(parent);
        }
        // After a canvas was deleted there is no selection left to delete in it. Otherwise the
        // model's own selection is deleted, not the list of rows gathered above.
        if (c && !canvasToDelete) {
            DLChangeBracket bracket(document());
            c->deleteSelection();
        }
    }
    refreshSelection();
}

// Walks the model in the order the rows should have and compares item by item, with a running row
// number shared by the nested calls.
bool DLGroupsController::rowsMatchModel()
{
    if (!m_outline)
        return true;
    qsizetype row = 0;
    bool matches = true;
    std::function<void(const ObjectPtr&)> walk = [&](const ObjectPtr& parent) {
        const qsizetype count = numberOfChildrenOfItem(*m_outline, parent);
        for (qsizetype index = 0; index < count && matches; ++index) {
            const ObjectPtr child = childOfItem(*m_outline, index, parent);
            // The range is tested before the row is read, so an outline with too few rows counts
            // as a mismatch.
            if (row >= m_outline->numberOfRows() || m_outline->itemAtRow(row) != child) {
                matches = false;
                return;
            }
            ++row;
            // Follows the outline's own expansion, not the group's flag, because only the children
            // of open items take up rows.
            if (isItemExpandable(*m_outline, child) && m_outline->isItemExpanded(child))
                walk(child);
        }
    };
    walk(nullptr);
    // The final count catches rows left over after the model's last item, which the walk itself
    // would not see.
    return matches && row == m_outline->numberOfRows();
}

// Closes the beginUpdates of deleteSelection and acceptDrop. It must come after the model's edit
// and outside a model selection change, since refresh() may follow.
void DLGroupsController::endUpdatesKeepingRowsTrue()
{
    if (!m_outline)
        return;
    m_outline->endUpdates();
    // The rows were edited in place; should the model have done otherwise
    // than the rows say (another observer changing it meanwhile), the tree
    // is read again rather than shown wrong.
    if (!rowsMatchModel())
        refresh();
}

// ---- drags ----------------------------------------------------------------------------------------

bool DLGroupsController::writeItems(const GraphicList& items, platform::Pasteboard& pasteboard)
{
    // The reorder type carries no data and serves only as a mark. The graphics themselves are kept
    // here, where validateDrop and acceptDrop read them.
    m_draggedItems = items;
    pasteboard.setData(QByteArray(), reorderType);
    const auto c = canvas();
    const auto doc = document();
    // Still a valid reorder drag, only without content for other targets.
    if (!c || !doc)
        return true;
    // The canvas row dragged alone goes out as a canvas. Among other items the root gets no such
    // treatment.
    if (items.size() == 1 && items.front() == c->rootGroup()) {
        pasteboard.setData(DLDocument::pasteboardDataWithCanvases({c}, doc->library()), canvasesType);
        return true;
    }
    DLObjectSet<DLGraphic> selection;
    for (const auto& g : items)
        selection.insert(g);
    // The graphics are written in the order allGraphics gives, not in that of the rows, which run
    // the other way within a group.
    GraphicList ordered;
    for (const auto& g : c->allGraphics())
        if (selection.contains(g))
            ordered.push_back(g);
    pasteboard.setData(DLDocument::pasteboardDataWithGraphics(ordered, doc->library()), graphicsType);
    QString text;
    // A drop target that takes only text receives the code generated for the dragged graphics, or
    // an empty string when no generator is returned.
    if (const auto code = DLCode::codeForCanvas(c, selection, doc->library(), doc->operatingSystem(),
                                                doc->memoryManagement(), doc->iosVersion(), doc->osxVersion(),
                                                doc->swiftVersion(), doc->resolutionBehavior(),
                                                doc->looksmithIdentifier())) {
        code->generate();
        const platform::Value resource = code->resources().value(platform::Value(code->resourceForCopy()));
        text = resource.toString();
    }
    pasteboard.setString(text, platform::PasteboardType::string);
    return true;
}

std::shared_ptr<platform::ui::DraggingSession> DLGroupsController::beginDraggingItems(
    const std::vector<ObjectPtr>& items, const platform::Point& point)
{
    if (!m_outline)
        return nullptr;
    GraphicList graphics;
    for (const auto& item : items)
        if (auto g = std::dynamic_pointer_cast<DLGraphic>(item))
            graphics.push_back(g);
    platform::Pasteboard pasteboard;
    // Fills both the pasteboard and m_draggedItems, so it must come before the session starts and
    // drops are judged.
    writeItems(graphics, pasteboard);
    return platform::ui::beginDraggingSession(m_outline, this, pasteboard, m_outline->widgetPointForPoint(point));
}

DragOperation DLGroupsController::sourceOperationMaskForDraggingContext(platform::ui::DraggingSession&,
                                                                        platform::ui::DraggingContext)
{
    return DragOperationFlag::Every;
}

void DLGroupsController::draggingSessionWillBeginAtPoint(platform::ui::DraggingSession&, const QPointF&)
{
    m_isDragging = true;
}

void DLGroupsController::draggingSessionEndedAtPoint(platform::ui::DraggingSession&, const QPointF&, DragOperation)
{
    // The items are needed until acceptDrop has finished; cleared here, they do not keep the
    // graphics alive or leak into a later drag.
    m_draggedItems.clear();
    m_isDragging = false;
    if (m_outline)
        m_outline->setNeedsDisplay();
}

DragOperation DLGroupsController::validateDrop(OutlineView& outline, DraggingInfo* info, const ObjectPtr& item,
                                               qsizetype childIndex)
{
    if (!info)
        return DragOperationFlag::None;
    const platform::Pasteboard& pasteboard = info->draggingPasteboard();
    // The reorder mark alone is not enough: only a drag that this controller itself started
    // matches the items in m_draggedItems.
    const bool fromSelf = info->draggingSource() == static_cast<platform::ui::DraggingSource*>(this);
    const bool external = pasteboard.hasType(graphicsType) && !fromSelf;
    DragOperation op;
    if (!item) {
        // Without an item under the pointer, graphics from elsewhere are accepted as a copy, while
        // the outline's own rows have no group to move into.
        op = external ? DragOperationFlag::Copy : DragOperationFlag::None;
    } else if (!pasteboard.hasType(reorderType) || !fromSelf) {
        op = external ? DragOperationFlag::Copy : DragOperationFlag::Generic;
    } else {
        op = DragOperationFlag::Generic;
        const auto target = std::dynamic_pointer_cast<DLGroup>(item);
        // Index -1 is a drop on the row itself rather than between its children. A reorder needs a
        // gap in a group, so it is refused, as is a target that is no group.
        if (childIndex == -1 || !target)
            op = DragOperationFlag::None;
        for (const auto& g : m_draggedItems) {
            const auto group = std::dynamic_pointer_cast<DLGroup>(g);
            // A group may not go into itself or into a group somewhere below it; that would make a
            // cycle and cut the branch off from the root. One such item refuses the whole drag.
            if (group && target && (group == target || group->isTransitiveParentGroupOf(*target)))
                op = DragOperationFlag::None;
        }
        // The first gap of a closed group is refused, as its children are not in view; the root is
        // exempt.
        if (target && childIndex == 0 && target != rootItem() && !outline.isItemExpanded(target))
            op = DragOperationFlag::None;
        if (op != DragOperationFlag::None) {
            if (auto* view = dynamic_cast<DLGroupsOutlineView*>(&outline))
                view->refreshAndSetDropItem(item, childIndex);
        }
    }
    if (external)
        op = DragOperationFlag::Copy;
    // Kept so that the result of the latest check can be read after this call returns.
    m_isDropAcceptable = op != DragOperationFlag::None;
    return op;
}

bool DLGroupsController::acceptDrop(OutlineView&, DraggingInfo* info, const ObjectPtr& item, qsizetype childIndex)
{
    m_isDragging = false;
    const auto c = canvas();
    const auto doc = document();
    if (!info || !c || !doc)
        return true;
    const platform::Pasteboard& pasteboard = info->draggingPasteboard();
    const bool fromSelf = info->draggingSource() == static_cast<platform::ui::DraggingSource*>(this);
    // Same test as in validateDrop: only this controller's own drag is a move. Graphics from
    // elsewhere are added through the document at the end.
    if (fromSelf && pasteboard.hasType(reorderType)) {
        const auto target = std::dynamic_pointer_cast<DLGroup>(item);
        if (!target)
            return true;
        if (m_outline)
            m_outline->beginUpdates();
        {
            // Declared before the bracket and so destroyed after it: the model's change is closed
            // first, then the updates end and the rows are compared.
            platform::ScopeGuard endUpdates([this] { endUpdatesKeepingRowsTrue(); });
            DLChangeBracket bracket(doc);
            // Computed once for the drop and then corrected per item. Inserting at the same index
            // pushes the previous item one up, which is one row higher, so the dragged items keep
            // their order from top to bottom.
            auto insertion = DLGroupsRows::insertionForDropIndex(childIndex, qsizetype(target->frames().size()),
                                                                 qsizetype(target->shapesAndGroups().size()));
            std::vector<ObjectPtr> changedGroups;
            for (const GraphicPtr& g : m_draggedItems) {
                const auto parent = g->group();
                if (!parent)
                    throw platform::PreconditionFailure(QStringLiteral("Graphic is not in any layer!"));
                const auto placeIn = [&g](const DLGroup& group) {
                    const auto all = group.shapesAndGroupsAndFrames();
                    return DLGroupsRows::rowOfModelIndex(groupsIndexIn(all, g.get()), qsizetype(all.size()));
                };
                // Must be read before the lists are edited; the matching newRow is read after. The
                // two together describe the move to the outline.
                const qsizetype oldRow = placeIn(*parent);
                // A graphic inside a collapsed group has no row to move, so its row is inserted at
                // the target instead.
                const bool wasShown = m_outline && m_outline->rowForItem(g) >= 0;
                // Needed only when the group changes, and done while the graphic is still in its
                // old parent's list. A move within one group skips it.
                if (auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(g); rectangular && parent != target)
                    rectangular->changeTransformationUsingCanvasFromOldGroupTransform(parent->canvasFromShapeTransform(),
                                                                                     target);
                if (groupsIsFrame(g.get())) {
                    GraphicList from = parent->frames();
                    const qsizetype old = groupsIndexIn(from, g.get());
                    // Taking out an entry below the insertion point moves that point down by one.
                    // With a frame at 0 and the point at 2, it becomes 1 before the insertion.
                    if (parent == target && old >= 0 && old < insertion.frames)
                        --insertion.frames;
                    if (old >= 0)
                        from.erase(from.begin() + old);
                    if (parent != target)
                        parent->setFrames(from);
                    // Within one group, removal and insertion reach the model as one new list.
                    // Between groups the old parent gives the graphic up first, so it is not
                    // listed in both.
                    GraphicList to = parent == target ? from : target->frames();
                    to.insert(to.begin() + std::clamp<qsizetype>(insertion.frames, 0, qsizetype(to.size())), g);
                    target->setFrames(to);
                } else {
                    GraphicList from = parent->shapesAndGroups();
                    const qsizetype old = groupsIndexIn(from, g.get());
                    // The same correction for shapes. With A, B, C, D in the list and A dropped at
                    // gap 1, just below D, the point is 3 and becomes 2; the list is then B, C, A,
                    // D and the rows read D, A, C, B.
                    if (parent == target && old >= 0 && old < insertion.shapes)
                        --insertion.shapes;
                    if (old >= 0)
                        from.erase(from.begin() + old);
                    if (parent != target)
                        parent->setShapesAndGroups(from);
                    GraphicList to = parent == target ? from : target->shapesAndGroups();
                    // The clamp keeps the iterator inside the list even if the group shrank after
                    // the insertion point was computed.
                    to.insert(to.begin() + std::clamp<qsizetype>(insertion.shapes, 0, qsizetype(to.size())), g);
                    target->setShapesAndGroups(to);
                }
                // The row moves with its graphic (and its rows below, expanded
                // or not); the selection it carries along is the model's to set
                // (below), not the user's.
                if (m_outline) {
                    const ModelSelectionChange change(*this);
                    const qsizetype newRow = placeIn(*target);
                    if (wasShown)
                        m_outline->moveItemAtIndex(oldRow, parent, newRow, target);
                    else
                        m_outline->insertItemsAtIndexes(platform::IndexSet{newRow}, target);
                }
                // Both groups are noted, each once however many items are moved, and reloaded
                // after the last move.
                for (const ObjectPtr& group : {ObjectPtr(parent), ObjectPtr(target)})
                    if (std::find(changedGroups.begin(), changedGroups.end(), group) == changedGroups.end())
                        changedGroups.push_back(group);
            }
            // A group left empty, or no longer empty, says so in its name.
            if (m_outline)
                for (const ObjectPtr& group : changedGroups)
                    m_outline->reloadItem(group);
            // Every dragged graphic now sits in the target, so making it active first keeps the
            // new selection inside the active group.
            c->setActiveGroup(target);
            DLObjectSet<DLGraphic> selection;
            for (const auto& g : m_draggedItems)
                selection.insert(g);
            c->setSelection(selection);
        }
        // Stands after the block, so the updates have ended and the row numbers it asks for are
        // final.
        refreshSelection();
        return true;
    }
    // The drop position is not used for graphics from elsewhere: the document adds them from the
    // pasteboard data, and no rows are edited here.
    if (pasteboard.hasType(graphicsType))
        doc->addGraphicsWithPasteboardData(pasteboard.dataForType(graphicsType), true, 10, true);
    return true;
}
