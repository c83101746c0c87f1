/*
 * Keeps the open documents and runs the commands on them, from opening and saving to closing,
 * exporting and quitting. adopt pairs a document with a Record that counts its undo steps;
 * comparing that count with the one at the last save tells whether it is edited. The document
 * reaches its window through WindowSupport, which looks it up at the moment of the call. Closing
 * may wait for a sheet's answer and ends in forget, which detaches the undo observers before the
 * record goes. Sheets answer later, so their callbacks hold the document weakly.
 */
#include "ui/DLDocumentController.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLFileTypes.h"
#include "model/document/DLUndoManager.h"
#include "canvas/DLCanvasView.h"
#include "foundation/NRVNotificationCenter.h"
#include "import/DLImportProgressController.h"
#include "import/DLImporter.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchBar.h"
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/DLCodeSplitView.h"
#include "ui/DLCanvasExportWindowController.h"
#include "ui/DLDocumentWindow.h"
#include "ui/chrome/DLAreaVisibilityController.h"
#include "ui/chrome/DLProgressWindowController.h"
#include "ui/chrome/DLToolbarView.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/DLLibraryItemDeleteWindowController.h"
#include "ui/InterfaceAdditions.h"
#include "ui/render/DLPreviewController.h"
#include "ui/sidebar/DLObjectBrowserViewController.h"
#include "ui/foundation/DLAlert.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <utility>

const QString DLDocumentController::kRecentDocumentsKey = QStringLiteral("DLRecentDocumentURLs");
const QString DLDocumentController::kDocumentationURLKey = QStringLiteral("DLDocumentationURL");
const QString DLDocumentController::kExamplesURLKey = QStringLiteral("DLExamplesURL");
const QString DLDocumentController::kVideosURLKey = QStringLiteral("DLVideosURL");

namespace {

// A field of the window still being edited hands its text to the document
// before the document is saved or asked whether it changed: its edit ends
// as when the focus leaves it, and the focus comes back. A window that is
// not the active one (the application at the back, or another of its
// windows in front) keeps its field's typing uncommitted in its own focus
// widget, which commits it directly. What was handed over closes as a step
// at once, so the edited state counts it before the question (the running
// event would close it only afterwards).
void finishEditingInWindow(QWidget* window, DLDocument& document)
{
    if (!window)
        return;
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (focus && window->isAncestorOf(focus)) {
        // Losing the focus ends the edit, and what that sets off may delete the widget; the
        // QPointer is then null and the focus is not given back.
        focus->clearFocus();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    } else if (auto* field = dynamic_cast<platform::ui::TextField*>(window->focusWidget());
               field && field->isModified()) {
        field->commitEditing();
    } else {
        return;
    }
    // Reached only when a field was handed over. With nothing being edited the function has
    // already returned, so the open undo group is left as it is.
    document.undoManager().endAutomaticGrouping();
}

// The first controller made takes this place and its destructor clears it; a second controller
// made meanwhile leaves it alone.
DLDocumentController* g_shared = nullptr;

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// What the document asks of its window, sent to the window the controller
// keeps for it (nothing while it has none).
class WindowSupport : public DLDocumentWindowSupport {
public:
    WindowSupport(DLDocument& document, DLDocumentController& controller)
        : m_document(document), m_controller(&controller)
    {
    }

    void refreshCanvasView() override
    {
        if (auto* v = canvasView())
            v->refresh();
    }
    void setCanvasViewDisplayMode(qint64 mode) override
    {
        if (auto* v = canvasView())
            v->setDisplayMode(mode);
    }
    void setCanvasViewDesk(const std::shared_ptr<DLDesk>& desk) override
    {
        if (auto* v = canvasView())
            v->setDesk(desk);
    }
    void zoomCanvasViewToFitDesk(const std::shared_ptr<DLDesk>&) override
    {
        if (auto* v = canvasView())
            v->zoomToFitDesk();
    }
    void adaptCanvasViewToCanvasResize() override
    {
        if (auto* v = canvasView())
            v->adaptToCanvasResize();
    }
    void adaptCanvasViewToNewCanvases() override
    {
        if (auto* v = canvasView())
            v->adaptToNewCanvases();
    }
    void adaptCanvasViewToNewDeskDisplaySize() override
    {
        if (auto* v = canvasView())
            v->adaptToNewDeskDisplaySize();
    }
    std::shared_ptr<DLCanvas> updateCanvasForPreview() override
    {
        auto* v = canvasView();
        return v ? v->updateCanvasForPreview() : nullptr;
    }
    void makeCanvasViewFirstResponder() override
    {
        if (auto* v = canvasView())
            v->setFocus();
    }
    void canvasViewDocumentDidChange(const NRVNotification& notification) override
    {
        if (auto* v = canvasView())
            v->documentDidChange(notification);
    }
    void focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas, double duration) override
    {
        // A later resize of a fresh window must not fit the whole desk over it again.
        if (auto* w = window(); w && canvas) {
            w->stopFittingOnResize();
            w->canvasView()->focusOnCanvas(canvas, duration);
        }
    }
    std::shared_ptr<platform::Object> inspectorController() override
    {
        auto* w = window();
        return w ? w->inspectorController() : nullptr;
    }
    void showCanvas(bool showCanvas) override
    {
        if (auto* w = window())
            w->showCanvas(showCanvas);
    }
    void refreshToolbar() override
    {
        if (auto* w = window())
            w->splitView()->toolbarView()->refreshButtons();
    }
    bool isCodePartCollapsed() const override
    {
        auto* w = window();
        return w && w->splitView()->isCodePartCollapsed();
    }
    qint64 canvasViewTool() const override
    {
        auto* v = canvasView();
        return v ? v->tool() : 0;
    }
    bool isCodeVisible() const override
    {
        auto* w = window();
        return w && !w->splitView()->isCodePartCollapsed();
    }
    bool isLibraryVisible() const override
    {
        auto* w = window();
        return w && w->areaVisibilityController() && w->areaVisibilityController()->isLibraryVisible();
    }
    bool isPreviewVisible() const override
    {
        auto* w = window();
        return w && w->previewController()->isVisible();
    }
    bool isPreviewLocked() const override
    {
        auto* w = window();
        return w && w->previewController()->isLocked();
    }
    bool isCodePanelFirstResponder() const override
    {
        auto* w = window();
        return w && w->splitView()->codeViewController().isFirstResponder();
    }
    void setCodeResources(const platform::ValueDictionary& resources, const QString& mainResource,
                          const QStringList& identifiers) override
    {
        if (auto* w = window())
            w->splitView()->setCodeResources(resources, mainResource,
                                             QSet<QString>(identifiers.begin(), identifiers.end()));
    }
    void setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings) override
    {
        if (auto* w = window())
            w->splitView()->setWarnings(warnings);
    }
    void setObjectsBrowserDesk(const std::shared_ptr<DLDesk>& desk) override
    {
        if (auto* w = window(); w && w->layersViewController())
            w->layersViewController()->setDesk(desk);
    }
    void setWindowFrameAutosaveName(const QString& name) override
    {
        if (auto* w = window())
            w->setFrameAutosaveName(name);
    }
    void showProgress(const QString& text, double fraction) override
    {
        auto* w = window();
        if (!w)
            return;
        // The first call of a run puts up the sheet, and later calls go straight to the update.
        // The swap of touch bars must happen on the first call alone: done again, it would store
        // the progress bar itself as the one to bring back.
        if (!m_progress.isProgressPanelVisible()) {
            // The sheet shows none of the window's touch-bar items.
            if (auto* strip = w->touchBarStrip()) {
                m_barBeforeProgress = strip->touchBar();
                strip->setTouchBar(m_progress.makeTouchBar());
            }
            m_progress.showProgressPanelOnWindow(w);
        }
        // An empty text is passed on as no text, so a caller can report a new fraction without
        // supplying a label.
        m_progress.updateProgress(text.isEmpty() ? std::nullopt : std::optional<QString>(text), fraction);
    }
    void hideProgress() override
    {
        // Read before the panel is hidden, because afterwards it would be false. Without this
        // check, a hide with no sheet up would replace the window's touch bar with the null in
        // m_barBeforeProgress.
        const bool shown = m_progress.isProgressPanelVisible();
        m_progress.hideProgressPanel();
        if (auto* w = window(); shown && w && w->touchBarStrip())
            w->touchBarStrip()->setTouchBar(std::exchange(m_barBeforeProgress, nullptr));
    }
    bool progressDidClickCancel() override
    {
        return m_progress.isProgressPanelVisible() && m_progress.didClickCancel();
    }
    void showCriticalAlert(const QString& messageText, const QString& informativeText) override
    {
        DLAlert alert = DLAlert::alert();
        alert.setMessageText(messageText);
        alert.setInformativeText(informativeText);
        alert.setAlertStyle(platform::ui::Alert::Style::Critical);
        alert.beginSheetModalForWindow(window(), {});
    }
    void focusOnCanvasRect(const std::shared_ptr<DLCanvas>& canvas, const platform::Rect& rect,
                           double duration) override
    {
        auto* w = window();
        if (!w || !canvas)
            return;
        w->stopFittingOnResize();
        // The canvas may lie on another desk than the one shown. That desk has to be in the view
        // before the focus call, which works on the view's present content.
        if (auto desk = canvas->desk(); desk && desk != w->canvasView()->desk())
            w->canvasView()->setDesk(desk);
        w->canvasView()->focusOnCanvasRect(canvas, rect, duration);
    }
    void focusOnCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases, double duration) override
    {
        if (auto* w = window(); w && !canvases.empty()) {
            w->stopFittingOnResize();
            w->canvasView()->focusOnCanvases(canvases, duration);
        }
    }
    void refreshCanvasPreview() override
    {
        if (auto* w = window())
            w->previewController()->refreshCanvasPreview();
    }
    void previewDocumentDidChange(const NRVNotification& notification) override
    {
        if (auto* w = window())
            w->previewController()->documentDidChange(notification);
    }
    std::shared_ptr<DLCanvas> canvasForPreview() override
    {
        auto* v = canvasView();
        return v ? v->canvasForPreview() : nullptr;
    }
    platform::Rect visibleRectInCanvas(const std::shared_ptr<DLCanvas>& canvas) override
    {
        auto* v = canvasView();
        // Converts the visible part of the view into the canvas's own coordinates; without a
        // window or a canvas the result is an empty rectangle.
        return v && canvas ? v->modelRectForViewRect(v->visibleRect(), canvas.get()) : platform::Rect();
    }

    void setCanvasViewTool(qint64 tool) override
    {
        if (auto* v = canvasView())
            v->setTool(tool);
    }
    QString canvasViewSymbolProviderIDForNewSymbol() const override
    {
        auto* v = canvasView();
        return v ? v->symbolProviderIDForNewSymbol() : QString();
    }
    void setCanvasViewSymbolProviderIDForNewSymbol(const QString& key) override
    {
        if (auto* v = canvasView())
            v->setSymbolProviderIDForNewSymbol(key);
    }
    void deleteCanvasViewSelection() override
    {
        if (auto* v = canvasView())
            v->deleteSelection();
    }
    void addNewCanvas(const DLMenuItemCanvasSize& item) override
    {
        if (auto* v = canvasView())
            v->addNewCanvas(item);
    }
    void toggleCodePart() override
    {
        if (auto* w = window(); w && w->areaVisibilityController())
            w->areaVisibilityController()->toggleCodePart();
    }
    void toggleLibraryPart() override
    {
        if (auto* w = window(); w && w->areaVisibilityController())
            w->areaVisibilityController()->toggleLibraryPart();
    }
    void togglePreviewWindow() override
    {
        if (auto* w = window())
            w->previewController()->togglePreviewWindow();
    }
    void togglePreviewLock() override
    {
        if (auto* w = window())
            w->previewController()->toggleLock();
    }
    bool togglePreviewAsDockTile(bool on) override
    {
        auto* w = window();
        return w ? w->previewController()->togglePreviewAsDockTile(on) : false;
    }

private:
    DLCanvasView* canvasView() const
    {
        auto* w = window();
        return w ? w->canvasView() : nullptr;
    }
    // The document may outlive the controller that made its support.
    DLDocumentWindow* window() const
    {
        // m_controller is compared but not followed, since it may point to a controller that is
        // gone. Once that controller's destructor has cleared the shared pointer, the comparison
        // fails and the calls of this class do nothing.
        auto* controller = DLDocumentController::sharedDocumentController();
        return controller == m_controller ? controller->windowForDocument(m_document) : nullptr;
    }

    DLDocument& m_document;
    DLDocumentController* m_controller;
    // The progress sheet, a child of the window (gone with it).
    // One progress sheet per window; imports and exports run it.
    DLProgressWindowController m_progress;
    // The window's own touch bar while the progress sheet is up, and null otherwise; hideProgress
    // hands it back.
    std::shared_ptr<platform::ui::TouchBar> m_barBeforeProgress;
};

std::vector<platform::ui::FilePanelType> documentTypes()
{
    return {{kDLDocumentPackageType, QStringLiteral("Drawlume document"), DLExtensionsForFileType(kDLDocumentPackageType)},
            {kDLDocumentFlatType, QStringLiteral("Drawlume flat document"), DLExtensionsForFileType(kDLDocumentFlatType)}};
}

// One entry per importer class, with the extensions of every type it takes:
// an importer whose main type is a family ("public.image") takes the
// extensions of its members (PNG, JPEG, …), not of the family's name.
std::vector<platform::ui::FilePanelType> importableTypes()
{
    std::vector<platform::ui::FilePanelType> types;
    const QStringList known = DLKnownFileTypes();
    for (const auto& record : DLImporter::importerSubclasses()) {
        QStringList extensions;
        for (const QString& type : known)
            if (record.accepts(type))
                extensions << DLExtensionsForFileType(type);
        // An importer for which no known type yields an extension is left out, as the panel would
        // have nothing to filter by.
        if (!extensions.isEmpty())
            types.push_back({record.mainUTI, record.mainUTI, extensions});
    }
    return types;
}

bool sameFile(const QUrl& a, const QUrl& b)
{
    if (!a.isLocalFile() || !b.isLocalFile())
        return false;
    // Canonical paths resolve symbolic links and "..", so two spellings of one file compare equal.
    // Qt returns an empty path for a file that does not exist, and the last line keeps two missing
    // files from counting as the same one.
    const QString ca = QFileInfo(a.toLocalFile()).canonicalFilePath();
    const QString cb = QFileInfo(b.toLocalFile()).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

} // namespace

// ---- record of one open document --------------------------------------------------------------

struct DLDocumentController::Record {
    // The owning pointer is in m_documents. A weak one here lets the observers and currentDocument
    // find out that the document is gone.
    std::weak_ptr<DLDocument> document;
    // The document's address, used by recordFor to find the record from a plain reference. It is
    // compared and not dereferenced.
    const DLDocument* key = nullptr;
    // Null when the controller shows no windows, and also once Qt has deleted the window, so
    // callers test it before use.
    QPointer<DLDocumentWindow> window;
    QString untitledName;
    // The undo stack's position: steps made, less steps undone, counting
    // only steps that change more than the selection (selecting is no edit).
    // The saved position is lost when new steps replace undone ones past it.
    qint64 changeCount = 0;
    // The changeCount at the last save, or empty when no amount of undoing leads back to the saved
    // state. Saved at 3, one undo gives 2 and the document is edited; a redo gives 3 and it is
    // not. If a new step follows the undo instead, the count is 3 again but the content differs,
    // so this value is dropped.
    std::optional<qint64> savedCount = 0;
    // The height of the undo stack when last looked at. A closed group that leaves the stack
    // higher than this is a new step.
    int lastUndoSteps = 0;
    // Whether the step being undone or redone counts.
    bool performedStepChangesContent = true;
    // The observers hold a raw pointer to this record, so forget removes them before it erases the
    // record.
    std::vector<platform::UndoManager::ObserverToken> tokens;
    std::unique_ptr<DLCanvasExportWindowController> exportController;
    std::unique_ptr<DLLibraryItemDeleteWindowController> deleteController;
};

DLDocumentController::DLDocumentController() : m_queue(std::make_unique<QObject>())
{
    // Every document made from now on keeps its own progress window.
    DLProgressBarWindowController::registerInterface();
    // The factory calls back into this controller, so it is installed by the shared one alone and
    // removed in the destructor.
    if (!g_shared) {
        g_shared = this;
        DLDocumentWindowSupport::setFactory([this](DLDocument& document) -> std::unique_ptr<DLDocumentWindowSupport> {
            return std::make_unique<WindowSupport>(document, *this);
        });
    }
    // The default way to open a path, used by openFile and through it by the open panel. A failure
    // is shown in an alert and reported as false.
    m_fileOpener = [this](const QString& path) {
        platform::Error error;
        if (openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), &error))
            return true;
        presentError(&error);
        return false;
    };
    m_touchBar = std::make_shared<platform::ui::TouchBar>();
    auto newItem = std::make_shared<platform::ui::TouchBarItem>(QStringLiteral("newDocument"));
    auto* newButton = new QPushButton();
    newButton->setIcon(ui::iconForArtworkName(QStringLiteral("imageOfTouchBarNewDocument")));
    newButton->setToolTip(QStringLiteral("New Document"));
    QObject::connect(newButton, &QPushButton::clicked, [this] { openUntitledDocument(); });
    newItem->setView(newButton);
    // Kept in a guarded list so that the destructor can delete the button if nothing else has done
    // so by then.
    m_touchBarViews.push_back(newButton);
    m_touchBar->addTemplateItem(newItem);
    m_recentBar = std::make_shared<platform::ui::TouchBar>();
    m_touchBar->addTemplateItem(std::make_shared<platform::ui::GroupTouchBarItem>(QStringLiteral("recent"), m_recentBar));
    m_touchBar->setDefaultItemIdentifiers({QStringLiteral("newDocument"), QStringLiteral("recent")});
    // Has to come after the "recent" group item is added, because the update looks that item up by
    // its identifier to give it the new bar.
    updateTouchBarRecentButtons();
}

DLDocumentController::~DLDocumentController()
{
    // Goes first: destroying the object drops the calls still queued on it, and those calls use
    // this controller.
    m_queue.reset();
    while (!m_documents.empty())
        forget(m_documents.back(), true);
    // Windows closed earlier wait for deleteLater, which may not have run yet. Those already
    // deleted have become null here, and deleting null does nothing.
    for (auto& window : m_closedWindows)
        delete window.data();
    for (auto& view : m_touchBarViews)
        delete view.data();
    for (auto& button : m_recentButtons)
        delete button.data();
    if (g_shared == this) {
        g_shared = nullptr;
        DLDocumentWindowSupport::setFactory({});
    }
}

DLDocumentController* DLDocumentController::sharedDocumentController()
{
    return g_shared;
}

DLDocumentController::Record* DLDocumentController::recordFor(const DLDocument& document) const
{
    for (const auto& record : m_records)
        if (record->key == &document)
            return record.get();
    return nullptr;
}

DLDocumentWindow* DLDocumentController::windowForDocument(const DLDocument& document) const
{
    Record* record = recordFor(document);
    return record ? record->window.data() : nullptr;
}

std::shared_ptr<DLDocument> DLDocumentController::currentDocument() const
{
    // The document of the active window comes first. With no active window, as when the
    // application is at the back, the most recently opened document stands in, so commands still
    // have a target.
    for (const auto& record : m_records)
        if (record->window && record->window->isActiveWindow())
            return record->document.lock();
    return m_documents.empty() ? nullptr : m_documents.back();
}

QString DLDocumentController::displayName(const DLDocument& document) const
{
    const QUrl url = document.fileURL();
    // A document read by an importer has a file, but that file is its source and not its place of
    // storage, so it goes by its untitled name. For a stored one just the last extension is cut:
    // "logo.v2.ext" shows as "logo.v2".
    if (url.isLocalFile() && !document.wasReadByImport())
        return QFileInfo(url.toLocalFile()).completeBaseName();
    Record* record = recordFor(document);
    return record && !record->untitledName.isEmpty() ? record->untitledName : QStringLiteral("Untitled");
}

bool DLDocumentController::isDocumentEdited(const DLDocument& document) const
{
    Record* record = recordFor(document);
    // A lost saved position counts as edited whatever the change count is. A document without a
    // record counts as not edited.
    return record && (!record->savedCount || *record->savedCount != record->changeCount);
}

// ---- opening ------------------------------------------------------------------------------------

std::shared_ptr<DLDocument> DLDocumentController::adopt(const std::shared_ptr<DLDocument>& document, bool untitled)
{
    auto record = std::make_unique<Record>();
    // The observers below capture this pointer. It stays good when m_records grows, because the
    // vector moves the unique_ptr and not the record behind it.
    Record* r = record.get();
    r->document = document;
    r->key = document.get();
    if (untitled) {
        // The number does not go down when a document closes, so names are not reused: the first
        // is "Untitled", the second "Untitled 2", even if the first is closed by then.
        ++m_untitledCount;
        r->untitledName = m_untitledCount == 1 ? QStringLiteral("Untitled")
                                               : QStringLiteral("Untitled %1").arg(m_untitledCount);
    }
    platform::UndoManager& undo = document->undoManager();
    // Steps already on the stack at this point are taken as the starting height and not as edits.
    r->lastUndoSteps = undo.undoStepCount();
    using N = platform::UndoManager::Notification;
    r->tokens.push_back(undo.addObserver(N::DidCloseUndoGroup, [this, r](platform::UndoManager& m) {
        // Groups can be nested; the step is complete when the outermost one closes, and counting
        // inner ones would judge it too early.
        if (m.groupingLevel() != 0)
            return;
        const int steps = m.undoStepCount();
        if (m.isUndoing() || m.isRedoing()) {
            // Counted at DidUndoChange/DidRedoChange; a redone step reaches
            // the undo stack only now, so the next close does not take it
            // for a new one.
            r->lastUndoSteps = steps;
            return;
        }
        // With the last height at 4, a close that leaves 5 is a new step, while one that leaves 4
        // recorded nothing. A new step also discards the redo stack, so a saved position above the
        // present count can no longer be reached.
        if (steps > r->lastUndoSteps) {
            // Even a step of the selection alone empties the redo stack.
            if (r->savedCount && *r->savedCount > r->changeCount)
                r->savedCount.reset();
            if (m.undoStepChangesContent())
                ++r->changeCount;
        }
        r->lastUndoSteps = steps;
        if (auto d = r->document.lock())
            refreshWindow(*d);
    }));
    r->tokens.push_back(undo.addObserver(N::WillUndoChange, [r](platform::UndoManager& m) {
        // Asked before the undo runs, while the step is still on top of the undo stack. Afterwards
        // the top is a different step, and the answer would be about that one.
        r->performedStepChangesContent = m.undoStepChangesContent();
    }));
    r->tokens.push_back(undo.addObserver(N::WillRedoChange, [r](platform::UndoManager& m) {
        r->performedStepChangesContent = m.redoStepChangesContent();
    }));
    r->tokens.push_back(undo.addObserver(N::DidUndoChange, [this, r](platform::UndoManager& m) {
        // Undoing a step that merely changed the selection leaves the count alone, just as making
        // it did. Otherwise selecting, then undoing, would mark a saved document as edited.
        if (r->performedStepChangesContent)
            --r->changeCount;
        r->lastUndoSteps = m.undoStepCount();
        if (auto d = r->document.lock())
            refreshWindow(*d);
    }));
    r->tokens.push_back(undo.addObserver(N::DidRedoChange, [this, r](platform::UndoManager& m) {
        if (r->performedStepChangesContent)
            ++r->changeCount;
        r->lastUndoSteps = m.undoStepCount();
        if (auto d = r->document.lock())
            refreshWindow(*d);
    }));
    // The record has to be in the list before the window is made and loading ends, since
    // WindowSupport finds the window through it and drops calls for a document it cannot find.
    m_records.push_back(std::move(record));
    m_documents.push_back(document);

    if (m_showsWindows) {
        r->window = new DLDocumentWindow(document, this);
        r->window->show();
    }
    // The window set-up replays the document into the views and brings back
    // the frame kept for the document, then zooms to fit.
    document->finishLoading();
    // Done after loading, so that the title reflects the state the document is left in.
    if (r->window)
        r->window->updateTitle();
    return document;
}

std::shared_ptr<DLDocument> DLDocumentController::openUntitledDocument()
{
    auto document = DLDocument::document();
    document->setIsNewDocument(true);
    return adopt(document, true);
}

std::shared_ptr<DLDocument> DLDocumentController::openDocumentWithContentsOfURL(const QUrl& url,
                                                                                 platform::Error* error)
{
    // A file that is already open is not read a second time. Its window comes forward and the open
    // document is returned, which keeps two copies from being edited and saved over each other.
    for (const auto& open : m_documents)
        if (sameFile(open->fileURL(), url)) {
            if (auto* window = windowForDocument(*open)) {
                window->raise();
                window->activateWindow();
            }
            return open;
        }
    auto document = DLDocument::documentWithContentsOfURL(url, QString(), error);
    if (!document)
        return nullptr;
    // An imported file is adopted as untitled and stays out of the recent list. saveDocument then
    // asks for a place to save it, so the source file is not overwritten by a plain Save.
    adopt(document, document->wasReadByImport());
    if (!document->wasReadByImport())
        noteNewRecentDocumentURL(url);
    return document;
}

bool DLDocumentController::openDocument(const QUrl& url, QString* failure)
{
    platform::Error error;
    if (openDocumentWithContentsOfURL(url, &error))
        return true;
    // Missing parts of the error leave double or trailing spaces, which simplified() removes. The
    // text is for the caller; the user gets the alert below as well.
    if (failure)
        *failure = QStringLiteral("Could not open the document %1: %2 %3")
                       .arg(url.toLocalFile(), error.localizedDescription, error.localizedFailureReason)
                       .simplified();
    presentError(&error);
    return false;
}

bool DLDocumentController::openFile(const QString& path)
{
    return m_fileOpener ? m_fileOpener(path) : false;
}

void DLDocumentController::openDocumentFromPanel()
{
    platform::ui::OpenPanelOptions options;
    options.title = QStringLiteral("Open");
    options.allowsMultipleSelection = true;
    options.allowedTypes = documentTypes();
    for (auto& type : importableTypes())
        options.allowedTypes.push_back(std::move(type));
    // A folder named like an image ("icons.svg") is gone into; only a
    // document package is chosen.
    options.packageExtensions = DLExtensionsForFileType(kDLDocumentPackageType);
    auto current = currentDocument();
    const auto result = platform::ui::currentFilePanels().runOpenPanel(
        options, current ? windowForDocument(*current) : nullptr);
    if (result.response != platform::ui::ModalResponseCode::OK)
        return;
    // The files are opened one after another, and one that fails does not stop the rest.
    for (const QUrl& url : result.urls)
        openFile(url.toLocalFile());
}

// ---- saving, reverting, closing ---------------------------------------------------------------------

void DLDocumentController::documentWasSaved(const DLDocument& document)
{
    // Moves the saved position to the present count. From here on, undoing a content step makes
    // the document edited again, and redoing it makes it unedited.
    if (Record* record = recordFor(document))
        record->savedCount = record->changeCount;
    refreshWindow(document);
}

void DLDocumentController::refreshWindow(const DLDocument& document)
{
    if (auto* window = windowForDocument(document))
        window->updateTitle();
}

bool DLDocumentController::saveDocumentToURL(const std::shared_ptr<DLDocument>& document, const QUrl& url,
                                             const QString& type, platform::Error* error)
{
    // When writing fails, neither the saved position nor the recent list changes, so the document
    // still counts as edited. The caller shows the error.
    if (!document->writeToURL(url, type, error))
        return false;
    documentWasSaved(*document);
    noteNewRecentDocumentURL(url);
    return true;
}

bool DLDocumentController::saveDocument(const std::shared_ptr<DLDocument>& document)
{
    if (!document)
        return false;
    finishEditingInWindow(windowForDocument(*document), *document);
    const QUrl url = document->fileURL();
    // Without a local file there is nowhere to write, and an imported file is not to be replaced
    // by a document, so both cases ask for a place.
    if (!url.isLocalFile() || document->wasReadByImport())
        return saveDocumentAs(document);
    QString type = document->fileType();
    // The type is settled in three steps: the document's own type if it is a document type, else
    // the one its path suggests, else the package type. An image type taken over from an import,
    // for example, fails the first test.
    if (!DLIsDocumentType(type))
        type = DLFileTypeForPath(url.toLocalFile());
    if (!DLIsDocumentType(type))
        type = kDLDocumentPackageType;
    platform::Error error;
    if (saveDocumentToURL(document, url, type, &error))
        return true;
    presentErrorForDocument(error, document.get());
    return false;
}

bool DLDocumentController::saveDocumentAs(const std::shared_ptr<DLDocument>& document)
{
    if (!document)
        return false;
    // Before the panel, which need not take the focus: what is being typed
    // belongs to the saved state, and what is typed after is a new step.
    finishEditingInWindow(windowForDocument(*document), *document);
    platform::ui::SavePanelOptions options;
    options.title = QStringLiteral("Save As");
    options.nameFieldStringValue = displayName(*document);
    options.allowedTypes = documentTypes();
    options.selectedType = DLIsDocumentType(document->fileType()) ? document->fileType() : kDLDocumentPackageType;
    // The panel starts in the folder of the present file; a document with no file leaves the
    // directory unset.
    if (document->fileURL().isLocalFile())
        options.directory = QUrl::fromLocalFile(QFileInfo(document->fileURL().toLocalFile()).absolutePath());
    const auto chosen = platform::ui::currentFilePanels().runSavePanel(options, windowForDocument(*document));
    // A cancelled panel counts as a save that did not happen. closeDocument relies on this false
    // to keep the document open.
    if (chosen.response != platform::ui::ModalResponseCode::OK || !chosen.url.isLocalFile())
        return false;
    const QString type = DLIsDocumentType(chosen.type) ? chosen.type : kDLDocumentPackageType;
    platform::Error error;
    if (saveDocumentToURL(document, chosen.url, type, &error)) {
        // Once stored under a chosen name, the document gives up its untitled one.
        if (Record* record = recordFor(*document))
            record->untitledName.clear();
        refreshWindow(*document);
        return true;
    }
    presentErrorForDocument(error, document.get());
    return false;
}

void DLDocumentController::revertDocumentToSaved(const std::shared_ptr<DLDocument>& document)
{
    if (!document || !document->fileURL().isLocalFile())
        return;
    platform::ui::Alert alert;
    alert.setMessageText(QStringLiteral("Do you want to revert to the most recently saved version of the document “%1”?")
                             .arg(displayName(*document)));
    alert.setInformativeText(QStringLiteral("Your current changes will be lost."));
    alert.addButtonWithTitle(QStringLiteral("Revert"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    // The sheet answers later, when the document may be gone. A strong pointer in the callback
    // would keep a closed document alive until then.
    const std::weak_ptr<DLDocument> weak = document;
    alert.beginSheetModalForWindow(windowForDocument(*document), [this, weak](platform::ui::ModalResponse response) {
        auto document = weak.lock();
        if (response != platform::ui::ModalResponseCode::AlertFirstButton || !document)
            return;
        QString type = document->fileType();
        if (!DLIsDocumentType(type))
            type = DLFileTypeForPath(document->fileURL().toLocalFile());
        platform::Error error;
        if (!document->revertToContentsOfURL(document->fileURL(), type, &error)) {
            // The counts are left alone after a failed revert, so a document that was edited
            // before still asks to be saved when it closes.
            presentErrorForDocument(error, document.get());
            return;
        }
        if (Record* record = recordFor(*document)) {
            record->changeCount = 0;
            record->savedCount = 0;
            // The stack height has to be taken over too. If the stack went from 5 steps to none
            // and 5 were kept, the next edit would bring it to 1, would not look like a new step,
            // and would go uncounted.
            record->lastUndoSteps = document->undoManager().undoStepCount();
        }
        refreshWindow(*document);
    });
}

// Takes the document out of the controller without asking anything. With `now` set the window is
// deleted on the spot, as the destructor needs; otherwise it is deleted when control is back in
// the event loop.
void DLDocumentController::forget(const std::shared_ptr<DLDocument>& document, bool now)
{
    Record* record = recordFor(*document);
    if (record) {
        // Comes before the record is erased, because the observers use it. The document may live
        // on elsewhere and still close undo groups.
        for (auto token : record->tokens)
            document->undoManager().removeObserver(token);
        if (DLDocumentWindow* window = record->window) {
            window->hide();
            // Tells the window that its controller has let go of it, before the window is deleted
            // or left waiting for deletion.
            window->controllerDidForget();
            if (now) {
                delete window;
            } else {
                // The close may come from inside the window: its menu's
                // action, a button, its sheet or its close event.
                m_closedWindows.erase(std::remove(m_closedWindows.begin(), m_closedWindows.end(), nullptr),
                                      m_closedWindows.end());
                // Remembered so that the destructor can delete the window itself if the event loop
                // does not get to it first.
                m_closedWindows.emplace_back(window);
                window->deleteLater();
            }
        }
        // Erasing the record also destroys its export and delete sheet controllers. The `record`
        // pointer is invalid from here on.
        m_records.erase(std::find_if(m_records.begin(), m_records.end(),
                                     [record](const auto& r) { return r.get() == record; }));
    }
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
}

void DLDocumentController::performAfterCurrentEvent(std::function<void()> work)
{
    // The call is bound to m_queue, so it runs from the event loop on that object's thread and is
    // dropped if m_queue is destroyed first.
    QMetaObject::invokeMethod(m_queue.get(), std::move(work), Qt::QueuedConnection);
}

void DLDocumentController::terminate()
{
    if (m_terminator)
        m_terminator();
}

void DLDocumentController::closeDocument(const std::shared_ptr<DLDocument>& document,
                                         std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    // An unknown document is answered with false. This covers a second close request that arrives
    // after the first one has finished.
    if (!document || !recordFor(*document)) {
        done(false);
        return;
    }
    // The last document window closing ends the program (the desktop has
    // no menu bar of its own to quit from).
    done = [this, done, hadWindow = windowForDocument(*document) != nullptr](bool closed) {
        // Decided before `done` runs: it may go on with a quit that ends the
        // program itself.
        const bool last = closed && hadWindow && m_documents.empty() && !m_quitting;
        done(closed);
        // Comes after `done`, so the caller has finished its own work when the program is told to
        // end. While quit runs, m_quitting keeps `last` false and quit itself ends the program,
        // which avoids ending it twice.
        if (last)
            terminate();
    };
    // Has to precede the question below: text still being typed becomes an undo step here, and
    // without that the document could look unedited and close with the typing lost.
    finishEditingInWindow(windowForDocument(*document), *document);
    if (!isDocumentEdited(*document)) {
        forget(document);
        done(true);
        return;
    }
    platform::ui::Alert alert;
    alert.setMessageText(QStringLiteral("Do you want to save the changes made to the document “%1”?")
                             .arg(displayName(*document)));
    alert.setInformativeText(QStringLiteral("Your changes will be lost if you don't save them."));
    alert.addButtonWithTitle(QStringLiteral("Save"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    alert.addButtonWithTitle(QStringLiteral("Don't Save"));
    const std::weak_ptr<DLDocument> weak = document;
    // Returns at once, with the document still open. The answer arrives in the callback, which is
    // why `done` is a callback and not a return value.
    alert.beginSheetModalForWindow(windowForDocument(*document),
                                   [this, weak, done](platform::ui::ModalResponse response) {
                                       auto document = weak.lock();
                                       // The document may have been closed another way while the
                                       // sheet was up, so both the pointer and the record are
                                       // checked again.
                                       if (!document || !recordFor(*document)) {
                                           done(false);
                                           return;
                                       }
                                       using namespace platform::ui::ModalResponseCode;
                                       // The third button closes without saving. The first closes
                                       // only if the save succeeds, so a failed write or a
                                       // cancelled save panel leaves the document open and reports
                                       // false, as Cancel does.
                                       if (response == AlertThirdButton
                                           || (response == AlertFirstButton && saveDocument(document))) {
                                           forget(document);
                                           done(true);
                                           return;
                                       }
                                       done(false);
                                   });
}

void DLDocumentController::windowShouldClose(DLDocumentWindow& window)
{
    auto document = window.document();
    if (!document)
        return;
    // The window is not closed here. The request is queued, because it comes from the window's own
    // close event and closing may end with the window being deleted.
    performClose(document);
}

void DLDocumentController::performClose(const std::shared_ptr<DLDocument>& document)
{
    const std::weak_ptr<DLDocument> weak = document;
    performAfterCurrentEvent([this, weak] {
        if (auto document = weak.lock())
            closeDocument(document);
    });
}

void DLDocumentController::closeAllDocuments(std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    if (m_documents.empty()) {
        done(true);
        return;
    }
    // Closes from the last document to the first, going on from the callback because a sheet may
    // hold up the answer. A refusal stops the chain: with A, B and C open, cancelling at B leaves
    // A and B open, while C is already closed.
    closeDocument(m_documents.back(), [this, done](bool closed) {
        if (closed)
            closeAllDocuments(done);
        else
            done(false);
    });
}

void DLDocumentController::quit()
{
    performAfterCurrentEvent([this] {
        // A second quit while a save question is still open is ignored; it would start another
        // chain of closes over the same documents.
        if (m_quitting)
            return;
        m_quitting = true;
        closeAllDocuments([this](bool allClosed) {
            // Reset whatever the outcome, so that a cancelled quit can be tried again and closing
            // the last window ends the program as usual.
            m_quitting = false;
            if (allClosed)
                terminate();
        });
    });
}

// ---- recent documents ------------------------------------------------------------------------------

std::vector<QUrl> DLDocumentController::recentDocumentURLs() const
{
    std::vector<QUrl> urls;
    for (const platform::Value& value : defaults().arrayForKey(kRecentDocumentsKey)) {
        const QUrl url(value.toString());
        // Entries that are not local files are skipped and do not count towards the maximum.
        if (url.isLocalFile() && urls.size() < size_t(kMaximumRecentDocumentCount))
            urls.push_back(url);
    }
    return urls;
}

QStringList DLDocumentController::recentDocumentTitles(const std::vector<QUrl>& urls)
{
    QStringList names;
    std::vector<QStringList> folders; // each one's folder path, innermost first
    for (const QUrl& url : urls) {
        const QFileInfo info(url.toLocalFile());
        names << info.fileName();
        QStringList parts = info.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // With the innermost folder first, taking the first `count` names gives the part of the
        // path nearest the file, which is where the comparison starts.
        std::reverse(parts.begin(), parts.end());
        folders.push_back(parts);
    }
    // The innermost `count` folder names, outermost first.
    const auto tail = [&](size_t index, qsizetype count) {
        QStringList parts = folders[index].mid(0, count);
        std::reverse(parts.begin(), parts.end());
        return parts;
    };
    QStringList titles;
    for (size_t index = 0; index < urls.size(); ++index) {
        std::vector<size_t> namesakes;
        // Other entries with the same file name. A name that occurs once gets no folder, which
        // keeps the common title short.
        for (size_t other = 0; other < urls.size(); ++other)
            if (other != index && names[qsizetype(other)] == names[qsizetype(index)])
                namesakes.push_back(other);
        if (namesakes.empty()) {
            titles << names[qsizetype(index)];
            continue;
        }
        // As few folders as tell this one from every namesake; the whole
        // path where none does.
        const qsizetype depth = folders[index].size();
        qsizetype count = 1;
        bool distinct = false;
        // For "/p/one/src/a" and "/p/two/src/a", one folder gives "src" for both, and two give
        // "one/src" and "two/src", so the loop stops. The increment still runs after the
        // successful round and leaves count at 3, hence the count - 1 below.
        for (; count <= depth && !distinct; ++count) {
            distinct = true;
            for (size_t other : namesakes)
                distinct &= tail(other, count) != tail(index, count);
        }
        // The whole path is needed when one path is the tail of another. For "/src/a" beside
        // "/x/src/a", the first has one folder and "src" matches both, so it is shown with "/src";
        // the second is told apart by "x/src".
        const QString folder = distinct ? tail(index, count - 1).join(QLatin1Char('/'))
                                        : QFileInfo(urls[index].toLocalFile()).path();
        titles << names[qsizetype(index)] + QStringLiteral(" — ") + folder;
    }
    return titles;
}

void DLDocumentController::noteNewRecentDocumentURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    // The new entry goes to the front and the others follow in their old order until the maximum
    // is reached, so the oldest drops off. A file already listed moves up instead of appearing
    // twice. Comparing the URLs as well as the files catches an entry whose file no longer exists,
    // for which sameFile answers false.
    platform::ValueArray stored{platform::Value(url.toString())};
    for (const QUrl& known : recentDocumentURLs())
        if (known != url && !sameFile(known, url) && stored.size() < size_t(kMaximumRecentDocumentCount))
            stored.push_back(platform::Value(known.toString()));
    defaults().setObject(platform::Value(stored), kRecentDocumentsKey);
    // The touch bar buttons carry positions in this list, so they have to be rebuilt when the list
    // changes.
    updateTouchBarRecentButtons();
}

void DLDocumentController::clearRecentDocuments()
{
    defaults().removeObjectForKey(kRecentDocumentsKey);
    updateTouchBarRecentButtons();
}

// ---- touch bar ------------------------------------------------------------------------------------------

void DLDocumentController::updateTouchBarRecentButtons()
{
    // A recent button may be the one whose click opened the document that
    // changed the list: it goes once its click has returned.
    for (auto& view : m_recentButtons)
        if (view) {
            // Hidden at once, since the deletion waits for the event loop and the old button would
            // stay visible until then.
            view->hide();
            view->deleteLater();
        }
    m_recentButtons.clear();
    // The bar lets go of the old items before new ones come.
    m_recentBar = std::make_shared<platform::ui::TouchBar>();
    QStringList identifiers;
    const std::vector<QUrl> urls = recentDocumentURLs();
    for (size_t index = 0; index < urls.size(); ++index) {
        const QString identifier = QStringLiteral("recent.%1").arg(index);
        auto item = std::make_shared<platform::ui::TouchBarItem>(identifier);
        auto* button = new QPushButton(QFileInfo(urls[index].toLocalFile()).completeBaseName());
        button->setIconSize(QSize(22, 22));
        QFont font = button->font();
        font.setPointSizeF(13);
        button->setFont(font);
        button->setProperty("tag", qint64(index));
        // The button remembers its position and not the address; the list is read again on the
        // click. That works because both functions that write the list also rebuild the buttons.
        QObject::connect(button, &QPushButton::clicked, [this, index] { openRecentFromTouchBar(qint64(index)); });
        item->setView(button);
        m_recentBar->addTemplateItem(item);
        m_recentButtons.push_back(button);
        identifiers << identifier;
    }
    m_recentBar->setDefaultItemIdentifiers(identifiers);
    // The group item keeps its own pointer to a bar, so the new bar has to be set there. Otherwise
    // the group would go on showing the old one.
    if (auto group = std::dynamic_pointer_cast<platform::ui::GroupTouchBarItem>(
            m_touchBar->itemForIdentifier(QStringLiteral("recent"))))
        group->setGroupTouchBar(m_recentBar);
    m_touchBar->changed();
}

QStringList DLDocumentController::touchBarRecentButtonTitles() const
{
    QStringList titles;
    for (const auto& button : m_recentButtons)
        if (button)
            titles << button->text();
    return titles;
}

void DLDocumentController::openRecentFromTouchBar(qint64 index)
{
    const std::vector<QUrl> urls = recentDocumentURLs();
    // The stored list may have become shorter since the button was made, so the position is
    // checked against what was just read.
    if (index < 0 || index >= qint64(urls.size()))
        return;
    platform::Error error;
    openDocumentWithContentsOfURL(urls[size_t(index)], &error);  // the outcome is not reported here
}

// ---- commands -------------------------------------------------------------------------------------------

bool DLDocumentController::presentError(const platform::Error* error)
{
    // True means that there was nothing to report, so a caller can pass the error of an operation
    // that went well.
    if (!error || error->isNull())
        return true;
    presentErrorForDocument(*error, currentDocument().get());
    return false;
}

void DLDocumentController::presentErrorForDocument(const platform::Error& error, const DLDocument* document)
{
    platform::ui::Alert alert;
    alert.setMessageText(error.localizedDescription.isEmpty() ? QStringLiteral("The operation could not be completed.")
                                                              : error.localizedDescription);
    // Either part may be empty; joined with a space and trimmed, one part alone appears without a
    // stray space.
    alert.setInformativeText(
        QStringList{error.localizedFailureReason, error.localizedRecoverySuggestion}.join(QLatin1Char(' ')).trimmed());
    alert.setUsesLightAppearance(true);
    alert.addButtonWithTitle(QStringLiteral("OK"));
    // A document without a window, or no document, passes a null window. The empty callback is
    // there because the answer has a single button and changes nothing.
    alert.beginSheetModalForWindow(document ? windowForDocument(*document) : nullptr, [](platform::ui::ModalResponse) {});
}

DLCanvasExportWindowController* DLDocumentController::canvasExportWindowController(const DLDocument& document) const
{
    Record* record = recordFor(document);
    return record ? record->exportController.get() : nullptr;
}

bool DLDocumentController::canExportImages(const DLDocument& document)
{
    // One canvas that is marked for export and has valid exporters is enough. The mark alone would
    // start an export with nothing to write.
    for (const auto& canvas : document.allCanvases())
        if (canvas->isExported() && canvas->hasValidExporters())
            return true;
    return false;
}

bool DLDocumentController::canExportAgain(DLDocument& document)
{
    // The second case lets the other kind of export be repeated when no canvas qualifies for
    // images, provided that it was the last one done and its folder is known.
    return canExportImages(document) || (document.lastExportWasLooksmith() && !document.lastExportURL().isEmpty());
}

void DLDocumentController::openExportSheet(const std::shared_ptr<DLDocument>& document)
{
    Record* record = document ? recordFor(*document) : nullptr;
    if (!record || !canExportImages(*document))
        return;
    // Made at the first export and kept in the record, so later sheets of this document use the
    // same controller, and it goes when the document is forgotten.
    if (!record->exportController)
        record->exportController = std::make_unique<DLCanvasExportWindowController>();
    record->exportController->beginSheetForDocument(document, record->window);
}

void DLDocumentController::exportAgain(const std::shared_ptr<DLDocument>& document)
{
    if (!document || !canExportAgain(*document))
        return;
    const QUrl folder = document->lastExportURL();
    // With no earlier folder there is nothing to repeat, so the user is asked through the sheet.
    // With one, the export runs without a question and follows the kind used last.
    if (folder.isEmpty()) {
        openExportSheet(document);
        return;
    }
    platform::Error error;
    const bool exported = document->lastExportWasLooksmith()
                              ? document->exportLooksmithWithDestinationURL(folder, &error)
                              : document->exportImagesWithDestinationURL(folder, &error);
    if (!exported) {
        // Announcing a failed export as done would tell the user it worked.
        presentErrorForDocument(error, document.get());
        return;
    }
    NRVNotificationCenter::postNotificationName(DLDocumentWindow::kExportedWithoutPromptNotification, document);
}

QUrl DLDocumentController::helpURL(const QString& key) const
{
    // An empty setting makes an invalid URL, and so does one of spaces alone after trimming. The
    // three commands below then open nothing and show no error.
    const QUrl url(defaults().stringForKey(key).trimmed());
    // Only web addresses: the setting never opens local files or programs.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url;
}

void DLDocumentController::showDocumentation()
{
    if (const QUrl url = helpURL(kDocumentationURLKey); url.isValid())
        platform::currentUrlOpener().openUrl(url);
}

void DLDocumentController::showExamples()
{
    if (const QUrl url = helpURL(kExamplesURLKey); url.isValid())
        platform::currentUrlOpener().openUrl(url);
}

void DLDocumentController::showVideos()
{
    if (const QUrl url = helpURL(kVideosURLKey); url.isValid())
        platform::currentUrlOpener().openUrl(url);
}

void DLDocumentController::importFiles(const std::shared_ptr<DLDocument>& document)
{
    if (!document)
        return;
    platform::ui::OpenPanelOptions options;
    options.title = QStringLiteral("Import");
    options.allowsMultipleSelection = true;
    options.allowedTypes = importableTypes();
    const auto chosen = platform::ui::currentFilePanels().runOpenPanel(options, windowForDocument(*document));
    if (chosen.response != platform::ui::ModalResponseCode::OK || chosen.urls.empty())
        return;
    // Stays null when no canvas is selected. With several selected, the first in the collection's
    // own order is taken, which need not be the first one the user chose.
    std::shared_ptr<DLCanvas> canvas;
    const auto selected = document->selectedCanvases();
    if (!selected.isEmpty())
        canvas = *selected.begin();
    DLImporter::importURLs(chosen.urls, document, canvas, platform::Point{0, 0},
                           &document->importProgressController());
}

void DLDocumentController::tryRemoveItems(const std::shared_ptr<DLDocument>& document,
                                          const std::vector<std::shared_ptr<DLLibraryItem>>& items)
{
    Record* record = document ? recordFor(*document) : nullptr;
    if (!record)
        return;
    // Made on first use and kept with the record, as for the export sheet. Whether the user is
    // asked or the items go right away is decided inside the controller.
    if (!record->deleteController)
        record->deleteController = std::make_unique<DLLibraryItemDeleteWindowController>();
    record->deleteController->beginSheetOrRemoveRightAwayForDocument(document, items, record->window);
}
