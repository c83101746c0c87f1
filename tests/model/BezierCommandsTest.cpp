// A Bézier's point commands and context menu: what a right-click on a point
// selects and offers, the segment items, reversing one contour, breaking
// into one graphic per contour, the alignment of selected points as the
// inspector reads and writes it, dropping the fill when a point is
// duplicated, toggling by an equal handle, and the artwork the menu and
// the hover use.
#include "BezierDragTestSupport.h"

#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "platform/Menu.h"
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"

#include <algorithm>
#include <functional>

using platform::BezierPath;
using platform::Point;
using platform::Value;

namespace {

// Searches the Bézier's current handles and gives null when none matches. Handles of other types
// are passed over because a round point's tangent handles share its index and contour, and only
// type 0 stands for the point itself. The tests look handles up again after a command instead of
// keeping old ones.
DLBezierControlPointGizmoPtr commandsHandle(const DLBezier& bezier, qint64 index, qint64 contour = 0)
{
    for (const auto& h : bezier.controlPointGizmos())
        if (h->index() == index && h->contourIndex() == contour && h->type() == 0)
            return h;
    return nullptr;
}

// Flattens the menu to its action names in menu order, with "-" for a separator. A check on the
// last entry therefore also shows that no separator trails the menu.
QStringList commandsActions(const platform::Menu& menu)
{
    QStringList names;
    for (const auto& item : menu.items())
        names << (item->isSeparatorItem() ? QStringLiteral("-") : item->actionName());
    return names;
}

// Sorted, so that comparisons state which points are selected and do not depend on the order in
// which the selection holds them.
std::vector<qint64> commandsSelectedIndexes(const DLBezier& bezier)
{
    std::vector<qint64> indexes;
    for (const auto& h : bezier.selection())
        indexes.push_back(h->index());
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Six points with indexes 0 to 5. The contour is closed unless polyline is told otherwise, so
// points 5 and 0 are neighbours too.
BezierPath commandsHexagon()
{
    return polyline({{0, 0}, {40, 0}, {60, 30}, {40, 60}, {0, 60}, {-20, 30}});
}

} // namespace

class BezierCommandsTest : public BezierDragTest {
protected:
    // Adding the shape and turning editing on each end in their own step(), so an undo after a
    // tested command takes back that command and not this preparation.
    std::shared_ptr<DLBezier> editedHexagon()
    {
        auto shape = newBezier(commandsHexagon());
        startEditing(*shape);
        return shape;
    }
};

TEST_F(BezierCommandsTest, RightClickingAnUnselectedPointSelectsItAloneAndOffersSinglePointItems)
{
    auto shape = editedHexagon();
    // Points 0 and 2 are selected while point 4 is hovered. The hovered handle is set directly on
    // the canvas, and the menu takes its point from there, so no mouse position is needed.
    shape->setSelection({commandsHandle(*shape, 0), commandsHandle(*shape, 2)});
    canvas->setHoveredGizmo(commandsHandle(*shape, 4));
    platform::Menu menu;
    shape->populatePopUpMenu(menu);
    // Filling the menu has a side effect on the selection: {0, 2} becomes {4}. This has to happen
    // before the items are chosen, since one selected point gets the singular commands.
    EXPECT_EQ(commandsSelectedIndexes(*shape), std::vector<qint64>{4});
    const QStringList actions = commandsActions(menu);
    EXPECT_TRUE(actions.contains(QStringLiteral("makePointRound:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("removePointAndOpenPath:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("duplicatePointAndOpenPath:")));
    EXPECT_FALSE(actions.contains(QStringLiteral("makePointSharp:"))) << "a corner is sharp already";
    EXPECT_FALSE(actions.contains(QStringLiteral("makePointsRound:")));
    // The last place is fixed as well as the presence: reversing closes the menu while points are
    // edited. Outside editing another item follows it, as the breaking test shows.
    EXPECT_EQ(actions.back(), QStringLiteral("reversePath:"));
    EXPECT_FALSE(actions.contains(QStringLiteral("edit:"))) << "the edited graphic's menu ends with its points";
    // Icons are looked up by name at run time, so a misspelled name would compile and simply yield
    // no image. Items without an icon are skipped.
    for (const auto& item : menu.items())
        if (!item->iconName().isEmpty())
            EXPECT_TRUE(DLLooksmith::imageNamed(item->iconName())) << item->iconName().toStdString();

    // The item acts on the hovered point, in one undo step.
    for (const auto& item : menu.items())
        if (item->actionName() == QStringLiteral("makePointRound:"))
            item->performAction();
    // Ends the undo step here, so that the undo below reverts the rounding alone and point 4 can
    // be made round again.
    step();
    EXPECT_FALSE(shape->path()->canBeMadeRound(*commandsHandle(*shape, 4)));
    document->undoManager().undo();
    EXPECT_TRUE(shape->path()->canBeMadeRound(*commandsHandle(*shape, 4)));
}

TEST_F(BezierCommandsTest, RightClickingASelectedPointKeepsTheSelectionAndOffersPluralItems)
{
    struct Case {
        std::vector<qint64> selected;
        bool merge;
    };
    // Points 1, 2 and 3 follow one another along the contour and can be merged. Points 0, 2 and 4
    // have an unselected point between each pair, so merging is not offered for them.
    const Case cases[] = {{{1, 2, 3}, true}, {{0, 2, 4}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merge);
        auto shape = editedHexagon();
        std::vector<DLBezierControlPointGizmoPtr> handles;
        for (qint64 i : c.selected)
            handles.push_back(commandsHandle(*shape, i));
        shape->setSelection(handles);
        // Point 2 belongs to both selections, so the right-click lands on a selected point in each
        // case and must leave the selection as it was.
        canvas->setHoveredGizmo(commandsHandle(*shape, 2));
        platform::Menu menu;
        shape->populatePopUpMenu(menu);
        EXPECT_EQ(commandsSelectedIndexes(*shape), c.selected);
        const QStringList actions = commandsActions(menu);
        // The singular and plural actions differ by one letter. The list compares whole names, so
        // finding one never counts as finding the other.
        EXPECT_TRUE(actions.contains(QStringLiteral("makePointsRound:")));
        EXPECT_FALSE(actions.contains(QStringLiteral("makePointRound:")));
        EXPECT_EQ(actions.contains(QStringLiteral("mergePoints:")), c.merge);
        EXPECT_EQ(actions.back(), QStringLiteral("reversePath:"));
    }
}

TEST_F(BezierCommandsTest, SharpAndRoundOnSeveralPointsChangeEachAndKeepTheSelection)
{
    const std::vector<qint64> selected{1, 2, 3};
    struct Case {
        const char* name;
        void (DLBezier::*command)();
        bool roundFirst;
    };
    // roundFirst serves as both the starting state and the expected answer. After the round
    // command no point can be made round any more (false); after the sharp command each can be
    // made round again (true), and the answer for sharp is the opposite.
    const Case cases[] = {
        {"round", &DLBezier::makePointsRound, false},
        {"sharp", &DLBezier::makePointsSharp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = editedHexagon();
        std::vector<DLBezierControlPointGizmoPtr> handles;
        for (qint64 i : selected)
            handles.push_back(commandsHandle(*shape, i));
        shape->setSelection(handles);
        // The hexagon starts with corners only, so the sharp command needs rounded points first or
        // it would have nothing to change.
        if (c.roundFirst)
            shape->makePointsRound();
        step();
        (shape.get()->*c.command)();
        step();
        // The handles are fetched afresh from the shape, because the ones collected above were
        // made before the commands changed the path.
        for (qint64 i : selected) {
            const auto handle = commandsHandle(*shape, i);
            ASSERT_TRUE(handle);
            EXPECT_EQ(shape->path()->canBeMadeRound(*handle), c.roundFirst) << i;
            EXPECT_EQ(shape->path()->canBeMadeSharp(*handle), !c.roundFirst) << i;
        }
        EXPECT_EQ(commandsSelectedIndexes(*shape), selected);
    }
}

TEST_F(BezierCommandsTest, ReversingAtASegmentReversesThatContourOnly)
{
    // Contour 0 is closed and contour 1 is open and lies 100 to the right, so a change to the
    // wrong contour shows up in the positions below.
    BezierPath two = polyline({{0, 0}, {40, 0}, {40, 40}});
    two.appendBezierPath(polyline({{100, 0}, {140, 0}, {140, 40}}, false));
    auto shape = newBezier(two);
    startEditing(*shape);
    // The middle of the first segment of contour 1, which runs from (100, 0) to (140, 0) and has
    // no point at this place.
    const Point onSecond = transformer.viewPointForModelPoint({120, 0});
    hover(*shape, onSecond);
    // The segment items depend on the state the hover leaves in the Bézier. Without a possible
    // insertion here the menu checks below would have no segment to refer to.
    ASSERT_TRUE(shape->insertionIsPossible());
    platform::Menu menu;
    shape->populatePopUpMenu(menu);
    const QStringList actions = commandsActions(menu);
    EXPECT_TRUE(actions.contains(QStringLiteral("removeSegment:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("addTwoPointsAndOpenPathBetweenThem:")));
    std::shared_ptr<platform::MenuItem> reverse;
    for (const auto& item : menu.items())
        if (item->actionName() == QStringLiteral("reversePath:"))
            reverse = item;
    ASSERT_TRUE(reverse);
    // The tag carries the index of the contour to reverse, here the second one, so the action
    // needs no other hint about where the menu was opened.
    EXPECT_EQ(reverse->tag(), 1);
    reverse->performAction();
    // Contour 1 ran (100, 0), (140, 0), (140, 40), so its last point now comes first. For contour
    // 0 two points are checked: a reversed closed contour could still start at (0, 0), but then
    // (40, 40) would follow instead of (40, 0).
    expectPoint(canvasPosition(*shape, 0, 1), {140, 40}, 1e-9);
    expectPoint(canvasPosition(*shape, 0, 0), {0, 0}, 1e-9);
    expectPoint(canvasPosition(*shape, 1, 0), {40, 0}, 1e-9);
}

TEST_F(BezierCommandsTest, SplittingASegmentOpensThePathBetweenTwoNewPoints)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}, {0, 40}}));
    startEditing(*shape);
    // The command takes no arguments and works on the segment found by the last hover, so the
    // hover has to come first.
    hover(*shape, transformer.viewPointForModelPoint({20, 0}));
    shape->addTwoPointsAndOpenPathBetweenThem();
    step();
    EXPECT_FALSE(shape->path()->isContourClosed(0));
    // The square's four points plus the two new ones, which become the ends of the opened contour.
    EXPECT_EQ(shape->path()->numberOfPointsInContour(0), 6);
}

TEST_F(BezierCommandsTest, BreakingKeepsTheFirstContourAndAddsOneBezierPerOtherContour)
{
    // Two closed contours and an open one, so that the last piece can show that openness survives
    // the breaking.
    BezierPath three = polyline({{0, 0}, {40, 0}, {40, 40}});
    three.appendBezierPath(polyline({{100, 0}, {140, 0}, {140, 40}}));
    three.appendBezierPath(polyline({{200, 0}, {240, 0}, {240, 40}}, false));
    auto shape = newBezier(three);
    shape->setName(QStringLiteral("Shape"));
    shape->setStrokeWidth(3);
    // The alignment belongs to a point of the first contour. It has to stay with the original
    // shape, while the pieces start without such data.
    shape->setPathPointData(
        {{shape->path()->identifierOfPointAtIndex(0, 0), DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2)}});
    shape->moveByOffset({3, 5}); // the new graphics take this anchor too
    step();
    platform::Menu menu;
    shape->populatePopUpMenu(menu);
    EXPECT_TRUE(commandsActions(menu).contains(QStringLiteral("breakIntoMultipleBeziers:")));
    EXPECT_EQ(commandsActions(menu).back(), QStringLiteral("edit:"));
    EXPECT_FALSE(menu.items().back()->action()) << "Edit Bezier goes to the first responder";

    shape->breakIntoMultipleBeziers();
    step();
    // The original is cut down in place to its first contour, and the entry for its point is still
    // there because it is keyed by the point's identifier.
    EXPECT_EQ(shape->path()->numberOfContours(), 1);
    EXPECT_EQ(shape->pathPointData().size(), 1u);
    const auto& children = canvas->rootGroup()->shapesAndGroups();
    ASSERT_EQ(children.size(), 3u);
    // The original keeps its identity and its place at the front; the pieces follow in the order
    // of their contours.
    EXPECT_EQ(children[0], shape);
    // Starts with the original's name and grows with each piece, so a piece must differ from the
    // shape and from the pieces before it.
    QStringList names{shape->name()};
    // The contours began at (100, 0) and (200, 0), and the move by (3, 5) shifts both. A piece
    // that lost the moved anchor would sit at the old place.
    const Point expectedFirst[] = {{103, 5}, {203, 5}};
    for (size_t i = 1; i < 3; ++i) {
        auto piece = std::dynamic_pointer_cast<DLBezier>(children[i]);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->strokeWidth(), 3);
        EXPECT_TRUE(piece->pathPointData().empty());
        EXPECT_TRUE(piece->name().startsWith(QStringLiteral("Shape")));
        EXPECT_FALSE(names.contains(piece->name()));
        names << piece->name();
        expectPoint(canvasPosition(*piece, 0), expectedFirst[i - 1], 1e-9);
    }
    EXPECT_FALSE(std::dynamic_pointer_cast<DLBezier>(children[2])->path()->isContourClosed(0));
    // One undo has to bring back the removed contours and also take the two added graphics out of
    // the group.
    document->undoManager().undo();
    EXPECT_EQ(shape->path()->numberOfContours(), 3);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
}

TEST_F(BezierCommandsTest, AlignmentReadsAnswerMarkersForEmptyAndMixedSelections)
{
    struct Case {
        const char* name;
        std::vector<qint64> alignments; // horizontal, one per point 0, 1, …
        bool min;
        Value expected;
    };
    // The table shows how a value is read: the min side is flexible unless the alignment is 1, and
    // the max side is flexible unless it is 0. So 0 and 2 agree for min although the values
    // differ, while 0 and 1 give the marker for multiple values.
    const Case cases[] = {
        {"empty", {}, true, Value::noSelection()},
        {"0 and 2, min", {0, 2}, true, Value(true)},
        {"0 and 1, min", {0, 1}, true, Value::multipleValues()},
        {"1 and 1, min", {1, 1}, true, Value(false)},
        {"1 and 1, max", {1, 1}, false, Value(true)},
        {"0, max", {0}, false, Value(false)},
        {"2 and 1, max", {2, 1}, false, Value(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}));
        DLPathPointDataDictionary data;
        std::vector<DLBezierControlPointGizmoPtr> handles;
        for (size_t i = 0; i < c.alignments.size(); ++i) {
            // Entries are keyed by the point's identifier, not by its index, so the index is
            // translated first.
            data[shape->path()->identifierOfPointAtIndex(qint64(i), 0)] =
                DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(c.alignments[i]);
            handles.push_back(commandsHandle(*shape, qint64(i)));
        }
        shape->setPathPointData(data);
        EXPECT_EQ(shape->alignmentOfControlPoints(handles, true, c.min), c.expected);
    }
}

TEST_F(BezierCommandsTest, AlignmentWritesMakeOneSideFlexibleOrFixed)
{
    struct Case {
        const char* name;
        qint64 before;
        bool flexible, min, horizontal;
        qint64 after;
    };
    // A write combines with the side it does not name. From 0 (min flexible, max fixed), making
    // max flexible gives 2, where both are flexible; from 2, fixing min gives 1 and fixing max
    // gives 0.
    const Case cases[] = {
        {"max x flexible from 0", 0, true, false, true, 2},
        {"min x fixed from 2", 2, false, true, true, 1},
        {"max x fixed from 2", 2, false, false, true, 0},
        {"min x flexible from 0 stays", 0, true, true, true, 0},
        {"min y flexible from default", 0, true, true, false, 0},
        {"max y flexible from default", 0, true, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}));
        const qint64 id = shape->path()->identifierOfPointAtIndex(1, 0);
        auto base = DLBezierPathPointData::bezierPathPointData();
        // Only the tested axis gets a value. The other keeps the default, which is 1 for x and 0
        // for y, and those are the numbers the last check of the loop expects.
        shape->setPathPointData({{id, c.horizontal ? base->dataWithXAlignment(c.before) : base->dataWithYAlignment(c.before)}});
        step();
        shape->setFlexible(c.flexible, c.min, c.horizontal, {commandsHandle(*shape, 1)});
        EXPECT_EQ(shape->alignmentOfPointAtIndex(1, 0, c.horizontal), c.after);
        EXPECT_EQ(shape->alignmentOfPointAtIndex(1, 0, !c.horizontal), c.horizontal ? 0 : 1) << "the other axis stays";
    }
    // An empty set writes nothing (no undo step).
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}));
    const bool couldUndo = document->undoManager().canUndo();
    shape->setFlexible(true, true, true, {});
    EXPECT_TRUE(shape->pathPointData().empty());
    EXPECT_EQ(document->undoManager().canUndo(), couldUndo);
}

TEST_F(BezierCommandsTest, DuplicatingAPointDropsTheFillOnlyWhenThereIsAStroke)
{
    struct Case {
        bool stroke;
        bool fillStays;
    };
    // Duplicating opens the path. With a stroke the outline remains visible and the fill goes;
    // without one the fill stays, since the graphic would otherwise have nothing left to draw.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.stroke);
        auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}));
        shape->setFill(document->library()->grayColor());
        // newBezier gives each shape a stroke width of 1, so the stroke is taken away through its
        // colour and the width stays.
        if (!c.stroke)
            shape->setStrokeColor(DLNullItem::nullItem());
        step();
        shape->duplicatePointAndOpenPathForGizmo(commandsHandle(*shape, 1));
        step();
        EXPECT_FALSE(shape->path()->isContourClosed(0));
        EXPECT_EQ(shape->fill() == document->library()->grayColor(), c.fillStays);
    }
}

TEST_F(BezierCommandsTest, TogglingByAnEqualHandleDeselectsThatPoint)
{
    auto shape = editedHexagon();
    shape->setSelection({commandsHandle(*shape, 0), commandsHandle(*shape, 1)});
    // A separate object for the same point, with an empty position. The check below makes sure it
    // is not the same pointer, so the toggling can only succeed by comparing what the handles
    // stand for.
    auto twin = DLBezierControlPointGizmo::gizmoAtPosition({}, 1, 0, 0, shape);
    ASSERT_NE(twin, commandsHandle(*shape, 1));
    shape->toggleSelectionOfControlPointGizmo(twin);
    EXPECT_EQ(commandsSelectedIndexes(*shape), std::vector<qint64>{0});
    shape->toggleSelectionOfControlPointGizmo(twin);
    EXPECT_EQ(commandsSelectedIndexes(*shape), (std::vector<qint64>{0, 1}));

    // Handle 1 is in the first set and its twin in the second. They count as equal and cancel out,
    // which leaves 0 and 3.
    const auto difference = DLBezier::symmetricDifferenceBetweenControlPointSet(
        {commandsHandle(*shape, 0), commandsHandle(*shape, 1)}, {twin, commandsHandle(*shape, 3)});
    std::vector<qint64> indexes;
    for (const auto& h : difference)
        indexes.push_back(h->index());
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<qint64>{0, 3}));

    // An empty selection turns extension off.
    shape->setWantsExtension(true);
    shape->setSelection({});
    EXPECT_FALSE(shape->wantsExtension());
}

TEST_F(BezierCommandsTest, MenuIconsAndPenCursorsAreMadeOnceWithTheirSizes)
{
    using Getter = std::shared_ptr<platform::Image> (*)();
    // Each text must be the exact name of the getter beside it, because the lookup by name below
    // has to arrive at the same image.
    const std::pair<const char*, Getter> icons[] = {
        {"imageOfBezierIconSharpPoint", &DLLooksmith::imageOfBezierIconSharpPoint},
        {"imageOfBezierIconRoundPoint", &DLLooksmith::imageOfBezierIconRoundPoint},
        {"imageOfBezierIconRemovePoint", &DLLooksmith::imageOfBezierIconRemovePoint},
        {"imageOfBezierIconDuplicatePoint", &DLLooksmith::imageOfBezierIconDuplicatePoint},
        {"imageOfBezierIconMergePoints", &DLLooksmith::imageOfBezierIconMergePoints},
        {"imageOfBezierIconRemoveSegment", &DLLooksmith::imageOfBezierIconRemoveSegment},
        {"imageOfBezierIconSplitSegment", &DLLooksmith::imageOfBezierIconSplitSegment},
    };
    for (const auto& [name, getter] : icons) {
        SCOPED_TRACE(name);
        auto image = getter();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (platform::Size{23, 15}));
        // Compares pointers: a second call, and the lookup by name, must give the object already
        // made and not an equal copy.
        EXPECT_EQ(getter(), image);
        EXPECT_EQ(DLLooksmith::imageNamed(QString::fromLatin1(name)), image);
    }
    const platform::Cursor* cursors[] = {&DLIcons::cursorPen(), &DLIcons::cursorPenAdd(), &DLIcons::cursorPenClose()};
    QStringList names;
    for (const platform::Cursor* cursor : cursors) {
        EXPECT_EQ(cursor->shape, platform::Cursor::Shape::Custom);
        EXPECT_EQ(cursor->hotSpot, (Point{7, 3}));
        auto image = std::dynamic_pointer_cast<platform::ImageObject>(cursor->image);
        ASSERT_TRUE(image && image->image());
        EXPECT_EQ(image->image()->size(), (platform::Size{23, 23}));
        names << cursor->name;
    }
    // removeDuplicates answers how many entries it removed, so 0 means that the three cursors have
    // different names.
    EXPECT_EQ(names.removeDuplicates(), 0);
    // Compares addresses, so a second cursor with equal contents would not pass.
    EXPECT_EQ(&DLIcons::cursorPenAdd(), cursors[1]) << "made once";
    // A handle needs no Bézier to answer its hover cursor, and for a point it is the plain pen.
    EXPECT_EQ(DLIcons::cursorPen(), DLBezierControlPointGizmo::gizmoAtPosition({}, 0, 0, 0, nullptr)->hoverCursorForPoint({}, transformer));
}
