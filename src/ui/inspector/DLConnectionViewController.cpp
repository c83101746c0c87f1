/*
 * Edits which variable an attribute is bound to and, for numbers, the offset. The view is built
 * once and kept; popoverWillShow points the pop-up and the offset field at the panel's current
 * selection, and popoverWillClose lets go of both. The panel must set itself, the attribute, its
 * key path, the type and the control before showing. Requests from the pop-up, such as editing a
 * variable, are passed on to the panel, and without a panel they do nothing.
 */
#include "ui/inspector/DLConnectionViewController.h"

#include "model/graphics/DLGraphic.h"
#include "platform/ArrayController.h"
#include "platform/Binding.h"
#include "platform/ui/View.h"
#include "ui/inspector/DLConnectionButton.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLTextField.h"
#include "ui/inspector/DLVariablePopUpButton.h"
#include "ui/sidebar/DLConnectionDestination.h"

#include <QSet>

namespace {

constexpr double kConnectionContentWidth = 277;
constexpr double kConnectionContentHeight = 42;
constexpr double kConnectionMargin = 10;
constexpr double kConnectionRowHeight = 22;

platform::BindingOptions connectionOffsetOptions()
{
    platform::BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    // One zero serves for mixed, empty, null and inapplicable selections, so the offset field has
    // a number to show in each of these cases.
    const platform::Value zero(0);
    options.multipleValuesPlaceholder = zero;
    options.noSelectionPlaceholder = zero;
    options.nullPlaceholder = zero;
    options.notApplicablePlaceholder = zero;
    return options;
}

} // namespace

DLConnectionViewController::DLConnectionViewController() = default;

DLConnectionViewController::~DLConnectionViewController()
{
    // The field belongs to m_view, which is destroyed only after this body, so the binding is
    // removed while the field still exists.
    if (m_offsetTextField)
        platform::unbind(m_offsetTextField, QStringLiteral("value"));
}

// The children are owned by m_view through Qt's parent link, hence the bare new. Widths add up to
// 277: alone, the pop-up takes 10 + 257 + 10; with the offset, 10 + 159 + 6 puts the offset at 175
// and leaves it 92 before the right margin.
void DLConnectionViewController::makeView()
{
    m_view = std::make_unique<platform::ui::View>(platform::Rect(0, 0, kConnectionContentWidth, kConnectionContentHeight));
    m_view->resize(int(kConnectionContentWidth), int(kConnectionContentHeight));
    m_popupButton = new DLVariablePopUpButton(m_view.get());
    m_popupButton->setObjectName(QStringLiteral("variable"));
    m_popupButton->setGeometry(int(kConnectionMargin), int(kConnectionMargin), int(kPopUpWidthAlone),
                               int(kConnectionRowHeight));
    m_popupButton->setDocumentProvider(this);
    m_popupButton->setItemEditor(this);
    m_offsetView = new QWidget(m_view.get());
    m_offsetView->setObjectName(QStringLiteral("offset"));
    const double offsetLeft = kConnectionMargin + kPopUpWidthWithOffset + 6;
    m_offsetView->setGeometry(int(offsetLeft), int(kConnectionMargin),
                              int(kConnectionContentWidth - offsetLeft - kConnectionMargin), int(kConnectionRowHeight));
    m_offsetTextField = new DLTextField(m_offsetView);
    m_offsetTextField->setNumeric(true);
    m_offsetTextField->setIncrement(1);
    m_offsetTextField->setLabel(QStringLiteral("+"));
    m_offsetTextField->setGeometry(0, 0, m_offsetView->width(), m_offsetView->height());
    m_offsetView->hide();
}

platform::ui::View* DLConnectionViewController::view()
{
    if (!m_view)
        makeView();
    return m_view.get();
}

DLVariablePopUpButton* DLConnectionViewController::popupButton()
{
    view();
    return m_popupButton;
}

DLTextField* DLConnectionViewController::offsetTextField()
{
    view();
    return m_offsetTextField;
}

QWidget* DLConnectionViewController::offsetView()
{
    view();
    return m_offsetView;
}

std::shared_ptr<platform::ArrayController> DLConnectionViewController::items() const
{
    return m_inspectorViewController ? m_inspectorViewController->items() : nullptr;
}

std::shared_ptr<DLDocument> DLConnectionViewController::document() const
{
    return m_inspectorViewController ? m_inspectorViewController->document() : nullptr;
}

void DLConnectionViewController::editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view)
{
    // When the view lies in this editor, the panel leaves the binding popover open.
    if (m_inspectorViewController)
        m_inspectorViewController->editVariable(variable, view);
}

void DLConnectionViewController::stopEditing()
{
    if (m_inspectorViewController)
        m_inspectorViewController->stopEditing();
}

QWidget* DLConnectionViewController::lastViewUsedForEditingItem() const
{
    return m_inspectorViewController ? m_inspectorViewController->lastViewUsedForEditingItem() : nullptr;
}

void DLConnectionViewController::popoverWillShow(platform::ui::Popover&)
{
    view();
    if (m_control)
        m_control->setIsHighlighted(true);
    const auto controller = items();
    // awakeFromNib runs once in the editor's life, on the first showing.
    if (!m_awake) {
        m_awake = true;
        m_popupButton->awakeFromNib();
    }
    // The types the attribute takes, as the last inspected graphic tells.
    QSet<int> types;
    // Only the last selected graphic is asked. With no panel, nothing selected or no answer for
    // the attribute, the set stays empty.
    if (controller) {
        const platform::ValueArray selected = controller->selectedObjects();
        if (!selected.empty())
            if (const auto graphic = selected.back().objectAs<DLGraphic>())
                if (const auto accepted = graphic->typesOfAttribute(m_attribute))
                    types = QSet<int>(accepted->begin(), accepted->end());
    }
    m_popupButton->setIncludedVariableTypes(types);
    m_popupButton->setTargetObject(controller.get());
    m_popupButton->setTargetKeyPath(controller ? QStringLiteral("selection.%1%2").arg(m_attributeValueKeyPath,
                                                                                       DLGraphic::kVariableKeySuffix)
                                               : QString());
    // The former binding goes first, since the key path may name another attribute this time.
    platform::unbind(m_offsetTextField, QStringLiteral("value"));
    if (controller)
        platform::bind(m_offsetTextField, QStringLiteral("value"), controller.get(),
                       QStringLiteral("selection.%1%2").arg(m_attributeValueKeyPath, DLGraphic::kVariableOffsetKeySuffix),
                       connectionOffsetOptions());
    // Code 2 is the number type: the pop-up then takes 159 instead of 257 to make room for the
    // offset field.
    const bool isNumber = DLConnectionDestination::typeCodeForName(m_type) == 2;
    m_offsetView->setVisible(isNumber);
    m_popupButton->resize(int(isNumber ? kPopUpWidthWithOffset : kPopUpWidthAlone), m_popupButton->height());
}

void DLConnectionViewController::popoverWillClose(platform::ui::Popover&)
{
    if (m_offsetTextField)
        platform::unbind(m_offsetTextField, QStringLiteral("value"));
    if (m_popupButton)
        m_popupButton->setTargetKeyPath(QString());
    // A QPointer turns null if the button is deleted while the popover is open, hence the test.
    if (m_control)
        m_control->setIsHighlighted(false);
    // Called last, so the handler finds the offset field unbound and the pop-up's key path
    // cleared.
    if (m_editingWasStopped)
        m_editingWasStopped();
}
