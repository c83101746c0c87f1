/*
 * Library items travel in a circle here. Bindings bring the target's item in through
 * takeValueForBinding, the setters store it and rebuild a one-item menu, and updateSelection shows
 * it. A press or the keyboard swaps in the full picker menu, whose entries call back into
 * menuDidChangeSelection, the add-new methods or the palette methods, and these write to the
 * target through setTargetValue. The circle ends because updateSelection compares the target's
 * value with the shown item before writing. The host must set the document provider before
 * awakeFromNib, which makes the bindings and starts observing the document.
 */
#include "ui/inspector/DLLibraryPopUpButton.h"

#include "foundation/MenuAdditions.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Font.h"
#include "platform/ObjectController.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/TextField.h"

#include <QMouseEvent>
#include <QPointer>

#include <cmath>
#include <QStyleOptionComboBox>
#include <QStylePainter>

using platform::Value;

namespace {

const QString kSelectedLibraryItemBinding = QStringLiteral("selectedLibraryItem");
const QString kExcludedLibraryItemBinding = QStringLiteral("excludedLibraryItem");
const QString kLibraryBinding = QStringLiteral("library");

// The selected item, the excluded item and the library are all bound with these options, so a key
// that does not apply raises nothing.
platform::BindingOptions libraryPopUpBindingOptions()
{
    platform::BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    return options;
}

// Matches the class itself and not its subclasses, because the class info is compared by address.
// That check is what permits the static cast; a null item or another class gives null.
template <class T>
std::shared_ptr<T> exactly(const std::shared_ptr<DLLibraryItem>& item)
{
    if (item && &item->classInfo() == &T::staticClassInfo())
        return std::static_pointer_cast<T>(item);
    return nullptr;
}

} // namespace

DLLibraryPopUpButton::DLLibraryPopUpButton(QWidget* parent) : PopUpButton(parent)
{
    // The keyboard opens the menu through the same notice as a press.
    addWillPopUpHandler([this](PopUpButton&) {
        // mousePressEvent sets m_highlighted and builds the menu itself before popping it up.
        // Building again here would replace that menu and lose the font and minimum width it was
        // given.
        if (!m_highlighted)
            updateMenu();
    });
}

DLLibraryPopUpButton::~DLLibraryPopUpButton()
{
    // The observer's callbacks capture this, so they are dropped before the bindings are taken
    // down.
    m_observer.reset();
    platform::unbindAll(this);
}

void DLLibraryPopUpButton::setColorPalette(std::unique_ptr<DLColorPalette> palette)
{
    // Passing null removes the grid, and later menus are built without it.
    m_colorPalette = std::move(palette);
    if (!m_colorPalette)
        return;
    m_colorPalette->setDelegate(this);
    // The whole grid with its margins, the room it takes in the menu.
    const platform::Size size{m_colorPalette->cols() * m_colorPalette->squareSide() + 2 * m_colorPalette->inset().width,
                              m_colorPalette->rows() * m_colorPalette->squareSide() + 2 * m_colorPalette->inset().height};
    m_colorPalette->setFrame(platform::Rect(0, 0, size.width, size.height));
    // Rounded up so that a fractional size does not cut off the last row or column: a width of
    // 121.5 becomes 122.
    m_colorPalette->setMinimumSize(int(std::ceil(size.width)), int(std::ceil(size.height)));
}

std::shared_ptr<DLDocument> DLLibraryPopUpButton::document() const
{
    // Asked of the provider on each call and not cached; null without a provider.
    return m_documentProvider ? m_documentProvider->document() : nullptr;
}

void DLLibraryPopUpButton::setupLibraryItemBindings()
{
    // A pair lacking its object or its key path is skipped, so a button with nothing to exclude
    // just has no such binding.
    const auto options = libraryPopUpBindingOptions();
    if (m_targetObject && !m_targetKeyPath.isEmpty())
        platform::bind(this, kSelectedLibraryItemBinding, m_targetObject, m_targetKeyPath, options);
    if (m_excludedObject && !m_excludedKeyPath.isEmpty())
        platform::bind(this, kExcludedLibraryItemBinding, m_excludedObject, m_excludedKeyPath, options);
}

void DLLibraryPopUpButton::awakeFromNib()
{
    // Thrown before anything is bound or observed. The key path in the message tells which button
    // was left unconfigured.
    if (!m_documentProvider)
        throw platform::PreconditionFailure(
            QStringLiteral("DLDocumentProvider is nil for DLLibraryPopUpButton with targetKeyPath: %1").arg(m_targetKeyPath));
    // An item that arrives before there is a library is only stored, since updateApparentSelection
    // returns early then. setLibrary, called below, shows it.
    setupLibraryItemBindings();
    const auto doc = document();
    // A library controller takes precedence and keeps the library bound to its content. Otherwise
    // the document's library is taken once, and with neither the library stays as it was.
    if (m_libraryController)
        platform::bind(this, kLibraryBinding, m_libraryController, QStringLiteral("content"), libraryPopUpBindingOptions());
    else if (doc)
        setLibrary(doc->library());
    m_observer = std::make_unique<NRVObserver>();
    DLLibraryItemMenus::observeDocumentForPicker(
        *m_observer, doc, [this](const DLDocumentChanges& changes) { documentDidChange(changes); }, [this] { update(); });
}

// Entry point for values coming from the model. The three names bound in this class go to their
// setters; other names are left to the base class.
bool DLLibraryPopUpButton::takeValueForBinding(const QString& binding, const Value& value,
                                               const platform::BindingValueInfo& info)
{
    if (binding == kSelectedLibraryItemBinding) {
        setSelectedLibraryItem(value.objectAs<DLLibraryItem>());
        return true;
    }
    if (binding == kExcludedLibraryItemBinding) {
        setExcludedLibraryItem(value.objectAs<DLLibraryItem>());
        return true;
    }
    if (binding == kLibraryBinding) {
        setLibrary(value.objectAs<DLLibrary>());
        return true;
    }
    return PopUpButton::takeValueForBinding(binding, value, info);
}

// The thumbnail and value-only steps come before the early return, so they run even when the same
// change also moves the selection. Only the menu rebuild at the end is skipped then.
void DLLibraryPopUpButton::documentDidChange(const DLDocumentChanges& changes)
{
    // The shown item's look changed (its colour edited in place): its thumbnail is taken anew.
    if (m_selectedLibraryItem && !m_selectedLibraryItem->isNull()
        && changes.libraryItemsWithChangedValue().contains(m_selectedLibraryItem)) {
        DLLibraryItemMenus::thumbnailImageNameForLibraryItem(*m_selectedLibraryItem);
        update();
    }
    // A library item's value edited, or items added or removed: which item
    // equals the target's value may have changed, while the target itself
    // announced nothing.
    if (valueOnly
        && (!changes.libraryItemsWithChangedValue().isEmpty() || !changes.libraryClassesWithChangedStructure().isEmpty())) {
        // A marker stands for no single item, so it clears the shown item.
        const Value there = targetValue();
        setSelectedLibraryItem(there.isMarker() ? nullptr : there.objectAs<DLLibraryItem>());
    }
    // Selection changes arrive through the binding.
    if (!changes.changedSelectionInCanvases().isEmpty() || changes.inspectorDidChange())
        return;
    // A new name or a changed set of items can alter the title on the button, so the one-item menu
    // is made again. An edited value alone does not pass this test.
    if (!changes.libraryItemsWithChangedName().isEmpty() || !changes.libraryClassesWithChangedStructure().isEmpty())
        updateApparentSelection();
}

void DLLibraryPopUpButton::setLibrary(const std::shared_ptr<DLLibrary>& library)
{
    m_library = library;
    updateApparentSelection();
}

// Showing an item can also write it, because updateSelection passes it on to a target that holds
// another. An item that came from the binding already equals the target's value, so it is not
// written a second time. Null is never written this way.
void DLLibraryPopUpButton::setSelectedLibraryItem(const std::shared_ptr<DLLibraryItem>& item)
{
    m_selectedLibraryItem = item;
    updateApparentSelection();
}

// The excluded item takes effect in the next full menu; the one-item menu does not consult it.
void DLLibraryPopUpButton::setExcludedLibraryItem(const std::shared_ptr<DLLibraryItem>& item)
{
    m_excludedLibraryItem = item;
    updateApparentSelection();
}

// Reads the model afresh on each call. The result is empty without a target and can be a marker,
// which must be ruled out before its object is taken as the attribute's item.
Value DLLibraryPopUpButton::targetValue() const
{
    if (!m_targetObject || m_targetKeyPath.isEmpty())
        return Value();
    return platform::valueForBindingKeyPath(m_targetObject, m_targetKeyPath);
}

// Does nothing without a target and key path. The bracket also nests inside those of addNewItem
// and adjustTargetUsingSelectionInPalette, so making an item and assigning it lie within one outer
// bracket.
void DLLibraryPopUpButton::setTargetValue(const std::shared_ptr<DLLibraryItem>& item)
{
    if (!m_targetObject || m_targetKeyPath.isEmpty())
        return;
    DLChangeBracket bracket(document());
    platform::setValueForBindingKeyPath(m_targetObject, m_targetKeyPath, Value(platform::ObjectPtr(item)));
}

// Built from nothing on each opening, so the menu reflects the library, the excluded item and the
// include flags as they are at that moment. If no menu can be made, the button keeps the one it
// has.
void DLLibraryPopUpButton::updateMenu()
{
    DLLibraryItemMenus::PickerOptions options;
    options.title = QStringLiteral("Library Pop Up Button Menu");
    options.nullItemTitle = m_nullItemTitle;
    options.excludedLibraryItem = m_excludedLibraryItem;
    options.includeNullItem = includeNullItem;
    options.includeColors = includeColors;
    options.includeColorPalette = includeColorPalette;
    options.includeGradients = includeGradients;
    options.includeImages = includeImages;
    options.includeShadows = includeShadows;
    options.includeVariables = includeVariables;
    options.includeAddNewItems = m_itemEditor != nullptr;
    auto menu = DLLibraryItemMenus::menuWithDocument(document(), m_library.get(), options, this);
    if (!menu)
        return;
    // This grid is separate from includeColorPalette, which is only handed to the menu builder. It
    // needs a palette given to setColorPalette and includeColors.
    if (m_colorPalette && includeColors) {
        foundation::addSeparatorItemIfNeeded(*menu);
        auto grid = platform::MenuItem::create(QStringLiteral("Color Grid"));
        grid->setView(m_colorPalette.get());
        menu->addItem(grid);
    }
    // The menu has to be in place first, because updateSelection searches and extends whatever
    // menu() returns.
    setMenu(menu);
    updateSelection();
}

void DLLibraryPopUpButton::updateApparentSelection()
{
    // Without a library the current menu stays, and since updateSelection is not reached, nothing
    // is written to the target.
    if (!m_library)
        return;
    // The menu starts empty, so updateSelection finds no entry in it and inserts one for the
    // selected item. This spares building the full picker each time the model reports a value.
    setMenu(std::make_shared<platform::Menu>(QStringLiteral("Fake Menu")));
    updateSelection();
}

// Works on both the one-item and the full menu. An entry at the top level is selected as it is; an
// item found in a submenu, or not found, gets an entry of its own at the top.
void DLLibraryPopUpButton::updateSelection()
{
    // Returning here also skips the write at the end, so a button with no item leaves the target's
    // value alone.
    if (!m_selectedLibraryItem) {
        update();
        return;
    }
    const auto& item = m_selectedLibraryItem;
    const Value object{platform::ObjectPtr(item)};
    const auto& current = menu();
    auto found = foundation::menuItemForRepresentedObject(*current, object, 0);
    if (found && found->menu() == current.get()) {
        selectItem(found.get());
    } else {
        std::shared_ptr<platform::MenuItem> shown;
        if (found) {
            // Inside a submenu: the button shows only top-level items.
            if (auto withColorSpace = std::dynamic_pointer_cast<DLMenuItemWithColorSpace>(found)) {
                // A copy is inserted so that the original entry keeps its place in the submenu.
                auto copy = withColorSpace->copy();
                copy->setDocument(document());
                shown = copy;
            }
        }
        // Reached when the item is not in the menu, as in the one-item menu, or when its submenu
        // entry is of another class and was not copied.
        if (!shown) {
            auto made = DLMenuItemWithColorSpace::create(
                DLLibraryItemMenus::displayTitleForLibraryItem(*item, m_nullItemTitle));
            made->setRepresentedObject(object);
            made->setDocument(document());
            if (!item->isNull())
                made->setIconName(DLLibraryItemMenus::thumbnailImageNameForLibraryItem(*item));
            // The entry's action holds a bare this, and a menu is shared and may outlive the
            // button. The token tells the action whether the button still exists before it is
            // used.
            const std::weak_ptr<int> alive = menuTargetAliveToken();
            made->setAction([this, alive](platform::MenuItem& sender) {
                if (!alive.expired())
                    menuDidChangeSelection(sender.representedObject(), nullptr);
            });
            shown = made;
        }
        // Both insertions are at index 0, so the later one ends on top: the shown item, then the
        // separator, then the rest of the menu.
        current->insertItem(platform::MenuItem::separatorItem(), 0);
        current->insertItem(shown, 0);
        selectItem(shown.get());
    }
    update();
    // A choice made in the menu reaches the model here.
    const Value there = targetValue();
    // (A mixed selection shows no item, so nothing is written over it; a
    // value-only target is written by the user's choice alone.)
    if (!valueOnly && m_targetObject && !m_targetKeyPath.isEmpty() && !there.isMarker() && there.objectAs<DLLibraryItem>() != item)
        setTargetValue(item);
}

// Receives the choice from a menu entry or from an item palette in the menu; palette is null when
// there is no such view to close. Choosing the shown item goes to the editor first, and the checks
// further down then keep it from being assigned again unless valueOnly finds a differing value.
void DLLibraryPopUpButton::menuDidChangeSelection(const Value& representedObject, DLSimpleLibraryItemPalette* palette)
{
    const auto chosen = representedObject.objectAs<DLLibraryItem>();
    if (chosen && chosen == m_selectedLibraryItem && m_itemEditor) {
        if (const auto color = exactly<DLColor>(chosen)) {
            // System colours are not opened for editing.
            if (!color->isSystem())
                m_itemEditor->editColor(color, this);
        } else if (const auto gradient = exactly<DLGradient>(chosen)) {
            m_itemEditor->editGradient(gradient, this);
        } else if (const auto shadow = exactly<DLShadow>(chosen)) {
            m_itemEditor->editShadow(shadow, this);
        } else if (const auto image = exactly<DLImage>(chosen)) {
            m_itemEditor->editImage(image, this);
        } else if (const auto variable = exactly<DLVariable>(chosen)) {
            m_itemEditor->editVariable(variable, this);
        }
    }
    // Comes before the null check, so the menu closes even when the choice carries no item.
    if (palette)
        DLLibraryItemMenus::closeMenuHoldingView(palette);
    if (!chosen) {
        platform::logLine(QStringLiteral("ASSERT FAILED: Represented object assigned to selectedLibraryItem must not be nil"));
        return;
    }
    if (chosen->isNull() && !includeNullItem)
        platform::logLine(QStringLiteral(
            "ASSERT FAILED: Represented object assigned to selectedLibraryItem must not be a DLNullItem in this case"));
    if (valueOnly) {
        // The shown item may have been edited since it was chosen: choosing
        // it again takes its value as it is now.
        if (targetValue().objectAs<DLLibraryItem>() != chosen)
            setTargetValue(chosen);
        setSelectedLibraryItem(chosen);
        return;
    }
    if (chosen == m_selectedLibraryItem)
        return;
    // The selected item is written back first; the model's notice then
    // brings the same item through the binding.
    setTargetValue(chosen);
    // The target already holds this item, so the comparison in updateSelection finds them equal
    // and does not write again.
    setSelectedLibraryItem(chosen);
}

template <class Item, class Make, class Edit>
void DLLibraryPopUpButton::addNewItem(Make make, Edit edit)
{
    if (!m_library)
        return;
    std::shared_ptr<Item> item;
    // Reshaping the inspector at the end of the change can delete this button. The pointer is
    // tested before members are read again.
    const QPointer<DLLibraryPopUpButton> self(this);
    {
        // The inner braces end the bracket ahead of the editor call. Without a target the item is
        // still added to the library and its editor still opens.
        DLChangeBracket bracket(document());
        item = make(*m_library);
        setTargetValue(item);
    }
    // The editor opens once the change is over: the inspector, reshaped for
    // the new kind of value when the change ends, closes every open editor.
    if (self && m_itemEditor && item)
        (m_itemEditor->*edit)(item, this);
}

void DLLibraryPopUpButton::addNewColor()
{
    // The starting colour is plain red, and the editor opens on it at once.
    addNewItem<DLColor>(
        [](DLLibrary& library) { return library.addColorWithName(QStringLiteral("Color"), platform::Color::redColor()); },
        &DLLibraryItemEditorProtocol::editColor);
}

void DLLibraryPopUpButton::addNewGradient()
{
    addNewItem<DLGradient>(
        [](DLLibrary& library) {
            // Both end colours are taken from the library receiving the gradient, not built as
            // platform colours.
            return library.addGradientWithName(QStringLiteral("Gradient"), library.blackColor(), library.whiteColor());
        },
        &DLLibraryItemEditorProtocol::editGradient);
}

void DLLibraryPopUpButton::addNewShadow()
{
    addNewItem<DLShadow>(
        [](DLLibrary& library) {
            return library.addShadowWithName(QStringLiteral("Shadow"), library.blackColor(), 3, -3, 5, 1);
        },
        &DLLibraryItemEditorProtocol::editShadow);
}

void DLLibraryPopUpButton::addNewImage()
{
    // Only a name is given at creation.
    addNewItem<DLImage>([](DLLibrary& library) { return library.addImageWithName(QStringLiteral("Image")); },
                        &DLLibraryItemEditorProtocol::editImage);
}

// Scrubbing over the grid changes nothing; the release decides once.
void DLLibraryPopUpButton::userAdjustedColorSelectionInPalette(DLColorPalette&) {}

void DLLibraryPopUpButton::userFinalizedColorSelectionInPalette(DLColorPalette& palette)
{
    // The chosen colour is read from the palette before the menu that holds the palette is closed.
    adjustTargetUsingSelectionInPalette(palette);
    DLLibraryItemMenus::closeMenuHoldingView(&palette);
}

// Has three outcomes. When the shown item is a plain DLColor, an equal library colour is assigned
// if there is one; failing that, the shown colour is changed in place if only this attribute can
// be using it. Otherwise a new colour is added. With a gradient or no item shown, no equal colour
// is looked for and a new one is always added.
void DLLibraryPopUpButton::adjustTargetUsingSelectionInPalette(DLColorPalette& palette)
{
    if (!palette.selectedColor() || !m_library)
        return;
    const platform::Color chosen = *palette.selectedColor();
    DLChangeBracket bracket(document());
    if (const auto selected = exactly<DLColor>(m_selectedLibraryItem)) {
        if (const auto existing = m_library->basicUserColorEqualToNSColor(chosen)) {
            // Read before the assignment, after which the target would report the new colour.
            const auto previous = targetValue().objectAs<DLLibraryItem>();
            setTargetValue(existing);
            // A user colour the attribute no longer needs goes; system colours stay.
            const auto previousColor = exactly<DLColor>(previous);
            // The uses are counted after the assignment, when this attribute's own use is gone. A
            // colour used only here drops from 1 to 0 and is removed; one used in two places drops
            // to 1 and stays. Picking the colour already set leaves it alone.
            if (previousColor && previousColor != existing && !previousColor->isSystem()
                && previousColor->numberOfUses() == 0)
                m_library->removeLibraryItem(previousColor);
            return;
        }
        // One use is this attribute itself; with two, changing the colour in place would recolour
        // something else as well. System and derived colours are not overwritten, so for them a
        // new colour is added below.
        if (!selected->isSystem() && !selected->isDerived() && selected->numberOfUses() < 2) {
            // The target keeps the same item, so the binding has nothing new to bring; the
            // thumbnail is refreshed by documentDidChange.
            selected->setBasicNSColor(chosen);
            return;
        }
    }
    setTargetValue(m_library->addColorWithName(QStringLiteral("Color"), chosen));
}

void DLLibraryPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        // Calls QWidget directly, so the base pop-up's own press handling does not run for other
        // buttons or a disabled control.
        QWidget::mousePressEvent(event);
        return;
    }
    // An editor still open is ended before the menu is built from the library.
    if (m_itemEditor)
        m_itemEditor->stopEditing();
    // Set before the menu is built and popped up: it makes paintEvent draw the button pressed and
    // keeps the will-pop-up handler from building the menu a second time.
    m_highlighted = true;
    update();
    updateMenu();
    if (const auto& shown = menu()) {
        shown->setFont(QString(), platform::Font::defaultSizeForRole(platform::FontRole::System));
        // A button 200 wide gives a menu at least 188 wide.
        shown->setMinimumWidth(width() - kMenuWidthReduction);
    }
    // A choice made while the menu is up can change the inspector and delete this button, so no
    // member is touched afterwards until the pointer is tested.
    QPointer<DLLibraryPopUpButton> self(this);
    popUpAt(QPoint(kMenuOffsetX, kMenuOffsetY));
    if (!self)
        return;
    m_highlighted = false;
    update();
}

void DLLibraryPopUpButton::paintEvent(QPaintEvent*)
{
    // The combo box option is filled by hand from the selected entry, so the platform style draws
    // the button. The frame is drawn first and the label, with its icon, over it.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.currentText = title();
    if (const auto item = selectedItem(); item && !item->iconName().isEmpty()) {
        option.currentIcon = platform::ui::iconForName(item->iconName());
        option.iconSize = QSize(16, 16);
    }
    option.editable = false;
    if (m_highlighted)
        option.state |= QStyle::State_Sunken;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- DLParentColorPopUpButton ---------------------------------------------------------

void DLParentColorPopUpButton::menuDidChangeSelection(const Value& representedObject,
                                                      DLSimpleLibraryItemPalette* palette)
{
    // The colour being edited, as it looks before its parent changes.
    platform::Color before;
    // Has to be read before the base class assigns the new parent. If the target's content is not
    // a colour, the action receives a default colour.
    if (targetObject())
        if (const auto edited = targetObject()->valueForKey(QStringLiteral("content")).objectAs<DLColor>())
            before = edited->nsColor();
    // Assigning the parent can delete this button, and m_parentAction would go with it.
    QPointer<DLParentColorPopUpButton> self(this);
    DLLibraryPopUpButton::menuDidChangeSelection(representedObject, palette);
    // The action also runs when the base class changed nothing, for instance when the current
    // parent was chosen again.
    if (self && m_parentAction)
        m_parentAction(*this, before);
}
