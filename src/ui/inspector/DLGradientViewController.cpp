/*
 * Runs the popover editor for one library gradient. Outlets are built once, then wired in
 * loadView; the gradient, document and popover may be set before or after that, because the
 * setters keep the value and loadView applies it again. The control holds the selected stop: a row
 * picked in the table is passed to the control, whose handler runs selectedStopDidChange to bring
 * the well, the picker and the table row into line. Every thumbnail change of the gradient goes
 * through gradientDidChange, which refreshes the name and rows and then that same selection step.
 */
#include "ui/inspector/DLGradientViewController.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "platform/IndexSet.h"
#include "platform/NumberFormat.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "ui/DLNameFormatter.h"
#include "ui/InterfaceAdditions.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLGradientControlView.h"

#include <QLineEdit>
#include <QTimer>

#include <cmath>

using platform::Rect;

const QString DLGradientViewController::nibName = QStringLiteral("DLGradientViewController");

namespace {

// The stops in location order: location in percent (editable) and colour name.
class DLGradientStopsTable : public QObject,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
public:
    DLGradientStopsTable(DLGradientViewController& owner, std::function<void(qsizetype)> selected, QObject* parent)
        : QObject(parent), m_owner(owner), m_selected(std::move(selected))
    {
    }
    // Asks the gradient for its sorted list on each call, so row n is index n of the current
    // order, the same numbering the controller uses for selection. Without a gradient the list is
    // empty and the table has no rows.
    DLGradient::Steps stops() const
    {
        return m_owner.gradient() ? m_owner.gradient()->sortedMainColors() : DLGradient::Steps();
    }
    qsizetype numberOfRowsInTableView(platform::ui::TableView&) override { return qsizetype(stops().size()); }
    platform::Value objectValueForTableColumn(platform::ui::TableView&, platform::ui::TableColumn* column,
                                              qsizetype row) override
    {
        const auto list = stops();
        // A row past the end or a missing column gives an empty value instead of an index out of
        // range.
        if (!column || row < 0 || std::size_t(row) >= list.size())
            return platform::Value();
        const auto& stop = list[std::size_t(row)];
        // Locations are fractions shown as percent with one decimal: 0.255 becomes 25.5. The
        // identifier has to match the one buildInterface gives the column.
        if (column->identifier() == QLatin1String("location"))
            return platform::formatFixed(stop->location() * 100, 1);
        return stop->color() ? stop->color()->name() : QString();
    }
    void setObjectValue(platform::ui::TableView&, const platform::Value& value, platform::ui::TableColumn* column,
                        qsizetype row) override
    {
        // This list outlives the setLocation call below, so the stop stays reachable even when
        // moving it changes the sorted order.
        const auto list = stops();
        if (!column || column->identifier() != QLatin1String("location") || row < 0
            || std::size_t(row) >= list.size())
            return;
        bool ok = false;
        const double percent = platform::parseDouble(value.toString().trimmed(), &ok);
        // Text that is no number, and infinities or NaN, leave the stop where it was; 37.5 is
        // stored as 0.375. The gradient exists here, since a row inside the list requires one.
        if (ok && std::isfinite(percent))
            m_owner.gradient()->setLocation(percent / 100, list[std::size_t(row)]);
    }
    // A negative row, meaning no selection, is passed on as it is; the controller's callback drops
    // it.
    void selectionDidChange(platform::ui::TableView& table) override { m_selected(table.selectedRow()); }

private:
    // The table object is a child of the editor's view, which the controller deletes in its
    // destructor, so this reference does not outlive the controller.
    DLGradientViewController& m_owner;
    std::function<void(qsizetype)> m_selected;
};

} // namespace

// The colour target looks up the selected stop at each call instead of keeping one, so the picker
// follows the selection. It yields null without a control, a selected stop or a colour.
DLGradientViewController::DLGradientViewController(QObject* parent)
    : QObject(parent), m_colorTarget([this]() -> std::shared_ptr<DLColor> {
          const auto stop = m_gradientControl ? m_gradientControl->selectedStop() : nullptr;
          return stop ? stop->color() : nullptr;
      })
{
}

DLGradientViewController::~DLGradientViewController()
{
    // Callbacks are detached before the view goes: the Escape observer and the thumbnail
    // observation both hold a plain pointer to this controller.
    NRVNotificationCenter::removeObserver(m_observer);
    // The popover may have been given another delegate meanwhile, which must stay in place.
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    m_thumbnail = platform::ObservationToken();
    // The data source is a child of the view deleted below, so the table lets go of it first.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    // The pointer is null if the view was not loaded or is already gone, and deleting null does
    // nothing.
    delete m_view.data();
}

// Builds the view tree first and connects the outlets at the end; the owner's members are what
// loadView reads afterwards.
void DLGradientViewController::buildInterface(platform::NibLoader& nib)
{
    auto* owner = nib.owner<DLGradientViewController>();
    if (!owner)
        return;
    auto view = nib.create<platform::ui::View>(QStringLiteral("view"), Rect(0, 0, 300, 210));
    view->setObjectName(QStringLiteral("gradientEditor"));
    view->resize(300, 210);

    auto* name = new QLineEdit(view.get());
    name->setObjectName(QStringLiteral("name"));
    // Qt geometry counts from the top, so the field covers 10 to 32. The platform frames count
    // from the bottom: the control at 96 to 172 of 210 lies 38 to 114 from the top, just below the
    // field.
    name->setGeometry(10, 10, 280, 22);

    auto control = nib.create<DLGradientControlView>(QStringLiteral("gradientControl"), Rect(10, 96, 220, 76));
    view->addSubview(control.get());
    auto* output = new DLGradientOutputView(Rect(238, 108, 54, 54));
    view->addSubview(output);
    auto* well = new DLColorButton(Rect(10, 64, 44, 22));
    well->setObjectName(QStringLiteral("colorWell"));
    view->addSubview(well);

    // The table sizes itself to its rows: it scrolls inside a fixed frame,
    // or a gradient of many stops would grow it over the control above.
    auto* stopsScroll = new platform::ui::ScrollView(Rect(64, 8, 228, 80));
    stopsScroll->setObjectName(QStringLiteral("stopsScroll"));
    stopsScroll->setOverlayScrollers(true);
    auto* table = new platform::ui::TableView(Rect(0, 0, 228, 0));
    table->setObjectName(QStringLiteral("stops"));
    auto location = std::make_unique<platform::ui::TableColumn>(QStringLiteral("location"));
    location->setWidth(70);
    table->addTableColumn(std::move(location));
    auto color = std::make_unique<platform::ui::TableColumn>(QStringLiteral("color"));
    color->setWidth(150);
    // Colour names are for display; setObjectValue accepts edits for the location column alone.
    color->setEditable(false);
    table->addTableColumn(std::move(color));
    table->setRowHeight(17);
    stopsScroll->setDocumentView(table);
    view->addSubview(stopsScroll);

    nib.connect(owner->m_view, QPointer<platform::ui::View>(view.get()));
    nib.connect(owner->m_gradientControl, QPointer<DLGradientControlView>(control.get()));
    nib.connect(owner->m_outputView, QPointer<DLGradientOutputView>(output));
    nib.connect(owner->m_nameTextField, QPointer<QLineEdit>(name));
    nib.connect(owner->m_tableView, QPointer<platform::ui::TableView>(table));
    // The well is both the selected stop's colour well and the button the
    // picker's popover toggles from.
    nib.connect([control = control.get(), output, well] {
        control->setOutputGradientView(output);
        control->setGradientColorWell(well);
        // The controller has no outlet for the well and reaches it through the control's
        // colorButton().
        control->setColorButton(well);
    });
}

platform::ui::View* DLGradientViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

// Does its work once. The outlets come first, then the handlers, and last the stored document and
// gradient, so that everything they reach is already wired.
void DLGradientViewController::loadView()
{
    if (m_view)
        return;
    // Runs buildInterface with this controller as owner. If m_view is still null afterwards there
    // are no outlets to wire.
    platform::Nib::loadRegistering(nibName, &DLGradientViewController::buildInterface, this, m_nibObjects);
    if (!m_view)
        return;

    // The handlers below can be held by objects with lifetimes of their own, so they check this
    // guarded pointer before touching the controller.
    QPointer<DLGradientViewController> self(this);
    m_colorPicker = new DLColorPickerController(this);
    m_colorPicker->setTarget(&m_colorTarget);
    m_colorPicker->setDelegate(m_gradientControl);
    m_colorPicker->setPopoverToggleButton(m_gradientControl->colorButton());
    m_gradientControl->setColorPickerController(m_colorPicker);
    if (DLColorButton* well = m_gradientControl->colorButton())
        well->setAction([self](platform::ui::Control&) {
            if (!self)
                return;
            // The picker takes the selected stop's colour before it is toggled, so it does not
            // open on an older one.
            self->m_colorPicker->setColorGotFromTarget(self->m_colorTarget.pickerColor());
            self->m_colorPicker->togglePopover(self->m_gradientControl->colorButton());
        });
    m_gradientControl->setSelectionChangedHandler([self] {
        if (self)
            self->selectedStopDidChange();
    });
    auto* stops = new DLGradientStopsTable(
        *this,
        [self](qsizetype row) {
            // Rows selected by selectedStopDidChange itself are ignored here; otherwise the table
            // and the control would keep setting each other.
            if (!self || self->m_isSyncingSelection || !self->m_gradient || row < 0)
                return;
            const auto sorted = self->m_gradient->sortedMainColors();
            if (std::size_t(row) < sorted.size())
                self->m_gradientControl->setSelectedStop(sorted[std::size_t(row)]);
        },
        m_view);
    m_tableView->setDataSource(stops);
    m_tableView->setDelegate(stops);
    QObject::connect(m_nameTextField, &QLineEdit::editingFinished, this, [self] {
        if (!self || !self->m_gradient)
            return;
        DLNameFormatter::renameLibraryItem(*self->m_gradient, self->m_nameTextField->text());
        // Puts back the name the gradient holds after the renaming, which need not be the text
        // typed.
        self->m_nameTextField->setText(self->m_gradient->name());
    });

    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"),
                                             [this](const NRVNotification&) { didPressEscape(); });
    // A popover set before loading could not be sized in setPopover, as there was no view to
    // measure.
    if (m_popover) {
        ui::turnOffTransparency(*m_popover);
        // The popover is as large as the view the interface file made.
        m_popover->setContentSize(QSizeF(m_view->frame().size.width, m_view->frame().size.height));
    }
    // Passes on the document stored earlier, when the picker and the controls did not exist yet.
    // It is held weakly, so this may be null.
    setDocument(document());
    m_gradientControl->setGradient(m_gradient);
    gradientDidChange();
}

void DLGradientViewController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_document = document;
    if (m_colorPicker)
        m_colorPicker->setDocument(document);
    if (m_gradientControl) {
        m_gradientControl->setDocument(document);
        if (DLColorButton* well = m_gradientControl->colorButton())
            well->setDocument(document);
    }
    if (m_outputView)
        m_outputView->setDocument(document);
}

void DLGradientViewController::setGradient(const std::shared_ptr<DLGradient>& gradient)
{
    // Ends the old observation before m_gradient is replaced, since that assignment may release
    // the observed gradient.
    m_thumbnail = platform::ObservationToken();
    m_gradient = gradient;
    if (m_gradient)
        m_thumbnail = platform::observe(m_gradient.get(), QStringLiteral("thumbnail"), 0,
                                        [this](platform::Object*, const platform::KeyValueChange&) {
                                            gradientDidChange();
                                        });
    // Before loading there is no control; loadView hands the gradient over later.
    if (m_gradientControl)
        m_gradientControl->setGradient(gradient);
    gradientDidChange();
}

void DLGradientViewController::gradientDidChange()
{
    if (!m_view)
        return;
    // Text being typed is kept: a focused field is not overwritten by a change of the gradient.
    if (m_nameTextField && !m_nameTextField->hasFocus())
        m_nameTextField->setText(m_gradient ? m_gradient->name() : QString());
    if (m_tableView)
        m_tableView->reloadData();
    // Comes after the reload, because the selected stop may now sit in a different row.
    selectedStopDidChange();
}

void DLGradientViewController::selectedStopDidChange()
{
    if (!m_gradientControl)
        return;
    const auto stop = m_gradientControl->selectedStop();
    // With no stop selected, or a stop without colour, the well is shown clear.
    if (DLColorButton* well = m_gradientControl->colorButton())
        well->setColor(stop && stop->color() ? stop->color()->nsColor() : platform::Color::clearColor());
    // While the picker is writing its colour into the model, the resulting change must not be fed
    // back to it.
    if (m_colorPicker && !m_colorPicker->isUpdatingModel())
        m_colorPicker->setColorGotFromTarget(m_colorTarget.pickerColor());
    if (m_tableView && m_gradient) {
        const auto sorted = m_gradient->sortedMainColors();
        // Finds the row by the stop itself, not by location: with stops at 0, 0.5 and 1 and the
        // middle one selected, the row is 1. A stop that is not in the list clears the selection.
        const auto it = std::find(sorted.begin(), sorted.end(), stop);
        m_isSyncingSelection = true;
        if (it == sorted.end())
            m_tableView->deselectAll();
        else {
            const qsizetype row = qsizetype(it - sorted.begin());
            m_tableView->selectRowIndexes(platform::IndexSet{row}, false);
            m_tableView->scrollRowToVisible(row);
        }
        m_isSyncingSelection = false;
    }
}

// ---- popover ------------------------------------------------------------------------------------------------

void DLGradientViewController::setPopover(platform::ui::Popover* popover)
{
    // Releases the former popover first, and only if this controller is still its delegate.
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    m_popover = popover;
    if (!m_popover)
        return;
    m_popover->setDelegate(this);
    ui::turnOffTransparency(*m_popover);
    if (m_view)
        m_popover->setContentSize(QSizeF(m_view->frame().size.width, m_view->frame().size.height));
}

void DLGradientViewController::close()
{
    if (m_popover && m_popover->isShown())
        m_popover->close();
}

bool DLGradientViewController::popoverShouldClose(platform::ui::Popover&) { return DLEditorPopoverMayClose(m_view); }

void DLGradientViewController::popoverWillClose(platform::ui::Popover&)
{
    // The well goes off once the closing has run its course.
    QPointer<DLColorButton> well = m_gradientControl ? m_gradientControl->colorButton() : nullptr;
    // The well is held by a guarded pointer because it may be deleted before the timer fires; with
    // this controller as context, the call is dropped if the controller goes first.
    QTimer::singleShot(0, this, [well] {
        if (well)
            well->deactivate();
    });
    if (m_editingWasStopped)
        m_editingWasStopped();
}
