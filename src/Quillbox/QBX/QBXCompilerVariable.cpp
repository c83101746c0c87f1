// Variables and expressions in programs: a variable is read with Id of its
// identifier and declared with a Set of its value; expression trees become
// postfix code (operators and built-in functions as instructions, constants
// as literals, names as variable reads). What cannot be compiled becomes a
// Warning instruction with a fixed text, in place of the value.

#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "Quillbox/QBX/QBXInstruction.h"

#include "model/document/DLCanvas.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "expressions/KXValueType.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/StackSpace.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

#include <cmath>
#include <numbers>

// Turns library variables and expression trees into code that leaves its value on the stack. A
// declaration wraps the variable's value in a Set; plain kinds become literals, while expressions
// and functions go through nodeExpressionOfNode. That method compiles the operands first, then
// joins them with an operator through the binary, equality and function helpers. Static types,
// taken from the left operand with the library as context, choose between instructions such as Add
// and Concat. Compiling has a side effect: constants for missing items ask the compiler to provide
// them.
DL_DEFINE_CODE_VISITOR(QBXCompiler_Variable)

namespace {

const char* const kNodeError = "NodeExpressionOfNodeCodeGenError!";
const char* const kConstantError = "ExpressionOfNodeConstantCodeGenError";
const char* const kEqualityError = "!FunctionExpressionForFunctionIdentifierCodeGenError!";
const char* const kValueError = "!ValueExpressionOfVariableCodeGenError!";
const char* const kUnknownFunction = "Unknown function";

using qbxcompile::instruction;
using qbxcompile::warning;

// Factor for trigonometric arguments: 90 degrees times this is about 1.5708.
QBXBytecodePtr radiansPerDegree()
{
    return QBXCompiler::fullPrettyFloat(std::numbers::pi / 180);
}

// Factor for inverse functions, turning about 1.5708 back into 90.
QBXBytecodePtr radiansToDegrees()
{
    return QBXCompiler::fullPrettyFloat(180 / std::numbers::pi);
}

// The operands in order, then op; an operand that is none is left out.
QBXBytecodePtr operation(unsigned op, const std::vector<QBXBytecodePtr>& operands)
{
    auto b = QBXBytecodeByJoining(operands);
    b->appendInstruction(op);
    return b;
}

// A range test, valid as long as the tags from KXTagMinus to KXTagRemainder stay together and hold
// arithmetic operators alone. Plus is dealt with before this is asked, because its type depends on
// the operand.
bool isArithmetic(int tag)
{
    return tag >= KXTagMinus && tag <= KXTagRemainder;
}

// The static type of a binary operator node, from its left operand's type:
// a sum takes its left operand's type, the other arithmetic gives numbers,
// comparisons and logic give booleans.
int binaryNodeType(int tag, int leftType)
{
    if (tag == KXTagPlus)
        return leftType;
    return isArithmetic(tag) ? int(KXTypeNumber) : int(KXTypeBoolean);
}

} // namespace

// ---- variables

QBXBytecodePtr QBXCompiler_Variable::usageExpressionOfVariable(const DLVariable& variable, QBXCompiler& code)
{
    return code.idOf(variable.identifier());
}

QBXBytecodePtr QBXCompiler_Variable::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                                  QBXCompiler& code)
{
    // Null stands for no code here. Callers such as the symbol compiler test for it and supply a
    // replacement.
    return item ? code.idOf(item->identifier()) : nullptr;
}

QBXBytecodePtr QBXCompiler_Variable::valueExpressionOfVariable(const DLVariable& variable, QBXCompiler& code)
{
    using C = QBXCompiler;
    // The scalar kinds use the same formatter as expressionForParameter in the symbol compiler, so
    // a variable and a symbol parameter of equal value compile to the same literal.
    switch (variable.kind()) {
    case DLVariable::KindNumber:
    case DLVariable::KindPercent:
    case DLVariable::KindFraction: return C::fullPrettyFloat(variable.doubleValue());
    case DLVariable::KindAngle: return C::prettyFloat1(variable.doubleValue());
    case DLVariable::KindText: return code.stringOf(variable.stringValue());
    case DLVariable::KindCondition: return instruction(variable.boolValue() ? QBXInstructionYes : QBXInstructionNo);
    case DLVariable::KindPoint: {
        const platform::Point p = variable.pointValue();
        return operation(QBXInstructionMakePoint, {C::prettyFloat2(p.x), C::prettyFloat2(p.y)});
    }
    case DLVariable::KindSize: {
        const platform::Size s = variable.sizeValue();
        return operation(QBXInstructionMakeSize, {C::prettyFloat2(s.width), C::prettyFloat2(s.height)});
    }
    // MakeRect takes origin before size, x before y and width before height; a point (3, 4) is
    // likewise pushed as 3, then 4.
    case DLVariable::KindRectangle: {
        const platform::Rect r = variable.rectValue();
        return operation(QBXInstructionMakeRect, {C::prettyFloat2(r.origin.x), C::prettyFloat2(r.origin.y),
                                                  C::prettyFloat2(r.size.width), C::prettyFloat2(r.size.height)});
    }
    // Both kinds hold a tree instead of a value, so the code computes the result when the program
    // runs.
    case DLVariable::KindExpression:
    case DLVariable::KindFunction: return nodeExpressionOfVariable(variable, code);
    default: return warning(kValueError);
    }
}

QBXBytecodePtr QBXCompiler_Variable::localDeclarationOfVariable(const DLVariable& variable, QBXCompiler& code)
{
    return code.setOf(variable.identifier(), valueExpressionOfVariable(variable, code));
}

// Gives a Set for local variables, and for parameters when the canvas is a control state canvas.
// Everything else yields empty code, not null, so the result can be appended without a test.
QBXBytecodePtr QBXCompiler_Variable::declarationOfVariable(const DLVariable& variable, QBXCompiler& code)
{
    if (variable.usage() == DLLibraryItem::UsageLocal)
        return localDeclarationOfVariable(variable, code);
    if (variable.usage() == DLLibraryItem::UsageParameter && code.canvas() && code.canvas()->isControlStateCanvas())
        return localDeclarationOfVariable(variable, code);
    return QBXBytecode::bytecode();
}

QBXBytecodePtr QBXCompiler_Variable::nodeExpressionOfVariable(const DLVariable& variable, QBXCompiler& code)
{
    // A variable whose provider is missing or is not an expression passes a null node on, which
    // comes back as a Warning.
    const auto* provider = dynamic_cast<const DLValueProviderExpression*>(variable.valueProvider().get());
    return nodeExpressionOfNode(provider ? provider->expressionNode().get() : nullptr, nullptr, &variable, code);
}

// ---- expressions

QBXBytecodePtr QBXCompiler_Variable::nodeExpressionOfNode(const KXNode* node, const KXNode* /*parentNode*/,
                                                          const DLVariable* variable, QBXCompiler& code)
{
    // No node has no name to read: it is never made an identifier.
    if (!node)
        return warning(kNodeError);
    // Nesting is bounded by the parser and the decoder; a thread with a small
    // stack still gets a warning rather than an overflow.
    if (!platform::stackHasRoom())
        return warning(kNodeError);
    // The library resolves names while static types are worked out, so the type of an operand that
    // is a variable depends on it.
    KXContextProtocol* context = code.library().get();
    const auto& subnodes = node->subnodes();
    // An index past the end gives null, like an empty slot. Compiling it then produces a Warning,
    // so a damaged tree needs no checks of its own in the cases below.
    const auto sub = [&](size_t index) -> const KXNode* {
        return index < subnodes.size() ? subnodes[index].get() : nullptr;
    };
    const auto compile = [&](size_t index) { return nodeExpressionOfNode(sub(index), node, variable, code); };
    const int tag = node->nodeTag();

    if (node->isChainLink()) {
        // A chain of binary operators (a + b + c …) is followed down its left
        // spine in a loop and built bottom up, so its length costs no stack.
        std::vector<const KXNode*> spine{node};
        // For a + b + c + d the spine collects the outermost sum, then (a + b) + c, then a + b,
        // and stops at a, the bottom. Indexing without a size test relies on isChainLink holding
        // only for nodes that have both operand slots.
        while (spine.back()->subnodes()[0] && spine.back()->subnodes()[0]->isChainLink())
            spine.push_back(spine.back()->subnodes()[0].get());
        const KXNode* bottom = spine.back()->subnodes()[0].get();
        QBXBytecodePtr result = nodeExpressionOfNode(bottom, spine.back(), variable, code);
        // The type of the left side is carried along in the loop; asking each link for its type
        // would walk down the spine again and again.
        int type = bottom ? bottom->typeInContext(context) : 0;
        // Walks from the innermost link outward, so each round has its left side ready in result
        // and only compiles the right one. Right operands can still recurse, but the chain itself
        // does not.
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            const KXNode* link = *it;
            const QBXBytecodePtr right = nodeExpressionOfNode(link->subnodes()[1].get(), link, variable, code);
            result = binaryExpression(link->nodeTag(), type, result, right, variable, code);
            // Updated after the link is built, since the link needs the type of its left side, not
            // its own. In "n" + a + b the string type survives the first sum, so both become
            // Concat; after a subtraction it would be a number.
            type = binaryNodeType(link->nodeTag(), type);
        }
        return result;
    }

    if (KXNode::isBinaryOperatorTag(tag)) {
        // An operator missing an operand (only a damaged tree has one).
        const QBXBytecodePtr left = compile(0);
        const QBXBytecodePtr right = compile(1);
        const int leftType = sub(0) ? sub(0)->typeInContext(context) : 0;
        return binaryExpression(tag, leftType, left, right, variable, code);
    }

    switch (tag) {
    case KXTagVariable: {
        const QString name = node->name();
        // A library item is read by the visitor of its own class, so colors and variables alike
        // may appear in expressions. Without a visitor the result is null, which a function call
        // counts as a missing argument.
        if (const auto item = code.library() ? code.library()->itemWithIdentifier(name) : nullptr) {
            auto* visitor = code.codeGenClassOfObject(*item);
            return visitor ? visitor->usageExpressionOfLibraryItem(item, code) : nullptr;
        }
        // A name outside the library: an argument of a function.
        return code.idOf(name);
    }
    case KXTagFunctionCall: {
        // The first subnode carries the function's name and the arguments start at index 1. A call
        // without that node has no name to look up.
        if (!sub(0))
            return warning(kNodeError);
        std::vector<QBXBytecodePtr> arguments;
        for (size_t i = 1; i < subnodes.size(); ++i)
            arguments.push_back(compile(i));
        return functionExpressionForFunctionIdentifier(sub(0)->name(), arguments, variable, code);
    }
    case KXTagConditional: {
        // Both branches are compiled before any jump is written, because a jump needs the finished
        // length of the code it passes over.
        const QBXBytecodePtr condition = compile(0);
        const QBXBytecodePtr otherwise = compile(2);
        const QBXBytecodePtr then = compile(1);
        auto thenPart = QBXBytecodeByJoining({then});
        // The first part ends with a jump over the second. If that second part has length 5, the
        // distance is 5, and execution goes on after the whole conditional.
        thenPart->appendData(*QBXBytecodeWithJump(QBXInstructionJump, qint32(otherwise ? otherwise->length() : 0)));
        auto b = QBXBytecodeByJoining({condition});
        // Skips the first part together with its closing Jump, so a false condition lands exactly
        // on the start of the second. Measuring before the Jump was appended would land on that
        // Jump and skip both values.
        b->appendData(*QBXBytecodeWithJump(QBXInstructionJumpIfNo, qint32(thenPart->length())));
        b->appendData(*thenPart);
        b->appendData(*otherwise);
        return b;
    }
    case KXTagConstant: return expressionOfNodeConstant(node->name(), variable, code);
    case KXTagReal: return QBXCompiler::fullPrettyFloat(node->value().toDouble());
    case KXTagString: return code.stringOf(node->value().toString());
    case KXTagNegation: return operation(QBXInstructionUnaryMinus, {compile(0)});
    case KXTagNot: return operation(QBXInstructionNot, {compile(0)});
    case KXTagOrigin: return operation(QBXInstructionRectAccessOrigin, {compile(0)});
    case KXTagSize: return operation(QBXInstructionRectAccessSize, {compile(0)});
    case KXTagLength: return operation(QBXInstructionStringAccessLength, {compile(0)});
    case KXTagX:
    case KXTagY:
    case KXTagWidth:
    case KXTagHeight: {
        // The four accessors work on rectangles as well as on points or sizes. The operand's
        // static type decides which instruction applies, so both candidates are prepared first.
        const bool onPoint = tag == KXTagX || tag == KXTagY;
        const int valueType = onPoint ? KXTypePoint : KXTypeSize;
        const int partTag = onPoint ? KXTagOrigin : KXTagSize;
        unsigned rectAccess = 0;
        unsigned valueAccess = 0;
        switch (tag) {
        case KXTagX: rectAccess = QBXInstructionRectAccessX; valueAccess = QBXInstructionPointAccessX; break;
        case KXTagY: rectAccess = QBXInstructionRectAccessY; valueAccess = QBXInstructionPointAccessY; break;
        case KXTagWidth:
            rectAccess = QBXInstructionRectAccessWidth;
            valueAccess = QBXInstructionSizeAccessWidth;
            break;
        default:
            rectAccess = QBXInstructionRectAccessHeight;
            valueAccess = QBXInstructionSizeAccessHeight;
            break;
        }
        const KXNode* object = sub(0);
        // An operand known to be a point or size is normally compiled and then read with the value
        // instruction. When it is itself the origin or size of a rectangle, the intermediate value
        // is skipped: r.size.width becomes r and RectAccessWidth, saving one instruction.
        if (object && object->typeInContext(context) == valueType) {
            // r.origin.x reads the rectangle's own x.
            if (object->nodeTag() == partTag && object->subnodeAtIndex(0))
                return operation(rectAccess,
                                 {nodeExpressionOfNode(object->subnodeAtIndex(0).get(), object, variable, code)});
            return operation(valueAccess, {compile(0)});
        }
        // Whatever is not statically a point or size is read as a rectangle, including an operand
        // whose type could not be determined.
        return operation(rectAccess, {compile(0)});
    }
    default: return warning(kNodeError);
    }
}

// Takes operands that are already compiled, so the chain loop and the plain operator case can
// share it. The left type matters for plus and for the two equality tests; the other operators
// have one instruction each.
QBXBytecodePtr QBXCompiler_Variable::binaryExpression(int tag, int leftType, const QBXBytecodePtr& left,
                                                      const QBXBytecodePtr& right, const DLVariable* variable,
                                                      QBXCompiler& code)
{
    switch (tag) {
    case KXTagPlus:
        // Only the left type is looked at, so a string followed by a number is still compiled as
        // Concat.
        return operation(leftType == KXTypeString ? QBXInstructionConcat : QBXInstructionAdd, {left, right});
    case KXTagMinus: return operation(QBXInstructionSub, {left, right});
    case KXTagMultiply: return operation(QBXInstructionMul, {left, right});
    case KXTagDivide: return operation(QBXInstructionDiv, {left, right});
    case KXTagRemainder: return operation(QBXInstructionMod, {left, right});
    case KXTagEqual:
    case KXTagNotEqual:
        return equalityExpressionForLeft(left, right, leftType, tag == KXTagNotEqual, variable, code);
    case KXTagLess: return operation(QBXInstructionLess, {left, right});
    case KXTagLessOrEqual: return operation(QBXInstructionLessOrEq, {left, right});
    case KXTagGreater: return operation(QBXInstructionMore, {left, right});
    case KXTagGreaterOrEqual: return operation(QBXInstructionMoreOrEq, {left, right});
    case KXTagAnd: return operation(QBXInstructionAnd, {left, right});
    case KXTagOr: return operation(QBXInstructionOr, {left, right});
    default: return warning(kNodeError);
    }
}

QBXBytecodePtr QBXCompiler_Variable::expressionOfNodeConstant(const QString& constant, const DLVariable*,
                                                              QBXCompiler& code)
{
    // The comparison is case sensitive and accepts these spellings alone: "True" or "Yes" falls
    // through to the Warning at the end.
    if (constant == QLatin1String("yes") || constant == QLatin1String("YES") || constant == QLatin1String("true"))
        return instruction(QBXInstructionYes);
    if (constant == QLatin1String("no") || constant == QLatin1String("NO") || constant == QLatin1String("false"))
        return instruction(QBXInstructionNo);
    if (constant == QLatin1String("PI"))
        return QBXCompiler::fullPrettyFloat(std::numbers::pi);
    // For the missing items the request goes with the name: reading the identifier without asking
    // for the item would refer to something the program was not told to provide.
    if (constant == QLatin1String("MISSING_COLOR")) {
        code.requestMissingColor();
        return code.idOf(QStringLiteral("missingColor"));
    }
    if (constant == QLatin1String("MISSING_GRADIENT")) {
        code.requestMissingGradient();
        return code.idOf(QStringLiteral("missingGradient"));
    }
    if (constant == QLatin1String("MISSING_SHADOW")) {
        code.requestMissingShadow();
        return code.idOf(QStringLiteral("missingShadow"));
    }
    if (constant == QLatin1String("MISSING_IMAGE")) {
        code.requestMissingImage();
        return code.idOf(QStringLiteral("missingImage"));
    }
    return warning(kConstantError);
}

QBXBytecodePtr QBXCompiler_Variable::equalityExpressionForLeft(const QBXBytecodePtr& left, const QBXBytecodePtr& right,
                                                               int type, bool negate, const DLVariable*, QBXCompiler&)
{
    unsigned op = 0;
    // Each type has its own comparison, chosen by the left operand; a type not listed here cannot
    // be compared and gives a Warning.
    switch (type) {
    case KXTypeNumber: op = QBXInstructionEqualNums; break;
    case KXTypeString: op = QBXInstructionEqualStrings; break;
    case KXTypeBoolean: op = QBXInstructionEqualBools; break;
    case KXTypeColor:
    case KXTypeGradient:
    case KXTypeShadow:
    case KXTypeImage: op = QBXInstructionIdenticalObjects; break;
    case KXTypePoint: op = QBXInstructionEqualPoints; break;
    case KXTypeRect: op = QBXInstructionEqualRects; break;
    case KXTypeSize: op = QBXInstructionEqualSizes; break;
    default: return warning(kEqualityError);
    }
    auto b = operation(op, {left, right});
    // There is no separate instruction for inequality: a != b on numbers becomes a, b, EqualNums,
    // Not.
    if (negate)
        b->appendInstruction(QBXInstructionNot);
    return b;
}

QBXBytecodePtr QBXCompiler_Variable::functionExpressionForFunctionIdentifier(
    const QString& function, const std::vector<QBXBytecodePtr>& arguments, const DLVariable*, QBXCompiler&)
{
    // The arity is both the least number of arguments required and the number used. Extra ones are
    // dropped: min(a, b, c) compiles to a, b, Min.
    struct Function {
        const char* name;
        unsigned op;
        int arity;
    };
    // Functions that are one instruction over their arguments.
    static const Function plain[] = {
        {"min", QBXInstructionMin, 2},
        {"max", QBXInstructionMax, 2},
        {"floor", QBXInstructionFloor, 1},
        {"ceil", QBXInstructionCeil, 1},
        {"round", QBXInstructionRound, 1},
        {"frac", QBXInstructionFrac, 1},
        {"sqrt", QBXInstructionSqrt, 1},
        {"abs", QBXInstructionAbs, 1},
        {"pow", QBXInstructionPow, 2},
        {"log", QBXInstructionLog, 1},
        {"log10", QBXInstructionLog10, 1},
        {"log2", QBXInstructionLog2, 1},
        {"makeColor", QBXInstructionMakeColor, 4},
        {"makeShadow", QBXInstructionMakeShadow, 4},
        {"makeRect", QBXInstructionMakeRect, 4},
        {"makePoint", QBXInstructionMakePoint, 2},
        {"makeSize", QBXInstructionMakeSize, 2},
        {"stringFromNumber", QBXInstructionMakeStringFromNum, 1},
    };
    // A call with too few arguments (or a missing one) would take other
    // values off the stack: it compiles like an unknown function.
    const auto enough = [&arguments](int arity) {
        if (int(arguments.size()) < arity)
            return false;
        for (int i = 0; i < arity; ++i)
            if (!arguments[size_t(i)])
                return false;
        return true;
    };
    // Must be called after enough has accepted the same count, since it copies that many entries
    // without checking the size.
    const auto first = [&arguments](int count) {
        return std::vector<QBXBytecodePtr>(arguments.begin(), arguments.begin() + count);
    };
    // A name found here is settled here: with too few arguments it gives the Warning at once and
    // is not tried against the groups below.
    for (const Function& f : plain)
        if (function == QLatin1String(f.name))
            return enough(f.arity) ? operation(f.op, first(f.arity)) : warning(kUnknownFunction);

    // Zero means that no name matched, which works as long as none of these instructions has the
    // value 0. The same holds for the inverse functions.
    unsigned trig = 0;
    if (function == QLatin1String("sin"))
        trig = QBXInstructionSin;
    else if (function == QLatin1String("cos"))
        trig = QBXInstructionCos;
    else if (function == QLatin1String("tan"))
        trig = QBXInstructionTan;
    if (trig != 0) {
        // Arguments are in degrees.
        if (!enough(1))
            return warning(kUnknownFunction);
        // The conversion is compiled into the program because the argument may vary: sin(90)
        // becomes 90, the factor, Mul, Sin, and yields 1.
        return operation(trig, {operation(QBXInstructionMul, {arguments[0], radiansPerDegree()})});
    }
    // atan2 alone in this group takes two arguments, so the arity is set together with the
    // instruction.
    unsigned inverse = 0;
    int arity = 1;
    if (function == QLatin1String("asin"))
        inverse = QBXInstructionAsin;
    else if (function == QLatin1String("acos"))
        inverse = QBXInstructionAcos;
    else if (function == QLatin1String("atan2"))
        inverse = QBXInstructionAtan2, arity = 2;
    if (inverse != 0) {
        // Results are in degrees.
        if (!enough(arity))
            return warning(kUnknownFunction);
        // The conversion follows the function here, the reverse of the group above: asin(1) gives
        // about 1.5708, and multiplying by about 57.2958 yields 90.
        return operation(QBXInstructionMul, {operation(inverse, first(arity)), radiansToDegrees()});
    }
    if (function == QLatin1String("makeGradient")) {
        if (!enough(2))
            return warning(kUnknownFunction);
        // The two arguments are pushed first and their positions, 0 and 1, after them, so they sit
        // at the two ends of the gradient.
        auto b = QBXBytecodeByJoining(
            {arguments[0], arguments[1], QBXCompiler::prettyFloat2(0), QBXCompiler::prettyFloat2(1)});
        // The count is the number of stops, not of operands: 2 stands for the four values pushed
        // before it.
        b->appendData(*QBXBytecodeWithCount(QBXInstructionMakeGradient, 2));
        return b;
    }
    return warning(kUnknownFunction);
}
