// Point editing of a Bézier as the canvas view drives it: insertion with
// pixel alignment, dragging one tangent handle (its snapping targets),
// dragging several points as one rectangle, connecting and closing with
// extension on, extending into empty space, keeping points in place while
// the anchor follows the bounds, the editing magnets, the hover cursors,
// nudges, stepping and the pen tool. Every drag undoes in one step.
#include "BezierDragTestSupport.h"

#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "artwork/DLIcons.h"

#include <algorithm>
#include <functional>

using platform::BezierPath;
using platform::Point;
using platform::Value;

namespace {

// Like a plain search by index and contour, but the type can be chosen: 0 is the point itself, and
// 2 is one of the tangent handles a round point has. The result is null when the path has no such
// handle, so tests that go on to use a tangent assert it first.
DLBezierControlPointGizmoPtr editingHandle(const DLBezier& bezier, qint64 index, qint64 contour = 0, qint64 type = 0)
{
    for (const auto& h : bezier.controlPointGizmos())
        if (h->index() == index && h->contourIndex() == contour && h->type() == type)
            return h;
    return nullptr;
}

// The cast also accepts classes derived from T, so the count covers a magnet type together with
// its subtypes.
template <class T>
size_t editingCount(const std::vector<DLStaticMagnetPtr>& magnets)
{
    return size_t(std::count_if(magnets.begin(), magnets.end(),
                                [](const DLStaticMagnetPtr& m) { return dynamic_cast<const T*>(m.get()); }));
}

} // namespace

class BezierEditingTest : public BezierDragTest {};

TEST_F(BezierEditingTest, AClickOnAVerticalRunInsertsOnThePixelGrid)
{
    struct Case {
        const char* name;
        std::initializer_list<Point> points;
        Point click;
        quint64 modifiers;
        Point expected;
    };
    // On the vertical run x stays 10.5 and y goes from 20.2 to the pixel centre 20.5, or to 20.0
    // with Option held. The slanted click lies exactly on its segment (20.2 × 30 / 40 = 15.15) and
    // is kept, since moving it to the grid would take it off the line.
    const Case cases[] = {
        {"vertical run, stroke 1", {{10.5, 0.5}, {10.5, 40.5}, {40.5, 40.5}}, {10.5, 20.2}, 0, {10.5, 20.5}},
        {"vertical run, Option", {{10.5, 0.5}, {10.5, 40.5}, {40.5, 40.5}}, {10.5, 20.2}, platform::ModifierFlag::Option,
         {10.5, 20.0}},
        {"slanted segment", {{0, 0}, {40, 30}, {80, 0}}, {20.2, 15.15}, 0, {20.2, 15.15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = newBezier(polyline(c.points, false));
        startEditing(*shape);
        ASSERT_TRUE(shape->wantsEditAtPoint(c.click, transformer));
        hold(c.modifiers);
        // With no further points the drag consists of the press and the release at the same place,
        // which is a click. The modifier is held only for this call.
        editDrag(*shape, transformer.viewPointForModelPoint(c.click), {});
        hold(0);
        ASSERT_EQ(shape->path()->numberOfPointsInContour(0), 4);
        expectPoint(canvasPosition(*shape, 1), c.expected, 1e-6);
        // The handle is made by hand, without position or Bézier: the path decides by index,
        // contour and type whether a point is selected.
        EXPECT_TRUE(shape->path()->isSelected(*DLBezierControlPointGizmo::gizmoAtPosition({}, 1, 0, 0, nullptr)));
        document->undoManager().undo();
        EXPECT_EQ(shape->path()->numberOfPointsInContour(0), 3) << "the insertion undoes in one step";
        {
            // Ends the editing of this shape before the next case puts its own on the canvas.
            DLChangeBracket changes(*document);
            shape->setIsBeingEdited(false);
        }
        step();
    }
}

TEST_F(BezierEditingTest, AnInsertedPointFollowsTheDragThroughTheMagnets)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 30}, {80, 0}}, false));
    startEditing(*shape);
    // The middle of the first segment, from (0, 0) to (40, 30). The press inserts a point there,
    // and the same drag then carries it by (3, 4) to (23, 19).
    const Point press = transformer.viewPointForModelPoint({20, 15});
    magnets.calls.clear();
    editDrag(*shape, press, {{press.x + 3, press.y + 4}});
    expectPoint(canvasPosition(*shape, 1), {23, 19}, 1e-6);
}

TEST_F(BezierEditingTest, ATangentHandleSnapsToItsCrossItsPointTheGridAndTheGuidesOnly)
{
    // This shape is here only so that its points could turn up among the targets; the loop below
    // checks that they do not.
    auto other = newBezier(polyline({{200, 200}, {230, 200}, {230, 240}}));
    auto shape = newBezier(polyline({{0, 0}, {50, 0}, {100, 0}}, false));
    canvas->addCustomLineMagnetAtPosition({0, 70}, true);
    startEditing(*shape);
    shape->setSelection({editingHandle(*shape, 1)});
    // A corner has no tangent handles, so the point is rounded first and its handle is looked up
    // only afterwards.
    shape->makePointsRound();
    step();
    auto tangent = editingHandle(*shape, 1, 0, 2);
    ASSERT_TRUE(tangent);
    // The handle's position is in shape space, while the drag wants view coordinates.
    const Point from = at(*shape, tangent->position());

    magnets.calls.clear();
    editDrag(*shape, from, {{from.x + 10, from.y + 10}});
    const auto& targets = lastTargets();
    // The four are the cross, the handle's own point, the grid and the one guide added above. The
    // exact count rules out further targets, such as the path's other points.
    ASSERT_EQ(targets.size(), 4u);
    const Point centre = canvasPosition(*shape, 1);
    EXPECT_EQ(editingCount<DLStaticMagnetCross>(targets), 1u);
    EXPECT_EQ(editingCount<DLStaticMagnetSharpeningGrid>(targets), 1u);
    EXPECT_EQ(editingCount<DLStaticMagnetLineCustom>(targets), 1u);
    for (const auto& m : targets) {
        if (auto cross = std::dynamic_pointer_cast<DLStaticMagnetCross>(m))
            expectPoint(cross->center(), centre);
        if (auto point = std::dynamic_pointer_cast<DLStaticMagnetPoint>(m)) {
            expectPoint(point->position(), centre);
            EXPECT_EQ(point->userInfo(), Value(QStringLiteral("ignoreKeyboardSwitch")));
            EXPECT_NE(point->graphic(), other);
        }
        // No user info here, unlike the grid used when several points move together, which is
        // marked "rect".
        if (auto grid = std::dynamic_pointer_cast<DLStaticMagnetSharpeningGrid>(m))
            EXPECT_TRUE(grid->userInfo().isNull());
    }
    // The handle went where the mouse went; its point stayed.
    const Point moved = shape->canvasFromShapeTransform().transformPoint(
        shape->path()->positionOfControlPoint(*editingHandle(*shape, 1, 0, 2)));
    expectPoint(moved, {transformer.modelPointForViewPoint(from).x + 10, transformer.modelPointForViewPoint(from).y + 10},
                1e-6);
    expectPoint(canvasPosition(*shape, 1), centre, 1e-6);
}

TEST_F(BezierEditingTest, SeveralSelectedPointsMoveAsOneSnappedRectangle)
{
    auto shape = newBezier(polyline({{2.5, 3.5}, {42.5, 3.5}, {42.5, 43.5}, {2.5, 43.5}}));
    startEditing(*shape);
    // The two upper corners. Their common rectangle runs from (2.5, 3.5) to (42.5, 3.5), so its
    // origin coincides with point 0.
    shape->setSelection({editingHandle(*shape, 0), editingHandle(*shape, 1)});
    step();
    const Point from = transformer.viewPointForModelPoint({42.5, 3.5});
    // The answer replaces the mouse's own offset of (5, 3). The origin goes from (2.5, 3.5) to (9,
    // 7), a shift of (6.5, 3.5), and the same shift takes point 1 from (42.5, 3.5) to (49, 7).
    magnets.answer = Point{9, 7}; // the rectangle's origin after snapping
    magnets.calls.clear();
    editDrag(*shape, from, {{from.x + 5, from.y + 3}});
    magnets.answer.reset();
    const auto& last = magnets.calls.back();
    EXPECT_TRUE(std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(last.magnet));
    // Several grids may be among the targets, so the loop looks for the one marked "rect" and the
    // flag records that it was found.
    bool rectGrid = false;
    for (const auto& m : last.magnets)
        if (auto grid = std::dynamic_pointer_cast<DLStaticMagnetSharpeningGrid>(m);
            grid && grid->userInfo() == Value(QStringLiteral("rect"))) {
            rectGrid = true;
            expectPoint(grid->offset(), {2.5, 3.5});
        }
    EXPECT_TRUE(rectGrid) << "the grid for the rectangle starts at the selection's corner";
    expectPoint(canvasPosition(*shape, 0), {9, 7}, 1e-6);
    expectPoint(canvasPosition(*shape, 1), {49, 7}, 1e-6);
    expectPoint(canvasPosition(*shape, 2), {42.5, 43.5}, 1e-6);
    document->undoManager().undo();
    expectPoint(canvasPosition(*shape, 0), {2.5, 3.5}, 1e-6);
    expectPoint(canvasPosition(*shape, 1), {42.5, 3.5}, 1e-6);
}

TEST_F(BezierEditingTest, WithExtensionAPressOnAnEndPointClosesOrConnects)
{
    // Closing a lone open contour fills it grey.
    auto open = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}, false));
    startEditing(*open);
    // Extension starts from a selected end point. Point 2 is one end of the open contour, and the
    // press on point 0, the other end, closes it.
    open->setSelection({editingHandle(*open, 2)});
    open->setWantsExtension(true);
    step();
    const Point first = transformer.viewPointForModelPoint({0, 0});
    EXPECT_EQ(hover(*open, first), std::optional<platform::Cursor>(DLIcons::cursorPenClose()));
    editDrag(*open, first, {{first.x + 8, first.y}});
    EXPECT_TRUE(open->path()->isContourClosed(0));
    // Closing joins the two ends by a segment and adds no point, even though the mouse moves on by
    // 8 after the press.
    EXPECT_EQ(open->path()->numberOfPointsInContour(0), 3);
    EXPECT_EQ(open->fill(), document->library()->grayColor());
    // The closing and the grey fill belong to the same undo group, so one undo takes back both.
    document->undoManager().undo();
    EXPECT_FALSE(open->path()->isContourClosed(0));
    EXPECT_EQ(open->fill(), DLNullItem::nullItem());

    // Two open contours join.
    BezierPath two = polyline({{100, 0}, {140, 0}}, false);
    two.appendBezierPath(polyline({{100, 50}, {140, 50}}, false));
    auto pair = newBezier(two);
    startEditing(*pair);
    pair->setSelection({editingHandle(*pair, 1, 0)});
    pair->setWantsExtension(true);
    step();
    // The selected end is (140, 0) and the press is on (140, 50), the last point of the other
    // contour. Joining keeps all points: 2 + 2 = 4 in a single contour.
    editDrag(*pair, transformer.viewPointForModelPoint({140, 50}), {});
    EXPECT_EQ(pair->path()->numberOfContours(), 1);
    EXPECT_EQ(pair->path()->numberOfPointsInContour(0), 4);
}

TEST_F(BezierEditingTest, WithoutExtensionAPressOnAnEndPointSelectsAndDragsIt)
{
    auto open = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}, false));
    startEditing(*open);
    // The same starting point as for closing, but without asking for extension. That alone makes
    // the press on point 0 select and move it instead of joining the ends.
    open->setSelection({editingHandle(*open, 2)});
    step();
    const Point first = transformer.viewPointForModelPoint({0, 0});
    editDrag(*open, first, {{first.x - 10, first.y - 5}});
    EXPECT_FALSE(open->path()->isContourClosed(0));
    expectPoint(canvasPosition(*open, 0), {-10, -5}, 1e-6);
    // Pressing an unselected point replaces the selection, so point 2 is no longer part of it and
    // does not move along.
    ASSERT_EQ(open->selection().size(), 1u);
    EXPECT_EQ(open->selection().front()->index(), 0);
    // The other points stayed on the canvas though the anchor followed the bounds.
    expectPoint(canvasPosition(*open, 1), {40, 0}, 1e-6);
    expectPoint(canvasPosition(*open, 2), {40, 40}, 1e-6);
    // The dragged point is now the top left corner of the bounds, and the anchor has moved there
    // from (0, 0). The points' shape coordinates must shift the opposite way, by (10, 5), or the
    // whole path would move on the canvas.
    expectPoint(open->canvasFromGroupTransform().transformPoint(open->anchor()), {-10, -5}, 1e-6);
}

TEST_F(BezierEditingTest, ExtendingIntoEmptySpaceAddsAPointAtThePress)
{
    auto open = newBezier(polyline({{0, 0}, {40, 0}}, false));
    startEditing(*open);
    open->setSelection({editingHandle(*open, 1)});
    open->setWantsExtension(true);
    step();
    const Point empty = transformer.viewPointForModelPoint({80, 30});
    EXPECT_TRUE(open->canExtendToPoint(empty, transformer));
    EXPECT_TRUE(open->wantsEditAtPoint(empty, transformer));
    editDrag(*open, empty, {{empty.x + 10, empty.y}});
    ASSERT_EQ(open->path()->numberOfPointsInContour(0), 3);
    // The new point stays at the press although the drag goes on for another 10 to the right.
    expectPoint(canvasPosition(*open, 2), {80, 30}, 1e-6);
    expectPoint(canvasPosition(*open, 0), {0, 0}, 1e-6);
}

TEST_F(BezierEditingTest, EditingMagnetsAreSortedAndCoverPointsOtherBeziersAndTheCross)
{
    auto other = newBezier(polyline({{200, 200}, {230, 200}}, false));
    auto shape = newBezier(polyline({{0, 0}, {50, 0}, {50, 30}}, false));
    startEditing(*shape);
    shape->setSelection({editingHandle(*shape, 1)});
    // No drag runs here, so the magnets are built by hand, after the selection they depend on has
    // been set.
    shape->updateStaticMagnetsForEditing();
    const auto& list = shape->staticMagnetsForEditing();
    // Lines are not shared between points: (0, 0) and (50, 0) lie on the same horizontal and (50,
    // 0) and (50, 30) on the same vertical, yet 3 points × 2 lines are counted.
    EXPECT_EQ(editingCount<DLStaticMagnetLine>(list), 6u) << "a horizontal and a vertical line per point";
    size_t otherPoints = 0;
    for (const auto& m : list)
        if (auto p = std::dynamic_pointer_cast<DLStaticMagnetPoint>(m); p && p->graphic() == other)
            ++otherPoints;
    EXPECT_EQ(otherPoints, 2u);
    ASSERT_EQ(editingCount<DLStaticMagnetCross>(list), 1u);
    // Highest priority first; neighbours with equal priority are allowed.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1]->priority(), list[i]->priority());
    // The cross is centred on the selected point 1, at (50, 0).
    for (const auto& m : list)
        if (auto cross = std::dynamic_pointer_cast<DLStaticMagnetCross>(m))
            expectPoint(cross->center(), {50, 0});
    shape->clearStaticMagnetsForEditing();
    EXPECT_TRUE(shape->staticMagnetsForEditing().empty());
}

TEST_F(BezierEditingTest, HoverReportsTheThreeCursorsAndThePotentialPoint)
{
    auto open = newBezier(polyline({{0.5, 0.5}, {0.5, 40.5}, {40.5, 40.5}}, false));
    startEditing(*open);
    // Over a segment: the pen with a plus, and the point (on the grid) where a click inserts.
    EXPECT_EQ(hover(*open, transformer.viewPointForModelPoint({0.5, 20.2})),
              std::optional<platform::Cursor>(DLIcons::cursorPenAdd()));
    EXPECT_TRUE(open->insertionIsPossible());
    // The preview is aligned just as a click would be, from 20.2 to 20.5. It is held in shape
    // space, hence the transform before comparing.
    expectPoint(open->canvasFromShapeTransform().transformPoint(open->potentialInsertionModelPoint()), {0.5, 20.5},
                1e-6);
    EXPECT_GT(open->currentInsertionSafeMargin(), open->currentInsertionTolerance());
    // Over a point without extension: the handle's own cursor, the pen.
    EXPECT_EQ(hover(*open, transformer.viewPointForModelPoint({40.5, 40.5})),
              std::optional<platform::Cursor>(DLIcons::cursorPen()));
    // Empty space, extension off: the view's default.
    EXPECT_EQ(hover(*open, transformer.viewPointForModelPoint({90, 90})), std::nullopt);
    // A modifier key with a selection asks for extension: the plus again.
    open->setSelection({editingHandle(*open, 2)});
    // The selection must be set before the key is held: the hover driver asks for extension only
    // when a modifier is down and the selection is not empty.
    hold(platform::ModifierFlag::Control);
    EXPECT_EQ(hover(*open, transformer.viewPointForModelPoint({90, 90})),
              std::optional<platform::Cursor>(DLIcons::cursorPenAdd()));
    EXPECT_TRUE(open->proposedPath().has_value()) << "the segment a click would add";
    hold(0);
}

TEST_F(BezierEditingTest, NudgesMoveTheGraphicOrOnlyTheSelectedPoints)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}));
    const Point anchorBefore = shape->anchor();
    canvas->lockAutoresizing();
    // Without point editing the whole graphic moves: the anchor takes the offset and the points
    // follow it on the canvas.
    shape->fineMoveByOffset({3, 0});
    canvas->unlockAutoresizing();
    step();
    expectPoint(shape->anchor(), {anchorBefore.x + 3, anchorBefore.y}, 1e-6);
    expectPoint(canvasPosition(*shape, 1), {43, 0}, 1e-6);
    // The anchor keeps its relation to the points.
    expectPoint(shape->path()->positionOfPathPointAtIndex(1, 0), {40, 0}, 1e-6);

    startEditing(*shape);
    shape->setSelection({editingHandle(*shape, 1)});
    // While editing with a selection only the selected point moves, from (43, 0) to (43, 2). Point
    // 2 keeps the place the first nudge gave it, (43, 40).
    shape->fineMoveByOffset({0, 2});
    step();
    expectPoint(canvasPosition(*shape, 1), {43, 2}, 1e-6);
    expectPoint(canvasPosition(*shape, 2), {43, 40}, 1e-6);
}

TEST_F(BezierEditingTest, NudgesUnderOneLockEachStartFromTheLockedPlace)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}));
    canvas->lockAutoresizing();
    shape->fineMoveByOffset({3, 0});
    // Each offset counts from the place held when the lock was taken, so the second replaces the
    // first. Point 1 ends at 40 + 5 = 45 and not at 40 + 3 + 5 = 48.
    shape->fineMoveByOffset({5, 2});
    canvas->unlockAutoresizing();
    step();
    expectPoint(canvasPosition(*shape, 1), {45, 2}, 1e-6);
}

TEST_F(BezierEditingTest, SteppingMovesTheSelectionOnlyWhileEditing)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}}));
    startEditing(*shape);
    shape->setSelection({editingHandle(*shape, 1)});
    step();
    shape->selectSubsequentPathPoint();
    ASSERT_EQ(shape->selection().size(), 1u);
    EXPECT_EQ(shape->selection().front()->index(), 2);
    // Two steps back from point 2 lead over point 1 to point 0.
    shape->selectPreviousPathPoint();
    shape->selectPreviousPathPoint();
    EXPECT_EQ(shape->selection().front()->index(), 0);
    {
        DLChangeBracket changes(*document);
        shape->setIsBeingEdited(false);
    }
    // The selection kept in the path is compared as a whole, so stepping outside editing may
    // neither move it nor clear it.
    const auto before = shape->path()->selectedPathPoints();
    shape->selectSubsequentPathPoint();
    EXPECT_EQ(shape->path()->selectedPathPoints(), before);
}

TEST_F(BezierEditingTest, DeletingRemovesTheSelectedPoints)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 40}, {0, 40}}));
    startEditing(*shape);
    shape->setSelection({editingHandle(*shape, 1)});
    shape->deleteWhileEditing();
    step();
    EXPECT_EQ(shape->path()->numberOfPointsInContour(0), 3);
    // The former point 2 has moved up to index 1.
    expectPoint(canvasPosition(*shape, 1), {40, 40}, 1e-6);
}

TEST_F(BezierEditingTest, ThePenMakesAOnePointPathWhoseHandleFollowsTheDrag)
{
    auto pen = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
    canvas->rootGroup()->addGraphic(pen);
    step();
    const Point press{20.2, 30.7};
    // The expected place goes through the same alignment as the pen, using the graphic's own
    // border width, so the test does not fix a number for it.
    const Point aligned = DLPointAlignedForLineWidth(press, pen->alignmentBorderWidth());
    // A press without a drag. The pen leaves extension on, so that a further press can continue
    // the path from this point.
    create(*pen, transformer.viewPointForModelPoint(press), {}, false, {});
    EXPECT_TRUE(pen->wantsExtension());
    ASSERT_EQ(pen->path()->numberOfPathPointsInAllContours(), 1);
    expectPoint(pen->canvasFromGroupTransform().transformPoint(pen->anchor()), aligned, 1e-9);
    // The anchor itself sits at the aligned press, so the single point has shape coordinates (0,
    // 0). With no drag its exiting control point lies on it, which makes the handle zero long.
    expectPoint(pen->path()->positionOfPathPointAtIndex(0, 0), {0, 0});
    expectPoint(pen->path()->pathPointAtIndex(0, 0).exitingControlPoint(), {0, 0});

    // The handle is measured between two aligned points, not between the raw 20.2 and 40.
    const Point drag = DLPointAlignedForLineWidth(Point{40, 30.7}, pen->alignmentBorderWidth());
    // Runs the pen again on the same graphic. The path is made anew with one point, and the drag
    // shapes that point's handle instead of adding a second point.
    create(*pen, transformer.viewPointForModelPoint(press), {transformer.viewPointForModelPoint({40, 30.7})}, false, {});
    ASSERT_EQ(pen->path()->numberOfPathPointsInAllContours(), 1);
    expectPoint(pen->path()->pathPointAtIndex(0, 0).exitingControlPoint(), {drag.x - aligned.x, drag.y - aligned.y},
                1e-9);
}
