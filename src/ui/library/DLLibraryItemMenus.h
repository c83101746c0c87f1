#pragma once
// The menus with which every picker chooses a library item: the document's
// items of the wanted kinds, each with its thumbnail and name (derived
// colours indented under their parents), optionally the row of nine system
// colours, an entry for no item and entries that add a new item. The menu's
// target is told of every choice.
//
// Main thread only.

#include "platform/Menu.h"
#include "platform/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DLDocument;
class DLDocumentChanges;
class NRVObserver;
class DLLibrary;
class DLLibraryItem;
class DLSimpleLibraryItemPalette;
class QWidget;

// What a library menu's target answers. The chosen item is the represented
// object of the menu item, or of the palette row when `palette` is given
// (the row is a view inside the menu: its chooser cancels the menu's
// tracking).
class DLLibraryMenuTargetProtocol {
public:
    DLLibraryMenuTargetProtocol() : m_menuTargetAlive(std::make_shared<int>(0)) {}
    virtual ~DLLibraryMenuTargetProtocol() = default;
    DLLibraryMenuTargetProtocol(const DLLibraryMenuTargetProtocol&) = delete;
    DLLibraryMenuTargetProtocol& operator=(const DLLibraryMenuTargetProtocol&) = delete;

    virtual void menuDidChangeSelection(const platform::Value& representedObject, DLSimpleLibraryItemPalette* palette) = 0;
    virtual void addNewColor() {}
    virtual void addNewGradient() {}
    virtual void addNewShadow() {}
    virtual void addNewImage() {}

    // Expires with the target: a menu that outlives its target does nothing.
    std::weak_ptr<int> menuTargetAliveToken() const { return m_menuTargetAlive; }

private:
    std::shared_ptr<int> m_menuTargetAlive;
};

// A menu item standing for a library item; it knows the document whose
// colour space its thumbnail is drawn in, and may own the view it shows.
class DLMenuItemWithColorSpace : public platform::MenuItem {
public:
    static std::shared_ptr<DLMenuItemWithColorSpace> create(const QString& title);
    ~DLMenuItemWithColorSpace() override;

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    // The item owns the view from now on (it goes with the item).
    void setOwnedView(std::unique_ptr<QWidget> view);
    // A new item with the same title, action, tag, indentation, icon and
    // represented object (no view).
    std::shared_ptr<DLMenuItemWithColorSpace> copy() const;

protected:
    DLMenuItemWithColorSpace() = default;

private:
    std::weak_ptr<DLDocument> m_document;
    std::unique_ptr<QWidget> m_ownedView;
};

namespace DLLibraryItemMenus {

// Widest title of an item, in points, before it is shortened in the middle.
inline constexpr double kMaximumTitleWidth = 180;

struct PickerOptions {
    QString title;
    QString nullItemTitle;
    // The item the offered colours are chosen for (its valid parents, stop
    // or shadow colours); null: every colour.
    std::shared_ptr<DLLibraryItem> excludedLibraryItem;
    bool includeNullItem = false;
    bool includeColors = false;
    bool includeColorPalette = false;
    bool includeGradients = false;
    bool includeImages = false;
    bool includeShadows = false;
    bool includeVariables = false;
    bool includeAddNewItems = false;
};

// The picker menu; none without a library.
std::shared_ptr<platform::Menu> menuWithDocument(const std::shared_ptr<DLDocument>& document, DLLibrary* library,
                                                 const PickerOptions& options, DLLibraryMenuTargetProtocol* target);

// One item per library item in the given order, flat and without indentation.
std::shared_ptr<platform::Menu> menuWithLibraryItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items,
                                                     const QString& title, const std::shared_ptr<DLDocument>& document,
                                                     DLLibraryMenuTargetProtocol* target);

// Appends one section (nothing for no items); as a submenu titled `title`
// when asked.
void addItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items, platform::Menu& menu, bool asSubmenu,
              const QString& title, const QString& nullItemTitle, bool ignoreIndentation,
              const std::shared_ptr<DLDocument>& document, DLLibraryMenuTargetProtocol* target);

// The menu item of one library item (title, thumbnail, indentation, action).
std::shared_ptr<DLMenuItemWithColorSpace> menuItemForLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                                 const QString& nullItemTitle, bool ignoreIndentation,
                                                                 const std::shared_ptr<DLDocument>& document,
                                                                 DLLibraryMenuTargetProtocol* target);

// The title's width in the small system font.
double menuTitleWidth(const QString& title);
// Shortened in the middle with "..." until it is at most 180 points wide.
QString ellipsisedMenuItemString(const QString& title);
// "lightGrayColor" reads "Light Gray".
QString readableTitleForSystemColorName(const QString& name);
// The title a library item has in these menus.
QString displayTitleForLibraryItem(const DLLibraryItem& item, const QString& nullItemTitle);
// What every picker follows of its document: each change record, and
// changes of the colour space its previews are drawn in. Nothing without a
// document.
void observeDocumentForPicker(NRVObserver& observer, const std::shared_ptr<DLDocument>& document,
                              std::function<void(const DLDocumentChanges& changes)> documentDidChange,
                              std::function<void()> colorSpaceDidChange);

// Closes the open menu that shows the view (the palette row or a colour
// grid inside a menu): a choice there ends the menu as an item's would.
void closeMenuHoldingView(QWidget* view);
// The registered image name of an item's thumbnail (registered on the way).
QString thumbnailImageNameForLibraryItem(const DLLibraryItem& item);

} // namespace DLLibraryItemMenus
