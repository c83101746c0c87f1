// The selection pop-ups of the inspector, bound to a section's selection and
// chosen from through the scripted menu driver: the symbol pop-up (its desk
// layout, the canvas it can no longer draw, "No Symbol"), the clip pop-up,
// the scaling pop-up with its symbol-frame and mixed states, and the memory
// management pop-up's widths.

#include "app/CanvasTestSupport.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/ArrayController.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/inspector/DLClipShapePopUpButton.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/inspector/DLMemoryManagementPopUpButton.h"
#include "ui/inspector/DLScalingPopUpButton.h"
#include "ui/inspector/DLSymbolPopUpButton.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::MenuItem;
using platform::Value;

// A menu's titles, a separator as "-".
QStringList titlesOf(const platform::Menu& menu)
{
    QStringList titles;
    for (const auto& item : menu.items())
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return titles;
}

// Buttons under test are locals that receive raw pointers to the section or the document. They are
// destroyed when the test body ends, before TearDown releases those objects.
class SelectionPopUpsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        host = document->allCanvases().front();
        host->setName(QStringLiteral("Host"));
        section = std::make_shared<DLItemInspectorController>();
        section->setDocument(document);
        items = std::make_shared<platform::ArrayController>();
        section->setItems(items);
        driver = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
        // Replaces the driver for the whole process, so the one returned is kept and must be put
        // back in TearDown, or later tests would still get this scripted one.
        previousDriver = platform::ui::installMenuPopUpDriver(driver);
    }
    void TearDown() override
    {
        platform::ui::installMenuPopUpDriver(previousDriver);
        section.reset();
        document.reset();
        DocumentTest::TearDown();
    }
    // The objects become the section's selection; graphics are selected on
    // their canvas too, as only selected graphics announce their changes.
    void select(const std::vector<platform::ObjectPtr>& objects)
    {
        platform::ValueArray values;
        DLCanvas::GraphicSet graphics;
        for (const auto& object : objects) {
            values.push_back(Value(object));
            if (const auto graphic = std::dynamic_pointer_cast<DLGraphic>(object))
                graphics.insert(graphic);
        }
        // A selection of canvases only, or an empty one, leaves the host canvas's own selection as
        // it was.
        if (!graphics.isEmpty())
            host->setSelection(graphics);
        // The same list is both content and selection, so everything passed in is selected, and an
        // empty list gives the section no selection.
        items->setContent(Value(values));
        items->setSelectedObjects(values);
    }
    std::shared_ptr<DLCanvas> addCanvas(const std::shared_ptr<DLDesk>& desk, const QString& name)
    {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(canvas);
        canvas->setName(name);
        canvas->setSize(platform::Size{40, 40});
        canvas->setIsAvailableAsSymbol(true);
        return canvas;
    }
    // The symbol sits on the host canvas and is tied to its provider by ID only. The provider can
    // therefore be deleted from its desk while the symbol stays.
    std::shared_ptr<DLSymbol> addSymbol(const std::shared_ptr<DLCanvas>& provider)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(host);
        host->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider->symbolProviderID());
        return symbol;
    }
    // Chooses the title from the button's menu as the user would.
    void choose(platform::ui::PopUpButton& button, const QString& title)
    {
        // The choice has to be scripted before the menu pops up, because the driver answers during
        // popUpAt. When that returns, the model is already changed and can be checked.
        driver->scriptChoices({title});
        button.popUpAt(QPoint(0, 0));
        // One undo step per choice, as one input event makes.
        document->undoManager().endAutomaticGrouping();
    }

    std::shared_ptr<DLDocument> document;
    // Holds the symbols and groups the tests make. Canvases from addCanvas act as providers or as
    // the selection itself.
    std::shared_ptr<DLCanvas> host;
    std::shared_ptr<DLItemInspectorController> section;
    std::shared_ptr<platform::ArrayController> items;
    std::shared_ptr<platform::ui::ScriptedMenuPopUpDriver> driver;
    std::shared_ptr<platform::ui::MenuPopUpDriver> previousDriver;
};

// ---- symbol ----------------------------------------------------------------------------------

TEST_F(SelectionPopUpsTest, OneDeskListsItsCanvasesSeveralDesksGetSubmenusWithTheCurrentCanvasLast)
{
    const auto desk = document->selectedDesk();
    const auto a = addCanvas(desk, QStringLiteral("A"));
    addCanvas(desk, QStringLiteral("B"));
    const auto symbol = addSymbol(a);
    select({symbol});
    DLSymbolPopUpButton button;
    button.resize(160, 22);
    button.setTargetObject(section.get());
    button.awakeFromNib();
    // The button was given 22 points of height and has 38 once it is awake.
    EXPECT_EQ(button.height(), 22 + 16) << "room for the thumbnails";

    // The symbol's own canvas may not draw it.
    EXPECT_EQ(titlesOf(*button.menu()), (QStringList{"No Symbol", "-", "A", "B"}));
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("A"));
    EXPECT_EQ(button.itemAtIndex(0)->iconName(), DLSymbolPopUpButton::noSymbolImageName());

    // A second desk changes the layout of the menu: desks become items with submenus, and the
    // current canvas moves to the end after a separator.
    document->addNewDesk();
    const auto second = document->desks().back();
    second->setName(QStringLiteral("Second"));
    desk->setName(QStringLiteral("First"));
    addCanvas(second, QStringLiteral("C"));
    // The list of valid canvases comes again with the next selection.
    select({symbol});
    EXPECT_EQ(titlesOf(*button.menu()), (QStringList{"No Symbol", "-", "First", "Second", "-", "A"}));
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("A"));
    // Index 2 is the desk First, after No Symbol and the separator; index 3, used below, is
    // Second.
    EXPECT_EQ(titlesOf(*button.itemAtIndex(2)->submenu()), (QStringList{"B"})) << "A left its desk's submenu";

    // Choosing from a desk's submenu runs the item as well.
    const auto c = button.itemAtIndex(3)->submenu()->itemWithTitle(QStringLiteral("C"));
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->action());
    // Runs the item directly, without the scripted driver, to show that submenu items carry a
    // working action of their own.
    c->performAction();
    EXPECT_EQ(symbol->symbolProvider(), second->canvases().back());
}

TEST_F(SelectionPopUpsTest, ADeletedCanvasIsListedLastInTheInvalidColourAndColoursTheTitle)
{
    const auto desk = document->selectedDesk();
    const auto a = addCanvas(desk, QStringLiteral("Badge"));
    addCanvas(desk, QStringLiteral("B"));
    const auto symbol = addSymbol(a);
    select({symbol});
    DLSymbolPopUpButton button;
    button.resize(160, 22);
    button.setTargetObject(section.get());
    button.awakeFromNib();
    EXPECT_EQ(button.textColor(), DLStyle::popUpTextColor());

    // Deleting the canvas does not reset the symbol, so the menu still has to show what it refers
    // to. Badge leaves the regular list and comes back after a separator of its own.
    desk->deleteCanvas(a);
    select({symbol});
    // Fatal on a mismatch, since the checks below take the last item to be Badge.
    ASSERT_EQ(titlesOf(*button.menu()), (QStringList{"No Symbol", "-", "B", "-", "Badge"}));
    const auto invalid = button.lastItem();
    EXPECT_EQ(button.selectedItem(), invalid);
    EXPECT_EQ(invalid->iconName(), DLSymbolPopUpButton::noSymbolImageName());
    // One run covers the whole title, so the colour of the first run is the colour of all of it.
    ASSERT_EQ(invalid->attributedTitle().size(), 1u);
    EXPECT_EQ(invalid->attributedTitle().front().colorName, QStringLiteral("invalidColor"));
    EXPECT_EQ(button.textColor(), DLLooksmith::invalidColor());

    // The title is drawn in that colour.
    const QImage picture = button.grab().toImage();
    const platform::RGBA ink = DLLooksmith::invalidColor().srgbComponents();
    bool found = false;
    for (int y = 0; y < picture.height() && !found; ++y)
        for (int x = 0; x < picture.width() && !found; ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Each channel may differ by 0.08, about 20 of 255 levels, which leaves room for
            // smoothed glyph edges. One matching pixel is enough, and both loops stop at it.
            found = std::abs(pixel.redF() - ink.red) < 0.08 && std::abs(pixel.greenF() - ink.green) < 0.08
                 && std::abs(pixel.blueF() - ink.blue) < 0.08;
        }
    EXPECT_TRUE(found);
}

TEST_F(SelectionPopUpsTest, ChoicesWriteTheSymbolProviderAndNoSymbolClearsIt)
{
    const auto desk = document->selectedDesk();
    const auto a = addCanvas(desk, QStringLiteral("A"));
    const auto b = addCanvas(desk, QStringLiteral("B"));
    const auto symbol = addSymbol(a);
    select({symbol});
    DLSymbolPopUpButton button;
    button.resize(160, 22);
    button.setTargetObject(section.get());
    button.awakeFromNib();

    // A press pops the menu up with the selected item over the button, at
    // least as wide as the button less 12 points.
    double minimumWidth = 0;
    // The handler runs before the menu opens, when the minimum width is already set. It writes to
    // a local by reference, so it must not be called after this test body ends.
    button.addWillPopUpHandler([&minimumWidth](platform::ui::PopUpButton& sender) {
        minimumWidth = sender.menu()->minimumWidth();
    });
    driver->scriptChoices({QStringLiteral("B")});
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_FALSE(driver->popUps().empty());
    // The pop-up was recorded before the choice took effect, so it is placed by A, although B is
    // selected by the time of this check.
    EXPECT_EQ(driver->popUps().back().positioningTitle, QStringLiteral("A"));
    EXPECT_EQ(driver->popUps().back().globalPoint, button.mapToGlobal(QPoint(6, 4)));
    // The menu starts 6 points inside the button's left edge, so a width of 148 also ends 6 points
    // before the right edge of the 160-point button.
    EXPECT_EQ(minimumWidth, 160 - 12);
    EXPECT_EQ(symbol->symbolProvider(), b);
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("B"));

    choose(button, QStringLiteral("No Symbol"));
    // The stored ID itself is gone. Checking only the provider would not tell this from an ID
    // whose canvas cannot be found.
    EXPECT_FALSE(symbol->symbolProviderID());
    EXPECT_EQ(button.indexOfSelectedItem(), 0);
}

TEST_F(SelectionPopUpsTest, AMixedSelectionOfSymbolsIsNotOverwritten)
{
    const auto desk = document->selectedDesk();
    const auto a = addCanvas(desk, QStringLiteral("A"));
    const auto b = addCanvas(desk, QStringLiteral("B"));
    const auto first = addSymbol(a);
    const auto second = addSymbol(b);
    select({first, second});
    DLSymbolPopUpButton button;
    button.setTargetObject(section.get());
    button.awakeFromNib();
    // Two different providers have no common value, so the button falls back to its first item, No
    // Symbol, as a placeholder.
    EXPECT_EQ(button.indexOfSelectedItem(), 0);
    // Were the placeholder written back to the selection, both symbols would lose their providers
    // merely by being shown.
    EXPECT_EQ(first->symbolProvider(), a);
    EXPECT_EQ(second->symbolProvider(), b);
}

// ---- clip ------------------------------------------------------------------------------------

TEST_F(SelectionPopUpsTest, TheClipMenuListsTheValidClipsAfterNoClip)
{
    auto group = DLGroup::groupWithCanvas(host);
    host->rootGroup()->addGraphic(group);
    std::vector<std::shared_ptr<DLPathGraphic>> shapes;
    // The menu lists the shapes in the order they are added to the group, so this order fixes the
    // indices used below.
    for (const char* name : {"Back", "Middle", "Front"}) {
        auto shape = DLGraphic::graphicWithCanvas<DLPathGraphic>(host);
        shape->setName(QString::fromLatin1(name));
        group->addGraphic(shape);
        shapes.push_back(shape);
    }
    select({group});
    DLClipShapePopUpButton button;
    button.setTargetObject(section.get());
    button.awakeFromNib();
    EXPECT_EQ(titlesOf(*button.menu()), (QStringList{"No Clip", "Back", "Middle", "Front"}));
    EXPECT_EQ(button.menu()->title(), QStringLiteral("Clip Shape Pop Up Button Menu"));
    EXPECT_EQ(button.indexOfSelectedItem(), 0);

    // n is the menu index. No Clip takes index 0, so the shape for item n is shapes[n - 1].
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        choose(button, shapes[size_t(n - 1)]->name());
        EXPECT_EQ(group->clip(), shapes[size_t(n - 1)]);
        EXPECT_EQ(button.indexOfSelectedItem(), n);
    }
    choose(button, QStringLiteral("No Clip"));
    EXPECT_FALSE(group->clip());
    EXPECT_EQ(button.indexOfSelectedItem(), 0);

    // A clip set elsewhere (undo) comes back through the binding.
    document->undoManager().undo();
    // Each choose() closed its own undo step, so one undo takes back only No Clip and returns to
    // the choice before it, Front: shapes[2], at menu index 3.
    EXPECT_EQ(group->clip(), shapes[2]);
    EXPECT_EQ(button.indexOfSelectedItem(), 3);
}

// ---- scaling ---------------------------------------------------------------------------------

TEST_F(SelectionPopUpsTest, ScalingOffersMethodParametersOrNoneUnlessAFrameHandlesIt)
{
    const auto desk = document->selectedDesk();
    const auto plain = addCanvas(desk, QStringLiteral("Plain"));
    const auto framed = addCanvas(desk, QStringLiteral("Framed"));
    addFrame(framed, QStringLiteral("f"));
    // Whether there is a symbol frame is asked right after the frame is added, so anything cached
    // before that is dropped first. The assertion guards the disabled cases below, which depend on
    // the answer.
    framed->invalidateSymbolCache();
    ASSERT_TRUE(framed->hasSymbolFrame());

    select({plain});
    DLScalingPopUpButton button;
    button.setTargetObject(section.get());
    button.awakeFromNib();
    EXPECT_EQ(titlesOf(*button.menu()), (QStringList{"Using Method Parameters", "None"}));
    EXPECT_TRUE(button.isEnabled());
    // Nothing has set a scaling on this canvas yet: 1, the method parameters, is what it starts
    // with, and None is 0.
    EXPECT_EQ(button.selectedTag(), 1);
    choose(button, QStringLiteral("None"));
    EXPECT_EQ(plain->scaling(), 0u);
    EXPECT_EQ(button.selectedTag(), 0);

    struct Case {
        const char* title;
        std::vector<std::shared_ptr<DLCanvas>> canvases;
    };
    const Case disabled[] = {
        {"a symbol frame", {framed}},
        {"canvases that differ about the frame", {plain, framed}},
        {"no selection", {}},
    };
    // One button goes through all cases, so its two-item menu must be rebuilt as the single entry
    // and the button disabled without being made anew.
    for (const Case& c : disabled) {
        SCOPED_TRACE(c.title);
        // The braces build a new vector from the iterator pair, turning each canvas pointer into
        // the object pointer that select() takes. For the last case the range is empty, which
        // clears the selection.
        select({c.canvases.begin(), c.canvases.end()});
        EXPECT_EQ(titlesOf(*button.menu()), (QStringList{"Handled by Frame"}));
        EXPECT_FALSE(button.isEnabled());
        // The single entry has tag 0, the same as None, so the tag alone does not tell the two
        // menus apart.
        EXPECT_EQ(button.selectedTag(), 0);
    }
}

TEST_F(SelectionPopUpsTest, MixedScalingsShowZeroAndStayAsTheyAre)
{
    const auto desk = document->selectedDesk();
    const auto a = addCanvas(desk, QStringLiteral("A"));
    const auto b = addCanvas(desk, QStringLiteral("B"));
    // The values must differ for the selection to be mixed. The first canvas holds 1, which is not
    // the placeholder, so an unwanted write of 0 would show on it.
    a->setScaling(1);
    b->setScaling(0);
    select({a, b});
    DLScalingPopUpButton button;
    button.setTargetObject(section.get());
    button.awakeFromNib();
    EXPECT_EQ(button.scaling(), 0u);
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("None"));
    EXPECT_EQ(a->scaling(), 1u) << "showing the placeholder writes nothing";

    // Choosing the shown value still reaches every canvas that differs.
    choose(button, QStringLiteral("None"));
    EXPECT_EQ(a->scaling(), 0u);
    EXPECT_EQ(b->scaling(), 0u);
}

// ---- memory management -----------------------------------------------------------------------

TEST_F(SelectionPopUpsTest, MemoryManagementWidthFollowsTheSelectedTag)
{
    document->setMemoryManagement(1);
    // Closes the step for the value set above, so that it is not merged with the first choice and
    // a later undo stops between the two.
    document->undoManager().endAutomaticGrouping();
    DLMemoryManagementPopUpButton button;
    // 80 is neither of the expected widths, so both 47 and 105 must have been set by the button.
    button.resize(80, 22);
    // This button is bound to the document itself, not to the inspector section and its selection.
    button.setDocument(document.get());
    button.awakeFromNib();
    EXPECT_EQ(button.selectedTag(), 1);
    EXPECT_EQ(button.width(), 47);

    const struct {
        qint64 tag;
        int width;
    } cases[] = {{0, 105}, {1, 47}};
    // The document starts at 1, so choosing 0 and then 1 makes two real changes, each with its own
    // undo step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // The title is looked up by tag, so the test does not depend on the wording of the menu.
        choose(button, button.menu()->itemWithTag(c.tag)->title());
        EXPECT_EQ(button.width(), c.width);
        EXPECT_EQ(document->memoryManagement(), c.tag);
    }
    // A change of the model (undo) selects and sizes too.
    document->undoManager().undo();
    // Only the last choice, from 0 to 1, is undone. The value returns to 0 and the button widens
    // from 47 to 105 without any choice in its menu.
    EXPECT_EQ(document->memoryManagement(), 0);
    EXPECT_EQ(button.selectedTag(), 0);
    EXPECT_EQ(button.width(), 105);
}

} // namespace
