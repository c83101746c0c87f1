#pragma once
// The image-export box of the inspector: one row controller per image
// exporter of the selected canvases, kept across selection passes while its
// exporter stays, and the toggle section heading the box.

#include "ui/inspector/DLItemInspectorController.h"

#include <memory>
#include <vector>

class DLCanvasExporterProtocol;
class DLDocument;

// The section of one exporter.
class DLCanvasExportInspectorController : public DLItemInspectorController {
    DL_OBJECT(DLCanvasExportInspectorController, DLItemInspectorController)
public:
    DLCanvasExportInspectorController();
    const std::shared_ptr<DLCanvasExporterProtocol>& exporter() const { return m_exporter; }
    void setExporter(const std::shared_ptr<DLCanvasExporterProtocol>& exporter) { m_exporter = exporter; }

private:
    std::shared_ptr<DLCanvasExporterProtocol> m_exporter;
};

// The toggle section heading the image-export box.
class DLImageExportToggleInspectorController : public DLItemInspectorController {
    DL_OBJECT(DLImageExportToggleInspectorController, DLItemInspectorController)
public:
    DLImageExportToggleInspectorController() = default;
    using DLItemInspectorController::DLItemInspectorController;
};

class DLCanvasExportersController {
public:
    explicit DLCanvasExportersController(const std::shared_ptr<DLDocument>& document);

    // One row per exporter, in the order last given.
    const std::vector<std::shared_ptr<DLCanvasExportInspectorController>>& inspectorControllers() const
    {
        return m_rows;
    }
    // Rows whose exporter is still among the given ones are kept; new
    // exporters get new rows.
    void updateUsingExporters(const std::vector<std::shared_ptr<DLCanvasExporterProtocol>>& exporters,
                              DLInspectorViewController* panel);
    // While a row is being replaced the panel does not lay out.
    bool isExplicitInspectorSubsitutionPending() const { return m_substitutionPending; }

private:
    std::weak_ptr<DLDocument> m_document;
    std::vector<std::shared_ptr<DLCanvasExportInspectorController>> m_rows;
    bool m_substitutionPending = false;
};
