// The catalog grid: the flow layout, replacing the tile list by identity,
// temporary tiles, Delete, drags in from the sidebar and tiles dragged out;
// the tiles' sizes, pictures, presses and hover tracking.

#include "app/AppTestSupport.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryDragTypes.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"
#include "support/PixelTestSupport.h"
#include "ui/CatalogTestSupport.h"
#include "ui/sidebar/DLCatalogItemView.h"
#include "ui/sidebar/DLCatalogView.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

// ---- the flow layout -------------------------------------------------------------

struct CatalogLayoutCase {
    // One run of the layout function: `sizes` goes in with the grid's `width`, and `frames` holds
    // the expected rectangle for each size, in the same order. `height` is the expected height of
    // the whole grid.
    const char* name;
    double width;
    std::vector<Size> sizes;
    std::vector<Rect> frames;
    double height;
};

// Traces the row rules with exact numbers. A row starts at x 30, tiles stand 10 apart, and a tile
// joins the row only if its right edge stays below the width minus 40. The next row starts 10
// below the tallest tile, and the grid ends 10 below the last row but is at least 100 high. In the
// title case the row tops are 30 and 30 + 50 + 10 = 90, and the height is 90 + 140 + 10 = 240.
TEST(CatalogFlowLayoutTest, PlacesTilesInRows)
{
    // With width 800 the joining limit is 760. A title 740 wide ends at 30 + 740 = 770, so it can
    // share a row with nothing, whether it comes first or last.
    const Size tile(100, 140);
    const std::vector<CatalogLayoutCase> cases = {
        {"no tiles", 800, {}, {}, 100},
        {"one small tile still 100 high", 800, {Size(30, 20)}, {Rect(30, 30, 30, 20)}, 100},
        {"a title stands alone, the next tile starts at x 30",
         800,
         {Size(740, 50), tile, tile},
         {Rect(30, 30, 740, 50), Rect(30, 90, 100, 140), Rect(140, 90, 100, 140)},
         240},
        {"a tile wider than the grid fills its own row",
         300,
         {tile, Size(500, 140), tile},
         {Rect(30, 30, 100, 140), Rect(30, 180, 500, 140), Rect(30, 330, 100, 140)},
         480},
        // The third right edge: 30 + 3 × 100 + 2 × 10 = 350 = W − 40.
        {"a right edge exactly at W - 40 does not join",
         390,
         {tile, tile, tile},
         {Rect(30, 30, 100, 140), Rect(140, 30, 100, 140), Rect(30, 180, 100, 140)},
         330},
        {"a right edge just inside W - 40 joins",
         390.5,
         {tile, tile, tile},
         {Rect(30, 30, 100, 140), Rect(140, 30, 100, 140), Rect(250, 30, 100, 140)},
         180},
        // (140 − 45) / 2 = 47.5 rounds away from zero to 48; the next row
        // starts 10 below the tallest tile.
        {"mixed heights are centred with rounded tops",
         800,
         {tile, Size(100, 45), Size(100, 100), Size(740, 50)},
         {Rect(30, 30, 100, 140), Rect(140, 78, 100, 45), Rect(250, 50, 100, 100), Rect(30, 180, 740, 50)},
         240},
        {"a negative title width still opens a row",
         0,
         {Size(-60, 50), tile},
         {Rect(30, 30, -60, 50), Rect(30, 90, 100, 140)},
         240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DLCatalogLayout layout = DLCatalogFlowLayout(c.sizes, c.width);
        // The frames are compared exactly, without a tolerance, so a change in rounding or in the
        // strict comparison at the right edge shows up here.
        EXPECT_EQ(layout.frames, c.frames);
        EXPECT_EQ(layout.height, c.height);
    }
}

// Not-a-number and infinite values spread through sums and make comparisons false, so one bad size
// could spoil all the later positions. Each size must still get a frame, but where the damaged
// tiles land is left open.
TEST(CatalogFlowLayoutTest, DamagedSizesGiveAFiniteHeight)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DLCatalogLayout layout = DLCatalogFlowLayout({Size(nan, nan), Size(inf, inf), Size(10, 10)}, nan);
    ASSERT_EQ(layout.frames.size(), 3u);
    // Both checks are needed: infinity would pass the comparison with 100 and fail only here.
    EXPECT_TRUE(std::isfinite(layout.height));
    EXPECT_GE(layout.height, 100);
}

// ---- the grid with a data source ----------------------------------------------

class CatalogGridTest : public DocumentTest {
protected:
    // The base fixture is set up first, then the two service scopes, and the grid last, so that
    // the recording cursor, drag and effect objects are in place before any grid code runs. The
    // grid gets only the address of `source`, and it has its source before `awakeFromNib` is
    // called.
    void SetUp() override
    {
        DocumentTest::SetUp();
        services = std::make_unique<platform::ServicesScope>(
            platform::Services{nullptr, cursors, nullptr, nullptr, nullptr, nullptr});
        uiServices = std::make_unique<platform::ui::UiServicesScope>(
            platform::ui::UiServices(nullptr, nullptr, drags, effect));
        catalog = std::make_unique<DLCatalogView>(Rect(0, 0, 800, 600));
        catalog->resize(800, 600);
        catalog->setDataSource(&source);
        catalog->awakeFromNib();
    }
    // Undoes `SetUp` in reverse: the grid goes while the services and its data source still exist.
    // A test may already have destroyed the grid itself, and resetting an empty pointer does
    // nothing.
    void TearDown() override
    {
        catalog.reset();
        uiServices.reset();
        services.reset();
        DocumentTest::TearDown();
    }
    // Makes a tile that belongs to no grid yet. With the defaults it is a library tile of 100 x
    // 140, the size most position checks here build on: the first tile stands at x 30 and the
    // second at 30 + 100 + 10 = 140.
    template <class T = DLLibraryCatalogItem>
    std::shared_ptr<T> tile(const QString& title, Size content = Size(100, 100),
                            const platform::ObjectPtr& object = nullptr)
    {
        return DLCatalogItem::catalogItemWithObject<T>(object, title, content);
    }
    // Changes what the source will answer and then reloads, since the grid asks its source for the
    // list rather than being handed it. The order of the list is the display order. `source.tiles`
    // keeps a reference to each tile until the next call or a removal.
    void show(std::vector<DLCatalogItemPtr> tiles)
    {
        source.tiles = std::move(tiles);
        catalog->reloadData();
    }
    // Turns a point inside the tile into window coordinates, using the tile's present frame. Call
    // it again after a reload or resize, because an earlier result still points at the old place.
    Point windowPoint(const DLCatalogItemPtr& item, Point inTile = Point(5, 5)) const
    {
        return item->view()->convertPointToView(inTile, nullptr);
    }
    Event mouse(EventType type, Point where, int clicks = 1)
    {
        return Event::mouse(type, where, 0, clicks, catalog.get());
    }
    // A press on the tile's view; `then` are the events its press loop reads.
    void press(const DLCatalogItemPtr& item, std::vector<Event> then, int clicks = 1)
    {
        // The script has to exist before `mouseDown`, because the press loop runs inside that call
        // and takes its next events from the script. The check at the end catches a loop that
        // stopped early and left events unread.
        platform::ui::EventScript script(std::move(then));
        Event down = mouse(EventType::LeftMouseDown, windowPoint(item), clicks);
        item->view()->mouseDown(down);
        EXPECT_TRUE(script.isEmpty());
    }
    void key(QChar character)
    {
        Event event = Event::key(EventType::KeyDown, 0, QString(character), 0, catalog.get());
        catalog->keyDown(event);
    }
    // Plays only the entry of a drag at (40, 40), with every operation allowed by the source, and
    // returns the grid's answer. Updating, leaving and dropping are separate calls that a test
    // makes itself.
    platform::ui::DragOperation dragIn(platform::Pasteboard& pasteboard)
    {
        platform::ui::DraggingInfo info(pasteboard, nullptr, platform::ui::DragOperationFlag::Every, catalog.get(),
                                        QPointF(40, 40), 1);
        return catalog->draggingEntered(info);
    }

    // The recording objects are shared with the service scopes, so a test can read from them what
    // the grid did.
    std::shared_ptr<platform::RecordingCursorSink> cursors = std::make_shared<platform::RecordingCursorSink>();
    std::shared_ptr<platform::ui::ScriptedDragDriver> drags = std::make_shared<platform::ui::ScriptedDragDriver>();
    std::shared_ptr<platform::ui::RecordingDisappearingItemEffect> effect =
        std::make_shared<platform::ui::RecordingDisappearingItemEffect>();
    std::unique_ptr<platform::ServicesScope> services;
    std::unique_ptr<platform::ui::UiServicesScope> uiServices;
    // Declared before `catalog`, so that it would also be destroyed after it: the grid keeps using
    // this object through its address.
    CatalogRecorder source;
    std::unique_ptr<DLCatalogView> catalog;
};

// With no tiles the width stays at 800 and the height falls from the 600 of the set-up to the
// minimum of 100. The pixel in the middle shows that the grid paints its own background.
TEST_F(CatalogGridTest, EmptyGridIsWhiteAndAHundredHigh)
{
    show({});
    EXPECT_EQ(catalog->frame().size, Size(800, 100));
    const QImage image = catalog->renderedImage(1);
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(400, 50), QColor(255, 255, 255), 1));
}

// Follows one list through a reload and a resize. The title's content width of 1000 is ignored, as
// its tile takes the grid's width minus 60: 740 at 800 and 140 at 200.
TEST_F(CatalogGridTest, TilesBecomeSubviewsAtTheirPlacesAndReflowOnResize)
{
    auto title = tile<DLTitleCatalogItem>(QStringLiteral("Colors"), Size(1000, 50));
    auto a = tile(QStringLiteral("A"));
    auto b = tile(QStringLiteral("B"));
    show({title, a, b});
    EXPECT_EQ(title->view()->frame(), Rect(30, 30, 740, 50));
    EXPECT_EQ(a->view()->frame(), Rect(30, 90, 100, 140));
    EXPECT_EQ(b->view()->frame(), Rect(140, 90, 100, 140));
    EXPECT_EQ(a->view()->superview(), catalog.get());
    EXPECT_EQ(catalog->frame().size.height, 240);

    // Narrower: the title follows the width and B wraps under A.
    catalog->setFrameSize(Size(200, 240));
    EXPECT_EQ(title->view()->frame(), Rect(30, 30, 140, 50));
    EXPECT_EQ(b->view()->frame(), Rect(30, 240, 100, 140));
    EXPECT_EQ(catalog->frame().size, Size(200, 390));
}

TEST_F(CatalogGridTest, KeptTilesGlideOnScreenAndJumpOffScreen)
{
    // With the manual executor the animation advances only when the test runs the pending work, so
    // the state before the first step can be checked. The scope is local and ends before
    // `TearDown` releases the fixture's own.
    auto executor = std::make_shared<platform::ManualExecutor>();
    platform::ServicesScope timing(platform::Services{nullptr, nullptr, nullptr, executor, nullptr, nullptr});
    auto a = tile(QStringLiteral("A"));
    auto b = tile(QStringLiteral("B"));
    show({a, b});
    catalog->show();
    // Swapping two tiles that are already in a visible grid leaves `frame` at the old place and
    // puts the new one in `targetFrame`. Code that needs the final layout during a glide must read
    // the latter.
    show({b, a});
    EXPECT_EQ(a->view()->frame().origin, Point(30, 30)); // still where it was
    EXPECT_EQ(a->view()->targetFrame().origin, Point(140, 30));
    // Runs steps until A arrives. The bound of 100 makes a glide that never ends fail at the next
    // check instead of hanging the test.
    for (int i = 0; i < 100 && a->view()->frame() != a->view()->targetFrame(); ++i)
        executor->runPending();
    EXPECT_EQ(a->view()->frame(), Rect(140, 30, 100, 140));
    EXPECT_EQ(b->view()->frame(), Rect(30, 30, 100, 140));

    // Once the grid is hidden the same kind of swap takes effect at once, with no pending work to
    // run. The other tests depend on this: they never show the grid and read frames straight after
    // a reload.
    catalog->hide();
    show({a, b});
    EXPECT_EQ(a->view()->frame().origin, Point(30, 30));
}

// Identity means the tile object, not the model object behind it. `first` and `second` stand for
// the same colour, yet the second counts as a new tile, while `kept` keeps its selection through a
// change of position.
TEST_F(CatalogGridTest, ReloadKeepsTilesByIdentity)
{
    auto document = newDocument();
    platform::ObjectPtr color =
        document->library()->addColorWithName(QStringLiteral("Red"), platform::Color::redColor());
    auto kept = tile(QStringLiteral("Kept"));
    auto first = tile(QStringLiteral("Red"), Size(100, 100), color);
    show({kept, first});
    kept->setIsSelected(true);
    first->setIsSelected(true);
    // A plain pointer is enough here because `first` stays alive in this test and keeps its view,
    // even after the tile has left the grid.
    DLCatalogItemView* firstView = first->view();

    // A new tile object for the same model object starts deselected; the
    // old tile's view leaves the grid.
    auto second = tile(QStringLiteral("Red"), Size(100, 100), color);
    // Selected before it joins the grid, so the later check proves that joining clears the flag
    // and not merely that it was never set.
    second->setIsSelected(true);
    show({second, kept});
    EXPECT_TRUE(kept->isSelected());
    EXPECT_FALSE(second->isSelected());
    EXPECT_EQ(second->catalog(), catalog.get());
    EXPECT_EQ(firstView->superview(), nullptr);
    EXPECT_EQ(kept->view()->superview(), catalog.get());
    EXPECT_EQ(kept->view()->frame().origin, Point(140, 30));

    // Holes and repeats in the list are left out.
    show({kept, nullptr, kept});
    ASSERT_EQ(catalog->items().size(), 1u);
    EXPECT_TRUE(kept->isSelected());
}

// A Qt widget deletes its child widgets when it is destroyed, so the grid has to detach the tiles'
// views first. The tile, still held by the test and the source, must keep a usable view and lose
// its link to the grid.
TEST_F(CatalogGridTest, TilesOutliveTheGrid)
{
    auto a = tile(QStringLiteral("A"));
    show({a});
    catalog.reset();
    ASSERT_NE(a->view(), nullptr);
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(a->catalog(), nullptr);
}

// The grid asks its source about a Delete key even with nothing selected, so a source must accept
// an empty list. The recorder stores one entry per request, which lets the test tell an empty
// request from none.
TEST_F(CatalogGridTest, DeleteKeysAskToRemoveTheSelectionEvenWhenEmpty)
{
    auto a = tile(QStringLiteral("A"));
    auto b = tile(QStringLiteral("B"));
    auto c = tile(QStringLiteral("C"));
    show({a, b, c});
    key(QChar(platform::ui::KeyCharacter::Delete));
    ASSERT_EQ(source.removed.size(), 1u);
    EXPECT_TRUE(source.removed[0].empty());

    // Selected in the order C, A on purpose: the request must follow the places in the grid and
    // not the order of selection.
    c->setIsSelected(true);
    a->setIsSelected(true);
    key(QChar(platform::ui::KeyCharacter::ForwardDelete));
    ASSERT_EQ(source.removed.size(), 2u);
    EXPECT_EQ(source.removed[1], (std::vector<DLCatalogItemPtr>{a, c})); // display order

    // Another key removes nothing; a key on a tile's view reaches the grid.
    key(QChar('x'));
    EXPECT_EQ(source.removed.size(), 2u);
    Event event = Event::key(EventType::KeyDown, 0, QString(QChar(platform::ui::KeyCharacter::Delete)), 0,
                             catalog.get());
    // B is the only tile left, since the recorder took A and C out of its list and reloaded. Its
    // view has no use for the key and passes it on, which gives the third request.
    b->view()->keyDown(event);
    EXPECT_EQ(source.removed.size(), 3u);
}

// Follows an accepted drag from entry to drop. On entry the grid has the source add trial tiles,
// which reload into the grid at half opacity. The drop commits them, and the same tile object then
// turns opaque.
TEST_F(CatalogGridTest, DraggedLibraryItemsShowHalfTransparentUntilDropped)
{
    auto a = tile(QStringLiteral("A"));
    show({a});
    source.acceptable = {QStringLiteral("gradient-1")};
    EXPECT_EQ(platform::ui::registeredDraggedTypes(catalog.get()), source.types);

    // The first offered type whose identifiers the source takes wins.
    platform::Pasteboard pasteboard;
    // Both types are offered, but only the second carries an identifier listed in `acceptable`.
    // The grid must therefore go on to the next type after a refusal, and pass just that type's
    // identifiers to the source.
    pasteboard.declareTypes(source.types);
    pasteboard.setData(DLLibraryDragTypes::dataWithIdentifiers({QStringLiteral("red")}), source.types[0]);
    pasteboard.setData(DLLibraryDragTypes::dataWithIdentifiers({QStringLiteral("gradient-1")}), source.types[1]);
    EXPECT_EQ(dragIn(pasteboard), platform::ui::DragOperationFlag::Copy);
    ASSERT_EQ(source.added.size(), 1u);
    EXPECT_EQ(source.added[0], QStringList{QStringLiteral("gradient-1")});
    // The recorder appends trial tiles to its list, so the new one is the last. Holding it here
    // lets the test check that the drop changes this tile and does not replace it.
    auto temporary = catalog->items().back();
    EXPECT_EQ(temporary->view()->alphaValue(), 0.5);
    EXPECT_EQ(a->view()->alphaValue(), 1.0);

    // A second dragging info for the same pasteboard, because the one made in `dragIn` ends with
    // that call.
    platform::ui::DraggingInfo info(pasteboard, nullptr, platform::ui::DragOperationFlag::Every, catalog.get(),
                                    QPointF(), 1);
    EXPECT_EQ(catalog->draggingUpdated(info), platform::ui::DragOperationFlag::Copy);
    EXPECT_TRUE(catalog->performDragOperation(info));
    EXPECT_EQ(source.commits, 1);
    EXPECT_EQ(temporary->view()->alphaValue(), 1.0);
}

// Each offer fails for one reason of its own, and none may add a tile or reach a commit. All the
// offers share one grid, so something left behind by one would show up in the checks of the next.
TEST_F(CatalogGridTest, RefusedDragsChangeNothingAndLeavingTakesTrialItemsOut)
{
    show({});
    // Accepting "red" isolates the causes: the JSON object and the unrequested type both carry
    // that name, so they can be refused only for their shape and their type.
    source.acceptable = {QStringLiteral("red")};
    struct Offer {
        const char* name;
        QString type;
        QByteArray data;
    };
    const std::vector<Offer> offers = {
        {"not a JSON array", source.types[0], QByteArray("\x04\x0bstreamtyped")},
        {"an object instead of an array", source.types[0], QByteArray(R"({"red":1})")},
        {"only items already present", source.types[0], DLLibraryDragTypes::dataWithIdentifiers({"blue"})},
        {"a type not asked for", QStringLiteral("string"), DLLibraryDragTypes::dataWithIdentifiers({"red"})},
    };
    for (const auto& offer : offers) {
        SCOPED_TRACE(offer.name);
        platform::Pasteboard pasteboard;
        pasteboard.declareTypes({offer.type});
        pasteboard.setData(offer.data, offer.type);
        EXPECT_EQ(dragIn(pasteboard), platform::ui::DragOperationFlag::None);
        EXPECT_TRUE(source.added.empty());
        // Remembered anew for each offer, as the recorder's count keeps rising. The grid asks for
        // the removal on every exit, so a source must cope when there is nothing to remove.
        const int removals = source.temporaryRemovals;
        catalog->draggingExited(nullptr); // also after a refused entry
        EXPECT_EQ(source.temporaryRemovals, removals + 1);
        platform::ui::DraggingInfo info(pasteboard, nullptr, platform::ui::DragOperationFlag::Every, catalog.get(),
                                        QPointF(), 1);
        // A drop is tried only for the type the grid did not ask for. It must be refused there
        // too, and not rely on the refusal at entry.
        if (offer.type != source.types[0])
            EXPECT_FALSE(catalog->performDragOperation(info));
    }
    EXPECT_EQ(source.commits, 0);
    EXPECT_TRUE(catalog->items().empty());
}

// A press followed directly by a release is a click, although the same press could have begun a
// drag. B loses its selection because the recorder's `selectItem` clears the other tiles first.
TEST_F(CatalogGridTest, ClickOnADraggableTileSelectsItAndStartsNoDrag)
{
    auto a = tile(QStringLiteral("A"));
    auto b = tile(QStringLiteral("B"));
    show({a, b});
    b->setIsSelected(true);
    press(a, {mouse(EventType::LeftMouseUp, windowPoint(a))});
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(drags->sessions().empty());
}

// Plays the same drag twice, inside first, because the release outside removes the tile and ends
// its use. The press goes down at (5, 5) in the tile and the pointer moves to (30, 30), far enough
// to start a drag session.
TEST_F(CatalogGridTest, TileDraggedOutIsRemovedAndInsideStays)
{
    auto document = newDocument();
    auto red = document->library()->addColorWithName(QStringLiteral("Red"), platform::Color::redColor());
    auto a = tile(QStringLiteral("Red"), Size(100, 100), red);
    auto b = tile(QStringLiteral("B"));
    show({a, b});
    QWidget elsewhere;
    // Placed far from the 800 x 600 grid, so that a drop on this widget is clearly outside.
    elsewhere.setGeometry(2000, 2000, 50, 50);

    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "released inside" : "released outside");
        press(a, {mouse(EventType::LeftMouseDragged, windowPoint(a, Point(30, 30)))});
        platform::ui::DraggingSession* session = drags->lastSession();
        ASSERT_TRUE(session);
        // Plain text that another program's text field can take: the identifier.
        EXPECT_EQ(session->draggingPasteboard().types(), QStringList{platform::PasteboardType::string});
        EXPECT_EQ(session->draggingPasteboard().stringForType(), red->identifier());
        EXPECT_FALSE(session->draggingImage().image.isNull());
        EXPECT_TRUE(a->isSelected()); // the picture was taken unselected, the tile stays selected
        EXPECT_EQ(cursors->currentCursor(), platform::Cursor::standard(platform::Cursor::Shape::ClosedHand));
        if (inside) {
            // The point (300, 100) is empty grid: B ends at x 240 and the grid is 180 high. A
            // release anywhere inside therefore leaves the list alone, not just one over a tile.
            session->drop(catalog.get(), QPointF(300, 100));
            EXPECT_TRUE(source.removed.empty());
            EXPECT_TRUE(effect->shown().empty());
            EXPECT_EQ(catalog->items().size(), 2u);
        } else {
            // The cursor changes while the pointer is outside, before anything is removed. Only
            // the drop asks the source, whose reload then takes the tile's view out of the grid.
            session->moveTo(&elsewhere, QPointF(10, 10));
            EXPECT_EQ(cursors->currentCursor(),
                      platform::Cursor::standard(platform::Cursor::Shape::DisappearingItem));
            session->drop(&elsewhere, QPointF(10, 10));
            ASSERT_EQ(source.removed.size(), 1u);
            EXPECT_EQ(source.removed[0], std::vector<DLCatalogItemPtr>{a});
            EXPECT_EQ(effect->shown().size(), 1u);
            EXPECT_EQ(catalog->items(), std::vector<DLCatalogItemPtr>{b});
            EXPECT_EQ(a->view()->superview(), nullptr);
        }
        // Both endings must put the arrow back, or the closed hand or disappearing cursor would
        // stay after the drag.
        EXPECT_EQ(cursors->currentCursor(), platform::Cursor::standard(platform::Cursor::Shape::Arrow));
    }
}

// Covers the end of a drag whose tile is destroyed by the removal it causes. The grid and the
// session must not touch the tile after the source has let go of it.
TEST_F(CatalogGridTest, TileDroppedByItsSourceDuringTheDragGoesSafely)
{
    auto a = tile(QStringLiteral("A"));
    show({a});
    QWidget elsewhere;
    elsewhere.setGeometry(2000, 2000, 50, 50);
    press(a, {mouse(EventType::LeftMouseDragged, windowPoint(a, Point(30, 30)))});
    platform::ui::DraggingSession* session = drags->lastSession();
    ASSERT_TRUE(session);
    // The data source holds the only other reference: removing lets the tile go.
    std::weak_ptr<DLCatalogItem> weak = a;
    a.reset();
    // Otherwise the recorder's `removed` list would hold the tile and it would not expire. That
    // list stays empty now, so the request is checked through the `removals` counter.
    source.keepsRemovedTiles = false;
    session->drop(&elsewhere, QPointF(10, 10));
    EXPECT_EQ(source.removals, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(catalog->items().empty());
}

// ---- tiles ---------------------------------------------------------------------------

TEST_F(CatalogGridTest, TileSizes)
{
    struct SizeCase {
        const char* name;
        DLCatalogItemPtr item;
        Size size;
    };
    const std::vector<SizeCase> cases = {
        {"small content", tile<DLCatalogItem>(QString(), Size(10, 5)), Size(30, 45)},
        {"large content", tile<DLCatalogItem>(QString(), Size(500, 500)), Size(200, 200)},
        {"library item", tile(QString()), Size(100, 140)},
        {"add tile", DLAddCatalogItem::addCatalogItemWithObject(nullptr, QString(), Size(100, 100), true),
         Size(100, 140)},
        {"wide canvas", tile<DLCanvasCatalogItem>(QString(), Size(400, 100)), Size(200, 120)},
        {"small canvas", tile<DLCanvasCatalogItem>(QString(), Size(50, 50)), Size(200, 70)},
        {"tall canvas", tile<DLCanvasCatalogItem>(QString(), Size(50, 900)), Size(200, 200)},
        {"title outside a grid", tile<DLTitleCatalogItem>(QString(), Size(1000, 50)), Size(-60, 50)},
        {"damaged content", tile<DLCatalogItem>(QString(), Size(std::nan(""), -1e300)), Size(30, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item->size(), c.size);
    }
}

// A canvas is shrunk to fit but not enlarged, and centred in the tile above a caption 20 high. For
// 400 x 100 in a 200 x 120 tile the scale is 200 / 400 = 0.5, the picture is 200 x 50, and its top
// is (100 - 50) / 2 = 25. An empty canvas must give scale 1 and not divide by zero.
TEST(CatalogPictureTest, CanvasPicturesFitAboveTheCaption)
{
    struct PictureCase {
        Size canvas;
        Size tile;
        Rect picture;
        double scale;
    };
    const std::vector<PictureCase> cases = {
        {Size(400, 100), Size(200, 120), Rect(0, 25, 200, 50), 0.5},
        {Size(50, 50), Size(200, 70), Rect(75, 0, 50, 50), 1},
        {Size(0, 0), Size(200, 20), Rect(100, 0, 0, 0), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.width << " x " << c.canvas.height);
        // Starts at a value that is not a valid scale, so the check fails if the function leaves
        // it unset.
        double scale = -1;
        EXPECT_EQ(DLCanvasCatalogItem::canvasPictureRect(c.canvas, c.tile, &scale), c.picture);
        EXPECT_EQ(scale, c.scale);
    }
}

// The longer side is limited to 82 in a square of 100, and small images keep their size. For 164 x
// 41 the scale is 0.5, giving 82 x 20.5, and the top (100 - 20.5) / 2 = 39.75 is rounded to 40.
// Only the origin is rounded. For 0.2 x 500 the width would shrink to about 0.03, so it is held at
// 1 to stay visible.
TEST(CatalogPictureTest, ImagePicturesFitIntoTheirSquare)
{
    struct ImageCase {
        Size image;
        Rect picture;
    };
    const std::vector<ImageCase> cases = {
        {Size(164, 41), Rect(9, 40, 82, 20.5)},
        {Size(40, 30), Rect(30, 35, 40, 30)},
        {Size(41, 164), Rect(40, 9, 20.5, 82)},
        {Size(0.2, 500), Rect(50, 9, 1, 82)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width << " x " << c.image.height);
        EXPECT_EQ(DLLibraryCatalogItem::imagePictureRect(c.image), c.picture);
    }
}

// The platform reports a triple click as three presses with rising click counts. The focus has to
// depend on a count of exactly two, since a test for two or more would focus a second time on the
// third press.
TEST_F(CatalogGridTest, DoubleClickFocusesOnceAndTripleClickNotAgain)
{
    auto canvasTile = tile<DLCanvasCatalogItem>(QStringLiteral("Canvas"), Size(50, 50));
    show({canvasTile});
    for (int clicks = 1; clicks <= 3; ++clicks)
        press(canvasTile, {mouse(EventType::LeftMouseUp, windowPoint(canvasTile), clicks)}, clicks);
    EXPECT_TRUE(canvasTile->isSelected());
    EXPECT_EQ(source.focused, std::vector<DLCatalogItemPtr>{canvasTile});
}

TEST_F(CatalogGridTest, AddTileShowsPressedDuringTheAddAndIsNeverSelected)
{
    auto add = DLAddCatalogItem::addCatalogItemWithObject(&DLColor::staticClassInfo(), QStringLiteral("Add Color"),
                                                          Size(100, 100), true);
    show({add});
    // The empty script shows that an add tile reads no events while it is pressed, unlike the
    // tiles that can be dragged. Its release arrives as a separate `mouseUp`.
    press(add, {});
    Event up = mouse(EventType::LeftMouseUp, windowPoint(add));
    add->view()->mouseUp(up);
    // The recorder reads the pressed state from inside the add call, so the tile may drop that
    // state only after the source returns. The single entry also proves that one click adds once.
    EXPECT_EQ(source.addTilePressedDuringAdd, std::vector<bool>{true});
    EXPECT_FALSE(add->isPressed());
    EXPECT_FALSE(add->isSelected());
    EXPECT_TRUE(drags->sessions().empty());
}

// Hover tracking is limited to tiles that ask for it. A tile's hover state must also follow a
// reload, because tiles can move under a resting pointer without any mouse event.
TEST_F(CatalogGridTest, OnlyTilesThatWantMovesTrackThePointer)
{
    auto add = DLAddCatalogItem::addCatalogItemWithObject(nullptr, QStringLiteral("Add"), Size(100, 100), false);
    auto a = tile(QStringLiteral("A"));
    show({add, a});
    EXPECT_TRUE(add->view()->hasTrackingArea());
    EXPECT_FALSE(a->view()->hasTrackingArea());
    EXPECT_EQ(add->hoverCursor(), platform::Cursor::standard(platform::Cursor::Shape::PointingHand));
    EXPECT_FALSE(a->hoverCursor().has_value());

    // The pointer rests over the library tile's place: only the add tile,
    // moved there, learns of it.
    const QPoint global = catalog->mapToGlobal(QPoint(180, 100));
    platform::ui::setPointerGlobalPosition(Point(global.x(), global.y()));
    Event moved = mouse(EventType::MouseMoved, windowPoint(a));
    a->view()->mouseEntered(moved);
    EXPECT_FALSE(a->isHovered());
    show({a, add});
    EXPECT_TRUE(add->isHovered());
    show({add, a});
    EXPECT_FALSE(add->isHovered());
    // The position was set through a free function and not through the fixture's scopes, so it is
    // put back here to keep it from reaching later tests.
    platform::ui::resetPointerGlobalPosition();
}

TEST_F(CatalogGridTest, SelectionRingShowsOnlyWhenSelected)
{
    auto document = newDocument();
    auto red = document->library()->addColorWithName(QStringLiteral("Red"), platform::Color::redColor());
    auto a = tile(QStringLiteral("Red"), Size(100, 100), red);
    show({a});
    // The ring's top at (50, 1); the colour disc's middle at (50, 50).
    const QColor highlight = QColor::fromRgbF(0.26f, 0.52f, 0.92f);
    // One comparison serves both rounds: the ring's colour must be there when selected and must be
    // absent when not. The disc's middle is checked each time, so a selection that painted over
    // the picture would fail.
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        a->setIsSelected(selected);
        const QImage image = a->view()->renderedImage(1);
        EXPECT_EQ(testsupport::pixelNear(image.pixel(50, 1), highlight, 40), selected);
        EXPECT_TRUE(testsupport::pixelNear(image.pixel(50, 50), QColor(255, 0, 0), 8));
    }
}

} // namespace
