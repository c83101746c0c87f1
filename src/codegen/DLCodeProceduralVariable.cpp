/*
 * Turns variables and their expression trees into source text for a target language: types,
 * values, declarations, uses and operators. The central step is a recursive walk of the tree that
 * adds parentheses from a priority table and leaves whatever differs between languages to hook
 * methods, several of which return error markers here. The running visitor need not be the one
 * that fits the variable, so many steps first look up the target's visitor, whose last answer is
 * remembered per thread. Literals, type names and rectangle accessors come from the generator
 * passed along with each call, and its library resolves the identifiers met in a tree.
 */
#include "codegen/DLCodeProceduralVariable.h"

#include "model/document/DLCanvas.h"
#include "codegen/DLCodeProcedural.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/StackSpace.h"

#include <QStringBuilder>

#include <cmath>
#include <vector>

DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Variable)

namespace {

// Whether C-family targets would compute the subtree in integer arithmetic:
// whole-number literals joined only by arithmetic and conditionals. There
// "(1 + 2) / (1 + 1)" gives 1 and "100000 * 100000" overflows, so such
// literals are written with a fraction part. Iterative: chains can be long.
bool computesInIntegers(const KXNode& node)
{
    // The walk starts with the given node itself, so a caller passes the operator whose operands
    // are in question. The pointers are borrowed from the tree, which has to stay unchanged
    // meanwhile.
    std::vector<const KXNode*> pending{&node};
    while (!pending.empty()) {
        const KXNode* current = pending.back();
        pending.pop_back();
        const auto& subnodes = current->subnodes();
        switch (current->nodeTag()) {
        case KXTagReal: {
            const double value = current->value().toDouble();
            // One literal with a fraction settles the answer for the whole subtree. The finiteness
            // test is needed because infinity equals its own truncation and would otherwise pass
            // as a whole number.
            if (!std::isfinite(value) || value != std::trunc(value))
                return false;
            break;
        }
        case KXTagPlus:
        case KXTagMinus:
        case KXTagMultiply:
        case KXTagDivide:
        case KXTagNegation:
            for (const auto& subnode : subnodes) {
                // A missing operand gives false, so a damaged tree is not reported as integer
                // arithmetic.
                if (!subnode)
                    return false;
                pending.push_back(subnode.get());
            }
            break;
        // For example, x > 0.5 ? 1 : 2 counts as integer arithmetic, although its condition holds
        // a variable and a fraction.
        case KXTagConditional:
            // The condition does not decide the branches' arithmetic.
            if (subnodes.size() < 3 || !subnodes[1] || !subnodes[2])
                return false;
            pending.push_back(subnodes[1].get());
            pending.push_back(subnodes[2].get());
            break;
        // A variable, a call or any other tag ends the search: 1 + x is not literal-only
        // arithmetic.
        default: return false;
        }
    }
    return true;
}

using codegen::marker;

// Shared by the default equality, remainder and function call hooks, so the marker alone does not
// tell which of them was reached.
const char* const kFunctionMarker = "FunctionExpressionForFunctionIdentifierCodeGenError";

bool isComparison(int tag)
{
    // A range test on the tag numbers: it holds as long as the comparison tags stay next to each
    // other, from KXTagEqual to KXTagGreaterOrEqual.
    return tag >= KXTagEqual && tag <= KXTagGreaterOrEqual;
}

// Built with QStringBuilder (%): one allocation per result, not one per '+'.
QString wrapped(const QString& code, bool parenthesise)
{
    return parenthesise ? QString(QLatin1Char('(') % code % QLatin1Char(')')) : code;
}

// The binary operators written with the same format in every target.
const char* infixOperator(int tag)
{
    // Plus, remainder and the two equality tags are absent because their text depends on operand
    // types or on the target. The shared binary case in nodeExpressionOfNode uses the result
    // without a null test, so a tag added there needs an entry here too.
    switch (tag) {
    case KXTagMinus: return " - ";
    case KXTagMultiply: return " * ";
    case KXTagDivide: return " / ";
    case KXTagLess: return " < ";
    case KXTagLessOrEqual: return " <= ";
    case KXTagGreater: return " > ";
    case KXTagGreaterOrEqual: return " >= ";
    case KXTagAnd: return " && ";
    case KXTagOr: return " || ";
    default: return nullptr;
    }
}

// The target's variable visitor: the generator's visitor for the variable,
// or the running one when there is no variable or the target has none.
DLCodeProcedural_Variable& targetVisitor(DLCodeProcedural_Variable& running, const DLVariable* variable,
                                         DLCodeProcedural& code)
{
    if (!variable)
        return running;
    // Asked at every node of a tree: the last answer per thread is kept,
    // keyed by the generator's and the variable's serial numbers (visitors
    // live for the run).
    struct Last {
        platform::ObjectKey code = 0;
        platform::ObjectKey variable = 0;
        DLCodeProcedural_Variable* visitor = nullptr;
    };
    // Starts with a null visitor, which is tested before the keys, so the initial zero keys cannot
    // produce a match.
    thread_local Last last;
    const platform::ObjectKey codeKey = code.objectKey();
    const platform::ObjectKey variableKey = variable->objectKey();
    // Both keys have to match, because the visitor is looked up through the generator as well as
    // through the variable.
    if (last.visitor && last.code == codeKey && last.variable == variableKey)
        return *last.visitor;
    auto* visitor = dynamic_cast<DLCodeProcedural_Variable*>(code.codeGenClassOfObject(*variable));
    // The fallback is not remembered: it is whichever visitor is running, and that can differ at
    // the next call with the same keys.
    if (!visitor)
        return running;
    last = {codeKey, variableKey, visitor};
    return *visitor;
}

} // namespace

// ---------------------------------------------------------------- types, values, declarations

QString DLCodeProcedural_Variable::typeExpressionOfType(int type, DLCodeProcedural& code)
{
    // The names come from the generator. A type outside the list becomes a marker in the output,
    // so the declaration around it is still written.
    switch (type) {
    case KXTypeNumber: return code.floatType();
    case KXTypeString: return code.stringType();
    case KXTypeBoolean: return code.boolType();
    case KXTypeColor: return code.colorType();
    case KXTypeGradient: return code.gradientType();
    case KXTypeShadow: return code.shadowType();
    case KXTypeImage: return code.imageType();
    case KXTypePoint: return code.pointType();
    case KXTypeRect: return code.rectType();
    case KXTypeSize: return code.sizeType();
    default: return marker("UnknownVariableTypeCodeGenError");
    }
}

QString DLCodeProcedural_Variable::typeExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    return targetVisitor(*this, &variable, code).typeExpressionOfType(variable.type(), code);
}

// Simple kinds are written as literals from the stored value, with points, sizes and rectangles
// put together from separately formatted numbers. Expressions and functions have their tree
// translated instead.
QString DLCodeProcedural_Variable::valueExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    switch (variable.kind()) {
    case DLVariable::KindNumber:
    case DLVariable::KindPercent:
    case DLVariable::KindFraction: return code.fullPrettyFloat(variable.doubleValue());
    case DLVariable::KindAngle: return code.prettyFloat1(variable.doubleValue());
    case DLVariable::KindText: return code.sanitizedStringExpressionForString(variable.stringValue());
    case DLVariable::KindCondition: return code.boolExpressionForBool(variable.boolValue());
    case DLVariable::KindPoint: {
        const platform::Point p = variable.pointValue();
        return code.pointFromExpressionX(code.prettyFloat2(p.x), code.prettyFloat2(p.y));
    }
    case DLVariable::KindSize: {
        const platform::Size s = variable.sizeValue();
        return code.sizeFromExpressionX(code.prettyFloat2(s.width), code.prettyFloat2(s.height));
    }
    case DLVariable::KindRectangle: {
        const platform::Rect r = variable.rectValue();
        return code.rectFromExpressionsX(code.prettyFloat2(r.origin.x), code.prettyFloat2(r.origin.y),
                                         code.prettyFloat2(r.size.width), code.prettyFloat2(r.size.height));
    }
    case DLVariable::KindExpression:
    case DLVariable::KindFunction: return targetVisitor(*this, &variable, code).nodeExpressionOfVariable(variable, code);
    default: return marker("ValueExpressionOfVariableCodeGenError");
    }
}

// Joins type, name and value into one indented line. When the generator returns no statement the
// result is empty too, so no line of bare indentation is left behind.
QString DLCodeProcedural_Variable::localDeclarationOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    const QString type = targetVisitor(*this, &variable, code).typeExpressionOfVariable(variable, code);
    const QString value = valueExpressionOfVariable(variable, code);
    const QString statement = code.declarationOfVariableWithIdentifier(variable.identifier(), type, value);
    return statement.isEmpty() ? QString() : code.indentString() + statement + QLatin1Char('\n');
}

// The kind is tested before the usage, so a function gets a function declaration even when its
// usage is local. Cases that match none of the tests produce no text.
QString DLCodeProcedural_Variable::declarationOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    if (variable.kind() == DLVariable::KindFunction)
        return targetVisitor(*this, &variable, code).globalFunctionDeclarationOfVariable(variable, code);
    if (variable.usage() == DLLibraryItem::UsageLocal)
        return localDeclarationOfVariable(variable, code);
    // A parameter gets a local declaration just on a control state canvas. The canvas may be null
    // and is tested first.
    if (variable.usage() == DLLibraryItem::UsageParameter && code.canvas() && code.canvas()->isControlStateCanvas())
        return localDeclarationOfVariable(variable, code);
    return QString();
}

// ---------------------------------------------------------------- usage

QString DLCodeProcedural_Variable::usageExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    // A function keeps the case of the first letter of its name: named "Scale" with the identifier
    // "scale" it is written "Scale", while the name "scale" leaves the identifier as it is. The
    // empty test has to come first, since front() needs at least one character.
    if (variable.kind() == DLVariable::KindFunction) {
        const QString name = variable.name();
        if (!name.isEmpty() && name.front().isUpper())
            return foundation::stringWithCapitalizedFirstChar(variable.identifier());
        return variable.identifier();
    }
    // Locals and parameters are in scope under their bare identifier, while a style class variable
    // is reached as a member of the Looksmith object.
    switch (variable.usage()) {
    case DLLibraryItem::UsageLocal:
    case DLLibraryItem::UsageParameter: return variable.identifier();
    case DLLibraryItem::UsageStyleClass: return code.looksmithMember(variable.identifier());
    default: return marker("UsageExpressionOfVariableCodeGenError");
    }
}

QString DLCodeProcedural_Variable::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                                DLCodeProcedural& code)
{
    // Items that are not variables go to the base class. The plain pointer is borrowed from item,
    // which keeps the object alive during the call.
    const auto* variable = dynamic_cast<const DLVariable*>(item.get());
    if (!variable)
        return DLCodeProcedural_LibraryItem::usageExpressionOfLibraryItem(item, code);
    return targetVisitor(*this, variable, code).usageExpressionOfVariable(*variable, code);
}

// ---------------------------------------------------------------- expressions

int DLCodeProcedural_Variable::priorityOfNodeTag(int tag, DLCodeProcedural&)
{
    // A higher number binds tighter, and just the order matters, not the distances. Tags not
    // listed, the conditional among them, get 0 and are therefore wrapped as operands of the
    // operators above.
    switch (tag) {
    case KXTagVariable:
    case KXTagFunctionCall:
    case KXTagFunctionName:
    case KXTagConstant:
    case KXTagReal:
    case KXTagString: return 80;
    case KXTagOrigin:
    case KXTagSize:
    case KXTagX:
    case KXTagY:
    case KXTagWidth:
    case KXTagHeight:
    case KXTagLength: return 70;
    case KXTagNegation:
    case KXTagNot: return 60;
    case KXTagMultiply:
    case KXTagDivide:
    case KXTagRemainder: return 50;
    case KXTagPlus:
    case KXTagMinus: return 40;
    case KXTagEqual:
    case KXTagNotEqual:
    case KXTagLess:
    case KXTagLessOrEqual:
    case KXTagGreater:
    case KXTagGreaterOrEqual: return 30;
    case KXTagAnd: return 20;
    case KXTagOr: return 10;
    default: return 0;
    }
}

// Equal priority needs parentheses on the right side but not on the left. In a - (b - c) both tags
// have 40, and 40 >= 40 wraps the right operand; (a - b) - c comes out as a - b - c, because 40 >
// 40 is false. A unary operand follows the left rule: -(a + b) is wrapped, as 60 > 40.
bool DLCodeProcedural_Variable::operandNeedsParentheses(int parentTag, int operandTag, Side side,
                                                        DLCodeProcedural& code)
{
    // Comparisons share one priority, so the left rule below would write (a < b) == c as a < b ==
    // c. Not every language accepts or reads such a chain the same way.
    if (isComparison(parentTag) && isComparison(operandTag))
        return true;
    const int parent = priorityOfNodeTag(parentTag, code);
    const int operand = priorityOfNodeTag(operandTag, code);
    return side == Side::Right ? parent >= operand : parent > operand;
}

QString DLCodeProcedural_Variable::nodeExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    // Variables whose value does not come from an expression give a null provider here and end in
    // the marker below, as does a provider without a tree.
    const auto* provider = dynamic_cast<const DLValueProviderExpression*>(variable.valueProvider().get());
    const KXNodePtr root = provider ? provider->expressionNode() : nullptr;
    if (!root)
        return marker("NodeExpressionOfNodeCodeGenError");
    // The root has no parent, which the literal and negation cases test for.
    return targetVisitor(*this, &variable, code).nodeExpressionOfNode(*root, nullptr, &variable, code);
}

// Translates the subnodes first and joins their texts, each wrapped where the priorities call for
// it. For (a + b) * c the product asks for its left operand, gets "a + b", sees 50 > 40 and wraps
// it, giving "(a + b) * c". The variable is handed down unchanged, so the whole tree uses the same
// target.
QString DLCodeProcedural_Variable::nodeExpressionOfNode(const KXNode& node, const KXNode* parentNode,
                                                        const DLVariable* variable, DLCodeProcedural& code)
{
    // Chains of any length are valid expressions, but every operand is
    // translated one call deeper: a tree too deep for the stack is written as
    // an error marker, with a warning, instead of overflowing it.
    if (!platform::stackHasRoom()) {
        code.addWarningWithMessage(QStringLiteral("An expression is too long to be written as code."), {}, true);
        return marker("NodeExpressionOfNodeCodeGenError");
    }
    // The recursion stays on this object, while the hooks and the parenthesis rule are asked of
    // target.
    DLCodeProcedural_Variable& target = targetVisitor(*this, variable, code);
    const auto& subnodes = node.subnodes();
    const int tag = node.nodeTag();
    KXContextProtocol* context = code.library().get();
    // An operand translated with this node as parent, wrapped by the side's rule.
    const auto operand = [&](size_t index, Side side) -> QString {
        // A missing operand is replaced by a marker in its own position, and the rest of the
        // expression is still written.
        if (index >= subnodes.size() || !subnodes[index])
            return marker("NodeExpressionOfNodeCodeGenError");
        const KXNode& sub = *subnodes[index];
        return wrapped(nodeExpressionOfNode(sub, &node, variable, code),
                       target.operandNeedsParentheses(tag, sub.nodeTag(), side, code));
    };
    const auto subnodeType = [&](size_t index) {
        return index < subnodes.size() && subnodes[index] ? subnodes[index]->typeInContext(context) : 0;
    };

    switch (tag) {
    case KXTagVariable: {
        const QString identifier = node.name();
        const auto item = code.library() ? code.library()->itemWithIdentifier(identifier) : nullptr;
        // An identifier that the library does not know, or one met without a library, is written
        // unchanged.
        if (!item)
            return identifier;
        // The visitor is chosen by the item referred to, not by the variable being written,
        // because a colour and a variable may be referred to in different ways. A temporary base
        // visitor stands in when the generator has none.
        auto* visitor = dynamic_cast<DLCodeProcedural_LibraryItem*>(code.codeGenClassOfObject(*item));
        return visitor ? visitor->usageExpressionOfLibraryItem(item, code)
                       : DLCodeProcedural_LibraryItem().usageExpressionOfLibraryItem(item, code);
    }
    case KXTagFunctionCall: {
        if (subnodes.empty() || !subnodes[0])
            return marker("NodeExpressionOfNodeCodeGenError");
        // Subnode 0 carries the function's name and the arguments start at 1. If the library holds
        // a variable of that name its usage text replaces it; otherwise the plain name reaches the
        // hook.
        QString function = subnodes[0]->name();
        const auto item = code.library() ? code.library()->itemWithIdentifier(function) : nullptr;
        if (item && item->isMemberOf(QStringLiteral("DLVariable"))) {
            // The static cast rests on the class test just before it.
            const auto& called = static_cast<const DLVariable&>(*item);
            function = targetVisitor(*this, &called, code).usageExpressionOfVariable(called, code);
        }
        QStringList arguments;
        std::vector<int> priorities;
        for (size_t i = 1; i < subnodes.size(); ++i) {
            if (!subnodes[i])
                continue;
            // Arguments are passed without added parentheses, each with the priority of its top
            // node. A hook that turns the call into an operator can then decide on wrapping: "a +
            // b" arrives with 40. Null arguments are skipped in both lists, so their indexes stay
            // in step.
            arguments.append(nodeExpressionOfNode(*subnodes[i], &node, variable, code));
            priorities.push_back(target.priorityOfNodeTag(subnodes[i]->nodeTag(), code));
        }
        return target.functionExpressionForFunctionIdentifier(function, arguments, priorities, variable, code);
    }
    // Side::Right wraps a conditional nested in any of the three places, since 0 >= 0, giving a ?
    // b : (c ? d : e). A comparison used as the condition stays bare, since 0 >= 30 is false.
    case KXTagConditional: {
        // Operands in order: translating one may record requests.
        const QString condition = operand(0, Side::Right);
        const QString then = operand(1, Side::Right);
        const QString otherwise = operand(2, Side::Right);
        return condition % QLatin1String(" ? ") % then % QLatin1String(" : ") % otherwise;
    }
    case KXTagConstant: return target.expressionOfNodeConstant(node.name(), variable, code);
    case KXTagReal: return target.expressionOfRealNode(node, parentNode, variable, code);
    case KXTagString: return code.sanitizedStringExpressionForString(node.value().toString());
    case KXTagPlus: {
        const QString left = operand(0, Side::Left);
        // The left operand's type decides between addition and concatenation. Its text is made
        // before the test, so the left side is translated first on both paths.
        if (subnodeType(0) != KXTypeString) {
            const QString right = operand(1, Side::Right);
            return left % QLatin1String(" + ") % right;
        }
        const KXNode* right = subnodes.size() > 1 ? subnodes[1].get() : nullptr;
        // Recognizes a string plus stringFromNumber(x). The call is dropped and x itself goes to
        // the hook, which lets a target format the number as part of its own string building. The
        // checks make sure that the name and the first argument exist.
        if (right && right->nodeTag() == KXTagFunctionCall && right->subnodes().size() > 1
            && right->subnodes()[0] && right->subnodes()[0]->name() == QLatin1String("stringFromNumber")
            && right->subnodes()[1]) {
            // The number's parent is the call, not the plus, so it reaches the hook without
            // parentheses: "a + b" arrives just like that.
            const QString number = nodeExpressionOfNode(*right->subnodes()[1], right, variable, code);
            return target.expressionOfConcatenationOfString(left, number, variable);
        }
        const QString second = operand(1, Side::Right);
        return target.expressionOfConcatenationOfString1(left, second, variable);
    }
    case KXTagMinus:
    case KXTagMultiply:
    case KXTagDivide:
    case KXTagLess:
    case KXTagLessOrEqual:
    case KXTagGreater:
    case KXTagGreaterOrEqual:
    case KXTagAnd:
    case KXTagOr: {
        // Separate statements fix the order. Inside one joined expression C++ would not guarantee
        // that the left operand is translated before the right.
        const QString left = operand(0, Side::Left);
        const QString right = operand(1, Side::Right);
        return left % QLatin1String(infixOperator(tag)) % right;
    }
    case KXTagRemainder: {
        // The operands arrive wrapped as for an infix operator of priority 50, whatever form the
        // target's hook then gives the remainder.
        const QString left = operand(0, Side::Left);
        const QString right = operand(1, Side::Right);
        return target.moduloExpressionForLeft(left, right, variable);
    }
    case KXTagEqual:
    case KXTagNotEqual: {
        const QString left = operand(0, Side::Left);
        const QString right = operand(1, Side::Right);
        // The left operand's type goes along so that a target can compare strings, for example,
        // differently from numbers. The flag is true for "not equal".
        return target.equalityExpressionForLeft(left, right, subnodeType(0), tag == KXTagNotEqual, variable, code);
    }
    // For a doubled negation the inner node returns "(-a)" and the outer one "-(-a)". The
    // priorities would not add these parentheses, as 60 > 60 is false, and in C-family languages
    // "--a" is a decrement.
    case KXTagNegation: {
        const QString inner = QLatin1Char('-') + operand(0, Side::Unary);
        // Two minus signs never stand side by side.
        return parentNode && parentNode->nodeTag() == KXTagNegation ? wrapped(inner, true) : inner;
    }
    case KXTagNot: return QLatin1Char('!') + operand(0, Side::Unary);
    // Accessors have priority 70, so a sum is wrapped before its member is read, while a variable
    // with 80 stays bare.
    case KXTagOrigin: return code.originRectAccessorFromExpression(operand(0, Side::Unary));
    case KXTagSize: return code.sizeRectAccessorFromExpression(operand(0, Side::Unary));
    case KXTagLength: return code.lengthStringAccessorFromExpression(operand(0, Side::Unary));
    case KXTagX:
    case KXTagY:
    case KXTagWidth:
    case KXTagHeight: {
        // X and y may be read from a point or a rectangle, width and height from a size or a
        // rectangle. The two constants below name the plain value type and the rectangle part that
        // belong to the tag at hand.
        const bool onPoint = tag == KXTagX || tag == KXTagY;
        const int valueType = onPoint ? KXTypePoint : KXTypeSize;
        const int partTag = onPoint ? KXTagOrigin : KXTagSize;
        const KXNode* object = subnodes.empty() ? nullptr : subnodes[0].get();
        const auto rectAccessor = [&](const QString& rect) {
            switch (tag) {
            case KXTagX: return code.xRectAccessorFromExpression(rect);
            case KXTagY: return code.yRectAccessorFromExpression(rect);
            case KXTagWidth: return code.widthRectAccessorFromExpression(rect);
            default: return code.heightRectAccessorFromExpression(rect);
            }
        };
        if (object && object->typeInContext(context) == valueType) {
            // When the point or size is itself taken from a rectangle, the middle step is left out
            // and the rectangle's direct accessor is used.
            if (object->nodeTag() == partTag && !object->subnodes().empty() && object->subnodes()[0]) {
                // r.origin.x is the rectangle's own x accessor.
                const KXNode& rect = *object->subnodes()[0];
                // The rectangle is translated and wrapped as if it were the direct operand of this
                // node, since the origin or size node between them is not written.
                return rectAccessor(wrapped(nodeExpressionOfNode(rect, &node, variable, code),
                                            target.operandNeedsParentheses(tag, rect.nodeTag(), Side::Unary, code)));
            }
            const QString value = operand(0, Side::Unary);
            switch (tag) {
            case KXTagX: return target.xAccessExpressionWithExpression(value, code);
            case KXTagY: return target.yAccessExpressionWithExpression(value, code);
            case KXTagWidth: return target.widthAccessExpressionWithExpression(value, code);
            default: return target.heightAccessExpressionWithExpression(value, code);
            }
        }
        // An operand of any type other than the matching point or size is treated as a rectangle.
        // A missing one puts a marker inside the accessor.
        return rectAccessor(operand(0, Side::Unary));
    }
    // Reached by tags without a case above, such as a function name that stands outside a call.
    default: return marker("NodeExpressionOfNodeCodeGenError");
    }
}

// ---------------------------------------------------------------- hooks

QString DLCodeProcedural_Variable::expressionOfNodeConstant(const QString&, const DLVariable*, DLCodeProcedural&)
{
    // Named constants have no common spelling across targets, so the base knows none and answers
    // with a marker.
    return marker("ExpressionOfNodeConstant");
}

// Chooses the literal's format from the direct parent. In x * 2 the variable rules out integer
// arithmetic and the short form is used; in x / 2 the division alone selects the form with a
// fraction part, and in 1 + 2 both literals get it. A literal at the root has no parent and takes
// the short form.
QString DLCodeProcedural_Variable::expressionOfRealNode(const KXNode& node, const KXNode* parentNode,
                                                        const DLVariable*, DLCodeProcedural& code)
{
    const double value = node.value().toDouble();
    // The two-decimal format would change the divisor (x / 0.125 written as
    // x / 0.13); the full format with a fraction part keeps the value. It
    // also keeps literal-only arithmetic out of C's integer arithmetic.
    if (parentNode && (parentNode->nodeTag() == KXTagDivide || computesInIntegers(*parentNode)))
        return code.fullFloat(value);
    return code.fullPrettyFloat(value);
}

// The int is the type of the left operand, and the bool is true when the operands are tested for
// being unequal.
QString DLCodeProcedural_Variable::equalityExpressionForLeft(const QString&, const QString&, int, bool,
                                                             const DLVariable*, DLCodeProcedural&)
{
    return marker(kFunctionMarker);
}

QString DLCodeProcedural_Variable::moduloExpressionForLeft(const QString&, const QString&, const DLVariable*)
{
    return marker(kFunctionMarker);
}

// Joins a string with an operand that is already written as a complete expression. The similarly
// named method below receives a bare number instead.
QString DLCodeProcedural_Variable::expressionOfConcatenationOfString1(const QString&, const QString&,
                                                                      const DLVariable*)
{
    return marker("ExpressionOfConcatenationCodeGenError");
}

// The second text is the argument taken out of stringFromNumber, so a target's own version has to
// convert it to a string and wrap it where its syntax needs that.
QString DLCodeProcedural_Variable::expressionOfConcatenationOfString(const QString&, const QString&,
                                                                     const DLVariable*)
{
    return marker("ExpressionOfConcatenationOfStringNumberCodeGenError");
}

// The list of priorities runs parallel to the arguments, with one entry for each.
QString DLCodeProcedural_Variable::functionExpressionForFunctionIdentifier(const QString&, const QStringList&,
                                                                           const std::vector<int>&,
                                                                           const DLVariable*, DLCodeProcedural&)
{
    return marker(kFunctionMarker);
}

// declarationOfVariable returns this text as it is, without the indentation and newline that a
// local declaration gets, so a target's version brings its own.
QString DLCodeProcedural_Variable::globalFunctionDeclarationOfVariable(const DLVariable&, DLCodeProcedural&)
{
    return marker("FunctionDeclarationOfVariableCodeGenError");
}

// Used when the operand is a point in its own right; coordinates of rectangles go through the
// generator's accessors. The expression comes in already wrapped, so the suffix can follow
// directly.
QString DLCodeProcedural_Variable::xAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&)
{
    return expression + QStringLiteral(".x");
}

QString DLCodeProcedural_Variable::yAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&)
{
    return expression + QStringLiteral(".y");
}

// The counterpart for sizes, width here and height below, under the same rule: the operand is
// already wrapped, and rectangles do not come this way.
QString DLCodeProcedural_Variable::widthAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&)
{
    return expression + QStringLiteral(".width");
}

QString DLCodeProcedural_Variable::heightAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&)
{
    return expression + QStringLiteral(".height");
}
