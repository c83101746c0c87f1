#pragma once
// The document's side of an import: the delegate every caller inside the
// document hands to the importer entry points. While a batch runs it shows
// the progress sheet of the document window and answers whether the user
// pressed its cancel button; it collects the canvases the batch imported and
// arranges them on the desk in grids when the batch ends. A moment later
// (1/60 s, through the executor service, so the sheet can close first) it
// hides the sheet, removes the untouched initial canvas of a document that
// was opened by importing a file, opens the editor of an imported library
// image, shows the fatal issue of a failed import in an alert and brings the
// result into view. The window half goes through DLDocumentWindowSupport.
//
// Main thread only. The document owns its controller; the controller holds
// the document without ownership.

#include "import/DLImporter.h"

#include "platform/Services.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DLCanvas;
class DLDocument;
class DLImage;

class DLImportProgressController : public DLImporterDelegate {
public:
    using CanvasGroup = std::vector<std::shared_ptr<DLCanvas>>;

    explicit DLImportProgressController(const std::shared_ptr<DLDocument>& document);
    ~DLImportProgressController() override;
    DLImportProgressController(const DLImportProgressController&) = delete;
    DLImportProgressController& operator=(const DLImportProgressController&) = delete;

    // Marks the first canvas of the first desk for deletion after the import
    // when its root group holds no shapes and no groups.
    void deleteInitialCanvasAfterImport();

    // ---- the delegate ----
    void importWillStartSequence(qsizetype count) override;
    void importWillBeginWithType(const QString& type, const QString& title) override;
    void importCreatedCanvas(const std::shared_ptr<DLCanvas>&) override {}
    void importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                              const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                              const platform::Rect& boundingBox) override;
    bool importShouldCancel() override;
    void importDidUpdateProgressTo(double fraction, const QString& title) override;
    void importResultedInImage(const std::shared_ptr<DLImage>& image, bool created) override;
    void importFinishedWithIssues(const std::vector<DLImportIssue>& issues) override;
    // Outside a batch (no importer for a single file or data item, or a file
    // refused before its batch) no sequence end may follow: the alert is then
    // scheduled at once and shown unless a batch has started by the time it
    // runs (that batch's end shows it).
    void importFailedWithIssue(const DLImportIssue& issue) override;
    void importDidCancel() override;
    void importDidEndSequence() override;

    // ---- the steps, public for the tests ----
    // "Importing", " 2 of 3:" when the batch has more than one importer, the
    // title between blanks when it has one, then "…".
    static QString progressText(qsizetype index, qsizetype count, const QString& title);
    // (a, b): (1, n) below 4 canvases, else (⌈n ÷ c⌉, c) with c = ⌈√n⌉.
    // Landscape canvases take a columns, portrait ones b.
    static std::pair<qsizetype, qsizetype> gridForCanvasCount(qsizetype count);
    // A canvas's top-left corner in desk space (y up).
    static platform::Point topLeftOriginOfCanvas(const DLCanvas& canvas);
    // Places the group's canvases in a grid whose cells are the first
    // canvas's size plus 7 × 16 points, starting 7 points right of the origin
    // (the first canvas's top-left corner without one), tops of a row level.
    // The origin passed back is the top-right corner of the grid.
    static void alignCanvasGroupToGrid(const CanvasGroup& group, platform::Point* topLeftOrigin = nullptr);
    // The index becomes the smaller of index + 1 and count − 1.
    void incrementImportIndex();
    // Files the running importer's canvases: one canvas joins the group of its
    // exact size, the pages of one import (or none) make a group of their own.
    void finalizeCurrentCanvasGroup();
    // Arranges the groups side by side from the first imported canvas's
    // top-left corner, then forgets them.
    void positionAllCanvasGroups();
    // The clean-up after a batch: hides the sheet, deletes the marked canvas
    // (unless it is the only canvas of its desk or was itself imported),
    // opens the imported image's editor, shows the alert, focuses the view.
    void finishImportingProgress();

    // ---- state ----
    qsizetype importCount() const { return m_importCount; }
    qsizetype importIndex() const { return m_importIndex; }
    std::shared_ptr<DLCanvas> canvasToDelete() const { return m_canvasToDelete; }
    const CanvasGroup& importedCanvases() const { return m_importedCanvases; }
    const std::vector<std::shared_ptr<CanvasGroup>>& canvasGroupsInOrder() const { return m_canvasGroupsInOrder; }
    const std::shared_ptr<DLImage>& imageToEdit() const { return m_imageToEdit; }
    // The fatal issue of the last failed import, for the alert.
    const std::optional<DLImportIssue>& issueToAlert() const { return m_issueToAlert; }
    // Hands the fatal issue to a caller that reports the failure itself: no
    // alert follows for it.
    std::optional<DLImportIssue> takeIssueToAlert();
    // The fatal issue of the latest failure since the last batch started,
    // kept after its alert for a caller that reports the failure itself.
    const std::optional<DLImportIssue>& lastFailure() const { return m_lastFailure; }
    // The issues of the imports of the last batch that still came in, in
    // the order they arrived (the window shows none of them; a caller
    // without one reports them).
    const std::vector<DLImportIssue>& lastIssues() const { return m_lastIssues; }
    // The bounding box of the imported graphics while exactly one canvas has
    // been finished, else the null rectangle.
    const platform::Rect& importedRectInSingleCanvas() const { return m_importedRectInSingleCanvas; }
    // Whether a batch has started and not yet ended.
    bool isImporting() const { return m_importCount > 0; }
    // Whether the delayed clean-up of a finished batch is still to run.
    bool isFinishPending() const { return m_pendingFinish.has_value() && !m_pendingFinish->isCancelled(); }

private:
    std::shared_ptr<CanvasGroup> canvasGroupForSize(const platform::Size& size);
    void showIssueAlert();

    std::weak_ptr<DLDocument> m_document;
    qsizetype m_importCount = 0;
    qsizetype m_importIndex = 0;
    CanvasGroup m_importedCanvases;
    std::shared_ptr<CanvasGroup> m_currentCanvasGroup;
    std::vector<std::shared_ptr<CanvasGroup>> m_canvasGroupsInOrder;
    // Keyed by the bit patterns of width and height: exact sizes, and a total
    // order even for values that compare unordered.
    std::map<std::pair<quint64, quint64>, std::shared_ptr<CanvasGroup>> m_canvasGroupsBySize;
    std::shared_ptr<DLCanvas> m_canvasToDelete;
    std::shared_ptr<DLImage> m_imageToEdit;
    std::optional<DLImportIssue> m_issueToAlert;
    std::optional<DLImportIssue> m_lastFailure;
    std::vector<DLImportIssue> m_lastIssues;
    platform::Rect m_importedRectInSingleCanvas = platform::Rect::null();

    // The progress text is rebuilt only when its parts change: a batch sends
    // many updates with the same title.
    QString m_progressTitle;
    QString m_progressText;
    qsizetype m_progressTextIndex = -1;
    qsizetype m_progressTextCount = -1;

    // Cancelled when the controller goes, so no task runs on a dead one.
    std::optional<platform::Executor::Handle> m_pendingFinish;
    std::optional<platform::Executor::Handle> m_pendingAlert;
};
