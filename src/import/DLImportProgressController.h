#pragma once
// The document's side of an import: collects the canvases a batch imported
// and, when the batch ends, removes the untouched initial canvas of a document
// that was opened by importing a file.

#include "import/DLImporter.h"

#include <memory>
#include <optional>
#include <vector>

class DLCanvas;
class DLDocument;

class DLImportProgressController : public DLImporterDelegate {
public:
    explicit DLImportProgressController(const std::shared_ptr<DLDocument>& document);

    // Marks the first canvas of the first desk for deletion after the import
    // when its root group holds no shapes and no groups.
    void deleteInitialCanvasAfterImport();
    std::shared_ptr<DLCanvas> canvasToDelete() const { return m_canvasToDelete; }
    const std::vector<std::shared_ptr<DLCanvas>>& importedCanvases() const { return m_importedCanvases; }

    void importWillStartSequence(qsizetype count) override;
    void importWillBeginWithType(const QString&, const QString&) override {}
    void importCreatedCanvas(const std::shared_ptr<DLCanvas>&) override {}
    void importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                              const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                              const platform::Rect& boundingBox) override;
    bool importShouldCancel() override { return false; }
    void importDidUpdateProgressTo(double, const QString&) override {}
    void importResultedInImage(const std::shared_ptr<DLImage>&, bool) override {}
    void importFinishedWithIssues(const std::vector<DLImportIssue>&) override {}
    void importFailedWithIssue(const DLImportIssue& issue) override;
    void importDidCancel() override {}
    void importDidEndSequence() override;

    // The clean-up after a batch: deletes the marked canvas unless it is the
    // only canvas of its desk or was itself imported.
    void finishImportingProgress();
    // The fatal issue of the last failed import, for the alert.
    const std::optional<DLImportIssue>& issueToAlert() const { return m_issueToAlert; }

private:
    std::weak_ptr<DLDocument> m_document;
    qsizetype m_importCount = 0;
    std::vector<std::shared_ptr<DLCanvas>> m_importedCanvases;
    std::shared_ptr<DLCanvas> m_canvasToDelete;
    std::optional<DLImportIssue> m_issueToAlert;
};
