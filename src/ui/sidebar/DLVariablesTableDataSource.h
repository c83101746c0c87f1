#pragma once
// Data source and delegate of the variables table (DLLibraryTableView):
// one row per library variable, its name at the left, a connection dot at
// the right and between them a compact editor chosen by the value type (a
// dragged number field, x/y or width/height pairs, a two-by-two rectangle
// block, a check box, a text badge, a preview). Expression rows show their
// editor disabled; function rows have neither dot nor editor.
//
// Row cache: a row view is built once per variable, stored under the
// variable's serial key (never its address) and refreshed in place on
// every later display, until the data source goes; a variable whose kind
// or value type changed gets a new row under the same key. Controls hold
// their variable weakly.
//
// Drags: a row dragged within the table reorders the library in one table
// batch (the library notification arriving inside the batch cannot reload
// the rows under the move); a variable dragged from another table is
// answered Copy between rows and merged into this library; a drop onto a
// row and files are refused.

#include "platform/ObjectKey.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/TableView.h"
#include "ui/library/DLConnectionSourceView.h"

#include <QPointer>

#include <map>
#include <memory>

class DLLibrarySidebarViewController;
class DLPlainFlippedView;
class DLTableEditableTextField;
class DLVariable;
namespace platform::ui {
class Control;
}

// The connection dot of a variable's row: connected when the variable is
// used, highlighted while its row is selected.
class DLVariableConnectionSourceView : public DLConnectionSourceView {
    Q_OBJECT
public:
    explicit DLVariableConnectionSourceView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    std::shared_ptr<DLVariable> variable() const { return m_variable.lock(); }
    void setVariable(const std::shared_ptr<DLVariable>& variable) { m_variable = variable; }
    bool isConnected() const { return m_isConnected; }
    void setIsConnected(bool connected);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    void drawRect(const platform::Rect& dirtyRect) override;

protected:
    // The row's variable, held weakly, is what a press carries.
    std::shared_ptr<DLLibraryItem> carriedItem() const override;
    std::vector<int> carriedTypes() const override;

private:
    std::weak_ptr<DLVariable> m_variable;
    bool m_isConnected = false;
    bool m_isSelected = false;
};

class DLVariablesTableDataSource : public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::DraggingSource {
public:
    static constexpr double rightPadding = 10;

    explicit DLVariablesTableDataSource(DLLibrarySidebarViewController* controller);
    ~DLVariablesTableDataSource() override;
    static std::unique_ptr<DLVariablesTableDataSource> variablesDataSourceWithController(
        DLLibrarySidebarViewController* controller);

    DLLibrarySidebarViewController* controller() const { return m_controller; }
    void setController(DLLibrarySidebarViewController* controller) { m_controller = controller; }
    bool dragImageIsBeingGenerated() const { return m_dragImageIsBeingGenerated; }
    void setDragImageIsBeingGenerated(bool generating) { m_dragImageIsBeingGenerated = generating; }
    const platform::IndexSet& draggedRowIndexes() const { return m_draggedRowIndexes; }
    void setDraggedRowIndexes(const platform::IndexSet& rows) { m_draggedRowIndexes = rows; }
    // The cached row of a variable's key, or null.
    DLPlainFlippedView* cachedVariableView(platform::ObjectKey key) const;
    std::size_t cachedVariableViewCount() const { return m_cachedVariableViews.size(); }

    // The variable shown at a row, or null.
    std::shared_ptr<DLVariable> variableAtRow(platform::ui::TableView& table, qsizetype row) const;

    // ---- building rows
    DLTableEditableTextField* editableTextFieldForVariable(const std::shared_ptr<DLVariable>& variable, bool editable,
                                                           double value, const QString& title);
    void addEditableTextField(DLTableEditableTextField* field, platform::ui::View* view);
    void addEditableTopTextField(DLTableEditableTextField* top, DLTableEditableTextField* bottom,
                                 platform::ui::View* view, double rightMargin);
    void updateValuesInVariableView(DLPlainFlippedView& view, const DLVariable& variable,
                                    platform::ui::TableView& table, qsizetype row);

    // ---- data source and delegate
    qsizetype numberOfRowsInTableView(platform::ui::TableView& table) override;
    // 35 for a rectangle variable, 20 otherwise.
    double heightOfRow(platform::ui::TableView& table, qsizetype row) override;
    platform::ui::View* viewForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn* column,
                                          qsizetype row) override;
    bool keepsDiscardedView(platform::ui::TableView& table, platform::ui::View* view) override;
    void selectionDidChange(platform::ui::TableView& table) override;

    // ---- drags
    bool writeRowsWithIndexes(platform::ui::TableView& table, const platform::IndexSet& rows,
                              platform::Pasteboard& pasteboard);
    // Selects exactly the dragged rows.
    void draggingSessionWillBeginForRowIndexes(platform::ui::TableView& table, const platform::IndexSet& rows);
    platform::ui::DragOperation validateDrop(platform::ui::TableView& table, platform::ui::DraggingInfo* info,
                                             qsizetype row, bool dropOn) override;
    bool acceptDrop(platform::ui::TableView& table, platform::ui::DraggingInfo* info, qsizetype row,
                    bool dropOn) override;
    platform::ui::DragOperation sourceOperationMaskForDraggingContext(platform::ui::DraggingSession& session,
                                                                      platform::ui::DraggingContext context) override;

    // ---- value writes (the controls' actions)
    void changeCheckboxValue(platform::ui::Control& sender);
    void changeTextFieldValue(DLTableEditableTextField& sender);

private:
    DLPlainFlippedView* buildVariableView(const std::shared_ptr<DLVariable>& variable, platform::ui::TableView& table,
                                          qsizetype row);
    bool isHighlighted(platform::ui::TableView& table, qsizetype row) const;
    // The string badge's frame for its text in a row of width w.
    platform::Rect stringBadgeFrame(const platform::ui::Control& badge, double w) const;

    DLLibrarySidebarViewController* m_controller;
    bool m_dragImageIsBeingGenerated = false;
    platform::IndexSet m_draggedRowIndexes;
    std::map<platform::ObjectKey, QPointer<DLPlainFlippedView>> m_cachedVariableViews;
};
