#pragma once
// The small window the rendering and screenshot tests draw: a split view
// with a table of names in a scroll view on the left and a pane on the right.

#include "platform/ui/ScrollView.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/TableView.h"

#include <QStringList>

namespace uitest {

class Names : public platform::ui::TableViewDataSource {
public:
    QStringList names{"Red", "Green", "Blue", "Shadow", "Gradient"};
    qsizetype numberOfRowsInTableView(platform::ui::TableView&) override { return names.size(); }
    platform::Value objectValueForTableColumn(platform::ui::TableView&, platform::ui::TableColumn*,
                                              qsizetype row) override
    {
        return platform::Value(names.value(row));
    }
};

// Puts a one-column table over `names`, `width` wide, and `pane` right of it
// into `split`, loads the table and selects its second row.
inline platform::ui::TableView* fillSplitWithTable(platform::ui::SplitView& split, Names& names,
                                                   platform::ui::View* pane, double width)
{
    using namespace platform::ui;
    auto* scroll = new ScrollView(platform::Rect(0, 0, width, split.frame().height()));
    auto* table = new TableView();
    table->addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    table->setDataSource(&names);
    scroll->setDocumentView(table);
    split.addSubviewToSplit(scroll);
    split.addSubviewToSplit(pane);
    split.setPosition(width, 0);
    table->reloadData();
    table->selectRowIndexes(platform::IndexSet{1}, false);
    return table;
}

} // namespace uitest
