// Canvas graphic queries, the active group, and the structure commands:
// group, ungroup, stacking order, delete, replace and move. Every command runs
// inside one change bracket and names its undo step after the bracket closes.

#include "model/document/DLCanvas.h"

#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "foundation/CollectionAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphicKind.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"

#include <algorithm>

using platform::Point;

namespace {

// The cast gives null both for another kind of graphic and for a null pointer, so a null entry
// counts as no group instead of failing. isFrame works the same way.
bool isGroupGraphic(const DLGraphicPtr& g)
{
    return bool(std::dynamic_pointer_cast<DLGroup>(g));
}

bool isFrame(const DLGraphicPtr& g)
{
    return bool(std::dynamic_pointer_cast<DLFrame>(g));
}

// Kept graphics stay in the order of the given list, so the filtered queries below inherit the
// walk order of allGraphics.
template <class Pred>
DLCanvas::GraphicList graphicsKeptBy(const DLCanvas::GraphicList& list, Pred keep)
{
    DLCanvas::GraphicList out;
    for (const auto& g : list)
        if (keep(g))
            out.push_back(g);
    return out;
}

} // namespace

// ---- queries ----------------------------------------------------------------------------

DLCanvas::GraphicList DLCanvas::allGraphics() const
{
    // The root group itself is not part of the result, and a canvas without one gives an empty
    // list. With root shapes A and G, root frame F, and G holding shape B and frame H, the queue
    // becomes A, G, F, B and the result A, G, H, F, B.
    GraphicList result;
    if (!m_rootGroup)
        return result;
    // Breadth first, a group's frames right after the group. The queue
    // points into the groups' own lists (nothing changes the tree during the
    // walk), so no graphic is copied but into the result. The queue is
    // completed first and the frames counted, so the result is sized once:
    // grown by doubling, a list of thousands of graphics would be moved and
    // freed block after block.
    std::vector<const DLGraphicPtr*> queue;
    queue.reserve(m_rootGroup->shapesAndGroups().size() + m_rootGroup->frames().size());
    for (const auto& graphic : m_rootGroup->shapesAndGroups())
        queue.push_back(&graphic);
    for (const auto& frame : m_rootGroup->frames())
        queue.push_back(&frame);
    DLGraphicKindMemo kinds;
    std::size_t groupFrames = 0;
    // The loop runs by index because the body appends to the queue, which may move its storage and
    // would invalidate iterators. The reference taken below points into a group's own list, not
    // into the queue, so it survives that growth.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const DLGraphicPtr& graphic = *queue[next];
        // The static_cast relies on this kind being reported for DLGroup objects alone. The memo
        // is shared with the second pass, which asks about the same graphics again.
        if (graphic && kinds.kindOf(*graphic) == DLGraphicKind::Group) {
            const auto* group = static_cast<const DLGroup*>(graphic.get());
            // Frames of nested groups are counted here but not queued, since the second pass
            // inserts them behind their group. Queuing them as well would list them twice.
            groupFrames += group->frames().size();
            for (const auto& member : group->shapesAndGroups())
                queue.push_back(&member);
        }
    }
    result.reserve(queue.size() + groupFrames);
    for (const DLGraphicPtr* entry : queue) {
        const DLGraphicPtr& graphic = *entry;
        result.push_back(graphic);
        if (graphic && kinds.kindOf(*graphic) == DLGraphicKind::Group) {
            const auto* group = static_cast<const DLGroup*>(graphic.get());
            result.insert(result.end(), group->frames().begin(), group->frames().end());
        }
    }
    return result;
}

DLCanvas::GraphicList DLCanvas::allShapes() const
{
    return graphicsKeptBy(allGraphics(), [](const DLGraphicPtr& g) { return !isGroupGraphic(g) && !isFrame(g); });
}

DLCanvas::GraphicList DLCanvas::allGroups() const
{
    return graphicsKeptBy(allGraphics(), isGroupGraphic);
}

DLCanvas::GraphicList DLCanvas::allFrames() const
{
    return graphicsKeptBy(allGraphics(), isFrame);
}

DLCanvas::GraphicList DLCanvas::allNonHiddenShapes() const
{
    return graphicsKeptBy(allShapes(), [](const DLGraphicPtr& g) { return g->isTransitivelyNonHidden(); });
}

DLCanvas::GraphicList DLCanvas::allNonHiddenGraphics() const
{
    return graphicsKeptBy(allGraphics(), [](const DLGraphicPtr& g) { return g->isTransitivelyNonHidden(); });
}

DLCanvas::GraphicList DLCanvas::allVisibleGraphics() const
{
    return graphicsKeptBy(allGraphics(), [](const DLGraphicPtr& g) { return g->isTransitivelyVisible(); });
}

// The result holds the groups first and then the frames, so their mixed order in allGraphics is
// lost. The hidden test runs once, on the list both filters share.
DLCanvas::GraphicList DLCanvas::allNonHiddenGroupsAndFrames() const
{
    const GraphicList nonHidden = allNonHiddenGraphics();
    GraphicList result = graphicsKeptBy(nonHidden, isGroupGraphic);
    const GraphicList frames = graphicsKeptBy(nonHidden, isFrame);
    result.insert(result.end(), frames.begin(), frames.end());
    return result;
}

// Searches the allGraphics order from its end, so of two siblings with text the later one wins.
// Null means that no path graphic has text.
std::shared_ptr<DLGraphic> DLCanvas::topmostGraphicWithTextContent() const
{
    const GraphicList all = allGraphics();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto path = std::dynamic_pointer_cast<DLPathGraphic>(*it); path && path->hasTextContent())
            return path;
    return nullptr;
}

bool DLCanvas::hasTextOrImage() const
{
    // Each outside question starts with an empty visited set; the overload passes that one set
    // down through the nested canvases.
    DLObjectSet<DLCanvas> visited;
    return hasTextOrImage(visited);
}

// A depth-first search that stops at the first find. The canvas enters the set before its shapes
// are looked at, so a symbol leading back to it is skipped. A canvas drawn by two symbols is
// searched once: had it held text or an image, the first search would already have returned true.
bool DLCanvas::hasTextOrImage(DLObjectSet<DLCanvas>& visited) const
{
    // Nested symbols are followed once each, so cycles in files end.
    visited.insert(std::static_pointer_cast<DLCanvas>(std::const_pointer_cast<platform::Object>(shared_from_this())));
    // allShapes does not filter by visibility, so text or an image on a hidden shape counts too.
    for (const auto& shape : allShapes()) {
        if (auto path = std::dynamic_pointer_cast<DLPathGraphic>(shape)) {
            auto fill = path->fill();
            if (path->hasTextContent() || (fill && fill->isKindOf(QStringLiteral("DLImage"))))
                return true;
        } else if (auto symbol = std::dynamic_pointer_cast<DLSymbol>(shape)) {
            auto provider = symbol->symbolProvider();
            if (provider && !visited.contains(provider) && provider->hasTextOrImage(visited))
                return true;
        }
    }
    return false;
}

// ---- selection and active group ---------------------------------------------------------

void DLCanvas::selectGraphic(const std::shared_ptr<DLGraphic>& graphic)
{
    // Null clears the selection, while a graphic is added to what is already selected rather than
    // replacing it.
    if (!graphic) {
        setSelection({});
        return;
    }
    GraphicSet selection = m_selection;
    selection.insert(graphic);
    setSelection(selection);
}

void DLCanvas::setActiveGroup(const std::shared_ptr<DLGroup>& group)
{
    if (!group) {
        platform::softAssertionFailed(QStringLiteral("nonGroup is being set as new active group of the canvas"));
        return;
    }
    // An empty group cannot be entered, except the root group, which must stay available on a
    // blank canvas. Entering the group that is already active returns before an undo step is
    // registered.
    if (group == m_activeGroup || (group->isEmpty() && group != m_rootGroup))
        return;
    // Which group is edited is part of the selection.
    registerUndo(QStringLiteral("Change Active Group"), [old = m_activeGroup](DLCanvas& c) { c.setActiveGroup(old); },
                 Undoes::Selection);
    // The guards run in reverse order of their declaration, so the structure change is closed
    // before the interface change that encloses it, whichever way the method is left.
    canvasWillChangeInterface();
    platform::ScopeGuard interfaceDone([&] { canvasDidChangeInterface(); });
    canvasWillChangeStructure();
    platform::ScopeGuard structureDone([&] { canvasDidChangeStructure(); });
    // Groups opened only for editing close again once editing leaves them.
    const DLObjectSet<DLGroup> waiting = m_groupsWaitingForContraction;
    // The loop walks a copy because its body removes entries from the member set.
    for (const auto& w : waiting) {
        if (!w->isTransitiveParentGroupOf(*group)) {
            w->setIsExpanded(false);
            m_groupsWaitingForContraction.remove(w);
        }
    }
    m_activeGroup = group;
    // This has to be asked before the group is expanded below. A group that was already open is
    // not remembered, and so stays open when editing moves elsewhere.
    if (!group->isExpanded() && group != m_rootGroup)
        m_groupsWaitingForContraction.insert(group);
    group->setIsExpanded(true);
    const GraphicList visible = group->visibleShapesAndGroupsAndFrames();
    setSelection(visible.empty() ? GraphicSet() : GraphicSet{visible.front()});
    // The selection that follows is part of this step, which keeps its name.
    setActionName(QStringLiteral("Change Active Group"));
}

// ---- structure commands -------------------------------------------------------------------

void DLCanvas::groupGraphics(const GraphicSet& graphics)
{
    if (graphics.isEmpty())
        return;
    // The parent of one member stands for the whole set. The children are later picked from this
    // parent's lists, so the graphics are expected to be siblings.
    auto parent = graphics.first()->group();
    DL_PRECONDITION(parent);
    DLChangeBracket changes(document());
    auto group = DLGroup::groupWithCanvas(self());
    group->setName(nextGroupName());

    // Frames live in a list of their own, so they are counted to cancel out of the set's size
    // below. With siblings A, B, C, D and the set B, D, highest is 3 and the place is 0 + 3 + 1 -
    // 2 = 2, right after C in the remaining A, C. A frame added to the set raises both frames and
    // the count, and the place stays 2.
    qsizetype frames = 0;
    qsizetype highest = 0;
    const GraphicList& siblings = parent->shapesAndGroups();
    for (const auto& g : graphics) {
        if (isFrame(g)) {
            ++frames;
            continue;
        }
        auto it = std::find(siblings.begin(), siblings.end(), g);
        if (it != siblings.end())
            highest = std::max<qsizetype>(highest, it - siblings.begin());
    }
    // The place of the topmost grouped graphic once the grouped ones are out.
    qsizetype index = frames + highest + 1 - graphics.count();

    // The children are picked from the parent's lists before these are cut down. Picking by list
    // rather than walking the set keeps their stacking order inside the new group.
    const GraphicList children = foundation::arrayWithObjectsInSet(parent->shapesAndGroups(), graphics);
    const GraphicList childFrames = foundation::arrayWithObjectsInSet(parent->frames(), graphics);
    parent->setShapesAndGroups(foundation::arrayByRemovingObjectsFromSet(parent->shapesAndGroups(), graphics));
    parent->setFrames(foundation::arrayByRemovingObjectsFromSet(parent->frames(), graphics));
    // A set of frames only can give a place beyond the list: the group goes to the front.
    index = std::clamp<qsizetype>(index, 0, qsizetype(parent->shapesAndGroups().size()));
    // The grouped graphics must be out of the parent by now, because the index counts places in
    // the shortened list.
    parent->addShapeOrGroup(group, index);
    group->setShapesAndGroups(children);
    group->setFrames(childFrames);
    setSelection({group});
}

// Asks the document for a free name based on "Group"; a canvas without a document uses the plain
// word.
QString DLCanvas::nextGroupName() const
{
    auto doc = document();
    const QString name = QStringLiteral("Group");
    return doc ? doc->firstAvailableNameForProposedName(name, name, this) : name;
}

void DLCanvas::groupSelection()
{
    {
        DLChangeBracket changes(document());
        // A copy is passed because groupGraphics ends by replacing the selection with the new
        // group.
        const GraphicSet selection = m_selection;
        groupGraphics(selection);
    }
    setActionName(QStringLiteral("Group Selection"));
}

// Puts the members of g where g stood. With parent list A, g, B and g holding c, d, the place is
// 1, erasing g leaves A, B, and the insertion gives A, c, d, B. Frames have no such place and go
// to the end of the parent's frames. The former members become the selection.
void DLCanvas::ungroupGroup(const std::shared_ptr<DLGroup>& g)
{
    auto parent = g ? g->group() : nullptr;
    if (!parent)
        return;  // the root group is never dissolved
    g->setAnchorWithoutMovingCanvasShapeTo(Point{0, 0});
    GraphicList list = parent->shapesAndGroups();
    GraphicList newFrames = parent->frames();
    newFrames.insert(newFrames.end(), g->frames().begin(), g->frames().end());
    const GraphicList all = g->shapesAndGroupsAndFrames();
    const GraphicSet newSelection(all.begin(), all.end());

    DLChangeBracket changes(document());
    auto it = std::find(list.begin(), list.end(), g);
    // If the parent's list does not contain g, the place is the end of the list and nothing is
    // erased.
    const qsizetype i = it == list.end() ? qsizetype(list.size()) : it - list.begin();
    if (it != list.end())
        list.erase(it);
    // Taken before any child is changed, so that every child is converted from the same old group
    // transform into the coordinates of the parent.
    const auto oldTransform = g->canvasFromShapeTransform();
    for (auto child = all.rbegin(); child != all.rend(); ++child)
        if (auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(*child))
            rect->changeTransformationUsingCanvasFromOldGroupTransform(oldTransform, parent);
    // This is a reference to the list inside g, so the insertion has to come before g is emptied.
    // Emptying g first and filling the parent afterwards keeps the children from being listed in
    // both groups at once.
    const GraphicList& shapes = g->shapesAndGroups();
    list.insert(list.begin() + i, shapes.begin(), shapes.end());
    g->setShapesAndGroups({});
    g->setFrames({});
    parent->setShapesAndGroups(list);
    parent->setFrames(newFrames);
    setSelection(newSelection);
}

void DLCanvas::ungroupSelection()
{
    {
        DLChangeBracket changes(document());
        // Iterates over a copy, since each ungroupGroup call sets a new selection. Selected
        // graphics that are not groups are passed over.
        const GraphicSet selection = m_selection;
        for (const auto& graphic : selection)
            if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic))
                ungroupGroup(group);
    }
    setActionName(QStringLiteral("Ungroup Selection"));
}

// Defines a command that forwards to the root group's method of the same name. The inner braces
// end the change bracket before the undo step gets its name, and without a root group the bracket
// stays empty.
#define DL_STACKING_COMMAND(Command, ActionName)                    \
    void DLCanvas::Command(const GraphicSet& graphics)              \
    {                                                               \
        {                                                           \
            DLChangeBracket changes(document());                              \
            if (m_rootGroup)                                        \
                m_rootGroup->Command(graphics);                     \
        }                                                           \
        setActionName(QStringLiteral(ActionName));                  \
    }

DL_STACKING_COMMAND(bringToFront, "Bring to Front")
DL_STACKING_COMMAND(sendToBack, "Send to Back")
DL_STACKING_COMMAND(bringForward, "Bring Forward")
DL_STACKING_COMMAND(sendBackward, "Send Backward")

#undef DL_STACKING_COMMAND

void DLCanvas::deleteGraphics(const GraphicSet& graphicsToDelete)
{
    // A copy: the caller may pass the live selection, which the first step empties.
    const GraphicSet graphics = graphicsToDelete;
    {
        DLChangeBracket changes(document());
        // The graphics leave the selection before they leave the group, so the selection does not
        // refer to removed graphics in between.
        GraphicSet selection = m_selection;
        selection.subtract(graphics);
        setSelection(selection);
        // Removal is asked of the active group, not of the root group, so the command acts on the
        // group being edited.
        if (m_activeGroup)
            m_activeGroup->removeGraphics(graphics);
    }
    if (graphics.count() == 1)
        setActionName(QStringLiteral("Delete %1").arg(graphics.first()->name()));
    else
        setActionName(QStringLiteral("Delete Graphics"));
}

// deleteGraphics names the step after the deleted graphic or as "Delete Graphics"; the name set at
// the end here comes later and replaces it.
void DLCanvas::deleteSelection()
{
    {
        DLChangeBracket changes(document());
        const GraphicSet selection = m_selection;  // deleting changes the selection
        deleteGraphics(selection);
    }
    setActionName(QStringLiteral("Delete Selection"));
}

// A null shape, or one that belongs to no group, leaves the canvas unchanged and opens no bracket.
void DLCanvas::replaceShape(const std::shared_ptr<DLGraphic>& shape, const GraphicList& shapes)
{
    auto group = shape ? shape->group() : nullptr;
    if (!group)
        return;
    DLChangeBracket changes(document());
    group->replaceShape(shape, shapes);
}

void DLCanvas::moveGraphics(const GraphicSet& graphics, Point offset)
{
    DLChangeBracket changes(document());
    // One dimension change of the root group around all the moves: its
    // bounds are measured once at the end instead of after each graphic.
    std::optional<DLGroup::DimensionsChange> dimensions;
    // Graphics inside nested groups are skipped; only direct members of the root group are moved.
    for (const auto& graphic : graphics) {
        if (graphic->group() != m_rootGroup)
            continue;
        // Created at the first real move, so a set without direct members causes no measuring.
        // Being declared after the bracket, it is destroyed first, and the dimension change ends
        // while the bracket is still open.
        if (!dimensions)
            dimensions.emplace(m_rootGroup);
        graphic->moveByOffset(offset);
    }
}

// The flag goes up before the root group is locked and comes down after it is unlocked, so it
// covers the whole time the group is locked, including both calls.
void DLCanvas::lockAutoresizing()
{
    m_isAutoresizingInProgress = true;
    if (m_rootGroup)
        m_rootGroup->lockAutoresizing();
}

void DLCanvas::unlockAutoresizing()
{
    // The invalid graphics are cleared while the flag is still set and the root group still
    // locked.
    setInvalidGraphics({});
    if (m_rootGroup)
        m_rootGroup->unlockAutoresizing();
    m_isAutoresizingInProgress = false;
}
