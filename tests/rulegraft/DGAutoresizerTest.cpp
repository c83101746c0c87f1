// The autoresizer: the expressions of each spring case over a frame stored
// at (0, 0, 100, 50), rounding to the design's fraction, the reports of
// degenerate frames, and what does not resize.
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/math/DGAutoresizer.h"
#include "rulegraft/math/DGMathEvaluator.h"

#include "model/graphics/DLFrame.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace dgautoresizertest {

DGTreeRef n(double v) { return DGNumberWithReal(v); }
// Builds a scale factor with precision 5. Offsets and sizes go through n() instead, which sets no
// precision, so pick the helper by the role the number plays in the expression.
DGTreeRef coefficient(double v)
{
    DGNumberAttributes attributes;
    attributes.precision = 5;
    return DGNumber::initWithReal(v, attributes);
}
DGTreeRef node(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}
// Plus, Minus and Multiply share the child keys left and right. The expected trees are compared by
// structure, so the order of the operands matters: X + 10 has the frame's x on the left and the
// offset on the right.
DGTreeRef plus(DGTreeRef l, DGTreeRef r) { return node(u"Plus", {{"left", l}, {"right", r}}); }
DGTreeRef minus(DGTreeRef l, DGTreeRef r) { return node(u"Minus", {{"left", l}, {"right", r}}); }
DGTreeRef times(DGTreeRef e, double c) { return node(u"Multiply", {{"left", e}, {"right", coefficient(c)}}); }
DGTreeRef floorOf(DGTreeRef e) { return node(u"FloorAutoresizing", {{"value", e}}); }
DGTreeRef rounded(DGTreeRef e, double c) { return floorOf(plus(times(e, c), n(0.5))); }

// The identifier of the autoresizing node and the frame accessors below must use this same name,
// because the expected expressions refer to the frame by it.
const char* const frameName = "frame";
DGTreeRef X() { return node(u"AccessRectangleX", {{"expression", DGConvertToTree(frameName)}}); }
DGTreeRef W() { return node(u"AccessRectangleWidth", {{"expression", DGConvertToTree(frameName)}}); }
// The far edge of the frame. This node keeps its operand under "rectangle", while the other three
// accessors use "expression"; a mixed-up key would make the tree comparisons fail.
DGTreeRef M() { return node(u"RectangleMaxX", {{"rectangle", DGConvertToTree(frameName)}}); }
DGTreeRef Y() { return node(u"AccessRectangleY", {{"expression", DGConvertToTree(frameName)}}); }

// One axis in the order leading margin, size, trailing margin. The tests number the combinations
// as bits 1, 2 and 4, so {true, false, true} is case 5.
struct Springs {
    bool position = false, dimension = false, remainder = false;
};

DGTreeRef axis(Springs s)
{
    return node(u"SpringAxis", {{"position", DGBooleanWithBool(s.position)},
                                {"dimension", DGBooleanWithBool(s.dimension)},
                                {"remainder", DGBooleanWithBool(s.remainder)}});
}

// Frame (0, 0, 100, 50); the vertical axis only keeps its trailing margin.
DGTreeRef autoresizing(Springs horizontal, bool onlyMoves = false, double frameWidth = 100)
{
    // The horizontal springs and the frame width vary per test, while y gets {false, false, true},
    // case 4. A rectangle's y therefore becomes Y + its offset and its height stays constant. A
    // frameWidth of 0 produces the degenerate frames.
    return node(u"Autoresizing",
                {{"identifier", DGConvertToTree(frameName)},
                 {"rectangle", DGRectangleTree(0, 0, frameWidth, 50)},
                 {"onlyMoves", DGBooleanWithBool(onlyMoves)},
                 {"flexibles", node(u"Springs", {{"x", axis(horizontal)}, {"y", axis({false, false, true})}})}});
}

// The default y and height give the vertical edges 5 and 25 in a frame 50 high. Tests of the
// horizontal axis can leave them out.
DGTreeRef rectangle(double x, double width, double y = 5, double height = 20)
{
    return node(u"Rectangle", {{"x", n(x)}, {"y", n(y)}, {"width", n(width)}, {"height", n(height)}});
}

// The resized width or height is not a bare size: the node also carries the position and the far
// edge of its axis. The tests read the size from "dimension" and check "farEdge" on its own.
DGTreeRef dimensionNode(DGTreeRef position, DGTreeRef dimension, DGTreeRef farEdge)
{
    return node(u"RectangleAutoresizingDimension",
                {{"position", position}, {"dimension", DGConvertToTree(dimension)}, {"farEdge", farEdge}});
}

// Accepts null, so a failing comparison can print a missing tree instead of crashing on it.
std::string text(const DGTree* tree) { return tree ? tree->description().toStdString() : "(none)"; }

// Each argument appears twice, and the message part is evaluated only on failure, so pass
// expressions without side effects. The macro ends without a semicolon, which leaves room to
// stream more text after it.
#define EXPECT_TREE(actual, expected)                                                                               \
    EXPECT_TRUE(DGTree::equal(actual, expected)) << text(actual) << "\ninstead of\n" << text(expected)

// A null tree or a tree that is no node goes on as a null node, so calls can be nested and checked
// once at the end. The bare pointer keeps nothing alive: the tree it was taken from has to outlive
// its use.
const DGTree* child(const DGTree* tree, const char* key) { return DGNodeChildForKey(tree ? tree->asNode() : nullptr, key); }

// The horizontal axis of a rectangle per case: position, size and far edge.
TEST(DGAutoresizer, HorizontalCasesOfARectangle)
{
    // The rectangle spans 10 to 40 in a frame 100 wide, so the margins are 10 and 60. Case 4
    // measures both edges from X: X + 10 and X + 40. Case 1 measures them from the far edge: M −
    // 90 and M − 60. Case 2 holds both margins, so the size is W − 70.
    struct Case {
        const char* name;
        double x, width;
        Springs springs;
        DGTreeRef position, size, farEdge;
    };
    // Flexible parts share what the fixed parts leave over. Case 7 scales both edges, 10/100 and
    // 40/100, and takes the size as their difference, so the rounded edges still meet. Case 3
    // keeps the margin of 60 and gives x 10/40 of W − 60. Case 5 keeps the size of 30 and gives x
    // 10/70 of W − 30. Case 6 keeps the margin of 10 and gives the size 30/90 of W − 10.
    const Case cases[] = {
        {"all three springs (7)", 10, 30, {true, true, true}, plus(X(), rounded(W(), 0.1)),
         minus(rounded(W(), 0.4), rounded(W(), 0.1)), plus(X(), rounded(W(), 0.4))},
        {"trailing margin (4)", 10, 30, {false, false, true}, plus(X(), n(10)), n(30), plus(X(), n(40))},
        {"no spring reads as 4", 10, 30, {}, plus(X(), n(10)), n(30), plus(X(), n(40))},
        {"leading margin (1)", 10, 30, {true, false, false}, minus(M(), n(90)), n(30), minus(M(), n(60))},
        {"size (2)", 10, 30, {false, true, false}, plus(X(), n(10)), minus(W(), n(70)), minus(M(), n(60))},
        {"leading margin and size (3)", 10, 30, {true, true, false}, plus(X(), rounded(minus(W(), n(60)), 0.25)),
         minus(minus(W(), n(60)), rounded(minus(W(), n(60)), 0.25)), minus(M(), n(60))},
        {"both margins (5)", 10, 30, {true, false, true}, plus(X(), rounded(minus(W(), n(30)), 10.0 / 70)), n(30),
         plus(plus(X(), rounded(minus(W(), n(30)), 10.0 / 70)), n(30))},
        {"size and trailing margin (6)", 10, 30, {false, true, true}, plus(X(), n(10)),
         rounded(minus(W(), n(10)), 30.0 / 90), plus(plus(X(), n(10)), rounded(minus(W(), n(10)), 30.0 / 90))},
        // The half pixel stays: the sum with 0.5 − 0.5 is gone, + 0.5 comes after the floor.
        {"half pixel in case 7", 10.5, 30, {true, true, true},
         plus(X(), plus(floorOf(times(W(), 0.105)), n(0.5))),
         minus(plus(floorOf(times(W(), 0.405)), n(0.5)), plus(floorOf(times(W(), 0.105)), n(0.5))),
         plus(X(), plus(floorOf(times(W(), 0.405)), n(0.5)))},
        // Filling the frame with both margins 0: centred with 0.5.
        {"centred when L + R is 0 (5)", 0, 100, {true, false, true}, plus(X(), rounded(minus(W(), n(100)), 0.5)),
         n(100), plus(plus(X(), rounded(minus(W(), n(100)), 0.5)), n(100))},
    };
    // The trace names the failing row, since the same expectations run for each of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is a Rectangle node and the result a MultilineRectangle, so the type is
        // asserted before the children are read.
        const DGTreeRef result = DGAutoresizer::autoresizedRectangle(rectangle(c.x, c.width), autoresizing(c.springs));
        ASSERT_TRUE(result && result->asNode(u"MultilineRectangle")) << text(result);
        EXPECT_TREE(child(result, "x"), c.position);
        // The width node repeats the position expression of x, so a change to how x is built shows
        // up here as well.
        EXPECT_TREE(child(result, "width"), dimensionNode(c.position, c.size, c.farEdge));
    }
}

TEST(DGAutoresizer, OutputPairsAndTheVerticalAxis)
{
    // Case 4 on both axes keeps the expressions to plain offsets, which leaves the order of the
    // pairs as the main point. The vertical far edge is 5 + 20 = 25.
    const DGTreeRef result =
        DGAutoresizer::autoresizedRectangle(rectangle(10, 30, 5, 20), autoresizing({false, false, true}));
    ASSERT_TRUE(result && result->asNode());
    const DGNode* output = result->asNode();
    // The count is asserted first because pairAt below reads the indices 0 to 3.
    ASSERT_EQ(output->count(), 4u);
    // Both positions come before both sizes; the pairs are not grouped by axis.
    EXPECT_EQ(output->pairAt(0).key.string(), u"x");
    EXPECT_EQ(output->pairAt(1).key.string(), u"y");
    EXPECT_EQ(output->pairAt(2).key.string(), u"width");
    EXPECT_EQ(output->pairAt(3).key.string(), u"height");
    EXPECT_TREE(child(result, "y"), plus(Y(), n(5)));
    EXPECT_TREE(child(result, "height"), dimensionNode(plus(Y(), n(5)), n(20), plus(Y(), n(25))));
}

TEST(DGAutoresizer, CoefficientsCarryPrecisionFive)
{
    const DGTreeRef result =
        DGAutoresizer::autoresizedRectangle(rectangle(10, 30), autoresizing({true, true, true}));
    // x = X + FloorAutoresizing {W × 0.1 + 0.5}: dig out the coefficient.
    const DGTree* product = child(child(child(child(result, "x"), "right"), "value"), "left");
    // The factor is the right operand of the product. The assertion after it also catches a wrong
    // path, because a step that misses leaves no number to read.
    const DGTree* factor = child(product, "right");
    ASSERT_TRUE(factor && factor->asNumber()) << text(child(result, "x"));
    EXPECT_EQ(factor->asNumber()->attributes().precision, 5u);
    EXPECT_DOUBLE_EQ(factor->real(), 0.1);
    // The plain numbers stay on the grid without a precision.
    EXPECT_FALSE(child(child(child(child(result, "x"), "right"), "value"), "right")->asNumber()->attributes().hasPrecision());
}

TEST(DGAutoresizer, PointsAreNotRoundedAndHaveNoSize)
{
    // A point acts as a rectangle of size 0. In case 5 the margins are then 10 and 90, so the
    // share is 10/100 = 0.1 of the whole W, and no floor is wrapped around the product.
    const DGTreeRef point = node(u"Point", {{"x", n(10)}, {"y", n(5)}});
    const DGTreeRef result = DGAutoresizer::autoresizedPoint(point, autoresizing({true, false, true}), u"MovedPoint");
    ASSERT_TRUE(result && result->asNode(u"MovedPoint")) << text(result);
    EXPECT_TREE(child(result, "x"), plus(X(), times(W(), 0.1)));
    // The width and height nodes still exist for a point, but their dimension is the null leaf.
    // Code that reads them has to expect that in place of a number.
    const DGTree* width = child(result, "width");
    ASSERT_TRUE(width) << text(result);
    EXPECT_EQ(child(width, "dimension")->kind(), DGTreeClass::Kind::Null);
    EXPECT_EQ(child(child(result, "height"), "dimension")->kind(), DGTreeClass::Kind::Null);
}

TEST(DGAutoresizer, WhatDoesNotResize)
{
    const DGTreeRef rect = rectangle(10, 30);
    struct Case {
        const char* name;
        DGTreeRef autoresizing;
    };
    const Case cases[] = {
        {"none", nullptr},
        {"the null leaf", DGNullTree()},
        {"moving only with a size", autoresizing({true, true, true}, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares pointers rather than trees: the input object itself must come back, not an
        // equal copy. In the third row the size spring conflicts with onlyMoves, and the whole
        // rectangle stays as it was.
        EXPECT_EQ(DGAutoresizer::autoresizedRectangle(rect, c.autoresizing).get(), rect.get());
    }

    // A point moving only still moves: it has no size.
    const DGTreeRef point = node(u"Point", {{"x", n(10)}, {"y", n(5)}});
    const DGTreeRef moved = DGAutoresizer::autoresizedPoint(point, autoresizing({true, false, true}, true), u"P");
    EXPECT_TREE(child(moved, "x"), plus(X(), times(W(), 0.1)));

    // No argument: the point's own child; none there either: only retyped.
    const DGTreeRef own = node(u"Point", {{"x", n(10)}, {"y", n(5)}, {"autoresizing", autoresizing({})}});
    EXPECT_TREE(child(DGAutoresizer::autoresizedPoint(own, nullptr, u"P"), "x"), plus(X(), n(10)));
    EXPECT_TREE(DGAutoresizer::autoresizedPoint(point, nullptr, u"P"), node(u"P", {{"x", n(10)}, {"y", n(5)}}));

    // A coordinate bound to an expression keeps it and is only retyped.
    const DGTreeRef bound = node(u"Point", {{"x", node(u"Variable", {{"name", DGConvertToTree("a")}})}, {"y", n(5)}});
    EXPECT_TREE(DGAutoresizer::autoresizedPoint(bound, autoresizing({true, false, true}), u"P"),
                bound->asNode()->nodeWithType(u"P"));
}

TEST(DGAutoresizer, DegenerateFrames)
{
    {
        // A frame of width 0: the coefficients of case 7 divide by zero and become 0.
        testsupport::LogCapture log;
        // The captured messages are soft assertions that the block provokes on purpose. Both
        // guards last until the end of the block.
        testsupport::ExpectSoftAssertions expected;
        // The far edge factor is 10 / 0 and the leading one 0 / 0. With both set to 0 the offset
        // is floor(0 + 0.5) = 0, so the sum reduces to X alone.
        const DGTreeRef result = DGAutoresizer::autoresizedRectangle(
            rectangle(0, 10, 5, 20), autoresizing({true, true, true}, false, 0));
        EXPECT_GE(log.lines.filter(QStringLiteral("Division by zero!")).size(), 1) << log.lines.join(u'\n').toStdString();
        // Scaled by 0, the stretched offset folds away: x is the frame's x.
        EXPECT_TREE(child(result, "x"), X());
    }
    {
        // A rectangle of width 0 ignores its dimension spring: case 5 with
        // L + R = 0, centred.
        const DGTreeRef result =
            DGAutoresizer::autoresizedRectangle(rectangle(0, 0, 5, 20), autoresizing({true, true, true}, false, 0));
        EXPECT_TREE(child(result, "x"), plus(X(), rounded(W(), 0.5)));
    }
    {
        testsupport::LogCapture log;
        testsupport::ExpectSoftAssertions expected;
        // 1.0 / 0.0 is infinity in IEEE arithmetic, the value a factor takes when a nonzero part
        // is divided by a frame size of 0. The helper reports it and multiplies by 0 instead.
        const DGTreeRef product =
            DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(W(), 1.0 / 0.0, false, 0);
        EXPECT_TREE(product, times(W(), 0));
        // A fraction must be at least 0 and less than 1. A value of 1 is reported and treated as
        // 0, so the usual 0.5 goes inside the floor. The trailing + 0 remains because this helper
        // does not fold its result.
        const DGTreeRef fraction =
            DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(W(), 0.5, true, 1.0);
        EXPECT_TREE(fraction, plus(floorOf(plus(times(W(), 0.5), n(0.5))), n(0)));
        EXPECT_EQ(log.lines.filter(QStringLiteral("Division by zero!")).size(), 1);
        EXPECT_EQ(log.lines.filter(QStringLiteral("Fraction must be in <0..1), but is 1!")).size(), 1)
            << log.lines.join(u'\n').toStdString();
    }
    {
        testsupport::LogCapture log;
        testsupport::ExpectSoftAssertions expected;
        // Valid cases run from 1 to 7. The values 0 and 8 lie just outside on either side, and
        // each of the three functions answers with null and one log line.
        EXPECT_FALSE(DGAutoresizer_positionExpression(0, 10, 30, 60, X(), W(), M(), true));
        EXPECT_FALSE(DGAutoresizer_dimensionExpression(8, 10, 30, 60, W(), true));
        EXPECT_FALSE(DGAutoresizer_farEdgeExpression(0, 10, 30, 60, X(), W(), M(), true));
        EXPECT_EQ(log.lines.filter(QStringLiteral("Failed: Unexpected case.")).size(), 3);
        DGTreeRef position = X(), dimension, farEdge = M();
        // Refusal is told by the return value here, not by a log line. The dimension passed in is
        // null as well, so callers have to check the result before using the three trees.
        EXPECT_FALSE(DGAutoresizer_autoresizingWithConfiguration({}, &position, &dimension, &farEdge));
    }
}

TEST(DGAutoresizer, MissingFramePositionLeavesTheOffset)
{
    // The offsets are 10, 30 and 60, which add up to a frame of 100. Without a frame position the
    // result is relative to the frame's own start: case 1 becomes W − 90 even though a far edge is
    // passed, and cases 2, 4 and 6 are the bare 10. Case 7 keeps an unfolded + 0.
    struct Case {
        DGVisualAutoresizingCase autoresizingCase;
        DGTreeRef position;
    };
    const Case cases[] = {
        {1, minus(W(), n(90))},
        {2, n(10)},
        {4, n(10)},
        {6, n(10)},
        {7, plus(rounded(W(), 0.1), n(0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoresizingCase);
        EXPECT_TREE(DGAutoresizer_positionExpression(c.autoresizingCase, 10, 30, 60, nullptr, W(), M(), true),
                    c.position);
    }
    // Case 1 without a far edge measures from X + W.
    EXPECT_TREE(DGAutoresizer_positionExpression(1, 10, 30, 60, X(), W(), nullptr, true),
                minus(plus(X(), W()), n(90)));
}

// The frame nodes of the horizontal axis replaced by numbers, then folded.
DGTreeRef atFrame(const DGTree* tree, double frameX, double frameWidth)
{
    // A tree that is no node has no children to replace and is returned as it is. This ends the
    // recursion.
    const DGNode* node = tree ? tree->asNode() : nullptr;
    if (!node)
        return DGTreeRef::retain(tree);
    // The accessors are matched before descending, so each one is replaced as a whole together
    // with the frame name below it. Y and the frame height are not replaced, which limits this
    // helper to horizontal expressions.
    if (node->hasType(u"AccessRectangleX"))
        return n(frameX);
    if (node->hasType(u"AccessRectangleWidth"))
        return n(frameWidth);
    // The far edge is derived from the same two numbers, so X + W and the far edge agree after the
    // replacement.
    if (node->hasType(u"RectangleMaxX"))
        return n(frameX + frameWidth);
    return node->nodeWithTransformation(
        [&](DGKey, const DGTree* inner) -> DGTreeRef { return atFrame(inner, frameX, frameWidth); });
}

double folded(const DGTree* tree, double frameX, double frameWidth)
{
    // The evaluator is built on the first call and shared by later ones. The expression must fold
    // down to a single number, since real() is read from the result directly.
    static const auto evaluator = DGMathEvaluator::evaluatorWithOptions(0);
    return evaluator->evaluate(atFrame(tree, frameX, frameWidth))->real();
}

// The expressions, folded at frames of other widths, place the rectangle
// where the model's own frame resizing does, and at the stored frame where
// it was drawn; position + size is the far edge in every case.
TEST(DGAutoresizer, FoldedExpressionsFollowTheModelsFrameResizing)
{
    const platform::Rect oldFrame{{0, 0}, {100, 50}};
    struct Rectangle {
        double x, width;
    };
    // The values cover whole edges, a half pixel, a rectangle that nearly fills the frame with
    // margins of 0.25, and a size below one pixel.
    const Rectangle rectangles[] = {{10, 30}, {10.5, 30}, {0.25, 99.5}, {42, 0.75}};
    for (DGVisualAutoresizingCase springCase = 1; springCase <= 7; ++springCase) {
        // Unpacks the case number into springs: 5 is binary 101, so both margins are flexible and
        // the size is not.
        const Springs springs{(springCase & 1) != 0, (springCase & 2) != 0, (springCase & 4) != 0};
        for (const Rectangle& r : rectangles) {
            SCOPED_TRACE(testing::Message() << "case " << springCase << ", x " << r.x << ", width " << r.width);
            const DGTreeRef result =
                DGAutoresizer::autoresizedRectangle(rectangle(r.x, r.width), autoresizing(springs));
            const DGTree* x = child(result, "x");
            const DGTree* width = child(result, "width");
            ASSERT_TRUE(x && width) << text(result);
            // At the stored width the rounding must give back the drawn value, fraction included.
            // For x = 10.5 in case 7 this is floor(100 × 0.105) + 0.5 = 10.5.
            EXPECT_NEAR(folded(x, 0, 100), r.x, 1e-9);
            EXPECT_NEAR(folded(child(width, "dimension"), 0, 100), r.width, 1e-9);
            for (double scale : {1.5, 0.7}) {
                const double frameWidth = 100 * scale;
                const double position = folded(x, 0, frameWidth);
                const double size = folded(child(width, "dimension"), 0, frameWidth);
                const double farEdge = folded(child(width, "farEdge"), 0, frameWidth);
                EXPECT_NEAR(position + size, farEdge, 1e-9) << "at width " << frameWidth;
                // The springs are not passed in the order of the struct: both margins of x come
                // first, then both margins of y, then the two sizes. The constants false, true and
                // the last false repeat the vertical axis of autoresizing().
                const platform::Rect model = DLFrame::rectForGraphicRect(
                    platform::Rect{{r.x, 5}, {r.width, 20}}, oldFrame, platform::Rect{{0, 0}, {frameWidth, 50}},
                    springs.position, springs.remainder, false, true, springs.dimension, false);
                // One unit of tolerance leaves room for rounding. For x = 10.5 in case 7 at width
                // 150 the expression gives floor(15.75) + 0.5 = 15.5, where plain scaling gives
                // 15.75.
                EXPECT_NEAR(position, model.origin.x, 1.0) << "at width " << frameWidth;
                EXPECT_NEAR(size, model.size.width, 1.0) << "at width " << frameWidth;
            }
        }
    }
}

// The axis gives the same trees as evaluating each expression, and the
// dimension node as a whole, through the shared evaluator: over every case,
// with and without rounding, with a zero size and with a frame position that is
// an expression of its own.
TEST(DGAutoresizer, AxisEqualsEvaluatingEveryExpression)
{
    const DGMathEvaluator& evaluator = *DGMathEvaluator::sharedKeepingProducts();
    struct Place {
        double origin, size;
    };
    // Besides an ordinary place these include one as wide as the frame, one of size 0, one that
    // starts before the frame, and one whose decimals have no exact binary form.
    const Place places[] = {{10, 30}, {0, 100}, {12.25, 0}, {-5, 7.5}, {33.3, 41.7}};
    for (int springs = 0; springs < 8; ++springs) {
        for (const Place& place : places) {
            for (const bool round : {false, true}) {
                for (const bool plainPosition : {true, false}) {
                    DGAutoresizingConfiguration configuration;
                    // With an origin of 2 the leading margin differs from the place's own origin,
                    // so mixing up the two would show.
                    configuration.frameOrigin = plainPosition ? 2 : 0;
                    configuration.frameSize = 100;
                    configuration.origin = place.origin;
                    configuration.size = place.size;
                    configuration.isPositionFlexible = springs & 1;
                    // A size of 0 cannot stretch, so its spring is dropped before the case is
                    // formed. Springs 3 with size 0 then count as case 1.
                    configuration.isDimensionFlexible = place.size != 0 && (springs & 2);
                    configuration.isRemainderFlexible = (springs & 4) != 0;
                    // With neither the position nor the size flexible, the trailing margin has to
                    // take up the change. This turns case 0 into 4 and keeps the case number
                    // within 1 to 7.
                    if (!configuration.isPositionFlexible && !configuration.isDimensionFlexible)
                        configuration.isRemainderFlexible = true;
                    configuration.shouldRound = round;
                    // These three go in as the frame's position, size and far edge, and the call
                    // overwrites them. Afterwards position holds the rectangle's position and
                    // dimension the complete dimension node.
                    DGTreeRef position = plainPosition ? X() : plus(X(), n(3));
                    DGTreeRef dimension = W();
                    DGTreeRef farEdge = M();
                    ASSERT_TRUE(DGAutoresizer_autoresizingWithConfiguration(configuration, &position, &dimension,
                                                                           &farEdge));

                    // For the place {10, 30} and a frame origin of 2 the margins are 10 − 2 = 8
                    // and 102 − 40 = 62. Together with the size they make up the frame's 100.
                    const double leading = configuration.origin - configuration.frameOrigin;
                    const double trailing = (configuration.frameOrigin + configuration.frameSize)
                        - (configuration.origin + configuration.size);
                    const DGVisualAutoresizingCase c = (configuration.isPositionFlexible ? 1 : 0)
                        + (configuration.isDimensionFlexible ? 2 : 0) + (configuration.isRemainderFlexible ? 4 : 0);
                    // Built anew because the call above has already replaced the tree in position.
                    const DGTreeRef framePosition = plainPosition ? X() : plus(X(), n(3));
                    const DGTreeRef positionExpression = DGAutoresizer_positionExpression(
                        c, leading, place.size, trailing, framePosition, W(), M(), round);
                    const DGTreeRef dimensionExpression =
                        DGAutoresizer_dimensionExpression(c, leading, place.size, trailing, W(), round);
                    const DGTreeRef farEdgeExpression = DGAutoresizer_farEdgeExpression(
                        c, leading, place.size, trailing, framePosition, W(), M(), round);
                    // Folds the node together with its three children, so the comparison covers
                    // the size and the far edge as well as the position inside it.
                    const DGTreeRef expected = evaluator.evaluate(
                        dimensionNode(positionExpression, dimensionExpression, farEdgeExpression));
                    EXPECT_TREE(position, evaluator.evaluate(positionExpression));
                    EXPECT_TREE(dimension, expected);
                }
            }
        }
    }
}

} // namespace dgautoresizertest
