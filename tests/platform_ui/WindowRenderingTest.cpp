// Renders a small window built from the view layer (a split view holding a
// table in a scroll view and a drawn pane) and writes it as a PNG for a
// person to look at; checks the parts land where the layout puts them.

#include "platform/Context.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/TableView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace platform;
using namespace platform::ui;

namespace {

class Names : public TableViewDataSource {
public:
    QStringList names{"Red", "Green", "Blue", "Shadow", "Gradient"};
    qsizetype numberOfRowsInTableView(TableView&) override { return names.size(); }
    Value objectValueForTableColumn(TableView&, TableColumn*, qsizetype row) override { return Value(names.value(row)); }
};

class Pane : public View {
public:
    using View::View;
    bool isOpaque() const override { return true; }
    void drawRect(const Rect& dirty) override
    {
        Context* c = Context::current();
        c->setFillColor(Color::colorWithSRGBRed(0.9, 0.92, 0.95));
        c->fillRect(dirty);
        // A marker near the bottom-left corner of the (unflipped) pane.
        c->setFillColor(Color::colorWithSRGBRed(0.1, 0.5, 0.2));
        c->fillRect(Rect(10, 10, 30, 30));
    }
};

} // namespace

TEST(WindowRendering, ASplitViewWithATableRendersToPNG)
{
    Names names;
    SplitView split(Rect(0, 0, 320, 160));
    auto* scroll = new ScrollView(Rect(0, 0, 120, 160));
    auto* table = new TableView();
    table->addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    table->setDataSource(&names);
    scroll->setDocumentView(table);
    split.addSubviewToSplit(scroll);
    split.addSubviewToSplit(new Pane(Rect(0, 0, 200, 160)));
    split.setPosition(120, 0);
    table->reloadData();
    table->selectRowIndexes(IndexSet{1}, false);
    split.show();

    const QImage image = split.renderedImage();
    const QString path = testsupport::outputPath(QStringLiteral("platform_ui/split-table.png"));
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    // The divider at x 120, the table's white rows left of it, the selected
    // second row highlighted, the pane's marker at its bottom-left.
    EXPECT_LT(qRed(image.pixel(120, 80)), 220);
    EXPECT_EQ(image.pixel(110, 150), qRgb(255, 255, 255));
    const QRgb selected = image.pixel(100, int(table->rectOfRow(1).midY()));
    EXPECT_NE(selected, qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(selected), 255);
    const QRgb marker = image.pixel(121 + 20, 160 - 20);
    EXPECT_GT(qGreen(marker), 100);
    EXPECT_LT(qRed(marker), 60);
}
