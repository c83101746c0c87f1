#pragma once
// Shows menus of the headless menu model (platform/Menu.h) as Qt menus.
//
// The Qt menu is rebuilt from the model each time it opens, after the
// model's delegate had its menuNeedsUpdate, so a delegate may fill the menu
// lazily. Titles with coloured or differently set runs, indented items and
// items with a view are drawn by a small widget in the menu; the others are
// plain actions with check marks, icons and shortcuts. The model learns of
// opening, highlighting and closing (Menu::willOpen, highlightItem,
// didClose). Choosing an item runs its closure, or hands it to the action
// dispatcher (the responder chain of the UI) when it only names an action.
//
// Main thread only.

#include "platform/Geometry.h"
#include "platform/Menu.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace platform::ui {

// Resolves icon names (the application's artwork) to icons, for menus,
// toolbars and the touch bar. Without a provider every name gives no icon.
using IconProvider = std::function<QIcon(const QString& name)>;
void setIconProvider(IconProvider provider);
QIcon iconForName(const QString& name);
// Resolves colour names of title runs (theme colours) to colours; unknown names
// give an invalid colour (the menu's text colour is used).
using MenuColorProvider = std::function<QColor(const QString& name)>;
void setMenuColorProvider(MenuColorProvider provider);
// Sends an item that has an action name but no closure up the responder
// chain; returns whether someone took it.
using MenuActionDispatcher = std::function<bool(MenuItem& item)>;
void setMenuActionDispatcher(MenuActionDispatcher dispatcher);

// Indentation per level, in points.
constexpr int kMenuIndentationPerLevel = 10;

// A Qt menu that mirrors one model menu (and its submenus) while it lives.
class ModelMenu : public QMenu {
public:
    ModelMenu(std::shared_ptr<Menu> menu, QWidget* parent = nullptr);
    ~ModelMenu() override;

    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    // The Qt action of a model item (after the last rebuild), or null.
    QAction* actionForItem(const MenuItem& item) const;
    MenuItem* itemForAction(const QAction* action) const;
    // Builds the actions from the model now (opening does it too).
    void rebuild();
    // Shortcuts of the items act while the menu's window is active (a menu
    // of the menu bar, built at once); by default they are only shown. As
    // before the menu opens, a pressed key equivalent of one of its items
    // first brings the menu up to date (the delegate's menuNeedsUpdate, then
    // titles and enabled states), so the key acts on the state of now.
    void setShortcutsEnabled(bool enabled);
    // Titles, enabled and check states of the built actions from the model
    // (submenus too), without rebuilding.
    void refreshActions();

    // Runs the item as a choice from this menu: closure or dispatcher.
    static void perform(MenuItem& item);
    // The enabled action that the key runs among the menus of `window` whose
    // shortcuts act (brought up to date first, as for a key pressed in that
    // window); null when none. For a window of its own (a popover) that
    // hands on the keys none of its widgets claims.
    static QAction* shortcutActionOfWindow(QWidget* window, const QKeySequence& sequence);

private:
    void opened();
    void closed();
    void hovered(QAction* action);
    void releaseViews();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool hasShortcut(const QKeySequence& sequence) const;
    QAction* enabledActionForShortcut(const QKeySequence& sequence) const;

    std::shared_ptr<Menu> m_menu;
    // Item actions of this menu running now: the menu must outlive them.
    std::shared_ptr<int> m_performing = std::make_shared<int>(0);

    std::vector<std::pair<QAction*, std::weak_ptr<MenuItem>>> m_actions;
    bool m_shortcutsEnabled = false;
};

// Pops the menu up so that `positioningItem` (or the first item when none)
// lies at `point` of `view` (Qt coordinates), and runs until it closes.
// Returns the item chosen, or none. Uses the installed MenuPopUpDriver.
std::shared_ptr<MenuItem> popUpMenu(const std::shared_ptr<Menu>& menu, MenuItem* positioningItem,
                                    const QPoint& point, QWidget* view);
// As above, with the point worked out from the size the built menu takes
// (a menu placed relative to its own width or height).
std::shared_ptr<MenuItem> popUpMenu(const std::shared_ptr<Menu>& menu, MenuItem* positioningItem,
                                    const std::function<QPoint(const QSize& menuSize)>& point, QWidget* view);

// Makes views pop their context menus (View::menuForEvent) up through
// popUpMenu, at the pointer of the event that asked for them.
void installContextMenuPresenter();

// How a pop-up runs: the application's runs the Qt menu modally; tests
// install one that chooses for them.
class MenuPopUpDriver {
public:
    virtual ~MenuPopUpDriver() = default;
    // Shows the menu with the item's action at the global point; returns the
    // chosen action's item or none.
    virtual MenuItem* run(ModelMenu& menu, QAction* positioningAction, const QPoint& globalPoint);
};
// Chooses from a script, as a user would: the menu shows at the point, the
// highlight moves onto the item, the menu closes and the item runs. Records
// where each menu was popped up. An empty script closes without a choice.
class ScriptedMenuPopUpDriver : public MenuPopUpDriver {
public:
    struct PopUp {
        QString positioningTitle;
        QPoint globalPoint;
        QStringList titles;
    };
    // Titles to choose, one per pop-up, in order (a title no item has: no choice).
    void scriptChoices(const QStringList& titles) { m_script.append(titles); }
    const std::vector<PopUp>& popUps() const { return m_popUps; }
    MenuItem* run(ModelMenu& menu, QAction* positioningAction, const QPoint& globalPoint) override;

private:
    QStringList m_script;
    std::vector<PopUp> m_popUps;
};

// Installs a driver (null: the default); returns the previous one.
std::shared_ptr<MenuPopUpDriver> installMenuPopUpDriver(std::shared_ptr<MenuPopUpDriver> driver);

// Turns a key equivalent and modifier mask into a Qt shortcut.
QKeySequence keySequenceForKeyEquivalent(const QString& key, quint64 modifierMask);

} // namespace platform::ui
