/*
 * Rewrites a rectangle or point with numeric coordinates so that its position and size become
 * expressions of the frame it sits in. For each axis the numbers and springs are reduced to a
 * leading margin, a size, a trailing margin and a case from 1 to 7, which selects the formulas for
 * position, size and far edge. Only coefficients and constants are computed here; the frame's
 * values stay symbolic nodes, and DGMathEvaluator processes the finished expressions. Examples
 * below use a frame from 5 to 65 holding a rectangle from 15 to 45: leading 10, size 30, trailing
 * 20, with W for the frame's size.
 */
#include "rulegraft/math/DGAutoresizer.h"

#include "rulegraft/core/DGLog.h"
#include "rulegraft/math/DGMathEvaluator.h"

#include <cmath>

namespace {

// Interning a key locks the key table, so the literals are interned once and reused for every
// rectangle.
struct AutoresizerKeys {
    DGKey x{"x"}, y{"y"}, width{"width"}, height{"height"}, left{"left"}, right{"right"}, value{"value"},
        expression{"expression"}, rectangle{"rectangle"}, identifier{"identifier"}, onlyMoves{"onlyMoves"},
        flexibles{"flexibles"}, position{"position"}, dimension{"dimension"}, remainder{"remainder"},
        farEdge{"farEdge"}, autoresizing{"autoresizing"};
};

const AutoresizerKeys& keys()
{
    static const AutoresizerKeys k;
    return k;
}

// The node classes of the expressions, looked up once: every rectangle
// builds a few dozen nodes.
struct AutoresizerClasses {
    const DGTreeClass* plus = DGNode_classForType(u"Plus");
    const DGTreeClass* minus = DGNode_classForType(u"Minus");
    const DGTreeClass* multiply = DGNode_classForType(u"Multiply");
    const DGTreeClass* floor = DGNode_classForType(u"FloorAutoresizing");
    const DGTreeClass* dimension = DGNode_classForType(u"RectangleAutoresizingDimension");
    const DGTreeClass* accessX = DGNode_classForType(u"AccessRectangleX");
    const DGTreeClass* accessWidth = DGNode_classForType(u"AccessRectangleWidth");
    const DGTreeClass* maxX = DGNode_classForType(u"RectangleMaxX");
    const DGTreeClass* accessY = DGNode_classForType(u"AccessRectangleY");
    const DGTreeClass* accessHeight = DGNode_classForType(u"AccessRectangleHeight");
    const DGTreeClass* maxY = DGNode_classForType(u"RectangleMaxY");
};

const AutoresizerClasses& classes()
{
    static const AutoresizerClasses c;
    return c;
}

DGTreeRef number(double value) { return DGNumberWithReal(value); }
// The frame trees arrive as borrowed pointers and one of them can appear in several expressions,
// so each use takes its own reference.
DGTreeRef retained(const DGTree* tree) { return DGTreeRef::retain(tree); }

DGTreeRef plus(DGTreeRef left, DGTreeRef right)
{
    return DGNode::createWithChildren(classes().plus, {{keys().left, std::move(left)}, {keys().right, std::move(right)}});
}
DGTreeRef minus(DGTreeRef left, DGTreeRef right)
{
    return DGNode::createWithChildren(classes().minus, {{keys().left, std::move(left)}, {keys().right, std::move(right)}});
}

// "X + e", or e alone when the frame position is missing.
DGTreeRef offsetBy(const DGTree* framePosition, DGTreeRef expression)
{
    return framePosition ? plus(retained(framePosition), std::move(expression)) : expression;
}

// v − floor(v): the fractional part a rounded product keeps.
double fractionOf(double value) { return value - std::floor(value); }

// The case is a sum of flags: 1 for a flexible position, 2 for the dimension and 4 for the
// remainder. 0 would mean that nothing is flexible.
bool isValidCase(DGVisualAutoresizingCase autoresizingCase) { return autoresizingCase >= 1 && autoresizingCase <= 7; }

void logUnexpectedCase(QStringView function) { DGLogAssertionFailure(function, QStringLiteral("Failed: Unexpected case.")); }

// The frame's far edge; without one, X + W (or W alone without X).
DGTreeRef farEdgeOrSum(const DGTree* framePosition, const DGTree* frameDimension, const DGTree* frameFarEdge)
{
    if (frameFarEdge)
        return retained(frameFarEdge);
    return offsetBy(framePosition, retained(frameDimension));
}

// The stretched offset of the leading margin in cases 3, 5 and 7, which the
// position adds and the size of cases 3 and 7 subtracts again.
DGTreeRef leadingOffset(DGVisualAutoresizingCase autoresizingCase, double leading, double size, double trailing,
                        const DGTree* frameDimension, bool shouldRound)
{
    switch (autoresizingCase) {
    // Trailing stays fixed; leading and size share the rest in their old ratio. The example gives
    // (W − 20) · 0.25, which is 10 at W = 60 and 20 at W = 100.
    case 3:
        return DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(
            minus(retained(frameDimension), number(trailing)), leading / (size + leading), shouldRound,
            fractionOf(leading));
    // The size stays fixed and the margins share W − size. Margins of 10 and 20 give a coefficient
    // of 1/3, so the offset is 20 at W = 90.
    case 5: {
        const double margins = leading + trailing;
        // Margins that are both 0 or cancel out have no usable ratio, so the free space is halved:
        // size 60 in a frame of 60 gets an offset of 20 at W = 100. The tolerance also catches
        // sums that rounding leaves just off 0.
        const double coefficient = (margins == 0 || std::fabs(margins) < 1e-13) ? 0.5 : leading / margins;
        return DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(
            minus(retained(frameDimension), number(size)), coefficient, shouldRound, fractionOf(leading));
    }
    // All three parts scale with W. Leading takes 10 / 60 of it, so 20 at W = 120.
    case 7:
        return DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(
            retained(frameDimension), leading / (size + leading + trailing), shouldRound, fractionOf(leading));
    default:
        return nullptr;
    }
}

// The stretched size of case 6 and the stretched far-edge offset of case 7.
DGTreeRef case6Size(double leading, double size, double trailing, const DGTree* frameDimension, bool shouldRound)
{
    // Leading stays fixed; size and trailing share W − leading. The example's coefficient is 30 /
    // 50 = 0.6, so W = 110 gives a size of 60.
    return DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(
        minus(retained(frameDimension), number(leading)), size / (size + trailing), shouldRound, fractionOf(size));
}
DGTreeRef case7FarOffset(double leading, double size, double trailing, const DGTree* frameDimension, bool shouldRound)
{
    // Scales the distance from the frame's start to the rectangle's far edge, not the size: 40 /
    // 60 of W, so 80 at W = 120.
    return DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(
        retained(frameDimension), (leading + size) / (leading + size + trailing), shouldRound,
        fractionOf(leading + size));
}

// A number leaf's value, 0 for a missing child; false for anything else
// (an expression bound to a variable has no numeric origin to work from).
bool readNumber(const DGTree* node, DGKey key, double* value)
{
    const DGTree* child = DGNodeChildForKey(node ? node->asNode() : nullptr, key);
    if (!child || child->kind() == DGTreeClass::Kind::Null) {
        *value = 0;
        return true;
    }
    if (!child->asNumber())
        return false;
    *value = child->real();
    return true;
}

// A frame value that is not a number counts as 0 here, whereas such a coordinate in the rectangle
// itself stops the calculation.
double numberOrZero(const DGTree* node, DGKey key)
{
    double value = 0;
    return readNumber(node, key, &value) ? value : 0;
}

DGAutoresizingConfiguration configurationForAxis(const DGTree* frame, const DGTree* axis, DGKey originKey,
                                                 DGKey sizeKey, double origin, double size, bool shouldRound)
{
    const DGNode* springs = axis ? axis->asNode() : nullptr;
    auto spring = [&](DGKey key) {
        const DGTree* leaf = DGNodeChildForKey(springs, key);
        return leaf && leaf->boolean();
    };
    DGAutoresizingConfiguration configuration;
    configuration.frameOrigin = numberOrZero(frame, originKey);
    configuration.frameSize = numberOrZero(frame, sizeKey);
    configuration.origin = origin;
    configuration.size = size;
    configuration.isPositionFlexible = spring(keys().position);
    configuration.isDimensionFlexible = size != 0 && spring(keys().dimension);
    configuration.isRemainderFlexible = spring(keys().remainder);
    // Keeps the case away from 0. No spring set, or only the dimension spring on a size of 0,
    // becomes case 4: leading margin and size stay as they are.
    if (!configuration.isPositionFlexible && !configuration.isDimensionFlexible && !configuration.isRemainderFlexible)
        configuration.isRemainderFlexible = true;
    configuration.shouldRound = shouldRound;
    return configuration;
}

// Refers to the frame through its identifier alone; the frame's numbers do not enter the node.
DGTreeRef frameAccess(const DGTreeClass* type, DGKey key, const DGTree* identifier)
{
    return DGNode::createWithChildren(type, {{key, DGConvertToTree(retained(identifier))}});
}

} // namespace

DGTreeRef DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(const DGTree* expression,
                                                                              double coefficient,
                                                                              bool shouldRound, double fraction)
{
    static const QString function = QStringLiteral("DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_");
    // A divisor of 0 ends up here: in case 3, leading −30 with size 30 gives −30 / 0. The
    // coefficient becomes 0 so that no infinity or NaN enters the tree.
    if (!std::isfinite(coefficient)) {
        DGLogAssertionFailure(function, QStringLiteral("Division by zero!"));
        coefficient = 0;
    }
    // Written with a negation so that NaN is caught too. A margin such as −1e-20 also lands here,
    // since fractionOf then rounds to exactly 1.
    if (!(fraction < 1)) {
        DGLogAssertionFailure(function, QString::asprintf("Fraction must be in <0..1), but is %g!", fraction));
        fraction = 0;
    }
    DGNumberAttributes attributes;
    attributes.precision = 5;
    DGTreeRef product = DGNode::createWithChildren(
        classes().multiply, {{keys().left, DGConvertToTree(retained(expression))},
                      {keys().right, DGNumber::initWithReal(coefficient, attributes)}});
    if (!shouldRound)
        return product;
    DGTreeRef floored = DGNode::createWithChildren(classes().floor,
                                                   {{keys().value, plus(std::move(product), number(0.5 - fraction))}});
    return plus(std::move(floored), number(fraction));
}

DGTreeRef DGAutoresizer_positionExpression(DGVisualAutoresizingCase autoresizingCase, double leading, double size,
                                           double trailing, const DGTree* framePosition,
                                           const DGTree* frameDimension, const DGTree* frameFarEdge,
                                           bool shouldRound)
{
    switch (autoresizingCase) {
    case 1:
        // Without X the result is an offset within the frame, as in the other cases; the far edge
        // is not used even when one is given.
        if (!framePosition)
            return minus(retained(frameDimension), number(size + trailing));
        // Counts back from the far edge: 65 − (30 + 20) = 15, the original origin.
        return minus(farEdgeOrSum(framePosition, frameDimension, frameFarEdge), number(size + trailing));
    case 2:
    case 4:
    case 6:
        return offsetBy(framePosition, number(leading));
    case 3:
    case 5:
    case 7:
        return offsetBy(framePosition,
                        leadingOffset(autoresizingCase, leading, size, trailing, frameDimension, shouldRound));
    default:
        logUnexpectedCase(u"DGAutoresizer_positionExpression");
        return nullptr;
    }
}

DGTreeRef DGAutoresizer_dimensionExpression(DGVisualAutoresizingCase autoresizingCase, double leading, double size,
                                            double trailing, const DGTree* frameDimension, bool shouldRound)
{
    // Checked before the size, so an invalid case is logged even for a size of 0, and the default
    // below stands for 1, 4 and 5 only.
    if (!isValidCase(autoresizingCase)) {
        logUnexpectedCase(u"DGAutoresizer_dimensionExpression");
        return nullptr;
    }
    // Null means that there is no size expression; unlike an invalid case, this is not logged.
    if (size == 0)
        return nullptr;
    switch (autoresizingCase) {
    case 2:
        return minus(retained(frameDimension), number(leading + trailing));
    // Takes the leading offset, already rounded, from W − trailing, so position plus size meets
    // the far edge however the offset was rounded. At W = 100 this is 80 − 20 = 60.
    case 3:
        return minus(minus(retained(frameDimension), number(trailing)),
                     leadingOffset(3, leading, size, trailing, frameDimension, shouldRound));
    case 6:
        return case6Size(leading, size, trailing, frameDimension, shouldRound);
    // The size is the gap between two offsets that are rounded separately, so it agrees with the
    // position and the far edge. At W = 120 it is 80 − 20 = 60; rounding the size by itself could
    // miss the far edge.
    case 7:
        return minus(case7FarOffset(leading, size, trailing, frameDimension, shouldRound),
                     leadingOffset(7, leading, size, trailing, frameDimension, shouldRound));
    default: // 1, 4, 5: the size stays
        return number(size);
    }
}

DGTreeRef DGAutoresizer_farEdgeExpression(DGVisualAutoresizingCase autoresizingCase, double leading, double size,
                                          double trailing, const DGTree* framePosition, const DGTree* frameDimension,
                                          const DGTree* frameFarEdge, bool shouldRound)
{
    switch (autoresizingCase) {
    // The trailing margin is fixed in these three cases, so neither the size nor a stretched
    // offset is needed.
    case 1:
    case 2:
    case 3:
        return minus(farEdgeOrSum(framePosition, frameDimension, frameFarEdge), number(trailing));
    case 4:
        return offsetBy(framePosition, number(leading + size));
    // Uses the same offset as the position, so the two edges stay exactly size apart.
    case 5:
        return plus(offsetBy(framePosition, leadingOffset(5, leading, size, trailing, frameDimension, shouldRound)),
                    number(size));
    // Repeats the size expression of the dimension, so far edge and size round alike.
    case 6:
        return plus(offsetBy(framePosition, number(leading)),
                    case6Size(leading, size, trailing, frameDimension, shouldRound));
    case 7:
        return offsetBy(framePosition, case7FarOffset(leading, size, trailing, frameDimension, shouldRound));
    default:
        logUnexpectedCase(u"DGAutoresizer_farEdgeExpression");
        return nullptr;
    }
}

// The references are both input and output. On entry they hold the frame's position, dimension and
// far edge, none of them null. On success *position holds the evaluated position and *dimension a
// node combining position, size and far edge, while *farEdge is only read. When false is returned,
// nothing has been changed.
bool DGAutoresizer_autoresizingWithConfiguration(const DGAutoresizingConfiguration& configuration,
                                                 DGTreeRef* position, DGTreeRef* dimension, DGTreeRef* farEdge)
{
    static const QString function = QStringLiteral("DGAutoresizer_autoresizingWithConfiguration");
    if (!position || !*position) {
        DGLogAssertionFailure(function, u"position", QString());
        return false;
    }
    if (!dimension || !*dimension) {
        DGLogAssertionFailure(function, u"dimension", QString());
        return false;
    }
    if (!farEdge || !*farEdge) {
        DGLogAssertionFailure(function, u"farEdge", QString());
        return false;
    }
    const double leading = configuration.origin - configuration.frameOrigin;
    const double size = configuration.size;
    // In the example (5 + 60) − (15 + 30) = 20. A margin is negative where the rectangle sticks
    // out of the frame on that side.
    const double trailing =
        (configuration.frameOrigin + configuration.frameSize) - (configuration.origin + configuration.size);
    // Position and remainder flexible, for example, give 1 + 4 = 5.
    const DGVisualAutoresizingCase autoresizingCase = (configuration.isPositionFlexible ? 1 : 0)
        + (configuration.isDimensionFlexible ? 2 : 0) + (configuration.isRemainderFlexible ? 4 : 0);
    const bool shouldRound = configuration.shouldRound;

    // The formulas need the frame's own places, so all three expressions are built before
    // *position is overwritten with its result.
    const DGTreeRef framePosition = *position;
    const DGTreeRef frameDimension = *dimension;
    const DGTreeRef frameFarEdge = *farEdge;
    DGTreeRef positionExpression = DGAutoresizer_positionExpression(
        autoresizingCase, leading, size, trailing, framePosition, frameDimension, frameFarEdge, shouldRound);
    DGTreeRef dimensionExpression =
        DGAutoresizer_dimensionExpression(autoresizingCase, leading, size, trailing, frameDimension, shouldRound);
    DGTreeRef farEdgeExpression = DGAutoresizer_farEdgeExpression(
        autoresizingCase, leading, size, trailing, framePosition, frameDimension, frameFarEdge, shouldRound);

    const DGMathEvaluator& evaluator = *DGMathEvaluator::sharedKeepingProducts();
    *position = evaluator.evaluate(positionExpression);
    // The evaluator rewrites children before their parent and leaves what
    // no rule changes as it is, so the evaluated position stands for its
    // expression inside the dimension node: the same result, without
    // evaluating the position twice. When the evaluator has no rule for
    // the dimension node either, evaluating the node is evaluating its
    // children, and the node is made from them without walking the
    // position's result once more.
    const DGTree* const dimensionPosition = *position ? position->get() : positionExpression.get();
    if (*position && evaluator.rewriter()->rulesForClass(classes().dimension).empty()) {
        DGTreeRef evaluatedDimension = evaluator.evaluate(DGConvertToTree(dimensionExpression));
        DGTreeRef evaluatedFarEdge = evaluator.evaluate(DGConvertToTree(farEdgeExpression));
        // If either evaluation gives null, control falls through and the whole dimension node is
        // evaluated instead.
        if (evaluatedDimension && evaluatedFarEdge) {
            *dimension = DGNode::createWithChildren(classes().dimension,
                                                    {{keys().position, *position},
                                                     {keys().dimension, std::move(evaluatedDimension)},
                                                     {keys().farEdge, std::move(evaluatedFarEdge)}});
            return true;
        }
    }
    *dimension = evaluator.evaluate(DGNode::createWithChildren(
        classes().dimension, {{keys().position, DGConvertToTree(DGTreeRef::retain(dimensionPosition))},
                              {keys().dimension, DGConvertToTree(dimensionExpression)},
                              {keys().farEdge, DGConvertToTree(farEdgeExpression)}}));
    return true;
}

// Returns null when the input cannot be resized or an axis fails; autoresizedRectangle and
// autoresizedPoint each supply their own fallback for that.
DGTreeRef DGAutoresizer_calculateNode_ofType_autoresizing_(const DGTree* node, QStringView type,
                                                           const DGTree* autoresizing)
{
    static const QString function = QStringLiteral("DGAutoresizer_calculateNode_ofType_autoresizing_");
    const AutoresizerKeys& k = keys();
    const DGNode* resizing = autoresizing ? autoresizing->asNode() : nullptr;
    if (!resizing || !node || !node->asNode())
        return nullptr;

    // A coordinate bound to an expression keeps it: the formulas need a
    // number to measure the margins from.
    double x = 0, y = 0, width = 0, height = 0;
    if (!readNumber(node, k.x, &x) || !readNumber(node, k.y, &y) || !readNumber(node, k.width, &width)
        || !readNumber(node, k.height, &height))
        return nullptr;
    // With onlyMoves set, a node with a width or height is refused, and only one of 0 × 0, such as
    // a point, is repositioned.
    const DGTree* onlyMoves = resizing->child(k.onlyMoves);
    if (onlyMoves && onlyMoves->boolean() && (width != 0 || height != 0))
        return nullptr;

    const DGTree* frame = resizing->child(k.rectangle);
    const DGTree* springs = resizing->child(k.flexibles);
    const DGNode* flexibles = springs ? springs->asNode() : nullptr;
    const DGTree* horizontal = DGNodeChildForKey(flexibles, k.x);
    const DGTree* vertical = DGNodeChildForKey(flexibles, k.y);
    // Shared by both axes: a line of 30 × 0 is rounded in x and in y, while a 0 × 0 point keeps
    // its unrounded products.
    const bool shouldRound = width != 0 || height != 0;
    // A size of 0 cannot stretch: its dimension spring reads as unset.
    const DGAutoresizingConfiguration horizontalConfiguration =
        configurationForAxis(frame, horizontal, k.x, k.width, x, width, shouldRound);
    const DGAutoresizingConfiguration verticalConfiguration =
        configurationForAxis(frame, vertical, k.y, k.height, y, height, shouldRound);

    const DGTree* identifier = resizing->child(k.identifier);
    // The x, y, width and height places start as references to the frame and are replaced by the
    // axis calls. The two max places are inputs only; the new far edges travel inside the width
    // and height nodes.
    DGTreeRef xPlace = frameAccess(classes().accessX, k.expression, identifier);
    DGTreeRef widthPlace = frameAccess(classes().accessWidth, k.expression, identifier);
    DGTreeRef maxXPlace = frameAccess(classes().maxX, k.rectangle, identifier);
    DGTreeRef yPlace = frameAccess(classes().accessY, k.expression, identifier);
    DGTreeRef heightPlace = frameAccess(classes().accessHeight, k.expression, identifier);
    DGTreeRef maxYPlace = frameAccess(classes().maxY, k.rectangle, identifier);

    if (!DGAutoresizer_autoresizingWithConfiguration(horizontalConfiguration, &xPlace, &widthPlace, &maxXPlace)) {
        DGLogAssertionFailure(function, QStringLiteral("The horizontal axis failed."));
        return nullptr;
    }
    if (!DGAutoresizer_autoresizingWithConfiguration(verticalConfiguration, &yPlace, &heightPlace, &maxYPlace)) {
        DGLogAssertionFailure(function, QStringLiteral("The vertical axis failed."));
        return nullptr;
    }
    // Made from these four children alone; others of the original node are not carried over.
    return DGNode::createWithChildren(type, {{k.x, DGConvertToTree(xPlace)},
                                             {k.y, DGConvertToTree(yPlace)},
                                             {k.width, DGConvertToTree(widthPlace)},
                                             {k.height, DGConvertToTree(heightPlace)}});
}

DGTreeRef DGAutoresizer::autoresizedRectangle(const DGTree* rectangle, const DGTree* autoresizing)
{
    DGTreeRef result = DGAutoresizer_calculateNode_ofType_autoresizing_(rectangle, u"MultilineRectangle", autoresizing);
    // The fallback is the rectangle itself, with its own type and not MultilineRectangle.
    return result ? result : DGTreeRef::retain(rectangle);
}

DGTreeRef DGAutoresizer::autoresizedPoint(const DGTree* point, const DGTree* autoresizing, QStringView type)
{
    const DGNode* node = point ? point->asNode() : nullptr;
    // A point can bring its own autoresizing child; one passed by the caller takes precedence.
    if (!autoresizing)
        autoresizing = DGNodeChildForKey(node, keys().autoresizing);
    DGTreeRef result = DGAutoresizer_calculateNode_ofType_autoresizing_(point, type, autoresizing);
    if (result)
        return result;
    // A point that is not a node has no type to change and is returned as it came; a node goes
    // through nodeWithType with the requested type.
    if (!node)
        return DGTreeRef::retain(point);
    return node->nodeWithType(type);
}
