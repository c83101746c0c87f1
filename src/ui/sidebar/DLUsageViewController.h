#pragma once
// The usage popover: where a library item (colour, gradient, shadow, image
// or variable) is used. A thumbnail and a title, and, when the item is
// used, a grouped list: the tabs and canvases involved, the groups and
// shapes, the other library items using it directly or through others,
// and the document's style class when the item belongs to it.
//
// The list is built when the item is set, not when the document changes;
// selecting a listed graphic, canvas or tab shows it in the document
// window, selecting the style class shows the style-class view. A listed
// object that has left the document since (an undo, a delete) is no longer
// selected: its row does nothing.
//
// DLUsageDropDownButton is a small pull-down button used beside it.

#include "ui/library/DLLibrarySidebarViewController.h"

#include "foundation/NRVNotificationCenter.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"

#include <QPointer>

#include <memory>
#include <vector>

class DLDocument;
class DLLibraryItem;
class DLTableView;
namespace platform::ui {
class Control;
class ScrollView;
class View;
}

// One row of the list: a group title or an object that uses the item.
struct DLUsageRow {
    enum class Kind { Group, Desk, Canvas, Graphic, LibraryItem, Document };
    Kind kind = Kind::Group;
    QString name;
    std::weak_ptr<platform::Object> object;
    bool isGroupRow() const { return kind == Kind::Group; }
};

class DLUsageViewController : public DLLibraryPopoverContent,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::PopoverDelegate {
public:
    static constexpr double width = 333;
    static constexpr double headerHeight = 43;
    static constexpr double groupRowHeight = 25;
    static constexpr double rowHeight = 18;
    static constexpr int visibleRows = 15;

    DLUsageViewController();
    ~DLUsageViewController() override;

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    // Builds the content: thumbnail, title, list; observes Escape.
    void loadView();
    platform::ui::View* view();
    QWidget* contentView() override;

    // ---- what the sidebar sets
    bool isForcedToRemainOpen() const { return m_isForcedToRemainOpen; }
    void setIsForcedToRemainOpen(bool forced) override { m_isForcedToRemainOpen = forced; }
    platform::ui::Popover* popover() const { return m_popover; }
    void setPopover(platform::ui::Popover* popover);
    // The sidebar table the popover was opened from.
    platform::ui::TableView* tableView() const { return m_tableView; }
    void setTableView(platform::ui::TableView* table) { m_tableView = table; }
    std::shared_ptr<DLLibraryItem> itemToInspect() const { return m_itemToInspect; }
    // Builds the list; refreshes the popover when shown.
    void setItemToInspect(const std::shared_ptr<DLLibraryItem>& item) override;

    // ---- the list
    const std::vector<DLUsageRow>& usageArray() const { return m_usageArray; }
    std::vector<DLUsageRow> usageArrayForItem(const std::shared_ptr<DLLibraryItem>& item) const;
    // Buckets in the order Tabs, Canvases, Groups, Shapes, Colors, Gradients,
    // Shadows, Variables, Looksmiths, each under its group row and sorted
    // by name; every graphic also lists its canvas and tab.
    std::vector<DLUsageRow> sortedArrayOfAffectedItems(const std::vector<platform::ObjectPtr>& objects) const;
    static bool isItemUsed(const DLLibraryItem& item);
    static bool isItemUsedInLooksmith(const platform::Object* object);

    // ---- popover content
    void updatePopOverContent();
    QString title() const;
    // The content size set last.
    platform::Size contentSize() const { return m_contentSize; }
    bool isTableShown() const;
    void close();
    void didPressEscape();

    // ---- popover delegate
    bool popoverShouldClose(platform::ui::Popover& popover) override;
    void popoverWillShow(platform::ui::Popover& popover) override;

    // ---- list data source and delegate
    qsizetype numberOfRowsInTableView(platform::ui::TableView& table) override;
    platform::Value objectValueForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn* column,
                                              qsizetype row) override;
    double heightOfRow(platform::ui::TableView& table, qsizetype row) override;
    bool isGroupRow(platform::ui::TableView& table, qsizetype row) override;
    bool shouldSelectRow(platform::ui::TableView& table, qsizetype row) override;
    void willDisplayCell(platform::ui::TableView& table, platform::ui::Cell& cell, platform::ui::TableColumn* column,
                         qsizetype row) override;
    void selectionDidChange(platform::ui::TableView& table) override;
    // Shows the row's object in the document window (what a click does).
    void selectRow(qsizetype row);
    DLTableView* usageTableView() const { return m_usageTableView; }

private:
    std::weak_ptr<DLDocument> m_document;
    bool m_isForcedToRemainOpen = false;
    QPointer<platform::ui::View> m_view;
    QPointer<DLTableView> m_usageTableView;
    QPointer<platform::ui::ScrollView> m_usageTableViewScrollView;
    QPointer<platform::ui::Control> m_tableTitleText;
    QPointer<platform::ui::View> m_titleImageView;
    platform::ui::Popover* m_popover = nullptr;
    QPointer<platform::ui::TableView> m_tableView;
    std::shared_ptr<DLLibraryItem> m_itemToInspect;
    std::vector<DLUsageRow> m_usageArray;
    platform::Size m_contentSize;
    double m_titleConstraint = 14;
    double m_imageConstraint = 13;
    NRVObserver m_observer;
};

// A pull-down button that pops its menu up below itself, at least as wide
// as the button.
class DLUsageDropDownButton : public platform::ui::PopUpButton {
public:
    explicit DLUsageDropDownButton(QWidget* parent = nullptr);
    // The menu's font and minimum width as they are set before popping up.
    void prepareMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
