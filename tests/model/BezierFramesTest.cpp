// A Bézier in resizing frames: which frame each point follows (smallest
// frame first, edges within the tolerance, the group's entry always there),
// the has-frame answer with and without a selection, dependence by frame
// compatibility, point-by-point resizing by alignment (handles stretched on
// proportional axes), a plain group scaling every point, the inspector's
// point springs, and no size springs.
#include "BezierDragTestSupport.h"

#include "model/graphics/DLGraphicContext.h"
#include "model/graphics/DLOval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

// Sorted so that a comparison does not hang on the order in which handles come out of the
// assignment. Contour and handle type are dropped: every Bézier here has one contour, and a point
// listed twice would show as a repeated index.
std::vector<qint64> framesIndexes(const std::vector<DLBezierControlPointGizmoPtr>& handles)
{
    std::vector<qint64> indexes;
    for (const auto& h : handles)
        indexes.push_back(h->index());
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Finds the handle by index on contour 0 with type 0, and gives null if there is none. Callers put
// the result straight into setSelection, so they must ask for an index the path has.
DLBezierControlPointGizmoPtr framesHandle(const DLBezier& bezier, qint64 index)
{
    for (const auto& h : bezier.controlPointGizmos())
        if (h->index() == index && h->contourIndex() == 0 && h->type() == 0)
            return h;
    return nullptr;
}

} // namespace

// The helpers share one pattern: change the model inside a DLChangeBracket, let the bracket close,
// then call step(). The inner braces matter, since without them the bracket would still be open
// when step() runs. Expected values are written in group space, the space of the frames' rects.
class BezierFramesTest : public BezierDragTest {
protected:
    // Stores alignments for the points (index, x, y) in one step.
    void align(DLBezier& bezier, std::initializer_list<std::tuple<qint64, qint64, qint64>> alignments)
    {
        // Starts from the stored data, so points that are not listed keep what they have. Entries
        // are keyed by the point's identifier, not its index. A listed point gets a fresh entry,
        // so both its x and y alignment are replaced.
        DLPathPointDataDictionary data = bezier.pathPointData();
        for (const auto& [index, x, y] : alignments)
            data[bezier.path()->identifierOfPointAtIndex(index, 0)] =
                DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(x, y);
        {
            DLChangeBracket changes(*document);
            bezier.setPathPointData(data);
        }
        step();
    }

    // One drag step of the frame to the rect (its own shape space), as the
    // canvas view runs it.
    void resize(DLFrame& frame, const Rect& to)
    {
        // Taken from the frame before anything changes.
        const auto context = modificationContext(frame);
        {
            DLChangeBracket changes(*document);
            // The lock has to come before setX: it records each graphic's path and frame
            // assignment as they are at that moment, and the resize must start from the state
            // before the frame moved. The unlock drops that record again.
            canvas->lockAutoresizing();
            frame.setX(to.origin.x, to.origin.y, to.size.width, to.size.height, DLAnchorModeKeep, context);
            canvas->unlockAutoresizing();
        }
        step();
    }

    // A Bézier through the points (group space) that keeps its anchor on
    // its bounds' corner, so that it follows frames point by point.
    std::shared_ptr<DLBezier> framedBezier(std::initializer_list<Point> points,
                                           const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        // Without a parent the Bézier goes into the root group. The points are then taken from the
        // group's space to the canvas, which is the space newBezier is given them in.
        const auto group = parent ? parent : canvas->rootGroup();
        auto bezier = newBezier(polyline(points, false).transformedBy(group->canvasFromShapeTransform()), group);
        // 2 means the Bézier follows frames point by point. Other tests meet 1, following as a
        // whole graphic, and 0, following no frame because a point is bound. The alignment tests
        // mean nothing unless this holds.
        EXPECT_EQ(bezier->frameCompatibility(), 2);
        return bezier;
    }

    // Gives the point these handles (offsets from it).
    void giveHandles(DLBezier& bezier, qint64 index, Point entering, Point exiting)
    {
        // Edits a copy and sets it back as a whole. The position is read first and handed back
        // unchanged, so only the two handles differ.
        auto copy = bezier.path()->copy();
        Point position;
        copy->getPosition(&position, nullptr, nullptr, index, 0);
        copy->setPathPointAtIndex(index, 0, position, entering, exiting);
        {
            DLChangeBracket changes(*document);
            bezier.setPath(copy);
        }
        step();
    }

    // Path positions are in the Bézier's own shape space; the transform makes them comparable with
    // the frames' rects.
    Point groupPosition(const DLBezier& bezier, qint64 index) const
    {
        return bezier.groupFromShapeTransform().transformPoint(bezier.path()->positionOfPathPointAtIndex(index, 0));
    }
};

// The small frame lies inside the big one, so points 1 and 2 are in both and size has to decide.
// Its right edge is at 50 + 50 = 100: point 2 is 0.0005 beyond and still counts as inside, while
// point 4 is 0.01 beyond and falls back to the big frame. Point 3 is in neither and goes to the
// root group.
TEST_F(BezierFramesTest, PointsFollowTheSmallestFrameThatHoldsThem)
{
    auto big = newFrame(Rect(0, 0, 200, 200));
    auto small = newFrame(Rect(50, 50, 50, 50));
    auto bezier = framedBezier({{10, 10}, {60, 60}, {100.0005, 70}, {300, 300}, {100.01, 70}});

    const auto assignment = bezier->frameToControlPointDictionary();
    // Stops the test here on a wrong size, before at() is asked for a key that may be absent.
    ASSERT_EQ(assignment.size(), 3u);
    EXPECT_EQ(framesIndexes(assignment.at(small->key())), (std::vector<qint64>{1, 2})) << "edges within 0.001";
    EXPECT_EQ(framesIndexes(assignment.at(big->key())), (std::vector<qint64>{0, 4}));
    EXPECT_EQ(framesIndexes(assignment.at(canvas->rootGroup()->key())), std::vector<qint64>{3});

    // The same assignment read from the other side, point by point; it must agree with the
    // dictionary above.
    const std::shared_ptr<DLGraphic> expected[] = {big, small, small, canvas->rootGroup(), big};
    for (qint64 i = 0; i < 5; ++i)
        EXPECT_EQ(bezier->frameForPointAtIndex(i, 0), expected[i]) << i;
    EXPECT_TRUE(bezier->dependsOnFrame(*small));
    EXPECT_TRUE(bezier->dependsOnFrame(*canvas->rootGroup()));
    EXPECT_TRUE(bezier->dependsOnFrameIgnoringAutoresizingInProgress(*big));

    // No point in any frame: the group's entry is still there.
    auto outside = framedBezier({{400, 400}, {500, 420}});
    const auto alone = outside->frameToControlPointDictionary();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(framesIndexes(alone.at(canvas->rootGroup()->key())), (std::vector<qint64>{0, 1}));
    EXPECT_FALSE(outside->dependsOnFrame(*big));
    // The root group's entry does not count as having a frame, although the Bézier depends on that
    // group.
    EXPECT_FALSE(outside->hasFrame());
}

TEST_F(BezierFramesTest, ABezierWithoutGroupFollowsNothing)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    // Made on the canvas but never added to a group. Both points would lie inside the frame, so
    // only the absent group can explain the empty answers below.
    auto loose = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
    {
        DLChangeBracket changes(*document);
        loose->setPath(DLPath::pathFromBezierPath(polyline({{10, 10}, {20, 20}}, false)));
    }
    step();
    EXPECT_TRUE(loose->frameToControlPointDictionary().empty());
    EXPECT_FALSE(loose->frameForPointAtIndex(0, 0));
    EXPECT_FALSE(loose->dependsOnFrame(*frame));
    EXPECT_FALSE(loose->calculatedHasFrame());
}

TEST_F(BezierFramesTest, HasFrameLooksAtTheSelectionOrAtEveryPoint)
{
    newFrame(Rect(0, 0, 100, 100));
    // Only point 0 lies in the frame; points 1 and 2 are well outside.
    auto bezier = framedBezier({{10, 10}, {300, 300}, {320, 300}});
    EXPECT_TRUE(bezier->calculatedHasFrame()) << "nothing selected: any point in a frame";
    EXPECT_TRUE(bezier->hasFrameAndIsFullyCompatible());
    startEditing(*bezier);
    struct Case {
        std::vector<qint64> selection;
        bool hasFrame;
    };
    // One selected point in a frame is enough: {0, 2} answers true although point 2 is outside,
    // and {1, 2} answers false although the unselected point 0 is inside.
    for (const Case& c : {Case{{1}, false}, Case{{0}, true}, Case{{1, 2}, false}, Case{{0, 2}, true}}) {
        std::vector<DLBezierControlPointGizmoPtr> handles;
        for (qint64 i : c.selection)
            handles.push_back(framesHandle(*bezier, i));
        bezier->setSelection(handles);
        EXPECT_EQ(bezier->calculatedHasFrame(), c.hasFrame) << c.selection.front();
    }
}

TEST_F(BezierFramesTest, ResizingAFrameMovesEachPointByItsAlignment)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    // Points 10 from the left, 10 from the right, 10 from the left again
    // (with handles), and one outside the frame.
    auto bezier = framedBezier({{10, 50}, {90, 50}, {10, 20}, {150, 20}});
    giveHandles(*bezier, 2, {-4, 3}, {6, -2});
    // An alignment of 1 keeps the distance to the low edge (left or bottom), 0 keeps it to the
    // high edge (right or top), and 2 scales with the frame. Point 3 gets none, as it lies outside
    // the frame and should not move.
    align(*bezier, {{0, 1, 0}, {1, 0, 0}, {2, 2, 2}});

    // The width doubles and the height stays. Point 0 stays 10 from the left; point 1 stays 10
    // from the right, so 90 becomes 190; point 2 scales from 10 to 20.
    resize(*frame, Rect(0, 0, 200, 100));
    expectRect(frame->rectInGroupSpace(), 0, 0, 200, 100);
    expectPoint(groupPosition(*bezier, 0), 10, 50);
    expectPoint(groupPosition(*bezier, 1), 190, 50);
    expectPoint(groupPosition(*bezier, 2), 20, 20);
    expectPoint(groupPosition(*bezier, 3), 150, 20);
    Point entering, exiting;
    bezier->path()->getPosition(nullptr, &entering, &exiting, 2, 0);
    // The x parts double with the width, -4 to -8 and 6 to 12. The y parts are proportional too,
    // but the height ratio is 1, so 3 and -2 stay.
    expectPoint(entering, -8, 3);
    expectPoint(exiting, 12, -2);

    // Vertically: keeping the distance to the top edge, to the bottom edge, or scaling.
    resize(*frame, Rect(0, 0, 200, 50));
    // This resize starts from the result of the first one. Point 0 was 50 below the top edge at
    // 100, and the top edge is now at 50, which leaves it at 0. Point 2 scales by 50 / 100, from
    // 20 to 10.
    expectPoint(groupPosition(*bezier, 0), 10, 0);   // y alignment 0: 50 below the top stays 50 below
    expectPoint(groupPosition(*bezier, 2), 20, 10);  // proportional
    bezier->path()->getPosition(nullptr, &entering, &exiting, 2, 0);
    // Only the height changed, so x keeps the -8 of the first resize while y goes from 3 to 1.5.
    expectPoint(entering, -8, 1.5);
}

// An old width of 0 gives no ratio to scale by (50 / 0), so x positions and the handles' x parts
// must stay as they are. The height goes from 100 to 200, and everything on y doubles: 20 to 40,
// 80 to 160, and the handles' 3 and -2 to 6 and -4.
TEST_F(BezierFramesTest, AFrameWithoutExtentOnAnAxisLeavesThatAxisUnscaled)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    auto bezier = framedBezier({{0, 20}, {0, 80}});
    giveHandles(*bezier, 0, {-4, 3}, {6, -2});
    align(*bezier, {{0, 2, 2}, {1, 2, 2}});
    {
        DLChangeBracket changes(*document);
        canvas->lockAutoresizing();
        // Called directly with rects written by hand, because the frame itself is 100 wide and
        // keeps its size; the zero width exists only in the old rect passed here.
        bezier->resizeWithFrame(frame, Rect(0, 0, 0, 100), Rect(0, 0, 50, 200));
        canvas->unlockAutoresizing();
    }
    step();
    expectPoint(groupPosition(*bezier, 0), 0, 40);
    expectPoint(groupPosition(*bezier, 1), 0, 160);
    Point entering, exiting;
    bezier->path()->getPosition(nullptr, &entering, &exiting, 0, 0);
    expectPoint(entering, -4, 6);
    expectPoint(exiting, 6, -4);
}

TEST_F(BezierFramesTest, APlainGroupScalesEveryPointWhateverItsAlignment)
{
    auto group = newGroup();
    auto bezier = framedBezier({{0, 0}, {100, 50}, {40, 10}}, group);
    // Three different mixes of alignments, none of them proportional, so a point that obeyed its
    // own would miss the scaled position.
    align(*bezier, {{0, 0, 1}, {1, 1, 0}, {2, 0, 0}});
    // Group rect and point positions are copied before the resize, since the expected values are
    // worked out from them afterwards.
    const Rect before(group->x(), group->y(), group->width(), group->height());
    std::vector<Point> old;
    for (qint64 i = 0; i < 3; ++i)
        old.push_back(groupPosition(*bezier, i));
    group->smartResizeToRect(Rect(before.origin.x, before.origin.y, before.size.width * 2, before.size.height * 3));
    step();
    for (qint64 i = 0; i < 3; ++i) {
        // Each point's distance from the group's origin is multiplied by 2 across and 3 up: a
        // point 40 right of the origin and 10 above it ends 80 right and 30 above.
        const Point expected{before.origin.x + (old[i].x - before.origin.x) * 2,
                             before.origin.y + (old[i].y - before.origin.y) * 3};
        expectPoint(groupPosition(*bezier, i), expected.x, expected.y, 1e-6);
    }
}

TEST_F(BezierFramesTest, PointSpringKeysReadAndWriteAlignments)
{
    newFrame(Rect(0, 0, 500, 500));
    auto bezier = framedBezier({{0, 0}, {100, 50}, {40, 10}});
    struct Case {
        qint64 xAlignment;
        const char* key;
        bool value;
        qint64 expected;
    };
    // The two keys for an axis are two views of one alignment: 0 is a fixed margin on the max
    // side, 1 a fixed margin on the min side, 2 both flexible. Clearing MaxX on 2 therefore gives
    // 0, and setting it on 0 gives 2. The last case sets MaxX on 1, where that side is flexible
    // already, and nothing changes.
    const Case writes[] = {
        {2, "flexibleControlPointMaxX", false, 0}, {0, "flexibleControlPointMaxX", true, 2},
        {2, "flexibleControlPointMinX", false, 1}, {1, "flexibleControlPointMinX", true, 2},
        {1, "flexibleControlPointMaxX", true, 1},
    };
    for (const Case& c : writes) {
        // Puts all three points back to the case's starting alignment, so no case depends on the
        // one before. Nothing is being edited yet, so the write below reaches every point.
        align(*bezier, {{0, c.xAlignment, 0}, {1, c.xAlignment, 0}, {2, c.xAlignment, 0}});
        bezier->setValueForKey(Value(c.value), QString::fromLatin1(c.key));
        step();
        for (qint64 i = 0; i < 3; ++i)
            EXPECT_EQ(bezier->alignmentOfPointAtIndex(i, 0, true), c.expected) << c.key << " from " << c.xAlignment;
    }

    // Reads: per point, over the selection while editing.
    align(*bezier, {{0, 1, 0}, {1, 0, 2}, {2, 1, 0}});
    // The x alignments are 1, 0, 1, so MinX reads false, true, false. Points that disagree give
    // the multiple-values marker instead of a bool.
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMinX")), Value::multipleValues());
    startEditing(*bezier);
    // Points 0 and 2 agree on both axes (x 1, y 0), so each of the four keys now gives one plain
    // value.
    bezier->setSelection({framesHandle(*bezier, 0), framesHandle(*bezier, 2)});
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMinX")), Value(false));
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMaxX")), Value(true));
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMinY")), Value(true));
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMaxY")), Value(false));
    bezier->setSelection({framesHandle(*bezier, 1)});
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMaxY")), Value(true));
    // Point 1 has y alignment 2. Clearing its min side turns that into 1, while point 0 keeps 0.
    // The last argument of alignmentOfPointAtIndex picks the axis: true for x, false for y.
    bezier->setValueForKey(Value(false), QStringLiteral("flexibleControlPointMinY"));
    step();
    EXPECT_EQ(bezier->alignmentOfPointAtIndex(1, 0, false), 1) << "only the selected point";
    EXPECT_EQ(bezier->alignmentOfPointAtIndex(0, 0, false), 0);
}

// The rotation is what makes this Bézier follow as a whole. The same point spring keys then read
// and write the graphic's own flexibleMinX and flexibleMinY, and no per-point data is created.
TEST_F(BezierFramesTest, AWholeGraphicFollowerUsesItsOwnSprings)
{
    newFrame(Rect(0, 0, 500, 500));
    auto bezier = placedBezier({{0, 0}, {100, 50}});
    {
        DLChangeBracket changes(*document);
        bezier->setRotation(20);
    }
    step();
    ASSERT_EQ(bezier->frameCompatibility(), 1);
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMinX")), Value(bezier->flexibleMinX()));
    // The write uses the opposite of the current value, so it has to change something whatever the
    // default is.
    const bool before = bezier->flexibleMinY();
    bezier->setValueForKey(Value(!before), QStringLiteral("flexibleControlPointMinY"));
    step();
    EXPECT_EQ(bezier->flexibleMinY(), !before);
    EXPECT_TRUE(bezier->pathPointData().empty()) << "the points' alignments are left alone";
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMinY")), Value(!before));
}

TEST_F(BezierFramesTest, BoundPointsDependOnTheGroupOnlyAndThereAreNoSizeSprings)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    auto w = variable(QStringLiteral("w"), 40);
    auto bezier = placedBezier({{10, 10}, {60, 60}});
    startEditing(*bezier);
    // The binding below acts on the selected handle, so point 0 must be selected first.
    bezier->setSelection({framesHandle(*bezier, 0)});
    {
        DLChangeBracket changes(*document);
        // Binds the point's x to the variable. Both points lie inside the frame, so the missing
        // dependence below comes from the binding and not from their place.
        bezier->setValueForKey(Value(w), QStringLiteral("displayControlPointX__VAR"));
    }
    step();
    EXPECT_EQ(bezier->frameCompatibility(), 0);
    EXPECT_FALSE(bezier->dependsOnFrame(*frame));
    EXPECT_TRUE(bezier->dependsOnFrame(*canvas->rootGroup()));
    EXPECT_FALSE(bezier->calculatedHasFrame());

    {
        DLChangeBracket changes(*document);
        // Both setters are called with true and the getters must still answer false.
        bezier->setFlexibleWidth(true);
        bezier->setFlexibleHeight(true);
    }
    EXPECT_FALSE(bezier->flexibleWidth());
    EXPECT_FALSE(bezier->flexibleHeight());
}

TEST_F(BezierFramesTest, TheAutoresizingContextKeepsThePathAndTheAssignment)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    auto bezier = framedBezier({{10, 10}, {160, 60}});
    // Read before the lock, to compare with the locked path after the live one has moved.
    const Point shape = bezier->path()->positionOfPathPointAtIndex(0, 0);
    canvas->lockAutoresizing();
    {
        auto copy = bezier->path()->copy();
        // Moves the live path 500 to the right, so point 0 is far outside the frame's 100. While
        // the lock holds, dependsOnFrame must still answer from the recorded assignment; after the
        // unlock it goes by the moved points and turns false.
        copy->moveByOffset({500, 0});
        DLChangeBracket changes(*document);
        bezier->setPath(copy);
    }
    // Still what it was at the lock.
    expectPoint(bezier->lockedAutoresizingPath()->positionOfPathPointAtIndex(0, 0), shape.x, shape.y);
    const auto locked = bezier->lockedFrameToControlPointDictionary();
    EXPECT_EQ(framesIndexes(locked.at(frame->key())), std::vector<qint64>{0});
    EXPECT_TRUE(bezier->dependsOnFrame(*frame)) << "the locked assignment counts while resizing";
    canvas->unlockAutoresizing();
    step();
    EXPECT_FALSE(bezier->dependsOnFrame(*frame));
}

namespace {

// A value spelled out to the bit (doubles in hexadecimal, so -0 and 0
// differ), graphics by their place in the given list, other objects by hash.
std::string spelledOut(const Value& v, const std::vector<DLGraphicPtr>& graphics)
{
    using Type = Value::Type;
    // "%a" writes a double exactly, so two texts are equal only if the numbers are, down to the
    // sign of a zero. The longest such text fits easily in 64 characters.
    const auto number = [](double d) {
        char text[64];
        std::snprintf(text, sizeof text, "%a", d);
        return std::string(text);
    };
    switch (v.type()) {
    case Type::Real: return "real " + number(v.toDouble());
    case Type::Integer: return "integer " + std::to_string(v.toInteger());
    case Type::Bool: return v.toBool() ? "true" : "false";
    case Type::String: return "string '" + v.toString().toStdString() + "'";
    case Type::Point: return "point " + number(v.toPoint().x) + " " + number(v.toPoint().y);
    case Type::Rect: {
        const Rect r = v.toRect();
        return "rect " + number(r.origin.x) + " " + number(r.origin.y) + " " + number(r.size.width) + " "
               + number(r.size.height);
    }
    case Type::Array: {
        std::string s = "array [";
        for (const Value& e : v.toArray())
            s += " " + spelledOut(e, graphics);
        return s + " ]";
    }
    case Type::Dictionary: {
        std::string s = "dictionary {";
        // Entries are written in the dictionary's own order, so comparing two texts also compares
        // the order of the keys.
        for (const auto& [key, value] : v.toDictionary().entries())
            s += " " + spelledOut(key, graphics) + ": " + spelledOut(value, graphics);
        return s + " }";
    }
    case Type::Object: {
        const auto object = v.toObject();
        // For an object that is no graphic the cast gives null. That matches nothing as long as
        // the list holds no null pointers, and the object goes on to the cases below.
        const auto at = std::find(graphics.begin(), graphics.end(), std::dynamic_pointer_cast<DLGraphic>(object));
        if (at != graphics.end())
            return "graphic #" + std::to_string(at - graphics.begin());
        // The locked path is a copy of its own: compared by its points.
        if (const auto path = std::dynamic_pointer_cast<DLPath>(object))
            return "path " + path->description().toStdString();
        const platform::Object& held = *object;
        // typeid on a reference gives the object's actual class, not the static type
        // platform::Object.
        return std::string("object ") + typeid(held).name() + " hash " + std::to_string(v.hash());
    }
    // Only the type's number is written, so a difference in the value itself does not show. A type
    // whose value matters needs its own case above.
    default: return "type " + std::to_string(int(v.type()));
    }
}

// Wraps the context as a Value so that it goes through the dictionary case above.
std::string spelledOut(const platform::ValueDictionary& context, const std::vector<DLGraphicPtr>& graphics)
{
    return spelledOut(Value(context), graphics);
}

// Walks depth first: the group itself, its frames, then its shapes, going into an inner group
// where it occurs. The order matters, as spelledOut names a graphic by its place in this list.
void collectGraphics(const std::shared_ptr<DLGroup>& group, std::vector<DLGraphicPtr>& into)
{
    into.push_back(group);
    for (const auto& graphic : group->frames())
        into.push_back(graphic);
    for (const auto& graphic : group->shapesAndGroups()) {
        if (auto inner = std::dynamic_pointer_cast<DLGroup>(graphic))
            collectGraphics(inner, into);
        else
            into.push_back(graphic);
    }
}

} // namespace

TEST_F(BezierFramesTest, EveryLockedContextIsTheGraphicsOwnToTheBit)
{
    // Frames, groups turned and scaled differently (siblings of each share
    // their group's transforms), path graphics with radial gradient values
    // and framed Béziers: each graphic's locked context holds, key by key in
    // the same order, what it gives when asked on its own, and its group's
    // transforms as made afresh, to the bit.
    auto outer = newFrame(Rect(0, 0, 400, 400));
    auto inner = newFrame(Rect(20, 20, 150, 150));
    auto turned = newGroup();
    auto scaled = newGroup();
    auto nested = newGroup(turned);
    {
        DLChangeBracket changes(*document);
        turned->setRotation(30);
        scaled->setScaleY(-2);
        nested->setRotation(-45);
    }
    step();
    // Sibling groups whose transforms differ only in the sign of a zero:
    // one mirrored, one turned half round and flipped.
    auto mirrored = newGroup();
    auto halfTurned = newGroup();
    {
        DLChangeBracket changes(*document);
        mirrored->setScaleX(-1);
        halfTurned->setRotation(180);
        halfTurned->setScaleY(-1);
    }
    step();
    auto inMirrored = newRect(mirrored);
    auto inHalfTurned = newRect(halfTurned);
    {
        const auto m = inMirrored->groupFromCanvasTransform();
        const auto h = inHalfTurned->groupFromCanvasTransform();
        // Guards the premise of the pair: == treats 0 and -0 as equal, the raw bytes do not.
        // Without both, the pair check near the end would prove nothing about a reused transform.
        ASSERT_TRUE(m == h);
        ASSERT_NE(std::memcmp(&m, &h, sizeof m), 0);
    }
    for (int i = 0; i < 3; ++i) {
        for (const auto& group : {turned, scaled, nested}) {
            auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
            group->addGraphic(oval);
            DLChangeBracket changes(*document);
            oval->setX(10.0 * i);
            oval->setWidth(30 + i);
            // The -0.0 is deliberate input: a value that loses its sign on the way through the
            // context would be spelled differently.
            oval->setFillGradientStartCenter(Point(0.25 * i, -0.0));
            oval->setFillGradientEndCenter(Point(0.75, 0.5 + i));
            oval->setFillGradientStartRadius(0.125 * i);
            oval->setFillGradientEndRadius(0.9);
        }
        newRect(i % 2 ? scaled : turned)->setRotation(15.0 * i);
    }
    step();
    // The first Bézier has its points in both frames and the second only in the outer one, so the
    // two contexts hold different assignments.
    framedBezier({{30, 30}, {60, 90}, {140, 40}});
    framedBezier({{5, 5}, {300, 350}});
    auto bent = newBezier(polyline({{-20, 10}, {15, 45}, {70, 20}}, false), nested);

    std::vector<DLGraphicPtr> graphics;
    collectGraphics(canvas->rootGroup(), graphics);
    // The scene comes to 25 graphics: the root group, 2 frames, 5 groups, 9 ovals, 5 rectangles
    // and 3 Béziers. The bound catches a walk that skips a branch, which would leave the loops
    // below checking little.
    ASSERT_GE(graphics.size(), 20u);
    // A graphic's group transforms as the context holds them, and as made
    // afresh from the graphic.
    const auto groupTransformsIn = [&](const platform::ValueDictionary& context) {
        return spelledOut(context.value(Value(DLContextKey::canvasFromGroupTransform)), graphics) + " / "
               + spelledOut(context.value(Value(DLContextKey::groupFromCanvasTransform)), graphics);
    };
    // Wrapped into Values the same way, so that both texts have the same form and can be compared
    // directly.
    const auto groupTransformsOf = [&](const DLRectangularGraphic& graphic) {
        return spelledOut(DLValueWithTransform(graphic.canvasFromGroupTransform()), graphics) + " / "
               + spelledOut(DLValueWithTransform(graphic.groupFromCanvasTransform()), graphics);
    };
    canvas->lockAutoresizing();
    // The locked contexts are spelled out before any graphic is asked for a new one, so the texts
    // show what the lock itself made.
    std::vector<std::string> locked;
    for (const auto& graphic : graphics)
        locked.push_back(spelledOut(graphic->lockedAutoresizingContext(), graphics));
    // The root group has no group of its own and so no group transforms to compare; the condition
    // skips it.
    for (size_t i = 0; i < graphics.size(); ++i)
        if (const auto r = std::dynamic_pointer_cast<DLRectangularGraphic>(graphics[i]); r && r->group())
            EXPECT_EQ(groupTransformsIn(r->lockedAutoresizingContext()), groupTransformsOf(*r)) << i;
    // The lock walks the tree (siblings consecutive, so that each reuses
    // the group transforms its predecessor made); asked again in the
    // opposite order, each graphic has another predecessor.
    for (size_t i = graphics.size(); i-- > 0;) {
        EXPECT_EQ(locked[i], spelledOut(graphics[i]->autoresizingContext(), graphics)) << i;
        EXPECT_FALSE(graphics[i]->lockedAutoresizingContext().isEmpty()) << i;
    }
    // Each of the pair asked right after the other: the zero keeps its sign.
    for (const auto& [first, second] : {std::pair{inMirrored, inHalfTurned}, std::pair{inHalfTurned, inMirrored}}) {
        (void)first->autoresizingContext();
        EXPECT_EQ(groupTransformsIn(second->autoresizingContext()), groupTransformsOf(*second));
    }
    // Pins the number of entries in a Bézier's context; adding or dropping a key means changing
    // this number.
    EXPECT_EQ(bent->lockedAutoresizingContext().count(), 16);
    canvas->unlockAutoresizing();
    // The unlock must leave no recorded context behind on any graphic.
    for (const auto& graphic : graphics)
        EXPECT_TRUE(graphic->lockedAutoresizingContext().isEmpty());
}
