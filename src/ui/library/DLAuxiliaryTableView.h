#pragma once
// Small tables shared by sheets and popovers (the delete sheet, the canvas
// export sheet, the usage list, the live-preview device table): a themed
// table without grid lines or focus ring, group rows titled by a plain
// header, a row view that colours its cells' text for the selection, and a
// controller that owns a table in a scroll view and passes its data source
// and delegate on.
//
// Main thread only.

#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/TextLayout.h"
#include "platform/ui/Control.h"
#include "ui/library/DLTableView.h"

#include <QPointer>

#include <memory>

namespace platform::ui {
class ScrollView;
}

// The entry of a group row in a list of things: just its title.
class DLGroupTableItem : public platform::Object {
public:
    static std::shared_ptr<DLGroupTableItem> groupItemWithName(const QString& name);
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

private:
    QString m_name;
};

// The view of a group row: its title over the plain header picture, with
// optional lines along the top and bottom edges.
class DLGroupTableHeader : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLGroupTableHeader(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    // The title's paragraph style: the default one with the first line
    // indented by 5 points.
    static platform::ParagraphStyle defaultTableHeaderParagraphStyle();
    bool hasTopBorder() const { return m_hasTopBorder; }
    void setHasTopBorder(bool flag);
    bool hasBottomBorder() const { return m_hasBottomBorder; }
    void setHasBottomBorder(bool flag);
    void drawRect(const platform::Rect& dirtyRect) override;

    // The plain header into a flipped context: a light vertical gradient,
    // the title at the small bold size and the two optional lines.
    static void drawPlainHeaderWithFrame(const platform::Rect& frame, const QString& title, bool topLine,
                                         bool bottomLine);

private:
    bool m_hasTopBorder = false;
    bool m_hasBottomBorder = false;
};

class DLAuxiliaryTableView : public DLTableView {
    Q_OBJECT
public:
    explicit DLAuxiliaryTableView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
};

// The row of view-based auxiliary tables.
class DLAuxiliaryTableRowView : public DLTableRowView {
    Q_OBJECT
public:
    explicit DLAuxiliaryTableRowView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    // A line of the grid colour along the bottom edge, for the tables that
    // separate their rows (off by default).
    bool drawsRowSeparators() const { return m_drawsRowSeparators; }
    void setDrawsRowSeparators(bool draws) { m_drawsRowSeparators = draws; }
    const platform::Color& gridColor() const { return m_gridColor; }
    void setGridColor(const platform::Color& color) { m_gridColor = color; }
    // No selection picture at all (the platform's "none" highlight style).
    bool highlightsNone() const { return m_highlightsNone; }
    void setHighlightsNone(bool none) { m_highlightsNone = none; }
    // Gives the text cells of the subviews the table's text colour, or the
    // selected one while the row is selected and highlights.
    void updateTextColorInSubviews();
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    bool m_drawsRowSeparators = false;
    bool m_highlightsNone = false;
    platform::Color m_gridColor = platform::Color::colorWithWhite(0.9);
};

// Owns an auxiliary table in a scroll view; setting its data source or
// delegate sets the table's.
class DLAuxiliaryTableViewController {
public:
    DLAuxiliaryTableViewController();
    ~DLAuxiliaryTableViewController();
    // Makes the scroll view and the table on first use.
    void loadView(QWidget* parent = nullptr);
    platform::ui::ScrollView* view();
    DLAuxiliaryTableView* tableView();
    platform::ui::TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(platform::ui::TableViewDataSource* dataSource);
    platform::ui::TableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(platform::ui::TableViewDelegate* delegate);
    void reloadData();

private:
    QPointer<platform::ui::ScrollView> m_view;
    QPointer<DLAuxiliaryTableView> m_tableView;
    platform::ui::TableViewDataSource* m_dataSource = nullptr;
    platform::ui::TableViewDelegate* m_delegate = nullptr;
};
