#pragma once
// The touch bar: a model of bars and items by identifier, shown (when the
// window wants it) as a contextual strip along the window's bottom edge.
//
// A bar lists default item identifiers; its items come from its template
// items or, failing that, from its delegate. Group items hold a bar of their
// own, popover items a bar shown in place of the strip's content while the
// popover is open. A bar may name an item that takes the place of the
// Escape key. TouchBarStrip lays out the resolved items and follows changes.
//
// Main thread only.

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

class TouchBar;

class TouchBarItem {
public:
    explicit TouchBarItem(const QString& identifier) : m_identifier(identifier) {}
    virtual ~TouchBarItem() = default;

    const QString& identifier() const { return m_identifier; }
    const QString& customizationLabel() const { return m_customizationLabel; }
    void setCustomizationLabel(const QString& label) { m_customizationLabel = label; }
    // The control shown for the item (not owned; may be null).
    QWidget* view() const { return m_view; }
    void setView(QWidget* view) { m_view = view; }
    double visibilityPriority() const { return m_priority; }
    void setVisibilityPriority(double priority) { m_priority = priority; }

private:
    QString m_identifier;
    QString m_customizationLabel;
    QPointer<QWidget> m_view;
    double m_priority = 0;
};

// An item showing the items of a bar of its own.
class GroupTouchBarItem : public TouchBarItem {
public:
    GroupTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> groupTouchBar);
    const std::shared_ptr<TouchBar>& groupTouchBar() const { return m_group; }
    void setGroupTouchBar(std::shared_ptr<TouchBar> bar);

private:
    std::shared_ptr<TouchBar> m_group;
};

// A button that opens a bar of its own in place of the strip's items.
class PopoverTouchBarItem : public TouchBarItem {
public:
    PopoverTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> popoverTouchBar);
    const std::shared_ptr<TouchBar>& popoverTouchBar() const { return m_popover; }
    const QString& collapsedRepresentationLabel() const { return m_label; }
    void setCollapsedRepresentationLabel(const QString& label) { m_label = label; }
    // Name of an icon in the application's artwork.
    const QString& collapsedRepresentationImageName() const { return m_image; }
    void setCollapsedRepresentationImageName(const QString& name) { m_image = name; }
    bool isShowingPopover() const { return m_showing; }
    void showPopover();
    void dismissPopover();

private:
    std::shared_ptr<TouchBar> m_popover;
    QString m_label;
    QString m_image;
    bool m_showing = false;
};

class TouchBarDelegate {
public:
    virtual ~TouchBarDelegate() = default;
    virtual std::shared_ptr<TouchBarItem> makeItemForIdentifier(TouchBar& bar, const QString& identifier) = 0;
};

class TouchBar {
public:
    // The standard spaces.
    static const QString fixedSpaceSmallIdentifier;
    static const QString fixedSpaceLargeIdentifier;
    static const QString flexibleSpaceIdentifier;

    TouchBar() = default;
    TouchBar(const TouchBar&) = delete;
    TouchBar& operator=(const TouchBar&) = delete;

    const QStringList& defaultItemIdentifiers() const { return m_default; }
    void setDefaultItemIdentifiers(const QStringList& identifiers);
    void addTemplateItem(std::shared_ptr<TouchBarItem> item);
    const std::vector<std::shared_ptr<TouchBarItem>>& templateItems() const { return m_templates; }
    TouchBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(TouchBarDelegate* delegate) { m_delegate = delegate; }
    // The item taking the Escape key's place, by identifier (empty: none).
    const QString& escapeKeyReplacementItemIdentifier() const { return m_escape; }
    void setEscapeKeyReplacementItemIdentifier(const QString& identifier);

    // The item for an identifier: a template item, else one made by the
    // delegate (kept, so asking again gives the same item), else none.
    std::shared_ptr<TouchBarItem> itemForIdentifier(const QString& identifier);
    // The items of the default identifiers, in order; spaces and unknown
    // identifiers give none.
    std::vector<std::shared_ptr<TouchBarItem>> items();

    // Told after every change (the strip showing it, the bars holding it).
    int addChangeHandler(std::function<void()> handler);
    void removeChangeHandler(int token);
    void changed();

private:
    QStringList m_default;
    std::vector<std::shared_ptr<TouchBarItem>> m_templates;
    std::vector<std::shared_ptr<TouchBarItem>> m_made;
    TouchBarDelegate* m_delegate = nullptr;
    QString m_escape;
    ChangeHandlers m_handlers;
};

// The strip that shows a bar in a window. Hidden while it has no bar or
// while the strip is switched off (it is optional: a user preference).
class TouchBarStrip : public QWidget {
public:
    explicit TouchBarStrip(QWidget* parent = nullptr);
    ~TouchBarStrip() override;

    const std::shared_ptr<TouchBar>& touchBar() const { return m_bar; }
    void setTouchBar(std::shared_ptr<TouchBar> bar);
    bool isStripEnabled() const { return m_enabled; }
    void setStripEnabled(bool enabled);
    // Identifiers shown now, in order, groups expanded (or the open
    // popover's bar), with the Escape replacement first when there is one.
    QStringList shownIdentifiers() const { return m_shownIdentifiers; }
    void rebuild();

private:
    void clear();
    void watch(const std::shared_ptr<TouchBar>& bar);
    void addItems(const std::shared_ptr<TouchBar>& bar, int depth);
    void addItem(const std::shared_ptr<TouchBarItem>& item, int depth);

    std::shared_ptr<TouchBar> m_bar;
    bool m_enabled = true;
    QHBoxLayout* m_layout;
    QStringList m_shownIdentifiers;
    std::vector<std::pair<std::weak_ptr<TouchBar>, int>> m_watched;
    std::vector<QPointer<QWidget>> m_lent;
};

} // namespace platform
