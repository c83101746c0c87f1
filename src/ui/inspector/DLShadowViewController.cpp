/*
 * Edits one library shadow in a popover. The widgets are built on first use of the view; a
 * document or shadow set earlier is kept and handed to them at the end of the load. Edits in the
 * name field and the table go straight to the shadow, whose "thumbnail" change then refreshes the
 * widgets. The colour picker reaches the colour through a target that looks up the current shadow
 * at each call.
 */
#include "ui/inspector/DLShadowViewController.h"

#include "model/library/DLColor.h"
#include "model/library/DLShadow.h"
#include "platform/NumberFormat.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "ui/DLNameFormatter.h"
#include "ui/InterfaceAdditions.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLShadowControl.h"

#include <QLineEdit>

#include <cmath>

using platform::Rect;

const QString DLShadowViewController::nibName = QStringLiteral("DLShadowViewController");

namespace {

// The shadow's numbers, one row each, editable in place.
class DLShadowValuesDataSource : public QObject, public platform::ui::TableViewDataSource {
public:
    explicit DLShadowValuesDataSource(DLShadowViewController& owner, QObject* parent)
        : QObject(parent), m_owner(owner)
    {
    }
    // The row check, the two arrays below and the switch in setObjectValue share this count and
    // row order, so a new row must be added to all of them.
    qsizetype numberOfRowsInTableView(platform::ui::TableView&) override { return m_owner.shadow() ? 4 : 0; }
    platform::Value objectValueForTableColumn(platform::ui::TableView&, platform::ui::TableColumn* column,
                                              qsizetype row) override
    {
        static const QString names[] = {QStringLiteral("X Offset"), QStringLiteral("Y Offset"),
                                        QStringLiteral("Blur Radius"), QStringLiteral("Opacity")};
        const auto& shadow = m_owner.shadow();
        if (!shadow || row < 0 || row > 3 || !column)
            return platform::Value();
        if (column->identifier() == QLatin1String("name"))
            return names[row];
        const double values[] = {shadow->xOffset(), shadow->yOffset(), shadow->blurRadius(), shadow->opacity()};
        return platform::formatNumber(values[row]);
    }
    void setObjectValue(platform::ui::TableView&, const platform::Value& value, platform::ui::TableColumn* column,
                        qsizetype row) override
    {
        const auto& shadow = m_owner.shadow();
        if (!shadow || !column || column->identifier() != QLatin1String("value"))
            return;
        // Text that is no number, and an infinite or NaN value, is dropped here and the shadow
        // keeps its old value; " 3 " in row 2 is trimmed and sets a blur radius of 3.
        bool ok = false;
        const double parsed = platform::parseDouble(value.toString().trimmed(), &ok);
        if (!ok || !std::isfinite(parsed))
            return;
        const double* number = &parsed;
        switch (row) {
        case 0: shadow->setXOffset(*number); break;
        case 1: shadow->setYOffset(*number); break;
        case 2: shadow->setBlurRadius(*number); break;
        case 3: shadow->setOpacity(*number); break;
        default: break;
        }
    }

private:
    DLShadowViewController& m_owner;
};

} // namespace

DLShadowViewController::DLShadowViewController(QObject* parent)
    : QObject(parent), m_colorTarget([this]() -> std::shared_ptr<DLColor> {
          // Reads m_shadow afresh, so the target follows setShadow without being replaced. No
          // shadow, or a colour that is not a DLColor, gives null.
          return m_shadow ? std::dynamic_pointer_cast<DLColor>(m_shadow->color()) : nullptr;
      })
{
}

DLShadowViewController::~DLShadowViewController()
{
    // The Escape observer and the thumbnail observation hold a raw pointer to this object, so both
    // end before the view is destroyed. The popover's delegate is cleared only if it is still this
    // controller.
    NRVNotificationCenter::removeObserver(m_observer);
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    m_thumbnail = platform::ObservationToken();
    delete m_view.data();
}

void DLShadowViewController::buildInterface(platform::NibLoader& nib)
{
    auto* owner = nib.owner<DLShadowViewController>();
    if (!owner)
        return;
    auto view = nib.create<platform::ui::View>(QStringLiteral("view"), Rect(0, 0, 260, 250));
    view->setObjectName(QStringLiteral("shadowEditor"));
    view->resize(260, 250);

    auto* name = new QLineEdit(view.get());
    name->setObjectName(QStringLiteral("name"));
    // Qt geometry counts from the top, the Rects below from the bottom of the 250-point view: the
    // control's 90 to 210 lies 40 to 160 from the top, under this field, which ends at 32.
    name->setGeometry(10, 10, 240, 22);

    auto control = nib.create<DLShadowControl>(QStringLiteral("shadowControl"), Rect(10, 90, 240, 120));
    view->addSubview(control.get());

    auto* button = new DLColorButton(Rect(10, 56, 44, 22));
    button->setObjectName(QStringLiteral("colorButton"));
    view->addSubview(button);

    auto* table = new platform::ui::TableView(Rect(64, 8, 186, 74));
    view->addSubview(table);
    table->setObjectName(QStringLiteral("values"));
    auto nameColumn = std::make_unique<platform::ui::TableColumn>(QStringLiteral("name"));
    nameColumn->setWidth(100);
    nameColumn->setEditable(false);
    table->addTableColumn(std::move(nameColumn));
    auto valueColumn = std::make_unique<platform::ui::TableColumn>(QStringLiteral("value"));
    valueColumn->setWidth(80);
    table->addTableColumn(std::move(valueColumn));
    table->setRowHeight(17);

    // loadView tells from m_view whether the build worked: if the owner check above fails, no
    // outlet is set and the load stops there.
    nib.connect(owner->m_view, QPointer<platform::ui::View>(view.get()));
    nib.connect(owner->m_shadowControlView, QPointer<DLShadowControl>(control.get()));
    nib.connect(owner->m_nameTextField, QPointer<QLineEdit>(name));
    nib.connect(owner->m_colorButton, QPointer<DLColorButton>(button));
    nib.connect(owner->m_tableView, QPointer<platform::ui::TableView>(table));
    nib.connect([control = control.get(), button] { control->setColorButton(button); });
}

platform::ui::View* DLShadowViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

void DLShadowViewController::loadView()
{
    if (m_view)
        return;
    platform::Nib::loadRegistering(nibName, &DLShadowViewController::buildInterface, this, m_nibObjects);
    if (!m_view)
        return;
    m_colorPicker = new DLColorPickerController(this);
    m_colorPicker->setTarget(&m_colorTarget);
    m_colorPicker->setDelegate(m_shadowControlView);
    m_colorPicker->setPopoverToggleButton(m_colorButton);
    m_colorPicker->setDocument(document());
    m_shadowControlView->setColorPickerController(m_colorPicker);
    QPointer<DLShadowViewController> self(this);
    m_colorButton->setAction([self](platform::ui::Control&) {
        if (!self)
            return;
        // Refreshes the picker before it is toggled, because shadowDidChange skips it while the
        // picker itself is writing a colour.
        self->m_colorPicker->setColorGotFromTarget(self->m_colorTarget.pickerColor());
        self->m_colorPicker->togglePopover(self->m_colorButton);
    });
    // Parented to the view, which the controller deletes in its destructor, so the data source
    // does not outlive the owner it refers to.
    auto* values = new DLShadowValuesDataSource(*this, m_view);
    m_tableView->setDataSource(values);
    QObject::connect(m_nameTextField, &QLineEdit::editingFinished, this, [self] {
        if (!self || !self->m_shadow)
            return;
        DLNameFormatter::renameLibraryItem(*self->m_shadow, self->m_nameTextField->text());
        // Shows the name the shadow has after the rename, which need not be the typed one;
        // shadowDidChange leaves the field alone while it has the focus.
        self->m_nameTextField->setText(self->m_shadow->name());
    });

    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"),
                                             [this](const NRVNotification&) { didPressEscape(); });
    // setPopover can set the size only once the view exists, so a popover given before the load
    // gets it here.
    if (m_popover) {
        ui::turnOffTransparency(*m_popover);
        // The popover is as large as the view the interface file made.
        m_popover->setContentSize(QSizeF(m_view->frame().size.width, m_view->frame().size.height));
    }
    // Repeats for the new widgets what setDocument and setShadow could not pass on before they
    // existed.
    setDocument(document());
    m_shadowControlView->setDLShadow(m_shadow);
    shadowDidChange();
}

void DLShadowViewController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_document = document;
    if (m_colorPicker)
        m_colorPicker->setDocument(document);
    if (m_colorButton)
        m_colorButton->setDocument(document);
}

void DLShadowViewController::setShadow(const std::shared_ptr<DLShadow>& shadow)
{
    // The old observation ends before m_shadow lets go of the shadow it watches. A null shadow is
    // allowed and leaves nothing observed.
    m_thumbnail = platform::ObservationToken();
    m_shadow = shadow;
    if (m_shadow)
        m_thumbnail = platform::observe(m_shadow.get(), QStringLiteral("thumbnail"), 0,
                                        [this](platform::Object*, const platform::KeyValueChange&) {
                                            shadowDidChange();
                                        });
    if (m_shadowControlView)
        m_shadowControlView->setDLShadow(shadow);
    // Called directly because without a shadow there is no observation that would empty the
    // widgets.
    shadowDidChange();
}

void DLShadowViewController::shadowDidChange()
{
    if (!m_view)
        return;
    if (m_nameTextField && !m_nameTextField->hasFocus())
        m_nameTextField->setText(m_shadow ? m_shadow->name() : QString());
    if (m_tableView)
        m_tableView->reloadData();
    // A colour written by the picker comes back here as a thumbnail change; without this check the
    // picker would be set again in the middle of its own edit.
    if (m_colorPicker && !m_colorPicker->isUpdatingModel())
        m_colorPicker->setColorGotFromTarget(m_colorTarget.pickerColor());
}

// ---- popover ------------------------------------------------------------------------------------------------

void DLShadowViewController::setPopover(platform::ui::Popover* popover)
{
    // Null only detaches from the old popover; the same popover again is detached and attached
    // anew.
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

void DLShadowViewController::close()
{
    // The Escape observer is global and can fire while the popover is hidden.
    if (m_popover && m_popover->isShown())
        m_popover->close();
}

bool DLShadowViewController::popoverShouldClose(platform::ui::Popover&) { return DLEditorPopoverMayClose(m_view); }

void DLShadowViewController::popoverWillShow(platform::ui::Popover&)
{
    // The name field is where typing goes first.
    if (m_nameTextField)
        m_nameTextField->setFocus(Qt::OtherFocusReason);
}

void DLShadowViewController::popoverWillClose(platform::ui::Popover&)
{
    if (m_editingWasStopped)
        m_editingWasStopped();
}
