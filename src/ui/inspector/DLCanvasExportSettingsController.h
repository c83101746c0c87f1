#pragma once
// The settings popover of an exporter row: the exporter's kind (PNG, PDF,
// SVG, vector drawable, PNG sequence, animated GIF), its size as a scale or
// a fixed width or height in pixels, its file-name suffix, and for sequences
// the animated variable, range, frame count and easing.
//
// It never edits the exporter: each setter builds an exporter that differs
// in that one field and hands it to the row, which swaps it into the
// selected canvases (one undo step "Change Canvas Export Settings"). A
// change that would give two exporters of a selected canvas the same file
// name is dropped. The default suffixes ("", "@2x", "@3x") follow the scale,
// and a kind change resolves suffix clashes.
//
// The logic works without widgets; showForRow builds the popover's view
// ("DLCanvasExportSettings") on platform::ui::Popover.
//
// Main thread only.

#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class DLCanvasExportInspectorController;
class DLCanvasExporterProtocol;
class DLDocument;
class DLVariable;
class QWidget;

namespace platform::ui {
class Popover;
}

class DLCanvasExportSettingsController {
public:
    // Kinds by pop-up tag.
    enum ExporterType : qint64 {
        TypePNG = 1,
        TypePDF = 4,
        TypeSVG = 5,
        TypeVectorDrawables = 6,
        TypePNGSequence = 11,
        TypeGIFSequence = 12,
    };
    static const QString kNoVariableTitle;       // "No Variable"
    static const QString kVariableMenuTitle;     // "Animated Variable"
    static constexpr double kSectionBottom = 2;  // the lowest section's y, and the extra height

    DLCanvasExportSettingsController(const std::shared_ptr<DLCanvasExportInspectorController>& row,
                                     const std::shared_ptr<DLDocument>& document);
    ~DLCanvasExportSettingsController();
    DLCanvasExportSettingsController(const DLCanvasExportSettingsController&) = delete;
    DLCanvasExportSettingsController& operator=(const DLCanvasExportSettingsController&) = delete;

    // Opens the popover beside the row's button (light appearance,
    // transient, on the button's minimum-x edge).
    static void showForRow(DLCanvasExportInspectorController& row, const std::shared_ptr<DLDocument>& document);
    // The controller of the popover shown now (tests), or null.
    static DLCanvasExportSettingsController* shownController();

    std::shared_ptr<DLCanvasExportInspectorController> row() const { return m_row.lock(); }
    std::shared_ptr<DLCanvasExporterProtocol> exporter() const;

    // ---- the properties (read through the row's current exporter)
    qint64 exporterType() const;
    void setExporterType(qint64 tag);
    QString suffix() const;
    void setSuffix(const QString& suffix);
    double size() const;
    void setSize(double size);
    qint64 sizeType() const;
    void setSizeType(qint64 sizeType);
    std::shared_ptr<DLVariable> variable() const;
    void setVariable(const std::shared_ptr<DLVariable>& variable);
    double minimalValue() const;
    void setMinimalValue(double value);
    double maximalValue() const;
    void setMaximalValue(double value);
    qint64 numberOfFrames() const;
    // Truncated toward zero; NaN gives 0 and values past the integer range
    // saturate, so typed text never reaches an undefined cast.
    void setNumberOfFrames(double frames);
    qint64 sequenceEasing() const;
    void setSequenceEasing(qint64 easing);

    // Hands the exporter to the row unless it clashes with another one.
    void replaceExporterWithExporter(const std::shared_ptr<DLCanvasExporterProtocol>& exporter);

    // ---- what the view shows
    // " ×" for a scale, " px" for a pixel size.
    QString sizeFieldLabel() const;
    // The exporter's extension as the suffix field shows it.
    QString suffixFieldLabel() const;
    struct Sections {
        bool sequence = false;
        bool suffix = true;
        bool size = false;
        bool exportType = true;
    };
    Sections visibleSections() const;
    // Stacks the shown sections from the bottom (sequence, suffix, size,
    // export type) at y = 2: their y positions (-1 when hidden) and the
    // content height (their heights plus 2).
    struct Layout {
        double sequenceY = -1, suffixY = -1, sizeY = -1, exportTypeY = -1;
        double height = 0;
    };
    static Layout layoutSections(const Sections& shown, double sequenceHeight, double suffixHeight,
                                 double sizeHeight, double exportTypeHeight);
    // The variable menu: "No Variable" (no variable), then the document's
    // variables the sequence accepts, in library order (none for other kinds).
    std::vector<std::pair<QString, std::shared_ptr<DLVariable>>> variableMenuItems() const;

    static qint64 framesFromDouble(double frames);

    // The popover's view (null until shown).
    QWidget* view() const { return m_view; }
    // Re-reads every field from the exporter.
    void updateFields();

private:
    std::shared_ptr<DLCanvasExporterProtocol> withDefaultSuffixIfUnchanged(
        const std::shared_ptr<DLCanvasExporterProtocol>& current,
        const std::shared_ptr<DLCanvasExporterProtocol>& changed) const;
    std::shared_ptr<DLCanvasExporterProtocol> sequenceWith(const std::shared_ptr<DLVariable>& variable,
                                                           double minimal, double maximal, qint64 frames,
                                                           qint64 easing) const;
    void buildView();

    std::weak_ptr<DLCanvasExportInspectorController> m_row;
    std::weak_ptr<DLDocument> m_document;
    QPointer<QWidget> m_view;
    bool m_updating = false;
};

// Guards the suffix field: a suffix that another exporter of the same
// extension in the selected canvases uses is refused; the field shows the
// old suffix again beside a warning mark whose tool tip says why.
class DLCanvasExporterSuffixFormatter {
public:
    static const QString kUniqueNamesMessage;  // "Exported files must have unique names."

    struct Result {
        QString objectValue;
        bool clash = false;
    };
    // Never refuses: a clashing text becomes the row exporter's suffix.
    static Result check(const DLCanvasExportInspectorController& row, const QString& typed);
};
