#pragma once
// The listener of one export run: it turns the callbacks of the drivers,
// canvases and exporters into a tree of progress nodes and shows the root's
// fraction with a status text in the document window's progress sheet.
//
// The root counts 2 units: making the files, then saving them. Every "will"
// call opens a child worth one unit of the current node that counts the
// announced number of items; its "did end" call finishes it and advances the
// parent by one, so each level moves evenly and the bar only grows.
//
// Cancel is latched: once the user pressed the sheet's cancel button,
// exportShouldCancel answers true for the rest of the run, whatever the
// sheet says later.
//
// Main thread only. The document owns the controller of the running export;
// the controller holds the document without ownership.

#include "foundation/DLProgress.h"
#include "model/document/DLCanvasExporterProtocol.h"

#include <QString>

#include <memory>

class DLDocument;

class DLExportProgressController : public DLCanvasExporterDelegate {
public:
    explicit DLExportProgressController(const std::shared_ptr<DLDocument>& document);
    DLExportProgressController(const DLExportProgressController&) = delete;
    DLExportProgressController& operator=(const DLExportProgressController&) = delete;

    void willGenerateResourcesWithCanvases(quint64 count) override;
    void willExportCanvasOfName(const QString& name, quint64 exporterCount) override;
    void willUseExporterWithFrames(quint64 frameCount) override;
    void didGenerateFrameWithinExporter() override;
    void didEndUsingExporter() override;
    void didEndExportingCanvas() override;
    void didEndGeneratingResources() override;
    void willSaveResources(quint64 fileCount) override;
    void didSaveResource() override;
    void didEndSavingResources() override;
    bool exportShouldCancel() override;

    // Finishes the current node and makes its nearest unfinished ancestor
    // current, advanced by one.
    void unnestProgress();

    const std::shared_ptr<DLProgress>& rootProgress() const { return m_root; }
    const std::shared_ptr<DLProgress>& currentProgress() const { return m_currentProgress; }
    const QString& message() const { return m_message; }

private:
    void nest(quint64 count);
    void advance();
    void updateProgressSheet();

    std::weak_ptr<DLDocument> m_document;
    std::shared_ptr<DLProgress> m_root;
    std::shared_ptr<DLProgress> m_currentProgress;
    QString m_message;
    bool m_exportShouldCancel = false;
};
