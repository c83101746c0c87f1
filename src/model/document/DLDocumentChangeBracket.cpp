// The change bracket of a document, its recorders and the outermost end.

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace {

// Rounds of follow-up notifications for changes that observers make while a
// change notification is delivered; beyond this, observers keep changing the
// document in reaction to their own changes.
constexpr int kMaxFollowUpRounds = 16;

} // namespace

// Calls nest: the first opens a fresh record and the rest only raise the depth. Each call needs
// one endChanges, which DLChangeBracket below guarantees by scope.
void DLDocument::beginChanges()
{
    // While a notification is being delivered the depth is still 1, so a bracket opened by an
    // observer takes it to 2 and leaves m_changes in place.
    if (m_changeDepth == 0)
        m_changes = DLDocumentChanges::documentChanges();
    ++m_changeDepth;
}

void DLDocument::endChanges()
{
    // An unmatched end must not take the depth below zero, or the next beginChanges would not see
    // zero and would open no record.
    if (m_changeDepth == 0) {
        platform::softAssertionFailed(QStringLiteral("[DLDocument endChanges] called too many times."));
        return;
    }
    // Inner ends announce nothing. After three begins the depth is 3; two ends bring it to 1, and
    // the third falls through to the delivery below.
    if (m_changeDepth > 1) {
        --m_changeDepth;
        return;
    }
    // The outermost end. The depth stays 1 and the record current until the
    // notification has been delivered, so brackets opened below nest into it.
    platform::ScopeGuard idle([this] {
        // This runs on every way out, including an exception from an observer. Otherwise the depth
        // would stay at 1 and later brackets would count as nested and never be announced.
        m_changeDepth = 0;
        m_changes.reset();
        m_followUpChanges.reset();
        m_followUpRecorded = false;
        m_delivering = false;
    });
    // This is the same object as m_changes, so what canvases record while finishOutermostChange
    // runs lands in the record that is about to be announced.
    DLDocumentChangesPtr record = m_changes;
    for (int round = 0;; ++round) {
        finishOutermostChange(record);
        if (!m_followUpRecorded)
            break;
        // round starts at 0, so with a limit of 16 the sixteenth delivery has round 15 and ends
        // the loop. Changes recorded during that last delivery are not announced.
        if (round + 1 >= kMaxFollowUpRounds) {
            platform::softAssertionFailed(
                QStringLiteral("[DLDocument endChanges] observers keep changing the document while it is announced."));
            break;
        }
        // What observers changed during delivery is announced on its own.
        record = m_followUpChanges;
        // The follow-up record becomes the current one, so reactions of canvases in the next round
        // add to it and not to the record already announced.
        m_changes = record;
        m_followUpChanges.reset();
        m_followUpRecorded = false;
    }
}

// The callable can run twice, once for each record, so it must not move from or use up what it
// captures. Outside a bracket there is no record and the change is dropped.
template <class F>
void DLDocument::record(F&& change)
{
    if (m_changes)
        change(*m_changes);
    // A change made during delivery goes into both records: observers not yet called can see it in
    // the current one, and the follow-up round announces it to those already called.
    if (m_delivering && m_followUpChanges) {
        change(*m_followUpChanges);
        // The flag is raised even if the callable wrote nothing, so an empty change still causes
        // another round.
        m_followUpRecorded = true;
    }
}

// The order of the stages matters: library news may change canvases, changed canvases feed the
// symbol stage, and both can add to the content set that the anchor pass reads. Observers come
// last, after the renderers are updated.
void DLDocument::finishOutermostChange(const DLDocumentChangesPtr& changes)
{
    DLDocumentChanges& r = *changes;
    // The stages below loop over this copy, which also keeps the canvases alive should a reaction
    // remove one from the document.
    const std::vector<std::shared_ptr<DLCanvas>> canvases = allCanvases();

    // Library changes reach every canvas; each send passes the set as it is
    // at that moment, since a canvas's reaction may add to it.
    if (!r.libraryItemsWithChangedValue().isEmpty())
        for (const auto& canvas : canvases)
            canvas->libraryDidChangeValuesOfItems(DLObjectSet<DLLibraryItem>(r.libraryItemsWithChangedValue()));
    if (!r.libraryItemsWithChangedUsage().isEmpty())
        for (const auto& canvas : canvases)
            canvas->libraryDidChangeUsageOfItems(DLObjectSet<DLLibraryItem>(r.libraryItemsWithChangedUsage()));
    if (!r.variablesWithChangedKind().isEmpty())
        for (const auto& canvas : canvases)
            canvas->libraryDidChangeKindOfVariables(DLObjectSet<DLLibraryItem>(r.variablesWithChangedKind()));
    if (!r.libraryClassesWithChangedStructure().isEmpty())
        for (const auto& canvas : canvases)
            canvas->libraryDidChangeStructureOfClasses(QStringList(r.libraryClassesWithChangedStructure().names()));

    // Symbols: providers first, then the canvases that draw them.
    DLObjectSet<DLCanvas> changedProviders = r.canvasesWithChangedContent();
    // The union is built on a copy, so canvases that changed only their variable usage or another
    // attribute do not slip into the record's content set.
    changedProviders.unite(r.canvasesWithChangedVariableUsage());
    changedProviders.unite(r.canvasesWithChangedOtherSymbolProviderAttribute());
    if (!changedProviders.isEmpty()) {
        const qsizetype n = qsizetype(canvases.size());
        // Maps a canvas key to its position in canvases, so the ordering below can work on plain
        // indices.
        QHash<platform::ObjectKey, qsizetype> indexOf;
        for (qsizetype i = 0; i < n; ++i)
            indexOf.insert(canvases[size_t(i)]->key(), i);
        // pending[i] counts the providers canvas i still waits for, and dependents[p] lists the
        // canvases that wait for p. A provider listed twice raises the count twice and is also
        // released twice, so the two stay balanced.
        std::vector<qsizetype> pending(static_cast<size_t>(n), 0);
        std::vector<std::vector<qsizetype>> dependents(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i) {
            for (const auto& provider : canvases[size_t(i)]->usedSymbolProviders()) {
                // Only canvases of this document can be ordered; a canvas never waits for itself.
                auto it = indexOf.find(provider->key());
                if (it == indexOf.end() || it.value() == i)
                    continue;
                ++pending[size_t(i)];
                dependents[size_t(it.value())].push_back(i);
            }
        }
        std::vector<std::shared_ptr<DLCanvas>> order;
        order.reserve(size_t(n));
        std::vector<qsizetype> ready;
        for (qsizetype i = 0; i < n; ++i)
            if (pending[size_t(i)] == 0)
                ready.push_back(i);
        // Takes the canvases in layers, each free of unplaced providers. If canvas 0 uses 1 and 1
        // uses 2, pending starts as 1, 1, 0; the layers are 2, then 1, then 0, so each provider is
        // told before its users.
        while (!ready.empty()) {
            std::vector<qsizetype> next;
            for (qsizetype i : ready) {
                order.push_back(canvases[size_t(i)]);
                for (qsizetype d : dependents[size_t(i)])
                    if (--pending[size_t(d)] == 0)
                        next.push_back(d);
            }
            // Within a layer the canvases keep their document order, whichever provider happened
            // to release them first.
            std::sort(next.begin(), next.end());
            ready = std::move(next);
        }
        // Canvases in a cycle, and those that depend on them, never reach a count of zero and are
        // absent from order. Falling back to document order still tells every canvas, though
        // without providers first.
        if (qsizetype(order.size()) != n) {
            platform::logLine(QStringLiteral("DLDocument: circular dependency among canvases used as symbols"));
            order = canvases;
        }
        // Every canvas gets the full set, whether or not it uses one of the providers. The set was
        // fixed before this loop, so content changes recorded by a reaction do not extend it.
        for (const auto& canvas : order)
            canvas->symbolProvidersDidChange(changedProviders);
    }

    // Read again here, because the library and symbol stages may have marked more canvases as
    // changed. The copy also keeps both loops steady if a canvas records something meanwhile.
    const DLObjectSet<DLCanvas> changedContent = r.canvasesWithChangedContent();
    for (const auto& canvas : changedContent)
        canvas->updateDirtyAnchors();
    // A second pass, so that the anchors of all changed canvases are updated before the first
    // canvas is told that the changes are finished.
    for (const auto& canvas : changedContent)
        canvas->documentFinishedAllModelChanges();

    // Desks removed during the bracket do not appear.
    QSet<platform::ObjectKey> liveDesks;
    for (const auto& desk : m_desks)
        liveDesks.insert(desk->objectKey());
    auto isLive = [&](const std::shared_ptr<DLDesk>& desk) { return liveDesks.contains(desk->objectKey()); };
    // The filters edit the record itself, so observers receive the reduced sets. A bracket that
    // renamed a desk and then removed it reports no name change for it.
    r.mutableDesksWithChangedName().filter(isLive);
    r.mutableDesksWithChangedSelectedCanvas().filter(isLive);
    r.mutableDesksWithChangedStructure().filter(isLive);

    // Observers should find the renderers up to date. The canvas list is fetched again for this,
    // not taken from the copy made at the start.
    updateRenderer();
    for (const auto& canvas : allCanvases())
        canvas->updateRenderer();

    platform::ValueDictionary userInfo;
    userInfo.insert(QStringLiteral("changes"), platform::Value(changes));
    // The follow-up record must exist before m_delivering is set, since record() needs both.
    // Changes made before this point belong to the current record alone.
    m_followUpChanges = DLDocumentChanges::documentChanges();
    m_followUpRecorded = false;
    m_delivering = true;
    {
        // Clears only the delivery state, also when an observer throws. m_followUpRecorded has to
        // survive, because endChanges reads it to decide on another round.
        platform::ScopeGuard delivered([this] { m_delivering = false; });
        // shared_from_this() requires the document to be owned by a shared_ptr, so an outermost
        // bracket cannot be closed from its constructor.
        NRVNotificationCenter::postNotificationName(QStringLiteral("DLDocumentDidChangeNotification"), shared_from_this(),
                                                    userInfo);
    }
}

// ---- recorders ---------------------------------------------------------------------

void DLDocument::canvasWillChangeSelectionTo(const std::shared_ptr<DLCanvas>&, const DLObjectSet<DLGraphic>&)
{
    beginChanges();
}

void DLDocument::canvasDidChangeSelectionTo(const std::shared_ptr<DLCanvas>& canvas,
                                            const DLObjectSet<DLGraphic>& selection)
{
    // The selection is replaced, not merged: if a bracket selects one graphic and then another,
    // only the final selection is reported.
    record([&](DLDocumentChanges& c) { c.mutableChangedSelectionInCanvases().setGraphics(canvas->key(), selection); });
    endChanges();
}

// Field is pasted into the name of a mutable accessor of DLDocumentChanges, so it has to match a
// field there. A canvas that changes several times in one bracket is held once.
#define DL_CANVAS_SET_RECORDER(Will, Did, Field)                                      \
    void DLDocument::Will(const std::shared_ptr<DLCanvas>&) { beginChanges(); }       \
    void DLDocument::Did(const std::shared_ptr<DLCanvas>& canvas)                     \
    {                                                                                 \
        record([&](DLDocumentChanges& c) { c.mutable##Field().insert(canvas); });     \
        endChanges();                                                                 \
    }

// These pairs only take notes. Even canvasDidInvalidateSymbolCache leaves the cache alone, while
// canvasDidChange and canvasDidChangeVariableUsage below call invalidateSymbolCache themselves.
DL_CANVAS_SET_RECORDER(canvasWillChangeEntireContent, canvasDidChangeEntireContent, CanvasesWithChangedEntireContent)
DL_CANVAS_SET_RECORDER(canvasWillChangeBackgroundImage, canvasDidChangeBackgroundImage,
                       CanvasesWithChangedBackgroundImage)
DL_CANVAS_SET_RECORDER(canvasWillChangeInterface, canvasDidChangeInterface, CanvasesWithChangedInterfaces)
DL_CANVAS_SET_RECORDER(canvasWillChangeStructure, canvasDidChangeStructure, CanvasesWithChangedStructure)
DL_CANVAS_SET_RECORDER(canvasWillChangeUsage, canvasDidChangeUsage, CanvasesWithChangedUsage)
DL_CANVAS_SET_RECORDER(canvasWillChangeDisplaySize, canvasDidChangeDisplaySize, CanvasesWithChangedDisplaySize)
DL_CANVAS_SET_RECORDER(canvasWillChangeSize, canvasDidChangeSize, CanvasesWithChangedSize)
DL_CANVAS_SET_RECORDER(canvasWillChangeOtherSymbolProviderAttribute, canvasDidChangeOtherSymbolProviderAttribute,
                       CanvasesWithChangedOtherSymbolProviderAttribute)
DL_CANVAS_SET_RECORDER(canvasWillInvalidateSymbolCache, canvasDidInvalidateSymbolCache,
                       CanvasesWithInvalidatedSymbolCache)

#undef DL_CANVAS_SET_RECORDER

void DLDocument::canvasWillChangeAvailabilityAsSymbol(const std::shared_ptr<DLCanvas>&)
{
    beginChanges();
}

void DLDocument::canvasDidChangeAvailabilityAsSymbol(const std::shared_ptr<DLCanvas>&)
{
    // The cache goes before endChanges, because the outermost end runs canvases and observers that
    // could otherwise be served the old providers.
    m_symbolProviderCache.reset();
    // No field describes this change, but the empty call still requests a follow-up round if it
    // happens during delivery.
    record([](DLDocumentChanges&) {});
    endChanges();
}

void DLDocument::canvasWillChangeName(const std::shared_ptr<DLCanvas>&)
{
    beginChanges();
}

void DLDocument::canvasDidChangeName(const std::shared_ptr<DLCanvas>& canvas)
{
    m_symbolProviderCache.reset();
    record([&](DLDocumentChanges& c) { c.mutableCanvasesWithChangedName().insert(canvas); });
    endChanges();
}

void DLDocument::canvasWillChangeVariableUsage(const std::shared_ptr<DLCanvas>&)
{
    beginChanges();
    // The library is told inside the open bracket, and its Did call comes before endChanges, so
    // whatever it reports back joins the same record.
    m_library->externalObjectWillChangeLibraryItemUsage();
}

void DLDocument::canvasDidChangeVariableUsage(const std::shared_ptr<DLCanvas>& canvas)
{
    canvas->invalidateSymbolCache();
    record([&](DLDocumentChanges& c) { c.mutableCanvasesWithChangedVariableUsage().insert(canvas); });
    m_library->externalObjectDidChangeLibraryItemUsage();
    endChanges();
}

void DLDocument::canvasWillChangeNameOfGraphic(const std::shared_ptr<DLCanvas>&, const std::shared_ptr<DLGraphic>&)
{
    beginChanges();
}

void DLDocument::canvasDidChangeNameOfGraphic(const std::shared_ptr<DLCanvas>& canvas,
                                              const std::shared_ptr<DLGraphic>& graphic)
{
    // Graphics accumulate under the canvas key, unlike the selection, so every graphic renamed in
    // the bracket is kept.
    record([&](DLDocumentChanges& c) { c.mutableGraphicsWithChangedNameInCanvases().addGraphic(canvas->key(), graphic); });
    endChanges();
}

void DLDocument::canvasWillChangeGraphic(const std::shared_ptr<DLCanvas>&, const std::shared_ptr<DLGraphic>&)
{
    beginChanges();
}

void DLDocument::canvasDidChangeGraphic(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLGraphic>& graphic)
{
    record([&](DLDocumentChanges& c) {
        c.mutableGraphicsWithChangedAppearanceInCanvases().addGraphic(canvas->key(), graphic);
    });
    endChanges();
}

void DLDocument::canvasWillChange(const std::shared_ptr<DLCanvas>&)
{
    beginChanges();
}

void DLDocument::canvasDidChange(const std::shared_ptr<DLCanvas>& canvas)
{
    record([&](DLDocumentChanges& c) { c.mutableCanvasesWithChangedContent().insert(canvas); });
    // This must happen while the bracket is still open; after an outermost endChanges, dependent
    // canvases would already have reacted with the old symbol cache in place.
    canvas->invalidateSymbolCache();
    endChanges();
}

void DLDocument::deskWillChangeSelectedCanvas(const std::shared_ptr<DLDesk>&)
{
    beginChanges();
}

void DLDocument::deskDidChangeSelectedCanvas(const std::shared_ptr<DLDesk>& desk)
{
    record([&](DLDocumentChanges& c) { c.mutableDesksWithChangedSelectedCanvas().insert(desk); });
    endChanges();
}

void DLDocument::deskWillChangeStructure(const std::shared_ptr<DLDesk>&)
{
    beginChanges();
    m_library->externalObjectWillChangeLibraryItemUsage();
}

void DLDocument::deskDidChangeStructure(const std::shared_ptr<DLDesk>& desk)
{
    m_symbolProviderCache.reset();
    record([&](DLDocumentChanges& c) { c.mutableDesksWithChangedStructure().insert(desk); });
    // The library closes its usage change first and the document second, the reverse of the order
    // in deskWillChangeStructure.
    m_library->externalObjectDidChangeLibraryItemUsage();
    endChanges();
}

void DLDocument::deskWillChangeName(const std::shared_ptr<DLDesk>&)
{
    beginChanges();
}

void DLDocument::deskDidChangeName(const std::shared_ptr<DLDesk>& desk)
{
    record([&](DLDocumentChanges& c) { c.mutableDesksWithChangedName().insert(desk); });
    endChanges();
}

void DLDocument::desksWillChange()
{
    beginChanges();
}

void DLDocument::desksDidChange()
{
    m_symbolProviderCache.reset();
    record([](DLDocumentChanges& c) { c.setDesksStructureDidChange(true); });
    endChanges();
}

// Flags are only ever raised here and fall back with the next fresh record, so a change that is
// undone within the same bracket is still announced.
#define DL_FLAG_RECORDER(Will, Did, Setter)                                 \
    void DLDocument::Will() { beginChanges(); }                             \
    void DLDocument::Did()                                                  \
    {                                                                       \
        record([](DLDocumentChanges& c) { c.Setter(true); });               \
        endChanges();                                                       \
    }

DL_FLAG_RECORDER(selectedDeskWillChange, selectedDeskDidChange, setSelectedDeskDidChange)
DL_FLAG_RECORDER(metadataWillChange, metadataDidChange, setMetadataDidChange)
DL_FLAG_RECORDER(codeGenerationAttributeWillChange, codeGenerationAttributeDidChange,
                 setCodeGenerationAttributeDidChange)
DL_FLAG_RECORDER(looksmithModeWillChange, looksmithModeDidChange, setLooksmithModeDidChange)
DL_FLAG_RECORDER(beginInspectorRefresh, endInspectorRefresh, setInspectorDidChange)

#undef DL_FLAG_RECORDER

void DLDocument::symbolProviderDidChangeOldID(const std::shared_ptr<const DLSymbolProviderID>& oldID, const std::shared_ptr<const DLSymbolProviderID>& newID)
{
    // Canvases are told at once, not at the outermost end, and nothing is recorded here.
    for (const auto& canvas : allCanvases())
        canvas->didChangeSymbolProviderOldID(oldID, newID);
}

// ---- library observer ------------------------------------------------------------------

void DLDocument::libraryBeginChanges(DLLibrary&)
{
    // A batch of library edits becomes one document bracket, so the item changes reported inside
    // it are announced together.
    beginChanges();
}

void DLDocument::libraryEndChanges(DLLibrary&)
{
    endChanges();
}

void DLDocument::libraryWillChangeStructureOfClass(DLLibrary&, const QString&)
{
    beginChanges();
}

void DLDocument::libraryDidChangeStructureOfClass(DLLibrary&, const QString& itemClass)
{
    // Classes are recorded by name, and a name already present is not added again.
    record([&](DLDocumentChanges& c) { c.mutableLibraryClassesWithChangedStructure().insert(itemClass); });
    endChanges();
}

void DLDocument::libraryWillChangeUsageStructure(DLLibrary&)
{
    beginChanges();
}

void DLDocument::libraryDidChangeUsageStructure(DLLibrary&)
{
    record([](DLDocumentChanges& c) { c.setLibraryChangedUsageStructure(true); });
    endChanges();
}

void DLDocument::libraryWillChangeColorsHierarchy(DLLibrary&)
{
    beginChanges();
}

void DLDocument::libraryDidChangeColorsHierarchy(DLLibrary&)
{
    record([](DLDocumentChanges& c) { c.setLibraryChangedColorsHierarchy(true); });
    endChanges();
}

#define DL_ITEM_RECORDER(Will, Did, Field)                                                       \
    void DLDocument::Will(DLLibrary&, const std::shared_ptr<DLLibraryItem>&) { beginChanges(); } \
    void DLDocument::Did(DLLibrary&, const std::shared_ptr<DLLibraryItem>& item)                 \
    {                                                                                            \
        record([&](DLDocumentChanges& c) { c.mutable##Field().insert(item); });                  \
        endChanges();                                                                            \
    }

DL_ITEM_RECORDER(libraryWillChangeNameOfItem, libraryDidChangeNameOfItem, LibraryItemsWithChangedName)
DL_ITEM_RECORDER(libraryWillChangeValueOfItem, libraryDidChangeValueOfItem, LibraryItemsWithChangedValue)
DL_ITEM_RECORDER(libraryWillChangeUsageOfItem, libraryDidChangeUsageOfItem, LibraryItemsWithChangedUsage)
DL_ITEM_RECORDER(libraryWillChangeKindOfVariable, libraryDidChangeKindOfVariable, VariablesWithChangedKind)

#undef DL_ITEM_RECORDER

void DLDocument::libraryDidChangeItemOldIdentifier(DLLibrary&, const QString& oldIdentifier,
                                                   const QString& newIdentifier)
{
    // Passed on immediately and without a bracket, as is libraryWillReplaceItem below, so canvases
    // can adapt their references before the library continues.
    for (const auto& canvas : allCanvases())
        canvas->libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
}

void DLDocument::libraryWillReplaceItem(DLLibrary&, const std::shared_ptr<DLLibraryItem>& item,
                                        const std::shared_ptr<DLLibraryItem>& replacement)
{
    for (const auto& canvas : allCanvases())
        canvas->willReplaceItem(item, replacement);
}

platform::UndoManager* DLDocument::libraryUndoManager(DLLibrary&)
{
    // The pointer is borrowed: the document keeps ownership, and the caller must not delete it.
    return m_undoManager.get();
}

DLCountedLibraryItems DLDocument::libraryCountedSetOfUsedLibraryItems(DLLibrary&)
{
    // Collected from all canvases on each call, with nothing cached between calls.
    DLCountedLibraryItems counted;
    for (const auto& canvas : allCanvases())
        counted.unite(canvas->countedSetOfUsedLibraryItems());
    return counted;
}

// ---- scope guard -----------------------------------------------------------------------

DLChangeBracket::DLChangeBracket(DLDocument& document) : m_document(&document), m_uncaught(std::uncaught_exceptions())
{
    // The bracket holds a plain pointer, so the document has to outlive it.
    m_document->beginChanges();
}

DLChangeBracket::DLChangeBracket(const std::shared_ptr<DLDocument>& document)
    : m_document(document.get()), m_uncaught(std::uncaught_exceptions())
{
    // A null document gives a bracket that does nothing at either end. A valid one is not kept
    // alive by it.
    if (m_document)
        m_document->beginChanges();
}

// Destructors are noexcept by default, and an observer's exception leaving this one would then
// terminate the program.
DLChangeBracket::~DLChangeBracket() noexcept(false)
{
    if (!m_document)
        return;
    // Comparing with the count at construction tells an exception in this scope from an older one.
    // A bracket made during cleanup starts at 1 and ends at 1, so it closes normally; one that
    // starts at 0 and ends at 1 is being unwound.
    if (std::uncaught_exceptions() > m_uncaught) {
        // Unwinding: close the bracket (announcing what did change), but an
        // observer's exception must not end the program.
        try {
            m_document->endChanges();
        } catch (...) {
            platform::logLine(QStringLiteral("DLDocument: an observer failed while a change was unwound"));
        }
        return;
    }
    m_document->endChanges();
}
