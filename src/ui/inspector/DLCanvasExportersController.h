#pragma once
// The image-export box of the inspector: the toggle section heading the box
// (its add action gives every selected canvas the next free PNG exporter and
// opens that exporter's settings), then one row per distinct exporter of the
// selected canvases. Equal exporters of several canvases share a row; a row
// whose exporter only some selected canvases hold is drawn in the invalid
// colour, and editing it gives the edited exporter to all of them.
//
// Exporters are values: a row never edits its exporter; it swaps in a
// changed copy (one undo step "Change Canvas Export Settings" per canvas
// change), and the controller re-keys the row so that it keeps its place.
//
// Main thread only.

#include "foundation/NRVNotificationCenter.h"
#include "platform/Color.h"
#include "ui/inspector/DLItemInspectorController.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class DLCanvas;
class DLCanvasExporterProtocol;
class DLCanvasExportersController;
class DLDocument;

// The row of one exporter.
class DLCanvasExportInspectorController : public DLItemInspectorController {
    DL_OBJECT(DLCanvasExportInspectorController, DLItemInspectorController)
public:
    static const QString kCanvasNamePlaceholder;  // "Canvas Name"

    // What the row's button shows.
    struct Title {
        QString text;
        platform::Color color;
        // The leading characters drawn at half alpha (the placeholder's).
        qsizetype placeholderLength = 0;
        bool showsWarning = false;
    };

    DLCanvasExportInspectorController();
    ~DLCanvasExportInspectorController() override;

    const std::shared_ptr<DLCanvasExporterProtocol>& exporter() const { return m_exporter; }
    void setExporter(const std::shared_ptr<DLCanvasExporterProtocol>& exporter) { m_exporter = exporter; }
    DLCanvasExportersController* canvasExportersController() const { return m_canvasExportersController; }
    void setCanvasExportersController(DLCanvasExportersController* controller)
    {
        m_canvasExportersController = controller;
    }
    // The selected canvases (the items' selected objects).
    std::vector<std::shared_ptr<DLCanvas>> selectedCanvases() const;

    void setItems(const std::shared_ptr<platform::ArrayController>& items) override;
    // Recomputes the title, its colour and the warning image.
    void update();
    const Title& title() const { return m_title; }
    const platform::Color& textColor() const { return m_title.color; }

    // Replaces the row's exporter with the new one in every selected canvas
    // (canvases without it receive it).
    void replaceExporterWithExporter(const std::shared_ptr<DLCanvasExporterProtocol>& exporter);
    // Removes the row's exporter from every selected canvas.
    void deleteExporter();
    // Opens the settings popover beside the row's button.
    void showExporterSettings();
    // Whether another exporter of a selected canvas already writes the file
    // name the candidate would write (same extension and suffix).
    bool isConflictForExporter(const DLCanvasExporterProtocol& candidate) const;
    // A suffix for the candidate that no exporter of its extension in the
    // selected canvases uses: its own, its stem without trailing digits and
    // spaces, or the stem followed by 2, 3, …
    QString conflictResolvingSuffixForExporter(const DLCanvasExporterProtocol& candidate) const;

    // The row's button (made with the view; null before).
    QWidget* button() const;

private:
    void applyTitleToButton();

    std::shared_ptr<DLCanvasExporterProtocol> m_exporter;
    DLCanvasExportersController* m_canvasExportersController = nullptr;
    Title m_title;
};

// The toggle section heading the image-export box.
class DLImageExportToggleInspectorController : public DLItemInspectorController {
    DL_OBJECT(DLImageExportToggleInspectorController, DLItemInspectorController)
public:
    DLImageExportToggleInspectorController() = default;
    using DLItemInspectorController::DLItemInspectorController;

    // A new PNG exporter (size type 0) with the first free suffix among the
    // PNG exporters given: "" at 1, "@2x" at 2, "@3x" at 3, then "_1", "_2"…
    // at 1.
    template <class Range>
    static std::shared_ptr<DLCanvasExporterProtocol> nextAvailableExporterForExporters(const Range& exporters)
    {
        return nextAvailableExporter(std::vector<std::shared_ptr<DLCanvasExporterProtocol>>(exporters.begin(),
                                                                                           exporters.end()));
    }
    static std::shared_ptr<DLCanvasExporterProtocol>
    nextAvailableExporter(const std::vector<std::shared_ptr<DLCanvasExporterProtocol>>& exporters);
    // Opens the image-export box, gives every selected canvas the next free
    // PNG exporter and opens its settings.
    void addExporter();
    // The section's view gets its add button.
    void setItems(const std::shared_ptr<platform::ArrayController>& items) override;
};

class DLCanvasExportersController {
public:
    explicit DLCanvasExportersController(const std::shared_ptr<DLDocument>& document);
    ~DLCanvasExportersController();
    DLCanvasExportersController(const DLCanvasExportersController&) = delete;
    DLCanvasExportersController& operator=(const DLCanvasExportersController&) = delete;

    using RowPtr = std::shared_ptr<DLCanvasExportInspectorController>;
    using ExporterPtr = std::shared_ptr<DLCanvasExporterProtocol>;

    // The rows of the shown exporters in their order (made on demand).
    std::vector<RowPtr> inspectorControllers();
    // Rebuilds the shown list from the sorted exporters. Rows are reused
    // while their exporter object stays; during a substitution kept
    // exporters stay where they were.
    void updateUsingExporters(const std::vector<ExporterPtr>& exporters, DLInspectorViewController* panel = nullptr);
    const std::vector<ExporterPtr>& currentExporters() const { return m_currentExporters; }
    // The rows of the exporter, made when there are none.
    const std::vector<RowPtr>& inspectorsForExporter(const ExporterPtr& exporter);
    // Rows already made for the key (none when absent).
    std::vector<RowPtr> existingInspectorsForExporterKey(quint64 key) const;
    void removeInspectorsForExporter(const ExporterPtr& exporter);
    void removeInspectorsForExporterKey(quint64 key);
    // Gives the old exporter's rows the new exporter, in place.
    void replaceExporter(const ExporterPtr& oldExporter, const ExporterPtr& newExporter);
    void showSettingsOfExporter(const ExporterPtr& exporter);

    void beginExplicitInspectorSubstitution() { m_substitutionPending = true; }
    void endExplicitInspectorSubstitution() { m_substitutionPending = false; }
    // While a row is being replaced the panel does not lay out.
    bool isExplicitInspectorSubsitutionPending() const { return m_substitutionPending; }

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    DLInspectorViewController* panel() const { return m_panel; }

    // Follows the document: sequences whose variable stopped being a
    // parameter lose it in every canvas; rows of renamed canvases' exporters
    // refresh their titles.
    void documentDidChange(const NRVNotification& notification);

private:
    std::weak_ptr<DLDocument> m_document;
    DLInspectorViewController* m_panel = nullptr;
    std::map<quint64, std::vector<RowPtr>> m_inspectorsForExporter;
    std::vector<ExporterPtr> m_currentExporters;
    bool m_substitutionPending = false;
    NRVObserver m_observer;
};
