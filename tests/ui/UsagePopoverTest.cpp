// The usage popover: the grouped list of what uses a library item, the
// title and popover size, selecting a listed object in the document (and
// nothing for an object that left the document), and closing.

#include "app/AppTestSupport.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Popover.h"
#include "ui/library/DLTableView.h"
#include "ui/sidebar/DLUsageViewController.h"

#include <QApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using platform::Rect;

// Checks which rows the usage controller lists for a library item and what choosing a row does to
// the document. The fixture connects a new document, the controller and a popover, and its helpers
// add shapes, colours and desks inside change brackets. Inspecting an item builds the rows and
// title, a separate call sizes the popover, and choosing a row acts on the object that row refers
// to, even if the document has changed since. Two tests skip the library and pass objects straight
// to the sorting step. The conversion here turns widget positions into pointer positions for the
// closing test.
platform::Point toPoint(QPoint p) { return platform::Point(p.x(), p.y()); }

class UsagePopoverTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
        // Relies on a new document already having a canvas; shapes go on this one unless a test
        // names another.
        canvas = document->allCanvases().front();
        usage.setDocument(document);
        usage.setPopover(&popover);
        popover.setContentView(usage.contentView());
    }
    void TearDown() override
    {
        popover.close();
        // The controller is declared after the popover and is therefore destroyed first. Detaching
        // the view it supplied keeps the popover from holding on to it past that point.
        popover.setContentView(nullptr);
        DocumentTest::TearDown();
    }
    std::shared_ptr<DLRectangle> addFilled(const std::shared_ptr<DLLibraryItem>& fill, const QString& name,
                                           const std::shared_ptr<DLCanvas>& on = nullptr)
    {
        const auto& target = on ? on : canvas;
        // Stays open until the function returns, so the name, the fill and the insertion fall
        // within a single change.
        DLChangeBracket bracket(document);
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(target);
        shape->setName(name);
        shape->setFill(fill);
        target->rootGroup()->addGraphic(shape);
        return shape;
    }
    std::shared_ptr<DLColor> addColor(const QString& name, const std::shared_ptr<DLColor>& parent = nullptr)
    {
        DLChangeBracket bracket(document);
        auto color = library->addColorWithName(name, platform::Color::redColor());
        // All colours are the same red, since the tests depend only on names and on this link,
        // through which a use of the child also counts as a use of the parent.
        if (parent)
            color->setParentColor(parent);
        return color;
    }
    std::shared_ptr<DLDesk> addDesk()
    {
        DLChangeBracket bracket(document);
        document->addNewDesk();
        return document->desks().back();
    }
    // The list as "Group:" titles and names.
    QStringList rows() const
    {
        QStringList out;
        // The colon keeps a title apart from an object of the same name. There is one string per
        // row, so a position in this list is also a row number.
        for (const DLUsageRow& row : usage.usageArray())
            out << (row.isGroupRow() ? row.name + QLatin1Char(':') : row.name);
        return out;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLCanvas> canvas;
    platform::ui::Popover popover;
    DLUsageViewController usage;
};

TEST_F(UsagePopoverTest, AnUnusedItemGetsTheNotUsedTitleInASmallPopover)
{
    auto color = addColor(QStringLiteral("Red"));
    usage.setItemToInspect(color);
    // Inspecting the item sets the rows and the title; this call is what brings the size to the
    // popover.
    usage.updatePopOverContent();
    EXPECT_TRUE(usage.usageArray().empty());
    EXPECT_EQ(usage.title(), QStringLiteral("'Red' is not used in this document."));
    EXPECT_FALSE(usage.isTableShown());
    // 43 is the height without a table, and the fifteen-row test adds its rows to the same 43. The
    // width may vary between 100 and 333 here.
    EXPECT_EQ(usage.contentSize().height, 43);
    EXPECT_GE(usage.contentSize().width, 100);
    EXPECT_LE(usage.contentSize().width, 333);
    EXPECT_EQ(popover.contentSize(), QSizeF(usage.contentSize().width, 43));

    struct Case {
        int kind;
        const char* prefix;
    };
    for (const Case& c : {Case{DLVariable::KindExpression, "Expression "}, Case{DLVariable::KindFunction, "Function "},
                          Case{DLVariable::KindPoint, "Variable "}}) {
        DLChangeBracket bracket(document);
        auto variable = library->addVariableWithName(QStringLiteral("v%1").arg(c.kind), c.kind);
        usage.setItemToInspect(variable);
        // The quote is part of the prefix compared, so the word must stand directly before the
        // quoted name, as in "Expression '".
        EXPECT_TRUE(usage.title().startsWith(QString::fromLatin1(c.prefix) + QLatin1Char('\'')))
            << usage.title().toStdString();
    }
}

TEST_F(UsagePopoverTest, AColourUsedThroughADerivedColourListsTabsCanvasesShapesAndColours)
{
    auto base = addColor(QStringLiteral("Umber"));
    auto derived = addColor(QStringLiteral("Derived"), base);
    // The box is filled with the derived colour, not with the one inspected, so the list has to go
    // from the base to the derived colour, then to the box, its canvas and its desk. The derived
    // colour is itself a user and gets its own group.
    addFilled(derived, QStringLiteral("Box"));
    usage.setItemToInspect(base);
    const QString desk = document->selectedDesk()->name();
    EXPECT_EQ(rows(), QStringList({"Tabs:", desk, "Canvases:", canvas->name(), "Shapes:", "Box", "Colors:",
                                   "Derived"}));
    EXPECT_EQ(usage.title(), QStringLiteral("'%1' is used here:").arg(base->name()));

    // The derived colour in the style class brings the document under its style-class name.
    {
        DLChangeBracket bracket(document);
        document->setLooksmithName(QStringLiteral("Theme"));
        derived->setUsage(DLLibraryItem::UsageStyleClass);
    }
    usage.setItemToInspect(base);
    // Looks at the last two rows only: the style class comes after the groups already checked
    // above.
    EXPECT_EQ(rows().mid(rows().size() - 2), QStringList({"Looksmiths:", "Theme"}));

    // A style-class colour used nowhere else still lists the style class.
    auto member = addColor(QStringLiteral("Member"));
    {
        DLChangeBracket bracket(document);
        member->setUsage(DLLibraryItem::UsageStyleClass);
    }
    usage.setItemToInspect(member);
    // With no shape using it, the colour has neither tabs nor canvases to list, and the two
    // style-class rows are all that remains.
    EXPECT_EQ(rows(), QStringList({"Looksmiths:", "Theme"}));
}

TEST_F(UsagePopoverTest, AGroupIsListedUnderGroupsAndShapesSortedByName)
{
    auto color = addColor(QStringLiteral("Ink"));
    std::shared_ptr<DLShadow> shadow;
    {
        DLChangeBracket bracket(document);
        shadow = library->addShadowWithName(QStringLiteral("Soft"), color, 1, 1, 2, 1);
        auto group = std::make_shared<DLGroup>();
        group->setCanvas(canvas);
        group->setName(QStringLiteral("Stack"));
        group->setShadow(shadow);
        canvas->rootGroup()->addGraphic(group);
    }
    // Added in reverse order of name, so the list below comes out right only if it is sorted.
    addFilled(color, QStringLiteral("Zed"));
    addFilled(color, QStringLiteral("Alpha"));
    usage.setItemToInspect(shadow);
    // The first two rows, the tab title and the desk, are skipped. The group appears twice because
    // it is listed under its own title and again among the shapes.
    EXPECT_EQ(rows().mid(2), QStringList({"Canvases:", canvas->name(), "Groups:", "Stack", "Shapes:", "Stack"}));
    usage.setItemToInspect(color);
    // The colour reaches the group through the shadow, so "Stack" is sorted in between the two
    // shapes that are filled directly, and the shadow is listed as a user too. Four rows are
    // skipped: the tabs and the canvases.
    EXPECT_EQ(rows().mid(4), QStringList({"Groups:", "Stack", "Shapes:", "Alpha", "Stack", "Zed", "Shadows:", "Soft"}));
}

// Names that tie on their first characters, differ only further on, hold
// characters outside the basic plane or are equal: the list orders them as
// QString compares them, equal names in the order they came.
TEST_F(UsagePopoverTest, ShapesSortByTheWholeNameAndEqualNamesKeepTheirOrder)
{
    auto color = addColor(QStringLiteral("Ink"));
    const QStringList names = {QStringLiteral("r1235"), QStringLiteral("r1234"), QStringLiteral("r123"),
                               QString(), QStringLiteral("r12"), QStringLiteral("Same"),
                               QString(QChar(0xFF21)) + QLatin1Char('b'),  // fullwidth A
                               QString::fromUcs4(U"\U0001F600a"),         // outside the basic plane
                               QStringLiteral("Same"), QStringLiteral("r1234x"), QString(QChar(0)) + "z",
                               QStringLiteral("Samf"), QStringLiteral("abcdZ"), QStringLiteral("abcdA")};
    // Filled in the same order as the names, so one index serves for both a name and its shape.
    std::vector<platform::ObjectPtr> objects;
    for (const QString& name : names)
        objects.push_back(addFilled(color, name));
    // Holds positions instead of names, so that after sorting it also tells which of two equally
    // named shapes comes first. The stable sort over whole strings is the reference for the
    // controller's order; for example "r123", "r1234", "r1234x", "r1235" follow one another.
    std::vector<int> expected(std::size_t(names.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = int(i);
    std::stable_sort(expected.begin(), expected.end(),
                     [&names](int a, int b) { return names[a].compare(names[b]) < 0; });
    const auto list = usage.sortedArrayOfAffectedItems(objects);
    const auto shapes = std::find_if(list.begin(), list.end(), [](const DLUsageRow& row) {
        return row.isGroupRow() && row.name == QLatin1String("Shapes");
    });
    ASSERT_NE(shapes, list.end());
    // The shapes must form the last group and be complete: 14 names and the title make 15 rows up
    // to the end.
    ASSERT_EQ(list.end() - shapes, std::ptrdiff_t(names.size()) + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DLUsageRow& row = *(shapes + 1 + std::ptrdiff_t(i));
        EXPECT_EQ(row.name, names[expected[i]]) << i;
        // Names alone cannot tell the two "Same" shapes apart. Comparing objects shows that the
        // one passed first, at position 5, comes before the one at position 8.
        EXPECT_EQ(row.object.lock(), objects[std::size_t(expected[i])]) << i;
    }
}

TEST_F(UsagePopoverTest, RepeatedObjectsAreListedOnceAndEqualNamesStayApart)
{
    auto color = addColor(QStringLiteral("Ink"));
    const auto second = addDesk();
    {
        DLChangeBracket bracket(document);
        // Fixed names make the expected tab and canvas rows independent of the names the document
        // gives by default.
        document->desks().front()->setName(QStringLiteral("One"));
        second->setName(QStringLiteral("Two"));
        canvas->setName(QStringLiteral("P"));
        second->canvases().front()->setName(QStringLiteral("Q"));
    }
    auto a = addFilled(color, QStringLiteral("Same"));
    auto b = addFilled(color, QStringLiteral("Same"));
    auto far = addFilled(color, QStringLiteral("Far"), second->canvases().front());
    auto solo = addFilled(color, QStringLiteral("Solo"));
    // Repeats, canvases taken in turn and a null entry, as a caller may pass.
    const std::vector<platform::ObjectPtr> objects = {b, a, b, far, solo, far, nullptr, solo, a, color, color};
    // The eleven entries come down to five objects: b, a, far, solo and the colour. Since b is
    // passed before a, it also comes first among the equal names.
    const auto list = usage.sortedArrayOfAffectedItems(objects);

    struct Row {
        QString name;
        platform::ObjectPtr object;  // null for a title row
    };
    // The desks and canvases were not passed in; they are derived from the shapes, and each is
    // listed once although several shapes share it.
    const std::vector<Row> expected = {
        {"Tabs", nullptr},     {"One", document->desks().front()}, {"Two", second},
        {"Canvases", nullptr}, {"P", canvas},                      {"Q", second->canvases().front()},
        {"Shapes", nullptr},   {"Far", far},                       {"Same", b},
        {"Same", a},           {"Solo", solo},                     {"Colors", nullptr},
        {"Ink", color},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].name, expected[i].name);
        EXPECT_EQ(list[i].isGroupRow(), !expected[i].object);
        // A title row refers to no object, so its reference yields null and matches the null in
        // the table above.
        EXPECT_EQ(list[i].object.lock(), expected[i].object);
    }
}

TEST_F(UsagePopoverTest, ALongListIsFifteenRowsHighAndScrolls)
{
    auto color = addColor(QStringLiteral("Ink"));
    // Tabs, desk, Canvases, canvas, Shapes and 11 shapes: 16 rows.
    for (int i = 0; i < 11; ++i)
        addFilled(color, QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')));
    usage.setItemToInspect(color);
    ASSERT_EQ(usage.usageArray().size(), 16u);
    usage.updatePopOverContent();
    EXPECT_TRUE(usage.isTableShown());
    // Three group rows among the first fifteen.
    EXPECT_EQ(usage.contentSize(), platform::Size(333, 43 + 3 * 25 + 12 * 18));
    // The limit applies to the height only; the table still holds all the rows, and the last is
    // reached by scrolling.
    EXPECT_EQ(usage.usageTableView()->numberOfRows(), 16);
    // Group rows cannot be selected.
    usage.usageTableView()->selectRowIndexes(platform::IndexSet{0}, false);
    EXPECT_TRUE(usage.usageTableView()->selectedRowIndexes().isEmpty());
}

TEST_F(UsagePopoverTest, ARowSelectsItsObjectAcrossTabsAndARemovedObjectDoesNothing)
{
    auto color = addColor(QStringLiteral("Ink"));
    const auto second = addDesk();
    auto far = addFilled(color, QStringLiteral("Far"), second->canvases().front());
    auto near = addFilled(color, QStringLiteral("Near"));
    {
        // Starts on the first desk with the canvas view hidden, so that the row for "Far" has to
        // change both.
        DLChangeBracket bracket(document);
        document->setSelectedDesk(document->desks().front());
        document->setShowCanvas(false);
    }
    usage.setItemToInspect(color);
    const QStringList list = rows();
    const qsizetype farRow = list.indexOf(QStringLiteral("Far"));
    // indexOf gives -1 for a missing name, which must not go on as a row number.
    ASSERT_GE(farRow, 0);

    usage.usageTableView()->selectRowIndexes(platform::IndexSet{farRow}, false);
    EXPECT_TRUE(document->showCanvas());
    EXPECT_EQ(document->selectedDesk(), second);
    // The selection has to be right at three levels: the desk in the document, the canvas in the
    // desk and the shape in the canvas, where it must be the only one.
    EXPECT_TRUE(second->selectedCanvases().contains(far->canvas().get()));
    EXPECT_TRUE(far->canvas()->selection().contains(far.get()));
    EXPECT_EQ(far->canvas()->selection().count(), 1);

    // A tab row selects the tab.
    usage.selectRow(list.indexOf(document->desks().front()->name()));
    EXPECT_EQ(document->selectedDesk(), document->desks().front());

    // The near shape is deleted after the list was built: its row does nothing.
    {
        DLChangeBracket bracket(document);
        DLObjectSet<DLGraphic> gone;
        gone.insert(near);
        // The test still holds the shape, so the row's weak reference can be resolved after the
        // removal. The row must therefore check that the object is still in the document, not
        // merely that it exists.
        canvas->rootGroup()->removeGraphics(gone);
    }
    // Moves to the second desk first. A row for the removed shape that still worked would switch
    // back to the first desk, and the check below would show it.
    usage.selectRow(farRow);
    ASSERT_EQ(document->selectedDesk(), second);
    usage.selectRow(list.indexOf(QStringLiteral("Near")));
    EXPECT_EQ(document->selectedDesk(), second);
    EXPECT_FALSE(canvas->selection().contains(near.get()));
    // Undone, the shape is back in the document and selectable again.
    document->undoManager().undo();
    // Uses the old list and the same row number without inspecting the colour again: undo puts the
    // same object back, so the existing row refers to it once more.
    usage.selectRow(list.indexOf(QStringLiteral("Near")));
    EXPECT_EQ(document->selectedDesk(), document->desks().front());
}

TEST_F(UsagePopoverTest, TheStyleClassRowShowsTheStyleClassView)
{
    auto color = addColor(QStringLiteral("Member"));
    {
        DLChangeBracket bracket(document);
        color->setUsage(DLLibraryItem::UsageStyleClass);
    }
    usage.setItemToInspect(color);
    ASSERT_EQ(rows().size(), 2);
    EXPECT_TRUE(document->showCanvas());
    // Row 0 is the group title, so the style class itself is row 1. Choosing it leaves the canvas
    // view, the opposite of what the shape rows do.
    usage.selectRow(1);
    EXPECT_FALSE(document->showCanvas());
}

TEST_F(UsagePopoverTest, EscapeClosesAndAClickIntoTheSidebarListDoesNot)
{
    QWidget window;
    window.resize(300, 300);
    // The window becomes the list's parent and deletes it. The list fills 200 × 200 of a 300 × 300
    // window, so (50, 50) falls on it and (250, 250) beside it.
    auto* sidebarList = new DLTableView(Rect(0, 0, 200, 200));
    sidebarList->setParent(&window);
    window.show();
    // The controller has to know this list, because a pointer over it is what makes it refuse to
    // close the popover.
    usage.setTableView(sidebarList);
    usage.setItemToInspect(addColor(QStringLiteral("Red")));
    popover.showRelativeToRect(Rect(0, 0, 10, 10), sidebarList, platform::ui::RectEdge::MaxX);
    ASSERT_TRUE(popover.isShown());

    platform::ui::setPointerGlobalPosition(toPoint(sidebarList->mapToGlobal(QPoint(50, 50))));
    // Closing asks the controller first, and it refuses while the pointer is over the list, so
    // that a click can pick another item with the popover still open.
    EXPECT_FALSE(popover.performClose());
    EXPECT_TRUE(popover.isShown());
    platform::ui::setPointerGlobalPosition(toPoint(sidebarList->mapToGlobal(QPoint(250, 250))));
    // Puts the question to the controller directly instead of closing, which leaves the popover
    // open for the Escape step.
    EXPECT_TRUE(usage.popoverShouldClose(popover));

    // Escape reaches the controller as a global notification, so no key event or keyboard focus is
    // needed here.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_FALSE(popover.isShown());
    // The pointer position set above is global and would otherwise remain in force for later
    // tests.
    platform::ui::resetPointerGlobalPosition();
}

} // namespace
