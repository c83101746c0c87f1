// Outlines compiled: the point-by-point declaration with its per-point
// bindings, one coordinate resized in a frame, Bézier points following the
// frame that contains them, and every kind of outline run by the
// interpreter against the model's own outline.

#include "QBXGraphicCompilerTestSupport.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/paths/DLBezierPathPointData.h"
#include "model/paths/DLPath.h"

namespace {

using C = QBXCompiler;
using platform::Point;

// Operands are given in the order they are evaluated, which matters for Sub: {MaxX, 10} stands for
// MaxX − 10. The tests nest these calls to spell out a whole expected expression, such as MinX +
// 0.5 · Width.
QBXBytecodePtr outlineOp(unsigned op, std::initializer_list<QBXBytecodePtr> operands)
{
    return QBXBytecodeWithOperands(op, operands);
}

QBXBytecodePtr outlineOn(unsigned op, const QBXBytecodePtr& operand)
{
    return QBXBytecodeWithOperand(op, operand);
}

// x, y, then the instruction, as the declaration writes one element.
QBXBytecodePtr outlineElement(const QBXBytecodePtr& x, const QBXBytecodePtr& y, unsigned op)
{
    // The coordinates come before the instruction because it consumes them as operands; the
    // declaration is a run of such pieces after its opening.
    auto b = QBXBytecodeByJoining({x, y});
    b->appendInstruction(op);
    return b;
}

// Adds to the compiler fixture what outline tests need: Béziers made from a given path, the
// expected start of a declaration, and data attached to single points. Callers put their graphics
// on the canvas and set them up before calling compiler().
class QBXOutlineCompile : public QBXGraphicCompilerFixture {
protected:
    // The new Bézier joins the canvas's root group, so it stays there for the rest of the test.
    // Tests that make one per pass of a loop take it off again at the end of the pass.
    std::shared_ptr<DLBezier> bezierThrough(const QString& name, const platform::BezierPath& path)
    {
        auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
        EXPECT_TRUE(bezier);
        bezier->setName(name);
        canvas->rootGroup()->addGraphic(bezier);
        return bezier;
    }

    // Needs at least one point, since the first is read unconditionally for the move. A closed
    // polyline does not repeat its first point: three points closed give a move, two lines and a
    // close.
    static platform::BezierPath polyline(const std::vector<Point>& points, bool closed)
    {
        platform::BezierPath path;
        path.moveToPoint(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            path.lineToPoint(points[i]);
        if (closed)
            path.closePath();
        return path;
    }

    // The declaration's opening: MakePath, Set {id}Path, Id {id}Path.
    static QBXBytecodePtr opening(QBXCompiler& code, const DLGraphic& graphic)
    {
        // The path's variable is named after the graphic's identifier, so expected and compiled
        // fragments match only for the same graphic. The trailing Id leaves the path as the value
        // the following elements add to; with no elements after it, the fragment yields an empty
        // path.
        const QString path = graphic.identifier() + QStringLiteral("Path");
        auto b = code.setOf(path, QBXBytecodeWithInstruction(QBXInstructionMakePath));
        b->appendData(*code.idOf(path));
        return b;
    }

    static void setPointData(const std::shared_ptr<DLBezier>& bezier, qint64 index,
                             const std::shared_ptr<DLBezierPathPointData>& data)
    {
        // The dictionary is taken out, changed in one entry and set back whole, so data given
        // earlier to other points survives a second call. Entries are keyed by the point's
        // identifier, not its index, so the Bézier must have its path and the index must exist in
        // it.
        DLPathPointDataDictionary all = bezier->pathPointData();
        all[bezier->path()->identifierOfPointAtIndex(index, 0)] = data;
        bezier->setPathPointData(all);
    }
};

// ---------------------------------------------------------------- the declaration

TEST_F(QBXOutlineCompile, APolygonIsRebuiltFromItsCornersAsNumbers)
{
    // Six sides give corners that are mostly not whole numbers, so the coordinates go through the
    // same number formatting on both sides of the comparison.
    auto polygon = add<DLPolygon>(QStringLiteral("Hex"), 10, 20, 60, 50);
    polygon->setNumberOfSides(6);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *polygon);
    const auto fragment = visitor.bezierPathDeclarationOfGraphic(polygon, *code);

    auto expected = opening(*code, *polygon);
    // The expected declaration is derived from the model's outline instead of written-out
    // coordinates. This test therefore pins how elements are encoded, while the geometry is
    // checked by running the fragments further down.
    const platform::BezierPath outline = modelOutline(*code, *polygon);
    for (const auto& element : outline.elements()) {
        // For a move or a line, points[0] is the destination. A close has no coordinates to write,
        // so x and y go unused there.
        const auto x = C::prettyFloat2(element.points[0].x);
        const auto y = C::prettyFloat2(element.points[0].y);
        switch (element.type) {
        case platform::PathElementType::MoveTo: expected->appendData(*outlineElement(x, y, QBXInstructionPathMoveTo)); break;
        case platform::PathElementType::LineTo: expected->appendData(*outlineElement(x, y, QBXInstructionPathAddLineTo)); break;
        case platform::PathElementType::ClosePath: expected->appendInstruction(QBXInstructionPathClose); break;
        case platform::PathElementType::CurveTo: FAIL() << "a polygon has no curves";
        }
    }
    expectSameFragment(*code, fragment, expected);
}

// The path to declare is passed separately from the graphic. The Bézier supplies the name and any
// bindings of its points, while the coordinates come from the path argument: the line ends at (10,
// 5) here although the Bézier's own ends at (10, 0).
TEST_F(QBXOutlineCompile, AFinalMoveEndsTheDeclarationAndAnEmptyOutlineIsAnEmptyPath)
{
    auto bezier = bezierThrough(QStringLiteral("Line"), polyline({{0, 0}, {10, 0}}, false));
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *bezier);

    // The move to (40, 40) starts a contour that nothing is drawn in. The expected fragment stops
    // after the line to (10, 5) and has no instruction for it.
    platform::BezierPath trailing = polyline({{0, 0}, {10, 5}}, false);
    trailing.moveToPoint({40, 40});
    auto expected = opening(*code, *bezier);
    expected->appendData(*outlineElement(C::prettyFloat2(0), C::prettyFloat2(0), QBXInstructionPathMoveTo));
    expected->appendData(*outlineElement(C::prettyFloat2(10), C::prettyFloat2(5), QBXInstructionPathAddLineTo));
    expectSameFragment(*code, visitor.declarationOfBezierPathForBezierPath(trailing, bezier, *code), expected);

    // With no elements at all, the declaration still creates and names its path, so code that
    // refers to the variable finds an empty path there.
    const auto empty = visitor.declarationOfBezierPathForBezierPath(platform::BezierPath(), bezier, *code);
    expectSameFragment(*code, empty, opening(*code, *bezier));
    const auto path = pathLeftBy(*code, empty);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->isEmpty());
}

TEST_F(QBXOutlineCompile, TheCurveClosingAContourReadsTheBindingsOfItsFirstPoint)
{
    // The Bézier's own path is a plain closed triangle whose three points carry the identifiers
    // the bindings hang on. The path compiled below visits the same three points but replaces two
    // of the sides with curves.
    auto bezier = bezierThrough(QStringLiteral("Loop"), polyline({{0, 0}, {100, 0}, {100, 100}}, true));
    // The values equal the coordinates they are bound to: point 0 at (0, 0), its entering handle
    // at (-20, 0). A bound coordinate with no difference from its variable is written as the bare
    // variable, without an Add.
    numberVariable(QStringLiteral("startX"), 0);
    numberVariable(QStringLiteral("startY"), 0);
    numberVariable(QStringLiteral("pullX"), -20);
    // Point 0 is bound at its centre and at its entering handle only.
    setPointData(bezier, 0,
                 DLBezierPathPointData::bezierPathPointData()
                     ->dataWithProviderCentralX(provider(bezier, QStringLiteral("startX")),
                                                provider(bezier, QStringLiteral("startY")))
                     ->dataWithProviderEnteringX(provider(bezier, QStringLiteral("pullX")),
                                                 provider(bezier, QStringLiteral("startY"))));
    // curveToPoint takes the end first and then the two control points, whereas the instruction's
    // operands run first control, second control, end. The last curve thus ends at (0, 0) and
    // enters it from (-20, 0).
    platform::BezierPath path;
    path.moveToPoint({0, 0});
    path.curveToPoint({100, 0}, {30, 0}, {70, 0});
    path.lineToPoint({100, 100});
    path.curveToPoint({0, 0}, {80, 80}, {-20, 0});
    path.closePath();
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *bezier);
    const auto fragment = visitor.declarationOfBezierPathForBezierPath(path, bezier, *code);
    const auto id = [&](const char* name) { return code->idOf(QLatin1String(name)); };

    // Out of point 0: its unbound exiting handle follows the centre's
    // binding and keeps its offset.
    const auto out = QBXBytecodeByJoining(
        {outlineOp(QBXInstructionAdd, {id("startX"), C::prettyFloat2(30)}), id("startY"), C::prettyFloat2(70),
         C::prettyFloat2(0), C::prettyFloat2(100), C::prettyFloat2(0)});
    // The first control point lies at x = 30 and the centre's variable holds 0, hence startX + 30;
    // its y has no offset, hence startY alone. Point 1 has no bindings, so its handle (70, 0) and
    // centre (100, 0) are numbers.
    out->appendInstruction(QBXInstructionPathAddCurveTo);
    EXPECT_TRUE(fragmentContains(fragment, out)) << listing(*code, fragment).toStdString();
    // Back into point 0 (index 3 of a 3-point contour): the entering handle's
    // and the centre's bindings of point 0.
    const auto back = QBXBytecodeByJoining({C::prettyFloat2(80), C::prettyFloat2(80), id("pullX"), id("startY"),
                                            id("startX"), id("startY")});
    back->appendInstruction(QBXInstructionPathAddCurveTo);
    back->appendInstruction(QBXInstructionPathClose);
    // Compared with the end of the fragment, not searched for anywhere in it, because the closing
    // curve and the close must be the last things written.
    EXPECT_TRUE(fragment->data().endsWith(back->data())) << listing(*code, fragment).toStdString();

    // Run, the bound outline is the one the model has.
    const auto run = pathLeftBy(*code, fragment);
    ASSERT_TRUE(run);
    expectSamePath(*run, path);
}

// Reading the point variable's coordinates directly requires both to match the point. At (43, 30)
// the y still equals pin's 30, yet it too is written as the bound expression, because x is off by
// 3.
TEST_F(QBXOutlineCompile, APointBoundWholeToOnePointVariableReadsItsCoordinates)
{
    auto pin = library->addVariableWithName(QStringLiteral("pin"), DLVariable::KindPoint);
    pin->setPointValue({40, 30});
    struct Case {
        const char* what;
        Point at;
        bool accessors;  // PointAccessX/Y of pin, else the bound expressions
    };
    const Case cases[] = {
        {"at the variable's value", {40, 30}, true},
        {"3 to the right of it", {43, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bezier = bezierThrough(QStringLiteral("Hook"), polyline({c.at, {90, 90}}, false));
        const auto x = provider(bezier, QStringLiteral("pin.x"));
        const auto y = provider(bezier, QStringLiteral("pin.y"));
        setPointData(bezier, 0, DLBezierPathPointData::bezierPathPointData()->dataWithProviderCentralX(x, y));
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *bezier);
        QBXBytecodePtr xExpression, yExpression;
        // Gives both expressions through the last two arguments. They are asked for together
        // because the choice between the accessors and the bound expressions is made for the point
        // as a whole.
        visitor.getPointExpressionsForPoint(c.at, x.get(), y.get(), 0, 0, bezier, *code, &xExpression, &yExpression);
        const auto pinUsage = code->idOf(pin->identifier());
        if (c.accessors) {
            expectSameFragment(*code, xExpression, outlineOn(QBXInstructionPointAccessX, pinUsage));
            expectSameFragment(*code, yExpression, outlineOn(QBXInstructionPointAccessY, pinUsage));
        } else {
            expectSameFragment(*code, xExpression,
                               outlineOp(QBXInstructionAdd, {visitor.usageExpressionForValueProvider(*x, *bezier, *code),
                                                             C::prettyFloat2(3)}));
            expectSameFragment(*code, yExpression, visitor.usageExpressionForValueProvider(*y, *bezier, *code));
        }
        // Whatever form was chosen, evaluating it with pin at (40, 30) must give the point's own
        // position: 40 + 3 = 43 for the second case.
        EXPECT_NEAR(numberLeftBy(*code, xExpression), c.at.x, 1e-9);
        EXPECT_NEAR(numberLeftBy(*code, yExpression), c.at.y, 1e-9);
        // The next case adds another Bézier of the same name, so this one is taken off the canvas
        // first.
        removeFromCanvas(bezier);
    }
}

// ---------------------------------------------------------------- resizing one coordinate

TEST_F(QBXOutlineCompile, OneCoordinateFollowsItsFrameByItsAlignment)
{
    auto code = compiler();
    // The root group merely provides a visitor to call. The point, the old frame, the new frame's
    // expression and the alignment are all passed as arguments, so no graphic is involved.
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*canvas->rootGroup(), *code);
    // "panel" is just a variable name here, with no frame of that name on the canvas. It gets its
    // value from newFrame when an expression is run.
    const auto n = code->idOf(QStringLiteral("panel"));
    const auto on = [&](unsigned op) { return outlineOn(op, n); };
    // `value` is the x or the y of the point, depending on `horizontal`. `expected` pins the
    // written form and `resized` what it evaluates to, so a wrong instruction and a wrong formula
    // are told apart.
    struct Case {
        const char* what;
        bool horizontal;
        double value;
        platform::Rect old;
        qint64 alignment;
        QBXBytecodePtr expected;
        double resized;  // the value in the new frame (−10, −20, 600, 400)
    };
    const platform::Rect old(0, 0, 300, 200);
    // Alignment 0 keeps the distance to the far edge, 1 to the near edge, 2 the share of the size.
    // For x = 290 of 300, the distance 10 gives 590 − 10 = 580; for x = 150, the share 0.5 gives
    // −10 + 0.5 · 600 = 290. A distance of zero leaves the bare edge. A frame without a usable
    // size has no share to keep: at width 0.001, 5 would become 5000 widths, so the distance to
    // the near edge is kept instead.
    const Case cases[] = {
        {"10 left of the right edge", true, 290, old, 0, outlineOp(QBXInstructionSub, {on(QBXInstructionRectGetMaxX), C::prettyFloat2(10)}), 580},
        {"on the right edge", true, 300, old, 0, on(QBXInstructionRectGetMaxX), 590},
        {"20 right of the left edge", true, 20, old, 1, outlineOp(QBXInstructionAdd, {on(QBXInstructionRectGetMinX), C::prettyFloat2(20)}), 10},
        {"on the left edge", true, 0, old, 1, on(QBXInstructionRectGetMinX), -10},
        {"in the middle, proportional", true, 150, old, 2,
         outlineOp(QBXInstructionAdd, {on(QBXInstructionRectGetMinX), outlineOp(QBXInstructionMul, {C::float5(0.5), on(QBXInstructionRectGetWidth)})}), 290},
        {"a quarter up, proportional", false, 50, old, 2,
         outlineOp(QBXInstructionAdd, {on(QBXInstructionRectGetMinY), outlineOp(QBXInstructionMul, {C::float5(0.25), on(QBXInstructionRectGetHeight)})}), 80},
        {"10 below the top edge", false, 190, old, 0, outlineOp(QBXInstructionSub, {on(QBXInstructionRectGetMaxY), C::prettyFloat2(10)}), 370},
        {"proportional in a frame of no width keeps the distance to the left edge", true, 5, platform::Rect(0, 0, 0, 200), 2,
         outlineOp(QBXInstructionAdd, {on(QBXInstructionRectGetMinX), C::prettyFloat2(5)}), -5},
        {"proportional in a frame as flat as the model stores zero", true, 5, platform::Rect(0, 0, 0.001, 200), 2,
         outlineOp(QBXInstructionAdd, {on(QBXInstructionRectGetMinX), C::prettyFloat2(5)}), -5},
        {"proportional in a frame of no height", false, 7, platform::Rect(0, 2, 300, 0.0004), 2,
         outlineOp(QBXInstructionAdd, {on(QBXInstructionRectGetMinY), C::prettyFloat2(5)}), -15},
    };
    // Run ahead of each expression to define the new frame. Its edges are x −10 to 590 and y −20
    // to 380, from which the resized values in the table follow.
    const auto newFrame = code->setOf(
        QStringLiteral("panel"),
        outlineOp(QBXInstructionMakeRect, {C::prettyFloat2(-10), C::prettyFloat2(-20), C::prettyFloat2(600), C::prettyFloat2(400)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The coordinate not under test is set to 0; each case checks one axis.
        const Point p = c.horizontal ? Point{c.value, 0} : Point{0, c.value};
        const auto actual = c.horizontal ? visitor.autoresizingXExpressionForPoint(p, c.old, n, c.alignment, *code)
                                         : visitor.autoresizingYExpressionForPoint(p, c.old, n, c.alignment, *code);
        expectSameFragment(*code, actual, c.expected);
        EXPECT_NEAR(numberLeftBy(*code, actual, newFrame), c.resized, 1e-6);
    }
}

// The alignments of a Bézier without a path are the code generators'
// (tests/codegen): x 1, y 0, exchanged on a flipped canvas.
TEST_F(QBXOutlineCompile, ABezierWithoutAPathAlignsItsPointsByTheDefaults)
{
    // Both orientations are needed because only the y default changes: 0 becomes 1 when the canvas
    // is flipped, while x stays 1.
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        canvas->setIsFlipped(flipped);
        auto bezier = bezierThrough(QStringLiteral("Gone"), polyline({{0, 0}, {10, 10}}, false));
        auto code = compiler();
        // The path is removed after the Bézier has been built from one, since bezierThrough needs
        // a path to make it. Index 0 then refers to no point, and the alignment has to come from
        // the defaults.
        bezier->setPath(nullptr);
        auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *bezier);
        EXPECT_EQ(visitor.xOriginAwareAlignmentForPointAtIndex(0, 0, bezier, *code), 1);
        EXPECT_EQ(visitor.yOriginAwareAlignmentForPointAtIndex(0, 0, bezier, *code), flipped ? 1 : 0);
        canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{bezier});
    }
}

// Covers the whole way from a frame on the canvas to resizing code: the compiler finds the frame
// containing a point, refers to it by the name of its optimized frame, and writes each coordinate
// by that point's alignment.
TEST_F(QBXOutlineCompile, BezierPointsFollowTheFrameThatContainsThem)
{
    auto frame = addFrameAt(canvas, QStringLiteral("Panel"), 0, 0, 300, 200);
    auto bezier = bezierThrough(QStringLiteral("Ridge"), polyline({{290, 100}, {150, 50}, {20, 20}}, true));
    // Point 0 at x = 290 keeps its distance to the right edge, and point 1 at (150, 50) its share
    // in both directions. Point 2 gets no data of its own.
    setPointData(bezier, 0, DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(0, 1));
    setPointData(bezier, 1, DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2, 2));
    auto code = compiler();
    // A precondition for the rest: the checks below rely on the points being tied to the frame.
    ASSERT_EQ(bezier->frameCompatibility(), 2);
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *bezier);
    EXPECT_EQ(visitor.frameForPointAtIndex(0, 0, bezier, *code), frame);
    // The compiled code names the optimized frame, not the frame on the canvas, so the expected
    // expressions and the frames set for a run must use that identifier. The entry is checked
    // first because its value is dereferenced on the next line.
    ASSERT_TRUE(code->optimizedFrameForFrame().value(frame->key()));
    const QString frameName = code->optimizedFrameForFrame().value(frame->key())->identifier();
    const auto n = code->idOf(frameName);
    const auto fragment = visitor.bezierPathDeclarationOfGraphic(bezier, *code);
    // 300 − 290 = 10, so point 0's x is the frame's right edge less 10.
    EXPECT_TRUE(fragmentContains(fragment, outlineOp(QBXInstructionSub, {outlineOn(QBXInstructionRectGetMaxX, n), C::prettyFloat2(10)})))
        << listing(*code, fragment).toStdString();
    // 150 / 300 = 0.5, so point 1's x is the left edge plus half the width.
    EXPECT_TRUE(fragmentContains(
        fragment, outlineOp(QBXInstructionAdd, {outlineOn(QBXInstructionRectGetMinX, n),
                                                outlineOp(QBXInstructionMul, {C::float5(0.5), outlineOn(QBXInstructionRectGetWidth, n)})})))
        << listing(*code, fragment).toStdString();

    // In the frame as designed, the outline is the model's; widened by 100,
    // point 0 keeps its distance to the right edge and point 1 its share.
    const auto frameAt = [&](double width) {
        // Sets the frame's variable ahead of the fragment. One compiled fragment can thus be run
        // in frames of different widths, without compiling again.
        return code->setOf(frameName, outlineOp(QBXInstructionMakeRect, {C::prettyFloat2(0), C::prettyFloat2(0),
                                                                         C::prettyFloat2(width), C::prettyFloat2(200)}));
    };
    const auto asDesigned = pathLeftBy(*code, fragment, frameAt(300));
    ASSERT_TRUE(asDesigned);
    expectSamePath(*asDesigned, modelOutline(*code, *bezier));
    const auto widened = pathLeftBy(*code, fragment, frameAt(400));
    ASSERT_TRUE(widened);
    // Guards the element reads below, which would otherwise go past the end of a path that came
    // out too short.
    ASSERT_GE(widened->elementCount(), 3);
    // At width 400, point 0 lands at 400 − 10 = 390 and point 1 at 0.5 · 400 = 200. The height
    // stays 200, so point 1's y remains 50.
    EXPECT_NEAR(widened->element(0).points[0].x, 390, 0.01);
    EXPECT_NEAR(widened->element(1).points[0].x, 200, 0.01);
    EXPECT_NEAR(widened->element(1).points[0].y, 50, 0.01);
}

// ---------------------------------------------------------------- the interpreter against the model

TEST_F(QBXOutlineCompile, EveryOutlineRunByTheInterpreterIsTheModelsOutline)
{
    struct Case {
        const char* what;
        // A function and not a finished graphic, so that each is made inside the loop, once per
        // orientation, after the canvas has been put in a known state.
        std::function<std::shared_ptr<DLPathGraphic>()> make;
        bool pointByPoint;  // compared element by element, else as shapes
        // Rounded corners are the interpreter's own curve; the model's
        // differs from it by about a tenth at radius 8.
        double tolerance = 0.01;
    };
    const Case cases[] = {
        {"rectangle", [this] { return add<DLRectangle>(QStringLiteral("R"), 10, 20, 60, 30); }, false},
        {"rounded rectangle",
         [this] {
             auto r = add<DLRoundedRectangle>(QStringLiteral("RR"), 10, 20, 60, 30);
             r->setCornerRadius(8);
             return r;
         },
         false, 0.12},
        {"rounded top left and bottom right",
         [this] {
             // Corners are switched off one by one from a rectangle with all four rounded, leaving
             // top left and bottom right.
             auto r = add<DLRoundedRectangle>(QStringLiteral("RR"), 10, 20, 60, 30);
             r->setCornerRadius(8);
             r->setIsTopRightCornerRounded(false);
             r->setIsBottomLeftCornerRounded(false);
             return r;
         },
         false, 0.12},
        {"oval", [this] { return add<DLOval>(QStringLiteral("O"), 10, 20, 60, 30); }, false},
        {"open arc",
         [this] {
             auto o = add<DLOval>(QStringLiteral("A"), 10, 20, 60, 30);
             o->setStartAngle(30);
             o->setEndAngle(200);
             o->setIsClosed(false);
             return o;
         },
         false},
        {"closed arc",
         [this] {
             // A start angle below zero and a square frame, unlike the open arc's positive angles
             // in an oblong one.
             auto o = add<DLOval>(QStringLiteral("A"), 10, 20, 60, 60);
             o->setStartAngle(-45);
             o->setEndAngle(90);
             o->setIsClosed(true);
             return o;
         },
         false},
        {"polygon",
         [this] {
             auto p = add<DLPolygon>(QStringLiteral("P"), 10, 20, 60, 50);
             p->setNumberOfSides(7);
             return p;
         },
         true},
        {"star", [this] { return add<DLStar>(QStringLiteral("S"), 10, 20, 60, 50); }, true},
        {"rotated star",
         [this] {
             auto s = add<DLStar>(QStringLiteral("S"), 10, 20, 60, 50);
             s->setRotation(20);
             return s;
         },
         true},
        {"Bézier with curves",
         [this] {
             // Two contours: the first ends with a curve that returns to its starting point before
             // the close, the second is an open line. Point indices have to wrap in the first and
             // start over in the second.
             platform::BezierPath path;
             path.moveToPoint({10, 10});
             path.curveToPoint({60, 10}, {20, 40}, {50, 40});
             path.lineToPoint({60, 60});
             path.curveToPoint({10, 10}, {40, 80}, {0, 40});
             path.closePath();
             path.moveToPoint({100, 100});
             path.lineToPoint({120, 90});
             return std::static_pointer_cast<DLPathGraphic>(bezierThrough(QStringLiteral("B"), path));
         },
         true},
    };
    for (const bool flipped : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (flipped ? ", flipped" : ""));
            // Every graphic is made on an unflipped canvas and the flip comes afterwards, so both
            // passes start from the same setup. Without the reset, the second case of the flipped
            // pass would be made on the canvas the first one left flipped.
            canvas->setIsFlipped(false);
            auto graphic = c.make();
            ASSERT_TRUE(graphic);
            canvas->setIsFlipped(flipped);
            // Made after the flip, so the fragment and the model's outline, which is taken through
            // the same compiler, are for the same orientation.
            auto code = compiler();
            auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *graphic);
            const auto fragment = visitor.bezierPathDeclarationOfGraphic(graphic, *code);
            const auto run = pathLeftBy(*code, fragment);
            // Checked before the comparison because the path is dereferenced there; the listing
            // shows the code that failed to leave one.
            ASSERT_TRUE(run) << listing(*code, fragment).toStdString();
            const platform::BezierPath model = modelOutline(*code, *graphic);
            if (c.pointByPoint)
                expectSamePath(*run, model);
            else
                expectSameShape(*run, model, c.tolerance);
            // The canvas is shared by all cases, so each graphic is taken off before the next is
            // made and the compiler for a case does not meet earlier ones.
            removeFromCanvas(graphic);
        }
    }
}

} // namespace
