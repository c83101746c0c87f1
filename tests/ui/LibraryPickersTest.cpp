// The pickers of library items offscreen, chosen from through the scripted
// menu driver: the picker menus (sections, submenus, indentation, titles),
// the library pop-up button (the light menu between openings, re-choosing,
// add-new entries, the colour grid's reuse and removal rules) and its
// parent-colour variant.

#include "app/AppTestSupport.h"
#include "artwork/DLLooksmith.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/ArrayController.h"
#include "platform/Assert.h"
#include "platform/ImageRegistry.h"
#include "platform/ObjectController.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/inspector/DLColorViewControllerInspector.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/inspector/DLLibraryItemEditorProtocol.h"
#include "ui/inspector/DLLibraryItemWell.h"
#include "ui/inspector/DLLibraryPopUpButton.h"
#include "ui/inspector/DLVariablePopUpButton.h"
#include "ui/library/DLColorPalettes.h"
#include "ui/library/DLLibraryItemMenus.h"

#include "platform/KeyValue.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <functional>

#include <gtest/gtest.h>

using platform::Color;
using platform::Rect;
using platform::Value;

namespace {

// What the colour editor's pop-up edits: the colour ("content") and its parent.
class EditedColorModel : public platform::Object {
    DL_OBJECT(EditedColorModel, platform::Object)
public:
    // content() and parent() answer null while no colour is set, but setParent() dereferences it,
    // so a test assigns the colour before anything writes the parent key.
    std::shared_ptr<DLColor> color;
    platform::ObjectPtr content() const { return color; }
    std::shared_ptr<DLLibraryItem> parent() const { return color ? color->parentColor() : nullptr; }
    void setParent(const std::shared_ptr<DLLibraryItem>& parent)
    {
        // The scope object is built before the write and destroyed at the end of the function, so
        // the change of the parent key is announced around the moment when the colour really
        // changes.
        platform::KeyValueChangeScope notice(this, QStringLiteral("parent"));
        color->setParentColor(parent);
    }
};

} // namespace

// The test of the parent variant reaches this model by the strings "parent" and "content", so the
// keys must stay spelled as they are there. content is registered with a getter alone and is
// read-only by key; parent can also be written, which is how the pop-up stores a choice.
DL_DEFINE_CLASS(EditedColorModel, [](auto& c) {
    c.property("content", &EditedColorModel::content);
    c.property("parent", &EditedColorModel::parent, &EditedColorModel::setParent);
})

namespace {

// A menu's titles, a separator as "-".
QStringList pickerTitlesOf(const platform::Menu& menu)
{
    // The list keeps the menu's order, one entry for one item, so a test can compare a whole menu
    // or the positions of two titles. Entries of a submenu are not included; those need a second
    // call with the submenu.
    QStringList titles;
    for (const auto& item : menu.items())
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return titles;
}

// Records which editor was asked for, and for what.
class RecordingItemEditor : public DLLibraryItemEditorProtocol {
public:
    void editColor(const std::shared_ptr<DLColor>& color, QWidget* view) override { open("color", color, view); }
    void editGradient(const std::shared_ptr<DLGradient>& gradient, QWidget* view) override
    {
        open("gradient", gradient, view);
    }
    void editShadow(const std::shared_ptr<DLShadow>& shadow, QWidget* view) override { open("shadow", shadow, view); }
    void editImage(const std::shared_ptr<DLImage>& image, QWidget* view) override { open("image", image, view); }
    void editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view) override
    {
        open("variable", variable, view);
    }
    // Counts each call, whether or not an editor was open. The kinds opened so far and the last
    // item stay, so a test can still look at them after the editor has closed.
    void stopEditing() override
    {
        ++stops;
        lastView = nullptr;
    }
    // Buttons and wells learn from this whether the open editor is theirs. After a click has
    // opened a well's editor, a second click closes it because this still answers that well.
    QWidget* lastViewUsedForEditingItem() const override { return lastView; }

    // Grows over a whole test. A test that checks several cases in a loop clears it before each
    // one, or the kinds from the earlier cases would still be in the list.
    QStringList opened;
    std::shared_ptr<DLLibraryItem> lastItem;
    // Not owned, and here just compared by address with the widget under test.
    QWidget* lastView = nullptr;
    int stops = 0;

private:
    // The five edit methods end here, so a test compares the order of the kinds, the item and the
    // asking widget in the same way for a colour or a variable.
    void open(const char* kind, const std::shared_ptr<DLLibraryItem>& item, QWidget* view)
    {
        opened << QString::fromLatin1(kind);
        lastItem = item;
        lastView = view;
    }
};

// Stands in for a button when a test builds a picker menu directly: performing an entry's action
// lands here. The latest choice replaces the one before it, and requests for a new colour are
// counted. The palette argument is ignored, as these tests make no choice from a grid.
class NoTarget : public DLLibraryMenuTargetProtocol {
public:
    void menuDidChangeSelection(const Value& object, DLSimpleLibraryItemPalette*) override { chosen = object; }
    void addNewColor() override { ++added; }
    Value chosen;
    int added = 0;
};

// A document with a small library and two selected rectangles, and an inspector section whose
// "items" are those rectangles. The pop-ups made here read and write "items.selection.fill"
// through the section, so one choice reaches both rectangles. Menus are answered by a scripted
// driver and editors by a recorder, so nothing waits for a user.
class LibraryPickersTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
        canvas = document->allCanvases().front();
        red = library->addColorWithName(QStringLiteral("Brick"), Color::colorWithSRGBRed(0.8, 0.2, 0.1, 1));
        blue = library->addColorWithName(QStringLiteral("Sea"), Color::colorWithSRGBRed(0.1, 0.3, 0.9, 1));
        tint = library->addColorWithName(QStringLiteral("Sea Tint"), Color::colorWithSRGBRed(1, 1, 1, 1));
        tint->setParentColor(blue);
        // Sea Shade hangs from Sea Tint, which hangs from Sea, giving depths 2, 1 and 0. The tests
        // of indentation and of excluded descendants need this third level; Brick has no parent
        // and serves as the unrelated colour.
        shade = library->addColorWithName(QStringLiteral("Sea Shade"), Color::colorWithSRGBRed(1, 1, 1, 1));
        shade->setParentColor(tint);
        fade = library->addGradientWithName(QStringLiteral("Fade"), red, blue);
        // Adding the rectangles and selecting them happen between one beginChanges and its
        // endChanges, which must stay paired.
        canvas->beginChanges();
        for (int i = 0; i < 2; ++i) {
            auto graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            canvas->rootGroup()->addGraphic(graphic);
            // The first rectangle covers x from 10 to 50 and the second from 60 to 100, so they
            // stand side by side with a gap of 10 and do not overlap.
            place(*graphic, Rect(10 + 50 * i, 10, 40, 30));
            graphics.push_back(graphic);
        }
        DLCanvas::GraphicSet selection;
        for (const auto& g : graphics)
            selection.insert(g);
        canvas->setSelection(selection);
        canvas->endChanges();
        // The controller is filled by hand with the same two rectangles as content and as
        // selection. A test that needs another selection for the button sets it on this
        // controller, as the colour grid test does, and not on the canvas.
        items = std::make_shared<platform::ArrayController>();
        platform::ValueArray content;
        for (const auto& g : graphics)
            content.emplace_back(std::static_pointer_cast<platform::Object>(g));
        items->setContent(Value(content));
        items->setSelectedObjects(content);
        section = std::make_shared<DLItemInspectorController>();
        section->setDocument(document);
        section->setItems(items);
        // With the scripted driver a press returns with the choice already made. The driver is
        // installed for the whole process, so the one it replaces is kept and put back in
        // TearDown; otherwise later tests would inherit this script.
        driver = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
        previousDriver = platform::ui::installMenuPopUpDriver(driver);
    }
    void TearDown() override
    {
        // The button holds plain pointers to the section and to the editor, so it has to be
        // destroyed while both are still alive, before the section is released below.
        button.reset();
        platform::ui::installMenuPopUpDriver(previousDriver);
        section.reset();
        DocumentTest::TearDown();
    }
    void setFill(const std::shared_ptr<DLLibraryItem>& item)
    {
        // The bracket closes when the function returns, so the change is complete by the time the
        // caller looks at a button. The fill is written straight to the rectangles in the fixture,
        // past the button and whatever the controller has selected.
        DLChangeBracket bracket(document);
        for (const auto& g : graphics)
            g->setFill(item);
    }
    // A fill button as the fill row makes it.
    DLLibraryPopUpButton& fillButton(bool withEditor = true)
    {
        // The fixture keeps one button at a time. A second call destroys the first button, so a
        // reference from an earlier call must not be used after it.
        button = std::make_unique<DLLibraryPopUpButton>();
        button->resize(160, 22);
        button->includeColors = true;
        button->includeGradients = true;
        button->includeVariables = true;
        button->includeColorPalette = true;
        // The provider, the target and the key path have to be in place before awakeFromNib(),
        // which connects the button and throws a precondition failure when the provider is
        // missing.
        button->setDocumentProvider(section.get());
        button->setTargetObject(section.get());
        button->setTargetKeyPath(QStringLiteral("items.selection.fill"));
        if (withEditor)
            button->setItemEditor(&editor);
        button->awakeFromNib();
        return *button;
    }
    void press(DLLibraryPopUpButton& b)
    {
        // The point lies inside the button, which is 160 by 22. sendEvent delivers the press at
        // once and returns after the handler, so a scripted choice has been applied when press()
        // returns. No release is sent, since the menu opens on the press.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&b, &down);
    }
    // The colour grid, released on a colour.
    void releaseGridOn(DLLibraryPopUpButton& b, const Color& color)
    {
        // Calls the palette's delegate methods directly, in the order of a real drag: an
        // adjustment, then the final choice. The button must already have a palette, which the
        // tests install with setColorPalette(). The colour need not be one of the grid's cells.
        b.colorPalette()->setSelectedColor(color);
        b.userAdjustedColorSelectionInPalette(*b.colorPalette());
        b.userFinalizedColorSelectionInPalette(*b.colorPalette());
    }
    std::shared_ptr<DLLibraryItem> fillOf(int index) const { return graphics[std::size_t(index)]->fill(); }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLColor> red, blue, tint, shade;
    std::shared_ptr<DLGradient> fade;
    std::vector<std::shared_ptr<DLRectangle>> graphics;
    std::shared_ptr<platform::ArrayController> items;
    std::shared_ptr<DLItemInspectorController> section;
    std::shared_ptr<platform::ui::ScriptedMenuPopUpDriver> driver;
    // The driver that was installed before this test, held until TearDown puts it back.
    std::shared_ptr<platform::ui::MenuPopUpDriver> previousDriver;
    // Declared before the button, so the members are destroyed in the right order too: the button,
    // which holds this editor's address, goes first.
    RecordingItemEditor editor;
    std::unique_ptr<DLLibraryPopUpButton> button;
};

// ---- picker menus -------------------------------------------------------------------------------

TEST_F(LibraryPickersTest, PickerMenuSectionsFollowTheIncludedKinds)
{
    // Number variables are never offered.
    ASSERT_TRUE(library->addVariableWithName(QStringLiteral("Count"), 0));
    NoTarget target;
    {
        // Three kinds: gradients and images in submenus (no images: no submenu at all).
        DLLibraryItemMenus::PickerOptions o;
        o.title = QStringLiteral("T");
        o.includeColors = o.includeGradients = o.includeImages = o.includeVariables = true;
        o.includeColorPalette = true;
        auto menu = DLLibraryItemMenus::menuWithDocument(document, library.get(), o, &target);
        ASSERT_TRUE(menu);
        const QStringList titles = pickerTitlesOf(*menu);
        const auto gradients = menu->itemWithTitle(QStringLiteral("Gradients"));
        ASSERT_TRUE(gradients && gradients->submenu()) << titles.join(u'|').toStdString();
        EXPECT_EQ(pickerTitlesOf(*gradients->submenu()), QStringList{QStringLiteral("Fade")});
        EXPECT_FALSE(titles.contains(QStringLiteral("Images"))) << "no empty section";
        EXPECT_FALSE(titles.contains(QStringLiteral("Variables"))) << "no variable of an offered kind";
        EXPECT_TRUE(titles.contains(QStringLiteral("Brick")));
        EXPECT_TRUE(titles.contains(QStringLiteral("Color Palette")));
        // Sections are divided by separators, and a section left out for want of content must not
        // leave one hanging at the end of the menu.
        EXPECT_FALSE(menu->itemAtIndex(menu->numberOfItems() - 1)->isSeparatorItem());
        // Choosing a submenu entry tells the target.
        gradients->submenu()->itemAtIndex(0)->performAction();
        EXPECT_EQ(target.chosen.objectAs<DLGradient>(), fade);
    }
    {
        // Gradients (with shadows) without colours or images are flat.
        DLLibraryItemMenus::PickerOptions o;
        o.includeGradients = o.includeShadows = o.includeVariables = o.includeAddNewItems = true;
        auto menu = DLLibraryItemMenus::menuWithDocument(document, library.get(), o, &target);
        const QStringList titles = pickerTitlesOf(*menu);
        EXPECT_TRUE(titles.contains(QStringLiteral("Fade")));
        EXPECT_FALSE(titles.contains(QStringLiteral("Brick")));
        // Taking the titles from size - 2 gives the last two, so this checks both that the add-new
        // entries close the menu and that they stand in this order. Colours are not included, so
        // there is no entry for a new colour, and the variables bring none either.
        EXPECT_EQ(titles.mid(titles.size() - 2),
                  (QStringList{QStringLiteral("Add New Gradient..."), QStringLiteral("Add New Shadow...")}));
    }
    EXPECT_FALSE(DLLibraryItemMenus::menuWithDocument(document, nullptr, {}, &target)) << "no library, no menu";
}

TEST_F(LibraryPickersTest, ColourSectionIndentsDerivedColoursAndLeavesOutTheExcludedOnesDescendants)
{
    NoTarget target;
    DLLibraryItemMenus::PickerOptions o;
    o.includeColors = true;
    auto menu = DLLibraryItemMenus::menuWithDocument(document, library.get(), o, &target);
    // The lambda refers to the variable menu, not to one menu object, so it would look into
    // whichever menu is held at the time of the call. A title that is not found gives -1, which
    // keeps it apart from a colour at the outermost level 0.
    const auto indentOf = [&](const QString& title) {
        const auto item = menu->itemWithTitle(title);
        return item ? item->indentationLevel() : -1;
    };
    EXPECT_EQ(indentOf(QStringLiteral("Sea")), 0);
    EXPECT_EQ(indentOf(QStringLiteral("Sea Tint")), 1);
    EXPECT_EQ(indentOf(QStringLiteral("Sea Shade")), 2);
    const QStringList titles = pickerTitlesOf(*menu);
    // indexOf answers -1 for a missing title, and that would pass on the left side of a less-than
    // check. The levels tested above have already shown that the three titles are present.
    EXPECT_LT(titles.indexOf(QStringLiteral("Sea")), titles.indexOf(QStringLiteral("Sea Tint")));
    EXPECT_LT(titles.indexOf(QStringLiteral("Sea Tint")), titles.indexOf(QStringLiteral("Sea Shade")));

    // The flat menu keeps no indentation.
    auto flat = DLLibraryItemMenus::menuWithLibraryItems({shade}, QStringLiteral("Flat"), document, &target);
    EXPECT_EQ(flat->itemAtIndex(0)->indentationLevel(), 0);

    // Picking a parent for Sea Tint: neither it nor what derives from it.
    o.excludedLibraryItem = tint;
    // A colour placed under its own descendant would make a loop: Sea Tint under Sea Shade, which
    // is already under Sea Tint. Excluding one colour therefore has to take the whole branch below
    // it out of the menu, while its parent Sea can still be chosen.
    menu = DLLibraryItemMenus::menuWithDocument(document, library.get(), o, &target);
    const QStringList offered = pickerTitlesOf(*menu);
    EXPECT_TRUE(offered.contains(QStringLiteral("Sea")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Sea Tint")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Sea Shade")));
}

TEST_F(LibraryPickersTest, TitlesOfSystemColoursAndLongNames)
{
    struct Case {
        QString name;
        QString title;
    };
    // The readable title loses the ending "Color" and is split before the capitals:
    // "darkGrayColor" becomes "Dark Gray".
    for (const Case& c : {Case{QStringLiteral("darkGrayColor"), QStringLiteral("Dark Gray")},
                          Case{QStringLiteral("clearColor"), QStringLiteral("Clear")},
                          Case{QStringLiteral("lightGrayColor"), QStringLiteral("Light Gray")}})
        EXPECT_EQ(DLLibraryItemMenus::readableTitleForSystemColorName(c.name), c.title) << c.name.toStdString();
    auto user = library->addColorWithName(QStringLiteral("Dark Gray Color"), Color::blackColor());
    // Just the beginning is checked, and the comparison below uses the name that the colour really
    // has. A user's colour keeps its "Color" ending; the shortening is meant for the names of
    // system colours.
    ASSERT_TRUE(user->name().startsWith(QStringLiteral("Dark Gray Color")));
    EXPECT_EQ(DLLibraryItemMenus::displayTitleForLibraryItem(*user, QString()), user->name());

    const QString longName = QStringLiteral("A very long colour name that goes on and on past every menu edge");
    // Guards the checks below: a name that already fitted into 180 points would not be cut, and
    // they would prove nothing.
    ASSERT_GT(DLLibraryItemMenus::menuTitleWidth(longName), 180);
    const QString cut = DLLibraryItemMenus::ellipsisedMenuItemString(longName);
    EXPECT_LE(DLLibraryItemMenus::menuTitleWidth(cut), 180);
    EXPECT_TRUE(cut.contains(QStringLiteral("...")));
    // Both ends must survive, here "A very lon" and " menu edge", so the dots replace the middle.
    // Long names that differ just in their last words can still be told apart in the menu.
    EXPECT_TRUE(cut.startsWith(longName.left(10)));
    EXPECT_TRUE(cut.endsWith(longName.right(10)));
    EXPECT_EQ(DLLibraryItemMenus::ellipsisedMenuItemString(QStringLiteral("Sea")), QStringLiteral("Sea"));
    EXPECT_EQ(DLLibraryItemMenus::ellipsisedMenuItemString(QString()), QString());
}

TEST_F(LibraryPickersTest, OnlyAddNewEntriesStartWithoutASeparatorAndTheLastSeparatorGoes)
{
    NoTarget target;
    DLLibraryItemMenus::PickerOptions o;
    // The library has no images, so the image section is empty and the add-new entry becomes the
    // first item. A separator put before it as a matter of course would stand at the top of the
    // menu.
    o.includeImages = o.includeAddNewItems = true;
    auto menu = DLLibraryItemMenus::menuWithDocument(document, library.get(), o, &target);
    EXPECT_EQ(pickerTitlesOf(*menu), QStringList{QStringLiteral("Add New Image...")});
    menu->itemAtIndex(0)->performAction();
    EXPECT_EQ(target.added, 0) << "an image entry adds no colour";
    // Goes back to the default options, so the image and add-new settings from the first half do
    // not reach the second menu.
    o = {};
    o.includeNullItem = true;
    o.nullItemTitle = QStringLiteral("None");
    o.includeColors = true;
    menu = DLLibraryItemMenus::menuWithDocument(document, library.get(), o, &target);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("None"));
    // The null item is set apart from the colours by a separator, which stays because something
    // follows it.
    EXPECT_TRUE(menu->itemAtIndex(1)->isSeparatorItem());
    EXPECT_FALSE(menu->itemAtIndex(menu->numberOfItems() - 1)->isSeparatorItem());
}

// ---- the library pop-up button ------------------------------------------------------------------

TEST_F(LibraryPickersTest, LightMenuHoldsJustTheShownItemUntilPressed)
{
    setFill(blue);
    auto& b = fillButton();
    EXPECT_EQ(b.selectedLibraryItem(), blue);
    // Before a press the menu holds just what the button has to show, without a listing of the
    // library. The full menu is built for the press and replaced by the short one afterwards, as
    // the same check below for Brick shows.
    EXPECT_EQ(pickerTitlesOf(*b.menu()), (QStringList{QStringLiteral("Sea"), QStringLiteral("-")}));
    EXPECT_EQ(b.title(), QStringLiteral("Sea"));

    // The choice has to be scripted before the press, because the whole pop-up, from opening to
    // closing, takes place inside press().
    driver->scriptChoices({QStringLiteral("Brick")});
    press(b);
    ASSERT_EQ(driver->popUps().size(), 1u);
    // The menu opens with the current item over the button, so the driver is given the title shown
    // at that moment, Sea, and not the one chosen afterwards.
    EXPECT_EQ(driver->popUps()[0].positioningTitle, QStringLiteral("Sea"));
    EXPECT_TRUE(driver->popUps()[0].titles.contains(QStringLiteral("Add New Color...")));
    EXPECT_EQ(fillOf(0), red);
    EXPECT_EQ(fillOf(1), red);
    EXPECT_EQ(b.title(), QStringLiteral("Brick"));
    EXPECT_EQ(pickerTitlesOf(*b.menu()), (QStringList{QStringLiteral("Brick"), QStringLiteral("-")}));
    EXPECT_EQ(editor.stops, 1) << "a press closes the open editor first";

    // Without an item editor no add-new entries are offered.
    auto& bare = fillButton(false);
    // A null choice picks nothing. The press is made just so that the driver records the titles on
    // offer.
    driver->scriptChoices({QString()});
    press(bare);
    EXPECT_FALSE(driver->popUps().back().titles.contains(QStringLiteral("Add New Color...")));
}

TEST_F(LibraryPickersTest, ReChoosingTheShownItemOpensItsEditorAndChangesNothing)
{
    struct Case {
        const char* name;
        std::shared_ptr<DLLibraryItem> item;
        QStringList opened;
    };
    const Case cases[] = {
        {"user colour", blue, {QStringLiteral("color")}},
        {"system colour", library->systemColorWithName(QStringLiteral("redColor")), {}},
        {"gradient", fade, {QStringLiteral("gradient")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.item);
        setFill(c.item);
        auto& b = fillButton();
        // The recorder is shared by the three cases, so the kinds from the case before have to go
        // first.
        editor.opened.clear();
        const int undoLevels = document->undoManager().canUndo() ? 1 : 0;
        // Calls the method that a menu entry reports to, with the item that is already set. The
        // null palette says that the choice does not come from the colour grid.
        b.menuDidChangeSelection(Value(platform::ObjectPtr(c.item)), nullptr);
        EXPECT_EQ(editor.opened, c.opened);
        // For the system colour nothing opens, so the recorder still holds the blue colour from
        // the case before. Its item and view are compared just where an editor was expected.
        if (!c.opened.isEmpty()) {
            EXPECT_EQ(editor.lastItem, c.item);
            EXPECT_EQ(editor.lastView, &b);
        }
        EXPECT_EQ(fillOf(0), c.item);
        EXPECT_EQ(document->undoManager().canUndo() ? 1 : 0, undoLevels);
    }
}

TEST_F(LibraryPickersTest, RenameWithoutSelectionChangeRebuildsTheLightMenu)
{
    setFill(blue);
    auto& b = fillButton();
    {
        // The block closes the bracket before the title is read. The fill is still the same colour
        // object, so no change of selection helps the button here: it has to notice that the item
        // itself was renamed.
        DLChangeBracket bracket(document);
        blue->setName(QStringLiteral("Ocean"));
    }
    EXPECT_EQ(b.title(), QStringLiteral("Ocean"));
}

TEST_F(LibraryPickersTest, SelectedGradientInsideItsSubmenuComesFirstWithASeparator)
{
    setFill(fade);
    auto& b = fillButton();
    // Builds the full menu without opening it, so the test can look at it in the button.
    b.updateMenu();
    const QStringList titles = pickerTitlesOf(*b.menu());
    ASSERT_GE(titles.size(), 3);
    // With colours included the gradients live in a submenu, while the button shows an item of its
    // own top level. The selected gradient is therefore put at the top as well, and the Gradients
    // submenu remains.
    EXPECT_EQ(titles.mid(0, 2), (QStringList{QStringLiteral("Fade"), QStringLiteral("-")}));
    EXPECT_TRUE(titles.contains(QStringLiteral("Gradients")));
    EXPECT_EQ(b.title(), QStringLiteral("Fade"));
    EXPECT_EQ(fillOf(0), fade) << "showing the selection writes nothing new";
}

TEST_F(LibraryPickersTest, AddNewEntriesCreateAssignAndEdit)
{
    setFill(blue);
    auto& b = fillButton();
    const auto before = library->colors().size();
    driver->scriptChoices({QStringLiteral("Add New Color...")});
    press(b);
    ASSERT_EQ(library->colors().size(), before + 1);
    // A new colour is added at the end of the list, so the last one is the one just made.
    const auto made = library->colors().back();
    EXPECT_EQ(made->name(), QStringLiteral("Color"));
    EXPECT_EQ(fillOf(0), made);
    EXPECT_EQ(b.selectedLibraryItem(), made);
    // value(0) gives an empty string when no editor was opened, so the check fails in the normal
    // way and does not read past the end of the list.
    EXPECT_EQ(editor.opened.value(0), QStringLiteral("color"));
    EXPECT_EQ(editor.lastItem, made);
    // The next one takes the next free name.
    driver->scriptChoices({QStringLiteral("Add New Color...")});
    press(b);
    // The name "Color" was taken by the first press, so the second colour has to get another one.
    EXPECT_NE(library->colors().back()->name(), QStringLiteral("Color"));
}

// A release on the grid has three outcomes. If a basic colour of the library equals the chosen
// one, that colour is assigned. Otherwise a colour that belongs to this fill alone is changed in
// place, and a system colour is replaced by a newly added one. The table gives the fill before,
// the colour chosen and the size the library must have afterwards.
TEST_F(LibraryPickersTest, ColourGridReleaseReusesChangesInPlaceOrAdds)
{
    auto system = library->systemColorWithName(QStringLiteral("greenColor"));
    ASSERT_TRUE(system);
    const Color brickColor = red->nsColor();
    // Equal to none of the fixture's colours, so a colour made with it is not mistaken for one
    // that can be reused.
    const Color fresh = Color::colorWithSRGBRed(0.25, 0.5, 0.75, 1);
    struct Case {
        const char* name;
        // A function and not a value, because the cases share one library. Its colour must be
        // added when its turn comes: made together with the table, "Own" and "Solo" would exist at
        // once with the same components and change what counts as equal.
        std::function<std::shared_ptr<DLLibraryItem>()> arrange;  // the fill before
        Color chosen;
        // What the fill must be afterwards, and whether the previous colour stays.
        std::function<void(const std::shared_ptr<DLLibraryItem>& before, std::size_t colorsBefore)> check;
    };
    const Case cases[] = {
        {"equal to a basic colour: reused; the private one goes",
         [&] {
             auto own = library->addColorWithName(QStringLiteral("Own"), fresh);
             return std::static_pointer_cast<DLLibraryItem>(own);
         },
         brickColor,
         [&](const std::shared_ptr<DLLibraryItem>& before, std::size_t colorsBefore) {
             EXPECT_EQ(fillOf(0), red);
             EXPECT_EQ(fillOf(1), red);
             // The count was taken after "Own" had been added, so one less means that the library
             // is back to its size before the case: Brick was reused without a copy, and the
             // colour no longer used was removed.
             EXPECT_EQ(library->colors().size(), colorsBefore - 1);
             EXPECT_EQ(std::find(library->colors().begin(), library->colors().end(), before), library->colors().end());
         }},
        {"equal to a basic colour while a system colour is set: the system colour stays",
         [&] { return std::static_pointer_cast<DLLibraryItem>(system); }, brickColor,
         [&](const std::shared_ptr<DLLibraryItem>&, std::size_t colorsBefore) {
             EXPECT_EQ(fillOf(0), red);
             // Nothing was added, as Brick is reused, and nothing was removed: a system colour
             // does not go away when the fill stops using it.
             EXPECT_EQ(library->colors().size(), colorsBefore);
             EXPECT_TRUE(library->systemColorWithName(QStringLiteral("greenColor")));
         }},
        {"a private basic colour used by one graphic changes in place",
         [&] {
             auto own = library->addColorWithName(QStringLiteral("Solo"), fresh);
             return std::static_pointer_cast<DLLibraryItem>(own);
         },
         Color::colorWithSRGBRed(0.9, 0.9, 0.1, 1),
         [&](const std::shared_ptr<DLLibraryItem>& before, std::size_t colorsBefore) {
             // The same object must still be the fill; it is its value that changed, so nothing
             // was added to the library.
             EXPECT_EQ(fillOf(0), before);
             EXPECT_EQ(library->colors().size(), colorsBefore);
             // The blue component is enough to tell the two apart: it was 0.75 when the colour was
             // added and is 0.1 in the chosen one.
             EXPECT_EQ(std::static_pointer_cast<DLColor>(before)->nsColor().srgbComponents().blue,
                       Color::colorWithSRGBRed(0.9, 0.9, 0.1, 1).srgbComponents().blue);
         }},
        {"a system colour gives a new colour",
         [&] { return std::static_pointer_cast<DLLibraryItem>(system); }, Color::colorWithSRGBRed(0.3, 0.1, 0.6, 1),
         [&](const std::shared_ptr<DLLibraryItem>&, std::size_t colorsBefore) {
             // The chosen components match no colour in the library and the system colour must not
             // be altered, so adding one is what remains. ASSERT stops here on a wrong count,
             // before the last colour is taken for the new one.
             ASSERT_EQ(library->colors().size(), colorsBefore + 1);
             EXPECT_EQ(fillOf(0), library->colors().back());
             EXPECT_TRUE(library->colors().back()->name().startsWith(QStringLiteral("Color")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = c.arrange();
        // The case is recognised by the words "one graphic" in its name. If it is renamed without
        // them, it falls into the other branch and the colour is given to both rectangles.
        if (std::string(c.name).find("one graphic") != std::string::npos) {
            DLChangeBracket bracket(document);
            graphics[0]->setFill(before);
            graphics[1]->setFill(blue);
            // The second rectangle gets another fill and leaves the selection, so the colour has a
            // single user and the button edits just that one.
            items->setSelectedObjects({Value(std::static_pointer_cast<platform::Object>(graphics[0]))});
        } else {
            setFill(before);
            platform::ValueArray all;
            for (const auto& g : graphics)
                all.emplace_back(std::static_pointer_cast<platform::Object>(g));
            // Selects both rectangles again, since the case before this one may have narrowed the
            // selection to the first.
            items->setSelectedObjects(all);
        }
        auto& b = fillButton();
        // The menu is not opened in this test, so the grid is given to the button directly. The
        // button owns it from here on.
        b.setColorPalette(std::make_unique<DLColorPalette>());
        // Taken after arrange(), so a colour added for the case is already part of the count that
        // check() starts from.
        const std::size_t colorsBefore = library->colors().size();
        releaseGridOn(b, c.chosen);
        c.check(before, colorsBefore);
    }
}

TEST_F(LibraryPickersTest, AColourChangedInPlaceShowsItsNewThumbnail)
{
    setFill(blue);
    auto& b = fillButton();
    // The name is read once and looked up twice. The menu item refers to its picture by this name,
    // so after the colour changes the registry must hold another picture under the same name for
    // the button to show it.
    const QString name = b.selectedItem()->iconName();
    ASSERT_FALSE(name.isEmpty());
    const auto before = platform::registeredImageNamed(name);
    {
        DLChangeBracket bracket(document);
        blue->setBasicNSColor(Color::colorWithSRGBRed(0.9, 0.5, 0.1, 1));
    }
    const auto after = platform::registeredImageNamed(name);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
}

TEST_F(LibraryPickersTest, ScrubbingChangesNothingUntilRelease)
{
    setFill(blue);
    auto& b = fillButton();
    b.setColorPalette(std::make_unique<DLColorPalette>());
    b.colorPalette()->setSelectedColor(red->nsColor());
    b.userAdjustedColorSelectionInPalette(*b.colorPalette());
    EXPECT_EQ(fillOf(0), blue);
    // A palette has no selected colour when the press and the release both missed the grid. The
    // final message still arrives in that case, and the button has to leave the fill alone.
    b.colorPalette()->setSelectedColor(std::nullopt);
    b.userFinalizedColorSelectionInPalette(*b.colorPalette());
    EXPECT_EQ(fillOf(0), blue) << "a release off the grid chooses nothing";
}

TEST_F(LibraryPickersTest, ParentColourVariantReportsTheColourFromBefore)
{
    auto edited = std::make_shared<EditedColorModel>();
    edited->color = tint;
    // Read before the choice is made, since a derived colour may look different as soon as its
    // parent is another one.
    const Color lookBefore = tint->nsColor();
    DLParentColorPopUpButton parent;
    parent.includeColors = true;
    parent.setDocumentProvider(section.get());
    // The section just supplies the document here; the value is read from and written to the
    // model. The button holds a plain pointer to it, and the model is declared first, so it
    // outlives the button.
    parent.setTargetObject(edited.get());
    parent.setTargetKeyPath(QStringLiteral("parent"));
    // What to leave out is given as an object and a key path, not as an item. "content" leads to
    // Sea Tint, the colour being edited, so that colour and those derived from it are not offered
    // as its parent.
    parent.setExcludedLibraryItemObject(edited.get());
    parent.setExcludedLibraryItemObjectKeyPath(QStringLiteral("content"));
    parent.awakeFromNib();
    EXPECT_EQ(parent.selectedLibraryItem(), blue);
    // Empty until the action runs, so a call that was never made is told apart from one that
    // reported a wrong colour.
    std::optional<Color> reported;
    parent.setParentAction([&](DLParentColorPopUpButton&, const Color& before) { reported = before; });
    parent.menuDidChangeSelection(Value(std::static_pointer_cast<platform::Object>(red)), nullptr);
    EXPECT_EQ(tint->parentColor(), red);
    ASSERT_TRUE(reported);
    EXPECT_EQ(*reported, lookBefore);
    parent.updateMenu();
    // Sea Shade derives from Sea Tint whatever parent that has, so it must stay out of the menu
    // after the change to Brick as well.
    EXPECT_FALSE(pickerTitlesOf(*parent.menu()).contains(QStringLiteral("Sea Shade")));
}

TEST_F(LibraryPickersTest, MissingDocumentProviderIsABrokenPrecondition)
{
    DLLibraryPopUpButton b;
    b.setTargetKeyPath(QStringLiteral("items.selection.fill"));
    // The exception is caught by hand because its text matters: it must name the key path, which
    // tells a maintainer which button was left without a provider.
    try {
        b.awakeFromNib();
        FAIL() << "no precondition failure";
    } catch (const platform::PreconditionFailure& failure) {
        EXPECT_TRUE(failure.condition().contains(QStringLiteral("items.selection.fill")));
    }
}

} // namespace

// The image selector wears the inspector's pop-up face and title, not the
// platform's plain one.
TEST(ImageSelectorPopUp, DrawsAsAnInspectorPopUp)
{
    DLImageSelectorPopUpButton selector;
    EXPECT_TRUE(dynamic_cast<DLPopUpButtonCell*>(selector.cell()));
    // The colour is set on the button and read back from the cell's title attributes, which shows
    // that the button passes it on.
    selector.setTextColor(Color::redColor());
    EXPECT_EQ(static_cast<DLPopUpButtonCell*>(selector.cell())->labelTextFontAttributes().color, Color::redColor());
}

// ---- variable pop-ups ------------------------------------------------------------------------------

namespace {

// Adds four variables to the same document: two numbers, so that a choice can move from one to the
// other, and one condition and one text that a number attribute must not offer. The pop-ups work
// on the two rectangles through the section, as the fill button does.
class VariablePopUpsTest : public LibraryPickersTest {
protected:
    void SetUp() override
    {
        LibraryPickersTest::SetUp();
        width = library->addVariableWithName(QStringLiteral("Width"), DLVariable::KindNumber);
        height = library->addVariableWithName(QStringLiteral("Height"), DLVariable::KindNumber);
        flag = library->addVariableWithName(QStringLiteral("Shown"), DLVariable::KindCondition);
        label = library->addVariableWithName(QStringLiteral("Label"), DLVariable::KindText);
    }
    void TearDown() override
    {
        // This pop-up also points to the section and the editor, so it has to go before the base
        // class releases them.
        variablePopUp.reset();
        LibraryPickersTest::TearDown();
    }
    void bindWidthTo(int index, const std::shared_ptr<DLVariable>& variable)
    {
        DLChangeBracket bracket(document);
        // Binds the attribute by its plain name. The variable is read back under the same name
        // with "__VAR" added, which is the key that the pop-ups and widthVariableOf() use.
        graphics[std::size_t(index)]->useVariable(variable, QStringLiteral("displayWidth"));
    }
    template <class Button = DLVariablePopUpButton>
    Button& popUp(const QString& keyPath, const QSet<int>& types)
    {
        auto made = std::make_unique<Button>();
        made->resize(159, 22);
        made->setDocumentProvider(section.get());
        made->setItemEditor(&editor);
        made->setTargetObject(section.get());
        made->setTargetKeyPath(keyPath);
        // The accepted kinds are set before awakeFromNib(). The visibility button is passed an
        // empty set by its tests and still ends up with a set of its own.
        made->setIncludedVariableTypes(types);
        made->awakeFromNib();
        // The reference is taken before the pointer is moved, as made is null afterwards. It keeps
        // the concrete type, while the fixture stores the base type, and it is valid until the
        // next call replaces the pop-up.
        Button& result = *made;
        variablePopUp = std::move(made);
        return result;
    }
    void pressVariablePopUp(DLVariablePopUpButton& b, const QString& choice = QString())
    {
        // With the default null choice the menu opens and closes without a selection, which lets a
        // test read the titles offered without changing the model.
        driver->scriptChoices({choice});
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&b, &down);
    }
    std::shared_ptr<DLLibraryItem> widthVariableOf(int index) const
    {
        // Gives null when the rectangle has no variable for its width, so a missing binding fails
        // the comparison with the expected variable.
        return graphics[std::size_t(index)]->valueForKey(QStringLiteral("displayWidth__VAR")).objectAs<DLLibraryItem>();
    }

    std::shared_ptr<DLVariable> width, height, flag, label;
    std::unique_ptr<DLVariablePopUpButton> variablePopUp;
};

TEST_F(VariablePopUpsTest, ANumberAttributeOffersOnlyNumberVariables)
{
    // Both rectangles get the same variable because the button shows a name just when they agree;
    // two different ones are shown as "No Variable".
    bindWidthTo(0, width);
    bindWidthTo(1, width);
    auto& b = popUp(QStringLiteral("items.selection.displayWidth__VAR"), {2});
    EXPECT_EQ(b.title(), QStringLiteral("Width"));
    pressVariablePopUp(b, QStringLiteral("Height"));
    // Stops the test when no menu was opened, since back() on an empty list is undefined.
    ASSERT_FALSE(driver->popUps().empty());
    const QStringList offered = driver->popUps().back().titles;
    EXPECT_TRUE(offered.contains(QStringLiteral("Width")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Height")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Shown")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Label")));
    EXPECT_EQ(widthVariableOf(0), height);
    EXPECT_EQ(widthVariableOf(1), height);
    EXPECT_EQ(b.title(), QStringLiteral("Height"));

    // No included types: nothing but the current choice.
    b.setIncludedVariableTypes({});
    // Height is still the current choice, so it is the one item that remains after the list of
    // variables has become empty.
    b.updateMenu();
    EXPECT_EQ(b.numberOfItems(), 1);
}

TEST_F(VariablePopUpsTest, LongNamesAreCutInTheMiddle)
{
    auto longOne = library->addVariableWithName(
        QStringLiteral("the width of the left column of the navigation panel on wide screens"), DLVariable::KindNumber);
    bindWidthTo(0, width);
    bindWidthTo(1, width);
    auto& b = popUp(QStringLiteral("items.selection.displayWidth__VAR"), {2});
    b.updateMenu();
    // The entry is looked for by the variable it represents. Its title has been shortened, so a
    // search for the full name would not find it.
    std::shared_ptr<platform::MenuItem> entry;
    for (const auto& item : b.menu()->items())
        if (item->representedObject().objectAs<DLVariable>() == longOne)
            entry = item;
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->title().contains(QStringLiteral("...")));
    // The limit of 180 points is the same as in the library menus and counts the dots too.
    EXPECT_LE(DLLibraryItemMenus::menuTitleWidth(entry->title()), 180);
    EXPECT_TRUE(entry->title().startsWith(QStringLiteral("the width")));
}

TEST_F(VariablePopUpsTest, MixedVariablesShowNoVariableFirstAndChoosingItWritesNothing)
{
    bindWidthTo(0, width);
    bindWidthTo(1, height);
    auto& b = popUp(QStringLiteral("items.selection.displayWidth__VAR"), {2});
    EXPECT_EQ(b.title(), QStringLiteral("No Variable"));
    // "No Variable" is already shown, so choosing it must be taken as no change. If it were
    // written, both rectangles would lose their different variables.
    pressVariablePopUp(b, QStringLiteral("No Variable"));
    ASSERT_FALSE(driver->popUps().empty());
    EXPECT_EQ(driver->popUps().back().titles.value(0), QStringLiteral("No Variable"));
    EXPECT_EQ(driver->popUps().back().positioningTitle, QStringLiteral("No Variable"));
    EXPECT_EQ(widthVariableOf(0), width);
    EXPECT_EQ(widthVariableOf(1), height);
}

TEST_F(VariablePopUpsTest, ReChoosingTheVariableOpensItsEditor)
{
    bindWidthTo(0, width);
    bindWidthTo(1, width);
    auto& b = popUp(QStringLiteral("items.selection.displayWidth__VAR"), {2});
    // The number of steps is compared, not just whether something can be undone: binding the
    // variables may already have left steps, and one more would then go unnoticed.
    const int steps = document->undoManager().undoStepCount();
    pressVariablePopUp(b, QStringLiteral("Width"));
    EXPECT_EQ(editor.opened, QStringList{QStringLiteral("variable")});
    EXPECT_EQ(editor.lastItem, width);
    EXPECT_EQ(editor.lastView, &b);
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
}

TEST_F(VariablePopUpsTest, RenamingAVariableUpdatesTheTitleUnopened)
{
    bindWidthTo(0, width);
    bindWidthTo(1, width);
    auto& b = popUp(QStringLiteral("items.selection.displayWidth__VAR"), {2});
    {
        DLChangeBracket bracket(document);
        width->setName(QStringLiteral("Span"));
    }
    EXPECT_EQ(b.title(), QStringLiteral("Span"));
    // No menu was opened in this test, so the new title came from the change of the variable
    // itself.
    EXPECT_TRUE(driver->popUps().empty());
}

TEST_F(VariablePopUpsTest, VisibilityShowsTheDeprecatedModeInTheInvalidColour)
{
    {
        DLChangeBracket bracket(document);
        for (const auto& g : graphics)
            g->setVisibilityMode(2);
    }
    auto& b = popUp<DLVariableVisibilityPopUpButton>(QStringLiteral("items.selection.visibilityMode"), {});
    // popUp() passed an empty set, and the visibility button replaces it with its own kind. That
    // is why the menu below lists the condition variable and neither the numbers nor the text.
    EXPECT_EQ(b.includedVariableTypes(), QSet<int>{4});
    EXPECT_EQ(b.title(), QStringLiteral("Visible on Retina (deprecated)"));
    EXPECT_EQ(b.textColor(), DLLooksmith::invalidColor());
    pressVariablePopUp(b);
    ASSERT_FALSE(driver->popUps().empty());
    // The old mode is listed first just because it is the current one; Always Visible follows. The
    // null title is the divider before the variables, which the driver records as empty where
    // pickerTitlesOf() would write "-". "Shown" is the one condition variable in the library, so
    // there is one entry of that form.
    EXPECT_EQ(driver->popUps().back().titles,
              (QStringList{QStringLiteral("Visible on Retina (deprecated)"), QStringLiteral("Always Visible"), QString(),
                           QStringLiteral("Visible if Shown")}));
    EXPECT_EQ(graphics[0]->visibilityMode(), 2) << "showing the mode writes nothing";

    pressVariablePopUp(b, QStringLiteral("Always Visible"));
    // Mode 1 is Always Visible. Once it is chosen, the old mode is no longer current, so the
    // warning colour has to go as well.
    EXPECT_EQ(graphics[0]->visibilityMode(), 1);
    EXPECT_EQ(graphics[1]->visibilityMode(), 1);
    EXPECT_EQ(b.title(), QStringLiteral("Always Visible"));
    EXPECT_NE(b.textColor(), DLLooksmith::invalidColor());
}

TEST_F(VariablePopUpsTest, VisibilityFollowsAConditionVariableAndComesBackToAlwaysVisible)
{
    // The key path names the variable of the attribute, while the test above used the attribute
    // itself. The button has to show the titles of the plain modes in both arrangements.
    auto& b = popUp<DLVariableVisibilityPopUpButton>(QStringLiteral("items.selection.visibilityMode__VAR"), {});
    EXPECT_EQ(b.title(), QStringLiteral("Always Visible"));
    pressVariablePopUp(b, QStringLiteral("Visible if Shown"));
    for (const auto& g : graphics)
        EXPECT_TRUE(g->hasVariableValueForAttribute(QStringLiteral("visibilityMode")));
    EXPECT_EQ(b.title(), QStringLiteral("Visible if Shown"));
    pressVariablePopUp(b, QStringLiteral("Always Visible"));
    for (const auto& g : graphics) {
        // Going back takes two changes: the binding is removed and the mode is set to 1. With the
        // binding left in place the rectangle would still follow the variable.
        EXPECT_FALSE(g->hasVariableValueForAttribute(QStringLiteral("visibilityMode")));
        EXPECT_EQ(g->visibilityMode(), 1);
    }
    EXPECT_EQ(b.title(), QStringLiteral("Always Visible"));
    // A mode changed elsewhere reaches the button.
    {
        // The mode is written to the rectangles directly and no variable is involved, yet the
        // button, whose key path ends in "__VAR", has to follow it.
        DLChangeBracket bracket(document);
        for (const auto& g : graphics)
            g->setVisibilityMode(3);
    }
    EXPECT_EQ(b.title(), QStringLiteral("Visible on non-Retina (deprecated)"));
}

// Through the inspector itself (section controller, then panel): re-choosing
// the current image or variable shows that item's popover editor beside the
// picker, and the model keeps its value.
TEST_F(VariablePopUpsTest, ReChoosingTheCurrentImageOrVariableShowsTheInspectorsEditor)
{
    auto panel = std::make_shared<DLInspectorViewController>();
    panel->setDocument(document);
    // The section gets a plain pointer to the panel. The panel lives in this test and the section
    // in the fixture, so the pointer is cleared at the end, before the panel is gone.
    section->setInspectorViewController(panel.get());
    DLInspectorItemEditors& editors = panel->itemEditors();
    const auto photo = library->addImageWithName(QStringLiteral("Photo"));
    setFill(photo);
    bindWidthTo(0, width);
    bindWidthTo(1, width);
    {
        DLChangeBracket bracket(document);
        for (const auto& g : graphics)
            g->useVariable(flag, QStringLiteral("visibilityMode"));
    }

    struct Case {
        const char* name;
        // Makes the picker when its case is run. The two variable pickers share one place in the
        // fixture, so if they were made together with the table, the second would destroy the
        // first.
        std::function<QWidget*()> makePicker;
        QString choice;
        // Points into the panel's own editors, so it is valid as long as the panel is.
        platform::ui::Popover* shownPopover;
        std::function<std::shared_ptr<DLLibraryItem>()> edited;
        std::shared_ptr<DLLibraryItem> item;
    };
    // Asks the editor itself what it is editing. The result is turned into the common item type,
    // so that images and variables fit the same table.
    const auto shownImage = [&] { return std::shared_ptr<DLLibraryItem>(editors.imageEditor.image()); };
    const auto shownVariable = [&] { return std::shared_ptr<DLLibraryItem>(editors.variableEditor.variable()); };
    const Case cases[] = {
        {"image fill",
         [&]() -> QWidget* {
             auto& b = fillButton();
             b.includeImages = true;
             return &b;
         },
         QStringLiteral("Photo"), &editors.imagePopover, shownImage, photo},
        {"number variable",
         [&]() -> QWidget* { return &popUp(QStringLiteral("items.selection.displayWidth__VAR"), {2}); },
         QStringLiteral("Width"), &editors.variablePopover, shownVariable, width},
        {"condition variable",
         [&]() -> QWidget* {
             return &popUp<DLVariableVisibilityPopUpButton>(QStringLiteral("items.selection.visibilityMode__VAR"), {});
         },
         QStringLiteral("Visible if Shown"), &editors.variablePopover, shownVariable, flag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases use the same popover. If it stayed open from the number variable, the
        // check for the condition variable would pass without anything having been opened.
        panel->closeAllPopovers();
        QWidget* picker = c.makePicker();
        // The real pickers ask the section, which asks the panel.
        if (auto* items = dynamic_cast<DLLibraryPopUpButton*>(picker))
            items->setItemEditor(section.get());
        // fillButton() and popUp() installed the recorder, which notes a request but shows
        // nothing. It is replaced here, after the picker has been made.
        if (auto* variables = dynamic_cast<DLVariablePopUpButton*>(picker))
            variables->setItemEditor(section.get());
        picker->show();
        // Counted after the picker was made and just before the press, so the comparison covers
        // what the press does.
        const int steps = document->undoManager().undoStepCount();
        driver->scriptChoices({c.choice});
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(picker, &down);
        ASSERT_FALSE(driver->popUps().empty());
        EXPECT_TRUE(driver->popUps().back().titles.contains(c.choice));
        EXPECT_TRUE(c.shownPopover->isShown());
        EXPECT_EQ(c.edited(), c.item);
        EXPECT_EQ(panel->lastViewUsedForEditingItem(), picker);
        EXPECT_EQ(document->undoManager().undoStepCount(), steps) << "re-choosing changes nothing";
    }
    EXPECT_EQ(fillOf(0), photo);
    EXPECT_EQ(widthVariableOf(1), width);
    // The popovers are closed while the section still knows the panel, and the connection between
    // the two is cut afterwards.
    panel->closeAllPopovers();
    section->setInspectorViewController(nullptr);
}

TEST_F(VariablePopUpsTest, MissingDocumentProviderIsABrokenPrecondition)
{
    DLVariablePopUpButton plain;
    EXPECT_THROW(plain.awakeFromNib(), platform::PreconditionFailure);
    DLVariableVisibilityPopUpButton visibility;
    EXPECT_THROW(visibility.awakeFromNib(), platform::PreconditionFailure);
}

} // namespace

// ---- the library item well ---------------------------------------------------------------------

namespace {

// Puts a well of 60 by 24 points on the fill of the two rectangles. The well shows the item, opens
// its editor on a click, clears the fill from its close box, and offers the picker menu when it is
// empty.
class LibraryItemWellTest : public LibraryPickersTest {
protected:
    void TearDown() override
    {
        // The well points to the section and to the editor, so it is destroyed before the base
        // class releases them.
        well.reset();
        LibraryPickersTest::TearDown();
    }
    DLLibraryItemWell& makeWell(bool onlySolidColor = false)
    {
        well = std::make_unique<DLLibraryItemWell>(Rect(0, 0, 60, 24));
        well->setOnlySolidColor(onlySolidColor);
        // As with the buttons, the provider, target, key path and editor are set first and
        // awakeFromNib() comes last.
        well->setDocumentProvider(section.get());
        well->setItemTarget(section.get());
        well->setItemKeyPath(QStringLiteral("items.selection.fill"));
        well->setItemEditor(&editor);
        well->awakeFromNib();
        return *well;
    }
    // Lies in the content of a filled well, which covers x from 20 to 56 and y from 4 to 20, and
    // clear of the close box to its left. It is also inside the wider content of an empty well, so
    // the tests use it for both.
    platform::Point inside() const { return platform::Point{40, 12}; }

    std::unique_ptr<DLLibraryItemWell> well;
};

TEST_F(LibraryItemWellTest, ItFollowsTheAttributeAndItsSelectedObjects)
{
    setFill(blue);
    auto& w = makeWell();
    // The path to the objects is derived from the path of the item: the part from "selection" on
    // is replaced, so "items.selection.fill" gives "items.selectedObjects". A path without that
    // part, like "fill" below, gives an empty one.
    EXPECT_EQ(w.selectedObjectsKeyPath(), QStringLiteral("items.selectedObjects"));
    EXPECT_EQ(w.item(), blue);
    EXPECT_EQ(w.objects().size(), 2u);
    // The right edge is the same with and without a close box: 20 + 36 and 4 + 52 are both 56. The
    // box takes 16 points from the left side alone.
    EXPECT_EQ(w.contentRect(), Rect(20, 4, 36, 16)) << "room for the close box";
    setFill(DLNullItem::nullItem());
    EXPECT_TRUE(w.item() && w.item()->isNull());
    EXPECT_EQ(w.contentRect(), Rect(4, 4, 52, 16)) << "an empty well has the full width";
    w.setItemKeyPath(QStringLiteral("fill"));
    EXPECT_TRUE(w.selectedObjectsKeyPath().isEmpty());
}

TEST_F(LibraryItemWellTest, AReleaseOutsideDoesNothing)
{
    setFill(blue);
    auto& w = makeWell();
    // The well is 60 points wide, so x = 80 is past its right edge.
    w.clickAtPoint(platform::Point{80, 12});
    EXPECT_TRUE(editor.opened.isEmpty());
    // A press that leaves the well and is released outside.
    const platform::Point down = w.convertPointToView(inside(), nullptr);
    // Mouse events carry window positions, so points of the well are converted before they go into
    // an event.
    const platform::Point out = w.convertPointToView(platform::Point{90, 12}, nullptr);
    {
        // mouseDown() follows the mouse itself until the button is released and takes the next
        // events from this script. The script must therefore exist before the call, and the block
        // ends it before the next one is set up.
        platform::ui::EventScript script({platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDragged, out),
                                          platform::ui::Event::mouse(platform::ui::EventType::LeftMouseUp, out)});
        auto event = platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDown, down);
        w.mouseDown(event);
    }
    EXPECT_TRUE(editor.opened.isEmpty());
    EXPECT_FALSE(w.isHighlighted());
    // Leaving and coming back: the click counts.
    {
        platform::ui::EventScript script({platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDragged, out),
                                          platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDragged, down),
                                          platform::ui::Event::mouse(platform::ui::EventType::LeftMouseUp, down)});
        auto event = platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDown, down);
        w.mouseDown(event);
    }
    // One entry in the list also proves that the two releases outside opened nothing.
    EXPECT_EQ(editor.opened, QStringList{QStringLiteral("color")});
    EXPECT_TRUE(w.isHighlighted()) << "while its editor is open";
}

TEST_F(LibraryItemWellTest, CloseBoxClearsAndAClickOnAnOpenEditorClosesIt)
{
    setFill(blue);
    auto& w = makeWell();
    w.clickAtPoint(inside());
    ASSERT_EQ(editor.lastView, &w);
    ASSERT_TRUE(w.isHighlighted());
    // Clicking again while its editor is open closes it.
    w.clickAtPoint(inside());
    // The second click was counted as a stop and not as another opening: the well found itself to
    // be the view of the open editor.
    EXPECT_EQ(editor.stops, 1);
    EXPECT_FALSE(w.isHighlighted());
    EXPECT_EQ(fillOf(0), blue);
    // The close box clears the attribute and closes an open editor.
    w.clickAtPoint(inside());
    // The point is left of x = 20, where the content begins, so it falls on the close box. The
    // click before it opened the editor again, which is why the number of stops goes from 1 to 2.
    w.clickAtPoint(platform::Point{6, 10});
    EXPECT_EQ(editor.stops, 2);
    // A cleared fill is the null item and not a null pointer, so isNull() can be called on it.
    EXPECT_TRUE(fillOf(0)->isNull());
    EXPECT_TRUE(fillOf(1)->isNull());
    EXPECT_TRUE(w.item()->isNull());
}

TEST_F(LibraryItemWellTest, ASystemColourBecomesAUserColourAndCommandCopiesADerivedOne)
{
    auto system = library->systemColorWithName(QStringLiteral("blueColor"));
    ASSERT_TRUE(system);
    setFill(system);
    auto& w = makeWell();
    const auto before = library->colors().size();
    w.clickAtPoint(inside());
    // A system colour is not edited itself. The click adds a user colour with the same look,
    // assigns it to the rectangles and opens the editor on that one.
    ASSERT_EQ(library->colors().size(), before + 1);
    const auto made = library->colors().back();
    EXPECT_TRUE(made->name().startsWith(QStringLiteral("Color")));
    EXPECT_FALSE(made->isSystem());
    EXPECT_EQ(made->nsColor(), system->nsColor());
    EXPECT_EQ(fillOf(0), made);
    EXPECT_EQ(editor.lastItem, made);

    // Gives the derived colour an operation and an amount of its own, so the test can see that the
    // copy carries them and not just the parent.
    tint->setOperation(DLColor::Shadow);
    tint->setOperationAmount(0.3);
    setFill(tint);
    // The well's editor still counts as open after the first click. Without this reset the next
    // click would close it and make no copy.
    editor.lastView = nullptr;
    w.clickAtPoint(inside(), platform::ModifierFlag::Command);
    const auto copy = std::dynamic_pointer_cast<DLColor>(fillOf(0));
    ASSERT_TRUE(copy);
    // Command asks for a copy: the rectangles get a new colour under the same parent, and later
    // edits go to the copy while other users of Sea Tint keep theirs.
    EXPECT_NE(copy, tint);
    EXPECT_EQ(copy->parentColor(), blue);
    EXPECT_EQ(copy->operation(), DLColor::Shadow);
    EXPECT_DOUBLE_EQ(copy->operationAmount(), 0.3);
    EXPECT_EQ(tint->parentColor(), blue) << "the original is unchanged";
    EXPECT_DOUBLE_EQ(tint->operationAmount(), 0.3);
    EXPECT_EQ(editor.lastItem, copy);
}

TEST_F(LibraryItemWellTest, AnEmptyWellOffersThePickerMenu)
{
    setFill(DLNullItem::nullItem());
    struct Case {
        bool onlySolidColor;
        bool gradients;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.onlySolidColor);
        auto& w = makeWell(c.onlySolidColor);
        // Returns the menu without opening it, so nothing has to be scripted for these checks.
        const auto menu = w.pickerMenu();
        ASSERT_TRUE(menu);
        const QStringList titles = pickerTitlesOf(*menu);
        EXPECT_TRUE(titles.contains(QStringLiteral("Color Palette")));
        EXPECT_TRUE(titles.contains(QStringLiteral("Brick")));
        EXPECT_TRUE(titles.contains(QStringLiteral("Add New Color...")));
        // The gradients may be in a submenu or listed directly; either counts as offered. A well
        // limited to solid colours must show neither.
        EXPECT_EQ(titles.contains(QStringLiteral("Gradients")) || titles.contains(QStringLiteral("Fade")), c.gradients);
        EXPECT_EQ(titles.contains(QStringLiteral("Add New Gradient...")), c.gradients);
        EXPECT_FALSE(titles.contains(QStringLiteral("Add New Shadow...")));
        EXPECT_EQ(titles.contains(QStringLiteral("Add New Image...")), c.gradients);
    }
    // Clicking pops it up; a choice sets the attribute.
    auto& w = makeWell();
    driver->scriptChoices({QStringLiteral("Brick")});
    w.clickAtPoint(inside());
    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_EQ(fillOf(0), red);
    EXPECT_EQ(fillOf(1), red);
    // The menu is held just while it is open. After the choice the well has none and is no longer
    // highlighted, since a choice from the menu opens no editor.
    EXPECT_FALSE(w.wellMenu());
    EXPECT_FALSE(w.isHighlighted());
}

TEST_F(LibraryItemWellTest, DisagreeingObjectsShowOneSlicePerItemInOrder)
{
    canvas->beginChanges();
    auto third = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    canvas->rootGroup()->addGraphic(third);
    canvas->endChanges();
    graphics.push_back(third);
    platform::ValueArray all;
    for (const auto& g : graphics)
        all.emplace_back(std::static_pointer_cast<platform::Object>(g));
    // The new rectangle must be in the controller's content as well as in its selection, because
    // the well takes its objects from there.
    items->setContent(Value(all));
    items->setSelectedObjects(all);
    // Pure red and pure blue share no component, so the red and blue values of one pixel tell
    // which slice it belongs to.
    auto a = library->addColorWithName(QStringLiteral("A"), Color::colorWithSRGBRed(1, 0, 0, 1));
    auto b = library->addColorWithName(QStringLiteral("B"), Color::colorWithSRGBRed(0, 0, 1, 1));
    {
        DLChangeBracket bracket(document);
        // The fills are A, B, A: three objects with two different items, the first of which comes
        // back at the end.
        graphics[0]->setFill(a);
        graphics[1]->setFill(b);
        graphics[2]->setFill(a);
    }
    auto& w = makeWell();
    // When the objects disagree there is no common item and the pointer is null. This differs from
    // an empty well, whose item is the null item.
    EXPECT_FALSE(w.item());
    const auto slices = w.sliceItems();
    // The repeated A gets no slice of its own, and the order is that of first appearance, so A
    // stands left of B.
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0], a);
    EXPECT_EQ(slices[1], b);
    const QImage picture = w.grab().toImage();
    // The picture may have more pixels than the well has points, so positions in points are
    // multiplied by this factor.
    const double scale = picture.width() / 60.0;
    const Rect content = w.contentRect();
    const int y = int(picture.height() / 2);
    // A quarter and three quarters of the width are the middles of the two halves, well away from
    // the border between the slices and from the frame.
    const QColor left = picture.pixelColor(int((content.minX() + content.width() * 0.25) * scale), y);
    const QColor right = picture.pixelColor(int((content.minX() + content.width() * 0.75) * scale), y);
    // The limits are loose on purpose of the test: they tell red from blue without asking for the
    // exact drawn values.
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);
}

} // namespace
