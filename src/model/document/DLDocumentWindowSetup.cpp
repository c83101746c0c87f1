// Window set-up, the replay of the whole state, the document's own change
// consumer and the code update. Everything a view should do goes through
// DLDocumentWindowSupport, so this runs the same with and without a window.

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentServices.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLGraphic.h"
#include "platform/Assert.h"

namespace {

const QString kDocumentDidChange = QStringLiteral("DLDocumentDidChangeNotification");

// The library's item classes, in the order the replay announces them.
const QStringList& libraryItemClasses()
{
    // The replay opens the classes in this order and closes them in reverse, so the list decides
    // the nesting of the library's changes.
    static const QStringList classes = {QStringLiteral("DLColor"), QStringLiteral("DLGradient"),
                                        QStringLiteral("DLShadow"), QStringLiteral("DLImage"),
                                        QStringLiteral("DLVariable")};
    return classes;
}

template <class Set, class Pred>
bool any(const Set& set, Pred pred)
{
    for (const auto& member : set)
        if (pred(member))
            return true;
    return false;
}

} // namespace

const QStringList& DLDocument::selectionPredicateKeys()
{
    static const QStringList keys = {
        QStringLiteral("canGroupSelection"),           QStringLiteral("canUngroupSelection"),
        QStringLiteral("canPerformBooleanOperationOnSelection"), QStringLiteral("canAlignSelection"),
        QStringLiteral("canInsetOrExpandSelection"),   QStringLiteral("canConvertSelectionToSymbol"),
        QStringLiteral("canSendToBackSelection"),      QStringLiteral("canBringToFrontSelection"),
        QStringLiteral("canFlipSelection"),            QStringLiteral("canAddSymbol"),
    };
    return keys;
}

// ---- set-up and replay ---------------------------------------------------------------------

void DLDocument::finishLoading()
{
    windowControllerDidLoadNib();
}

void DLDocument::windowControllerDidLoadNib()
{
    // A second call does nothing, so the observer, the replay and the closing of the initial
    // bracket happen once per document.
    if (m_hasLoadedNib)
        return;
    // The undo manager's notifications were subscribed to when the document
    // was made, so documents that never get a window undo the same way.
    if (!m_changeObserver) {
        // Subscribed before the initial bracket is closed below; otherwise the document's own
        // consumer would miss that first combined change.
        m_changeObserver = std::make_unique<NRVObserver>();
        NRVNotificationCenter::addObserver(*m_changeObserver, kDocumentDidChange, shared_from_this(),
                                           [this](const NRVNotification& n) { documentDidChange(n); });
    }
    initializeDocumentInLoadedNib();
    if (m_initialBracketOpen) {
        // Everything read or set since the initialiser, and the replay, reach
        // every observer as one change.
        m_initialBracketOpen = false;
        // The flag is cleared before the call, so code that runs during endChanges() finds the
        // bracket already marked as closed and cannot close it twice.
        endChanges();
    }
    // The document's UUID serves as the name, so each document has a frame of its own;
    // {1b4e28ba-...} becomes 1B4E28BA-... here.
    windowSupport().setWindowFrameAutosaveName(m_uuid.toString(QUuid::WithoutBraces).toUpper());
    m_hasLoadedNib = true;
}

// Announces the whole document as changed, through the same will and did calls that real edits
// use, so views need no separate loading path. It runs at first set-up and again after a revert,
// each time with undo registration off so that the replay leaves nothing to undo.
void DLDocument::initializeDocumentInLoadedNib()
{
    DLDocumentWindowSupport& window = windowSupport();
    updateCodeGenerationStatus();
    m_undoManager->disableUndoRegistration();
    // Turns undo registration back on if anything below leaves early by an exception. The normal
    // path dismisses it and does the same by hand.
    platform::ScopeGuard enableUndo([this] { m_undoManager->enableUndoRegistration(); });

    window.setCanvasViewDesk(m_selectedDesk);
    window.setCanvasViewDisplayMode(m_displayMode);
    m_library->setObserver(this);

    // From here the will calls go from the outside in and the did calls come back in the opposite
    // order, so every pair is closed inside the one that encloses it. A new pair must be added at
    // matching places on both sides.
    codeGenerationAttributeWillChange();
    for (const QString& itemClass : libraryItemClasses())
        libraryWillChangeStructureOfClass(*m_library, itemClass);
    desksWillChange();
    selectedDeskWillChange();
    const auto document = self();
    for (const auto& desk : m_desks) {
        // The link to the document is set before the desk is announced, so whoever handles the
        // announcement can already follow it.
        desk->setDocument(document);
        deskWillChangeStructure(desk);
        deskWillChangeSelectedCanvas(desk);
        for (const auto& canvas : desk->canvases()) {
            // documentDidChange() compares canvas->desk() with the selected desk, so a canvas
            // without this link would not count as being on that desk.
            canvas->setDesk(desk);
            canvasWillChangeStructure(canvas);
            // The selection is announced as changing to what it already is, which reports it
            // without altering it.
            canvasWillChangeSelectionTo(canvas, canvas->selection());
            canvasDidChangeSelectionTo(canvas, canvas->selection());
            canvasDidChangeStructure(canvas);
        }
        deskDidChangeSelectedCanvas(desk);
        deskDidChangeStructure(desk);
    }
    selectedDeskDidChange();
    desksDidChange();
    // Closes the classes from last to first: DLVariable, which was opened last, comes first and
    // DLColor last.
    for (auto it = libraryItemClasses().crbegin(); it != libraryItemClasses().crend(); ++it)
        libraryDidChangeStructureOfClass(*m_library, *it);
    codeGenerationAttributeDidChange();

    window.setObjectsBrowserDesk(m_selectedDesk);
    if (m_isNewDocument)
        window.zoomCanvasViewToFitDesk(m_selectedDesk);
    else
        window.adaptCanvasViewToCanvasResize();
    window.makeCanvasViewFirstResponder();
    // Registration is restored before the toolbar is refreshed, so the toolbar is brought up to
    // date with undo working again. Dismissing the guard first keeps it from being enabled a
    // second time at the end of the function.
    enableUndo.dismiss();
    m_undoManager->enableUndoRegistration();
    window.refreshToolbar();
}

bool DLDocument::revertToContentsOfURL(const QUrl& url, const QString& type, platform::Error* error)
{
    // Spans both the reading and the replay, so observers get one change for the whole revert.
    // When reading fails, the undo actions are kept and no replay takes place.
    DLChangeBracket bracket(*this);
    const bool reverted = readFromURL(url, type, error);
    if (reverted) {
        // What was undoable belonged to the discarded state.
        m_undoManager->removeAllActions();
        initializeDocumentInLoadedNib();
    }
    return reverted;
}

// ---- change consumer -------------------------------------------------------------------------

void DLDocument::documentDidChange(const NRVNotification& notification)
{
    // Without a record all the flags below stay false: no code is updated and no view is
    // refreshed, but the canvas view and the preview are still handed the notification.
    const auto record = notification.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
    DLDocumentWindowSupport& window = windowSupport();

    bool refresh = false, sizeOnDesk = false, displaySizeOnDesk = false, structureOnDesk = false;
    bool toolbar = false, selection = false, deskSelectionChanged = false, deskStructureChanged = false;
    if (record) {
        const DLDocumentChanges& r = *record;
        const DLDesk* selectedDesk = m_selectedDesk.get();
        // False for a null canvas and when no desk is selected, so the flags that use it then stay
        // false.
        auto onSelectedDesk = [selectedDesk](const std::shared_ptr<DLCanvas>& canvas) {
            return selectedDesk && canvas && canvas->desk().get() == selectedDesk;
        };
        deskSelectionChanged = !r.desksWithChangedSelectedCanvas().isEmpty();
        deskStructureChanged = !r.desksWithChangedStructure().isEmpty();
        sizeOnDesk = any(r.canvasesWithChangedSize(), onSelectedDesk);
        displaySizeOnDesk = any(r.canvasesWithChangedDisplaySize(), onSelectedDesk);
        structureOnDesk = any(r.canvasesWithChangedStructure(), onSelectedDesk);
        // Content, size and interface changes count on any desk, a changed name only on the
        // selected one. A canvas resized on another desk therefore causes a refresh, while
        // sizeOnDesk stays false and the canvas view is not adapted.
        refresh = !r.canvasesWithChangedContent().isEmpty() || !r.canvasesWithChangedEntireContent().isEmpty() ||
                  !r.canvasesWithChangedSize().isEmpty() || !r.canvasesWithChangedInterfaces().isEmpty() ||
                  any(r.canvasesWithChangedName(), onSelectedDesk) || sizeOnDesk || displaySizeOnDesk ||
                  deskStructureChanged || deskSelectionChanged;
        toolbar = r.codeGenerationAttributeDidChange() || r.looksmithModeDidChange() || r.selectedDeskDidChange() ||
                  deskSelectionChanged;
        const auto single = singleSelectedCanvas();
        // A changed selection inside a canvas counts only when that canvas is the single selected
        // one; with none or several selected, only the other conditions can set this flag.
        selection = r.looksmithModeDidChange() || r.selectedDeskDidChange() ||
                    (single && r.changedSelectionInCanvases().contains(single->key())) || deskSelectionChanged;
    }

    if (deskSelectionChanged) {
        // The values have already changed by now. The paired calls, nested like brackets, make key
        // observers read them again.
        willChangeValueForKey(QStringLiteral("singleSelectedCanvas"));
        willChangeValueForKey(QStringLiteral("selectedCanvases"));
        didChangeValueForKey(QStringLiteral("selectedCanvases"));
        didChangeValueForKey(QStringLiteral("singleSelectedCanvas"));
    }
    // The three adaptations can combine and run in this order. Adding a canvas to a desk sets
    // deskStructureChanged, so both the first and the last run, even when no size changed.
    if (deskStructureChanged)
        window.adaptCanvasViewToNewCanvases();
    if (displaySizeOnDesk)
        window.adaptCanvasViewToNewDeskDisplaySize();
    if (sizeOnDesk || deskStructureChanged)
        window.adaptCanvasViewToCanvasResize();
    if (selection) {
        // The predicates are announced together, without working out which of them really differ,
        // so a new predicate that depends on the selection must be added to
        // selectionPredicateKeys().
        for (const QString& key : selectionPredicateKeys()) {
            willChangeValueForKey(key);
            didChangeValueForKey(key);
        }
    }
    // Reordering graphics can change whether the selection may move further back or forward even
    // though the selection itself stays the same, so these two are announced apart from the
    // others.
    if (structureOnDesk) {
        willChangeValueForKey(QStringLiteral("canSendToBackSelection"));
        willChangeValueForKey(QStringLiteral("canBringToFrontSelection"));
        didChangeValueForKey(QStringLiteral("canSendToBackSelection"));
        didChangeValueForKey(QStringLiteral("canBringToFrontSelection"));
    }
    // Comes before the views are notified, so the stale mark is already set, or the new code made,
    // when they ask for code or warnings.
    if (record)
        updateCode();
    if (toolbar)
        window.refreshToolbar();
    window.canvasViewDocumentDidChange(notification);
    window.previewDocumentDidChange(notification);
    if (refresh)
        refreshViews();
}

void DLDocument::refreshViews()
{
    DLDocumentWindowSupport& window = windowSupport();
    window.refreshCanvasView();
    window.refreshCanvasPreview();
}

void DLDocument::updateCodeGenerationStatus()
{
    // Code is generated only while the window's code part is open. The setter is called only on a
    // real difference.
    const bool generate = !windowSupport().isCodePartCollapsed();
    if (generate != m_shouldGenerateCode)
        setShouldGenerateCode(generate);
}

std::shared_ptr<DLDocumentRenderer> DLDocument::renderer()
{
    // Made on first use and then shared by later callers. The services must be installed by then,
    // since shared() fails its precondition otherwise.
    if (!m_cachedRenderer)
        m_cachedRenderer = DLDocumentServices::shared().rendererWithDocument(self());
    return m_cachedRenderer;
}

// ---- code update -----------------------------------------------------------------------------

void DLDocument::updateCode()
{
    // Marking is cheap and generating is not, so the work waits until the window shows code or
    // someone asks. Ten changes with the code hidden cost a single generation, at the next code()
    // or warnings().
    m_codeIsStale = true;
    if (windowSupport().showsGeneratedCode())
        regenerateCode();
}

const std::shared_ptr<DLCode>& DLDocument::code()
{
    // Code and warnings come from the same pass, so calling warnings() right after this does not
    // generate again. The result may be null, and the reference is to the member, which the next
    // pass replaces.
    if (m_codeIsStale)
        regenerateCode();
    return m_code;
}

const std::vector<std::shared_ptr<DLCodeWarning>>& DLDocument::warnings()
{
    if (m_codeIsStale)
        regenerateCode();
    return m_warnings;
}

void DLDocument::regenerateCode()
{
    // Cleared first: a generator that reads the code again sees this pass's.
    m_codeIsStale = false;
    DLDocumentWindowSupport& window = windowSupport();
    // A single selected canvas wins; otherwise the window picks the one for the preview. It can
    // still be null, in which case no canvas code is made.
    std::shared_ptr<DLCanvas> shown = singleSelectedCanvas();
    if (!shown)
        shown = window.updateCanvasForPreview();

    // Warnings about the whole document come first, whatever canvas is shown.
    std::vector<std::shared_ptr<DLCodeWarning>> warnings = DLDocumentServices::shared().documentWarnings(*this);
    // The target helps to choose between the style class and the canvas. With TargetJavaScript the
    // style class is taken even when m_showCanvas is on, provided that code generation is on and
    // supportsLooksmith() holds. If supportsLooksmith() is false, control falls through to the
    // canvas branch.
    const quint64 target = operatingSystem();

    // The JavaScript canvas and Android Java targets always show the style class.
    if ((!m_showCanvas || target == TargetJavaScript || target == TargetAndroidJava) && m_shouldGenerateCode &&
        supportsLooksmith()) {
        // No generator is kept for the style class, so code() returns null in this mode and the
        // text reaches the window only through its resources.
        m_code.reset();
        if (const auto looksmith = DLDocumentServices::shared().looksmithCodeOfDocument(*this)) {
            window.setCodeResources(looksmith->resources, looksmith->mainResource, looksmith->allIdentifiers);
            warnings.insert(warnings.end(), looksmith->warnings.begin(), looksmith->warnings.end());
        } else {
            // No generator for the target: the panel must not go on showing
            // the code of the target chosen before under this one's name.
            window.setCodeResources({}, QString(), {});
        }
        // Stored before the window is told, so a window that calls warnings() in response reads
        // the new list. The stale mark is already cleared and no second pass starts.
        m_warnings = warnings;
        window.setWarnings(m_warnings);
        return;
    }

    if (shown && m_shouldGenerateCode) {
        // Every graphic is generated, not only the user's selection.
        DLObjectSet<DLGraphic> graphics;
        for (const auto& graphic : shown->allNonHiddenGraphics())
            graphics.insert(graphic);
        auto generated = DLDocumentServices::shared().codeForCanvas(shown, graphics, *this);
        // Null when the target has no generator; the window's resources are then emptied below, so
        // the previous target's code does not linger.
        m_code = generated ? generated->code : nullptr;
        if (generated) {
            window.setCodeResources(generated->resources, generated->mainResource, generated->allIdentifiers);
            warnings.insert(warnings.end(), generated->warnings.begin(), generated->warnings.end());
        } else {
            window.setCodeResources({}, QString(), {});
        }
    }
    // Reached with or without generated code, so warnings about the whole document are shown even
    // when generation is off or there is no canvas.
    m_warnings = warnings;
    window.setWarnings(m_warnings);
}
