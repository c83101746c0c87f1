#pragma once
// A toolbar by identifier: the toolbar holds items in order; an item is made
// by the delegate from its identifier when it is inserted (three standard
// identifiers make spaces and separators without asking). ToolbarWidget
// shows a toolbar as a row in a window and follows its changes.
//
// Main thread only.

#include "platform/Menu.h"

#include "platform/ui/ChangeHandlers.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;

namespace platform {

class Toolbar;

class ToolbarItem {
public:
    using Action = std::function<void(ToolbarItem& sender)>;

    explicit ToolbarItem(const QString& identifier) : m_identifier(identifier) {}
    virtual ~ToolbarItem() = default;

    const QString& itemIdentifier() const { return m_identifier; }
    const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    const QString& paletteLabel() const { return m_paletteLabel; }
    void setPaletteLabel(const QString& label) { m_paletteLabel = label; }
    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip) { m_toolTip = toolTip; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    // Name of an icon in the application's artwork.
    const QString& imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }
    // The item's control (not owned; shown in the toolbar's row).
    QWidget* view() const { return m_view; }
    void setView(QWidget* view) { m_view = view; }
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    // What the item shows in a menu (text-only mode, overflow).
    const std::shared_ptr<MenuItem>& menuFormRepresentation() const { return m_menuForm; }
    void setMenuFormRepresentation(std::shared_ptr<MenuItem> item) { m_menuForm = std::move(item); }

    bool isSpace() const;
    // Runs the action when enabled; returns whether it ran.
    bool performAction();

    Toolbar* toolbar() const { return m_toolbar; }

private:
    friend class Toolbar;
    QString m_identifier;
    QString m_label;
    QString m_paletteLabel;
    QString m_toolTip;
    qint64 m_tag = 0;
    bool m_enabled = true;
    QString m_imageName;
    QPointer<QWidget> m_view;
    Action m_action;
    std::shared_ptr<MenuItem> m_menuForm;
    Toolbar* m_toolbar = nullptr;
};

class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    // A new item for the identifier, or none when the identifier is unknown.
    virtual std::shared_ptr<ToolbarItem> itemForItemIdentifier(Toolbar& toolbar, const QString& identifier,
                                                               bool willBeInsertedIntoToolbar) = 0;
    // The items a new toolbar starts with.
    virtual QStringList toolbarDefaultItemIdentifiers(Toolbar&) { return {}; }
    virtual QStringList toolbarAllowedItemIdentifiers(Toolbar& toolbar) { return toolbarDefaultItemIdentifiers(toolbar); }
    virtual void toolbarWillAddItem(Toolbar&, ToolbarItem&) {}
    virtual void toolbarDidRemoveItem(Toolbar&, ToolbarItem&) {}
};

class Toolbar {
public:
    enum class DisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };

    // Standard items.
    static const QString flexibleSpaceItemIdentifier;
    static const QString spaceItemIdentifier;
    static const QString separatorItemIdentifier;

    explicit Toolbar(const QString& identifier);
    ~Toolbar();
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    const QString& identifier() const { return m_identifier; }
    ToolbarDelegate* delegate() const { return m_delegate; }
    // Setting a delegate on an empty toolbar fills it with its default items.
    void setDelegate(ToolbarDelegate* delegate);

    const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return m_items; }
    // The items shown (every item while the toolbar is visible).
    std::vector<std::shared_ptr<ToolbarItem>> visibleItems() const;
    QStringList itemIdentifiers() const;

    // Inserts a new item for the identifier at `index` (clamped). Unknown
    // identifiers insert nothing; returns the item or none.
    std::shared_ptr<ToolbarItem> insertItemWithItemIdentifier(const QString& identifier, int index);
    void removeItemAtIndex(int index);
    // -1 when none.
    int indexOfItemWithIdentifier(const QString& identifier) const;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);
    const QString& selectedItemIdentifier() const { return m_selected; }
    void setSelectedItemIdentifier(const QString& identifier);

    // Told after every change of items or appearance (the widget showing it).
    int addChangeHandler(std::function<void()> handler);
    void removeChangeHandler(int token);

private:
    void changed();

    QString m_identifier;
    ToolbarDelegate* m_delegate = nullptr;
    std::vector<std::shared_ptr<ToolbarItem>> m_items;
    bool m_visible = true;
    DisplayMode m_displayMode = DisplayMode::Default;
    QString m_selected;
    ChangeHandlers m_handlers;
};

// Shows a toolbar as a row: item views as they are, items without a view as
// tool buttons, flexible spaces stretching.
class ToolbarWidget : public QWidget {
public:
    explicit ToolbarWidget(std::shared_ptr<Toolbar> toolbar, QWidget* parent = nullptr);
    ~ToolbarWidget() override;
    const std::shared_ptr<Toolbar>& toolbar() const { return m_toolbar; }
    // The widget shown for an item (its view or the tool button made for it).
    QWidget* widgetForItem(const ToolbarItem& item) const;
    void rebuild();

private:
    void clearRow();

    std::shared_ptr<Toolbar> m_toolbar;
    QHBoxLayout* m_layout;
    std::vector<std::pair<std::weak_ptr<ToolbarItem>, QPointer<QWidget>>> m_shown;
    int m_handler = 0;
};

} // namespace platform
