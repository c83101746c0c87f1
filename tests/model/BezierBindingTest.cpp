// Bound point coordinates of a Bézier: the display space of the inspector's
// control-point keys, aggregated reads over the selection, binding and
// unbinding coordinates to variables with offsets from the selection's
// mean, and the path and the providers kept in step through drags, typed
// coordinates and offsets, variable changes, canvas flips, anchor moves,
// renames and replacements; a seeded random walk of all of them never finds
// the two sides apart.
#include "BezierDragTestSupport.h"

#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocumentChanges.h"
#include "model/library/DLColor.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <limits>
#include <random>

using platform::Point;
using platform::Value;

namespace {

// Linear search through the gizmos of the first contour; the result is null when no gizmo matches.
// Callers look handles up by index each time instead of keeping them, and `select` passes on
// whatever it gets, so indexes must name existing points.
DLBezierControlPointGizmoPtr bindingHandle(const DLBezier& bezier, qint64 index, qint64 type = 0)
{
    for (const auto& h : bezier.controlPointGizmos())
        if (h->index() == index && h->contourIndex() == 0 && h->type() == type)
            return h;
    return nullptr;
}

// Null has two causes that the tests treat alike: the point has no data entry at all, or it has an
// entry whose provider for this axis is not set. A test that must tell the two apart asks
// `pathPointDataForPointAtIndex` directly.
std::shared_ptr<DLValueProviderExpression> bindingProvider(const DLBezier& bezier, qint64 index, bool horizontal)
{
    auto data = bezier.pathPointDataForPointAtIndex(index, 0);
    if (!data)
        return nullptr;
    return horizontal ? data->providerCentralX() : data->providerCentralY();
}

QString bindingText(const DLBezier& bezier, qint64 index, bool horizontal)
{
    auto provider = bindingProvider(bezier, index, horizontal);
    return provider ? provider->expression() : QStringLiteral("(unbound)");
}

// Derived from the path alone, never from the provider. Comparing it with a provider's value
// therefore compares the two separately stored descriptions of a point.
Point bindingDisplay(const DLBezier& bezier, qint64 index)
{
    return bezier.displayPositionForControlPointPosition(bezier.path()->positionOfPathPointAtIndex(index, 0));
}

bool bindingIsMultiple(const Value& v)
{
    return v == Value::multipleValues();
}

} // namespace

// Fixture whose helpers run each model edit inside a change bracket and call `step()` once the
// bracket is closed. Tests that edit without the helpers keep to the same order by hand.
class BezierBindingTest : public BezierDragTest {
protected:
    // A placed Bézier in point-editing mode.
    std::shared_ptr<DLBezier> placed(std::initializer_list<Point> shapePoints, Point displayAnchor = {0, 0})
    {
        // The shape points are path coordinates and the anchor is a display coordinate. With the
        // anchor left at (0, 0), no rotation and no flip, the two spaces have the same numbers for
        // the shapes used here, which is why many tests compare them directly.
        auto bezier = placedBezier(shapePoints, displayAnchor);
        startEditing(*bezier);
        return bezier;
    }

    // Replaces the selection rather than adding to it. The control-point keys read and write just
    // the selected points, so this decides what the next `write` touches.
    void select(DLBezier& bezier, std::initializer_list<qint64> indexes)
    {
        std::vector<DLBezierControlPointGizmoPtr> handles;
        for (qint64 i : indexes)
            handles.push_back(bindingHandle(bezier, i));
        bezier.setSelection(handles);
    }

    // Goes through the string key as the inspector does. The inner block matters: it destroys the
    // bracket, ending the change, before `step()` runs. One call makes one undoable edit when it
    // changes something.
    void write(DLBezier& bezier, const Value& value, const QString& key)
    {
        {
            DLChangeBracket changes(*document);
            bezier.setValueForKey(value, key);
        }
        step();
    }

    // Changes the variable itself and not the Bézier, so any movement of bound points seen
    // afterwards came through their providers. The bracket is again closed before `step()`.
    void setValue(DLVariable& variable, double value)
    {
        {
            DLChangeBracket changes(*document);
            variable.setDoubleValue(value);
        }
        step();
    }

    // The variable is given its value and put in the document's library before it is returned, so
    // a test can bind to it at once. Its members appear in expressions as `p.x` and `p.y`.
    std::shared_ptr<DLVariable> pointVariable(const QString& name, Point value)
    {
        auto v = DLVariable::variableWithName(name, DLVariable::KindPoint);
        v->setPointValue(value);
        document->library()->addLibraryItem(v);
        step();
        return v;
    }
};

// Checks the conversion in both directions for the four combinations of flip and rotation, then
// the inspector's keys on top of it. Without rotation, display is the anchor plus the shape point,
// with y negated on a flipped canvas; with rotation the anchor drops out.
TEST_F(BezierBindingTest, DisplaySpaceFollowsTheCanvasOrientationAndTheAnchor)
{
    // The path keeps its bounds on the anchor (an untransformed Bézier),
    // unless it is rotated; the anchor is shown at (100, 50).
    struct Case {
        const char* what;
        bool flipped;
        bool rotated;
        Point display;             // of the shape point (10, 20)
        double shapeYForDisplay40; // the shape y that display y 40 stands for
        Point displayOfSecond;     // of the second point, (30, ±40)
    };
    // For the shape point (10, 20) and the anchor (100, 50): y up gives 50 + 20 = 70, y down gives
    // 50 - 20 = 30. Backwards, display y 40 is 40 - 50 = -10 with y up and 50 - 40 = 10 with y
    // down. Rotated, just the sign is left: 20 or -20.
    const Case cases[] = {
        {"y up", false, false, {110, 70}, -10, {130, 90}},
        {"y down", true, false, {110, 30}, 10, {130, 90}},
        {"y down, rotated: no anchor", true, true, {10, -20}, -40, {30, 40}},
        {"y up, rotated: no anchor", false, true, {10, 20}, 40, {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->setIsFlipped(c.flipped);
        step();
        // The second shape point is mirrored together with the canvas, so it is displayed at the
        // same place either way: 50 + 40 = 90 with y up, and 50 - (-40) = 90 with y down.
        const double s = c.flipped ? -1 : 1;
        auto bezier = placed({{0, 0}, {30, s * 40}}, {100, 50});
        if (c.rotated) {
            DLChangeBracket changes(*document);
            bezier->setRotation(30);
        }
        step();
        // Rotation is what makes the Bézier need a transformation, and that is the condition under
        // which the anchor leaves the conversion. Checking it first shows that the case really
        // tests the branch it names.
        EXPECT_EQ(bezier->needsTransformation(), c.rotated);
        expectPoint(bezier->displayPositionForControlPointPosition({10, 20}), c.display.x, c.display.y);
        // The inverse must lead back to the shape point that was converted above.
        expectPoint(bezier->controlPointPositionForDisplayPosition(c.display), 10, 20);
        EXPECT_NEAR(bezier->controlPointPositionForDisplayPosition({c.display.x, 40}).y, c.shapeYForDisplay40, 1e-9);
        // A vector is a difference of two points, so the anchor cancels out and only the sign of y
        // can change.
        expectPoint(bezier->displayVectorForControlPointVector({3, 4}), 3, s * 4);

        // The inspector's keys on the selected second point.
        select(*bezier, {1});
        EXPECT_NEAR(bezier->valueForKey(QStringLiteral("displayControlPointX")).toDouble(), c.displayOfSecond.x, 1e-9);
        EXPECT_NEAR(bezier->valueForKey(QStringLiteral("displayControlPointY")).toDouble(), c.displayOfSecond.y, 1e-9);
        // Taken before the write, because the conversion depends on the state of the Bézier and
        // the write changes the path. In the unrotated cases the y expected is -10 or 10; in the
        // rotated ones the point is already displayed at y 40, so the write must leave it in
        // place.
        const Point expected = bezier->controlPointPositionForDisplayPosition({c.displayOfSecond.x, 40});
        write(*bezier, Value(40.0), QStringLiteral("displayControlPointY"));
        expectPoint(bezier->path()->positionOfPathPointAtIndex(1, 0), 30, expected.y);
        // The first point was not selected and must not move, even though the write changed the
        // bounds of the path.
        expectPoint(bezier->path()->positionOfPathPointAtIndex(0, 0), 0, 0);
    }
}

// When several points are selected, a key answers one value if they agree and the multiple-values
// marker if they don't. Agreement has a tolerance for coordinates, and each suffix of a key
// aggregates its own quantity.
TEST_F(BezierBindingTest, ReadsAggregateOverTheSelection)
{
    struct Case {
        double secondX;
        bool multiple;
    };
    // The first point is at x 10. A distance of 0.0005 still counts as the same coordinate, while
    // 0.01 does not; the last case is exact equality.
    for (const Case& c : {Case{10.0005, false}, Case{10.01, true}, Case{10, false}}) {
        auto bezier = placed({{10, 0}, {c.secondX, 30}});
        select(*bezier, {0, 1});
        const Value x = bezier->valueForKey(QStringLiteral("displayControlPointX"));
        if (c.multiple) {
            EXPECT_TRUE(bindingIsMultiple(x)) << c.secondX;
        } else {
            ASSERT_TRUE(x.isNumber()) << c.secondX;
            // The tolerance lets the key answer with the coordinate of either point, or something
            // in between.
            EXPECT_NEAR(x.toDouble(), 10, 0.001);
        }
        // The y coordinates are 0 and 30 in each case, so this axis disagrees whatever x does; the
        // axes are aggregated separately.
        EXPECT_TRUE(bindingIsMultiple(bezier->valueForKey(QStringLiteral("displayControlPointY"))));
        // The coordinates may differ while these answers agree: neither point is bound, so the
        // result is a plain false, and further down an offset of 0, not the marker.
        EXPECT_EQ(bezier->valueForKey(QStringLiteral("displayControlPointX__USESVAR")), Value(false));
        EXPECT_EQ(bezier->valueForKey(QStringLiteral("displayControlPointX__ISBEINGLIMITED")), Value(false));
        EXPECT_EQ(bezier->valueForKey(QStringLiteral("displayControlPointY__VAROFFSET")), Value(0.0));
        EXPECT_TRUE(bindingIsMultiple(bezier->valueForKey(QStringLiteral("displayControlPointY__VAR"))))
            << "unbound coordinates name no variable";
    }

    // Nothing selected: every control-point key answers the no-selection
    // marker, and writes change nothing.
    auto bezier = placed({{10, 0}, {20, 30}});
    bezier->setSelection({});
    for (const char* key : {"displayControlPointX", "displayControlPointY__VAR", "displayControlPointX__VAROFFSET",
                            "displayControlPointY__USESVAR", "displayControlPointX__ISBEINGLIMITED"})
        EXPECT_EQ(bezier->valueForKey(QString::fromLatin1(key)), Value::noSelection()) << key;
    // Both kinds of write are tried, a coordinate and a variable. The checks below then look at
    // the path and at the point data, since a binding could leave an entry behind without moving
    // anything.
    write(*bezier, Value(99.0), QStringLiteral("displayControlPointX"));
    write(*bezier, Value(variable(QStringLiteral("w"), 5)), QStringLiteral("displayControlPointX__VAR"));
    expectPoint(bezier->path()->positionOfPathPointAtIndex(0, 0), 10, 0);
    EXPECT_TRUE(bezier->pathPointData().empty());
}

// The selection is moved as a whole: its mean lands on the variable and each point keeps its
// distance from the mean as its offset. Here the mean x is (0 + 20) / 2 = 10, so the offsets are
// -10 and +10, and with w at 100 the points land on 90 and 110.
TEST_F(BezierBindingTest, BindingOneAxisCentresTheSelectionOnTheVariable)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto bezier = placed({{0, 0}, {20, 10}});
    select(*bezier, {0, 1});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));

    EXPECT_EQ(bindingText(*bezier, 0, true), QStringLiteral("w - 10.000"));
    EXPECT_EQ(bindingText(*bezier, 1, true), QStringLiteral("w + 10.000"));
    // Only the x key was written, so y has no provider and keeps its coordinates 0 and 10.
    EXPECT_EQ(bindingText(*bezier, 0, false), QStringLiteral("(unbound)"));
    expectPoint(bindingDisplay(*bezier, 0), 90, 0);
    expectPoint(bindingDisplay(*bezier, 1), 110, 10);
    // Both points share the variable, so this key has a single answer, while their offsets of -10
    // and +10 make the offset key below answer with the marker.
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("displayControlPointX__VAR")).objectAs<DLVariable>(), w);
    EXPECT_TRUE(bindingIsMultiple(bezier->valueForKey(QStringLiteral("displayControlPointX__VAROFFSET"))));
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("displayControlPointX__USESVAR")), Value(true));
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("displayControlPointY__USESVAR")), Value(false));
    EXPECT_TRUE(bezier->usesVariable());
    EXPECT_TRUE(bezier->usedLibraryItems().contains(w));
    EXPECT_EQ(bezier->frameCompatibility(), 0) << "a bound point follows its group only";
    EXPECT_FALSE(bezier->shouldMoveAnchorToDefaultPosition());

    // One undo step takes points and bindings back, one redo brings them again.
    document->undoManager().undo();
    // The old positions and the absence of entries are both checked, since undoing only the path
    // would leave providers that still yield 90 and 110.
    expectPoint(bindingDisplay(*bezier, 0), 0, 0);
    expectPoint(bindingDisplay(*bezier, 1), 20, 10);
    EXPECT_TRUE(bezier->pathPointData().empty());
    document->undoManager().redo();
    expectPoint(bindingDisplay(*bezier, 0), 90, 0);
    expectPoint(bindingDisplay(*bezier, 1), 110, 10);
    // Reads the number back from the expression restored by the redo, which shows that the
    // provider came back with its offset and not just the moved point.
    EXPECT_NEAR(DLGraphic::offsetOfValueProviderExpression(bindingProvider(*bezier, 1, true).get()), 10, 1e-9);
}

// A point variable binds both axes in one call, each with its own mean. The mean is (10, 5), so
// point 0 gets the offsets (-10, -5) and lands on (50 - 10, 60 - 5) = (40, 55), and point 1 lands
// on (60, 65).
TEST_F(BezierBindingTest, BindingThePositionUsesThePointVariablesMembers)
{
    auto p = pointVariable(QStringLiteral("p"), {50, 60});
    auto bezier = placed({{0, 0}, {20, 10}});
    select(*bezier, {0, 1});
    {
        DLChangeBracket changes(*document);
        bezier->useLibraryItem(p, QStringLiteral("displayControlPointPosition"));
    }
    step();
    EXPECT_EQ(bindingText(*bezier, 0, true), QStringLiteral("p.x - 10.000"));
    EXPECT_EQ(bindingText(*bezier, 0, false), QStringLiteral("p.y - 5.000"));
    EXPECT_EQ(bindingText(*bezier, 1, true), QStringLiteral("p.x + 10.000"));
    EXPECT_EQ(bindingText(*bezier, 1, false), QStringLiteral("p.y + 5.000"));
    expectPoint(bindingDisplay(*bezier, 0), 40, 55);
    expectPoint(bindingDisplay(*bezier, 1), 60, 65);
}

// Offsets are measured in display space, where y runs against the shape's y on a flipped canvas.
// Taking them from shape coordinates would swap the two points about their mean.
TEST_F(BezierBindingTest, OnAFlippedCanvasABindingKeepsTheVerticalArrangement)
{
    flip();
    auto v = variable(QStringLiteral("v"), 100);
    auto bezier = placed({{0, 0}, {0, 20}}, {0, 50});
    select(*bezier, {0, 1});
    // With the anchor at y 50 the points are displayed at 50 - 0 = 50 and 50 - 20 = 30, so point 0
    // has the larger display y although its shape y is the smaller.
    const double above = bindingDisplay(*bezier, 0).y - bindingDisplay(*bezier, 1).y;
    EXPECT_NEAR(above, 20, 1e-9);
    // The mean display y is 40 and the offsets are +10 and -10; with v at 100 the points go to 110
    // and 90.
    write(*bezier, Value(v), QStringLiteral("displayControlPointY__VAR"));
    EXPECT_NEAR(bindingDisplay(*bezier, 0).y, 110, 1e-9);
    EXPECT_NEAR(bindingDisplay(*bezier, 1).y, 90, 1e-9);
    // The same arrangement seen from the path: in shape coordinates point 1 must still lie 20
    // beyond point 0. A mirrored binding would give -20.
    EXPECT_NEAR(bezier->path()->positionOfPathPointAtIndex(1, 0).y - bezier->path()->positionOfPathPointAtIndex(0, 0).y,
                20, 1e-9)
        << "not mirrored about the mean";
}

// Once a coordinate is bound, typing a number changes the offset and not the binding, and typing
// an offset moves the point. Both routes must leave the variable in place.
TEST_F(BezierBindingTest, TypedCoordinatesAndOffsetsKeepTheVariable)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto bezier = placed({{0, 0}, {40, 10}});
    // With one point selected the mean is the point itself, so the offset is 0 and the point jumps
    // from 0 to the variable's 100. An offset of exactly zero is written without decimals.
    select(*bezier, {0});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    EXPECT_EQ(bindingText(*bezier, 0, true), QStringLiteral("w + 0"));
    expectPoint(bindingDisplay(*bezier, 0), 100, 0);

    write(*bezier, Value(130.0), QStringLiteral("displayControlPointX"));
    EXPECT_NEAR(bindingDisplay(*bezier, 0).x, 130, 1e-9);
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("displayControlPointX__VAR")).objectAs<DLVariable>(), w);
    // The typed 130 is stored as the difference from the variable: 130 - 100 = 30.
    EXPECT_NEAR(bezier->valueForKey(QStringLiteral("displayControlPointX__VAROFFSET")).toDouble(), 30, 1e-9);

    write(*bezier, Value(-5.0), QStringLiteral("displayControlPointX__VAROFFSET"));
    EXPECT_EQ(bindingText(*bezier, 0, true), QStringLiteral("w - 5.000"));
    EXPECT_NEAR(bindingDisplay(*bezier, 0).x, 95, 1e-9) << "a new offset moves the point";
    // Point 1 was never selected, so neither the binding nor the offsets may reach it.
    expectPoint(bindingDisplay(*bezier, 1), 40, 10);

    // Offsets of unbound coordinates are ignored.
    write(*bezier, Value(7.0), QStringLiteral("displayControlPointY__VAROFFSET"));
    expectPoint(bindingDisplay(*bezier, 0), 95, 0);
}

// An entry of the point data holds more than providers. It may go away only when nothing in it
// differs from the defaults, which the two points show from both sides.
TEST_F(BezierBindingTest, UnbindingOneAxisKeepsTheOtherAndDropsEmptyEntries)
{
    auto p = pointVariable(QStringLiteral("p"), {50, 60});
    auto bezier = placed({{0, 0}, {20, 10}});
    select(*bezier, {0, 1});
    {
        DLChangeBracket changes(*document);
        bezier->useLibraryItem(p, QStringLiteral("displayControlPointPosition"));
        // Point 1 also has its own horizontal alignment.
        bezier->setFlexible(true, true, true, {bindingHandle(*bezier, 1)});
    }
    step();
    // Taken after binding, when the point is at (40, 55). Unbinding must leave it there and not
    // send it back to where it was before it was bound.
    const Point before0 = bindingDisplay(*bezier, 0);
    {
        DLChangeBracket changes(*document);
        // Works on the selected points, here both of them, and removes just the y provider of
        // each. The x half of the same point variable has to survive.
        bezier->stopUsingVariableForAttribute(QStringLiteral("displayControlPointY"));
    }
    step();
    expectPoint(bindingDisplay(*bezier, 0), before0.x, before0.y);
    EXPECT_EQ(bindingText(*bezier, 0, true), QStringLiteral("p.x - 10.000"));
    EXPECT_EQ(bindingText(*bezier, 0, false), QStringLiteral("(unbound)"));
    {
        DLChangeBracket changes(*document);
        bezier->stopUsingVariableForAttribute(QStringLiteral("displayControlPointX"));
    }
    step();
    // With the second axis unbound too, point 0 has no reason left to keep its entry, whereas
    // point 1 has its alignment. That is why the checks below ask for the entry and for its
    // providers separately.
    EXPECT_FALSE(bezier->pathPointDataForPointAtIndex(0, 0)) << "nothing left but the defaults";
    ASSERT_TRUE(bezier->pathPointDataForPointAtIndex(1, 0)) << "its alignment keeps the entry";
    EXPECT_FALSE(bezier->pathPointDataForPointAtIndex(1, 0)->hasSomeProvider());
    EXPECT_FALSE(bezier->usesVariable());
}

// The variable key compares which variable is used, not the values the points get from it.
TEST_F(BezierBindingTest, TheVariableKeyOverMixedAndSharedBindings)
{
    // Both variables are 100 on purpose. Each point is bound alone with offset 0, so all three
    // have x 100, and only the identity of the variable can tell points 0 and 2 apart.
    auto w = variable(QStringLiteral("w"), 100);
    auto h = variable(QStringLiteral("h"), 100);
    auto bezier = placed({{0, 0}, {20, 10}, {40, 0}});
    select(*bezier, {0});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    select(*bezier, {1});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    select(*bezier, {2});
    write(*bezier, Value(h), QStringLiteral("displayControlPointX__VAR"));

    struct Case {
        std::initializer_list<qint64> selection;
        std::shared_ptr<DLVariable> variable;  // null: multiple values
    };
    const Case cases[] = {{{0, 1}, w}, {{0}, w}, {{2}, h}, {{0, 2}, nullptr}};
    for (const Case& c : cases) {
        select(*bezier, c.selection);
        const Value v = bezier->valueForKey(QStringLiteral("displayControlPointX__VAR"));
        if (c.variable)
            EXPECT_EQ(v.objectAs<DLVariable>(), c.variable);
        else
            EXPECT_TRUE(bindingIsMultiple(v));
    }
    // A bound and an unbound coordinate.
    auto more = placed({{0, 0}, {20, 10}});
    select(*more, {0});
    write(*more, Value(w), QStringLiteral("displayControlPointX__VAR"));
    select(*more, {0, 1});
    EXPECT_TRUE(bindingIsMultiple(more->valueForKey(QStringLiteral("displayControlPointX__VAR"))));
    EXPECT_TRUE(bindingIsMultiple(more->valueForKey(QStringLiteral("displayControlPointX__USESVAR"))));
}

// A refused write must be reported once and leave no trace: no entry, no movement.
TEST_F(BezierBindingTest, WritingTheVariableKeyWithAnythingButAVariableChangesNothing)
{
    auto black = document->library()->blackColor();
    // The marker can come back from a reading of the same key, and the colour is a library item
    // but not a variable, so being a library item is not enough.
    const std::pair<const char*, Value> cases[] = {
        {"multiple-values marker", Value::multipleValues()},
        {"a colour", Value(black)},
        {"nothing", Value()},
    };
    for (const auto& [what, value] : cases) {
        auto bezier = placed({{0, 0}, {20, 10}});
        select(*bezier, {0, 1});
        // Created after the selection is set, so that the count below covers the write alone.
        testsupport::LogCapture log;
        write(*bezier, value, QStringLiteral("displayControlPointX__VAR"));
        EXPECT_EQ(log.lines.size(), 1) << what;
        EXPECT_TRUE(bezier->pathPointData().empty()) << what;
        expectPoint(bindingDisplay(*bezier, 1), 20, 10);
    }
}

// A refused value may touch neither the coordinate nor the offset, whether the axis is bound or
// not.
TEST_F(BezierBindingTest, CoordinatesThatAreNoFiniteNumbersAreRefused)
{
    // The text is refused even though it reads as a number: the value itself must be numeric, and
    // no conversion is tried.
    const std::pair<const char*, Value> cases[] = {
        {"text", Value(QStringLiteral("12"))},
        {"infinity", Value(std::numeric_limits<double>::infinity())},
        {"not a number", Value(std::numeric_limits<double>::quiet_NaN())},
        {"nothing", Value()},
    };
    auto w = variable(QStringLiteral("w"), 100);
    auto bezier = placed({{0, 0}, {20, 10}});
    select(*bezier, {0});
    // Binds only y, so the x key below is tried on a free coordinate and the offset key on a bound
    // one. The point then stands at (0, 100) with an offset of 0, the state each refusal must
    // leave unchanged.
    write(*bezier, Value(w), QStringLiteral("displayControlPointY__VAR"));
    for (const auto& [what, value] : cases)
        for (const char* key : {"displayControlPointX", "displayControlPointY__VAROFFSET"}) {
            testsupport::LogCapture log;
            write(*bezier, value, QString::fromLatin1(key));
            EXPECT_EQ(log.lines.size(), 1) << what << " " << key;
            expectPoint(bindingDisplay(*bezier, 0), 0, 100);
            EXPECT_EQ(bindingText(*bezier, 0, false), QStringLiteral("w + 0")) << what << " " << key;
        }
}

// The drag moves the point from (105, 52) by 3 in x alone. The x offset must take up the movement,
// 5 + 3 = 8, and both variables keep their values and their bindings.
TEST_F(BezierBindingTest, DraggingABoundPointShiftsItsOffsetOnly)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto h = variable(QStringLiteral("h"), 50);
    auto bezier = placed({{0, 0}, {40, 10}});
    select(*bezier, {0});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    write(*bezier, Value(h), QStringLiteral("displayControlPointY__VAR"));
    write(*bezier, Value(5.0), QStringLiteral("displayControlPointX__VAROFFSET"));
    write(*bezier, Value(2.0), QStringLiteral("displayControlPointY__VAROFFSET"));
    const Point start = bezier->path()->positionOfPathPointAtIndex(0, 0);
    // The intermediate position at +1 makes the drag run through more than one update. The result
    // must be the total of 3 and not the sum of the steps, which would be 4.
    editDrag(*bezier, at(*bezier, start), {at(*bezier, {start.x + 1, start.y}), at(*bezier, {start.x + 3, start.y})});
    EXPECT_NEAR(bindingDisplay(*bezier, 0).x, 108, 1e-9);
    EXPECT_NEAR(DLGraphic::offsetOfValueProviderExpression(bindingProvider(*bezier, 0, true).get()), 8, 1e-9);
    EXPECT_NEAR(DLGraphic::offsetOfValueProviderExpression(bindingProvider(*bezier, 0, false).get()), 2, 1e-9)
        << "the other axis keeps its number";
    // The expression must still refer to the variable; a provider holding just the number 108
    // would give the same position.
    EXPECT_EQ(bindingProvider(*bezier, 0, true)->usedLibraryItems().at(0), w);
}

// The path follows the variable as a consequence of its change. If that were recorded as a
// separate edit, undoing once would leave the points and the variable disagreeing.
TEST_F(BezierBindingTest, AVariableChangeMovesBoundPointsWithoutAnUndoStepOfItsOwn)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto bezier = placed({{0, 0}, {20, 10}, {60, 0}});
    select(*bezier, {0, 1});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    // Clears the steps left by the setup, so that whatever can be undone below comes from the
    // change of the variable.
    document->undoManager().removeAllActions();

    setValue(*w, 150);
    // The offsets of -10 and +10 stay as they are: 150 - 10 = 140 and 150 + 10 = 160. Point 2 is
    // unbound and stays at 60.
    expectPoint(bindingDisplay(*bezier, 0), 140, 0);
    expectPoint(bindingDisplay(*bezier, 1), 160, 10);
    expectPoint(bindingDisplay(*bezier, 2), 60, 0);
    EXPECT_NE(document->undoManager().undoActionName(), QStringLiteral("Change Path"));
    // Undoing the variable's own step (when it has one) brings the points back with it.
    if (document->undoManager().canUndo()) {
        document->undoManager().undo();
        EXPECT_FALSE(document->undoManager().canUndo()) << "the move was a step of its own";
        expectPoint(bindingDisplay(*bezier, 0), 90, 0);
    }
}

// A flip changes how shape y maps to display y, but the providers speak of display coordinates. So
// the path has to give way and the bound points keep the coordinates they show.
TEST_F(BezierBindingTest, FlippingTheCanvasKeepsBoundPointsAtTheirDisplayCoordinates)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto h = variable(QStringLiteral("h"), 70);
    auto bezier = placed({{0, 0}, {20, 10}, {40, 40}}, {30, 30});
    select(*bezier, {0, 1});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    write(*bezier, Value(h), QStringLiteral("displayControlPointY__VAR"));
    // Taken after binding. The means of the displayed coordinates are x 40 and y 35, so the points
    // now stand at (90, 65) and (110, 75), and they must do so after the flip and again after
    // flipping back.
    const Point p0 = bindingDisplay(*bezier, 0), p1 = bindingDisplay(*bezier, 1);
    for (bool flipped : {true, false}) {
        canvas->setIsFlipped(flipped);
        step();
        expectPoint(bindingDisplay(*bezier, 0), p0.x, p0.y, 1e-6);
        expectPoint(bindingDisplay(*bezier, 1), p1.x, p1.y, 1e-6);
        // Compares the provider as well, since a flip could leave the display position right and
        // still alter the offset.
        EXPECT_NEAR(bindingProvider(*bezier, 0, false)->doubleValue(), p0.y, 1e-6);
    }
}

// Moving the anchor moves the whole Bézier, bound points included, without a change to the shape.
// The variable is not touched, so the offset has to absorb the shift.
TEST_F(BezierBindingTest, MovingTheAnchorRederivesTheOffsets)
{
    // Bound where it is, the point keeps the path's bounds on the anchor:
    // its display coordinates depend on the anchor.
    auto w = variable(QStringLiteral("w"), 20);
    auto bezier = placed({{0, 0}, {20, 10}});
    select(*bezier, {1});
    // The variable equals the point's present x, 20, so binding gives offset 0 and moves nothing.
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    ASSERT_FALSE(bezier->needsTransformation());
    const Point shape = bezier->path()->positionOfPathPointAtIndex(1, 0);
    {
        DLChangeBracket changes(*document);
        bezier->setAnchorX(bezier->anchorX() + 30);
        // Called after the anchor has its new position and inside the same bracket, so that the
        // offsets are derived from the new display coordinates and belong to the same change.
        bezier->updateAnchorVariableOffsets();
    }
    step();
    expectPoint(bezier->path()->positionOfPathPointAtIndex(1, 0), shape.x, shape.y);
    // The display x goes from 20 to 20 + 30 = 50 while w stays 20, so the provider must now say w
    // + 30.
    EXPECT_NEAR(bindingDisplay(*bezier, 1).x, 50, 1e-9);
    EXPECT_NEAR(bindingProvider(*bezier, 1, true)->doubleValue(), 50, 1e-9);
    EXPECT_NEAR(DLGraphic::offsetOfValueProviderExpression(bindingProvider(*bezier, 1, true).get()), 30, 1e-9);
}

// Follows one binding through a rename, a replacement and a removal, each building on the state
// before it. Point 0 is bound on both axes and point 1 on x only, which matters at the removal.
TEST_F(BezierBindingTest, LibraryChangesReachThePointExpressions)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto h = variable(QStringLiteral("h"), 50);
    auto w2 = variable(QStringLiteral("w2"), 100);
    auto bezier = placed({{0, 0}, {20, 10}});
    select(*bezier, {0});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    write(*bezier, Value(h), QStringLiteral("displayControlPointY__VAR"));
    select(*bezier, {1});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    write(*bezier, Value(4.0), QStringLiteral("displayControlPointX__VAROFFSET"));

    // A new identifier rewrites the operands.
    {
        DLChangeBracket changes(*document);
        w->setName(QStringLiteral("width"));
    }
    step();
    EXPECT_EQ(bindingText(*bezier, 1, true), QStringLiteral("width + 4.000"));
    // The first variable is used by both points but counts once, next to `h`.
    EXPECT_EQ(bezier->usedVariables().size(), 2);

    // Another variable in its place keeps the bindings and their numbers.
    {
        DLChangeBracket changes(*document);
        // The replacement has the same value, 100, so the points have no reason to move; what
        // changes is the operand, while the offset of 4 is carried over.
        bezier->replaceLibraryItem(w, w2);
    }
    step();
    EXPECT_EQ(bindingText(*bezier, 1, true), QStringLiteral("w2 + 4.000"));
    EXPECT_EQ(bindingProvider(*bezier, 0, true)->usedLibraryItems().at(0), w2);

    // Nothing in its place drops the providers that use it, and entries
    // left with the defaults; undo gives them back.
    {
        DLChangeBracket changes(*document);
        bezier->replaceLibraryItem(w2, nullptr);
    }
    step();
    // Point 1 had nothing but its x provider, so its entry goes. Point 0 still has its y binding,
    // so its entry stays with the x provider gone.
    EXPECT_FALSE(bezier->pathPointDataForPointAtIndex(1, 0));
    ASSERT_TRUE(bezier->pathPointDataForPointAtIndex(0, 0));
    EXPECT_FALSE(bindingProvider(*bezier, 0, true));
    EXPECT_EQ(bindingText(*bezier, 0, false), QStringLiteral("h + 0"));
    // One undo must bring back the removed provider and also the whole entry that was dropped with
    // it.
    document->undoManager().undo();
    EXPECT_EQ(bindingText(*bezier, 1, true), QStringLiteral("w2 + 4.000"));
    EXPECT_TRUE(bindingProvider(*bezier, 0, true));
}

// Guards the list the inspector works from: some inherited attributes must be absent, and the
// control-point ones must come last and in this order.
TEST_F(BezierBindingTest, AttributesAndLimits)
{
    auto bezier = placed({{0, 0}, {20, 10}});
    QStringList names;
    for (const auto& attribute : bezier->attributes())
        names << attribute->name();
    for (const char* removed : {"displayHeight", "displayWidth", "displayY", "displayX", "displayFrame",
                                "displayFrameSize", "text", "position", "fontSize"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(removed))) << removed;
    ASSERT_GE(names.size(), 3);
    // Compares the tail as a list, so a changed order fails as well as a missing name. The size
    // check above keeps the start index from going negative.
    EXPECT_EQ(names.mid(names.size() - 3),
              (QStringList{QStringLiteral("displayControlPointX"), QStringLiteral("displayControlPointY"),
                           QStringLiteral("displayControlPointPosition")}));
    EXPECT_TRUE(names.contains(QStringLiteral("fill")));
    const auto position = bezier->attributeWithName(QStringLiteral("displayControlPointPosition"));
    EXPECT_EQ(position->description(), QStringLiteral("Control Point Position"));
    EXPECT_EQ(position->types(), std::vector<int>{9});
    EXPECT_TRUE(bezier->limitForProperty(QStringLiteral("displayControlPointX")));
    EXPECT_TRUE(bezier->limitForProperty(QStringLiteral("displayControlPointY")));
    EXPECT_TRUE(bezier->limitForProperty(QStringLiteral("strokeWidth"))) << "the inherited limits stay";
}

// The expressions are text that has to be read back, so they need a point as decimal separator and
// no digit grouping whatever the user's locale is.
TEST_F(BezierBindingTest, OffsetExpressionsHaveThreeDecimalsWhateverTheLocale)
{
    // A default-constructed locale copies the current default, which is put back at the end. The
    // loop uses only expectations that don't return early, so the restoring line is reached even
    // when a case fails.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The sign comes from the offset before rounding, so -0.0004 is written as "- 0.000" and 1e-9
    // as "+ 0.000". Only an exact zero gets the short form. German formatting would have written
    // 1234.568 with a comma.
    const std::pair<double, const char*> cases[] = {
        {0, "w + 0"},          {2.5, "w + 2.500"},     {-3, "w - 3.000"},
        {1234.56789, "w + 1234.568"}, {-0.0004, "w - 0.000"}, {1e-9, "w + 0.000"},
    };
    for (const auto& [offset, text] : cases)
        EXPECT_EQ(DLBezier::offsetExpression(QStringLiteral("w"), offset), QString::fromLatin1(text)) << offset;
    QLocale::setDefault(saved);
}

// A seeded random walk over everything that moves points or providers. The
// two descriptions of a bound point must never be found apart.
TEST_F(BezierBindingTest, RandomEditsKeepPathAndProvidersInStep)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto h = variable(QStringLiteral("h"), 60);
    auto p = pointVariable(QStringLiteral("p"), {30, 40});
    const std::shared_ptr<DLVariable> numbers[] = {w, h};
    auto bezier = placed({{0, 0}, {40, 0}, {60, 30}, {20, 50}}, {25, 35});
    document->undoManager().removeAllActions();  // undo stays within the walk

    // The fixed seed gives the generator the same sequence in each run, so a failing round can be
    // looked at again. Adding or removing a draw shifts all that follow.
    std::mt19937 random(49);
    // Yields 0 to n - 1, so n must be positive.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Gives -20.00 to 20.00 in steps of 0.01: a draw of 0 becomes -2000 / 100 = -20 and a draw of
    // 4000 becomes 20.
    auto amount = [&] { return double(pick(4001) - 2000) / 100.0; };
    // Takes each of the four points with an even chance and falls back to a single one when none
    // was drawn, so that the edits of the walk don't run on an empty selection and do nothing.
    auto selectSome = [&] {
        std::vector<DLBezierControlPointGizmoPtr> handles;
        for (qint64 i = 0; i < 4; ++i)
            if (pick(2) == 0)
                handles.push_back(bindingHandle(*bezier, i));
        if (handles.empty())
            handles.push_back(bindingHandle(*bezier, pick(4)));
        bezier->setSelection(handles);
    };
    const QString axes[] = {QStringLiteral("displayControlPointX"), QStringLiteral("displayControlPointY")};

    // Collects everything logged during the walk, since a line logged in any round counts as a
    // failure at the end.
    testsupport::LogCapture log;
    for (int round = 0; round < 300; ++round) {
        // The bound has to match the number of cases; a case beyond it would never be drawn.
        switch (pick(9)) {
        case 0: selectSome(); write(*bezier, Value(numbers[pick(2)]), axes[pick(2)] + QStringLiteral("__VAR")); break;
        case 1:
            selectSome();
            {
                DLChangeBracket changes(*document);
                bezier->useLibraryItem(p, QStringLiteral("displayControlPointPosition"));
            }
            step();
            break;
        case 2: {
            // A point drag as the editing mode installs it.
            const qint64 i = pick(4);
            // Selecting just this point first keeps the drag to one point, whatever earlier rounds
            // left selected.
            select(*bezier, {i});
            const Point from = bezier->path()->positionOfPathPointAtIndex(i, 0);
            editDrag(*bezier, at(*bezier, from), {at(*bezier, {from.x + amount(), from.y + amount()})});
            break;
        }
        // May hit unbound coordinates, where the offset is ignored; that is a round worth having,
        // as it must not disturb the other points.
        case 3: selectSome(); write(*bezier, Value(amount()), axes[pick(2)] + QStringLiteral("__VAROFFSET")); break;
        case 4: selectSome(); write(*bezier, Value(amount() * 5), axes[pick(2)]); break;
        case 5: setValue(*numbers[pick(2)], amount() * 5); break;
        case 6:
            // The stack may be empty, above all early in the walk, because the setup's steps were
            // cleared before it began.
            if (document->undoManager().canUndo())
                document->undoManager().undo();
            break;
        case 7:
            if (document->undoManager().canRedo())
                document->undoManager().redo();
            break;
        case 8:
            canvas->setIsFlipped(!canvas->isFlipped());
            step();
            break;
        }
        // Runs after each round, including those that did nothing, and its complaints are looked
        // for in the log after the walk.
        bezier->checkConsistency();
        // Whatever happened, every bound coordinate yields its point's display coordinate.
        for (qint64 i = 0; i < 4; ++i)
            for (bool horizontal : {true, false})
                if (auto provider = bindingProvider(*bezier, i, horizontal)) {
                    // Unbound axes are skipped, as they have only one description. Offsets written
                    // by `offsetExpression` are rounded to three decimals, an error of at most
                    // 0.0005, for instance for a mean over three points; the tolerance of 0.001
                    // leaves room for that.
                    const Point d = bindingDisplay(*bezier, i);
                    ASSERT_NEAR(provider->doubleValue(), horizontal ? d.x : d.y, 0.001)
                        << "round " << round << " point " << i;
                }
    }
    // Looks for this message by name to make the important failure stand out; the loop below then
    // reports each captured line, whatever it says.
    EXPECT_FALSE(log.lines.contains(QStringLiteral("ASSERT FAILED: NON EQUAL")));
    for (const QString& line : log.lines)
        ADD_FAILURE() << line.toStdString();
    // Without some binding left, the comparisons could have passed by having nothing to compare.
    EXPECT_TRUE(bezier->hasVariableValueForSomeControlPoint()) << "the walk bound something";
}

// Every Bézier hears of every library item replaced or removed, and of an
// unbinding of its selected points: one whose points do not use the item,
// or whose selected points are bound to nothing, is left as it was (no
// change of its canvas, no undo step).
TEST_F(BezierBindingTest, ReplacingOrUnbindingWhatNoPointUsesLeavesTheCanvasUnchanged)
{
    auto w = variable(QStringLiteral("w"), 100);
    auto unused = variable(QStringLiteral("unused"), 10);
    auto other = variable(QStringLiteral("other"), 20);
    auto bezier = placed({{0, 0}, {20, 10}, {60, 0}});
    select(*bezier, {0});
    write(*bezier, Value(w), QStringLiteral("displayControlPointX__VAR"));
    // The bound point 0 is left out of the selection on purpose. Unbinding then finds nothing to
    // do on points 1 and 2, and must not reach for the binding of point 0.
    select(*bezier, {1, 2});
    const auto before = bezier->pathPointData();
    // The expression is kept next to the entries, so that a provider rewritten in place would show
    // even if the entries still compared equal.
    const QString bound = bindingText(*bezier, 0, true);

    std::vector<DLDocumentChangesPtr> records;
    NRVObserver observer;
    // Registered after the setup, so its edits are not recorded. The callback fills `records` by
    // reference, which is declared before the observer and so outlives it.
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                       [&](const NRVNotification& n) {
                                           records.push_back(n.userInfo.value(QStringLiteral("changes"))
                                                                 .objectAs<DLDocumentChanges>());
                                       });
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"replaced", [&] { bezier->replaceLibraryItem(unused, other); }},
        {"removed", [&] { bezier->replaceLibraryItem(unused, nullptr); }},
        {"x unbound", [&] { bezier->stopUsingVariableForAttribute(QStringLiteral("displayControlPointX")); }},
        {"y unbound", [&] { bezier->stopUsingVariableForAttribute(QStringLiteral("displayControlPointY")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are emptied before each case, so that a step or a notification can be
        // blamed on the case named in the trace.
        document->undoManager().removeAllActions();
        records.clear();
        {
            DLChangeBracket changes(*document);
            c.change();
        }
        step();
        // An edit that changes nothing must not register an undo action either, or the user would
        // meet an undo step with no visible effect.
        EXPECT_FALSE(document->undoManager().canUndo()) << document->undoManager().undoActionName().toStdString();
        // Notifications themselves are allowed; what counts is that none lists this canvas as
        // changed. A notification without a changes object gives a null record and is passed over.
        for (const auto& r : records)
            EXPECT_FALSE(r && r->canvasesWithChangedContent().contains(canvas));
        EXPECT_EQ(bezier->pathPointData(), before);
        EXPECT_EQ(bindingText(*bezier, 0, true), bound);
    }
}
