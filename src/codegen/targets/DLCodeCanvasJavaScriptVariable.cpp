// How the JavaScript canvas target writes library variables and the
// expression language: declarations, names, user functions, constants,
// equality and the built-in functions.

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "codegen/targets/DLCodeTargetVariable.h"
#include "expressions/KXNode.h"
#include "expressions/KXValueType.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

#include <QHash>

namespace codegen::javascript {

namespace {

// A template with "%1" … for the arguments in order, filled in one pass (an
// argument's own text is never read as a placeholder); missing ones are empty.
QString jsFilled(const char* pattern, const QStringList& arguments)
{
    const QString text = QString::fromLatin1(pattern);
    const auto argument = [&](qsizetype i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    if (text.contains(QLatin1String("%4")))
        return text.arg(argument(0), argument(1), argument(2), argument(3));
    if (text.contains(QLatin1String("%2")))
        return text.arg(argument(0), argument(1));
    return text.arg(argument(0));
}

// An argument that a product follows or that "%" divides: a sum or any
// looser operand keeps its parentheses.
QString jsFactor(DLCodeProcedural_Variable& visitor, const QString& argument, int priority, DLCodeProcedural& code)
{
    if (priority < visitor.priorityOfNodeTag(KXTagMultiply, code))
        return QLatin1Char('(') + argument + QLatin1Char(')');
    return argument;
}

} // namespace

QString variableTypeExpression() { return QStringLiteral("var"); }

QString variableDeclaration(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code)
{
    auto* js = javaScriptGenerator(code);
    if (!js)
        return visitor.DLCodeProcedural_Variable::declarationOfVariable(variable, code);
    // A declared point is an object with x and y, whatever the code
    // around it writes.
    const bool was = js->generatePointAsObject();
    js->setGeneratePointAsObject(true);
    const QString text = visitor.DLCodeProcedural_Variable::declarationOfVariable(variable, code);
    js->setGeneratePointAsObject(was);
    return text;
}

QString variableUsage(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code)
{
    // Functions, locals, parameters and style-class members (properties of
    // the script's object) as every target names them.
    const bool named = variable.kind() == DLVariable::KindFunction || variable.usage() == DLLibraryItem::UsageLocal ||
                       variable.usage() == DLLibraryItem::UsageParameter ||
                       variable.usage() == DLLibraryItem::UsageStyleClass;
    if (!named)
        return marker("UsageExpressionOfVariableCodMonoTouchGenError");
    return visitor.DLCodeProcedural_Variable::usageExpressionOfVariable(variable, code);
}

QString variableGlobalFunction(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code)
{
    const QStringList arguments = variable.additionalIdentifiers();
    for (const QString& argument : arguments)
        code.registerIdentifier(argument);
    const QString name = visitor.usageExpressionOfVariable(variable, code);
    code.registerIdentifier(name);
    const auto line = [&](const QString& text) { return code.indentString() + text + QLatin1Char('\n'); };
    QString text = line(QStringLiteral("function %1(%2)").arg(name, arguments.join(QStringLiteral(", "))));
    text += line(QStringLiteral("{"));
    code.indent();
    text += line(QStringLiteral("return %1;").arg(visitor.valueExpressionOfVariable(variable, code)));
    code.dedent();
    text += line(QStringLiteral("}"));
    text += QLatin1Char('\n');
    return text;
}

QString variableConstant(const QString& constant, DLCodeProcedural& code)
{
    return codegen::variableConstant(constant, code, QStringLiteral("Math.PI"));
}

QString variableRealNode(const KXNode& node, DLCodeProcedural& code)
{
    return code.fullPrettyFloat(node.value().toDouble());
}

QString variableEquality(const QString& left, const QString& right, int type, bool negate, DLCodeProcedural& code)
{
    auto* js = javaScriptGenerator(code);
    const auto call = [&](const char* function) {
        return (negate ? QStringLiteral("!") : QString()) + QLatin1String(function) + QLatin1Char('(') + left +
               QStringLiteral(", ") + right + QLatin1Char(')');
    };
    switch (type) {
    case KXTypeNumber:
    case KXTypeString:
    case KXTypeBoolean:
    case KXTypeColor:
    case KXTypeGradient:
    case KXTypeShadow:
    case KXTypeImage: return left + (negate ? QStringLiteral(" !== ") : QStringLiteral(" === ")) + right;
    case KXTypePoint:
        if (js)
            js->requestEqualPointsFunction();
        return call("equalPoints");
    case KXTypeRect:
        if (js)
            js->requestEqualRectsFunction();
        return call("equalRects");
    case KXTypeSize:
        if (js)
            js->requestEqualSizesFunction();
        return call("equalSizes");
    default: return marker("FunctionExpressionForFunctionIdentifierCodeGenError");
    }
}

QString negatedArgument(const QString& argument, int priority)
{
    // Below negation's own priority the argument is an operation that a
    // leading "-" would split.
    if (priority < 60)
        return QStringLiteral("-(") + argument + QLatin1Char(')');
    if (argument.startsWith(QLatin1Char('-')))
        return argument.mid(1);
    return QLatin1Char('-') + argument;
}

QString variableFunctionCall(DLCodeProcedural_Variable& visitor, const QString& function, const QStringList& arguments,
                             const std::vector<int>& argumentPriorities, DLCodeProcedural& code)
{
    const auto argument = [&](qsizetype i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    const auto priority = [&](size_t i) { return i < argumentPriorities.size() ? argumentPriorities[i] : 0; };
    // A user function of the library is called as written even where it
    // shares a built-in's name.
    const bool builtIn =
        KXNode::isNativeFunction(function) && !(code.library() && code.library()->hasFunction(function));
    if (!builtIn)
        return function + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');

    static const QHash<QString, const char*> plain = {
        {QStringLiteral("min"), "Math.min(%1, %2)"},
        {QStringLiteral("max"), "Math.max(%1, %2)"},
        {QStringLiteral("floor"), "Math.floor(%1)"},
        {QStringLiteral("ceil"), "Math.ceil(%1)"},
        // Math.round takes a negative half up (-2.5 to -2), the language
        // away from zero (-3): rounding the magnitude keeps the language's.
        {QStringLiteral("round"), "Math.sign(%1) * Math.round(Math.abs(%1))"},
        {QStringLiteral("sqrt"), "Math.sqrt(%1)"},
        // The conversions to degrees and the changes of base make products
        // and quotients of the calls: parenthesised, so that a division by
        // one divides by the whole value.
        {QStringLiteral("asin"), "(Math.asin(%1) * 180/Math.PI)"},
        {QStringLiteral("acos"), "(Math.acos(%1) * 180/Math.PI)"},
        {QStringLiteral("atan2"), "(Math.atan2(%1, %2) * 180/Math.PI)"},
        {QStringLiteral("pow"), "Math.pow(%1, %2)"},
        {QStringLiteral("log"), "Math.log(%1)"},
        {QStringLiteral("log2"), "(Math.log(%1) / Math.log(2))"},
        {QStringLiteral("log10"), "(Math.log(%1) / Math.log(10))"},
        {QStringLiteral("abs"), "Math.abs(%1)"},
        {QStringLiteral("stringFromNumber"), "('' + Math.round(%1))"},
    };
    if (const auto it = plain.constFind(function); it != plain.constEnd()) {
        // round names its argument twice: as a product's factor it must
        // stay whole.
        if (function == QLatin1String("round"))
            return QLatin1Char('(') + jsFilled(it.value(), arguments) + QLatin1Char(')');
        return jsFilled(it.value(), arguments);
    }
    if (function == QLatin1String("frac"))
        return QStringLiteral("(%1 % 1)").arg(jsFactor(visitor, argument(0), priority(0), code));
    if (function == QLatin1String("sin") || function == QLatin1String("cos") || function == QLatin1String("tan"))
        return QStringLiteral("Math.%1(%2 * Math.PI/180)").arg(function, jsFactor(visitor, argument(0), priority(0), code));

    auto* js = javaScriptGenerator(code);
    if (function == QLatin1String("makeColor")) {
        if (js)
            js->requestMakeColorFunction();
        return jsFilled("makeColor(%1, %2, %3, %4)", arguments);
    }
    if (function == QLatin1String("makeGradient")) {
        if (js)
            js->requestMakeGradientFunction();
        return jsFilled("makeGradient([%1, %2], [0, 1])", arguments);
    }
    if (function == QLatin1String("makeShadow")) {
        if (js)
            js->requestMakeShadowFunction();
        // The canvas's y axis points down, the drawing's up.
        return QStringLiteral("makeShadow(%1, %2, %3, %4)")
            .arg(argument(0), argument(1), negatedArgument(argument(2), priority(2)), argument(3));
    }
    if (function == QLatin1String("makeRect")) {
        if (js)
            js->requestMakeRectFunction();
        return code.rectFromExpressionsX(argument(0), argument(1), argument(2), argument(3));
    }
    if (function == QLatin1String("makePoint")) {
        if (js)
            js->requestMakePointFunction();
        return code.pointFromExpressionX(argument(0), argument(1));
    }
    if (function == QLatin1String("makeSize")) {
        if (js)
            js->requestMakeSizeFunction();
        return code.sizeFromExpressionX(argument(0), argument(1));
    }
    return function + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace codegen::javascript
