/*
 * Edits one library colour in a popover and a touch bar, with the model deciding what is shown.
 * Controls and the picker write to m_color; its observed changes come back through colorDidChange,
 * which chooses the basic or derived panel, then refreshes the touch bar and the controls.
 * m_isRefreshing keeps that refresh from being taken for user input. The view and picker are made
 * on the first call of view() or loadView(), so a colour, document or popover may be set earlier,
 * and their setters allow for outlets that are still null.
 */
#include "ui/inspector/DLColorViewController.h"

#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/Menu.h"
#include "platform/NumberFormat.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/View.h"
#include "ui/DLNameFormatter.h"
#include "ui/InterfaceAdditions.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLColorViewControllerSupport.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

using platform::Color;
using platform::Rect;
using platform::ui::TouchBar;

const QString DLColorViewController::nibName = QStringLiteral("DLColorViewController");
const QString DLColorViewController::touchBarNibName = QStringLiteral("DLColorViewTouchBar");

namespace {

const QString kContentIdentifier = QStringLiteral("colorContent");
const QString kOperationIdentifier = QStringLiteral("operation");
const QString kAmountLabelIdentifier = QStringLiteral("amountLabel");
const QString kAmountIdentifier = QStringLiteral("amount");
constexpr double kViewWidth = 260;
constexpr double kAmountStep = 0.1;

// The names are indexed by DLColor's operation number, so their order must follow it and the table
// must reach up to DLColor::Copy. A number outside that range gives an empty string instead of
// reading past the table.
QString operationName(int operation)
{
    static const QString names[] = {QStringLiteral("Highlight"), QStringLiteral("Shadow"),
                                    QStringLiteral("Opacity"),   QStringLiteral("Saturation"),
                                    QStringLiteral("Hue"),       QStringLiteral("Brightness"),
                                    QStringLiteral("Copy")};
    return operation >= 0 && operation <= DLColor::Copy ? names[operation] : QString();
}

} // namespace

DLColorViewController::DLColorViewController(QObject* parent) : QObject(parent) {}

// Ends what could still call back into this object before its views go: the escape observer and
// both observations capture a plain this, not a guarded pointer. The popover's delegate is cleared
// only if it is still this controller, so a delegate set by someone else stays.
DLColorViewController::~DLColorViewController()
{
    NRVNotificationCenter::removeObserver(m_observer);
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    m_thumbnail = platform::ObservationToken();
    m_derived = platform::ObservationToken();
    // A panel that is not shown has no parent: it goes here.
    for (QPointer<platform::ui::View>* panel : {&m_colorBasicView, &m_colorDerivedView})
        if (*panel && !(*panel)->parent())
            delete panel->data();
    delete m_view.data();
}

// ---- interface files ----------------------------------------------------------------------------------------

void DLColorViewController::buildInterface(platform::NibLoader& nib)
{
    auto* owner = nib.owner<DLColorViewController>();
    if (!owner)
        return;
    auto view = nib.create<platform::ui::View>(QStringLiteral("view"), Rect(0, 0, kViewWidth, 200));
    view->setObjectName(QStringLiteral("colorEditor"));
    view->resize(int(kViewWidth), 200);

    auto* name = new QLineEdit(view.get());
    name->setObjectName(QStringLiteral("name"));
    name->setGeometry(10, 8, 170, 22);
    auto* preview = new DLColorPreviewView(Rect(190, 200 - 34, 60, 28));
    preview->setAutoresizingMask(platform::ui::Autoresizing::MinYMargin);
    view->addSubview(preview);

    // The basic panel holds the picker's view (added in loadView).
    auto basic = nib.create<platform::ui::View>(QStringLiteral("basic"), Rect(0, 0, kViewWidth, 10));
    // The derived panel: parent, operation, amount and the resulting colour.
    auto derived = nib.create<platform::ui::View>(QStringLiteral("derived"), Rect(0, 0, kViewWidth, 96));
    derived->resize(int(kViewWidth), 96);
    auto* parent = new platform::ui::PopUpButton(derived.get());
    parent->setObjectName(QStringLiteral("parentColor"));
    parent->setGeometry(10, 6, 160, 22);
    auto* operation = new platform::ui::PopUpButton(derived.get());
    operation->setObjectName(QStringLiteral("operation"));
    operation->setGeometry(10, 36, 160, 22);
    // Each item's tag is its operation number, which refreshControls uses to select an item and
    // the pop-up's action reads back.
    for (int op = 0; op <= DLColor::Copy; ++op) {
        operation->addItemWithTitle(operationName(op));
        operation->lastItem()->setTag(op);
    }
    auto* slider = new QSlider(Qt::Horizontal, derived.get());
    slider->setObjectName(QStringLiteral("amount"));
    slider->setGeometry(10, 66, 160, 22);
    // Whole percents: position 35 stands for an amount of 0.35.
    slider->setRange(0, 100);
    auto* well = new DLColorWell(Rect(180, 8, 70, 80));
    well->setObjectName(QStringLiteral("derivedColor"));
    derived->addSubview(well);

    nib.connect(owner->m_view, QPointer<platform::ui::View>(view.get()));
    nib.connect(owner->m_nameTextField, QPointer<QLineEdit>(name));
    nib.connect(owner->m_preview, QPointer<DLColorPreviewView>(preview));
    nib.connect(owner->m_colorBasicView, QPointer<platform::ui::View>(basic.get()));
    nib.connect(owner->m_colorDerivedView, QPointer<platform::ui::View>(derived.get()));
    nib.connect(owner->m_parentPopUp, QPointer<platform::ui::PopUpButton>(parent));
    nib.connect(owner->m_operationPopUp, QPointer<platform::ui::PopUpButton>(operation));
    nib.connect(owner->m_slider, QPointer<QSlider>(slider));
    nib.connect(owner->m_derivedWell, QPointer<DLColorWell>(well));
}

void DLColorViewController::buildTouchBar(platform::NibLoader& nib)
{
    auto* owner = nib.owner<DLColorViewController>();
    if (!owner)
        return;
    auto bar = nib.create<TouchBar>(QStringLiteral("derivation"));
    // The operation popover: one button per operation.
    auto operations = nib.create<TouchBar>(QStringLiteral("operations"));
    auto* choices = new platform::ui::TouchBarSegmentedControl(DLColor::Copy + 1);
    for (int op = 0; op <= DLColor::Copy; ++op) {
        choices->setTag(op, op);
        choices->setLabel(operationName(op), op);
    }
    operations->addTemplateItem(std::make_shared<platform::ui::ControlTouchBarItem>(kOperationIdentifier, choices));
    operations->setDefaultItemIdentifiers({kOperationIdentifier});
    auto popover = std::make_shared<platform::ui::PopoverTouchBarItem>(kOperationIdentifier, operations);
    bar->addTemplateItem(popover);

    auto* label = new QLabel();
    label->setObjectName(kAmountLabelIdentifier);
    bar->addTemplateItem(std::make_shared<platform::ui::ControlTouchBarItem>(kAmountLabelIdentifier, label));
    auto slider = std::make_shared<platform::ui::SliderTouchBarItem>(kAmountIdentifier);
    slider->setRange(0, 1);
    bar->addTemplateItem(slider);
    bar->setDefaultItemIdentifiers({kOperationIdentifier, kAmountLabelIdentifier, kAmountIdentifier});

    nib.connect(owner->m_derivationTouchBar, std::shared_ptr<TouchBar>(bar));
    nib.connect(owner->m_touchBarOperationPopover, popover);
    nib.connect(owner->m_touchBarSlider, slider);
    nib.connect(owner->m_touchBarOperationAmountLabel, QPointer<QLabel>(label));
    // The action is held by the control, not by this controller, so it must cope with the
    // controller being gone.
    QPointer<DLColorViewController> self(owner);
    choices->setAction([self](platform::ui::TouchBarSegmentedControl& sender) {
        if (self)
            self->touchBarDidPickOperation(int(sender.selectedTag()));
    });
}

// Finishes the touch bar once its outlets are connected: gives the slider its actions and wraps
// whichever bar is wanted in one group item. m_touchBar doubles as the sign that this has been
// done, so a second wake does not replace the bar or the actions.
void DLColorViewController::awakeFromNib()
{
    // Only the touch bar's file has this controller as its owner before the
    // view is loaded; the view's own file wakes it again, which is harmless.
    if (!m_touchBarSlider || m_touchBar)
        return;
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(17);
    digits.setWeight(QFont::Normal);
    if (m_touchBarOperationAmountLabel)
        m_touchBarOperationAmountLabel->setFont(digits);
    QPointer<DLColorViewController> self(this);
    m_touchBarSlider->setAction([self](platform::ui::SliderTouchBarItem& sender) {
        if (self)
            self->touchBarSliderChanged(sender.doubleValue());
    });
    m_touchBarSlider->setMinimumValueAccessory(QStringLiteral("imageOfTouchBarMinusOperator"),
                                               [self](platform::ui::SliderTouchBarItem&) {
                                                   if (self)
                                                       self->touchBarSliderDecrement();
                                               });
    m_touchBarSlider->setMaximumValueAccessory(QStringLiteral("imageOfTouchBarPlusOperator"),
                                               [self](platform::ui::SliderTouchBarItem&) {
                                                   if (self)
                                                       self->touchBarSliderIncrement();
                                               });
    // The picker's own bar takes the group's place once the picker exists
    // (loadView); until then the group shows nothing.
    m_touchBarContent = std::make_shared<platform::ui::GroupTouchBarItem>(kContentIdentifier, m_pickerTouchBar);
    m_touchBar = std::make_shared<TouchBar>();
    m_touchBar->addTemplateItem(m_touchBarContent);
    m_touchBar->setDefaultItemIdentifiers({kContentIdentifier});
    updateTouchBar();
}

platform::ui::View* DLColorViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

// Loads the touch bar's file first, then the view's, then creates the picker and wires the
// actions. The order matters: updateTouchBar needs the group item made in awakeFromNib, and the
// picker's view needs the basic panel to be put into.
void DLColorViewController::loadView()
{
    if (m_view)
        return;
    if (!m_derivationTouchBar) {
        platform::Nib::loadRegistering(touchBarNibName, &DLColorViewController::buildTouchBar, this, m_touchBarObjects);
    }
    platform::Nib::loadRegistering(nibName, &DLColorViewController::buildInterface, this, m_nibObjects);
    if (!m_view)
        return;

    m_colorPicker = new DLColorPickerController(this);
    m_colorPicker->setTarget(this);
    // setDocument may have run before there was a picker to pass the document to.
    m_colorPicker->setDocument(document());
    platform::ui::View* picker = m_colorPicker->view();
    m_pickerTouchBar = m_colorPicker->makeTouchBar();
    updateTouchBar();
    const Rect pickerFrame = picker->frame();
    m_colorBasicView->setFrameSize(platform::Size(kViewWidth, pickerFrame.size.height));
    m_colorBasicView->resize(int(kViewWidth), int(pickerFrame.size.height));
    // Centres the picker: one 240 wide would start at (260 - 240) / 2 = 10. A picker wider than
    // the view starts at 0, so its left edge is not pushed out of the panel.
    picker->setFrameOrigin(platform::Point(std::max(0.0, (kViewWidth - pickerFrame.size.width) / 2), 0));
    m_colorBasicView->addSubview(picker);

    QPointer<DLColorViewController> self(this);
    m_slider->setPageStep(10);
    // refreshControls also moves the slider, which emits valueChanged too; the flag keeps such a
    // move from being written to the model.
    QObject::connect(m_slider, &QSlider::valueChanged, this, [self](int value) {
        if (self && !self->m_isRefreshing && self->m_color)
            self->m_color->setOperationAmount(value / 100.0);
    });
    m_operationPopUp->setAction([self](platform::ui::PopUpButton& sender) {
        if (self && !self->m_isRefreshing && self->m_color && sender.selectedTag() >= 0)
            self->m_color->setOperation(int(sender.selectedTag()));
    });
    m_parentPopUp->setAction([self](platform::ui::PopUpButton& sender) {
        if (!self || self->m_isRefreshing || !sender.selectedItem())
            return;
        self->changeParent(sender.selectedItem()->representedObject().objectAs<DLLibraryItem>());
    });
    // Only the edited colour is observed. Others may have been added or renamed since the last
    // refresh, so the list is rebuilt just before it opens.
    m_parentPopUp->addWillPopUpHandler([self](platform::ui::PopUpButton&) {
        if (self)
            self->reloadParentPopUp();
    });
    QObject::connect(m_nameTextField, &QLineEdit::editingFinished, this, [self] {
        if (!self || !self->m_color)
            return;
        // The field is read back from the model afterwards, so it shows the name the colour has in
        // the end, whatever became of the typed text.
        DLNameFormatter::renameLibraryItem(*self->m_color, self->m_nameTextField->text());
        self->m_nameTextField->setText(self->m_color->name());
    });

    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"),
                                             [this](const NRVNotification&) { didPressEscape(); });
    if (m_popover)
        ui::turnOffTransparency(*m_popover);
    // Both panels start hidden; colorDidChange then attaches and shows the one that fits, also for
    // a colour set before the view existed.
    m_colorBasicView->hide();
    m_colorDerivedView->hide();
    colorDidChange();
}

// ---- the edited colour -----------------------------------------------------------------------------------------

void DLColorViewController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_document = document;
    if (m_colorPicker)
        m_colorPicker->setDocument(document);
}

void DLColorViewController::setColor(const std::shared_ptr<DLColor>& color)
{
    // The old observations end before m_color changes, so a change to the former colour can no
    // longer refresh this editor.
    m_thumbnail = platform::ObservationToken();
    m_derived = platform::ObservationToken();
    m_color = color;
    // A snapshot that later edits leave alone, so the preview can set the current colour against
    // it. Without a colour it is black.
    m_originalNSColor = color ? color->nsColor() : Color::blackColor();
    if (m_color) {
        m_thumbnail = platform::observe(m_color.get(), QStringLiteral("thumbnail"), 0,
                                        [this](platform::Object*, const platform::KeyValueChange&) {
                                            colorDidChange();
                                        });
        m_derived = platform::observe(m_color.get(), QStringLiteral("isDerived"), 0,
                                      [this](platform::Object*, const platform::KeyValueChange&) {
                                          colorDidChange();
                                      });
    }
    if (m_preview)
        m_preview->setColorA(m_originalNSColor);
    colorDidChange();
}

// Updates the panel and touch bar first, through setIsDerived, then the control values. It runs in
// full on each notification, even if isDerived is unchanged, since the touch bar's amount and
// operation are refreshed on that path.
void DLColorViewController::colorDidChange()
{
    setIsDerived(m_color && m_color->isDerived());
    refreshControls();
}

void DLColorViewController::setIsDerived(bool derived)
{
    m_isDerived = derived;
    updateColorViewsWithAnimation(false);
    updateTouchBar();
}

std::optional<Color> DLColorViewController::editedNSColor() const
{
    if (!m_color)
        return std::nullopt;
    return m_color->nsColor();
}

void DLColorViewController::setEditedNSColor(const std::optional<Color>& color)
{
    if (m_color)
        m_color->setBasicNSColor(color.value_or(Color::colorWithSRGBRed(0, 0, 0, 1)));
}

// Copies the model's state into the controls. Setting a control can fire its action, and that
// could lead back here through the model, so the flag both silences the actions and stops a nested
// call.
void DLColorViewController::refreshControls()
{
    if (!m_view || m_isRefreshing)
        return;
    m_isRefreshing = true;
    const Color current = m_color ? m_color->nsColor() : Color::colorWithSRGBRed(0, 0, 0, 1);
    if (m_preview)
        m_preview->setColorB(current);
    if (m_derivedWell)
        m_derivedWell->setColor(current);
    if (m_nameTextField && !m_nameTextField->hasFocus())
        m_nameTextField->setText(m_color ? m_color->name() : QString());
    if (m_color) {
        m_operationPopUp->selectItemWithTag(m_color->operation());
        // The slider holds whole percents, so 0.456 becomes 46. Without the flag, valueChanged
        // would write 0.46 back and the refresh itself would alter the colour.
        m_slider->setValue(int(std::lround(m_color->operationAmount() * 100)));
        reloadParentPopUp();
    }
    // While the picker is the one writing, it is not handed its own colour back, which could
    // disturb the input in progress.
    if (m_colorPicker && !m_colorPicker->isUpdatingModel())
        m_colorPicker->setColorGotFromTarget(editedNSColor());
    m_isRefreshing = false;
}

void DLColorViewController::reloadParentPopUp()
{
    if (!m_parentPopUp)
        return;
    // This runs both inside refreshControls and on its own before the pop-up opens. Restoring the
    // old value, not false, keeps the flag set for the rest of the outer refresh.
    const bool wasRefreshing = m_isRefreshing;
    m_isRefreshing = true;
    m_parentPopUp->removeAllItems();
    const auto library = m_color ? m_color->library() : nullptr;
    m_parentPopUp->addItemWithTitle(QStringLiteral("None"));
    // With the library's null item attached, "None" can go through changeParent like any other
    // choice.
    if (library)
        m_parentPopUp->lastItem()->setRepresentedObject(platform::Value(platform::ObjectPtr(library->nullItem())));
    int selected = 0;
    if (library && m_color) {
        for (const auto& candidate : library->colors()) {
            if (candidate == m_color || !m_color->isValidParentColor(candidate))
                continue;
            m_parentPopUp->addItemWithTitle(candidate->name());
            m_parentPopUp->lastItem()->setRepresentedObject(platform::Value(platform::ObjectPtr(candidate)));
            // The item was just appended, so its index is the count less one: with "None" and two
            // colours in the menu, the second colour has index 2.
            if (candidate == m_color->parentColor())
                selected = m_parentPopUp->numberOfItems() - 1;
        }
    }
    m_parentPopUp->selectItemAtIndex(selected);
    m_isRefreshing = wasRefreshing;
}

// ---- panels and parent ---------------------------------------------------------------------------------------------

void DLColorViewController::updateColorViewsWithAnimation(bool)
{
    if (!m_view || !m_colorBasicView || !m_colorDerivedView)
        return;
    platform::ui::View* shown = m_isDerived ? m_colorDerivedView.data() : m_colorBasicView.data();
    platform::ui::View* hidden = m_isDerived ? m_colorBasicView.data() : m_colorDerivedView.data();
    // Once taken out, the panel has no parent, which the destructor relies on to find and delete
    // it.
    if (hidden->superview() == m_view) {
        hidden->hide();
        hidden->removeFromSuperview();
    }
    const double width = m_popover && m_popover->contentSize().width() > 0 ? m_popover->contentSize().width()
                                                                            : m_view->frame().size.width;
    // The derived panel is 96 high, so view and popover become 96 + 85 = 181 high.
    const double height =
        shown->frame().size.height + (m_isDerived ? derivedExtraHeight : basicExtraHeight);
    m_view->setFrameSize(platform::Size(width, height));
    m_view->resize(int(width), int(height));
    if (m_popover)
        m_popover->setContentSize(QSizeF(width, height));
    shown->setFrameOrigin(platform::Point(0, m_isDerived ? derivedPanelY : basicPanelY));
    if (shown->superview() != m_view)
        m_view->addSubview(shown);
    shown->show();
}

// Counts only siblings, so the result is a position among the parent's children, not in the list.
// For colours A, B, C with parents P, Q, P, asking for C with parent P gives 1. The colour is
// matched before its own parent is looked at, so it never counts itself, and it need not have that
// parent.
int DLColorViewController::indexOfChildColor(const DLColor& color, const DLLibraryItem* parent,
                                             const std::vector<std::shared_ptr<DLColor>>& colors)
{
    int index = 0;
    for (const auto& c : colors) {
        if (c.get() == &color)
            return index;
        if (c->parentColor().get() == parent)
            ++index;
    }
    return -1;
}

// Fits the operation and amount to the new parent so that the result comes near the previous
// colour. The current values go into getBestOperation and its answer is read from the same
// variables. The parent must be a DLColor: for anything else the cast gives null and nothing
// changes. Copy is left alone as well.
void DLColorViewController::guessDerivedFunctionAndAmountForColor(const Color& previous)
{
    if (!m_color)
        return;
    const auto parent = std::dynamic_pointer_cast<DLColor>(m_color->parentColor());
    if (!parent || m_color->operation() == DLColor::Copy)
        return;
    int operation = m_color->operation();
    double amount = m_color->operationAmount();
    DLColor::getBestOperation(&operation, &amount, parent->nsColor(), previous);
    m_color->setOperation(operation);
    m_color->setOperationAmount(amount);
}

void DLColorViewController::changeParent(const std::shared_ptr<DLLibraryItem>& parent)
{
    if (!m_color)
        return;
    const auto library = m_color->library();
    // A missing parent means "None", which the library represents by its null item. With no
    // library there is nothing to fall back on and the change is dropped.
    std::shared_ptr<DLLibraryItem> target = parent;
    if (!target && library)
        target = library->nullItem();
    if (!target || target == m_color->parentColor() || !m_color->isValidParentColor(target))
        return;
    // Must be read before the parent changes, because a derived colour's look depends on its
    // parent.
    const Color previous = m_color->nsColor();
    m_color->setParentColor(target);
    guessDerivedFunctionAndAmountForColor(previous);
}

// ---- popover ---------------------------------------------------------------------------------------------------------

void DLColorViewController::setPopover(platform::ui::Popover* popover)
{
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    m_popover = popover;
    if (!m_popover)
        return;
    m_popover->setDelegate(this);
    ui::turnOffTransparency(*m_popover);
    // Gives the new popover its size at once if the view is loaded; if not, loadView does so
    // later.
    updateColorViewsWithAnimation(false);
}

void DLColorViewController::close()
{
    if (m_popover && m_popover->isShown())
        m_popover->close();
}

bool DLColorViewController::popoverShouldClose(platform::ui::Popover&)
{
    if (m_colorPicker && m_colorPicker->magnifier() && m_colorPicker->magnifier()->isOpen())
        return false;
    return DLEditorPopoverMayClose(m_view);
}

void DLColorViewController::popoverWillShow(platform::ui::Popover&)
{
    // setColor may have run before the preview existed; this makes up for it.
    if (m_preview)
        m_preview->setColorA(m_originalNSColor);
    updateColorViewsWithAnimation(false);
    if (m_colorPicker)
        m_colorPicker->colorPickerWillShow();
}

void DLColorViewController::popoverWillClose(platform::ui::Popover&)
{
    if (m_editingWasStopped)
        m_editingWasStopped();
}

// ---- touch bar ---------------------------------------------------------------------------------------------------------

void DLColorViewController::updateTouchBar()
{
    if (!m_touchBarContent)
        return;
    const auto& wanted = m_isDerived ? m_derivationTouchBar : m_pickerTouchBar;
    // Refreshes come with each change of the colour, such as during a drag of the slider. Setting
    // the group only when the wanted bar differs leaves the bar in use alone.
    if (m_touchBarContent->groupTouchBar() != wanted)
        m_touchBarContent->setGroupTouchBar(wanted);
    if (m_color) {
        if (m_touchBarSlider)
            m_touchBarSlider->setDoubleValue(m_color->operationAmount());
        if (m_touchBarOperationAmountLabel)
            m_touchBarOperationAmountLabel->setText(platform::formatFixed(m_color->operationAmount(), 2));
        if (m_touchBarOperationPopover)
            m_touchBarOperationPopover->setCollapsedRepresentationLabel(operationName(m_color->operation()));
    }
}

void DLColorViewController::touchBarDidPickOperation(int operation)
{
    if (m_color && operation >= 0 && operation <= DLColor::Copy)
        m_color->setOperation(operation);
    if (m_touchBarOperationPopover)
        m_touchBarOperationPopover->dismissPopover();
}

// The slider's range of 0 to 1 is the amount's own scale, unlike the panel slider's percents, so
// the value goes through unchanged.
void DLColorViewController::touchBarSliderChanged(double value)
{
    if (m_color)
        m_color->setOperationAmount(value);
}

void DLColorViewController::touchBarSliderIncrement()
{
    // At 0.95 the step would reach 1.05 and is cut to 1; the decrement is held at 0 in the same
    // way.
    if (m_color)
        m_color->setOperationAmount(std::clamp(m_color->operationAmount() + kAmountStep, 0.0, 1.0));
}

void DLColorViewController::touchBarSliderDecrement()
{
    if (m_color)
        m_color->setOperationAmount(std::clamp(m_color->operationAmount() - kAmountStep, 0.0, 1.0));
}
