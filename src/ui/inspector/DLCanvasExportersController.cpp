/*
 * Keeps one inspector row for an image exporter key and carries what the user does in a row back
 * to the selected canvases. updateUsingExporters takes the exporters to show and drops rows whose
 * key is gone; inspectorsForExporter makes missing rows on demand. An edit puts a changed exporter
 * object into the canvases' sets inside one CanvasExportersEdit, while replaceExporter moves the
 * row to the new key so that it survives the next update. The substitution flag has to be up
 * during that edit, because updateUsingExporters reads it to decide the order of the list. Changes
 * made elsewhere come back through documentDidChange, which swaps exporters and refreshes titles.
 */
#include "ui/inspector/DLCanvasExportersController.h"

#include "artwork/DLLooksmith.h"
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequence.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasExporterProtocol.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/document/DLUndoManager.h"
#include "model/library/DLVariable.h"
#include "platform/ArrayController.h"
#include "platform/Assert.h"
#include "ui/inspector/DLCanvasExportSettingsController.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLInspectorViewController.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

DL_DEFINE_CLASS(DLCanvasExportInspectorController)
DL_DEFINE_CLASS(DLImageExportToggleInspectorController)

const QString DLCanvasExportInspectorController::kCanvasNamePlaceholder = QStringLiteral("Canvas Name");

namespace {

// Several canvases change as one step of the user's and one notification.
class CanvasExportersEdit {
public:
    // A null document turns both the constructor and the destructor into no-ops, which lets
    // callers pass nullptr when no canvas is selected.
    explicit CanvasExportersEdit(const std::shared_ptr<DLDocument>& document) : m_document(document)
    {
        if (!m_document)
            return;
        m_document->undoManager().beginUndoGrouping();
        m_document->beginChanges();
    }
    // Undoes the constructor's calls in reverse: the changes end inside the undo group, and the
    // action name is set while the group it labels is still open.
    ~CanvasExportersEdit()
    {
        if (!m_document)
            return;
        m_document->endChanges();
        m_document->undoManager().setActionName(QStringLiteral("Change Canvas Export Settings"));
        m_document->undoManager().endUndoGrouping();
    }
    // A copy would run the destructor a second time and end the same group and change block twice.
    CanvasExportersEdit(const CanvasExportersEdit&) = delete;
    CanvasExportersEdit& operator=(const CanvasExportersEdit&) = delete;

private:
    // Shared ownership keeps the document alive until the destructor has closed the group.
    std::shared_ptr<DLDocument> m_document;
};

// Tests the run-time type, so classes derived from DLCanvasExporterPNG count as well.
bool isPNGExporter(const DLCanvasExporterProtocol& exporter)
{
    return dynamic_cast<const DLCanvasExporterPNG*>(&exporter) != nullptr;
}

} // namespace

// ---- a row

DLCanvasExportInspectorController::DLCanvasExportInspectorController()
    : DLItemInspectorController(QStringLiteral("DLCanvasExportInspector"), QStringLiteral("ImageExport"), false,
                                QStringLiteral("DLCanvasProtocol"))
{
}

DLCanvasExportInspectorController::~DLCanvasExportInspectorController() = default;

// Selected objects that are not canvases fail the cast and are skipped. Without items the result
// is empty, and the loops of the callers then do nothing.
std::vector<std::shared_ptr<DLCanvas>> DLCanvasExportInspectorController::selectedCanvases() const
{
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    if (!items())
        return canvases;
    for (const auto& value : items()->selectedObjects())
        if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(value.toObject()))
            canvases.push_back(std::move(canvas));
    return canvases;
}

// The base class stores the items first, since update() reads them through selectedCanvases().
// view() comes before update() because applyTitleToButton() returns early while no view is loaded.
// A null argument, as passed when a row is removed, makes no view.
void DLCanvasExportInspectorController::setItems(const std::shared_ptr<platform::ArrayController>& items)
{
    DLItemInspectorController::setItems(items);
    if (items) {
        view();
        update();
    }
}

// Counts the selected canvases that hold this exporter and derives name and colour from the count.
// With three selected and two holding it, the title uses the placeholder in the invalid colour.
// With one selected that holds it, the title uses that canvas's name in the normal colour. With
// none selected, 0 < 0 is false, so the placeholder appears in the normal colour.
void DLCanvasExportInspectorController::update()
{
    if (!m_exporter)
        return;
    const auto canvases = selectedCanvases();
    qsizetype holders = 0;
    std::shared_ptr<DLCanvas> holder;
    for (const auto& canvas : canvases)
        if (canvas->exporters().contains(m_exporter.get())) {
            ++holders;
            holder = canvas;
        }
    // A row that stands for several selected canvases shows the placeholder,
    // since an edit reaches all of them.
    const bool placeholder = holders != 1 || canvases.size() != 1;
    // holder is dereferenced just when placeholder is false, that is when exactly one canvas is
    // selected and holds the exporter, so it cannot be null here.
    const QString name = placeholder ? kCanvasNamePlaceholder : holder->name();
    m_title.text = m_exporter->filenameForCanvasName(name);
    m_title.color = holders < qsizetype(canvases.size()) ? DLLooksmith::invalidColor() : DLLooksmith::staticTextColor();
    m_title.placeholderLength = placeholder ? kCanvasNamePlaceholder.size() : 0;
    m_title.showsWarning = !m_exporter->isValid();
    applyTitleToButton();
}

// Works in a fixed order: raise the substitution flag, re-key the row, write the canvases, lower
// the flag, redraw. Re-keying comes before the canvases change, so an update triggered by the
// change finds the row under the new exporter's key and does not remove it.
void DLCanvasExportInspectorController::replaceExporterWithExporter(
    const std::shared_ptr<DLCanvasExporterProtocol>& exporter)
{
    if (!m_exporter)
        platform::softAssertionFailed(
            QStringLiteral("There should always be an exporter set for the exportInspectorController"));
    if (!exporter)
        return;
    // A copy is needed because m_exporter is overwritten below, either directly or by the
    // controller through setExporter(), while the canvas loop still has to remove the old
    // exporter.
    const auto old = m_exporter;
    DLCanvasExportersController* controller = m_canvasExportersController;
    if (controller) {
        controller->beginExplicitInspectorSubstitution();
        controller->replaceExporter(old, exporter);
    } else {
        m_exporter = exporter;
    }
    {
        // The braces end the edit before the flag is lowered, so endChanges() still runs with the
        // substitution pending.
        const auto canvases = selectedCanvases();
        CanvasExportersEdit edit(canvases.empty() ? nullptr : canvases.front()->document());
        for (const auto& canvas : canvases) {
            DLCanvas::ExporterSet set = canvas->exporters();
            if (old)
                set.remove(old.get());
            // Checked after the old exporter has left the set, so passing the row's present
            // exporter again does not raise the assertion. When the new one is already there, the
            // set ends up one exporter smaller.
            if (set.contains(exporter.get()))
                platform::softAssertionFailed(QStringLiteral("Trying to replacing exporter with one that already is "
                                                             "in the canvas. This will merge those exporters."));
            set.insert(exporter);
            canvas->setExporters(set);
        }
    }
    if (controller)
        controller->endExplicitInspectorSubstitution();
    update();
}

// Changes the canvases but leaves the row alone; the row goes when updateUsingExporters() is next
// given a list without this exporter's key.
void DLCanvasExportInspectorController::deleteExporter()
{
    if (!m_exporter)
        return;
    // The local copy keeps the exporter alive through the loop even if the row is given another
    // one meanwhile.
    const auto exporter = m_exporter;
    const auto canvases = selectedCanvases();
    CanvasExportersEdit edit(canvases.empty() ? nullptr : canvases.front()->document());
    for (const auto& canvas : canvases) {
        // Canvases without the exporter are passed over, so they record no change.
        if (!canvas->exporters().contains(exporter.get()))
            continue;
        DLCanvas::ExporterSet set = canvas->exporters();
        set.remove(exporter.get());
        canvas->setExporters(set);
    }
}

// Tests isViewLoaded() first so that merely asking for the button does not create the view. The
// const_cast is there because view() is not const.
QWidget* DLCanvasExportInspectorController::button() const
{
    if (!isViewLoaded())
        return nullptr;
    auto* self = const_cast<DLCanvasExportInspectorController*>(this);
    DLInspectorView* rowView = self->view();
    return rowView ? rowView->findChild<QPushButton*>(QStringLiteral("exporterButton")) : nullptr;
}

// Builds the row's widgets on the first call and afterwards finds them again by object name. The
// name "exporterButton" is also what button() searches for, so the two must stay the same.
void DLCanvasExportInspectorController::applyTitleToButton()
{
    if (!isViewLoaded())
        return;
    DLInspectorView* rowView = view();
    if (!rowView)
        return;
    auto* titleButton = rowView->findChild<QPushButton*>(QStringLiteral("exporterButton"));
    if (!titleButton) {
        // The row: the exporter's button (opens its settings) and a delete
        // button, on a strip of the row's own height at its top. The last
        // row of the box is laid out taller, its extra being the box's
        // bottom margin: the strip keeps its controls on the same pitch as
        // the rows above instead of centred in the taller frame.
        constexpr int rowHeight = 28;
        auto* column = new QVBoxLayout(rowView);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* strip = new QWidget(rowView);
        strip->setFixedHeight(rowHeight);
        column->addWidget(strip);
        column->addStretch(1);
        auto* layout = new QHBoxLayout(strip);
        layout->setContentsMargins(8, 2, 8, 2);
        titleButton = new QPushButton(strip);
        titleButton->setObjectName(QStringLiteral("exporterButton"));
        titleButton->setFlat(true);
        titleButton->setStyleSheet(QStringLiteral("text-align: left;"));
        auto* remove = new QToolButton(strip);
        remove->setObjectName(QStringLiteral("deleteExporterButton"));
        remove->setText(QStringLiteral("−"));
        remove->setToolTip(QStringLiteral("Remove this export"));
        layout->addWidget(titleButton, 1);
        layout->addWidget(remove);
        // The button doubles as the context object of its connection, so the connection ends when
        // the button is destroyed.
        QObject::connect(titleButton, &QPushButton::clicked, titleButton, [this] { showExporterSettings(); });
        QObject::connect(remove, &QToolButton::clicked, remove, [this] { deleteExporter(); });
        rowView->setDesiredHeight(rowHeight);
    }
    const QFontMetrics metrics(titleButton->font());
    // Middle truncation within the row (the button is laid out later).
    const int room = std::max(40, std::max(titleButton->width(), rowView->width() - 40) - 24);
    titleButton->setText(metrics.elidedText(m_title.text, Qt::ElideMiddle, room));
    titleButton->setToolTip(m_title.text);
    QPalette palette = titleButton->palette();
    palette.setColor(QPalette::ButtonText,
                     QColor::fromRgbF(float(m_title.color.redComponent()), float(m_title.color.greenComponent()),
                                      float(m_title.color.blueComponent()), float(m_title.color.alphaComponent())));
    titleButton->setPalette(palette);
    // The warning sign is put in front after eliding, so the truncation cannot cut it away.
    titleButton->setText((m_title.showsWarning ? QStringLiteral("\u26A0 ") : QString()) + titleButton->text());
}

// Skips the row's own exporter by object identity, so a candidate that keeps the present suffix
// and extension does not conflict with the exporter it is about to replace.
bool DLCanvasExportInspectorController::isConflictForExporter(const DLCanvasExporterProtocol& candidate) const
{
    for (const auto& canvas : selectedCanvases())
        for (const auto& other : canvas->exporters())
            if (other.get() != m_exporter.get() && other->extension() == candidate.extension()
                && other->suffix() == candidate.suffix())
                return true;
    return false;
}

// Collects the suffixes in use for the candidate's extension, here including the one of the row's
// own exporter. If "icon 3" and "icon" are both taken, the stem is "icon" and the search starts at
// "icon2". The loop ends because the set of taken suffixes is finite.
QString DLCanvasExportInspectorController::conflictResolvingSuffixForExporter(
    const DLCanvasExporterProtocol& candidate) const
{
    QSet<QString> taken;
    for (const auto& canvas : selectedCanvases())
        for (const auto& other : canvas->exporters())
            if (other->extension() == candidate.extension())
                taken.insert(other->suffix());
    const QString suffix = candidate.suffix();
    if (!taken.contains(suffix))
        return suffix;
    const QString stem = foundation::stringWithoutNumericAndSpaceSuffix(suffix);
    if (!taken.contains(stem))
        return stem;
    for (qint64 n = 2;; ++n) {
        const QString next = stem + QString::number(n);
        if (!taken.contains(next))
            return next;
    }
}

// The settings need a document, which is taken from the first selected canvas; with no canvas
// selected nothing opens.
void DLCanvasExportInspectorController::showExporterSettings()
{
    const auto canvases = selectedCanvases();
    if (canvases.empty())
        return;
    DLCanvasExportSettingsController::showForRow(*this, canvases.front()->document());
}

// ---- the toggle section

std::shared_ptr<DLCanvasExporterProtocol> DLImageExportToggleInspectorController::nextAvailableExporter(
    const std::vector<std::shared_ptr<DLCanvasExporterProtocol>>& exporters)
{
    // Exporters that are not PNG do not block a suffix, and null entries are ignored.
    QSet<QString> taken;
    for (const auto& exporter : exporters)
        if (exporter && isPNGExporter(*exporter))
            taken.insert(exporter->suffix());
    const std::pair<const char*, double> defaults[] = {{"", 1}, {"@2x", 2}, {"@3x", 3}};
    // Gaps are filled in table order before the numbered suffixes are tried. If "@2x" is the one
    // free entry, it is returned at size 2 even when "_1" is already in use; once the three are
    // taken, the search goes on with "_1" at size 1.
    for (const auto& [suffix, size] : defaults)
        if (!taken.contains(QString::fromLatin1(suffix)))
            return DLCanvasExporterPNG::exporterWithSuffix(QString::fromLatin1(suffix), size, 0);
    for (qint64 n = 1;; ++n) {
        const QString suffix = QStringLiteral("_%1").arg(n);
        if (!taken.contains(suffix))
            return DLCanvasExporterPNG::exporterWithSuffix(suffix, 1, 0);
    }
}

void DLImageExportToggleInspectorController::setItems(const std::shared_ptr<platform::ArrayController>& items)
{
    DLItemInspectorController::setItems(items);
    if (!items)
        return;
    // setItems() can run many times on the same section, so the button's object name is used to
    // see whether it has been added already.
    DLInspectorView* section = view();
    if (!section || section->findChild<QToolButton*>(QStringLiteral("addExporterButton")))
        return;
    auto* add = new QToolButton(section);
    add->setObjectName(QStringLiteral("addExporterButton"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(QStringLiteral("Add an image export"));
    add->setAutoRaise(true);
    // Placed by hand, not by a layout: in a section 240 wide the button starts at x = 214 and ends
    // 4 pixels before the right edge.
    add->setGeometry(section->width() - 26, 2, 22, 18);
    // Qt does not show a child added to a parent that is already visible, so it has to be shown
    // explicitly.
    add->show();
    QObject::connect(add, &QToolButton::clicked, add, [this] { addExporter(); });
}

void DLImageExportToggleInspectorController::addExporter()
{
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    if (items())
        for (const auto& value : items()->selectedObjects())
            if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(value.toObject()))
                canvases.push_back(std::move(canvas));
    if (canvases.empty())
        return;
    for (const auto& canvas : canvases)
        canvas->setValueForKey(platform::Value(true), QStringLiteral("isBoxVisible_imageExport"));
    // The suffix is chosen against the union of the canvases' exporters, so it is free in each of
    // them. If one canvas holds "@2x" and another "@3x", neither suffix is given out.
    DLCanvasExporterSet all;
    for (const auto& canvas : canvases)
        all.unite(canvas->exporters());
    const auto exporter = nextAvailableExporterForExporters(all);
    {
        // The canvases receive the same exporter object, so one row stands for them. The edit
        // closes at the end of this block, before the settings open.
        CanvasExportersEdit edit(canvases.front()->document());
        for (const auto& canvas : canvases) {
            DLCanvas::ExporterSet set = canvas->exporters();
            set.insert(exporter);
            canvas->setExporters(set);
        }
    }
    if (DLInspectorViewController* panel = inspectorViewController())
        if (DLCanvasExportersController* controller = panel->canvasExportersController())
            controller->showSettingsOfExporter(exporter);
}

// ---- the controller

DLCanvasExportersController::DLCanvasExportersController(const std::shared_ptr<DLDocument>& document)
    : m_document(document)
{
    // The observer calls back through a raw this, which is why the destructor removes it. Without
    // a document nothing is observed.
    if (document)
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification& n) { documentDidChange(n); });
}

DLCanvasExportersController::~DLCanvasExportersController()
{
    NRVNotificationCenter::removeObserver(m_observer);
}

std::vector<DLCanvasExportersController::RowPtr> DLCanvasExportersController::inspectorControllers()
{
    std::vector<RowPtr> rows;
    // Loops over a copy, so making rows cannot disturb the iteration if the member list changes
    // meanwhile.
    const auto exporters = m_currentExporters;
    for (const auto& exporter : exporters) {
        const auto& made = inspectorsForExporter(exporter);
        rows.insert(rows.end(), made.begin(), made.end());
    }
    return rows;
}

// Returns a reference into the map, valid until the entry for that key is erased. A new row gets
// the panel last passed to updateUsingExporters(), which is null before the first one. It has no
// items yet, and making it does not add the exporter to m_currentExporters.
const std::vector<DLCanvasExportersController::RowPtr>&
DLCanvasExportersController::inspectorsForExporter(const ExporterPtr& exporter)
{
    auto it = m_inspectorsForExporter.find(exporter->key());
    if (it == m_inspectorsForExporter.end()) {
        auto row = std::make_shared<DLCanvasExportInspectorController>();
        row->setExporter(exporter);
        row->setCanvasExportersController(this);
        row->setInspectorViewController(m_panel);
        row->setDocument(m_document.lock());
        it = m_inspectorsForExporter.emplace(exporter->key(), std::vector<RowPtr>{row}).first;
    }
    return it->second;
}

// Returns a copy, so a caller such as replaceExporter() can erase the map entry and still hold the
// rows.
std::vector<DLCanvasExportersController::RowPtr> DLCanvasExportersController::existingInspectorsForExporterKey(
    quint64 key) const
{
    const auto it = m_inspectorsForExporter.find(key);
    return it == m_inspectorsForExporter.end() ? std::vector<RowPtr>{} : it->second;
}

// Outside a substitution the new list is the given one, in its order. During a substitution the
// current exporters that are still wanted keep their order and newcomers follow. With A, B, C
// shown and C, A, D given, the result is C, A, D normally and A, C, D while substituting.
void DLCanvasExportersController::updateUsingExporters(const std::vector<ExporterPtr>& exporters,
                                                       DLInspectorViewController* panel)
{
    // A null panel leaves the earlier one in place.
    if (panel)
        m_panel = panel;
    const bool substituting = m_substitutionPending;
    QSet<quint64> shownKeys;
    for (const auto& exporter : exporters)
        shownKeys.insert(exporter->key());
    // The keys are copied first because removeInspectorsForExporterKey() erases from the map,
    // which would invalidate the iterator of a loop running over it.
    std::vector<quint64> keys;
    for (const auto& [key, rows] : m_inspectorsForExporter)
        keys.push_back(key);
    for (const quint64 key : keys)
        if (!shownKeys.contains(key))
            removeInspectorsForExporterKey(key);

    // Membership in the list is decided by value, whereas the rows above are dropped by key.
    const DLCanvasExporterValueEqual equal;
    std::vector<ExporterPtr> next;
    std::vector<ExporterPtr> kept;
    for (const auto& current : m_currentExporters) {
        const bool contained = std::any_of(exporters.begin(), exporters.end(),
                                           [&](const ExporterPtr& e) { return equal(e, current); });
        if (!contained)
            continue;
        kept.push_back(current);
        if (substituting)
            next.push_back(current);
    }
    for (const auto& exporter : exporters) {
        const bool wasKept =
            std::any_of(kept.begin(), kept.end(), [&](const ExporterPtr& e) { return equal(e, exporter); });
        if (substituting && wasKept)
            continue;
        next.push_back(exporter);
    }
    m_currentExporters = std::move(next);
}

void DLCanvasExportersController::removeInspectorsForExporter(const ExporterPtr& exporter)
{
    if (exporter)
        removeInspectorsForExporterKey(exporter->key());
}

// Detaches the rows from items and view before the map lets go of them, since others may still
// share ownership of a row. An unknown key raises a soft assertion and changes nothing.
void DLCanvasExportersController::removeInspectorsForExporterKey(quint64 key)
{
    const auto it = m_inspectorsForExporter.find(key);
    if (it == m_inspectorsForExporter.end()) {
        platform::softAssertionFailed(QStringLiteral("The inspectors for such Exporter do not exist."));
        return;
    }
    for (const auto& row : it->second) {
        row->setItems(nullptr);
        row->setItem(nullptr);
        // isViewLoaded() is asked first so that removing a row never shown does not create its
        // view.
        if (row->isViewLoaded() && row->view())
            row->view()->removeFromSuperview();
    }
    m_inspectorsForExporter.erase(it);
}

void DLCanvasExportersController::replaceExporter(const ExporterPtr& oldExporter, const ExporterPtr& newExporter)
{
    if (!oldExporter || !newExporter)
        return;
    // The iterator stays usable to the end of the method because nothing in between adds to or
    // removes from m_currentExporters.
    const auto position = std::find(m_currentExporters.begin(), m_currentExporters.end(), oldExporter);
    if (position == m_currentExporters.end())
        platform::softAssertionFailed(QStringLiteral("Can't replace the exporter because it is not present."));
    std::vector<RowPtr> rows = existingInspectorsForExporterKey(oldExporter->key());
    for (const auto& row : rows)
        row->setExporter(newExporter);
    // Erasing the old key before storing under the new one matters when both keys are equal: the
    // other way round would delete the rows just stored.
    m_inspectorsForExporter.erase(oldExporter->key());
    if (!rows.empty())
        m_inspectorsForExporter[newExporter->key()] = std::move(rows);
    // Writing into the same slot keeps the row's place in the list.
    if (position != m_currentExporters.end())
        *position = newExporter;
}

// Makes the row if there is none, so this works for an exporter just added, before the panel has
// passed it to updateUsingExporters().
void DLCanvasExportersController::showSettingsOfExporter(const ExporterPtr& exporter)
{
    if (!exporter)
        return;
    for (const auto& row : inspectorsForExporter(exporter))
        row->showExporterSettings();
}

// Runs in two stages: first it replaces sequences that lost their variable, then it refreshes the
// rows touched by that or by a rename. The document is held weakly, so it is locked for the
// duration, and the method returns if it is gone or the notification carries no changes.
void DLCanvasExportersController::documentDidChange(const NRVNotification& notification)
{
    const auto changes = notification.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
    const auto document = m_document.lock();
    if (!changes || !document)
        return;
    std::vector<std::shared_ptr<DLVariable>> lostParameters;
    for (const auto& item : changes->libraryItemsWithChangedUsage())
        if (auto variable = std::dynamic_pointer_cast<DLVariable>(item))
            if (variable->usage() != DLLibraryItem::UsageParameter)
                lostParameters.push_back(variable);

    std::vector<ExporterPtr> refresh;
    if (!lostParameters.empty()) {
        // The union yields an exporter shared by several canvases once, so they receive the same
        // replacement and go on sharing a row. It is also a separate set, which the setExporters()
        // calls below do not alter while it is being walked.
        DLCanvasExporterSet all;
        for (const auto& canvas : document->allCanvases())
            all.unite(canvas->exporters());
        for (const auto& exporter : all) {
            const auto sequence = std::dynamic_pointer_cast<DLCanvasExporterSequence>(exporter);
            if (!sequence || !sequence->variable()
                || std::find(lostParameters.begin(), lostParameters.end(), sequence->variable()) == lostParameters.end())
                continue;
            const ExporterPtr replacement = sequence->exporterByChangingVariable(nullptr);
            refresh.push_back(replacement);
            for (const auto& canvas : document->allCanvases()) {
                if (!canvas->exporters().contains(sequence.get()))
                    continue;
                DLCanvas::ExporterSet set = canvas->exporters();
                set.remove(sequence.get());
                set.insert(replacement);
                canvas->setExporters(set);
            }
            // Re-keys rows just where some were made, because replaceExporter() raises a soft
            // assertion for an exporter that is not in the shown list.
            if (m_inspectorsForExporter.count(sequence->key()))
                replaceExporter(sequence, replacement);
        }
    }
    // File names are built from canvas names, so a rename makes the titles of that canvas's
    // exporters stale.
    for (const auto& canvas : changes->canvasesWithChangedName())
        for (const auto& exporter : canvas->exporters())
            refresh.push_back(exporter);
    // An exporter held by two renamed canvases is listed twice; update() recomputes the title from
    // scratch, so the repeat has no further effect. Exporters without rows yield an empty list,
    // and none are made for them here.
    for (const auto& exporter : refresh)
        for (const auto& row : existingInspectorsForExporterKey(exporter->key()))
            row->update();
}
