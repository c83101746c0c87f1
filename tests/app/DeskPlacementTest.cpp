// Placing new canvases on a desk, arranging canvases, the desk's two context
// menus, and moving graphics from one canvas to another.

#include "CanvasTestSupport.h"

#include "model/document/DLCanvasMenuItems.h"
#include "platform/Bitmap.h"
#include "platform/Menu.h"
#include "platform/UndoManager.h"
#include "artwork/DLLooksmith.h"

#include <QRandomGenerator>

#include <cmath>
#include <map>
#include <optional>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// Gives tests two kinds of desk: the document's selected one, and separate desks built by
// deskWith() with known canvas bounds. Placement depends on every canvas of a desk, so the
// separate ones keep the document's initial canvas out of the arithmetic.
class DeskPlacementTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        desk = document->selectedDesk();
    }
    // Closes the automatic undo group, so that what follows can be undone without also undoing the
    // setup.
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    // A desk of the document holding canvases with exactly these bounds.
    std::shared_ptr<DLDesk> deskWith(const std::vector<Rect>& bounds)
    {
        // The desk belongs to the document's undo context but is not added to the document here;
        // the caller's pointer keeps it alive.
        auto other = DLDesk::deskWithDocument(document);
        for (const Rect& r : bounds) {
            auto canvas = DLCanvas::canvasWithDesk(other);
            canvas->setBounds(r);
            other->addCanvas(canvas);
        }
        return other;
    }
    // A canvas of the selected desk whose bounds are stored as given (not
    // normalised, as an archive stores them).
    std::shared_ptr<DLCanvas> decodedCanvas(const Rect& bounds, const QString& name)
    {
        // Decoding bypasses the bounds setter, which would normalise the values. That is how a
        // fractional width such as 120.6 reaches a canvas.
        auto canvas = decodeAs<DLCanvas>({[&](platform::KeyedArchiver& c) {
            c.encodeRect(bounds, QStringLiteral("bounds"));
            c.encodeString(name, QStringLiteral("name"));
        }});
        canvas->setDesk(desk);
        desk->addCanvas(canvas);
        return canvas;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
};

// Desk coordinates grow upwards and the results are lower-left corners of the new canvas. Where
// several positions are equally near, the case lists them all and either one passes.
TEST_F(DeskPlacementTest, NewCanvasesGoBesideTheDeskOrNearestTheirPoint)
{
    struct Case {
        const char* name;
        std::vector<Rect> canvases;
        Size size;
        // An absent point selects the overload that places the canvas beside the desk; a point,
        // even at the origin, selects the search for the nearest free place.
        std::optional<Point> near;
        std::vector<Point> expected;  // any one of them
    };
    // First case: x is the right edge 300 plus a gap of 7, y is the top edge 200 less the height
    // 50, giving (307, 150). With no canvases the same sums start at zero: (7, −50). An odd size
    // shows the rounding: 300 − 25.5 = 274.5 becomes 275, and 10 − 25.5 = −15.5 becomes −15, so
    // halves go up.
    const std::vector<Case> cases = {
        {"right of the desk, tops aligned", {Rect(0, 0, 300, 200)}, {100, 50}, {}, {{307, 150}}},
        {"zero bounds", {}, {100, 50}, {}, {{7, -50}}},
        // p lies inside the keep-out rect (-32, -41, 164, 182): the outline
        // points left and right of p are 82 away, those above and below 91.
        {"near a point inside a keep-out rect", {Rect(0, 0, 100, 100)}, {50, 50}, Point{50, 50}, {{-57, 25}, {107, 25}}},
        {"free point", {Rect(0, 0, 100, 100)}, {51, 51}, Point{300, 300}, {{275, 275}}},
        {"empty desk", {}, {51, 51}, Point{10, 10}, {{-15, -15}}},
        // Between two canvases 20 apart nothing fits: the nearest free point
        // lies on the outer outline.
        {"between two canvases", {Rect(0, 0, 100, 100), Rect(120, 0, 100, 100)}, {20, 20}, Point{110, 50},
         {{100, 116}, {100, -36}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto placing = deskWith(test.canvases);
        const Point p = test.near ? placing->bestPositionForNewCanvasOfSize(test.size, *test.near)
                                  : placing->bestPositionForNewCanvasOfSize(test.size);
        // For the canvases 20 apart, a 20 × 20 size gives margins 17 and 26. The two keep-out
        // rects overlap from x 103 to 117, and from (110, 50) the outline is 76 away above and
        // below. Centres (110, 126) and (110, −26) give the two corners listed.
        const bool expected = std::find(test.expected.begin(), test.expected.end(), p) != test.expected.end();
        EXPECT_TRUE(expected) << p.x << ", " << p.y;
    }
}

// The nearest free point, by brute force over a grid of quarter points.
TEST_F(DeskPlacementTest, NearPointPlacementMatchesABruteForceSearch)
{
    // A fixed seed makes every run test the same forty layouts, so a failing round can be
    // reproduced from its number.
    QRandomGenerator random(20260);
    // Canvas edges, margins and the wanted point are whole numbers here, so the nearest free
    // point, a projection onto an outline or a crossing of two, also falls on this grid.
    constexpr double step = 0.25;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<Rect> canvases;
        const int count = 1 + int(random.bounded(4));
        for (int i = 0; i < count; ++i)
            canvases.push_back(Rect(random.bounded(200), random.bounded(200), 10 + random.bounded(80),
                                    10 + random.bounded(80)));
        // The upper limit of bounded() is exclusive, so sizes are even numbers from 2 to 38. Half
        // of one is whole, and the corner returned needs no rounding that would shift the centre.
        const Size size{double(2 * random.bounded(1, 20)), double(2 * random.bounded(1, 20))};
        const Point p{double(random.bounded(-20, 280)), double(random.bounded(-20, 280))};
        auto placing = deskWith(canvases);
        const Point result = placing->bestPositionForNewCanvasOfSize(size, p);
        // Even sizes: the centre is exact.
        const Point centre{result.x + size.width / 2, result.y + size.height / 2};

        // Rebuilds the forbidden area for the centre of the new canvas: each existing canvas grown
        // by half the new size plus a gap of 7 at the sides and 16 above and below. For a size of
        // 10 × 20 the margins are 12 and 26.
        std::vector<Rect> keepOut;
        for (const Rect& r : canvases) {
            const double mx = std::floor(7 + size.width / 2);
            const double my = std::floor(16 + size.height / 2);
            keepOut.push_back(Rect(r.origin.x - mx, r.origin.y - my, r.size.width + 2 * mx, r.size.height + 2 * my));
        }
        // Only the interior is forbidden. A centre exactly on the outline is free, and that is
        // where the nearest place lies when the wanted point itself is covered.
        auto isFree = [&](Point q) {
            return std::none_of(keepOut.begin(), keepOut.end(), [&](const Rect& k) { return DLPointInRectInterior(q, k); });
        };
        EXPECT_TRUE(isFree(centre)) << centre.x << ", " << centre.y;
        const double found = std::hypot(centre.x - p.x, centre.y - p.y);
        // Only grid points within `found` (plus a step) of p can be nearer.
        double best = INFINITY;
        // Distances past the one found cannot improve on it, so the search stays in a square
        // around p. The extra step makes sure that grid points at exactly that distance are
        // visited.
        const double reach = found + step;
        // The start is rounded down to a multiple of the step to stay on the grid. With p.x 10 and
        // reach 3.35, it begins at 6.5 instead of 6.65.
        for (double x = std::floor((p.x - reach) / step) * step; x <= p.x + reach; x += step)
            for (double y = std::floor((p.y - reach) / step) * step; y <= p.y + reach; y += step)
                if (isFree({x, y}))
                    best = std::min(best, std::hypot(x - p.x, y - p.y));
        // If no free grid point was in reach, best is still infinite and the comparison holds.
        // Otherwise the result may be worse than the grid's best by one step at most.
        EXPECT_LE(found, best + step);
    }
}

// An arrangement is centred on the union of the canvases it is given, with gaps of 7 between
// columns and 16 between rows. The expected values are the exact positions, before any rounding.
TEST_F(DeskPlacementTest, ArrangementsPlaceRowsColumnsAndGrids)
{
    struct Case {
        const char* name;
        std::vector<Rect> canvases;
        quint64 type;
        std::vector<Point> positions;  // per canvas, in the order given
    };
    // Row: the free width (400 − 207) / 2 starts it at 96.5, the next canvas follows at 96.5 + 107
    // = 203.5, and tops align, so the height of 50 sits at y 30. Column: 50 + 16 + 40 = 106
    // centred in 240 starts at 67. Grid: cells of 100 × 100 need 314 × 216 of the 500 × 400 union,
    // so the lower-left cell is at (93, 92).
    const std::vector<Case> cases = {
        // Union (0, 0, 400, 80): W 207, H 80; the canvas from (0, 0) comes first.
        {"row", {Rect(300, 0, 100, 50), Rect(0, 0, 100, 80)}, 0, {{203.5, 30}, {96.5, 0}}},
        // The highest canvas on top, every left edge at x 0.
        {"column", {Rect(0, 0, 100, 50), Rect(10, 200, 60, 40)}, 1, {{0, 67}, {0, 133}}},
        // Three columns, two rows; each canvas centred in its cell.
        {"grid of five",
         {Rect(0, 0, 100, 100), Rect(200, 0, 50, 80), Rect(400, 0, 100, 60), Rect(0, 300, 80, 100),
          Rect(200, 300, 100, 100)},
         2,
         {{93, 92}, {225, 102}, {307, 228}, {103, 208}, {200, 208}}},
        {"unknown type", {Rect(0, 0, 100, 50), Rect(300, 0, 10, 10)}, 3, {{0, 0}, {300, 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto arranging = deskWith(test.canvases);
        DLDesk::CanvasSet set(arranging->canvases().begin(), arranging->canvases().end());
        std::vector<Point> computed;
        for (const auto& canvas : arranging->canvases()) {
            // Starts from the present position, so a canvas that the arrangement leaves out counts
            // as unmoved. The unknown type depends on this: both of its canvases are expected
            // where they were.
            Point at = canvas->position();
            for (const auto& [moved, position] : DLDesk::arrangementOfCanvases(set, test.type))
                if (moved == canvas)
                    at = position;
            computed.push_back(at);
        }
        // Has to be checked before the canvases are moved, because the arrangement is computed
        // from their current bounds and would differ afterwards.
        EXPECT_EQ(computed, test.positions);
        // The canvases land there, through the position setter's rounding.
        arranging->alignCanvases(set, test.type);
        for (size_t i = 0; i < test.positions.size(); ++i)
            EXPECT_EQ(arranging->canvases()[i]->position(), DLPointRound(test.positions[i])) << i;
    }
}

// Four columns of 50 with gaps of 7 take 221, so the left edge is (950 − 221) / 2 = 364.5 and
// columns are 57 apart. Three rows with gaps of 16 take 182, which puts the lowest at (50 − 182) /
// 2 = −66.
TEST_F(DeskPlacementTest, TenCanvasesMakeAGridOfFourByThree)
{
    std::vector<Rect> bounds;
    for (int i = 0; i < 10; ++i)
        bounds.push_back(Rect(i * 100, 0, 50, 50));
    auto arranging = deskWith(bounds);
    DLDesk::CanvasSet set(arranging->canvases().begin(), arranging->canvases().end());
    // The vectors keep the order in which the arrangement lists the canvases, so the comparisons
    // also check that each row is filled from left to right. Exact doubles work as keys because
    // the row positions are whole numbers.
    std::map<double, std::vector<double>> rows;  // bottom → left edges
    for (const auto& [canvas, position] : DLDesk::arrangementOfCanvases(set, 2))
        rows[position.y].push_back(position.x);
    // Stops the test on a wrong count, since indexing the map with a missing key would silently
    // insert an empty row.
    ASSERT_EQ(rows.size(), 3u);
    // Rows 66 apart, centred on the union (0, 0, 950, 50); the last row is shorter.
    EXPECT_EQ(rows[66], (std::vector<double>{364.5, 421.5, 478.5, 535.5}));
    EXPECT_EQ(rows[0], (std::vector<double>{364.5, 421.5, 478.5, 535.5}));
    // The two canvases left over start at the left edge of the grid; the short row is not centred.
    EXPECT_EQ(rows[-66], (std::vector<double>{364.5, 421.5}));
}

// An empty set has no union to centre on. The arrangement has to come back empty, and the two
// align calls have to return without touching a canvas.
TEST_F(DeskPlacementTest, EmptySetsArrangeNothing)
{
    for (quint64 type : {0, 1, 2}) {
        EXPECT_TRUE(DLDesk::arrangementOfCanvases({}, type).empty()) << type;
        desk->alignCanvases({}, type);
    }
    desk->alignCanvasesToGrid({});
}

TEST_F(DeskPlacementTest, AnArrangementInOneUserEventUndoesInOneStep)
{
    auto arranging = deskWith({Rect(0, 0, 100, 100), Rect(300, 40, 50, 50), Rect(20, 400, 70, 30)});
    // Separates the creation of the desk from the arrangement, so the undo below cannot reach back
    // into the setup.
    endStep();
    std::vector<Rect> before;
    for (const auto& canvas : arranging->canvases())
        before.push_back(canvas->bounds());
    {
        // The scope gathers the separate position changes of three canvases into one group. Its
        // block has to end before undo() is called, because the group closes in the destructor.
        platform::UndoGroupScope event(document->undoManager());
        arranging->alignCanvases(DLDesk::CanvasSet(arranging->canvases().begin(), arranging->canvases().end()), 2);
    }
    // Makes sure that the arrangement moved something; otherwise the comparison after the undo
    // would pass without proving anything.
    EXPECT_NE(arranging->canvases()[1]->bounds(), before[1]);
    document->undoManager().undo();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(arranging->canvases()[i]->bounds(), before[i]) << i;
}

// The menu's order is tied to the arrangement numbers: item 0 is the row, 1 the column and 2 the
// grid, the same values that arrangementOfCanvases() takes.
TEST_F(DeskPlacementTest, AlignmentMenuOffersRowColumnAndGrid)
{
    auto arranging = deskWith({Rect(0, 0, 100, 100), Rect(300, 40, 50, 50)});
    const DLDesk::CanvasSet set(arranging->canvases().begin(), arranging->canvases().end());
    auto menu = arranging->menuForAlignmentOfCanvases(set, Point{1, 2});
    EXPECT_EQ(menu->title(), QStringLiteral("Align Canvases"));
    EXPECT_FALSE(menu->showsStateColumn());
    const QStringList titles = {QStringLiteral("Arrange Canvases into Row"), QStringLiteral("Arrange Canvases into Column"),
                                QStringLiteral("Arrange Canvases into Grid")};
    ASSERT_EQ(menu->numberOfItems(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each item carries its own type and the set of canvases, so performing it needs no look
        // at the current selection.
        auto item = std::dynamic_pointer_cast<DLMenuItemCanvasAlignment>(menu->itemAtIndex(i));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), titles[i]);
        EXPECT_EQ(item->alignmentType(), quint64(i));
        EXPECT_EQ(item->actionName(), QStringLiteral("alignCanvases:"));
        EXPECT_TRUE(item->keyEquivalent().isEmpty());
        EXPECT_EQ(item->canvases(), set);
        EXPECT_TRUE(DLLooksmith::imageNamed(item->iconName())) << item->iconName().toStdString();
    }
    // The grid item arranges the canvases on its desk.
    const auto expected = DLDesk::arrangementOfCanvases(set, 2);
    // The expected positions were computed just before this call. Taken afterwards, they would
    // start from canvases already moved.
    EXPECT_TRUE(menu->itemAtIndex(2)->performAction());
    for (const auto& [canvas, position] : expected)
        EXPECT_EQ(canvas->position(), DLPointRound(position));
}

TEST_F(DeskPlacementTest, AddCanvasMenuListsThePresetSizes)
{
    // With a canvas selected, the first entry would offer that canvas's size; clearing the
    // selection brings up the default 200 × 200.
    desk->setSelectedCanvases({});
    auto menu = desk->menuForCanvasCreationAtPoint(Point{40, 50});
    EXPECT_EQ(menu->title(), QStringLiteral("Add Canvas Menu"));
    QStringList titles;
    for (const auto& item : menu->items())
        titles.append(item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    const QStringList expected = {
        QStringLiteral("(200 × 200) Default"), QStringLiteral("-"),
        QStringLiteral("iPhone 5.5″"), QStringLiteral("(414 × 736) Portrait"), QStringLiteral("(736 × 414) Landscape"), QStringLiteral("-"),
        QStringLiteral("iPhone 4.7″"), QStringLiteral("(375 × 667) Portrait"), QStringLiteral("(667 × 375) Landscape"), QStringLiteral("-"),
        QStringLiteral("iPhone 4.0″"), QStringLiteral("(320 × 568) Portrait"), QStringLiteral("(568 × 320) Landscape"), QStringLiteral("-"),
        QStringLiteral("iPad 9.7″\u200A/\u200A\u200A7.9″"), QStringLiteral("(768 × 1024) Portrait"), QStringLiteral("(1024 × 768) Landscape"), QStringLiteral("-"),
        QStringLiteral("iPad 10.5″"), QStringLiteral("(834 × 1112) Portrait"), QStringLiteral("(1112 × 834) Landscape"), QStringLiteral("-"),
        QStringLiteral("iPad 12.9″"), QStringLiteral("(1024 × 1366) Portrait"), QStringLiteral("(1366 × 1024) Landscape"), QStringLiteral("-"),
        QStringLiteral("Apple Watch"), QStringLiteral("(136 × 170) Smaller"), QStringLiteral("(156 × 195) Bigger"), QStringLiteral("-"),
        QStringLiteral("Icons"), QStringLiteral("(60 × 60) iPhone"), QStringLiteral("(76 × 76) iPad"), QStringLiteral("(29 × 29) Settings"),
        QStringLiteral("(40 × 40) Spotlight"), QStringLiteral("(512 × 512) Mac"),
    };
    EXPECT_EQ(titles, expected);
    // Index 5 follows the bracket, three digits and a space. The code point is checked by number
    // because the multiplication sign is easily mistaken for the letter x, and the same goes for
    // the double prime and a straight quote.
    EXPECT_EQ(titles[0].at(5), QChar(0x00D7));
    EXPECT_EQ(titles[2].back(), QChar(0x2033));
    // Stays set once the Icons header has been passed. This works because Icons is the last
    // section, so every size after that header is an icon size.
    bool inIcons = false;
    for (const auto& item : menu->items()) {
        if (item->isSeparatorItem())
            continue;
        inIcons = inIcons || item->title() == QStringLiteral("Icons");
        // Headers are plain items, so the failed cast tells them from sizes. The icon flag is
        // updated before this point, as the header itself takes the early exit below.
        auto size = std::dynamic_pointer_cast<DLMenuItemCanvasSize>(item);
        if (!size) {
            // A section header: disabled, without an action.
            EXPECT_FALSE(item->isEnabled());
            EXPECT_TRUE(item->actionName().isEmpty());
            continue;
        }
        EXPECT_EQ(size->isIcon(), inIcons) << size->title().toStdString();
        EXPECT_TRUE(size->hasPosition());
        EXPECT_EQ(size->position(), (Point{40, 50}));
        EXPECT_EQ(size->actionName(), QStringLiteral("addNewCanvas:"));
        EXPECT_TRUE(size->keyEquivalent().isEmpty());
    }
    // Index 3 follows the default entry, a separator and the first header, so it is the first
    // portrait size.
    auto portrait = std::dynamic_pointer_cast<DLMenuItemCanvasSize>(menu->itemAtIndex(3));
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->canvasWidth(), 414);
    EXPECT_EQ(portrait->canvasHeight(), 736);
}

// Two forms of the same entry are compared: the one built with the menu, which uses whole points,
// and the one refreshed during validation, which keeps the exact width.
TEST_F(DeskPlacementTest, SizeOfTheSelectedCanvasIsOfferedInWholePoints)
{
    // The width is cut down, not rounded: 120.6 is offered as 120, where rounding would give 121.
    auto canvas = decodedCanvas(Rect(10, 10, 120.6, 80), QStringLiteral("Badge"));
    auto later = decodedCanvas(Rect(400, 10, 50, 50), QStringLiteral("Later"));
    // The first selected canvas in desk order.
    desk->setSelectedCanvases({later, canvas});
    auto menu = desk->menuForCanvasCreationAtPoint(Point{});
    auto first = std::dynamic_pointer_cast<DLMenuItemCanvasSize>(menu->itemAtIndex(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), QStringLiteral("(120 × 80) Size of Badge"));
    EXPECT_EQ(first->canvasWidth(), 120);
    EXPECT_EQ(first->canvasHeight(), 80);

    // Validation before display refreshes an item of tag 1 from the single selection.
    first->setTag(1);
    // With exactly one canvas selected, validation rewrites the item: the title names the canvas
    // without the "Size of" wording and still shows 120, while the stored width becomes 120.6.
    desk->setSingleSelectedCanvas(canvas);
    EXPECT_TRUE(document->validateMenuItem(*first));
    EXPECT_EQ(first->title(), QStringLiteral("(120 × 80) Badge"));
    EXPECT_EQ(first->canvasWidth(), 120.6);
    // Two selected canvases leave no single one to describe, so the same item falls back to the
    // default size instead of keeping the earlier one.
    desk->setSelectedCanvases({later, canvas});
    document->validateMenuItem(*first);
    EXPECT_EQ(first->title(), QStringLiteral("(200 × 200) Default"));
    EXPECT_EQ(first->canvasWidth(), 200);
    // Other items are left alone.
    auto plain = std::dynamic_pointer_cast<DLMenuItemCanvasSize>(menu->itemAtIndex(3));
    // This item was not given the tag, so validation has to leave its title as built.
    const QString title = plain->title();
    document->validateMenuItem(*plain);
    EXPECT_EQ(plain->title(), title);
}

// Adds a second canvas 500 to the right of the first on the same desk. With unflipped canvases, a
// graphic that stays put on the desk changes its x by −500 and keeps its y.
class MoveGraphicsTest : public DeskPlacementTest {
protected:
    void SetUp() override
    {
        DeskPlacementTest::SetUp();
        source = document->allCanvases().front();
        // Both origins at their canvases' lower-left corners.
        source->setIsFlipped(false);
        source->setOrigin(Point{0, 0});
        target = DLCanvas::canvasWithDesk(desk);
        target->setBounds(Rect(500, 0, 240, 120));
        desk->addCanvas(target);
        // The target canvas becomes part of an earlier undo step, so undoing a move does not
        // remove the canvas that received the graphics.
        endStep();
    }
    // A group "G" at the front of the source holding one rectangle "Inner".
    std::shared_ptr<DLRectangularGraphic> addGroupWithInnerRect(std::shared_ptr<DLGroup>* group)
    {
        *group = std::make_shared<DLGroup>();
        (*group)->setCanvas(source);
        (*group)->setName(QStringLiteral("G"));
        // The group is given its canvas before it joins the root, and the inner rectangle is added
        // last, so it goes into a group that already has its place in the source.
        source->rootGroup()->addGraphic(*group);
        return addRect(source, QStringLiteral("Inner"), 10, 10, *group);
    }

    std::shared_ptr<DLCanvas> source;
    std::shared_ptr<DLCanvas> target;
};

TEST_F(MoveGraphicsTest, GraphicsKeepTheirPlaceOnTheDeskAndUndoInOneStep)
{
    auto a = addRect(source, QStringLiteral("A"), 10, 10);
    auto b = addRect(source, QStringLiteral("B"), 30, 40);
    auto stays = addRect(source, QStringLiteral("C"), 0, 0);
    auto resident = addRect(target, QStringLiteral("A"), 5, 5);
    endStep();

    // Created after the setup step is closed, so the count of one covers the move and its closing
    // step, not the rectangles added before.
    ChangeRecorder recorder(document);
    desk->moveGraphics({a, b}, source, target);
    endStep();
    EXPECT_EQ(recorder.count(), 1);
    // A stood at 10 on the source and the target begins at 500, so its new x is 10 − 500 = −490; B
    // becomes 30 − 500 = −470. Negative values are valid, as graphics may lie outside their
    // canvas.
    EXPECT_EQ(a->anchor(), (Point{-490, 10}));
    EXPECT_EQ(b->anchor(), (Point{-470, 40}));
    EXPECT_EQ(a->canvas(), target);
    EXPECT_EQ(a->group(), target->rootGroup());
    EXPECT_EQ(namesOf(source->rootGroup()->shapesAndGroups()), QStringList{QStringLiteral("C")});
    // The target already has an "A", so the newcomer is renamed "A 2", while "B" is free and
    // stays. The moved graphics come after the resident one in their old order.
    EXPECT_EQ(namesOf(target->rootGroup()->shapesAndGroups()),
              (QStringList{QStringLiteral("A"), QStringLiteral("A 2"), QStringLiteral("B")}));
    EXPECT_EQ(target->selection(), (DLCanvas::GraphicSet{a, b}));

    // One undo has to reverse everything the move did: anchors, the changed name, canvas and
    // group, the place below "C" in the source, and the target's selection.
    document->undoManager().undo();
    EXPECT_EQ(a->anchor(), (Point{10, 10}));
    EXPECT_EQ(b->anchor(), (Point{30, 40}));
    EXPECT_EQ(a->name(), QStringLiteral("A"));
    EXPECT_EQ(a->canvas(), source);
    EXPECT_EQ(namesOf(source->rootGroup()->shapesAndGroups()),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(namesOf(target->rootGroup()->shapesAndGroups()), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(target->selection().isEmpty());
    (void)stays;
    (void)resident;
}

// The graphic sits inside a nested group and not directly in the source's root. It has to be taken
// out of the group that holds it, which stays behind empty.
TEST_F(MoveGraphicsTest, AGraphicOutsideTheActiveGroupLeavesItsGroup)
{
    std::shared_ptr<DLGroup> group;
    auto inner = addGroupWithInnerRect(&group);
    endStep();
    desk->moveGraphics({inner}, source, target);
    EXPECT_TRUE(group->shapesAndGroups().empty());
    EXPECT_EQ(inner->group(), target->rootGroup());
    EXPECT_EQ(namesOf(target->rootGroup()->shapesAndGroups()), QStringList{QStringLiteral("Inner")});
}

// Moving a group has to update the canvas of its descendants as well, while the child keeps the
// group as its parent.
TEST_F(MoveGraphicsTest, GroupsBringTheirChildrenWithFreeNames)
{
    std::shared_ptr<DLGroup> group;
    auto inner = addGroupWithInnerRect(&group);
    // Creates the clash: the target has an "Inner" at its root, and the moved child bears the same
    // name one level down.
    addRect(target, QStringLiteral("Inner"), 0, 0);
    endStep();
    desk->moveGraphics({group}, source, target);
    EXPECT_EQ(group->canvas(), target);
    EXPECT_EQ(inner->canvas(), target);
    EXPECT_EQ(inner->group(), group);
    // The check requires a different name but does not fix which one. It shows that name clashes
    // are resolved for nested graphics too, not just for the group itself.
    EXPECT_NE(inner->name(), QStringLiteral("Inner"));
}

} // namespace
