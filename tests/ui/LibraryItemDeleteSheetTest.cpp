// The delete sheet: removing at once when nothing else is touched, the rows
// it lists (order, notes, the style class), its height, showing a listed
// graphic behind it, and Delete and Cancel.

#include "app/AppTestSupport.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "ui/DLLibraryItemDeleteWindowController.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using platform::ui::ScriptedSheetPresenter;

// Drives the delete controller against a scripted presenter, so that a sheet turns up as a
// recorded request the tests can count. A test builds library items and shapes in its own
// document, calls remove(), then checks the outcome through the presenter's requests, the
// controller's rows and window, and the library. When a sheet is requested, the library stays as
// it was until the delete button is clicked; without one, the removal has already happened when
// remove() returns. Ending the automatic undo group before and after a removal keeps it a step of
// its own.
class LibraryItemDeleteSheetTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        sheets = std::make_shared<ScriptedSheetPresenter>();
        // Installs the scripted presenter before the controller exists, so that what the
        // controller presents ends up in sheets.
        m_sheetScope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{sheets});
        document = newDocument();
        library = document->library();
        canvas = document->allCanvases().front();
        window = std::make_unique<QWidget>();
        controller = std::make_unique<DLLibraryItemDeleteWindowController>();
    }
    // Lets go of the controller before the window and document it works with, and of the service
    // scope only after them. Left to the member destructors the order would differ: m_sheetScope
    // is declared last and would be destroyed first.
    void TearDown() override
    {
        controller.reset();
        window.reset();
        canvas.reset();
        library.reset();
        document.reset();
        m_sheetScope.reset();
        DocumentTest::TearDown();
    }
    // Puts the shape on the document's first canvas; a test that needs another canvas has to build
    // its rectangle by hand.
    std::shared_ptr<DLRectangle> addRectangle(const QString& name, const std::shared_ptr<DLColor>& fill)
    {
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(canvas);
        shape->setName(name);
        shape->setFill(fill);
        canvas->rootGroup()->addGraphic(shape);
        return shape;
    }
    // The colour value is the same red whatever the name, so tests tell colours apart by object
    // and name, not by value.
    std::shared_ptr<DLColor> addColor(const QString& name)
    {
        return library->addColorWithName(name, platform::Color::colorWithSRGBRed(1, 0, 0));
    }
    void remove(const std::vector<std::shared_ptr<DLLibraryItem>>& items)
    {
        // Closes the undo group holding the test's own setup edits. If the removal joined that
        // group, one undo() would take back the colour's creation too, and inLibrary() would not
        // find it.
        document->undoManager().endAutomaticGrouping();
        controller->beginSheetOrRemoveRightAwayForDocument(document, items, window.get());
    }
    // "name | info" per row; group rows are their title alone.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (qsizetype r = 0; r < qsizetype(controller->affectedThings().size()); ++r) {
            const QString info = controller->infoOfRow(r);
            out.push_back((info.isEmpty() ? controller->nameOfRow(r)
                                          : controller->nameOfRow(r) + QStringLiteral(" | ") + info)
                              .toStdString());
        }
        return out;
    }
    bool inLibrary(const std::shared_ptr<DLColor>& color) const
    {
        // Compares pointers, so after an undo the very same colour object has to be back, not an
        // equal copy with its name.
        for (const auto& c : library->colors())
            if (c == color)
                return true;
        return false;
    }

    std::shared_ptr<ScriptedSheetPresenter> sheets;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLCanvas> canvas;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<DLLibraryItemDeleteWindowController> controller;

private:
    std::unique_ptr<platform::ui::UiServicesScope> m_sheetScope;
};

TEST_F(LibraryItemDeleteSheetTest, AnUnusedColourGoesAtOnceInOneUndoableStep)
{
    auto unused = addColor(QStringLiteral("Unused"));
    remove({unused});
    EXPECT_TRUE(sheets->requests().empty());
    EXPECT_FALSE(inLibrary(unused));
    // Closes the removal's group, so that the undo() below reverts the removal and leaves the
    // earlier addColor() in place.
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_TRUE(inLibrary(unused));
}

TEST_F(LibraryItemDeleteSheetTest, AColourUsedByOneRectangleAsksWithFourRows)
{
    auto red = addColor(QStringLiteral("Red"));
    addRectangle(QStringLiteral("Box"), red);
    remove({red});
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_EQ(sheets->requests().back().kind, ScriptedSheetPresenter::Request::Kind::Sheet);
    EXPECT_EQ(rows(), (std::vector<std::string>{"These items will be deleted:", "Red | (will be deleted)",
                                                "These items will be affected:", "Box | (may change)"}));
    // The two headings count as rows as well, so the height is 204 + 17 * 4 = 272.
    EXPECT_EQ(controller->window()->height(), 272);
    EXPECT_TRUE(inLibrary(red)) << "nothing is removed before the user confirms";
    // The controller holds the document while its sheet is up; this becomes null again once the
    // sheet is cancelled or confirmed.
    EXPECT_EQ(controller->documentForSheet(), document);
}

TEST_F(LibraryItemDeleteSheetTest, ItemsBuiltOnTheColourAreListedColoursFirst)
{
    auto base = addColor(QStringLiteral("Brick"));
    auto other = addColor(QStringLiteral("Other"));
    // The gradient comes first in the library, the derived colour later:
    // colours are still listed before gradients.
    library->addGradientWithName(QStringLiteral("Fade"), base, other);
    auto tint = addColor(QStringLiteral("Tint"));
    // Tint depends on Brick by derivation alone. No shape uses either colour, so the rows under
    // the second heading are library items only.
    tint->setParentColor(base);
    remove({base});
    EXPECT_EQ(rows(), (std::vector<std::string>{"These items will be deleted:", "Brick | (will be deleted)",
                                                "These items will be affected:", "Tint | (may change)",
                                                "Fade | (may change)"}));
    EXPECT_EQ(controller->window()->height(), 204 + 17 * 5);
}

TEST_F(LibraryItemDeleteSheetTest, AShapeUsingADerivedColourIsAffectedToo)
{
    auto base = addColor(QStringLiteral("Brick"));
    auto tint = addColor(QStringLiteral("Tint"));
    tint->setParentColor(base);
    // The rectangle refers to Tint and never to Brick, so it is found only by going from Brick to
    // its derived colour and on to the shapes using that. The expected rows also fix the order:
    // the shape comes before the derived colour.
    addRectangle(QStringLiteral("Tinted"), tint);
    remove({base});
    EXPECT_EQ(rows(), (std::vector<std::string>{"These items will be deleted:", "Brick | (will be deleted)",
                                                "These items will be affected:", "Tinted | (may change)",
                                                "Tint | (may change)"}));
}

TEST_F(LibraryItemDeleteSheetTest, AStyleClassColourListsTheDocument)
{
    // This name is what the fourth row shows for the document.
    document->setLooksmithName(QStringLiteral("BrandStyle"));
    auto brand = addColor(QStringLiteral("Brand"));
    // No shape or other item uses Brand, so its usage alone has to bring up the sheet; an unused
    // colour without this usage goes without asking.
    brand->setUsage(DLLibraryItem::UsageStyleClass);
    remove({brand});
    ASSERT_EQ(sheets->requests().size(), 1u) << "a style-class item always asks";
    EXPECT_EQ(rows(), (std::vector<std::string>{"These items will be deleted:", "Brand | (will be deleted)",
                                                "These items will be affected:",
                                                "BrandStyle | (may be affected)"}));
}

TEST_F(LibraryItemDeleteSheetTest, TwelveRowsGiveTheFixedHeightAndTheListScrolls)
{
    auto red = addColor(QStringLiteral("Red"));
    // Nine shapes, the row for Red and two headings make twelve rows.
    for (int i = 0; i < 9; ++i)
        addRectangle(QStringLiteral("Box %1").arg(i), red);
    remove({red});
    ASSERT_EQ(controller->affectedThings().size(), 12u);
    EXPECT_EQ(controller->window()->height(), 363);
    // Covers both sides of the limit: nine rows still give 204 + 17 * 9 = 357, while ten would
    // give 374 and are held at 363, as is any larger count tried here.
    for (const auto& [count, height] : std::vector<std::pair<qsizetype, double>>{
             {0, 204}, {4, 272}, {9, 357}, {10, 363}, {100, 363}})
        EXPECT_EQ(DLLibraryItemDeleteWindowController::sheetHeightForRowCount(count), height) << count;
}

TEST_F(LibraryItemDeleteSheetTest, SelectingAListedShapeShowsItBehindTheSheet)
{
    auto red = addColor(QStringLiteral("Red"));
    // The box goes on a second canvas because the test has to see the desk switch canvases.
    auto second = DLCanvas::canvasWithDesk(document->selectedDesk());
    document->selectedDesk()->addCanvas(second);
    auto box = std::make_shared<DLRectangle>();
    box->setCanvas(second);
    box->setName(QStringLiteral("Box"));
    box->setFill(red);
    second->rootGroup()->addGraphic(box);
    // Starts from the other canvas, so that the check on the selected canvas below can only pass
    // if choosing the row changes it.
    document->selectedDesk()->setSingleSelectedCanvas(canvas);
    remove({red});
    auto* table = controller->tableView();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->numberOfRows(), 4);

    // Rows 0 and 2 are the headings, row 1 is Red and row 3 is Box.
    table->selectRowIndexes(platform::IndexSet{2}, false);
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty()) << "a group row is never selected";

    table->selectRowIndexes(platform::IndexSet{3}, false);
    EXPECT_EQ(document->selectedDesk()->singleSelectedCanvas(), second);
    EXPECT_TRUE(second->selection().contains(box.get()));
    EXPECT_EQ(second->selection().count(), 1);
}

TEST_F(LibraryItemDeleteSheetTest, CancelChangesNothingAndDeleteRemovesUndoably)
{
    auto red = addColor(QStringLiteral("Red"));
    auto box = addRectangle(QStringLiteral("Box"), red);
    remove({red});
    ASSERT_EQ(sheets->waitingCount(), 1);
    // The buttons are looked up by object name, so the names "cancel" and "delete" must stay in
    // step with the window.
    controller->window()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_EQ(sheets->waitingCount(), 0);
    EXPECT_TRUE(inLibrary(red));
    EXPECT_EQ(box->fill(), red);
    // Closing the sheet also clears the controller's document and rows. The same controller serves
    // the second request below, so it must be ready for reuse after a cancel.
    EXPECT_EQ(controller->documentForSheet(), nullptr);
    EXPECT_TRUE(controller->affectedThings().empty());

    remove({red});
    ASSERT_EQ(sheets->waitingCount(), 1);
    controller->window()->findChild<QPushButton*>(QStringLiteral("delete"))->click();
    EXPECT_EQ(sheets->waitingCount(), 0);
    EXPECT_FALSE(inLibrary(red));
    EXPECT_EQ(controller->documentForSheet(), nullptr);
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_TRUE(inLibrary(red));
    // The undo has to leave the shape filled with the same colour object, besides putting that
    // object back in the library.
    EXPECT_EQ(box->fill(), red);
}

TEST_F(LibraryItemDeleteSheetTest, AnEmptyRequestDoesNothing)
{
    // With nothing to delete there is nothing to ask, and the controller must not hold on to the
    // document either.
    remove({});
    EXPECT_TRUE(sheets->requests().empty());
    EXPECT_EQ(controller->documentForSheet(), nullptr);
}

} // namespace
