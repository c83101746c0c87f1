#pragma once
// The export sheet: lists the canvases whose images will be written, asks
// for a folder and writes the images there (each file atomically). A
// failure is shown; a success remembers the folder for "Export Again".

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

class DLDocument;

class DLCanvasExportWindowController {
public:
    DLCanvasExportWindowController();
    ~DLCanvasExportWindowController();
    DLCanvasExportWindowController(const DLCanvasExportWindowController&) = delete;
    DLCanvasExportWindowController& operator=(const DLCanvasExportWindowController&) = delete;

    // Shows the sheet on the window; its "Export…" button asks for the folder.
    void beginSheetForDocument(const std::shared_ptr<DLDocument>& document, QWidget* window);
    // Exports the document's images into the folder; failures are presented.
    bool exportToFolder(const std::shared_ptr<DLDocument>& document, const QUrl& folder, QWidget* window);
    QDialog* sheet() const { return m_sheet; }
    int sheetCount() const { return m_sheetCount; }

private:
    void chooseFolderAndExport(const std::shared_ptr<DLDocument>& document, QWidget* window);

    QPointer<QDialog> m_sheet;
    QPointer<QLabel> m_summary;
    int m_sheetCount = 0;
};
