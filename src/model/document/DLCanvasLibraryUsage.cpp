// What a canvas uses of the document's library, the parameter list of its
// drawing method, and its move onto another desk.

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphicKind.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Whether the graphic uses at least one of the items, read from the set it
// keeps in place (no copy of it); false for an empty list.
bool usesSomeOfLibraryItems(DLGraphic& graphic, const DLCanvas::LibraryItemSet& items)
{
    if (items.isEmpty())
        return false;
    const DLCanvas::LibraryItemSet& used = graphic.cachedUsedLibraryItems();
    // The smaller set's members probe the larger one.
    const bool fewerUsed = used.size() < items.size();
    const DLCanvas::LibraryItemSet& probed = fewerUsed ? items : used;
    for (const auto& item : fewerUsed ? used : items)
        if (probed.contains(item.get()))
            return true;
    return false;
}

// Visits each item the item uses, directly or through others, from the
// library's kept set read in place (a copy per item is what every canvas of a
// style class paid); the library is held for the walk, which must not change it.
template <class Visit>
void forEachTransitivelyUsedItem(const DLLibraryItem& item, Visit visit)
{
    const auto library = item.library();
    if (!library)
        return;
    for (const auto& used : library->transitivelyUsedItemsOfItem(item))
        visit(used);
}

// Visits every graphic under the root in the order of DLCanvas::allGraphics()
// (breadth first, a group's frames right after the group) with its kind,
// holding no reference: the tree must not change during the walk.
template <class Visit>
void forEachGraphicInTreeOrder(const DLGroup* root, Visit visit)
{
    if (!root)
        return;
    DLGraphicKindMemo kinds;
    std::vector<const DLGraphicPtr*> queue;
    for (const auto& graphic : root->shapesAndGroups())
        queue.push_back(&graphic);
    for (const auto& graphic : root->frames())
        queue.push_back(&graphic);
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const DLGraphicPtr& graphic = *queue[next];
        if (!graphic)
            continue;
        const DLGraphicKind kind = kinds.kindOf(*graphic);
        visit(graphic, kind);
        if (kind != DLGraphicKind::Group)
            continue;
        const auto& group = static_cast<const DLGroup&>(*graphic);
        for (const auto& frame : group.frames())
            if (frame)
                visit(frame, kinds.kindOf(*frame));
        for (const auto& child : group.shapesAndGroups())
            queue.push_back(&child);
    }
}

// The graphics under the root by kind, each in the order of
// DLCanvas::allGraphics(), held without references (no copy of the list).
struct GraphicsByKind {
    std::vector<DLGraphic*> shapes;
    std::vector<DLGraphic*> groups;
    std::vector<DLGraphic*> frames;
};

GraphicsByKind graphicsByKind(const DLGroup* root)
{
    GraphicsByKind split;
    forEachGraphicInTreeOrder(root, [&split](const DLGraphicPtr& graphic, DLGraphicKind kind) {
        switch (kind) {
        case DLGraphicKind::Shape: split.shapes.push_back(graphic.get()); break;
        case DLGraphicKind::Group: split.groups.push_back(graphic.get()); break;
        case DLGraphicKind::Frame: split.frames.push_back(graphic.get()); break;
        }
    });
    return split;
}

} // namespace

DLCanvas::LibraryItemSet DLCanvas::usedLibraryItems() const
{
    LibraryItemSet items;
    // One walk of the tree, split by kind: the shapes' items, the groups',
    // then the frames'.
    const GraphicsByKind split = graphicsByKind(m_rootGroup.get());
    for (const auto* list : {&split.shapes, &split.groups, &split.frames})
        for (DLGraphic* graphic : *list)
            for (const auto& item : graphic->cachedUsedLibraryItems())
                items.insert(item);
    for (const auto& exporter : m_exporters)
        for (const auto& item : exporter->usedLibraryItems())
            items.insert(item);
    return items;
}

DLCanvas::LibraryItemSet DLCanvas::allTransitivelyUsedLibraryItems() const
{
    return withTransitivelyUsedLibraryItems(usedLibraryItems());
}

DLCanvas::LibraryItemSet DLCanvas::withTransitivelyUsedLibraryItems(const LibraryItemSet& used)
{
    LibraryItemSet items;
    for (const auto& item : used) {
        items.insert(item);
        forEachTransitivelyUsedItem(*item, [&items](const std::shared_ptr<DLLibraryItem>& inner) { items.insert(inner); });
    }
    return items;
}

DLCanvas::GraphicList DLCanvas::allShapesOrFramesUsingSomeOfLibraryItems(const LibraryItemSet& items) const
{
    // One walk of the tree reading each graphic's kept set in place: shapes
    // first, then frames, each in tree order.
    GraphicList result;
    if (items.empty())
        return result;
    std::vector<const DLGraphicPtr*> frames;
    forEachGraphicInTreeOrder(m_rootGroup.get(), [&](const DLGraphicPtr& graphic, DLGraphicKind kind) {
        if (kind == DLGraphicKind::Frame)
            frames.push_back(&graphic);
        else if (kind == DLGraphicKind::Shape && usesSomeOfLibraryItems(*graphic, items))
            result.push_back(graphic);
    });
    for (const DLGraphicPtr* frame : frames)
        if (usesSomeOfLibraryItems(**frame, items))
            result.push_back(*frame);
    return result;
}

DLCanvas::GraphicList DLCanvas::allGroupsUsingSomeOfLibraryItems(const LibraryItemSet& items) const
{
    GraphicList result;
    if (items.empty())
        return result;
    forEachGraphicInTreeOrder(m_rootGroup.get(), [&](const DLGraphicPtr& graphic, DLGraphicKind kind) {
        if (kind != DLGraphicKind::Group)
            return;
        auto& group = static_cast<DLGroup&>(*graphic);
        for (const auto& item : items)
            if (group.usesLibraryItemNonRecursive(item)) {
                result.push_back(graphic);
                break;
            }
    });
    return result;
}

DLCountedObjectSet<DLLibraryItem> DLCanvas::countedSetOfUsedLibraryItems() const
{
    // One walk of the tree, split by kind; counted shapes, frames, groups
    // (the order of first insertion).
    const GraphicsByKind split = graphicsByKind(m_rootGroup.get());
    DLCountedObjectSet<DLLibraryItem> counts;
    for (const auto* list : {&split.shapes, &split.frames, &split.groups})
        for (DLGraphic* graphic : *list)
            for (const auto& item : graphic->cachedUsedLibraryItems())
                counts.add(item);
    return counts;
}

DLCanvas::LibraryItemSet DLCanvas::allLibraryItemsOfClass(const QString& className, const GraphicList& graphics)
{
    // Depth first from the graphics' items taken last to first, as one stack
    // of all of them would pop them: each item's walk ends before the item
    // in front of it starts. Started item by item, the graphics' sets are
    // read in place instead of copied onto the stack (this runs for every
    // canvas a generator draws). Visited items are kept by address: the
    // graphics and the stack keep them alive for the walk.
    //
    // After each start the items of the class reached from the visited items
    // are in the result, so what a start adds is what a walk from it alone
    // would find, less what is in the result already, and an item that
    // reaches no item of the class adds nothing: a start of another class
    // whose kept closure in its library holds none is not walked (most items
    // of most canvases; the closures are the library's, made once for every
    // canvas, where the walk asks each item for a new set of the items it
    // uses).
    LibraryItemSet result;
    QSet<const DLLibraryItem*> visited;
    std::vector<std::shared_ptr<DLLibraryItem>> work;
    const auto reachesNoItemOfClass = [&className](const DLLibraryItem& start) {
        if (start.className() == className)
            return false;
        const auto library = start.library();
        if (!library)
            return false;
        const auto& closure = library->transitivelyUsedItemsOfItem(start);
        return std::none_of(closure.begin(), closure.end(), [&className](const std::shared_ptr<DLLibraryItem>& item) {
            return item && item->className() == className;
        });
    };
    const auto walkFrom = [&](const std::shared_ptr<DLLibraryItem>& start) {
        if (!start || visited.contains(start.get()))
            return;
        if (reachesNoItemOfClass(*start)) {
            // Neither it nor anything it uses adds to the result, wherever
            // it is met again.
            visited.insert(start.get());
            return;
        }
        work.push_back(start);
        while (!work.empty()) {
            auto item = std::move(work.back());
            work.pop_back();
            if (!item || visited.contains(item.get()))
                continue;
            visited.insert(item.get());
            if (item->className() == className)
                result.insert(item);
            for (const auto& used : item->usedLibraryItems())
                if (used && !visited.contains(used.get()))
                    work.push_back(used);
        }
    };
    for (auto graphic = graphics.rbegin(); graphic != graphics.rend(); ++graphic) {
        const auto& used = (*graphic)->cachedUsedLibraryItems();
        for (auto item = std::make_reverse_iterator(used.end()); item != std::make_reverse_iterator(used.begin()); ++item)
            walkFrom(*item);
    }
    return result;
}

DLCanvas::LibraryItemSet DLCanvas::allVariablesTransitivelyUsedByGraphics(const GraphicList& graphics)
{
    return allLibraryItemsOfClass(DLVariable::staticClassInfo().name(), graphics);
}

std::vector<platform::ObjectPtr> DLCanvas::parametersForGraphics(const GraphicList& graphics,
                                                                 bool framesShouldBeLast) const
{
    if (isControlStateCanvas())
        return {};
    return parametersForGraphics(framesShouldBeLast, usedLibraryItems(),
                                 allVariablesTransitivelyUsedByGraphics(graphics));
}

std::vector<platform::ObjectPtr> DLCanvas::parametersForGraphics(bool framesShouldBeLast,
                                                                 const LibraryItemSet& usedItems,
                                                                 const LibraryItemSet& variablesUsed) const
{
    if (isControlStateCanvas())
        return {};

    // The frames in the order of allFrames(), from one walk of the tree
    // that copies no list of graphics.
    std::vector<platform::ObjectPtr> frames;
    forEachGraphicInTreeOrder(m_rootGroup.get(), [&](const DLGraphicPtr& graphic, DLGraphicKind kind) {
        if (kind != DLGraphicKind::Frame)
            return;
        auto group = graphic->group();
        if (graphic->hasFrame() || group != m_rootGroup || graphic->usesVariable() || !group ||
            group->hasTransitiveFrame())
            return;
        frames.push_back(graphic);
    });

    // A parameter stops the walk: what it is computed from stays outside the method.
    // Every canvas of a style class comes here: the items are told apart by
    // address (one object, one key), in the order first met, without the
    // hashing by key of an object set.
    QSet<const DLLibraryItem*> used;
    std::vector<std::shared_ptr<DLLibraryItem>> usedInOrder;
    used.reserve(usedItems.size() * 2);
    usedInOrder.reserve(size_t(usedItems.size()) * 2);
    const auto take = [&](const std::shared_ptr<DLLibraryItem>& item) {
        if (!item || used.contains(item.get()))
            return;
        used.insert(item.get());
        usedInOrder.push_back(item);
    };
    for (const auto& item : usedItems) {
        take(item);
        if (item->usage() != DLLibraryItem::UsageParameter)
            forEachTransitivelyUsedItem(*item, take);
    }
    QSet<QString> identifiers;
    identifiers.reserve(qsizetype(usedInOrder.size()));
    for (const auto& item : usedInOrder) {
        DL_SOFT_ASSERT(!identifiers.contains(item->identifier()),
                       QStringLiteral("Duplicate identifier among drawing-method items: %1").arg(item->identifier()));
        identifiers.insert(item->identifier());
    }

    // The parameters stand in library order; the library is walked only
    // when some used item is one (most canvases have none).
    const auto isParameter = [](const std::shared_ptr<DLLibraryItem>& item) {
        return item && item->usage() == DLLibraryItem::UsageParameter;
    };
    const bool someItemIsParameter = std::any_of(usedInOrder.begin(), usedInOrder.end(), isParameter);
    const bool someVariableIsParameter = std::any_of(variablesUsed.begin(), variablesUsed.end(), isParameter);
    std::vector<platform::ObjectPtr> items;
    auto addParameters = [&](const auto& list) {
        for (const auto& item : list)
            if (item && used.contains(item.get()) && item->usage() == DLLibraryItem::UsageParameter)
                items.push_back(item);
    };
    std::vector<platform::ObjectPtr> variables;
    if (auto doc = document(); doc && (someItemIsParameter || someVariableIsParameter)) {
        const auto& library = *doc->library();
        if (someItemIsParameter) {
            addParameters(library.colors());
            addParameters(library.gradients());
            addParameters(library.shadows());
            addParameters(library.images());
        }
        if (someVariableIsParameter)
            for (const auto& variable : library.variables())
                if (variable && variablesUsed.contains(variable.get()) &&
                    variable->usage() == DLLibraryItem::UsageParameter)
                    variables.push_back(variable);
    }

    std::vector<platform::ObjectPtr> parameters;
    auto append = [&parameters](const std::vector<platform::ObjectPtr>& part) {
        parameters.insert(parameters.end(), part.begin(), part.end());
    };
    if (!framesShouldBeLast)
        append(frames);
    append(items);
    append(variables);
    if (framesShouldBeLast)
        append(frames);
    return parameters;
}

void DLCanvas::willReplaceItem(const std::shared_ptr<DLLibraryItem>& item,
                               const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (m_rootGroup)
        m_rootGroup->replaceLibraryItem(item, replacement);
    auto oldVariable = std::dynamic_pointer_cast<DLVariable>(item);
    auto newVariable = std::dynamic_pointer_cast<DLVariable>(replacement);
    if (!oldVariable || (replacement && !newVariable))
        return;
    const ExporterSet exporters = m_exporters;
    for (const auto& exporter : exporters) {
        const auto* animating = dynamic_cast<const DLVariableAnimatingExporter*>(exporter.get());
        if (!animating || animating->animatedVariable() != oldVariable)
            continue;
        auto changed = animating->exporterByChangingAnimatedVariable(newVariable);
        ExporterSet next = m_exporters;
        next.remove(exporter.get());
        next.insert(changed);
        setExporters(next);
    }
}

void DLCanvas::libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    if (m_rootGroup)
        m_rootGroup->libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    if (auto doc = document()) {
        for (const auto& parameter : parametersForGraphics(allGraphics(), false)) {
            auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter);
            if (item && item->identifier() == oldIdentifier) {
                doc->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
                break;
            }
        }
    }
    invalidateSymbolCache();
}

void DLCanvas::importToDesk(const std::shared_ptr<DLDesk>& desk, const std::shared_ptr<DLLibrary>& library,
                            const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    DL_PRECONDITION(desk);
    auto target = desk->document();
    // Renamed while the old desk is still in place, so its undo and notices
    // go to the document the canvas comes from (nowhere for a decoded one).
    if (target)
        setName(target->firstAvailableNameForProposedName(m_name, defaultName(), nullptr));
    setDesk(desk);
    auto canvas = self();
    if (target) {
        std::vector<platform::ObjectPtr> current;
        for (const auto& graphic : allGraphics())
            current.push_back(graphic);
        target->beginMultipleNamesAdditionToNamespace(this, current);
    }
    {
        platform::ScopeGuard endNames([&target] {
            if (target)
                target->endMultipleNamesAddition();
        });
        if (m_rootGroup) {
            // The root group stays; its content joins the canvas again, each
            // graphic with a free name and the target library's items.
            auto root = m_rootGroup;
            if (library && root->shadow())
                root->setShadow(root->shadow()->importedToLibrary(*library));
            const GraphicList children = root->shapesAndGroupsAndFrames();
            const auto clip = root->clip();
            root->setShapesAndGroups({});
            root->setFrames({});
            for (const auto& child : children)
                child->importToCanvas(canvas, library, root, libraryItemNameChanges);
            if (clip)
                root->setClip(clip);
        }
        const ExporterSet exporters = m_exporters;
        for (const auto& exporter : exporters)
            exporter->importToCanvas(canvas, library, libraryItemNameChanges);
    }
    desk->addCanvas(canvas);
}
