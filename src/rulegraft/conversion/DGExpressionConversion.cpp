/*
 * Turns parsed expressions and the value providers that hold them into rule-engine trees.
 * DGConvertValueProviderToTree finds the context through the provider's owner and passes the root
 * node down, and dgConvertExpression then dispatches on the node's tag and recurses into the
 * operands. Operator chains leave that recursion for a loop, and calls go through a table of
 * builders keyed by function name. The node classes sit in function-local statics that are filled
 * at first use and only read afterwards. Two kinds of absence run through the code: an empty
 * reference (none), which leaves a key out of an operator node, and the null leaf, which keeps the
 * key in place.
 */
#include "rulegraft/conversion/DGExpressionConversion.h"

#include "rulegraft/core/DGLog.h"

#include "expressions/KXContextProtocol.h"
#include "expressions/KXValueType.h"
#include "model/providers/DLValueProvider.h"
#include "model/providers/DLValueProviderDelegate.h"
#include "platform/StackSpace.h"

#include <array>
#include <functional>
#include <span>

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGExpressionVocabulary {
    DGKey left{"left"};
    DGKey right{"right"};
    DGKey type{"type"};
    DGKey value{"value"};
    DGKey item{"item"};
    DGKey condition{"condition"};
    // The members cannot be called true and false, which are reserved words in C++; the interned
    // texts still are.
    DGKey trueKey{"true"};
    DGKey falseKey{"false"};
    DGKey content{"content"};
    DGKey expression{"expression"};
    DGKey identifier{"identifier"};
    DGKey evaluated{"evaluated"};
    const DGTreeClass* reference = DGNode_classForType(u"LibraryItemReference");
    const DGTreeClass* branch = DGNode_classForType(u"Branch");
    const DGTreeClass* userLiteral = DGNode_classForType(u"UserLiteral");
    const DGTreeClass* string = DGNode_classForType(u"String");
    const DGTreeClass* unaryMinus = DGNode_classForType(u"UnaryMinus");
    // Named notNode because `not` is an alternative token for the ! operator in C++.
    const DGTreeClass* notNode = DGNode_classForType(u"Not");
    const DGTreeClass* pi = DGNode_classForType(u"Pi");
    const DGTreeClass* missing = DGNode_classForType(u"Missing");
    const DGTreeClass* constant = DGNode_classForType(u"Constant");
    const DGTreeClass* provider = DGNode_classForType(u"Provider");
};

// A function-local static is built at the first call, under the language's own initialization
// guard, so threads converting at once share one vocabulary and nothing is interned before it is
// needed.
const DGExpressionVocabulary& dgExpressionVocabulary()
{
    static const DGExpressionVocabulary vocabulary;
    return vocabulary;
}

// Operator node types by tag; the class pointers are looked up once.
struct DGOperatorClasses {
    // One tag, two classes: a plus is a sum or a joining of texts, and only the left operand's
    // type tells which.
    const DGTreeClass* plus = DGNode_classForType(u"Plus");
    const DGTreeClass* concatenate = DGNode_classForType(u"Concatenate");
    std::array<const DGTreeClass*, 13> byTag{}; // tags 30–34, 50–55, 60, 61 (Plus stands for 30)

    DGOperatorClasses()
    {
        // The order has to match slot(): five arithmetic names, then six comparisons from index 5,
        // then And at 11 and Or at 12. A name inserted in the middle would shift the class of the
        // operators after it without any error.
        static const char16_t* const names[] = {u"Plus",  u"Minus",       u"Multiply", u"Divide",      u"Remainder",
                                                u"IsEqual", u"IsNotEqual", u"Less",     u"LessOrEqual", u"More",
                                                u"MoreOrEqual", u"And",    u"Or"};
        for (std::size_t i = 0; i < byTag.size(); ++i)
            byTag[i] = DGNode_classForType(names[i]);
    }

    // Packs three separate tag ranges into one index. With the tags listed above, Remainder is 34
    // - 30 = 4, Less is 5 + 52 - 50 = 7, and And and Or take the last two places. Any other tag
    // gives -1, which forTag turns into a null class.
    static int slot(int tag)
    {
        if (tag >= KXTagPlus && tag <= KXTagRemainder)
            return tag - KXTagPlus;
        if (tag >= KXTagEqual && tag <= KXTagGreaterOrEqual)
            return 5 + tag - KXTagEqual;
        if (tag == KXTagAnd)
            return 11;
        if (tag == KXTagOr)
            return 12;
        return -1;
    }

    // The class of a binary operator whose left operand has the type; null
    // for a tag that is no binary operator.
    const DGTreeClass* forTag(int tag, int leftType) const
    {
        // Plus is settled before the array is consulted, because it is the one operator whose
        // class depends on the operand type.
        if (tag == KXTagPlus)
            return leftType == KXTypeString ? concatenate : plus;
        const int i = slot(tag);
        return i < 0 ? nullptr : byTag[std::size_t(i)];
    }
};

const DGOperatorClasses& dgOperatorClasses()
{
    static const DGOperatorClasses classes;
    return classes;
}

// Accessor node types by tag (70–76): for a rectangle, for anything else.
struct DGAccessorClasses {
    // The two arrays agree for origin, size and length and differ in the four entries between: x,
    // y, width and height of a rectangle have node types of their own, so the rules can tell a
    // rectangle's x from a point's x.
    std::array<const DGTreeClass*, 7> rectangle{};
    std::array<const DGTreeClass*, 7> other{};

    DGAccessorClasses()
    {
        static const char16_t* const rectangleNames[] = {u"AccessOrigin",         u"AccessSize",
                                                         u"AccessRectangleX",     u"AccessRectangleY",
                                                         u"AccessRectangleWidth", u"AccessRectangleHeight",
                                                         u"AccessLength"};
        static const char16_t* const otherNames[] = {u"AccessOrigin", u"AccessSize",   u"AccessX",     u"AccessY",
                                                     u"AccessWidth",  u"AccessHeight", u"AccessLength"};
        // Entry i belongs to the tag KXTagOrigin + i, so both name lists must stay in tag order:
        // 70 is the origin, 72 the x and 76 the length.
        for (std::size_t i = 0; i < rectangle.size(); ++i) {
            rectangle[i] = DGNode_classForType(rectangleNames[i]);
            other[i] = DGNode_classForType(otherNames[i]);
        }
    }

    const DGTreeClass* forTag(int tag, int subtype) const
    {
        // The range test keeps the subtraction below within 0 to 6, the bounds of both arrays.
        if (tag < KXTagOrigin || tag > KXTagLength)
            return nullptr;
        const std::size_t i = std::size_t(tag - KXTagOrigin);
        // Every type but the rectangle, including 0 for an unknown one, takes the general
        // accessors.
        return subtype == KXTypeRect ? rectangle[i] : other[i];
    }
};

const DGAccessorClasses& dgAccessorClasses()
{
    static const DGAccessorClasses classes;
    return classes;
}

// Goes back from a class to its type name, so the name functions below answer from the same tables
// the conversion uses and cannot drift from the trees. A null class gives a null string.
QString dgExpressionTypeName(const DGTreeClass* nodeClass)
{
    return nodeClass ? DGNodeTypeForClass(nodeClass) : QString();
}

// Declared ahead because the helpers below and the conversion call each other.
DGTreeRef dgConvertExpression(const KXNode& node, KXContextProtocol* context);

// The tree of an optional subnode: none when it is missing or converts to none.
DGTreeRef dgConvertExpressionSubnode(const KXNode& node, std::size_t index, KXContextProtocol* context)
{
    const auto& subnodes = node.subnodes();
    return index < subnodes.size() ? dgConvertExpression(*subnodes[index], context) : DGTreeRef();
}

// An operator node: a side that converts to none leaves its key out; the
// equality tests also carry the left operand's type.
DGTreeRef dgExpressionOperatorNode(int tag, DGTreeRef left, DGTreeRef right, int leftType)
{
    const DGExpressionVocabulary& v = dgExpressionVocabulary();
    // Callers come here with a chain link or with a tag that passed isBinaryOperatorTag, so the
    // lookup is expected to find a class. Only for a plus does leftType influence which one.
    const DGTreeClass* nodeClass = dgOperatorClasses().forTag(tag, leftType);
    // The type goes into the tree as a number because the operand trees alone do not state it: two
    // texts and two numbers give the same IsEqual shape, told apart only by this key.
    if (tag == KXTagEqual || tag == KXTagNotEqual)
        return DGNode::createWithChildren(
            nodeClass, {{v.left, std::move(left)}, {v.right, std::move(right)}, {v.type, DGNumberWithInteger(leftType)}});
    return DGNode::createWithChildren(nodeClass, {{v.left, std::move(left)}, {v.right, std::move(right)}});
}

// A left-associative chain (a + b - c …): the left spine is walked down in a
// loop and the nodes are built on the way up, each link's right operand
// converted on its own. The left operand's type, which decides Concatenate
// and the equality tests' type, is carried up the same way: a sum has the
// type of its left operand, every other operator its own.
DGTreeRef dgConvertExpressionChain(const KXNode& top, KXContextProtocol* context)
{
    // Holds the links from the outermost inwards. For a + b - c the top is the minus, so the list
    // becomes minus, plus, and the walk stops at a.
    std::vector<const KXNode*> links;
    const KXNode* node = &top;
    while (node->isChainLink()) {
        links.push_back(node);
        // Follows left operands only. A chain link must have both operands: subnodes 0 and 1 are
        // read here and below without a bounds test.
        node = node->subnodes()[0].get();
    }
    const KXNode& bottom = *node;
    // The bottom is no chain link itself, so this call cannot come straight back into this loop
    // with the same node.
    DGTreeRef tree = dgConvertExpression(bottom, context);
    int type = bottom.typeInContext(context);
    // Runs backwards to start at the innermost link. For a + b - c it first makes Plus {a, b} and
    // then Minus {that, c}, which keeps the left grouping; the other direction would group as a +
    // (b - c).
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        const KXNode& link = **it;
        // A right operand may be a chain of its own, as in a - (b + c). That one does nest and
        // takes stack, which the check in dgConvertExpression watches.
        DGTreeRef right = dgConvertExpression(*link.subnodes()[1], context);
        tree = dgExpressionOperatorNode(link.nodeTag(), std::move(tree), std::move(right), type);
        // After a plus the carried type stays as it is: in "n" + 1 + 2 it remains text, so both
        // links become Concatenate. After a * b the link is asked for its own type, and a
        // following + c is judged by that. Carrying the type avoids walking the left spine again
        // for each sum in it.
        if (link.nodeTag() != KXTagPlus)
            type = link.typeInContext(context);
    }
    return tree;
}

DGTreeRef dgConvertExpressionConstant(const KXNode& node, KXContextProtocol* context)
{
    const DGExpressionVocabulary& v = dgExpressionVocabulary();
    const QString name = node.name();
    // The constant is evaluated before its name is looked at, so one whose value is a boolean
    // becomes a boolean leaf whatever it is called.
    const platform::Value value = node.evaluateInContext(context);
    // Only a true boolean stands for yes or no: a number 0 or 1 does not.
    if (value.type() == platform::Value::Type::Bool)
        return DGBooleanWithBool(value.toBool());
    // Pi becomes a bare node without its number, which leaves the spelling to the rules.
    if (name == u"PI")
        return DGNode::create(v.pi);
    // A missing-value constant is reduced to the type it stands for. A name with this prefix that
    // the constant table does not know gets type 0.
    if (name.startsWith(u"MISSING")) {
        const KXNode::ConstantInfo* info = KXNode::constantInfoForName(name);
        return DGNode::createWithChildren(v.missing, {{v.type, DGNumberWithInteger(info ? info->type : 0)}});
    }
    // The remaining constants carry both name and value, so a rule can print either.
    return DGNode::createWithChildren(v.constant,
                                      {{v.identifier, DGConvertToTree(name)}, {v.value, DGConvertToTree(value)}});
}

DGTreeRef dgConvertExpressionFunction(const QString& name, std::span<const KXNodePtr> arguments, KXContextProtocol* context);

// The dispatcher: chains first, then the other binary operators, then a switch over the remaining
// tags. It runs again for each nested operand, so the stack check at its top covers the whole
// recursion.
DGTreeRef dgConvertExpression(const KXNode& node, KXContextProtocol* context)
{
    // Checked at each level before going deeper. The part that is too deep gives none, and its
    // parent then drops the key or holds a null leaf, so the conversion goes on around it.
    if (!platform::stackHasRoom()) {
        DGLogAssertionFailure(u"DGConvertExpressionToTree", QStringLiteral("The expression nests too deeply."));
        return DGTreeRef();
    }
    const DGExpressionVocabulary& v = dgExpressionVocabulary();
    const int tag = node.nodeTag();
    // Has to come before the binary operator test: that branch converts the left operand by
    // recursion, so a sum of a thousand terms would take a thousand nested calls there.
    if (node.isChainLink())
        return dgConvertExpressionChain(node, context);
    if (KXNode::isBinaryOperatorTag(tag)) {
        // An operator without both operands is never parsed; converted all
        // the same, with what it has.
        const KXNodePtr leftNode = node.subnodeAtIndex(0);
        // The left operand's type is asked from the node, not from its tree; a missing left
        // operand counts as type 0, which is not the text type.
        return dgExpressionOperatorNode(tag, dgConvertExpressionSubnode(node, 0, context), dgConvertExpressionSubnode(node, 1, context),
                              leftNode ? leftNode->typeInContext(context) : 0);
    }
    switch (tag) {
    case KXTagVariable: {
        // The name is resolved here and the tree holds the object's own conversion. Without a
        // context the object is null and the reference node is still made.
        platform::ObjectPtr object = context ? context->objectReferencedByVariable(node.name()) : nullptr;
        return DGNode::createWithChildren(v.reference, {{v.item, DGConvertToTree(object)}});
    }
    case KXTagFunctionCall: {
        // Subnode 0 is the function's name and the rest are its arguments: max(a, b) has three
        // subnodes and hands on a span of two. A call with no subnodes has no name to look up and
        // gives the null leaf.
        const auto& subnodes = node.subnodes();
        if (subnodes.empty())
            return DGNullTree();
        return dgConvertExpressionFunction(subnodes[0]->name(), std::span<const KXNodePtr>(subnodes).subspan(1), context);
    }
    case KXTagConditional:
        // Each part is passed through DGConvertToTree, which turns none into a null leaf. Unlike
        // an operator node, a Branch therefore keeps all three keys even when a part is missing.
        return DGNode::createWithChildren(v.branch,
                                          {{v.condition, DGConvertToTree(dgConvertExpressionSubnode(node, 0, context))},
                                           {v.trueKey, DGConvertToTree(dgConvertExpressionSubnode(node, 1, context))},
                                           {v.falseKey, DGConvertToTree(dgConvertExpressionSubnode(node, 2, context))}});
    case KXTagFunctionName:
        return DGConvertToTree(node.name());
    case KXTagConstant:
        return dgConvertExpressionConstant(node, context);
    case KXTagReal:
        return DGNode::createWithChildren(v.userLiteral, {{v.value, DGConvertToTree(node.value())}});
    case KXTagString:
        return DGNode::createWithChildren(v.string, {{v.content, DGConvertToTree(node.value())}});
    case KXTagNegation:
        return DGNode::createWithChildren(v.unaryMinus,
                                          {{v.value, DGConvertToTree(dgConvertExpressionSubnode(node, 0, context))}});
    case KXTagNot:
        return DGNode::createWithChildren(v.notNode, {{v.value, DGConvertToTree(dgConvertExpressionSubnode(node, 0, context))}});
    case KXTagOrigin:
    case KXTagSize:
    case KXTagX:
    case KXTagY:
    case KXTagWidth:
    case KXTagHeight:
    case KXTagLength: {
        // The accessor's class depends on the type of the value it is applied to, so the operand
        // is typed as well as converted.
        const KXNodePtr accessed = node.subnodeAtIndex(0);
        const int subtype = accessed ? accessed->typeInContext(context) : 0;
        return DGNode::createWithChildren(dgAccessorClasses().forTag(tag, subtype),
                                          {{v.expression, DGConvertToTree(dgConvertExpressionSubnode(node, 0, context))}});
    }
    default:
        return DGTreeRef();
    }
}

// ---- the function table ----------------------------------------------------------

// The four argument trees a function node may use (null leaves past the end).
using DGExpressionFunctionArguments = std::array<DGTreeRef, 4>;

// Pairs a function's name with the code that builds its node. The builder is handed four trees in
// every case and reads as many as its function takes.
struct DGExpressionFunctionEntry {
    const char16_t* name;
    std::function<DGTreeRef(const DGExpressionFunctionArguments&)> build;
};

// The table is filled by a lambda that runs once, at the first lookup.
const std::vector<DGExpressionFunctionEntry>& dgExpressionFunctionTable()
{
    static const std::vector<DGExpressionFunctionEntry> table = [] {
        // The keys and classes are static inside the lambda because the builders outlive it:
        // statics can be used without a capture and stay valid after it returns.
        static const DGKey value("value"), first("first"), second("second"), base("base"), exponent("exponent"),
            degrees("degrees"), radians("radians"), x("x"), y("y"), width("width"), height("height"), red("red"),
            green("green"), blue("blue"), alpha("alpha"), start("start"), end("end"), color("color"),
            offset("offset"), radius("radius"), number("number");
        static const DGTreeClass* floorClass = DGNode_classForType(u"Floor");
        static const DGTreeClass* roundClass = DGNode_classForType(u"Round");
        static const DGTreeClass* ceilClass = DGNode_classForType(u"Ceil");
        static const DGTreeClass* fractionalClass = DGNode_classForType(u"Fractional");
        static const DGTreeClass* absoluteClass = DGNode_classForType(u"Absolute");
        static const DGTreeClass* minimumClass = DGNode_classForType(u"Minimum");
        static const DGTreeClass* maximumClass = DGNode_classForType(u"Maximum");
        static const DGTreeClass* squareRootClass = DGNode_classForType(u"SquareRoot");
        static const DGTreeClass* powerClass = DGNode_classForType(u"Power");
        static const DGTreeClass* logarithmClass = DGNode_classForType(u"Logarithm");
        static const DGTreeClass* eClass = DGNode_classForType(u"E");
        static const DGTreeClass* sineClass = DGNode_classForType(u"Sine");
        static const DGTreeClass* cosineClass = DGNode_classForType(u"Cosine");
        static const DGTreeClass* tangentClass = DGNode_classForType(u"Tangent");
        static const DGTreeClass* arcSineClass = DGNode_classForType(u"ArcSine");
        static const DGTreeClass* arcCosineClass = DGNode_classForType(u"ArcCosine");
        static const DGTreeClass* arcTangentClass = DGNode_classForType(u"ArcTangent");
        static const DGTreeClass* angleInputClass = DGNode_classForType(u"AngleInput");
        static const DGTreeClass* angleOutputClass = DGNode_classForType(u"AngleOutput");
        static const DGTreeClass* pointClass = DGNode_classForType(u"Point");
        static const DGTreeClass* sizeClass = DGNode_classForType(u"Size");
        static const DGTreeClass* rectangleClass = DGNode_classForType(u"Rectangle");
        static const DGTreeClass* colorClass = DGNode_classForType(u"ColorRGB");
        static const DGTreeClass* gradientClass = DGNode_classForType(u"InlineGradient");
        static const DGTreeClass* shadowClass = DGNode_classForType(u"InlineShadow");
        static const DGTreeClass* stringFromNumberClass = DGNode_classForType(u"StringFromNumber");

        using A = DGExpressionFunctionArguments;
        // Makes a builder for a function of one argument. The class pointer is captured by value,
        // since the parameter c is gone when the builder runs.
        const auto unary = [](const DGTreeClass* c) {
            return [c](const A& a) { return DGNode::createWithChildren(c, {{value, a[0]}}); };
        };
        const auto pair = [](const DGTreeClass* c) {
            return [c](const A& a) { return DGNode::createWithChildren(c, {{first, a[0]}, {second, a[1]}}); };
        };
        // Takes a maker instead of a finished tree, so the base is produced afresh at each call:
        // the E node for log, the number 10 for log10 and 2 for log2.
        const auto logarithm = [](std::function<DGTreeRef()> makeBase) {
            return [makeBase](const A& a) {
                return DGNode::createWithChildren(logarithmClass, {{base, makeBase()}, {value, a[0]}});
            };
        };
        // Angles in expressions are degrees: trigonometric inputs and inverse
        // results are marked so the rules can convert for the target.
        const auto trigonometric = [](const DGTreeClass* c) {
            // sin(30) becomes Sine {value: AngleInput {degrees: 30}}: the conversion marks the
            // unit and does no arithmetic.
            return [c](const A& a) {
                return DGNode::createWithChildren(
                    c, {{value, DGNode::createWithChildren(angleInputClass, {{degrees, a[0]}})}});
            };
        };
        // The counterpart for results: asin(a) becomes AngleOutput {radians: ArcSine {value: a}}.
        // It wraps another builder, so it serves both the one-argument functions and atan2, which
        // takes two.
        const auto inverse = [](std::function<DGTreeRef(const A&)> inner) {
            return [inner](const A& a) {
                return DGNode::createWithChildren(angleOutputClass, {{radians, inner(a)}});
            };
        };
        // The names are matched exactly, upper and lower case included. An entry may use a[0] to
        // a[3]; a function with more arguments would need a larger DGExpressionFunctionArguments.
        return std::vector<DGExpressionFunctionEntry>{
            {u"floor", unary(floorClass)},
            {u"round", unary(roundClass)},
            {u"ceil", unary(ceilClass)},
            {u"frac", unary(fractionalClass)},
            {u"abs", unary(absoluteClass)},
            {u"min", pair(minimumClass)},
            {u"max", pair(maximumClass)},
            {u"sqrt", unary(squareRootClass)},
            {u"pow",
             [](const A& a) { return DGNode::createWithChildren(powerClass, {{base, a[0]}, {exponent, a[1]}}); }},
            {u"log", logarithm([] { return DGTreeRef(DGNode::create(eClass)); })},
            {u"log10", logarithm([] { return DGNumberWithInteger(10); })},
            {u"log2", logarithm([] { return DGNumberWithInteger(2); })},
            {u"sin", trigonometric(sineClass)},
            {u"cos", trigonometric(cosineClass)},
            {u"tan", trigonometric(tangentClass)},
            {u"asin", inverse(unary(arcSineClass))},
            {u"acos", inverse(unary(arcCosineClass))},
            {u"atan2", inverse(pair(arcTangentClass))},
            {u"makePoint", [](const A& a) { return DGNode::createWithChildren(pointClass, {{x, a[0]}, {y, a[1]}}); }},
            {u"makeSize",
             [](const A& a) { return DGNode::createWithChildren(sizeClass, {{width, a[0]}, {height, a[1]}}); }},
            {u"makeRect",
             [](const A& a) {
                 return DGNode::createWithChildren(rectangleClass,
                                                   {{x, a[0]}, {y, a[1]}, {width, a[2]}, {height, a[3]}});
             }},
            {u"makeColor",
             [](const A& a) {
                 // With three arguments, as in makeColor(r, g, b), the alpha key is still there
                 // and holds a null leaf.
                 return DGNode::createWithChildren(colorClass,
                                                   {{red, a[0]}, {green, a[1]}, {blue, a[2]}, {alpha, a[3]}});
             }},
            {u"makeGradient",
             [](const A& a) { return DGNode::createWithChildren(gradientClass, {{start, a[0]}, {end, a[1]}}); }},
            {u"makeShadow",
             [](const A& a) {
                 // Arguments two and three form one Size node: makeShadow(c, 2, 3, 5) gives offset
                 // {width 2, height 3} and radius 5.
                 return DGNode::createWithChildren(
                     shadowClass, {{color, a[0]},
                                   {offset, DGNode::createWithChildren(sizeClass, {{width, a[1]}, {height, a[2]}})},
                                   {radius, a[3]}});
             }},
            {u"stringFromNumber",
             [](const A& a) { return DGNode::createWithChildren(stringFromNumberClass, {{number, a[0]}}); }},
        };
    }();
    return table;
}

DGTreeRef dgConvertExpressionFunction(const QString& name, std::span<const KXNodePtr> arguments, KXContextProtocol* context)
{
    // A plain search in table order. Arguments are converted only after a name has matched, so a
    // call of an unknown function costs no conversion of its arguments.
    for (const DGExpressionFunctionEntry& entry : dgExpressionFunctionTable()) {
        if (name != QStringView(entry.name))
            continue;
        DGExpressionFunctionArguments trees;
        // Fills all four places so a builder needs no test: sqrt(a) receives a's tree and three
        // null leaves, and a fifth argument would be ignored.
        for (std::size_t i = 0; i < trees.size(); ++i)
            trees[i] = DGConvertToTree(i < arguments.size() && arguments[i]
                                           ? dgConvertExpression(*arguments[i], context)
                                           : DGTreeRef());
        return entry.build(trees);
    }
    return DGNullTree();
}

} // namespace

DGTreeRef DGConvertExpressionToTree(const KXNode& node, KXContextProtocol* context)
{
    return dgConvertExpression(node, context);
}

QString DGBinaryOperatorName(const KXNode& node, KXContextProtocol* context)
{
    const int tag = node.nodeTag();
    // The two unary operators are answered first, since the binary test that follows would turn
    // them away with a null string.
    if (tag == KXTagNegation)
        return QStringLiteral("Minus");
    if (tag == KXTagNot)
        return QStringLiteral("Not");
    if (!KXNode::isBinaryOperatorTag(tag))
        return QString();
    // The left operand is typed only for a plus, the one tag for which forTag looks at the type;
    // the others pass 0.
    int leftType = 0;
    if (tag == KXTagPlus) {
        const KXNodePtr left = node.subnodeAtIndex(0);
        leftType = left ? left->typeInContext(context) : 0;
    }
    return dgExpressionTypeName(dgOperatorClasses().forTag(tag, leftType));
}

QString DGAccessOperatorName(int tag, int subtype)
{
    return dgExpressionTypeName(dgAccessorClasses().forTag(tag, subtype));
}

DGTreeRef DGConvertSimpleFunctionToTree(const QString& name, const std::vector<KXNodePtr>& arguments,
                                        KXContextProtocol* context)
{
    // Skips the name node that dgConvertExpression strips from a parsed call: here the vector
    // holds arguments only.
    return dgConvertExpressionFunction(name, std::span<const KXNodePtr>(arguments), context);
}

DGTreeRef DGConvertValueProviderToTree(const DLValueProvider& provider)
{
    // Decides by the provider's class. The result for an expression has two layers, the value it
    // has now and the syntax tree, while a constant has only its value.
    const DGExpressionVocabulary& v = dgExpressionVocabulary();
    if (const auto* expression = dynamic_cast<const DLValueProviderExpression*>(&provider)) {
        DLValueProviderDelegate* owner = expression->delegate();
        // A provider without an owner is still converted: the null context is passed on, so its
        // names resolve to nothing.
        KXContextProtocol* context = owner ? owner->context() : nullptr;
        const KXNodePtr& root = expression->expressionNode();
        // A provider without a parsed root keeps the expression key with a null leaf beside the
        // evaluated value.
        return DGNode::createWithChildren(
            v.provider, {{v.evaluated, DGConvertToTree(expression->value())},
                         {v.expression, DGConvertToTree(root ? DGConvertExpressionToTree(*root, context) : DGTreeRef())}});
    }
    if (const auto* constant = dynamic_cast<const DLValueProviderConstant*>(&provider)) {
        const platform::Value value = constant->value();
        // The test is on the provider's declared type. A text gets a String node, as string
        // literals do in expressions; any other constant is handed over as the bare tree of its
        // value.
        if (constant->type() == KXTypeString)
            return DGNode::createWithChildren(v.string, {{v.content, DGConvertToTree(value)}});
        return DGConvertToTree(value);
    }
    return DGTreeRef();
}

void DGRegisterExpressionConverters()
{
    // Registered once, for the base class; the casts in DGConvertValueProviderToTree tell the
    // kinds of provider apart. The static_cast relies on the registry calling this only for
    // objects of that class.
    DGRegisterObjectConverter(DLValueProvider::staticClassInfo(), [](const platform::Object& object) {
        return DGConvertValueProviderToTree(static_cast<const DLValueProvider&>(object));
    });
}
