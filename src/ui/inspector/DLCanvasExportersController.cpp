#include "ui/inspector/DLCanvasExportersController.h"

#include "model/document/DLCanvasExporterProtocol.h"
#include "model/document/DLDocument.h"
#include "ui/inspector/DLInspectorView.h"

#include <algorithm>

DL_DEFINE_CLASS(DLCanvasExportInspectorController)
DL_DEFINE_CLASS(DLImageExportToggleInspectorController)

DLCanvasExportInspectorController::DLCanvasExportInspectorController()
    : DLItemInspectorController(QStringLiteral("DLCanvasExportInspector"), QStringLiteral("ImageExport"), false,
                                QStringLiteral("DLCanvasProtocol"))
{
}

DLCanvasExportersController::DLCanvasExportersController(const std::shared_ptr<DLDocument>& document)
    : m_document(document)
{
}

void DLCanvasExportersController::updateUsingExporters(const std::vector<std::shared_ptr<DLCanvasExporterProtocol>>& exporters,
                                                       DLInspectorViewController* panel)
{
    std::vector<std::shared_ptr<DLCanvasExportInspectorController>> rows;
    rows.reserve(exporters.size());
    for (const auto& exporter : exporters) {
        std::shared_ptr<DLCanvasExportInspectorController> row;
        for (const auto& old : m_rows)
            if (old->exporter() && old->exporter()->key() == exporter->key()) {
                row = old;
                break;
            }
        if (!row) {
            row = std::make_shared<DLCanvasExportInspectorController>();
            row->setExporter(exporter);
            row->setInspectorViewController(panel);
            row->setDocument(m_document.lock());
        }
        rows.push_back(row);
    }
    // Rows whose exporter went away leave the panel.
    for (const auto& old : m_rows)
        if (std::find(rows.begin(), rows.end(), old) == rows.end()) {
            old->setItems(nullptr);
            old->setItem(nullptr);
            if (old->isViewLoaded() && old->view())
                old->view()->removeFromSuperview();
        }
    m_rows = std::move(rows);
}
