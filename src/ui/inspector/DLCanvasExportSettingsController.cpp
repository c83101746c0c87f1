/*
 * Turns edits in the settings popover of one exporter row into replacement exporters, and shows
 * the result in its widgets. An edit runs from a widget signal to a setter, which builds a new
 * exporter from the current one and passes it to replaceExporterWithExporter, where a null or
 * clashing one is dropped. Where a setter ends in updateFields, the widgets are read again from
 * the exporter then in place, whether or not the change went through. No exporter value is cached
 * here: the getters reach it through a weak pointer to the row and give zero, empty or null once
 * the row is gone. One popover and its controller live in shownSettings, and showForRow tears down
 * the old pair before it makes a new one.
 */
#include "ui/inspector/DLCanvasExportSettingsController.h"

#include "artwork/DLLooksmithExtras.h"
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequence.h"
#include "export/DLCanvasExporterSequenceGIF.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/ui/Popover.h"
#include "ui/InterfaceAdditions.h"
#include "ui/inspector/DLCanvasExportersController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

const QString DLCanvasExportSettingsController::kNoVariableTitle = QStringLiteral("No Variable");
const QString DLCanvasExportSettingsController::kVariableMenuTitle = QStringLiteral("Animated Variable");
const QString DLCanvasExporterSuffixFormatter::kUniqueNamesMessage =
    QStringLiteral("Exported files must have unique names.");

namespace {

// Section heights in pixels. updateFields passes the same constants to layoutSections for stacking
// and to the widgets as their real heights, so both uses must agree or the sections would overlap
// or leave gaps.
constexpr double kSequenceSectionHeight = 112;
constexpr double kSuffixSectionHeight = 30;
constexpr double kSizeSectionHeight = 30;
constexpr double kExportTypeSectionHeight = 32;
constexpr double kPopoverWidth = 240;
// The sections are about a field high: the style's layout margins would
// leave a field of a one-line section a few pixels, cutting its text off.
const QMargins kRowMargins(8, 2, 8, 2);

// The popover shown now and its controller (one at a time: it is transient).
struct ShownSettings {
    // Goes null by itself when the popover is destroyed elsewhere, so it can be tested before use.
    QPointer<platform::ui::Popover> popover;
    // Stays alive after the popover closes, until the next showForRow replaces it.
    std::unique_ptr<DLCanvasExportSettingsController> controller;
};
ShownSettings& shownSettings()
{
    // Never destroyed: its widgets must not outlive the application object
    // at exit.
    static ShownSettings* shown = new ShownSettings;
    return *shown;
}

// Null both for a null exporter and for one that is not a sequence, so callers need a single test.
// Animated GIFs pass as sequences too.
std::shared_ptr<DLCanvasExporterSequence> asSequence(const std::shared_ptr<DLCanvasExporterProtocol>& exporter)
{
    return std::dynamic_pointer_cast<DLCanvasExporterSequence>(exporter);
}

double parseNumber(const QString& text, double fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Twelve significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, and a whole 400
// shows as 400 without a decimal point.
QString formatNumber(double value)
{
    return QString::number(value, 'g', 12);
}

} // namespace

// Both references are weak, so an open popover keeps neither the row nor the document alive. The
// view stays null until buildView, and the setters work without it.
DLCanvasExportSettingsController::DLCanvasExportSettingsController(
    const std::shared_ptr<DLCanvasExportInspectorController>& row, const std::shared_ptr<DLDocument>& document)
    : m_row(row), m_document(document)
{
}

// The view may already have been destroyed by another owner; m_view is then null and the delete
// does nothing. Otherwise deleting it also drops the signal connections, whose lambdas hold a raw
// pointer to this controller.
DLCanvasExportSettingsController::~DLCanvasExportSettingsController()
{
    delete m_view.data();
}

// Looked up afresh on each call, since a change swaps in another object. A pointer taken before
// replaceExporterWithExporter still refers to the old exporter afterwards.
std::shared_ptr<DLCanvasExporterProtocol> DLCanvasExportSettingsController::exporter() const
{
    const auto r = row();
    return r ? r->exporter() : nullptr;
}

// With no exporter this is 0, which matches no ExporterType, so the format pop-up falls back to
// its first entry.
qint64 DLCanvasExportSettingsController::exporterType() const
{
    const auto e = exporter();
    return e ? e->tag() : 0;
}

QString DLCanvasExportSettingsController::suffix() const
{
    const auto e = exporter();
    return e ? e->suffix() : QString();
}

double DLCanvasExportSettingsController::size() const
{
    const auto e = exporter();
    return e ? e->size() : 0;
}

qint64 DLCanvasExportSettingsController::sizeType() const
{
    const auto e = exporter();
    return e ? e->sizeType() : 0;
}

// Null means either that no variable is chosen or that the exporter is not a sequence; the two
// cases look the same to the caller.
std::shared_ptr<DLVariable> DLCanvasExportSettingsController::variable() const
{
    const auto s = asSequence(exporter());
    return s ? s->variable() : nullptr;
}

double DLCanvasExportSettingsController::minimalValue() const
{
    const auto s = asSequence(exporter());
    return s ? s->minimalValue() : 0;
}

double DLCanvasExportSettingsController::maximalValue() const
{
    const auto s = asSequence(exporter());
    return s ? s->maximalValue() : 0;
}

qint64 DLCanvasExportSettingsController::numberOfFrames() const
{
    const auto s = asSequence(exporter());
    return s ? s->numberOfFrames() : 0;
}

qint64 DLCanvasExportSettingsController::sequenceEasing() const
{
    const auto s = asSequence(exporter());
    return s ? s->sequenceEasing() : 0;
}

// The one gate to the row for the setters. A missing row, a null exporter or a name conflict ends
// the call silently, so setters can pass on the null that sequenceWith returns without testing it
// first.
void DLCanvasExportSettingsController::replaceExporterWithExporter(
    const std::shared_ptr<DLCanvasExporterProtocol>& exporter)
{
    const auto r = row();
    if (!r || !exporter || r->isConflictForExporter(*exporter))
        return;
    r->replaceExporterWithExporter(exporter);
}

// Compares the old exporter's suffix with its own default to tell whether it was customised. Going
// from scale 1 with an empty suffix to scale 2 makes the new default "@2x", which is adopted; a
// suffix such as "-big" stays.
std::shared_ptr<DLCanvasExporterProtocol> DLCanvasExportSettingsController::withDefaultSuffixIfUnchanged(
    const std::shared_ptr<DLCanvasExporterProtocol>& current,
    const std::shared_ptr<DLCanvasExporterProtocol>& changed) const
{
    const auto r = row();
    if (!r || !current || !changed || current->suffix() != current->defaultSuffix())
        return changed;
    // A suffix the user left at its default follows the new default.
    auto candidate = changed->exporterByChangingSuffix(changed->defaultSuffix());
    // If the new default is already taken, the changed exporter keeps the old suffix, so that the
    // size or kind change itself is not lost to a name conflict.
    return candidate && !r->isConflictForExporter(*candidate) ? candidate : changed;
}

// Builds an exporter of the chosen kind, carrying over suffix, size and size type. The suffix is
// then settled in two steps, first the default and then the conflict, before the exporter goes to
// the row.
void DLCanvasExportSettingsController::setExporterType(qint64 tag)
{
    const auto current = exporter();
    const auto r = row();
    if (!current || !r)
        return;
    const QString currentSuffix = current->suffix();
    const double currentSize = current->size();
    const qint64 currentSizeType = current->sizeType();
    std::shared_ptr<DLCanvasExporterProtocol> next;
    switch (tag) {
    case TypePNG: next = DLCanvasExporterPNG::exporterWithSuffix(currentSuffix, currentSize, currentSizeType); break;
    case TypePDF: next = DLCanvasExporterPDF::exporterWithSuffix(currentSuffix, currentSize, currentSizeType); break;
    case TypeSVG: next = DLCanvasExporterSVG::exporterWithSuffix(currentSuffix, currentSize, currentSizeType); break;
    case TypeVectorDrawables:
        next = DLCanvasExporterVectorDrawables::exporterWithSuffix(currentSuffix, currentSize, currentSizeType);
        break;
    case TypePNGSequence:
    case TypeGIFSequence: {
        // Switching between the PNG sequence and the GIF keeps the animation settings. Coming from
        // a still kind, the sequence starts with no variable, a range of 0 to 100, 10 frames and
        // easing 0, which the pop-up lists as Linear.
        const auto sequence = asSequence(current);
        const auto variable = sequence ? sequence->variable() : nullptr;
        const double minimal = sequence ? sequence->minimalValue() : 0;
        const double maximal = sequence ? sequence->maximalValue() : 100;
        const qint64 frames = sequence ? sequence->numberOfFrames() : 10;
        const qint64 easing = sequence ? sequence->sequenceEasing() : 0;
        // Image files one per frame, or every frame in one animated GIF.
        if (tag == TypePNGSequence)
            next = DLCanvasExporterSequence::exporterWithSuffix(currentSuffix, currentSize, currentSizeType, variable,
                                                                minimal, maximal, frames, easing,
                                                                QStringLiteral("DLCanvasExporterPNG"));
        else
            next = DLCanvasExporterSequenceGIF::exporterWithSuffix(currentSuffix, currentSize, currentSizeType,
                                                                   variable, minimal, maximal, frames, easing,
                                                                   QStringLiteral("DLCanvasExporterGIF"));
        break;
    }
    default:
        // An unknown tag leaves the exporter as it is: the return comes before anything is built
        // or replaced.
        platform::softAssertionFailed(QStringLiteral("Selected item doesn't correspond to any exporter type."));
        return;
    }
    next = withDefaultSuffixIfUnchanged(current, next);
    // Has to follow the default-suffix step, because the conflict must be resolved for the suffix
    // and extension that will really be used. Here a clash changes the suffix, whereas in the
    // other setters it cancels the edit.
    next = next->exporterByChangingSuffix(r->conflictResolvingSuffixForExporter(*next));
    replaceExporterWithExporter(next);
    updateFields();
}

// Makes no clash test of its own: replaceExporterWithExporter refuses a taken suffix. The field's
// handler checks earlier only so that it can show the warning mark.
void DLCanvasExportSettingsController::setSuffix(const QString& suffix)
{
    const auto current = exporter();
    if (current)
        replaceExporterWithExporter(current->exporterByChangingSuffix(suffix));
    updateFields();
}

void DLCanvasExportSettingsController::setSize(double size)
{
    const auto current = exporter();
    if (!current)
        return;
    // The suffix is judged against the exporter before the size change, since the default depends
    // on the size.
    replaceExporterWithExporter(withDefaultSuffixIfUnchanged(current, current->exporterByChangingSize(size)));
    updateFields();
}

// Changes the unit of the size and, where it can, converts the number so that the output keeps its
// pixel size. On a 200 by 100 canvas a fixed width of 400 is scale 2, so Scale gives 2 and Fixed
// Height gives 200. A width of 300 is scale 1.5, so the number stays 300 and only the unit
// changes.
void DLCanvasExportSettingsController::setSizeType(qint64 newType)
{
    const auto current = exporter();
    const auto r = row();
    if (!current || !r)
        return;
    double newSize = current->size();
    const auto canvases = r->selectedCanvases();
    // Converting needs one width and height; with several canvases selected, or none, the number
    // is kept as typed.
    if (canvases.size() == 1) {
        const double w = canvases.front()->width();
        const double h = canvases.front()->height();
        double scale = 0;
        // Brings the current size to a scale first, so that the step below needs just one
        // conversion for each new unit.
        switch (current->sizeType()) {
        case 0: scale = current->size(); break;
        case 1: scale = w != 0 ? current->size() / w : 0; break;
        case 2: scale = h != 0 ? current->size() / h : 0; break;
        default: scale = 0; break;
        }
        // Only a small whole scale converts: the pixels stay the same.
        if (std::isfinite(scale) && scale < 4 && scale == std::floor(scale)) {
            if (newType == 0)
                newSize = scale;
            else if (newType == 1)
                newSize = w * scale;
            else if (newType == 2)
                newSize = h * scale;
        }
    }
    // Size and unit change on intermediate exporters, and only the final one reaches the row, so
    // the row sees a single replacement.
    auto next = current->exporterByChangingSize(newSize);
    next = next ? next->exporterByChangingSizeType(newType) : nullptr;
    replaceExporterWithExporter(next);
    updateFields();
}

// Rebuilds the current sequence with new animation settings, keeping its suffix, size, size type
// and frame class. Returns null for other kinds, which makes the sequence setters do nothing on
// them.
std::shared_ptr<DLCanvasExporterProtocol> DLCanvasExportSettingsController::sequenceWith(
    const std::shared_ptr<DLVariable>& variable, double minimal, double maximal, qint64 frames, qint64 easing) const
{
    const auto sequence = asSequence(exporter());
    if (!sequence)
        return nullptr;
    // The frame exporter's class name is handed on so that the frames keep their format; PNG
    // stands in when the sequence has no frame exporter.
    const QString frameClass =
        sequence->frameExporter() ? sequence->frameExporter()->className() : QStringLiteral("DLCanvasExporterPNG");
    // Tested before the general case, because a GIF is a sequence as well and would otherwise turn
    // into a PNG sequence on the first edit of its range.
    if (std::dynamic_pointer_cast<DLCanvasExporterSequenceGIF>(sequence))
        return DLCanvasExporterSequenceGIF::exporterWithSuffix(sequence->suffix(), sequence->size(),
                                                               sequence->sizeType(), variable, minimal, maximal,
                                                               frames, easing, frameClass);
    return DLCanvasExporterSequence::exporterWithSuffix(sequence->suffix(), sequence->size(), sequence->sizeType(),
                                                        variable, minimal, maximal, frames, easing, frameClass);
}

// A null variable is a valid choice and stands for the "No Variable" entry. The other four
// settings are read back from the current exporter and passed on unchanged.
void DLCanvasExportSettingsController::setVariable(const std::shared_ptr<DLVariable>& variable)
{
    replaceExporterWithExporter(sequenceWith(variable, minimalValue(), maximalValue(), numberOfFrames(), sequenceEasing()));
    updateFields();
}

void DLCanvasExportSettingsController::setMinimalValue(double value)
{
    replaceExporterWithExporter(sequenceWith(variable(), value, maximalValue(), numberOfFrames(), sequenceEasing()));
}

void DLCanvasExportSettingsController::setMaximalValue(double value)
{
    replaceExporterWithExporter(sequenceWith(variable(), minimalValue(), value, numberOfFrames(), sequenceEasing()));
}

// Converting a double outside the range of qint64 is undefined in C++, so NaN and large values are
// handled before the cast. 12.9 gives 12, -0.5 gives 0, and 1e30 gives the largest qint64.
qint64 DLCanvasExportSettingsController::framesFromDouble(double frames)
{
    if (std::isnan(frames))
        return 0;
    constexpr double limit = 9223372036854775807.0;  // rounds to 2^63
    // The test is >= because the limit, 2^63, is itself one past the largest qint64.
    if (frames >= limit)
        return std::numeric_limits<qint64>::max();
    // -2^63 is exactly the smallest qint64, so returning the minimum at equality loses nothing.
    if (frames <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(frames));
}

void DLCanvasExportSettingsController::setNumberOfFrames(double frames)
{
    replaceExporterWithExporter(
        sequenceWith(variable(), minimalValue(), maximalValue(), framesFromDouble(frames), sequenceEasing()));
    updateFields();
}

void DLCanvasExportSettingsController::setSequenceEasing(qint64 easing)
{
    replaceExporterWithExporter(sequenceWith(variable(), minimalValue(), maximalValue(), numberOfFrames(), easing));
}

// Size type 0 is a scale; the fixed width and the fixed height are both in pixels.
QString DLCanvasExportSettingsController::sizeFieldLabel() const
{
    return sizeType() == 0 ? QStringLiteral(" \u00D7") : QStringLiteral(" px");
}

QString DLCanvasExportSettingsController::suffixFieldLabel() const
{
    const auto e = exporter();
    return e ? e->extensionForPopover() : QString();
}

// Suffix and export type keep their defaults of true. Size shows for PNG and for sequences; for
// other kinds, or with no exporter, it stays hidden.
DLCanvasExportSettingsController::Sections DLCanvasExportSettingsController::visibleSections() const
{
    Sections shown;
    const auto e = exporter();
    if (asSequence(e)) {
        shown.sequence = true;
        shown.size = true;
    } else {
        shown.size = e && dynamic_cast<const DLCanvasExporterPNG*>(e.get()) != nullptr;
    }
    return shown;
}

// Works in coordinates with y pointing up, so the first section placed is the lowest. With the
// heights used here, a PNG has its suffix at 2, size at 32 and export type at 62, for a height of
// 94. A sequence has them at 114, 144 and 174 above the 112 high sequence section, for a height of
// 206.
DLCanvasExportSettingsController::Layout DLCanvasExportSettingsController::layoutSections(
    const Sections& shown, double sequenceHeight, double suffixHeight, double sizeHeight, double exportTypeHeight)
{
    Layout layout;
    double y = kSectionBottom;
    // A hidden section leaves its position at -1 and does not advance y, so the next shown one
    // closes the gap.
    const auto place = [&y](bool visible, double height, double& at) {
        if (!visible)
            return;
        at = y;
        y += height;
    };
    place(shown.sequence, sequenceHeight, layout.sequenceY);
    place(shown.suffix, suffixHeight, layout.suffixY);
    place(shown.size, sizeHeight, layout.sizeY);
    place(shown.exportType, exportTypeHeight, layout.exportTypeY);
    layout.height = y;
    return layout;
}

std::vector<std::pair<QString, std::shared_ptr<DLVariable>>> DLCanvasExportSettingsController::variableMenuItems() const
{
    // The "No Variable" entry is present even when the exporter is no sequence or the document is
    // gone, so the list is never empty.
    std::vector<std::pair<QString, std::shared_ptr<DLVariable>>> items{{kNoVariableTitle, nullptr}};
    const auto document = m_document.lock();
    if (!asSequence(exporter()) || !document || !document->library())
        return items;
    for (const auto& variable : document->library()->variables())
        if (DLCanvasExporterSequence::isCompatibleWithVariable(variable))
            items.emplace_back(variable->name(), variable);
    return items;
}

// ---- the suffix check

DLCanvasExporterSuffixFormatter::Result DLCanvasExporterSuffixFormatter::check(
    const DLCanvasExportInspectorController& row, const QString& typed)
{
    const auto own = row.exporter();
    const auto canvases = row.selectedCanvases();
    if (canvases.empty() || !own)
        return {typed, false};
    // Looks through the selected canvases for another exporter with the same suffix and extension.
    // A PNG and a PDF may both use "@2x", since their extensions keep the file names apart. The
    // row's own exporter is skipped by address, so typing its present suffix again does not clash
    // with itself.
    for (const auto& canvas : canvases)
        for (const auto& other : canvas->exporters())
            if (other.get() != own.get() && other->suffix() == typed && other->extension() == own->extension())
                return {own->suffix(), true};
    return {typed, false};
}

// ---- the popover

DLCanvasExportSettingsController* DLCanvasExportSettingsController::shownController()
{
    ShownSettings& shown = shownSettings();
    return shown.popover && shown.popover->isShown() ? shown.controller.get() : nullptr;
}

void DLCanvasExportSettingsController::showForRow(DLCanvasExportInspectorController& row,
                                                  const std::shared_ptr<DLDocument>& document)
{
    ShownSettings& shown = shownSettings();
    if (shown.popover)
        shown.popover->close();
    // Clears the QPointer as well. The old popover goes before the old controller, whose
    // destructor then deletes the view only if it still exists.
    delete shown.popover.data();
    shown.controller.reset();
    // Needs a row that a shared_ptr already owns; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    const auto self = std::static_pointer_cast<DLCanvasExportInspectorController>(row.shared_from_this());
    shown.controller = std::make_unique<DLCanvasExportSettingsController>(self, document);
    auto* popover = new platform::ui::Popover;
    // Stored before buildView runs, because the updateFields call at its end sets the content size
    // through shownSettings.
    shown.popover = popover;
    ui::turnOffTransparency(*popover);
    shown.controller->buildView();
    popover->setContentView(shown.controller->view());
    popover->setAnimates(true);
    popover->setBehavior(platform::ui::Popover::Behavior::Transient);
    // Without a button there is nothing to anchor to, and the popover stays built but unshown;
    // shownController then returns null.
    QWidget* button = row.button();
    if (button)
        popover->showRelativeToRect(platform::Rect(0, 0, button->width(), button->height()), button,
                                    platform::ui::RectEdge::MinX);
    shown.controller->updateFields();
}

// Creates the widgets once and connects them. The view has no layout of its own: updateFields
// places the four sections by hand. The object names are the link between the two methods, so a
// renamed widget must be renamed there as well.
void DLCanvasExportSettingsController::buildView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("DLCanvasExportSettings"));
    m_view = view;

    auto* exportTypeSection = new QWidget(view);
    exportTypeSection->setObjectName(QStringLiteral("exportTypeSettings"));
    auto* typeRow = new QHBoxLayout(exportTypeSection);
    typeRow->setContentsMargins(kRowMargins);
    typeRow->addWidget(new QLabel(QStringLiteral("Format:"), exportTypeSection));
    auto* typePopUp = new QComboBox(exportTypeSection);
    typePopUp->setObjectName(QStringLiteral("exportTypePopUp"));
    // The tag travels as item data, and both reading and selecting go through it. The entries can
    // be reordered without touching the tag values.
    const std::pair<const char*, qint64> kinds[] = {{"PNG", TypePNG}, {"PDF", TypePDF}, {"SVG", TypeSVG},
                                                    {"Android Vector Drawable", TypeVectorDrawables},
                                                    {"PNG Sequence", TypePNGSequence},
                                                    {"Animated GIF", TypeGIFSequence}};
    for (const auto& [title, tag] : kinds)
        typePopUp->addItem(QString::fromLatin1(title), tag);
    typeRow->addWidget(typePopUp, 1);

    auto* sizeSection = new QWidget(view);
    sizeSection->setObjectName(QStringLiteral("sizeSettings"));
    auto* sizeRow = new QHBoxLayout(sizeSection);
    sizeRow->setContentsMargins(kRowMargins);
    auto* sizeField = new QLineEdit(sizeSection);
    sizeField->setObjectName(QStringLiteral("sizeField"));
    auto* sizeLabel = new QLabel(sizeSection);
    sizeLabel->setObjectName(QStringLiteral("sizeFieldLabel"));
    auto* sizeTypePopUp = new QComboBox(sizeSection);
    sizeTypePopUp->setObjectName(QStringLiteral("sizeTypePopUp"));
    // The data values are the size types that setSizeType switches on: 0 for a scale, 1 for a
    // width, 2 for a height.
    sizeTypePopUp->addItem(QStringLiteral("Scale"), 0);
    sizeTypePopUp->addItem(QStringLiteral("Fixed Width"), 1);
    sizeTypePopUp->addItem(QStringLiteral("Fixed Height"), 2);
    sizeRow->addWidget(sizeField, 1);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(sizeTypePopUp);

    auto* suffixSection = new QWidget(view);
    suffixSection->setObjectName(QStringLiteral("suffixSettings"));
    auto* suffixRow = new QHBoxLayout(suffixSection);
    suffixRow->setContentsMargins(kRowMargins);
    auto* errorLabel = new QLabel(suffixSection);
    errorLabel->setObjectName(QStringLiteral("suffixErrorLabel"));
    errorLabel->setText(QStringLiteral("\u26A0"));
    errorLabel->setToolTip(DLCanvasExporterSuffixFormatter::kUniqueNamesMessage);
    // Hidden until a clash; from then on only the suffix field's handler shows or hides it, as
    // updateFields leaves it alone.
    errorLabel->hide();
    auto* suffixField = new QLineEdit(suffixSection);
    suffixField->setObjectName(QStringLiteral("suffixField"));
    suffixField->setPlaceholderText(QStringLiteral("Suffix"));
    auto* extensionLabel = new QLabel(suffixSection);
    extensionLabel->setObjectName(QStringLiteral("suffixFieldLabel"));
    suffixRow->addWidget(errorLabel);
    suffixRow->addWidget(suffixField, 1);
    suffixRow->addWidget(extensionLabel);

    auto* sequenceSection = new QWidget(view);
    sequenceSection->setObjectName(QStringLiteral("sequenceSettings"));
    auto* sequenceRows = new QVBoxLayout(sequenceSection);
    auto* variablePopUp = new QComboBox(sequenceSection);
    variablePopUp->setObjectName(QStringLiteral("variablePopUp"));
    variablePopUp->setToolTip(kVariableMenuTitle);
    sequenceRows->addWidget(variablePopUp);
    auto* range = new QHBoxLayout;
    auto* minimalField = new QLineEdit(sequenceSection);
    minimalField->setObjectName(QStringLiteral("minimalValueField"));
    auto* maximalField = new QLineEdit(sequenceSection);
    maximalField->setObjectName(QStringLiteral("maximalValueField"));
    range->addWidget(new QLabel(QStringLiteral("From"), sequenceSection));
    range->addWidget(minimalField);
    range->addWidget(new QLabel(QStringLiteral("to"), sequenceSection));
    range->addWidget(maximalField);
    sequenceRows->addLayout(range);
    auto* framesRow = new QHBoxLayout;
    auto* framesField = new QLineEdit(sequenceSection);
    framesField->setObjectName(QStringLiteral("numberOfFramesField"));
    auto* easingPopUp = new QComboBox(sequenceSection);
    easingPopUp->setObjectName(QStringLiteral("sequenceEasingPopUp"));
    easingPopUp->addItem(QStringLiteral("Linear"), 0);
    easingPopUp->addItem(QStringLiteral("Ease In"), 1);
    easingPopUp->addItem(QStringLiteral("Ease Out"), 2);
    easingPopUp->addItem(QStringLiteral("Ease In and Out"), 3);
    framesRow->addWidget(new QLabel(QStringLiteral("Frames"), sequenceSection));
    framesRow->addWidget(framesField);
    framesRow->addWidget(easingPopUp);
    sequenceRows->addLayout(framesRow);

    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex. With the
    // view as context object, the connection ends when the view is destroyed, so the captured
    // pointers are not used after that.
    QObject::connect(typePopUp, QOverload<int>::of(&QComboBox::activated), view, [this, typePopUp](int index) {
        if (!m_updating)
            setExporterType(typePopUp->itemData(index).toLongLong());
    });
    QObject::connect(sizeTypePopUp, QOverload<int>::of(&QComboBox::activated), view,
                     [this, sizeTypePopUp](int index) {
                         if (!m_updating)
                             setSizeType(sizeTypePopUp->itemData(index).toLongLong());
                     });
    QObject::connect(easingPopUp, QOverload<int>::of(&QComboBox::activated), view, [this, easingPopUp](int index) {
        if (!m_updating)
            setSequenceEasing(easingPopUp->itemData(index).toLongLong());
    });
    QObject::connect(variablePopUp, QOverload<int>::of(&QComboBox::activated), view, [this](int index) {
        if (m_updating)
            return;
        const auto items = variableMenuItems();
        if (index >= 0 && size_t(index) < items.size())
            setVariable(items[size_t(index)].second);
    });
    // editingFinished comes on Return or when the field loses focus, not on each key press, so
    // half-typed numbers do not become exporters. Unreadable text stands for the current size.
    QObject::connect(sizeField, &QLineEdit::editingFinished, view, [this, sizeField] {
        if (!m_updating)
            setSize(parseNumber(sizeField->text(), size()));
    });
    QObject::connect(minimalField, &QLineEdit::editingFinished, view, [this, minimalField] {
        if (!m_updating)
            setMinimalValue(parseNumber(minimalField->text(), minimalValue()));
    });
    QObject::connect(maximalField, &QLineEdit::editingFinished, view, [this, maximalField] {
        if (!m_updating)
            setMaximalValue(parseNumber(maximalField->text(), maximalValue()));
    });
    QObject::connect(framesField, &QLineEdit::editingFinished, view, [this, framesField] {
        if (m_updating)
            return;
        bool ok = false;
        // Goes without parseNumber because framesFromDouble deals with infinity and NaN itself:
        // "inf" saturates and "nan" gives 0. Text that is no number keeps the current count.
        const double frames = framesField->text().trimmed().toDouble(&ok);
        setNumberOfFrames(ok ? frames : double(numberOfFrames()));
    });
    QObject::connect(suffixField, &QLineEdit::editingFinished, view, [this, suffixField, errorLabel] {
        const auto r = row();
        if (m_updating || !r)
            return;
        // Checked before setSuffix, which would drop a clash without a word. On a clash the
        // exporter is left alone and the field gets back the suffix it has.
        const auto result = DLCanvasExporterSuffixFormatter::check(*r, suffixField->text());
        // The mark and the field never overlap: the field starts right of
        // the shown mark.
        errorLabel->setVisible(result.clash);
        if (result.clash)
            suffixField->setText(result.objectValue);
        else
            setSuffix(result.objectValue);
    });
    updateFields();
}

// Copies the exporter's state into the widgets, then shows, stacks and sizes the sections for its
// kind. Does nothing before buildView or after the view is destroyed, which lets the setters call
// it freely.
void DLCanvasExportSettingsController::updateFields()
{
    if (!m_view)
        return;
    // Hiding a section further down can take the focus from one of its fields, which makes
    // QLineEdit emit editingFinished. The flag stops that from starting another edit in the middle
    // of the update, so it must stay set until the end.
    m_updating = true;
    QWidget* view = m_view;
    // Finds a widget by the object name given in buildView. The callers use static_cast, which
    // checks nothing, so the name must belong to a widget of the type they expect.
    const auto find = [view](const char* name) { return view->findChild<QWidget*>(QString::fromLatin1(name)); };
    const auto selectData = [](QComboBox* box, qint64 value) {
        if (box)
            box->setCurrentIndex(std::max(0, box->findData(value)));
    };
    selectData(static_cast<QComboBox*>(find("exportTypePopUp")), exporterType());
    selectData(static_cast<QComboBox*>(find("sizeTypePopUp")), sizeType());
    selectData(static_cast<QComboBox*>(find("sequenceEasingPopUp")), sequenceEasing());
    if (auto* field = static_cast<QLineEdit*>(find("sizeField")))
        field->setText(formatNumber(size()));
    if (auto* label = static_cast<QLabel*>(find("sizeFieldLabel")))
        label->setText(sizeFieldLabel());
    // While the user is in the suffix field its text is left alone, so an update caused by another
    // control does not overwrite what is being typed.
    if (auto* field = static_cast<QLineEdit*>(find("suffixField")); field && !field->hasFocus())
        field->setText(suffix());
    if (auto* label = static_cast<QLabel*>(find("suffixFieldLabel")))
        label->setText(suffixFieldLabel());
    if (auto* field = static_cast<QLineEdit*>(find("minimalValueField")))
        field->setText(formatNumber(minimalValue()));
    if (auto* field = static_cast<QLineEdit*>(find("maximalValueField")))
        field->setText(formatNumber(maximalValue()));
    if (auto* field = static_cast<QLineEdit*>(find("numberOfFramesField")))
        field->setText(QString::number(numberOfFrames()));
    if (auto* popUp = static_cast<QComboBox*>(find("variablePopUp"))) {
        // Rebuilt on each update, since the variables on offer depend on the document's library
        // and on the exporter's kind.
        popUp->clear();
        int selected = 0;
        const auto items = variableMenuItems();
        const auto current = variable();
        for (size_t i = 0; i < items.size(); ++i) {
            popUp->addItem(items[i].first);
            if (i == 0)
                popUp->setItemText(0, QStringLiteral("\u26A0 ") + kNoVariableTitle);
            // Set apart only if variables follow, so the menu does not end in a separator.
            if (i == 0 && items.size() > 1)
                popUp->insertSeparator(1);
            // The row is taken from the pop-up's count, not from i, because the separator takes up
            // a row: the first variable is items[1] but sits in row 2. If the current variable is
            // not on offer, the selection stays on the first row.
            if (items[i].second && items[i].second == current)
                selected = popUp->count() - 1;
        }
        popUp->setCurrentIndex(selected);
    }

    // Sections: shown ones stacked from the bottom, y up.
    const Sections shown = visibleSections();
    const Layout layout =
        layoutSections(shown, kSequenceSectionHeight, kSuffixSectionHeight, kSizeSectionHeight, kExportTypeSectionHeight);
    const auto place = [&](const char* name, bool visible, double y, double height) {
        QWidget* section = find(name);
        if (!section)
            return;
        section->setVisible(visible);
        // Qt's y points down, so the position is flipped. For a PNG of height 94, the export type
        // section lands at 94 - 62 - 32 = 0, the top, and the suffix section at 94 - 2 - 30 = 62,
        // leaving 2 pixels free below it.
        if (visible)
            section->setGeometry(0, int(layout.height - y - height), int(kPopoverWidth), int(height));
    };
    place("sequenceSettings", shown.sequence, layout.sequenceY, kSequenceSectionHeight);
    place("suffixSettings", shown.suffix, layout.suffixY, kSuffixSectionHeight);
    place("sizeSettings", shown.size, layout.sizeY, kSizeSectionHeight);
    place("exportTypeSettings", shown.exportType, layout.exportTypeY, kExportTypeSectionHeight);
    view->setFixedSize(int(kPopoverWidth), int(layout.height));
    ShownSettings& settings = shownSettings();
    // Resizes the popover only if it belongs to this controller; one used without a popover must
    // not change the size of another's.
    if (settings.popover && settings.controller.get() == this)
        settings.popover->setContentSize(QSizeF(kPopoverWidth, layout.height));
    m_updating = false;
}
