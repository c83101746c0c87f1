#pragma once
// The warnings of the last code generation in a popover opened by the
// code-area toolbar's warnings button: a two-column list of the messages and
// an eye per row that ignores a warning (it stays listed but no longer
// counts as active). Selecting a row goes to what the warning is about: its
// canvas, the graphics of one group, or its library item in the sidebar.
//
// A warning is ignored while the document's ignored set holds its message,
// so the choice survives regenerations and holds on every canvas. The list
// is replaced after each regeneration only: a listed warning may name
// objects deleted since, and choosing it acts only on those still in the
// document.

#include "codegen/DLCodeWarning.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"

#include <QPointer>

#include <memory>

class DLDocument;
class DLWarningsButton;

namespace platform::ui {
class ScrollView;
}

class DLWarningsViewController : public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::PopoverDelegate {
public:
    static const QString warningColumnIdentifier; // "Warning"
    static const QString showColumnIdentifier;

    DLWarningsViewController();
    ~DLWarningsViewController() override;
    DLWarningsViewController(const DLWarningsViewController&) = delete;
    DLWarningsViewController& operator=(const DLWarningsViewController&) = delete;

    // The popover's content: the list in its scroll view.
    platform::ui::ScrollView* view() const { return m_view; }
    platform::ui::TableView* tableView() const { return m_tableView; }
    platform::ui::Popover& popover() { return m_popover; }
    DLWarningsButton* popoverToggleButton() const { return m_button; }
    // The button's action becomes toggleWarningsPopover.
    void setPopoverToggleButton(DLWarningsButton* button);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }

    const DLCodeWarnings& warnings() const { return m_warnings; }
    // Keeps the list and refreshes everything.
    void setWarnings(const DLCodeWarnings& warnings);
    // Recounts, updates the button (the toolbar lays out again only when a
    // count changed), reloads the list and, without warnings, closes the
    // popover with the button off.
    void refreshWarnings();
    bool isIgnored(const DLCodeWarning& warning) const;
    // Closes a shown popover, else shows it above the button.
    void toggleWarningsPopover();
    // Goes to the objects of the selected row's warning.
    void selectWarning();
    // What selectWarning does for one warning.
    void showObjectsOfWarning(const DLCodeWarning& warning);

    // ---- list
    qsizetype numberOfRowsInTableView(platform::ui::TableView& table) override;
    platform::Value objectValueForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn* column,
                                              qsizetype row) override;
    void setObjectValue(platform::ui::TableView& table, const platform::Value& value,
                        platform::ui::TableColumn* column, qsizetype row) override;
    bool shouldTrackCell(platform::ui::TableView& table, platform::ui::Cell& cell, platform::ui::TableColumn* column,
                         qsizetype row) override;

    // ---- popover
    void popoverWillShow(platform::ui::Popover& popover) override;
    void popoverWillClose(platform::ui::Popover& popover) override;

private:
    std::weak_ptr<DLDocument> m_document;
    DLCodeWarnings m_warnings;
    QPointer<platform::ui::ScrollView> m_view;
    platform::ui::TableView* m_tableView = nullptr;
    QPointer<DLWarningsButton> m_button;
    // Declared after the content, so it goes first and hands the content back.
    platform::ui::Popover m_popover;
};
