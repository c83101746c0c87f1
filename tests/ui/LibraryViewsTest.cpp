// The sidebar's views on their own: the library outline's batches, double
// click on an empty section, context-menu selection, selection strength and
// drop indicators drawn into bitmaps; the themed table's background and
// reload keeping row numbers; the stacked sections' divider limits, header
// clicks versus drags and the section layout.

#include "artwork/DLLooksmith.h"
#include "model/library/DLColor.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/ScrollView.h"
#include "ui/library/DLLibraryOutlineView.h"
#include "ui/library/DLLibrarySidebarSplitView.h"
#include "ui/library/DLTableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using platform::IndexSet;
using platform::ObjectPtr;
using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;

namespace {

// A tree of colours by parent (null: the roots) that the outline shows.
class TreeSource : public platform::ui::OutlineViewDataSource {
public:
    // The null key holds the roots. Lookups go by object address, so an item is known by its
    // pointer and not by its name, and the vectors' ObjectPtr entries hold a reference to the
    // items whose addresses serve as keys.
    std::map<const platform::Object*, std::vector<ObjectPtr>> children;
    qsizetype numberOfChildrenOfItem(platform::ui::OutlineView&, const ObjectPtr& item) override
    {
        // operator[] adds an empty list for an item it has not met, so a leaf answers 0 here and
        // false in isItemExpandable without a separate lookup.
        return qsizetype(children[item.get()].size());
    }
    ObjectPtr childOfItem(platform::ui::OutlineView&, qsizetype index, const ObjectPtr& item) override
    {
        return children[item.get()][std::size_t(index)];
    }
    bool isItemExpandable(platform::ui::OutlineView&, const ObjectPtr& item) override
    {
        return !children[item.get()].empty();
    }
    ObjectPtr add(const QString& name, const ObjectPtr& parent = nullptr)
    {
        // The same black serves throughout; the tests tell items apart by position in the tree and
        // the level they appear at.
        ObjectPtr item = DLColor::colorWithName(name, platform::Color::blackColor());
        children[parent.get()].push_back(item);
        return item;
    }
};

// Stands in for the controller behind the outline: it counts removals and cache syncs so that
// tests can compare them before and after a step, and hands out one fixed menu that can be
// compared by pointer.
class FakeOwner : public DLLibraryOutlineViewOwner {
public:
    void removeItemFromTableView(platform::ui::TableView&) override { ++removals; }
    std::shared_ptr<platform::Menu> contextualMenuForTableView(platform::ui::TableView&) override { return menu; }
    void syncCachedContentHierarchiesForOutlineView(DLLibraryOutlineView&) override { ++syncs; }
    std::shared_ptr<DLDocument> document() const override { return nullptr; }
    // One flag answers both this and isDropAcceptable, so a test switches a droppable drag on or
    // off in one place.
    bool isLibraryDragInProgress() const override { return dragging; }
    bool isDropAcceptable(const DLLibraryOutlineView&) const override { return dragging; }
    std::shared_ptr<platform::Menu> menu = std::make_shared<platform::Menu>(QStringLiteral("Library Menu"));
    int removals = 0;
    int syncs = 0;
    bool dragging = false;
};

// The view comes last because members are destroyed in reverse order: the source and owner it was
// given by address are still alive while it goes away. Tests fill the source first and then call
// awakeFromNib, after which the rows are loaded.
struct OutlineFixture {
    TreeSource source;
    FakeOwner owner;
    DLLibraryOutlineView view{Rect(0, 0, 200, 120)};
    OutlineFixture()
    {
        auto column = std::make_unique<platform::ui::TableColumn>(QStringLiteral("Name"));
        column->setDataCell(std::make_unique<DLIconTextFieldCell>());
        view.addTableColumn(std::move(column));
        view.setOutlineDataSource(&source);
        view.setLibraryViewController(&owner);
    }
    // Draws the selection and drop indicator into a bitmap of the view's
    // size (y down like the view) and answers it.
    platform::Bitmap drawHighlight()
    {
        // One pixel per point, so the coordinates that tests pass to colorAt are the view's own
        // coordinates.
        platform::Bitmap bitmap(int(view.bounds().width()), int(view.bounds().height()));
        auto context = platform::Context::bitmapContext(bitmap, 1, true);
        // The scope makes the bitmap's context current, which is how highlightSelectionInClipRect
        // finds where to draw: it takes no context argument. finish() has to come before the
        // bitmap is read.
        platform::Context::Scope scope(context.get());
        view.highlightSelectionInClipRect(view.bounds());
        context->finish();
        return bitmap;
    }
};

// Takes a point in the view's own coordinates and converts it to the window's (the null target),
// as mouse events carry window positions. The conversion uses where the view stands at the time of
// the call.
Event clickAt(platform::ui::View& view, Point p, int clickCount, EventType type = EventType::LeftMouseDown)
{
    return Event::mouse(type, view.convertPointToView(p, nullptr), 0, clickCount, view.window());
}

TEST(LibraryOutlineViewTest, BatchesRefuseNestingIgnoreReloadsAndSyncTheCacheWhenTheyEnd)
{
    OutlineFixture f;
    f.source.add(QStringLiteral("A"));
    f.view.awakeFromNib();
    EXPECT_EQ(f.view.rowHeight(), 24);
    EXPECT_EQ(f.view.indentationPerLevel(), 21);
    // Loading may sync more than once, so later checks compare with this count and not with a
    // fixed number.
    const int syncsAfterLoad = f.owner.syncs;
    EXPECT_GE(syncsAfterLoad, 1);

    f.view.beginUpdates();
    try {
        f.view.beginUpdates();
        // Reached only if the second beginUpdates returns. It records a failure without throwing,
        // so the catch below does not swallow it.
        ADD_FAILURE() << "a nested batch was opened";
    } catch (const platform::PreconditionFailure& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(QStringLiteral("can't call beginUpdates while updates are in progress")));
    }
    // B is in the source from here on, but the reload falls inside the open batch: the row count
    // stays 1 and no sync happens.
    f.source.add(QStringLiteral("B"));
    f.view.reloadData();
    EXPECT_EQ(f.view.numberOfRows(), 1);
    EXPECT_EQ(f.owner.syncs, syncsAfterLoad);
    // A single end closes the batch, which shows that the refused nested begin did not add a
    // level. Ending brings exactly one sync; B's row is checked after the explicit reload that
    // follows.
    f.view.endUpdates();
    EXPECT_FALSE(f.view.isBeingUpdated());
    EXPECT_EQ(f.owner.syncs, syncsAfterLoad + 1);
    f.view.reloadData();
    EXPECT_EQ(f.view.numberOfRows(), 2);

    // Reloads show every derived item (everything expanded).
    auto a = f.source.children[nullptr][0];
    // The rows become A, A1, B: the child takes row 1 at level 1 without any call to expand A. A's
    // outline cell has an empty frame, so there is nothing to click for collapsing it.
    f.source.add(QStringLiteral("A1"), a);
    f.view.reloadData();
    EXPECT_EQ(f.view.numberOfRows(), 3);
    EXPECT_EQ(f.view.levelForRow(1), 1);
    EXPECT_TRUE(f.view.frameOfOutlineCellAtRow(0).isEmpty());
}

TEST(LibraryOutlineViewTest, DoubleClickOnAnEmptySectionSendsTheDoubleActionOnceAndDeleteKeysRemove)
{
    OutlineFixture f;
    f.view.awakeFromNib();
    int doubles = 0;
    f.view.setDoubleAction([&](platform::ui::TableView&) { ++doubles; });
    // The source is empty, so this point hits no row and the double click lands on the bare
    // section. The press carries click count 2 by itself; no single click goes before it.
    Event press = clickAt(f.view, Point{50, 60}, 2);
    f.view.mouseDown(press);
    EXPECT_EQ(doubles, 1);

    // Two different characters have to lead to a removal. Each press counts once, which makes 2 in
    // total.
    for (const QString& key : {QString(QChar(127)), QString(QChar(0xF728))}) {
        Event down = Event::key(EventType::KeyDown, 0, key);
        f.view.keyDown(down);
    }
    EXPECT_EQ(f.owner.removals, 2);
}

TEST(LibraryOutlineViewTest, ARightClickSelectsOnlyItsRowAndEmptySpaceGivesNoMenu)
{
    OutlineFixture f;
    for (const char* name : {"A", "B", "C"})
        f.source.add(QString::fromLatin1(name));
    f.view.awakeFromNib();
    f.view.setAllowsMultipleSelection(true);
    // With 24-point rows, A covers y 0 to 24, B 24 to 48 and C 48 to 72. Selecting A and C leaves
    // B as an unselected row between them.
    f.view.selectRowIndexes(IndexSet{0, 2}, false);
    // y 110 is below C's end at 72, so there is no row under the pointer: no menu comes up and the
    // selection has to survive untouched.
    const Event outside = clickAt(f.view, Point{50, 110}, 1, EventType::RightMouseDown);
    EXPECT_EQ(f.view.menuForEvent(outside), nullptr);
    EXPECT_EQ(f.view.selectedRowIndexes(), (IndexSet{0, 2}));
    // y 30 falls in B. Asking for the menu is itself what changes the selection, from {0, 2} to
    // {1}; no mouseDown is sent.
    const Event onB = clickAt(f.view, Point{50, 30}, 1, EventType::RightMouseDown);
    EXPECT_EQ(f.view.menuForEvent(onB), f.owner.menu);
    EXPECT_EQ(f.view.selectedRowIndexes(), IndexSet{1});
}

TEST(LibraryOutlineViewTest, SelectionIsDrawnAtFullStrengthOnlyWhileActive)
{
    struct Case {
        bool active;
        int alpha;
    };
    // Inactive strength is 40 percent: 0.4 × 255 = 102. The tolerance of 2 below leaves room for
    // rounding in the bitmap.
    for (const Case c : {Case{true, 255}, Case{false, 102}}) {
        SCOPED_TRACE(c.active);
        OutlineFixture f;
        for (const char* name : {"A", "B", "C"})
            f.source.add(QString::fromLatin1(name));
        f.view.awakeFromNib();
        f.view.selectRowIndexes(IndexSet{1}, false);
        // Sets the active state directly, so the result does not depend on a real window having
        // the focus.
        f.view.setSelectionActiveOverride(c.active);
        const platform::Bitmap outlinePicture = f.drawHighlight();
        // Row 1 spans y 24 to 48, so 36 is its middle; 12 is the middle of the unselected row 0,
        // which must stay fully transparent.
        EXPECT_NEAR(outlinePicture.colorAt(100, 36).alphaComponent() * 255, c.alpha, 2);
        EXPECT_EQ(outlinePicture.colorAt(100, 12).alphaComponent(), 0);

        // The themed table draws its selection the same way.
        DLTableView table(Rect(0, 0, 200, 120));
        struct Rows : platform::ui::TableViewDataSource {
            qsizetype numberOfRowsInTableView(platform::ui::TableView&) override { return 3; }
        } rows;
        table.setDataSource(&rows);
        table.setRowHeight(20);
        table.reloadData();
        table.selectRowIndexes(IndexSet{1}, false);
        table.setSelectionActiveOverride(c.active);
        platform::Bitmap bitmap(200, 120);
        auto context = platform::Context::bitmapContext(bitmap, 1, true);
        {
            platform::Context::Scope scope(context.get());
            table.highlightSelectionInClipRect(table.bounds());
        }
        context->finish();
        // Asked of the table and not worked out from the row height, as the distance between rows
        // can be larger than the height that was set.
        const double rowMiddle = table.rectOfRow(1).midY();
        EXPECT_NEAR(bitmap.colorAt(100, int(rowMiddle)).alphaComponent() * 255, c.alpha, 2);
    }
}

TEST(LibraryOutlineViewTest, DropIndicatorsForRootItemsAndForDerivedColours)
{
    OutlineFixture f;
    auto p = f.source.add(QStringLiteral("P"));
    f.source.add(QStringLiteral("P1"), p);
    f.source.add(QStringLiteral("P2"), p);
    f.source.add(QStringLiteral("Q"));
    f.view.awakeFromNib();
    // Both this and the cleared exit flag are needed before an indicator is shown; the end of the
    // test takes each away in turn.
    f.owner.dragging = true;
    f.view.setDropExited(false);
    const platform::RGBA ink{0, 0.388, 0.882, 1};
    // Of the ink, just the blue is compared by value. Red has to be near zero and alpha above one
    // half, which accepts the softened edge pixels of a thin line.
    auto isInk = [&](const platform::Bitmap& b, int x, int y) {
        const platform::RGBA c = b.colorAt(x, y).srgbComponents();
        return c.alpha > 0.5 && std::abs(c.blue - ink.blue) < 0.1 && c.red < 0.1;
    };

    // Between two root items: a line along the top edge of the row the
    // items go before (Q's), across the whole row (the root is level −1).
    f.view.refreshAndSetDropItem(nullptr, 1);
    auto root = f.view.dropIndicator();
    ASSERT_TRUE(root.shown);
    EXPECT_EQ(root.lineStart, (Point{-14, 72}));
    EXPECT_EQ(root.lineEnd, (Point{200, 72}));
    EXPECT_TRUE(root.circle.isEmpty());
    platform::Bitmap picture = f.drawHighlight();
    EXPECT_TRUE(isInk(picture, 100, 72));
    // y 60 is inside P2's row, well above the line: the indicator is a line and not a filled row.
    EXPECT_FALSE(isInk(picture, 100, 60));

    // Between two derived colours: a small circle and a line, one level in.
    f.view.refreshAndSetDropItem(p, 1);
    auto derived = f.view.dropIndicator();
    ASSERT_TRUE(derived.shown);
    EXPECT_EQ(derived.circle, Rect(23, 45, 6, 6));
    EXPECT_EQ(derived.lineStart, (Point{29, 48}));
    picture = f.drawHighlight();
    EXPECT_TRUE(isInk(picture, 100, 48));
    EXPECT_TRUE(isInk(picture, 23, 48));  // the circle's left side
    // Left of the circle nothing is drawn, unlike the root line, which would cover x 10 as well.
    EXPECT_FALSE(isInk(picture, 10, 48));

    // "On" the parent: after its last descendant.
    f.view.refreshAndSetDropItem(p, -1);
    EXPECT_EQ(f.view.dropIndicator().lineStart.y, 72);

    // Nothing once the drag left the view, or for a drag that cannot drop.
    f.view.setDropExited(true);
    EXPECT_FALSE(f.view.dropIndicator().shown);
    // The exit flag is cleared again first, so that the last check depends on the owner's answer
    // alone.
    f.view.setDropExited(false);
    f.owner.dragging = false;
    EXPECT_FALSE(f.view.dropIndicator().shown);
}

TEST(LibraryTableViewTest, BackgroundFillsEverySlotAndReloadKeepsRowNumbers)
{
    struct Names : platform::ui::TableViewDataSource {
        QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        qsizetype numberOfRowsInTableView(platform::ui::TableView&) override { return names.size(); }
        platform::Value objectValueForTableColumn(platform::ui::TableView&, platform::ui::TableColumn*,
                                                  qsizetype row) override
        {
            return platform::Value(names[row]);
        }
    } names;
    platform::ui::ScrollView scroll(Rect(0, 0, 100, 200));
    auto* tablePointer = new DLTableView(Rect(0, 0, 100, 200));
    DLTableView& table = *tablePointer;
    scroll.setDocumentView(tablePointer);
    table.addTableColumn(std::make_unique<platform::ui::TableColumn>(QStringLiteral("Name")));
    table.setDataSource(&names);
    table.setAllowsMultipleSelection(true);
    table.setRowHeight(18);
    table.reloadData();
    EXPECT_EQ(table.emptyRowHeight(), 20);
    // Slots are 20 points high here although the row height is 18. The clip runs from y 30 to 75,
    // and 30 / 20 rounds down to 1, the first slot it touches.
    EXPECT_EQ(table.rangeOfEmptyRowsInClipRect(Rect(0, 30, 100, 45)), (platform::Range{1, 4}));

    platform::Bitmap bitmap(100, 200);
    auto context = platform::Context::bitmapContext(bitmap, 1, true);
    {
        platform::Context::Scope scope(context.get());
        // The clip covers just the top 10 points, yet the pixel read below is at y 190, far under
        // the three rows as well: the background has to reach the table's lower end whatever clip
        // is passed.
        table.drawBackgroundInClipRect(Rect(0, 0, 100, 10));
    }
    context->finish();
    const platform::RGBA box = DLLooksmith::inspectorBoxBottomColor().srgbComponents();
    const platform::RGBA low = bitmap.colorAt(50, 190).srgbComponents();
    EXPECT_NEAR(low.red, box.red, 0.02);
    EXPECT_NEAR(low.green, box.green, 0.02);
    EXPECT_NEAR(low.alpha, 1, 0.01);

    table.selectRowIndexes(IndexSet{1, 2}, false);
    // Every value changes and a row is added, so a selection matched by content would be lost.
    // Rows 1 and 2 still exist and stay selected by number.
    names.names = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")};
    table.reloadDataAndPreserveSelection();
    EXPECT_EQ(table.selectedRowIndexes(), (IndexSet{1, 2}));
    EXPECT_EQ(table.objectValueAt(0, 1).toString(), QStringLiteral("y"));
}

// Five stacked sections of 100 points in a 500-point sidebar.
struct StackFixture {
    DLLibrarySidebarSplitView split{Rect(0, 0, 200, 500)};
    // Entry k of sections and of headers belong together, counted from the top of the sidebar.
    std::vector<DLLibrarySectionLayoutView*> sections;
    std::vector<DLHeaderButton*> headers;
    int clicks = 0;
    StackFixture()
    {
        for (int k = 0; k < 5; ++k) {
            // A section's y runs upwards, so the header at 78 to 100 is its top band and the
            // scroll view fills 0 to 77 beneath it, with one point between them.
            auto* section = new DLLibrarySectionLayoutView(Rect(0, 100 * k, 200, 100));
            auto* scroll = new platform::ui::ScrollView(Rect(0, 0, 200, 77), section);
            section->setScrollView(scroll);
            auto* header = new DLHeaderButton(Rect(0, 78, 200, 22), section);
            // Header k moves the divider above its own section, which has index k − 1. The first
            // section has no divider above it, so its header gets 0 and is not draggable.
            header->setIndex(k > 0 ? k - 1 : 0);
            header->setIsDraggable(k > 0);
            header->setSplitView(&split);
            header->setAction([this](platform::ui::Control&) { ++clicks; });
            split.addSubview(section);
            sections.push_back(section);
            headers.push_back(header);
        }
        split.adjustSubviews();
    }
    std::vector<double> heights() const
    {
        std::vector<double> out;
        for (auto* s : sections)
            out.push_back(s->frame().height());
        return out;
    }
    // Presses header k at its middle, moves the pointer `dy` points down
    // the screen through `steps`, releases there.
    void dragHeader(int k, std::vector<double> steps)
    {
        DLHeaderButton& header = *headers[std::size_t(k)];
        const Point start{100, 11};
        std::vector<Event> events;
        // Each step is a distance from the press point, not from the step before: {-40, -400} ends
        // 400 points up. All events are converted to window positions before the press, because
        // the header itself moves during the drag and later conversions would shift with it.
        for (double dy : steps)
            events.push_back(clickAt(header, Point{100, 11 - dy}, 1, EventType::LeftMouseDragged));
        events.push_back(clickAt(header, Point{100, 11 - (steps.empty() ? 0 : steps.back())}, 1,
                                 EventType::LeftMouseUp));
        // The script has to be in place before mouseDown, which follows the drag to its release
        // within that one call; callers read the heights straight afterwards.
        EventScript script(events);
        Event down = clickAt(header, start, 1);
        header.mouseDown(down);
    }
};

TEST(LibrarySectionsTest, DividerLimitsKeepEverySectionAtLeastItsHeader)
{
    StackFixture f;
    EXPECT_EQ(f.heights(), (std::vector<double>{100, 100, 100, 100, 100}));
    EXPECT_EQ(f.split.dividerThickness(), 0);
    // Dragging the third header far up shrinks only the section above it.
    f.dragHeader(2, {-40, -400});
    // Section 1 gives up points until its 22-point header is left, and the 78 points go to section
    // 2. Section 0 is not squeezed in turn, though the pointer went much farther.
    EXPECT_EQ(f.heights(), (std::vector<double>{100, 22, 178, 100, 100}));
    // Dragging the last header far down stops at 23 points for the last section.
    f.dragHeader(4, {40, 400});
    // The last section keeps one point more than its header, so it yields 77 points and section 3
    // grows from 100 to 177.
    EXPECT_EQ(f.heights(), (std::vector<double>{100, 22, 178, 177, 23}));
    EXPECT_EQ(f.clicks, 0);

    // A resize: sections at header height keep it, the others share.
    f.split.setFrame(Rect(0, 0, 200, 600));
    const auto h = f.heights();
    EXPECT_EQ(h[1], 22);
    // The heights must add up to the new total, with no gap or overlap left by rounding the
    // shares.
    EXPECT_DOUBLE_EQ(h[0] + h[1] + h[2] + h[3] + h[4], 600);
    EXPECT_GT(h[0], 100);
}

// The sidebar shrinks and grows back whenever something below it changes
// height for a while: each section must come back to its height, however
// often, also from sizes that round.
TEST(LibrarySectionsTest, ShrinkingAndGrowingBackGivesEverySectionItsHeight)
{
    struct Case {
        const char* name;
        std::vector<double> dragBefore;  // header 2 moved by this, first
        double delta;
    };
    // The deltas are chosen not to divide evenly: −21 over five sections is 4.2 points each, and
    // over four, with one held at its header, 5.25. The drag by −33 makes sections 1 and 2 start
    // at 67 and 133.
    const std::vector<Case> cases = {
        {"a few points", {}, -2},
        {"fractions of a point per section", {}, -21},
        {"growing first", {}, 37},
        {"one section at its header", {-40, -400}, -21},
        {"uneven sections", {-33}, -123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StackFixture f;
        if (!c.dragBefore.empty())
            f.dragHeader(2, c.dragBefore);
        const auto before = f.heights();
        // Repeated because an error of one point per round trip could be missed once but would add
        // up over four.
        for (int round = 0; round < 4; ++round) {
            f.split.setFrame(Rect(0, 0, 200, 500 + c.delta));
            f.split.setFrame(Rect(0, 0, 200, 500));
        }
        EXPECT_EQ(f.heights(), before);
        for (double h : f.heights())
            EXPECT_EQ(h, std::floor(h)) << "sections keep whole heights";
    }
}

TEST(LibrarySectionsTest, APressMovingTwoPointsClicksAndThreeDrags)
{
    // secondHeight is that of section 1, directly above the dragged header 2, so it changes by
    // exactly the distance the divider moved.
    struct Case {
        std::vector<double> steps;
        int clicks;
        double secondHeight;
    };
    // What counts is the distance from the press point: {-2, 1} travels 3 points between its steps
    // but is never more than 2 away, so it clicks. In {5, 0} the first step moves the divider by
    // 5; the release back at the start makes it a click, and the height stays 105.
    const std::vector<Case> cases = {
        {{}, 1, 100},
        {{2}, 1, 100},
        {{-2, 1}, 1, 100},
        {{3}, 0, 103},
        {{-3}, 0, 97},
        {{5, 0}, 1, 105},  // wandered and came back: a click (the divider stays moved)
    };
    for (const Case& c : cases) {
        StackFixture f;
        f.dragHeader(2, c.steps);
        EXPECT_EQ(f.clicks, c.clicks) << c.steps.size();
        EXPECT_EQ(f.heights()[1], c.secondHeight) << c.steps.size();
    }
}

TEST(LibrarySectionsTest, ASectionHoldsItsScrollViewBelowTheHeaderBand)
{
    DLLibrarySectionLayoutView section(Rect(0, 0, 150, 60));
    // The scroll view starts with an empty frame, so the size checked below can come only from the
    // section's layout: 100 − 23 = 77, the 22-point header band and one point.
    auto* scroll = new platform::ui::ScrollView(Rect(), &section);
    section.setScrollView(scroll);
    section.setFrame(Rect(0, 0, 150, 100));
    EXPECT_EQ(scroll->frame(), Rect(0, 0, 150, 77));
    // Unflipped, y 0 is the bottom edge; that is what puts a scroll view at 0 to 77 below the
    // header band.
    EXPECT_FALSE(section.isFlipped());

    // A list in it follows the section's width, its last column at the right end.
    auto* outline = new DLLibraryOutlineView(Rect(0, 0, 150, 77));
    for (const char* id : {"Name", "connection"}) {
        auto column = std::make_unique<platform::ui::TableColumn>(QString::fromLatin1(id));
        column->setWidth(24);
        outline->addTableColumn(std::move(column));
    }
    scroll->setDocumentView(outline);
    // Only the section is resized; the new width has to pass through the scroll view to the
    // outline. The last column keeps its 24 points and starts at 276, leaving the extra width to
    // the first.
    section.setFrame(Rect(0, 0, 300, 100));
    EXPECT_EQ(outline->frame().width(), 300);
    EXPECT_EQ(outline->rectOfColumn(1).minX(), 300 - 24);
    // Narrower than the 150 points the outline was created with, so it has to shrink as well as
    // grow: the last column now starts at 96.
    section.setFrame(Rect(0, 0, 120, 100));
    EXPECT_EQ(outline->frame().width(), 120);
    EXPECT_EQ(outline->rectOfColumn(1).minX(), 120 - 24);
}

} // namespace
