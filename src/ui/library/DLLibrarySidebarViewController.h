#pragma once
// The library sidebar: the document's library in five stacked sections,
// always colours, gradients, shadows, images, variables. The first four are
// library outlines (colours as a tree of derived colours, the others flat),
// the variables a themed table. Each section has a connection source, an
// object controller holding its single selected item and an editor popover;
// a sixth popover shows where an item is used.
//
// It follows the document's change notification: structure changes are
// animated as one batch of inserts, moves and removals per section (unless
// the previous structure change is less than 0.4 seconds old: then the
// section reloads), usage changes refresh the rows in place, name and value
// changes reload only the changed rows. Selection is exclusive across the
// sections (a section keeps its selection while it has the keyboard focus),
// and the open popover follows the selected row. A new item announced by
// "DLEditLibraryItemNotification" is selected and edited 0.15 seconds
// later (on the installed executor); "DLSelectLibraryItemNotification"
// selects an item (and edits it when asked); "DLClosePopoversNotification"
// closes every popover except a variable editor that shows an error.
//
// The item editors plug in as popover contents; until they exist each
// section's popover holds a plain name field.

#include "ui/library/DLConnectionSourceView.h"
#include "ui/library/DLLibraryOutlineEdits.h"
#include "ui/library/DLLibrarySidebarSplitView.h"
#include "ui/library/DLTableView.h"
#include "ui/library/DLLibraryOutlineView.h"
#include "ui/library/DLLibraryOutlineViewDataSource.h"

#include "foundation/NRVNotificationCenter.h"
#include "platform/ObjectController.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"

#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class DLColor;
class DLConnectionSourceView;
class DLDocument;
class DLDocumentChanges;
class DLHeaderButton;
class DLLibrarySidebarSplitView;
class DLTableView;
class DLVariablesTableDataSource;
class QWidget;
namespace platform::ui {
class ScrollView;
class TouchBar;
}

enum class DLLibrarySection : int { Colors = 0, Gradients = 1, Shadows = 2, Images = 3, Variables = 4 };
constexpr int DLLibrarySectionCount = 5;
constexpr int DLLibraryOutlineSectionCount = 4;

// What a popover shows: an item editor, or the usage list.
class DLLibraryPopoverContent {
public:
    virtual ~DLLibraryPopoverContent() = default;
    virtual QWidget* contentView() = 0;
    // An editor showing an error (the variable editor's stays open on a
    // request to close every popover).
    virtual bool hasError() const { return false; }
    // The usage list: the item it lists the users of, and whether it stays
    // open while the selection moves.
    virtual void setItemToInspect(const std::shared_ptr<DLLibraryItem>& item) { (void)item; }
    virtual void setIsForcedToRemainOpen(bool forced) { (void)forced; }
    // The editor's touch bar, shown while its item is the selection.
    virtual std::shared_ptr<platform::ui::TouchBar> touchBar() { return nullptr; }
};

class DLLibrarySidebarViewController : public DLLibraryOutlineViewOwner,
                                       public platform::ui::TableViewDelegate,
                                       public platform::ui::OutlineViewDataSource,
                                       public platform::ui::TableViewDataSource {
public:
    enum PopoverKind { ColorPopover = 0, GradientPopover, ShadowPopover, ImagePopover, VariablePopover, UsagePopover };
    static constexpr int popoverCount = 6;
    static constexpr double structureAnimationInterval = 0.4;
    static constexpr double editDelaySeconds = 0.15;
    static const std::array<std::vector<int>, DLLibrarySectionCount>& promisedTypes();

    DLLibrarySidebarViewController();
    ~DLLibrarySidebarViewController() override;

    std::shared_ptr<DLDocument> document() const override { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);
    // Builds the stacked sections, wires the views and observers, then
    // reads the views' selections.
    void loadView();
    bool isViewLoaded() const { return m_view != nullptr; }
    // The sidebar (the stacked sections); built on first use.
    DLLibrarySidebarSplitView* view();

    // ---- sections
    DLLibraryOutlineView* outlineView(DLLibrarySection section) const;
    DLTableView* variableTableView() const { return m_variableTableView; }
    DLVariablesTableDataSource* variablesDataSource() const { return m_variablesDataSource.get(); }
    platform::ui::TableView* tableViewOfSection(DLLibrarySection section) const;
    DLHeaderButton* headerButton(DLLibrarySection section) const { return m_headers[std::size_t(section)]; }
    DLConnectionSourceView* connectionSourceView(DLLibrarySection section) const
    {
        return m_connectionSources[std::size_t(section)];
    }
    platform::ObjectController& controllerOfSection(DLLibrarySection section)
    {
        return *m_controllers[std::size_t(section)];
    }
    const DLLibraryItemList& selectedItems(DLLibrarySection section) const
    {
        return m_selected[std::size_t(section)];
    }
    // The library list a section shows (empty for other views).
    DLLibraryItemList itemsForTableView(const platform::ui::TableView& view) const;
    // The section of a view, or −1.
    int sectionOfView(const platform::ui::TableView& view) const;

    // ---- popovers
    platform::ui::Popover& popover(PopoverKind kind) { return *m_popovers[kind]; }
    DLLibraryPopoverContent* popoverContent(PopoverKind kind) const { return m_contents[kind].get(); }
    void setPopoverContent(PopoverKind kind, std::shared_ptr<DLLibraryPopoverContent> content);
    void closeAllPopoversExcept(platform::ui::Popover* keep);
    void closePopoversNotificationReceived();
    void showPopover(platform::ui::Popover& popover, platform::ui::TableView& view);
    // Closes the usage popover, then shows the item's editor beside its
    // section's selected row.
    void editItem(const std::shared_ptr<DLLibraryItem>& item);
    void editItemFromTableView(platform::ui::TableView& view);
    void deselectInTableView(platform::ui::TableView& view);

    // ---- selection
    bool isCleaningSelection() const { return m_isCleaningSelection; }
    void updateSelectionForAllTableViews();
    void updateSelectionForTableView(platform::ui::TableView& view);
    void setSelectedItems(DLLibrarySection section, DLLibraryItemList items);
    // Selection exclusivity and popover following for the single selected
    // item of the section that just changed (null: none or several).
    void setSelectedItem(const std::shared_ptr<DLLibraryItem>& item);
    void selectLastRowInTableView(platform::ui::TableView& view);
    void selectLastRowAndShowPopover(platform::ui::TableView& view, platform::ui::Popover& popover);
    // Selects the item's row alone; with edit, opens its editor. Items not
    // shown (or of no section) change nothing.
    void selectLibraryItem(const std::shared_ptr<DLLibraryItem>& item, bool edit);
    // Announced new item: the section's first responder now, its last row
    // selected and edited after 0.15 seconds.
    void editItemAfterItWasAddedToLibrary(const std::shared_ptr<DLLibraryItem>& item);

    // ---- refresh
    void documentDidChange(const DLDocumentChanges& changes);
    void reloadOutlineViewsOfSections(const std::vector<DLLibrarySection>& sections);
    void libraryStructureDidChangeHandleOutlineView(DLLibraryOutlineView& view);
    void reloadVisibleItemsInOutlineView(DLLibraryOutlineView& view);
    void reloadTableView(platform::ui::TableView& view, const platform::IndexSet& rows);
    // The shown list and tree of an outline section, as last synced.
    const DLLibraryItemList& cachedItems(DLLibrarySection section) const { return m_oldItems[std::size_t(section)]; }
    const DLLibraryHierarchy& cachedHierarchy(DLLibrarySection section) const
    {
        return m_oldHierarchies[std::size_t(section)];
    }
    double libraryStructureLastChanged() const { return m_libraryStructureLastChanged; }

    // Who removes items (the delete sheet, through the document window);
    // without one, items are removed at once.
    using RemoveItemsHandler = std::function<void(const DLLibraryItemList& items)>;
    void setRemoveItemsHandler(RemoveItemsHandler handler) { m_removeItemsHandler = std::move(handler); }

    // ---- adding (the header's add action)
    double newColorHue() const { return m_newColorHue; }
    // Adds a new item to the section and announces it for editing.
    std::shared_ptr<DLLibraryItem> addNewItem(DLLibrarySection section);

    // ---- commands (DLLibrarySidebarCommands.cpp)
    // The kind menu of a new variable: Expression, Number, Fraction, Angle,
    // Text, Boolean, Point, Size, Rectangle (tags: the kinds).
    std::shared_ptr<platform::Menu> variableKindMenu();
    // Pops the kind menu up at `point` of `sender`; the chosen kind's
    // variable is added and edited.
    void addNewVariable(QWidget* sender, const platform::Point& point);
    std::shared_ptr<DLLibraryItem> finishAddingNewVariable(int kind);
    // Added inside one bracket, then selected and edited.
    std::shared_ptr<DLColor> addColorWithNSColor(const platform::Color& color);
    std::shared_ptr<DLColor> addColorDerivedFromColor(const std::shared_ptr<DLColor>& parent);
    // Stops at i / (n − 1); none for fewer than two colours. The new item is
    // selected and edited after 0.15 seconds (without one: the last row).
    std::shared_ptr<DLLibraryItem> addGradientWithColors(const DLLibraryItemList& colors);
    std::shared_ptr<DLLibraryItem> addShadowWithColor(const std::shared_ptr<DLLibraryItem>& color);
    void showUsageOfItems(const DLLibraryItemList& items);
    // The single selected item of the first section that has exactly one.
    std::shared_ptr<DLLibraryItem> selectedItem() const;
    // Up to ten replacements (closest first for colours, gradients and
    // shadows; " (identical)" marks an equal one), the rest under "Other".
    std::shared_ptr<platform::Menu> libraryItemReplaceMenuForCurrentSelection();
    // Replaces the selected item throughout the library.
    void menuDidChangeSelection(const std::shared_ptr<DLLibraryItem>& replacement);

    // ---- touch bar (DLLibrarySidebarTouchBar.cpp)
    // What the selection offers: one colour, the colour editor's bar; two
    // or more colours, a "Create Gradient" button; else one variable, the
    // variable editor's bar; otherwise none. Follows every selection change.
    const std::shared_ptr<platform::ui::TouchBar>& touchBar() const { return m_touchBar; }
    void updateTouchBarForSelection();
    // A bar of one button making a gradient through the selected colours,
    // pictured by that gradient.
    std::shared_ptr<platform::ui::TouchBar> makeTouchBarForMultipleSelectedColors();
    void touchBarCreateGradientFromSelectedColors();
    // The image name the button's picture is registered under.
    const QString& touchBarGradientImageName() const { return m_touchBarGradientImageName; }
    // Told after touchBar() changes (the window showing it).
    void setTouchBarChangeHandler(std::function<void()> handler) { m_touchBarChanged = std::move(handler); }
    // Whether the keyboard focus is in the sidebar or one of its popovers.
    bool hasKeyboardFocus() const;

    // The data source and drag source of the four outlines.
    DLLibraryOutlineViewDataSource& outlineDataSource() { return *m_outlineDataSource; }

    // ---- DLLibraryOutlineViewOwner
    bool isLibraryDragInProgress() const override { return m_outlineDataSource->isDragging(); }
    bool isDropAcceptable(const DLLibraryOutlineView& view) const override
    {
        return m_outlineDataSource->isDropAcceptable(view);
    }
    void removeItemFromTableView(platform::ui::TableView& view) override;
    std::shared_ptr<platform::Menu> contextualMenuForTableView(platform::ui::TableView& view) override;
    void syncCachedContentHierarchiesForOutlineView(DLLibraryOutlineView& view) override;

    // ---- table and outline delegate and data sources
    void willDisplayCell(platform::ui::TableView& table, platform::ui::Cell& cell, platform::ui::TableColumn* column,
                         qsizetype row) override;
    bool shouldTrackCell(platform::ui::TableView& table, platform::ui::Cell& cell, platform::ui::TableColumn* column,
                         qsizetype row) override;
    void selectionDidChange(platform::ui::TableView& table) override;
    qsizetype numberOfChildrenOfItem(platform::ui::OutlineView& outline, const platform::ObjectPtr& item) override;
    platform::ObjectPtr childOfItem(platform::ui::OutlineView& outline, qsizetype index,
                                    const platform::ObjectPtr& item) override;
    bool isItemExpandable(platform::ui::OutlineView& outline, const platform::ObjectPtr& item) override;
    platform::Value objectValueForTableColumn(platform::ui::OutlineView& outline, platform::ui::TableColumn* column,
                                              const platform::ObjectPtr& item) override;
    void setObjectValue(platform::ui::OutlineView& outline, const platform::Value& value,
                        platform::ui::TableColumn* column, const platform::ObjectPtr& item) override;
    qsizetype numberOfRowsInTableView(platform::ui::TableView& table) override;
    platform::Value objectValueForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn* column,
                                              qsizetype row) override;
    void setObjectValue(platform::ui::TableView& table, const platform::Value& value,
                        platform::ui::TableColumn* column, qsizetype row) override;

private:
    DLLibraryItemList libraryList(DLLibrarySection section) const;
    // The tree the section shows from now on (made once per change).
    const DLLibraryHierarchy& currentHierarchy(DLLibrarySection section);
    void forgetCurrentHierarchies();
    // The section an item of exactly one of the five kinds belongs to, or −1.
    static int sectionOfItem(const DLLibraryItem* item);
    void reloadVariablesKeepingSelection();
    void buildSection(DLLibrarySection section, const QString& title, double y, double height);

    std::weak_ptr<DLDocument> m_document;
    QPointer<DLLibrarySidebarSplitView> m_view;
    std::array<QPointer<DLLibraryOutlineView>, DLLibraryOutlineSectionCount> m_outlineViews{};
    QPointer<DLTableView> m_variableTableView;
    std::array<QPointer<DLHeaderButton>, DLLibrarySectionCount> m_headers{};
    std::array<QPointer<DLConnectionSourceView>, DLLibrarySectionCount> m_connectionSources{};
    std::array<std::shared_ptr<platform::ObjectController>, DLLibrarySectionCount> m_controllers;
    std::array<DLLibraryItemList, DLLibrarySectionCount> m_selected;
    std::array<std::unique_ptr<platform::ui::Popover>, popoverCount> m_popovers;
    std::array<std::shared_ptr<DLLibraryPopoverContent>, popoverCount> m_contents;
    std::array<DLLibraryItemList, DLLibraryOutlineSectionCount> m_oldItems;
    std::array<DLLibraryHierarchy, DLLibraryOutlineSectionCount> m_oldHierarchies;
    std::array<std::optional<DLLibraryHierarchy>, DLLibraryOutlineSectionCount> m_currentHierarchies;
    bool m_isCleaningSelection = false;
    bool m_ignoreVariableSelectionChange = false;
    double m_newColorHue = 0;
    double m_libraryStructureLastChanged = 0;
    RemoveItemsHandler m_removeItemsHandler;
    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    // The colours the several-colour bar was made for.
    DLLibraryItemList m_touchBarColors;
    QString m_touchBarGradientImageName;
    std::function<void()> m_touchBarChanged;
    std::unique_ptr<DLLibraryOutlineViewDataSource> m_outlineDataSource =
        std::make_unique<DLLibraryOutlineViewDataSource>(this);
    // Delayed steps run only while the controller lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // The variables table's rows (outlives the table, which holds its rows guarded).
    std::unique_ptr<DLVariablesTableDataSource> m_variablesDataSource;
    NRVObserver m_observer;  // last: no notification during teardown
};
