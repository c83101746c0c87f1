/*
 * Lets the user pick the variable that a key path of the target object refers to, and keeps the
 * shown choice in step with the model. A value comes in through a binding to
 * setSelectedVariableValue, which builds the short display menu, selects the matching item in
 * updateSelection and ends in writeBackSelection. A choice in the opened menu comes in through
 * menuDidChangeSelection and takes the same path, so both directions share one stored value.
 * Nothing is shown until a library is known; a value that arrives earlier is kept and shown once
 * setLibrary runs. The visibility variant swaps in its own offers, titles and selection, and uses
 * item tags for choices that are not variables.
 */
#include "ui/inspector/DLVariablePopUpButton.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/MenuAdditions.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Font.h"
#include "platform/ObjectController.h"
#include "ui/library/DLLibraryItemMenus.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>

using platform::Value;

namespace {

const QString kSelectedVariableValueBinding = QStringLiteral("selectedVariableValue");
const QString kVariableLibraryBinding = QStringLiteral("library");
// Marks the title of a deprecated mode item: updateSelection puts it in the attributed title and
// textColor looks for it there, so both must use this constant.
const QString kInvalidColorName = QStringLiteral("invalidColor");

// Compares the class record itself, so an object of a subclass, the null item, a number or null
// all give false.
bool isExactlyVariable(const Value& value)
{
    const auto object = value.toObject();
    return object && &object->classInfo() == &DLVariable::staticClassInfo();
}

QColor variablePopUpInk(const platform::Color& color)
{
    const platform::RGBA c = color.srgbComponents();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

} // namespace

DLVariablePopUpButton::DLVariablePopUpButton(QWidget* parent) : PopUpButton(parent)
{
    // mousePressEvent has already built the menu and given it a font and a minimum width when this
    // handler runs with the button pressed; a rebuild would throw that menu away. Openings that do
    // not come from a mouse press get their full menu here.
    addWillPopUpHandler([this](PopUpButton&) {
        if (!m_isPressed)
            updateMenu();
    });
}

DLVariablePopUpButton::~DLVariablePopUpButton()
{
    // The observer's callbacks use this button, so they are dropped before the bindings are taken
    // apart.
    m_observer.reset();
    platform::unbindAll(this);
}

std::shared_ptr<DLDocument> DLVariablePopUpButton::document() const
{
    return m_documentProvider ? m_documentProvider->document() : nullptr;
}

platform::BindingOptions DLVariablePopUpButton::selectedValueBindingOptions() const
{
    // The empty value stands for every marker: it shows "No Variable".
    platform::BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    return options;
}

void DLVariablePopUpButton::bindSelectedValue()
{
    platform::bind(this, kSelectedVariableValueBinding, m_targetObject, m_targetKeyPath, selectedValueBindingOptions());
}

void DLVariablePopUpButton::setTargetKeyPath(const QString& keyPath)
{
    // Stored first, because bindSelectedValue and writeBackSelection both read the member. Without
    // a target object the path just waits for awakeFromNib.
    m_targetKeyPath = keyPath;
    if (keyPath.isEmpty()) {
        platform::unbind(this, kSelectedVariableValueBinding);
        return;
    }
    if (m_targetObject)
        bindSelectedValue();
}

// Call once the target, key path and providers are set. The value is bound before the library is
// known, which is harmless: updateApparentSelection does nothing without a library, and setLibrary
// then shows the value already held.
void DLVariablePopUpButton::awakeFromNib()
{
    if (!m_documentProvider)
        throw platform::PreconditionFailure(
            QStringLiteral("DLDocumentProvider is nil in DLVariablePopUpButton with targetKeyPath: %1").arg(m_targetKeyPath));
    if (m_targetObject && !m_targetKeyPath.isEmpty())
        bindSelectedValue();
    const auto doc = document();
    // A library controller takes precedence and keeps the library up to date through its binding;
    // the document's library is read just once, here.
    if (m_libraryController) {
        platform::BindingOptions options;
        options.raisesForNotApplicableKeys = false;
        platform::bind(this, kVariableLibraryBinding, m_libraryController, QStringLiteral("content"), options);
    } else if (doc) {
        setLibrary(doc->library());
    }
    m_observer = std::make_unique<NRVObserver>();
    DLLibraryItemMenus::observeDocumentForPicker(
        *m_observer, doc, [this](const DLDocumentChanges& changes) { documentDidChange(changes); }, [this] { update(); });
}

bool DLVariablePopUpButton::takeValueForBinding(const QString& binding, const Value& value,
                                                const platform::BindingValueInfo& info)
{
    if (binding == kSelectedVariableValueBinding) {
        // Turning a marker into the empty value is what stops writeBackSelection from storing it
        // in a mixed selection.
        setSelectedVariableValue(info.isMarker() ? Value() : value);
        return true;
    }
    if (binding == kVariableLibraryBinding) {
        setLibrary(value.objectAs<DLLibrary>());
        return true;
    }
    return PopUpButton::takeValueForBinding(binding, value, info);
}

void DLVariablePopUpButton::documentDidChange(const DLDocumentChanges& changes)
{
    // The display item holds the variable's name as plain title text, so a rename does not reach
    // it until the menu is rebuilt.
    if (!changes.libraryItemsWithChangedName().isEmpty()
        || changes.libraryClassesWithChangedStructure().contains(DLVariable::staticClassInfo().name()))
        updateApparentSelection();
}

void DLVariablePopUpButton::setLibrary(const std::shared_ptr<DLLibrary>& library)
{
    // A null library leaves the menu built last in place, since updateApparentSelection then
    // returns at once.
    m_library = library;
    updateApparentSelection();
}

void DLVariablePopUpButton::setSelectedVariableValue(const Value& value)
{
    m_selectedVariableValue = value;
    updateApparentSelection();
}

void DLVariablePopUpButton::setIsPressed(bool pressed)
{
    // The flag drives the sunken look in paintEvent and also tells the handler set in the
    // constructor that the menu is already built.
    m_isPressed = pressed;
    update();
}

QString DLVariablePopUpButton::ellipsisedMenuItemString(const QString& title)
{
    return DLLibraryItemMenus::ellipsisedMenuItemString(title);
}

bool DLVariablePopUpButton::offers(const DLLibraryItem& item) const
{
    // The type filter applies to plain variables; an item of another class, such as a null item,
    // passes whatever its type.
    if (&item.classInfo() == &DLVariable::staticClassInfo())
        return m_includedVariableTypes.contains(item.type());
    return true;
}

QString DLVariablePopUpButton::titleForVariable(const DLLibraryItem& item) const
{
    return item.isNull() ? QStringLiteral("No Variable") : item.name();
}

std::shared_ptr<platform::MenuItem> DLVariablePopUpButton::makeItem(const QString& title, const Value& represented)
{
    auto item = DLMenuItemWithColorSpace::create(title);
    item->setRepresentedObject(represented);
    item->setDocument(document());
    // A menu is shared and can outlive the button, so the action reaches the button through a
    // guarded pointer.
    QPointer<DLVariablePopUpButton> self(this);
    item->setAction([self](platform::MenuItem& sender) {
        if (self)
            self->menuDidChangeSelection(sender);
    });
    return item;
}

void DLVariablePopUpButton::addItemsToMenu(platform::Menu& menu)
{
    // An empty type set offers nothing at all, even items that offers() would let pass.
    if (!m_library || m_includedVariableTypes.isEmpty())
        return;
    for (const auto& variable : m_library->variables())
        if (variable && offers(*variable))
            menu.addItem(makeItem(ellipsisedMenuItemString(titleForVariable(*variable)), Value(platform::ObjectPtr(variable))));
}

void DLVariablePopUpButton::updateApparentSelection()
{
    if (!m_library)
        return;
    // The menu starts with the default items alone. This class has none, so updateSelection
    // inserts the current choice as the single item; the visibility variant starts with "Always
    // Visible", and a chosen variable is put above it.
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Fake Menu"));
    addDefaultItemsToMenu(*menu);
    setMenu(menu);
    updateSelection();
}

void DLVariablePopUpButton::updateMenu()
{
    if (!m_library)
        return;
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Library Pop Up Button Menu"));
    menu->setShowsStateColumn(true);
    addDefaultItemsToMenu(*menu);
    foundation::addSeparatorItemIfNeeded(*menu);
    addItemsToMenu(*menu);
    // When no variable was offered, the separator added above would end the menu. The count is
    // checked first because the menu may be empty.
    if (menu->numberOfItems() > 0 && menu->itemAtIndex(menu->numberOfItems() - 1)->isSeparatorItem())
        menu->removeItemAtIndex(menu->numberOfItems() - 1);
    setMenu(menu);
    updateSelection();
}

void DLVariablePopUpButton::updateSelection()
{
    const Value& current = m_selectedVariableValue;
    std::shared_ptr<platform::MenuItem> found;
    // A non-null value that is not a plain variable is looked up as the null item. The empty value
    // is not looked up and goes straight to the inserted "No Variable" item.
    if (!current.isNull())
        found = foundation::menuItemForRepresentedObject(
            *menu(), isExactlyVariable(current) ? current : Value(platform::ObjectPtr(DLNullItem::nullItem())), 0);
    // A variable that the menu does not list, because it is filtered out or because this is the
    // display menu, is still shown by name. The inserted item represents the current value, so
    // choosing it changes nothing.
    if (!found) {
        const auto variable = current.objectAs<DLLibraryItem>();
        const QString title = variable && !variable->isNull() ? variable->name() : QStringLiteral("No Variable");
        found = makeItem(title, current);
        menu()->insertItem(found, 0);
    }
    selectItem(found.get());
    update();
    writeBackSelection();
}

void DLVariablePopUpButton::writeBackSelection()
{
    // The empty value (a mixed selection, an expression without variable) is never written.
    if (m_selectedVariableValue.isNull() || !m_targetObject || m_targetKeyPath.isEmpty())
        return;
    // This comparison ends the round trip: a write can come back through the binding to
    // setSelectedVariableValue and then here, where the values are equal and nothing more is
    // written.
    const Value there = platform::valueForBindingKeyPath(m_targetObject, m_targetKeyPath);
    if (there == m_selectedVariableValue)
        return;
    // A named local, so that the bracket lasts until the write below is done.
    DLChangeBracket bracket(document());
    platform::setValueForBindingKeyPath(m_targetObject, m_targetKeyPath, m_selectedVariableValue);
}

void DLVariablePopUpButton::menuDidChangeSelection(platform::MenuItem& item)
{
    // Taken out of the item first, because setSelectedVariableValue replaces the menu that holds
    // it. The editor opens when the chosen variable is the one already shown; the empty value
    // chosen twice does not open it.
    const Value chosen = item.representedObject();
    if (!m_selectedVariableValue.isNull() && chosen == m_selectedVariableValue && isExactlyVariable(chosen)
        && m_itemEditor)
        m_itemEditor->editVariable(chosen.objectAs<DLVariable>(), this);
    setSelectedVariableValue(chosen);
}

platform::Color DLVariablePopUpButton::textColor() const
{
    return DLStyle::popUpTextColor();
}

void DLVariablePopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The order matters: the flag keeps the menu from being rebuilt on opening, updateMenu makes
    // the full menu, and the font and width are then set on that very menu.
    setIsPressed(true);
    updateMenu();
    if (const auto& shown = menu()) {
        shown->setFont(QString(), platform::Font::defaultSizeForRole(platform::FontRole::System));
        // With the horizontal offset of 6, a button 200 wide gets a menu at least 188 wide, which
        // leaves 6 free on both sides.
        shown->setMinimumWidth(width() - kMenuWidthReduction);
    }
    QPointer<DLVariablePopUpButton> self(this);
    popUpAt(QPoint(kMenuOffsetX, kMenuOffsetY));
    // The action of a chosen item may have led to the button's destruction by the time popUpAt
    // returns.
    if (self)
        setIsPressed(false);
}

void DLVariablePopUpButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.currentText = title();
    option.editable = false;
    if (m_isPressed)
        option.state |= QStyle::State_Sunken;
    const QColor ink = variablePopUpInk(textColor());
    // Styles differ in the palette role they draw the label with, so the ink goes into all three.
    option.palette.setColor(QPalette::ButtonText, ink);
    option.palette.setColor(QPalette::Text, ink);
    option.palette.setColor(QPalette::WindowText, ink);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- visibility --------------------------------------------------------------------------

DLVariableVisibilityPopUpButton::DLVariableVisibilityPopUpButton(QWidget* parent) : DLVariablePopUpButton(parent) {}

platform::BindingOptions DLVariableVisibilityPopUpButton::selectedValueBindingOptions() const
{
    platform::BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    return options;
}

void DLVariableVisibilityPopUpButton::setTargetKeyPath(const QString& keyPath)
{
    DLVariablePopUpButton::setTargetKeyPath(keyPath);
}

void DLVariableVisibilityPopUpButton::awakeFromNib()
{
    // Checked before the base class does its own check, so that the message names this class.
    if (!documentProvider())
        throw platform::PreconditionFailure(
            QStringLiteral("DLDocumentProvider must not be nil for DLVariableVisibilityPopUpButton"));
    // Set before the base class wakes, since the library and value taken in there lead to menus
    // being built.
    setIncludedVariableTypes({4});
    DLVariablePopUpButton::awakeFromNib();
}

bool DLVariableVisibilityPopUpButton::offers(const DLLibraryItem& item) const
{
    // Unlike the base class, this filters by type whatever the item's class, so a null item gets
    // no exemption.
    return includedVariableTypes().contains(item.type());
}

QString DLVariableVisibilityPopUpButton::titleForVariable(const DLLibraryItem& item) const
{
    return QStringLiteral("Visible if ") + item.name();
}

void DLVariableVisibilityPopUpButton::addDefaultItemsToMenu(platform::Menu& menu)
{
    // Mode items represent null and carry their mode in the tag; that is how
    // menuDidChangeSelection tells them from variables.
    auto always = makeItem(QStringLiteral("Always Visible"), Value());
    always->setTag(AlwaysVisible);
    menu.addItem(always);
}

void DLVariableVisibilityPopUpButton::updateSelection()
{
    const Value& current = selectedVariableValue();
    std::shared_ptr<platform::MenuItem> found;
    if (!current.isNull()) {
        if (isExactlyVariable(current)) {
            found = foundation::menuItemForRepresentedObject(*menu(), current, 0);
        } else if (current.isNumber()) {
            const qint64 mode = current.toInteger();
            // Mode items all represent null, so the tag decides: 1 finds "Always Visible", while 2
            // finds no default item and gets a deprecated one inserted below. Another number, such
            // as 7, ends as "No Variable".
            found = foundation::menuItemForRepresentedObject(*menu(), Value(), mode);
            if (!found && (mode == RetinaOnly || mode == NonRetinaOnly)) {
                const QString title = mode == RetinaOnly ? QStringLiteral("Visible on Retina (deprecated)")
                                                         : QStringLiteral("Visible on non-Retina (deprecated)");
                found = makeItem(title, Value());
                found->setTag(mode);
                found->setAttributedTitle({{title, kInvalidColorName, menu()->fontName(), menu()->fontSize()}});
                menu()->insertItem(found, 0);
            }
        }
    }
    if (!found) {
        const auto variable = current.objectAs<DLLibraryItem>();
        found = makeItem(isExactlyVariable(current) && variable ? titleForVariable(*variable) : QStringLiteral("No Variable"),
                         current);
        menu()->insertItem(found, 0);
    }
    selectItem(found.get());
    update();
    writeBackSelection();
}

void DLVariableVisibilityPopUpButton::menuDidChangeSelection(platform::MenuItem& item)
{
    const Value represented = item.representedObject();
    if (!represented.isNull()) {
        DLVariablePopUpButton::menuDidChangeSelection(item);
        return;
    }
    // A mode item stands for its tag; "No Variable" (tag 0) stays the empty value.
    setSelectedVariableValue(item.tag() > 0 ? Value(item.tag()) : Value());
}

platform::Color DLVariableVisibilityPopUpButton::textColor() const
{
    // The colour follows the selected item, so it returns to normal as soon as an item without the
    // marked title is selected.
    if (const auto item = selectedItem(); item && item->hasAttributedTitle()
                                          && item->attributedTitle().front().colorName == kInvalidColorName)
        return DLLooksmith::invalidColor();
    return DLStyle::popUpTextColor();
}
