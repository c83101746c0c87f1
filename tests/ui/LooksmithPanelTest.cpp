// The style-class panel: its tiles section by section, tile identity across
// reloads, removal, the add menus, the hovering drag preview, focusing a
// canvas and the reactions to document changes.

#include "app/AppTestSupport.h"
#include "model/library/DLLibraryDragTypes.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/DLLooksmithController.h"
#include "ui/library/DLLibraryItemMenus.h"

#include <gtest/gtest.h>

using platform::Value;

namespace {

// Drives a style-class panel on a fresh document and judges it by the titles of the catalog's
// tiles, the usage of library items and canvases, and the panel's temporary items. The fixture
// wires document, catalog and panel together, and swaps in a scripted menu driver so that a click
// on an add tile runs its menu without a user. Clicks and drags are synthesised events handed
// straight to the tile's view or to the catalog. Most tests change a usage value in the model and
// then read the tiles back, which exercises the panel's reaction to document changes.
class LooksmithPanelTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        catalog = std::make_unique<DLCatalogView>(platform::Rect(0, 0, 800, 600));
        panel = std::make_unique<DLLooksmithController>();
        // The document and the catalog are set before awakeFromNib and loadView, so both are in
        // place when the panel builds its view.
        panel->setDocument(document);
        panel->setColorCatalog(catalog.get());
        panel->awakeFromNib();
        panel->loadView();
        // The driver installed until now is kept, because TearDown has to put it back for tests
        // that run later.
        previousDriver = platform::ui::installMenuPopUpDriver(driver);
    }
    void TearDown() override
    {
        // The panel goes before the catalog, since it was given a bare pointer to the catalog that
        // must not outlive it.
        platform::ui::installMenuPopUpDriver(previousDriver);
        panel.reset();
        catalog.reset();
        DocumentTest::TearDown();
    }
    // The titles of the tiles shown, in order.
    QStringList titles() const
    {
        QStringList list;
        for (const auto& item : catalog->items())
            list << item->title();
        return list;
    }
    // Returns the first tile with the title, section headings included, or null when there is
    // none; tests use the null to show that an item is not listed.
    DLCatalogItemPtr tileTitled(const QString& title) const
    {
        for (const auto& item : catalog->items())
            if (item->title() == title)
                return item;
        return nullptr;
    }
    // A press and release on the tile (the release ends a draggable
    // tile's press loop).
    void click(const DLCatalogItemPtr& tile, int clicks = 1)
    {
        // A failed ASSERT returns from this helper alone, so the calling test still runs on after
        // it.
        ASSERT_TRUE(tile && tile->view());
        DLCatalogItemView* view = tile->view();
        const platform::Point where = view->convertPointToView(platform::Point(5, 5), nullptr);
        // The release is queued before the press is sent, because mouseDown may run its own
        // tracking loop and would otherwise find no event to end it.
        platform::ui::EventScript script(
            {platform::ui::Event::mouse(platform::ui::EventType::LeftMouseUp, where, 0, clicks, catalog.get())});
        platform::ui::Event down =
            platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDown, where, 0, clicks, catalog.get());
        view->mouseDown(down);
        // An event still in the script means that mouseDown returned without tracking, so the
        // release is delivered by hand.
        if (!script.isEmpty()) {
            platform::ui::Event up = script.events().front();
            view->mouseUp(up);
        }
    }
    // A drag from the library sidebar carrying the identifiers under each type.
    bool dragEntered(const QStringList& types, const QStringList& identifiers)
    {
        // The pasteboard is a member rather than a local because dragDropped reads the same
        // contents later; a drop therefore needs a dragEntered before it.
        dragPasteboard = platform::Pasteboard();
        dragPasteboard.declareTypes(types);
        for (const QString& type : types)
            dragPasteboard.setData(DLLibraryDragTypes::dataWithIdentifiers(identifiers), type);
        platform::ui::DraggingInfo info(dragPasteboard, nullptr, platform::ui::DragOperationFlag::Every,
                                        catalog.get(), QPointF(), 1);
        return catalog->draggingEntered(info) != platform::ui::DragOperationFlag::None;
    }
    void dragExited() { catalog->draggingExited(nullptr); }
    void dragDropped()
    {
        platform::ui::DraggingInfo info(dragPasteboard, nullptr, platform::ui::DragOperationFlag::Every,
                                        catalog.get(), QPointF(), 1);
        EXPECT_TRUE(catalog->performDragOperation(info));
    }
    // The new colour starts outside the panel; a test makes it a member by raising its usage.
    std::shared_ptr<DLColor> localColor(const QString& name)
    {
        return document->library()->addColorWithName(name, platform::Color::redColor());
    }

    std::shared_ptr<DLDocument> document;
    std::unique_ptr<DLCatalogView> catalog;
    std::unique_ptr<DLLooksmithController> panel;
    std::shared_ptr<platform::ui::ScriptedMenuPopUpDriver> driver =
        std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
    std::shared_ptr<platform::ui::MenuPopUpDriver> previousDriver;
    platform::Pasteboard dragPasteboard;
};

TEST_F(LooksmithPanelTest, EmptyDocumentShowsTitlesAndAddTiles)
{
    auto canvas = document->allCanvases().front();
    // With usage 0 the canvas is no drawing method, so it has no tile of its own but keeps the
    // "Add Drawing" tile present.
    canvas->setUsage(0);
    EXPECT_EQ(titles(), (QStringList{"Looksmith Colors", "Add Color", "Looksmith Gradients", "Add Gradient",
                                     "Looksmith Shadows", "Add Shadow", "Looksmith Images", "Add Image",
                                     "Looksmith Drawing Methods", "Add Drawing"}));
    auto addColor = std::dynamic_pointer_cast<DLAddCatalogItem>(tileTitled(QStringLiteral("Add Color")));
    ASSERT_TRUE(addColor);
    EXPECT_TRUE(addColor->isCircular());
    EXPECT_EQ(addColor->itemClass(), &DLColor::staticClassInfo());
    EXPECT_FALSE(std::dynamic_pointer_cast<DLAddCatalogItem>(tileTitled(QStringLiteral("Add Gradient")))->isCircular());
    EXPECT_EQ(tileTitled(QStringLiteral("Looksmith Colors"))->contentSize(), platform::Size(1000, 50));

    // Once every canvas is a drawing method the drawing add tile goes.
    canvas->setUsage(1);
    // The four sections before the drawing methods hold a heading and an add tile each, so 4 x 2 =
    // 8 titles are skipped.
    EXPECT_EQ(titles().mid(8), (QStringList{"Looksmith Drawing Methods", canvas->name()}));
    auto tile = tileTitled(canvas->name());
    ASSERT_TRUE(std::dynamic_pointer_cast<DLCanvasCatalogItem>(tile));
    EXPECT_EQ(tile->contentSize(), canvas->size());
}

TEST_F(LooksmithPanelTest, MembersAreListedAndTilesKeepTheirIdentity)
{
    auto red = localColor(QStringLiteral("Red"));
    auto blue = localColor(QStringLiteral("Blue"));
    blue->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(titles().mid(0, 3), (QStringList{"Looksmith Colors", "Blue", "Add Color"}));
    auto tile = tileTitled(QStringLiteral("Blue"));
    ASSERT_TRUE(std::dynamic_pointer_cast<DLLibraryCatalogItem>(tile));
    EXPECT_EQ(tile->object(), blue);
    click(tile);
    EXPECT_TRUE(tile->isSelected());
    red->setUsage(DLLibraryItem::UsageStyleClass);
    // Red became a member after Blue yet stands before it, matching the order in which the two
    // were added to the library.
    EXPECT_EQ(titles().mid(0, 4), (QStringList{"Looksmith Colors", "Red", "Blue", "Add Color"}));
    // This compares pointers: a reload that built a new tile with the same title would fail here,
    // and would lose the selection checked next.
    EXPECT_EQ(tileTitled(QStringLiteral("Blue")), tile); // the same tile, still selected
    EXPECT_TRUE(tile->isSelected());
    // Renaming retitles and redraws the tile.
    const int redraws = tile->displayRequestCount();
    blue->setName(QStringLiteral("Navy"));
    EXPECT_EQ(tile->title(), QStringLiteral("Navy"));
    EXPECT_GT(tile->displayRequestCount(), redraws);
    // A member that leaves and comes back keeps its tile while it is in the library.
    blue->setUsage(DLLibraryItem::UsageLocal);
    EXPECT_EQ(tileTitled(QStringLiteral("Navy")), nullptr);
    blue->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(tileTitled(QStringLiteral("Navy")), tile);
}

TEST_F(LooksmithPanelTest, RemovingAColourLocalisesItsDependants)
{
    auto a = localColor(QStringLiteral("A"));
    auto b = localColor(QStringLiteral("B"));
    auto gradient = document->library()->addGradientWithName(QStringLiteral("Fade"), a, b);
    gradient->setUsage(DLLibraryItem::UsageStyleClass);
    // Only the gradient's usage was set; its colours A and B were raised along with it.
    EXPECT_EQ(a->usage(), DLLibraryItem::UsageStyleClass); // a member uses only members
    catalog->reloadData();
    click(tileTitled(QStringLiteral("A")));
    // Removing A also takes out the gradient that uses it, since a member may not depend on a
    // non-member. B stays, although it became a member only through the gradient.
    catalog->removeSelectedItems();
    EXPECT_EQ(a->usage(), DLLibraryItem::UsageLocal);
    EXPECT_EQ(gradient->usage(), DLLibraryItem::UsageLocal);
    EXPECT_EQ(tileTitled(QStringLiteral("Fade")), nullptr);
    EXPECT_NE(tileTitled(QStringLiteral("B")), nullptr);
}

TEST_F(LooksmithPanelTest, AddNewShadowMakesAMemberAndAsksForItsEditor)
{
    NRVObserver observer;
    platform::ObjectPtr edited;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLEditLibraryItemNotification"), document,
                                       [&](const NRVNotification& n) {
                                           edited = n.userInfo.value(QStringLiteral("item")).toObject();
                                       });
    // The existing shadow takes the name "Shadow", which forces the new one to "Shadow 2", and as
    // a non-member it also gives the menu an entry.
    document->library()->addShadowWithName(QStringLiteral("Shadow"), document->library()->blackColor(), 1, 1, 1, 1);
    // The choice is scripted before the click because the menu pops up and is answered while the
    // click is being handled.
    driver->scriptChoices({QStringLiteral("Add New Shadow...")});
    click(tileTitled(QStringLiteral("Add Shadow")));
    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_EQ(driver->popUps()[0].titles.last(), QStringLiteral("Add New Shadow..."));
    EXPECT_TRUE(driver->popUps()[0].titles.contains(QStringLiteral("Shadow")));
    const auto& shadows = document->library()->shadows();
    ASSERT_EQ(shadows.size(), 2u);
    auto shadow = shadows.back();
    EXPECT_EQ(shadow->name(), QStringLiteral("Shadow 2"));
    EXPECT_EQ(shadow->color(), document->library()->blackColor());
    // The offsets 3 and -3 and the blur 5 are the new shadow's defaults; the existing shadow has 1
    // for each, so a copy of it would show.
    EXPECT_EQ(shadow->xOffset(), 3);
    EXPECT_EQ(shadow->yOffset(), -3);
    EXPECT_EQ(shadow->blurRadius(), 5);
    EXPECT_EQ(shadow->opacity(), 1);
    EXPECT_EQ(shadow->usage(), DLLibraryItem::UsageStyleClass);
    // The notification carries the very object that was added, so the editor opens on the
    // library's own shadow.
    EXPECT_EQ(edited, shadow);
    auto tile = tileTitled(QStringLiteral("Shadow 2"));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isSelected());
}

TEST_F(LooksmithPanelTest, MenusOfferOnlyNonMembers)
{
    auto a = localColor(QStringLiteral("A"));
    auto b = localColor(QStringLiteral("B"));
    b->setUsage(DLLibraryItem::UsageStyleClass);
    // B is passed in although it is a member already, to show that the menu itself filters the
    // list it is given.
    auto menu = panel->addMenuForLibraryItems({a, b}, DLColor::staticClassInfo());
    EXPECT_EQ(menu->title(), QStringLiteral("Library Item Add Menu"));
    QStringList names;
    for (const auto& item : menu->items())
        names << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    EXPECT_EQ(names, (QStringList{"A", "-", "Add New Color..."}));
    // An entry shows the item's thumbnail.
    EXPECT_EQ(menu->items().front()->iconName(), DLLibraryItemMenus::thumbnailImageNameForLibraryItem(*a));
    // An empty list gets no separator.
    EXPECT_EQ(panel->addMenuForLibraryItems({b}, DLColor::staticClassInfo())->items().size(), 1u);

    // A canvas chosen from the canvas menu becomes a drawing method.
    auto second = DLCanvas::canvasWithDesk(document->desks().front());
    document->desks().front()->addCanvas(second);
    second->setUsage(0);
    driver->scriptChoices({second->name()});
    click(tileTitled(QStringLiteral("Add Drawing")));
    EXPECT_EQ(second->usage(), 1u);
    auto tile = tileTitled(second->name());
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isSelected());
}

// Records the size each menu takes as it pops up, beside where it shows.
class SizingMenuPopUpDriver : public platform::ui::ScriptedMenuPopUpDriver {
public:
    std::vector<QSize> sizes;
    platform::MenuItem* run(platform::ui::ModelMenu& menu, QAction* at, const QPoint& globalPoint) override
    {
        // The size is taken before the base class runs the menu, so each entry in sizes pairs with
        // the pop-up recorded at the same index.
        sizes.push_back(menu.sizeHint());
        return ScriptedMenuPopUpDriver::run(menu, at, globalPoint);
    }
};

TEST_F(LooksmithPanelTest, AddMenusHangCentredBelowTheirTile)
{
    // Without a canvas of usage 0 there would be no "Add Drawing" tile for the loop to click.
    document->allCanvases().front()->setUsage(0);
    localColor(QStringLiteral("A"));
    auto sizing = std::make_shared<SizingMenuPopUpDriver>();
    // This replaces the fixture's own driver, which is put back at the end so that TearDown's
    // restore still works as usual.
    const auto scripted = platform::ui::installMenuPopUpDriver(sizing);
    for (const char* title : {"Add Color", "Add Gradient", "Add Shadow", "Add Image", "Add Drawing"}) {
        SCOPED_TRACE(title);
        auto tile = tileTitled(QString::fromLatin1(title));
        ASSERT_TRUE(tile && tile->view());
        click(tile);
        ASSERT_FALSE(sizing->sizes.empty());
        ASSERT_EQ(sizing->popUps().size(), sizing->sizes.size());
        const QSize size = sizing->sizes.back();
        const platform::Rect frame = tile->view()->frame();
        const QPoint centre = catalog->mapToGlobal(QPoint(int(frame.midX()), int(frame.midY())));
        // Left by half the menu's width, down by half its height: the menu
        // is centred across the tile and starts below the tile's centre,
        // not with its first entry on it.
        EXPECT_EQ(sizing->popUps().back().globalPoint, centre + QPoint(-size.width() / 2, size.height() / 2));
        EXPECT_GT(sizing->popUps().back().globalPoint.y(), centre.y());
    }
    EXPECT_EQ(sizing->popUps().size(), 5u);
    platform::ui::installMenuPopUpDriver(scripted);
}

TEST_F(LooksmithPanelTest, HoveringGradientShowsItsColoursUntilLeftOrDropped)
{
    auto a = localColor(QStringLiteral("A"));
    auto b = localColor(QStringLiteral("B"));
    auto gradient = document->library()->addGradientWithName(QStringLiteral("Fade"), a, b);
    const QStringList types{QStringLiteral("Norvane Drawlume Gradients Local Drag Pasteboard Type")};
    // The second identifier matches nothing in the library; the drag must still be accepted for
    // the gradient's sake.
    const QStringList ids{gradient->identifier(), QStringLiteral("noSuchItem")};

    // Leaving comes first because it returns the three items to local use, which the second pass
    // needs to start from; the drop then makes them members for the checks after the loop.
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "left");
        ASSERT_TRUE(dragEntered(types, ids));
        for (const auto& item : {std::shared_ptr<DLLibraryItem>(a), std::shared_ptr<DLLibraryItem>(b),
                                 std::shared_ptr<DLLibraryItem>(gradient)}) {
            EXPECT_EQ(item->usage(), DLLibraryItem::UsageStyleClass);
            auto tile = tileTitled(item->name());
            ASSERT_TRUE(tile);
            EXPECT_TRUE(tile->isTemporary());
        }
        // Three are the gradient and its two colours; the unknown identifier adds none.
        EXPECT_EQ(panel->temporaryItems().size(), 3);
        if (drop)
            dragDropped();
        else
            dragExited();
        EXPECT_TRUE(panel->temporaryItems().isEmpty());
        const qint64 expected = drop ? DLLibraryItem::UsageStyleClass : DLLibraryItem::UsageLocal;
        EXPECT_EQ(a->usage(), expected);
        EXPECT_EQ(b->usage(), expected);
        EXPECT_EQ(gradient->usage(), expected);
        if (drop)
            EXPECT_FALSE(tileTitled(QStringLiteral("Fade"))->isTemporary());
    }
    // Every dragged item is a member now: the drag is refused.
    EXPECT_FALSE(dragEntered(types, ids));
    EXPECT_FALSE(panel->canAddSomeOfItems({}, *catalog));
    // A type the panel does not take is refused as well.
    gradient->setUsage(DLLibraryItem::UsageLocal);
    EXPECT_FALSE(dragEntered({QStringLiteral("public.text")}, ids));
}

TEST_F(LooksmithPanelTest, ParametersStayMembersWhenTheDragLeaves)
{
    auto a = localColor(QStringLiteral("A"));
    a->setUsage(DLLibraryItem::UsageParameter);
    const QStringList types{QStringLiteral("Norvane Drawlume Colors Local Drag Pasteboard Type")};
    ASSERT_TRUE(dragEntered(types, {a->identifier()}));
    // Unlike a local colour, a parameter is not held as temporary while it hovers, so the drag's
    // exit does not take it back to its former usage.
    EXPECT_FALSE(tileTitled(QStringLiteral("A"))->isTemporary());
    dragExited();
    EXPECT_EQ(a->usage(), DLLibraryItem::UsageStyleClass);
}

TEST_F(LooksmithPanelTest, ControlDeskCanvasesAreNeverListed)
{
    document->addNewDeskForControl(1);
    for (const auto& desk : document->desks())
        if (desk->control() != 0)
            for (const auto& canvas : desk->canvases())
                canvas->setUsage(1);
    for (const auto& canvas : panel->drawingCanvases())
        EXPECT_EQ(canvas->desk()->control(), 0);
    // Tiles for other kinds of object fail the cast and are skipped.
    for (const auto& item : catalog->items())
        if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(item->object()))
            EXPECT_EQ(canvas->desk()->control(), 0);
}

TEST_F(LooksmithPanelTest, DoubleClickFocusesACanvas)
{
    auto first = document->allCanvases().front();
    auto second = DLCanvas::canvasWithDesk(document->desks().front());
    document->desks().front()->addCanvas(second);
    second->setUsage(1);
    // Showing the canvas is switched off first, so that finding it on afterwards proves the double
    // click did it.
    document->setShowCanvas(false);
    auto tile = tileTitled(second->name());
    ASSERT_TRUE(tile);
    // A double click arrives as two presses, the first with a click count of 1 and the second with
    // 2.
    click(tile);
    click(tile, 2);
    EXPECT_TRUE(document->showCanvas());
    EXPECT_EQ(document->selectedDesk(), second->desk());
    EXPECT_EQ(second->desk()->selectedCanvases().size(), 1);
    EXPECT_TRUE(second->desk()->selectedCanvases().contains(second.get()));
    EXPECT_FALSE(second->desk()->selectedCanvases().contains(first.get()));
}

} // namespace
