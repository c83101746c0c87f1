/*
 * Builds the menus from which a picker chooses a library item, and reports the choice to a target.
 * menuWithDocument lays out the sections in a fixed order, addItems puts each list in the menu or
 * in a submenu, and menuItemForLibraryItem makes the single entry with its shortened title,
 * indentation and thumbnail. The target is held as a bare pointer, so each action checks the
 * target's alive token before calling it. Apart from the building, a picker can subscribe to its
 * document's changes here and close the menu around an embedded view.
 */
#include "ui/library/DLLibraryItemMenus.h"

#include "foundation/MenuAdditions.h"
#include "foundation/StringAdditions.h"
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
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/ImageRegistry.h"
#include "platform/TextLayout.h"
#include "ui/library/DLColorPalettes.h"

#include <QMenu>
#include <QWidget>

using platform::Menu;
using platform::MenuItem;
using platform::Value;

namespace {

using ItemList = std::vector<std::shared_ptr<DLLibraryItem>>;

// A vector of derived pointers does not convert to a vector of base pointers, so each one is
// converted in turn. The items are shared, not cloned, and null entries carry over.
template <typename T>
ItemList asLibraryItems(const std::vector<std::shared_ptr<T>>& list)
{
    return ItemList(list.begin(), list.end());
}

// Compares the exact class, so an instance of a DLColor subclass gives false. Such an item gets
// neither the indentation nor the system colour title.
bool isExactlyColor(const DLLibraryItem& item) { return &item.classInfo() == &DLColor::staticClassInfo(); }

// Gives 0 for a colour without a parent and 2 for a child of a child. A parent that is the null
// item ends the chain and is not counted.
int colorAncestorCount(const DLLibraryItem& item)
{
    int depth = 0;
    const auto* color = dynamic_cast<const DLColor*>(&item);
    // A parent chain is acyclic in a sound library; the bound keeps a broken one from hanging.
    while (color && color->parentColor() && !color->parentColor()->isNull() && depth < 64) {
        ++depth;
        color = dynamic_cast<const DLColor*>(color->parentColor().get());
    }
    return depth;
}

std::shared_ptr<Menu> newLibraryMenu(const QString& title)
{
    auto menu = std::make_shared<Menu>(title);
    menu->setShowsStateColumn(false);
    return menu;
}

} // namespace

// ---- DLMenuItemWithColorSpace --------------------------------------------------

std::shared_ptr<DLMenuItemWithColorSpace> DLMenuItemWithColorSpace::create(const QString& title)
{
    std::shared_ptr<DLMenuItemWithColorSpace> item(new DLMenuItemWithColorSpace());
    item->setTitle(title);
    return item;
}

DLMenuItemWithColorSpace::~DLMenuItemWithColorSpace() = default;

// The item keeps ownership and hands the menu machinery a bare pointer, so the widget lives no
// longer than the item.
void DLMenuItemWithColorSpace::setOwnedView(std::unique_ptr<QWidget> view)
{
    m_ownedView = std::move(view);
    setView(m_ownedView.get());
}

// The owned view is left out, since one widget cannot belong to two items. The copied action keeps
// the same captured target and alive token. Properties are copied one by one, so a new one has to
// be added here too.
std::shared_ptr<DLMenuItemWithColorSpace> DLMenuItemWithColorSpace::copy() const
{
    auto item = create(title());
    if (hasAttributedTitle())
        item->setAttributedTitle(attributedTitle());
    item->setAction(action());
    item->setActionName(actionName());
    item->setTag(tag());
    item->setIndentationLevel(indentationLevel());
    item->setIconName(iconName());
    item->setRepresentedObject(representedObject());
    item->setKeyEquivalent(keyEquivalent());
    item->m_document = m_document;
    return item;
}

// ---- menus ----------------------------------------------------------------------

namespace DLLibraryItemMenus {

// The width holds for the small system font only. The colour is there because the layout takes one
// and has no bearing on the result.
double menuTitleWidth(const QString& title)
{
    const platform::TextLayout layout(title,
                                      platform::Font::systemFont(
                                          platform::Font::defaultSizeForRole(platform::FontRole::SmallSystem)),
                                      platform::Color::blackColor(), platform::ParagraphStyle(), 0);
    return layout.usedRect().width();
}

// Widens a gap from the middle of the title until the rest fits, so that both ends stay readable.
// For "abcdefghij", pass 2 starts at 5 - 1 = 4 and gives "abcd...ghij"; pass 3 also starts at 4
// and gives "abcd...hij". The last pass leaves just "...", which is returned even if it is still
// too wide.
QString ellipsisedMenuItemString(const QString& title)
{
    if (menuTitleWidth(title) <= kMaximumTitleWidth)
        return title;
    QString result = title;
    const qsizetype length = title.size();
    for (qsizetype i = 1; i <= length; ++i) {
        const qsizetype start = std::max<qsizetype>(0, length / 2 - i / 2);
        // Each pass starts again from the full title, otherwise it would cut into the dots of the
        // pass before.
        result = title;
        result.replace(start, std::min(i, length - start), QStringLiteral("..."));
        if (menuTitleWidth(result) <= kMaximumTitleWidth)
            return result;
    }
    return result;
}

// The suffix goes after the name has been split into words, so "Light Gray Color" becomes "Light
// Gray". The match includes the leading space, so a title that is just "Color" stays whole.
QString readableTitleForSystemColorName(const QString& name)
{
    QString title = foundation::unidentifierString(name);
    title.replace(QStringLiteral(" Color"), QString());
    return title;
}

QString displayTitleForLibraryItem(const DLLibraryItem& item, const QString& nullItemTitle)
{
    if (item.isNull())
        return nullItemTitle;
    // The exact class test must come first, as it is what makes the static_cast valid.
    if (isExactlyColor(item) && static_cast<const DLColor&>(item).isSystem())
        return readableTitleForSystemColorName(item.name());
    return item.name();
}

// Both subscriptions are tied to this one document as the sender, so changes in other documents do
// not reach the picker. Without a document nothing is subscribed, and either callback may be
// empty.
void observeDocumentForPicker(NRVObserver& observer, const std::shared_ptr<DLDocument>& document,
                              std::function<void(const DLDocumentChanges& changes)> documentDidChange,
                              std::function<void()> colorSpaceDidChange)
{
    if (!document)
        return;
    const platform::ObjectPtr object = document;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), object,
                                       [changed = std::move(documentDidChange)](const NRVNotification& n) {
                                           const auto changes =
                                               n.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
                                           // A notification that carries no changes object is
                                           // dropped, so the callback can take a reference.
                                           if (changes && changed)
                                               changed(*changes);
                                       });
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeColorSpaceNotification"), object,
                                       [colorSpace = std::move(colorSpaceDidChange)](const NRVNotification&) {
                                           if (colorSpace)
                                               colorSpace();
                                       });
}

// Starts with the view itself and climbs to the nearest QMenu, closing that one and stopping
// there. A null view, or one outside any menu, does nothing.
void closeMenuHoldingView(QWidget* view)
{
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            menu->close();
            return;
        }
}

QString thumbnailImageNameForLibraryItem(const DLLibraryItem& item)
{
    // One name per item; the image is taken anew whenever a menu is built,
    // so it follows the item's look as of the opening.
    const QString name = QStringLiteral("DLLibraryItemThumbnail.%1").arg(quint64(item.objectKey()));
    // The name is built from the object key and not the title, so two items with equal titles keep
    // separate thumbnails.
    platform::registerImageNamed(name, item.thumbnail());
    return name;
}

// The pointer itself must not be null, as it is dereferenced at once; addItems skips null pointers
// before calling. The library's null item is a real object and is welcome here: it takes
// nullItemTitle and gets no icon.
std::shared_ptr<DLMenuItemWithColorSpace> menuItemForLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                                 const QString& nullItemTitle, bool ignoreIndentation,
                                                                 const std::shared_ptr<DLDocument>& document,
                                                                 DLLibraryMenuTargetProtocol* target)
{
    auto entry = DLMenuItemWithColorSpace::create(ellipsisedMenuItemString(displayTitleForLibraryItem(*item, nullItemTitle)));
    // The action reads the item back from here, because the visible title may be shortened or
    // shared by several items.
    entry->setRepresentedObject(Value(platform::ObjectPtr(item)));
    entry->setDocument(document);
    entry->setKeyEquivalent(QString());
    if (!ignoreIndentation && isExactlyColor(*item))
        entry->setIndentationLevel(colorAncestorCount(*item));
    if (!item->isNull())
        entry->setIconName(thumbnailImageNameForLibraryItem(*item));
    if (target) {
        // The menu may outlive its target. The token is held weakly, so it expires with the target
        // and the bare pointer is then left alone.
        const std::weak_ptr<int> alive = target->menuTargetAliveToken();
        entry->setAction([target, alive](MenuItem& sender) {
            // The null second argument means that no view sent the choice; the colour palette
            // passes itself there.
            if (!alive.expired())
                target->menuDidChangeSelection(sender.representedObject(), nullptr);
        });
    }
    return entry;
}

void addItems(const ItemList& items, Menu& menu, bool asSubmenu, const QString& title, const QString& nullItemTitle,
              bool ignoreIndentation, const std::shared_ptr<DLDocument>& document, DLLibraryMenuTargetProtocol* target)
{
    // Returning early keeps an empty list from leaving an empty submenu behind.
    if (items.empty())
        return;
    Menu* into = &menu;
    if (asSubmenu) {
        auto submenu = newLibraryMenu(title);
        auto holder = MenuItem::create(title);
        // The submenu has to be attached inside this block: the local pointer ends with it, and
        // from then on it is reached through a bare pointer.
        holder->setSubmenu(submenu);
        menu.addItem(holder);
        into = submenu.get();
    }
    for (const auto& item : items)
        if (item)
            into->addItem(menuItemForLibraryItem(item, nullItemTitle, ignoreIndentation, document, target));
}

// A flat list without separators or indentation, in which the null item reads "Unused".
std::shared_ptr<Menu> menuWithLibraryItems(const ItemList& items, const QString& title,
                                           const std::shared_ptr<DLDocument>& document, DLLibraryMenuTargetProtocol* target)
{
    auto menu = newLibraryMenu(title);
    addItems(items, *menu, false, title, QStringLiteral("Unused"), true, document, target);
    return menu;
}

// Returns null when there is no library, so callers must check. A null target still gives a full
// menu, but its entries have no action.
std::shared_ptr<Menu> menuWithDocument(const std::shared_ptr<DLDocument>& document, DLLibrary* library,
                                       const PickerOptions& options, DLLibraryMenuTargetProtocol* target)
{
    if (!library)
        return nullptr;
    DLLibrary::List<DLColor> colors;
    // The item being edited narrows the colours to those the library accepts for it, as a parent,
    // a gradient step or a shadow colour. A null or other kind of item falls through to all
    // colours. Gradients, shadows, images and variables are not narrowed.
    const auto& excluded = options.excludedLibraryItem;
    if (const auto color = std::dynamic_pointer_cast<DLColor>(excluded))
        colors = library->validParentColorsForColor(*color);
    else if (const auto gradient = std::dynamic_pointer_cast<DLGradient>(excluded))
        colors = library->validStepColorsForGradient(*gradient);
    else if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(excluded))
        colors = library->validColorsForShadow(*shadow);
    else
        colors = library->colors();

    auto menu = newLibraryMenu(options.title);
    // Shadows do not count here. Colours with gradients make 2, so the gradients go into a
    // submenu; gradients alone make 1 and are listed directly. Colours and shadows are listed
    // directly in either case.
    const int kinds = int(options.includeColors) + int(options.includeGradients) + int(options.includeImages);
    const bool submenus = kinds > 1;
    const std::weak_ptr<int> alive = target ? target->menuTargetAliveToken() : std::weak_ptr<int>();

    if (options.includeNullItem) {
        addItems({DLNullItem::nullItem()}, *menu, false, QStringLiteral("Null Item"), options.nullItemTitle, false,
                 document, target);
        foundation::addSeparatorItemIfNeeded(*menu);
    }
    if (options.includeColors) {
        if (options.includeColorPalette) {
            auto palette = std::make_unique<DLSimpleLibraryItemPalette>(platform::Rect(0, 0, 185, 20));
            palette->setColumns(12);
            // A view in a menu takes the room it asks for.
            palette->setMinimumSize(185, 20);
            std::vector<std::shared_ptr<DLLibraryItem>> system;
            // Nine colours against twelve columns, so they fit in one row. A lookup that gives
            // null still takes its place in the list, so the colours after it do not shift.
            for (const char* name : {"clearColor", "whiteColor", "lightGrayColor", "grayColor", "darkGrayColor",
                                     "blackColor", "redColor", "greenColor", "blueColor"})
                system.push_back(library->systemColorWithName(QString::fromLatin1(name)));
            palette->setItems(std::move(system));
            if (target)
                palette->setAction([target, alive](DLSimpleLibraryItemPalette& sender) {
                    if (!alive.expired())
                        target->menuDidChangeSelection(Value(platform::ObjectPtr(sender.representedObject())), &sender);
                });
            auto row = DLMenuItemWithColorSpace::create(QStringLiteral("Color Palette"));
            row->setDocument(document);
            row->setOwnedView(std::move(palette));
            menu->addItem(row);
            foundation::addSeparatorItemIfNeeded(*menu);
        }
        // Preorder puts a parent ahead of its children, so the indentation reads as a tree. The
        // depth comes from the real parent chain, including parents that the narrowed list leaves
        // out.
        addItems(asLibraryItems(DLLibrary::colorsInPreorder(colors)), *menu, false, QStringLiteral("Colors"),
                 options.nullItemTitle, false, document, target);
        foundation::addSeparatorItemIfNeeded(*menu);
    }
    if (options.includeGradients)
        addItems(asLibraryItems(library->gradients()), *menu, submenus, QStringLiteral("Gradients"),
                 options.nullItemTitle, false, document, target);
    if (options.includeShadows)
        addItems(asLibraryItems(library->shadows()), *menu, false, QStringLiteral("Shadows"), options.nullItemTitle,
                 false, document, target);
    if (options.includeImages)
        addItems(asLibraryItems(library->images()), *menu, submenus, QStringLiteral("Images"), options.nullItemTitle,
                 false, document, target);
    // A variable is listed only when its type matches a kind that is switched on: 5 with colours,
    // 6 with gradients, 7 with shadows, 8 with images. Other types are left out. Variables go into
    // a submenu even when just one kind is shown.
    if (options.includeVariables) {
        ItemList variables;
        for (const auto& variable : library->variables()) {
            const int type = variable->type();
            if ((type == 5 && options.includeColors) || (type == 6 && options.includeGradients)
                || (type == 8 && options.includeImages) || (type == 7 && options.includeShadows))
                variables.push_back(variable);
        }
        addItems(variables, *menu, true, QStringLiteral("Variables"), options.nullItemTitle, false, document, target);
    }
    if (options.includeAddNewItems) {
        foundation::addSeparatorItemIfNeeded(*menu);
        // The helper may capture by reference because it is used only within this call. The inner
        // action runs later, from the open menu, so it copies the target, token and method
        // pointer.
        const auto addEntry = [&](const QString& title, void (DLLibraryMenuTargetProtocol::*action)()) {
            auto entry = menu->addItem(title);
            entry->setKeyEquivalent(QString());
            if (target)
                entry->setAction([target, alive, action](MenuItem&) {
                    if (!alive.expired())
                        (target->*action)();
                });
        };
        if (options.includeColors)
            addEntry(QStringLiteral("Add New Color..."), &DLLibraryMenuTargetProtocol::addNewColor);
        if (options.includeGradients)
            addEntry(QStringLiteral("Add New Gradient..."), &DLLibraryMenuTargetProtocol::addNewGradient);
        if (options.includeShadows)
            addEntry(QStringLiteral("Add New Shadow..."), &DLLibraryMenuTargetProtocol::addNewShadow);
        if (options.includeImages)
            addEntry(QStringLiteral("Add New Image..."), &DLLibraryMenuTargetProtocol::addNewImage);
    }
    // The sections add a separator after themselves without knowing whether anything follows. With
    // colours alone and no "Add New" entries, one would be left at the bottom. The count is tested
    // first so that an empty menu is not asked for index -1.
    if (menu->numberOfItems() > 0 && menu->itemAtIndex(menu->numberOfItems() - 1)->isSeparatorItem())
        menu->removeItemAtIndex(menu->numberOfItems() - 1);
    return menu;
}

} // namespace DLLibraryItemMenus
