/*
 * Turns the expression language's variables, constants and functions into source text for Swift,
 * Objective-C and C#. A VariableSyntax chooses the language and platform, and operands arrive as
 * finished text, so the code only joins strings and never evaluates anything. Where the output
 * needs parentheses, the priority passed along with an argument decides. Some expressions rely on
 * a helper declared elsewhere in the output, such as a missing colour or a shadow category, and
 * the same branch that writes the name requests that helper from the DLCodeProcedural. Unsupported
 * types and constants yield a marker text in place of code.
 */
#include "codegen/targets/DLCodeTargetVariable.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "codegen/targets/DLCodeObjectiveC.h"
#include "codegen/targets/DLCodeSwift.h"
#include "expressions/KXNode.h"
#include "expressions/KXValueType.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

#include <QHash>

namespace codegen {

namespace {

// A template with "%@" for each argument, in order, and "%%" for "%".
QString format(const char* pattern, const QStringList& arguments)
{
    // Scans the pattern once and copies arguments in whole, so a percent sign inside an argument
    // is never taken for a placeholder. For example "((%@) %% 1)" with the argument x gives "((x)
    // % 1)".
    QString out;
    const QString text = QString::fromLatin1(pattern);
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The bounds test lets a percent sign at the very end of the pattern fall through and be
        // copied as it is, as is one followed by any other character.
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar d = text.at(i + 1);
            if (d == QLatin1Char('@')) {
                // A placeholder with no argument left becomes empty text, while surplus arguments
                // are ignored. Callers therefore have to pass the arguments in the order the
                // pattern uses them.
                out += next < arguments.size() ? arguments.at(next) : QString();
                ++next;
                ++i;
                continue;
            }
            if (d == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

// Only colour, gradient, image, point, rectangle and size differ between the platforms. The
// gradient is the odd one: iOS uses the Core Graphics type where macOS has an AppKit class, so
// code that handles gradients cannot just swap a prefix.
QString swiftTypeExpressionForVariableType(int type, SwiftPlatform platform)
{
    const bool ios = platform == SwiftPlatform::iOS;
    switch (type) {
    case 2: return QStringLiteral("CGFloat");
    case 3: return QStringLiteral("String");
    case 4: return QStringLiteral("Bool");
    case 5: return ios ? QStringLiteral("UIColor") : QStringLiteral("NSColor");
    case 6: return ios ? QStringLiteral("CGGradient") : QStringLiteral("NSGradient");
    case 7: return QStringLiteral("NSShadow");
    case 8: return ios ? QStringLiteral("UIImage") : QStringLiteral("NSImage");
    case 9: return ios ? QStringLiteral("CGPoint") : QStringLiteral("NSPoint");
    case 10: return ios ? QStringLiteral("CGRect") : QStringLiteral("NSRect");
    case 11: return ios ? QStringLiteral("CGSize") : QStringLiteral("NSSize");
    default:
        // A type outside 2 to 11 does not stop generation. It returns a marker that tells the two
        // platforms apart.
        return ios ? marker("typeExpressionSwiftIOSCodeGenError") : marker("typeExpressionSwiftOSXCodeGenError");
    }
}

QString iosSwiftTypeExpressionOfVariable(const DLVariable& variable)
{
    return variable.type() == KXTypeNumber ? QStringLiteral("CGFloat") : QStringLiteral("let");
}

// Generated numbers are floating point, and the % operator of C and Swift does not accept those,
// so the remainder goes through fmod. The result takes the sign of the left operand: fmod(-7, 3)
// is -1.
QString variableModulo(const QString& left, const QString& right)
{
    return QStringLiteral("fmod(%1, %2)").arg(left, right);
}

QString variableConcatenation(const QString& string1, const QString& string2, const VariableSyntax& syntax)
{
    // The Swift sum is returned without parentheses, so a caller that embeds it in a
    // tighter-binding expression has to add them.
    if (syntax.swift)
        return string1 + QStringLiteral(" + ") + string2;
    // The two-argument form of arg replaces both places in one pass. Chained calls would rewrite a
    // "%2" that happened to occur inside the first string.
    return QStringLiteral("[%1 stringByAppendingString: %2]").arg(string1, string2);
}

// The number is rounded to a whole one before it is joined, so "n: " with 2.6 reads "n: 3" in
// either language.
QString variableConcatenationWithNumber(const QString& string, const QString& number, const VariableSyntax& syntax)
{
    if (syntax.swift)
        return string + QStringLiteral(" + \"\\(Int(round(") + number + QStringLiteral(")))\"");
    // The doubled percent sign comes out of format as a single one, leaving "%ld" in the generated
    // call. The NSInteger cast gives that specifier an integer, since round returns a
    // floating-point value.
    return format("[%@ stringByAppendingFormat: @\"%%ld\", (NSInteger)round(%@)]", {string, number});
}

QString variableConstant(const QString& constant, DLCodeProcedural& code, const VariableSyntax& syntax)
{
    // Only the spelling of pi depends on the syntax here. A target that spells it differently can
    // call the overload below with its own text.
    return variableConstant(constant, code, syntax.swift ? QStringLiteral("CGFloat.pi") : QStringLiteral("M_PI"));
}

QString variableConstant(const QString& constant, DLCodeProcedural& code, const QString& pi)
{
    // The comparison is case-sensitive and accepts exactly these three spellings; "True", for
    // instance, ends at the marker. The generator supplies the literal because its form differs by
    // language.
    if (constant == QLatin1String("yes") || constant == QLatin1String("YES") || constant == QLatin1String("true"))
        return code.boolExpressionForBool(true);
    if (constant == QLatin1String("no") || constant == QLatin1String("NO") || constant == QLatin1String("false"))
        return code.boolExpressionForBool(false);
    if (constant == QLatin1String("PI"))
        return pi;
    // The request has to accompany the returned name, as it does in the three cases that follow.
    // Returning missingColor alone would leave the generated code using an identifier whose
    // declaration nobody asked for.
    if (constant == QLatin1String("MISSING_COLOR")) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    if (constant == QLatin1String("MISSING_GRADIENT")) {
        code.requestMissingGradient();
        return QStringLiteral("missingGradient");
    }
    if (constant == QLatin1String("MISSING_SHADOW")) {
        code.requestMissingShadow();
        return QStringLiteral("missingShadow");
    }
    if (constant == QLatin1String("MISSING_IMAGE")) {
        code.requestMissingImage();
        return QStringLiteral("missingImage");
    }
    // The resolution the drawing runs at, which every target declares as a
    // constant of the drawing method when asked.
    if (constant == QLatin1String("IS_RETINA")) {
        code.requestIsRetinaConstant();
        return QStringLiteral("isRetina");
    }
    return marker("ExpressionOfNodeConstantCodeGenError");
}

// Picks the comparison by operand type, because == is not valid or not meaningful for every type
// in Objective-C. Negation becomes != for an infix comparison and a leading exclamation mark for a
// call.
QString variableEquality(const QString& left, const QString& right, int type, bool negate,
                         const VariableSyntax& syntax)
{
    const auto infix = [&] { return left + (negate ? QStringLiteral(" != ") : QStringLiteral(" == ")) + right; };
    const auto call = [&](const char* function) {
        return (negate ? QStringLiteral("!") : QString()) + QLatin1String(function) + QLatin1Char('(') + left +
               QStringLiteral(", ") + right + QLatin1Char(')');
    };
    switch (type) {
    case KXTypeNumber:
    case KXTypeBoolean:
    case KXTypeColor:
    case KXTypeGradient:
    case KXTypeShadow:
    // In Objective-C this compares object references, so two separately created colours with equal
    // components count as different.
    case KXTypeImage: return infix();
    case KXTypeString:
        if (syntax.swift)
            return infix();
        // The == operator on two NSString pointers would test identity rather than text, hence the
        // message. Swift compares strings by content and keeps the infix form.
        return (negate ? QStringLiteral("!") : QString()) + QStringLiteral("[%1 isEqualToString: %2]").arg(left, right);
    case KXTypePoint:
        if (syntax.swift)
            return infix();
        // C has no == for structures, so points, rectangles and sizes each need their platform's
        // comparison function. In Swift these types are equatable, which is why the platform
        // matters only past the Swift branch.
        return call(syntax.iOS ? "CGPointEqualToPoint" : "NSEqualPoints");
    case KXTypeRect:
        if (syntax.swift)
            return infix();
        return call(syntax.iOS ? "CGRectEqualToRect" : "NSEqualRects");
    case KXTypeSize:
        if (syntax.swift)
            return infix();
        return call(syntax.iOS ? "CGSizeEqualToSize" : "NSEqualSizes");
    default: return marker("FunctionExpressionForFunctionIdentifierCodeGenError");
    }
}

namespace {

// The request has a different entry point in each generator family, so the concrete class is
// looked up at run time. A generator belonging to none of the three is left unchanged.
void requestShadowCategory(DLCodeProcedural& code)
{
    if (dynamic_cast<DLCodeIOSMonoTouch*>(&code))
        code.setNeedsShadowCategory(true);
    else if (auto* objectiveC = dynamic_cast<DLCodeObjectiveC*>(&code))
        objectiveC->requestNSShadowCategory();
    else if (auto* swift = dynamic_cast<DLCodeSwift*>(&code))
        swift->requestNSShadowCategory();
}

// Also false for a generator that is not Objective-C, so the answer means something only on an
// Objective-C path.
bool usesAutomaticReferenceCounting(const DLCodeProcedural& code)
{
    const auto* objectiveC = dynamic_cast<const DLCodeObjectiveC*>(&code);
    return objectiveC && objectiveC->usesAutomaticReferenceCounting();
}

// The vertical offset of a shadow as iOS takes it: the opposite sign of
// the model's, whose y axis points up.
QString negated(const QString& y, int priority)
{
    // A loosely binding expression needs parentheses, or the minus would reach only its first
    // term: "a + b" must become "-(a + b)", not "-a + b". This test comes first, so "-a + b" is
    // also wrapped rather than losing its leading sign.
    if (priority < 60)
        return QStringLiteral("-(") + y + QLatin1Char(')');
    // Dropping an existing minus turns "-5" into "5" and avoids "--5", which C would read as a
    // decrement.
    if (y.startsWith(QLatin1Char('-')))
        return y.mid(1);
    return QLatin1Char('-') + y;
}

// makeRect, makePoint and makeSize through the generator's constructors;
// a null text for any other function.
QString geometryConstructor(const QString& name, const QStringList& arguments, const DLCodeProcedural& code)
{
    // A missing argument is passed on as a null text instead of reading past the end of the list.
    const auto argument = [&](qsizetype i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    if (name == QLatin1String("makeRect"))
        return code.rectFromExpressionsX(argument(0), argument(1), argument(2), argument(3));
    if (name == QLatin1String("makePoint"))
        return code.pointFromExpressionX(argument(0), argument(1));
    if (name == QLatin1String("makeSize"))
        return code.sizeFromExpressionX(argument(0), argument(1));
    // Callers test isNull to learn that the name was not a geometry function, so this must stay a
    // null text.
    return QString();
}

// The argument of sin, cos and tan, multiplied by the conversion factor: a
// sum keeps its parentheses.
QString factorArgument(DLCodeProcedural_Variable& visitor, const QString& argument, int priority, DLCodeProcedural& code)
{
    // Without the parentheses the conversion factor would apply to the last term only: sin(a + b)
    // would become sin(a + b * pi/180), leaving a unconverted. The visitor supplies the priority
    // of multiplication, so the test follows the target's own ranking.
    if (priority < visitor.priorityOfNodeTag(KXTagMultiply, code))
        return QLatin1Char('(') + argument + QLatin1Char(')');
    return argument;
}

// The built-in functions in C#, on NMath (nfloat in and out).
QString csharpFunctionCall(DLCodeProcedural_Variable& visitor, const QString& name, const QStringList& arguments,
                           const std::vector<int>& argumentPriorities, DLCodeProcedural& code)
{
    const auto argument = [&](qsizetype i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    // A missing priority counts as 0, the loosest binding, so an argument of unknown priority is
    // parenthesised by negated.
    const auto priority = [&](size_t i) { return i < argumentPriorities.size() ? argumentPriorities[i] : 0; };
    // Holds the functions that need nothing but substitution, and is built once on first use.
    // Functions that must request a helper, or look at priorities, are handled after the lookup.
    static const QHash<QString, const char*> plain = {
        {QStringLiteral("min"), "NMath.Min(%@, %@)"},     {QStringLiteral("max"), "NMath.Max(%@, %@)"},
        {QStringLiteral("floor"), "NMath.Floor(%@)"},     {QStringLiteral("ceil"), "NMath.Ceiling(%@)"},
        // A half rounds away from zero, as the language rounds it (the
        // platform's default rounds it to even).
        {QStringLiteral("round"), "NMath.Round(%@, MidpointRounding.AwayFromZero)"},
        {QStringLiteral("frac"), "((%@) %% 1)"},
        {QStringLiteral("sqrt"), "NMath.Sqrt(%@)"},       {QStringLiteral("pow"), "NMath.Pow(%@, %@)"},
        {QStringLiteral("log"), "NMath.Log(%@)"},         {QStringLiteral("log2"), "NMath.Log(%@, 2)"},
        {QStringLiteral("log10"), "NMath.Log10(%@)"},     {QStringLiteral("abs"), "NMath.Abs(%@)"},
        // The conversions to degrees make products of the calls:
        // parenthesised, so a division by one divides by the whole angle.
        {QStringLiteral("asin"), "(NMath.Asin(%@) * 180.0f / NMath.PI)"},
        {QStringLiteral("acos"), "(NMath.Acos(%@) * 180.0f / NMath.PI)"},
        {QStringLiteral("atan2"), "(nfloat)(NMath.Atan2(%@, %@) * 180.0f / NMath.PI)"},
        {QStringLiteral("makeColor"), "UIColor.FromRGBA(%@, %@, %@, %@)"},
        {QStringLiteral("stringFromNumber"), "NMath.Round(%@, MidpointRounding.AwayFromZero).ToString()"},
    };
    if (const auto it = plain.constFind(name); it != plain.constEnd())
        return format(it.value(), arguments);
    if (name == QLatin1String("sin") || name == QLatin1String("cos") || name == QLatin1String("tan")) {
        // Only the first letter changes, so sin becomes NMath.Sin. The angle is converted from
        // degrees to radians inside the call.
        QString call = name;
        call[0] = call[0].toUpper();
        return QStringLiteral("NMath.%1(%2 * NMath.PI/180.0f)")
            .arg(call, factorArgument(visitor, argument(0), priority(0), code));
    }
    if (name == QLatin1String("makeGradient")) {
        // The template below refers to colorSpace by name, so the generator has to be asked for
        // it.
        code.requestCGColorSpace();
        return format("new CGGradient(colorSpace, new CGColor[] { %@.CGColor, %@.CGColor })", arguments);
    }
    if (name == QLatin1String("makeShadow")) {
        requestShadowCategory(code);
        // The arguments are colour, horizontal offset, vertical offset and blur. The vertical one
        // is negated without a platform test, since the C# output uses the iOS types throughout.
        const QString offset = code.sizeFromExpressionX(argument(1), negated(argument(2), priority(2)));
        return format("new NSShadow { ShadowColor = %@, ShadowOffset = %@, ShadowBlurRadius = %@ }",
                      {argument(0), offset, argument(3)});
    }
    if (const QString made = geometryConstructor(name, arguments, code); !made.isNull())
        return made;
    // A built-in with no C# form above is written as an ordinary call under its own name.
    return name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString variableFunctionCall(DLCodeProcedural_Variable& visitor, const QString& function, const QStringList& arguments,
                             const std::vector<int>& argumentPriorities, DLCodeProcedural& code,
                             const VariableSyntax& syntax)
{
    const auto argument = [&](qsizetype i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    const auto priority = [&](size_t i) { return i < argumentPriorities.size() ? argumentPriorities[i] : 0; };
    // Kept as a lambda because it serves two ends: functions that are not built in, and built-ins
    // that no branch below recognises.
    const auto userCall = [&] { return function + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')'); };
    // A user function of the library is called as written even where it
    // shares a built-in's name.
    const bool builtIn =
        KXNode::isNativeFunction(function) && !(code.library() && code.library()->hasFunction(function));
    if (!builtIn)
        return userCall();
    // C# leaves here, so everything below has to tell apart only Swift and Objective-C.
    if (syntax.csharp)
        return csharpFunctionCall(visitor, function, arguments, argumentPriorities, code);

    const QString pi = syntax.swift ? QStringLiteral("CGFloat.pi") : QStringLiteral("M_PI");
    const QString& name = function;
    if (name == QLatin1String("min"))
        return format(syntax.swift ? "min(%@, %@)" : "MIN(%@, %@)", arguments);
    // The upper-case forms are Foundation macros, needed because C has no generic min or max
    // functions.
    if (name == QLatin1String("max"))
        return format(syntax.swift ? "max(%@, %@)" : "MAX(%@, %@)", arguments);
    // These names are the same in both languages, so the call is rebuilt with the first argument
    // only.
    if (name == QLatin1String("floor") || name == QLatin1String("ceil") || name == QLatin1String("round") ||
        name == QLatin1String("sqrt") || name == QLatin1String("log") || name == QLatin1String("log2") ||
        name == QLatin1String("log10"))
        return name + QLatin1Char('(') + argument(0) + QLatin1Char(')');
    // fmod keeps the sign of its operand, so the fraction of -1.25 is -0.25 and not 0.75.
    if (name == QLatin1String("frac"))
        return format("fmod(%@, 1)", arguments);
    // The expression language measures angles in degrees: sin(30) is written as sin(30 * M_PI/180)
    // in Objective-C.
    if (name == QLatin1String("sin") || name == QLatin1String("cos") || name == QLatin1String("tan"))
        return name + QLatin1Char('(') + factorArgument(visitor, argument(0), priority(0), code) + QStringLiteral(" * ") +
               pi + QStringLiteral("/180)");
    // The conversion to degrees makes a product of the call: parenthesised,
    // so a division by it divides by the whole angle.
    if (name == QLatin1String("asin") || name == QLatin1String("acos"))
        return QStringLiteral("(") + name + QLatin1Char('(') + argument(0) + QStringLiteral(") * 180/") + pi +
               QLatin1Char(')');
    if (name == QLatin1String("atan2"))
        return QStringLiteral("(atan2(") + argument(0) + QStringLiteral(", ") + argument(1) +
               QStringLiteral(") * 180/") + pi + QLatin1Char(')');
    if (name == QLatin1String("pow"))
        return format("pow(%@, %@)", arguments);
    // The C function abs takes an integer and would cut off the fraction, so Objective-C uses the
    // ABS macro.
    if (name == QLatin1String("abs"))
        return format(syntax.swift ? "abs(%@)" : "ABS(%@)", arguments);
    if (name == QLatin1String("makeColor")) {
        if (syntax.swift)
            return format(syntax.iOS ? "UIColor(red: %@, green: %@, blue: %@, alpha: %@)"
                                     : "NSColor(red: %@, green: %@, blue: %@, alpha: %@)",
                          arguments);
        return format(syntax.iOS ? "[UIColor colorWithRed: %@ green: %@ blue: %@ alpha: %@]"
                                 : "[NSColor colorWithRed: %@ green: %@ blue: %@ alpha: %@]",
                      arguments);
    }
    if (name == QLatin1String("makeGradient")) {
        // Both Swift initialisers return an optional, and the trailing exclamation mark unwraps it
        // so that the expression has the plain gradient type.
        if (syntax.swift)
            return format(syntax.iOS
                              ? "CGGradient(colorsSpace: nil, colors: [%@.cgColor, %@.cgColor] as CFArray, locations: nil)!"
                              : "NSGradient(starting: %@, ending: %@)!",
                          arguments);
        // Memory management changes the Objective-C text. Automatic reference counting demands a
        // bridged cast from the array literal to CFArrayRef and forbids sending autorelease, while
        // manual counting needs that autorelease to balance alloc.
        const bool arc = usesAutomaticReferenceCounting(code);
        // The created CGGradientRef is a Core Foundation object, which automatic reference
        // counting does not manage. CFAutorelease therefore balances the create call in both
        // modes.
        if (syntax.iOS)
            return format("(CGGradientRef)CFAutorelease(CGGradientCreateWithColors(NULL, (%@CFArrayRef)@[(id)%@.CGColor, "
                          "(id)%@.CGColor], NULL))",
                          QStringList{arc ? QStringLiteral("__bridge ") : QString(), argument(0), argument(1)});
        return format(arc ? "[[NSGradient alloc] initWithStartingColor: %@ endingColor: %@]"
                          : "[[[NSGradient alloc] initWithStartingColor: %@ endingColor: %@] autorelease]",
                      arguments);
    }
    if (name == QLatin1String("makeShadow")) {
        // The calls written below are not part of the platform's own NSShadow, so the generated
        // code depends on the category requested here.
        requestShadowCategory(code);
        // On iOS a vertical offset of 5 is written as -5, or as -(a + b) for a sum; macOS keeps
        // the model's direction. The sign has to change before the two offsets are combined into a
        // size expression.
        const QString y = syntax.iOS ? negated(argument(2), priority(2)) : argument(2);
        const QString offset = code.sizeFromExpressionX(argument(1), y);
        const QStringList parts{argument(0), offset, argument(3)};
        return format(syntax.swift ? "NSShadow(color: %@, offset: %@, blurRadius: %@)"
                                   : "[NSShadow shadowWithColor: %@ offset: %@ blurRadius: %@]",
                      parts);
    }
    if (const QString made = geometryConstructor(name, arguments, code); !made.isNull())
        return made;
    // Both forms round first, so 2.6 gives "3". In the Objective-C pattern the doubled percent
    // sign leaves "%.f", which prints no decimals.
    if (name == QLatin1String("stringFromNumber"))
        return format(syntax.swift ? "\"\\(Int(round(%@)))\"" : "[NSString stringWithFormat: @\"%%.f\", round(%@)]",
                      arguments);
    return userCall();
}

// Writes a library function as a complete definition: header, opening brace, one return statement,
// closing brace and a blank line. For a Swift function f that takes and returns a number, the
// header reads "func f(_ x: CGFloat) -> CGFloat".
QString variableGlobalFunction(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code,
                               const VariableSyntax& syntax)
{
    // The indentation is read at each call, so the same helper serves the header and, after
    // indent, the body.
    const auto line = [&](const QString& text) { return code.indentString() + text + QLatin1Char('\n'); };
    // A visitor that provides its own Swift type names takes precedence. Otherwise the table for
    // the platform in the syntax is used.
    const auto* swiftTypes = dynamic_cast<const DLCodeSwiftVariableTypes*>(&visitor);
    const auto swiftType = [&](int type) {
        return swiftTypes ? swiftTypes->typeExpressionForVariableType(type)
                          : swiftTypeExpressionForVariableType(type, syntax.iOS ? SwiftPlatform::iOS
                                                                                : SwiftPlatform::macOS);
    };

    const QString name = visitor.usageExpressionOfVariable(variable, code);
    // The function name and its arguments are registered with the generator before the body
    // expression is requested below.
    code.registerIdentifier(name);
    const QStringList names = variable.additionalIdentifiers();
    const std::vector<int> types = variable.argumentTypes();
    QStringList parameters;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Names and types are parallel lists. A name without a type gets type 0, which the Swift
        // table answers with its marker.
        const int type = size_t(i) < types.size() ? types[size_t(i)] : 0;
        const QString& argument = names.at(i);
        code.registerIdentifier(argument);
        // Calls in expressions pass arguments by position, as the expression
        // language writes them: Swift takes them unlabelled.
        if (syntax.swift)
            parameters << QStringLiteral("_ ") + argument + QStringLiteral(": ") + swiftType(type);
        else if (syntax.csharp)
            parameters << DLCodeIOSMonoTouch::typeExpressionForVariableType(type) + QLatin1Char(' ') + argument;
        else
            parameters << visitor.typeExpressionOfType(type, code).trimmed() + QLatin1Char(' ') + argument;
    }
    const QString list = parameters.join(QStringLiteral(", "));
    QString header;
    // The return type comes from the variable's own type, through the same type functions as the
    // parameters in C# and Swift. Objective-C asks the visitor for the variable's type expression
    // instead.
    if (syntax.csharp)
        header = QStringLiteral("public static %1 %2(%3)")
                     .arg(DLCodeIOSMonoTouch::typeExpressionForVariableType(variable.type()), name, list);
    else
        header = syntax.swift
        ? QStringLiteral("func %1(%2) -> %3").arg(name, list, swiftType(variable.type()))
        : visitor.typeExpressionOfVariable(variable, code) + QLatin1Char(' ') + name + QLatin1Char('(') + list +
              QLatin1Char(')');
    QString text = line(header) + line(QStringLiteral("{"));
    // Has to be paired with the dedent below, or the closing brace and everything generated
    // afterwards would be shifted.
    code.indent();
    const QString body = visitor.valueExpressionOfVariable(variable, code);
    // The body is a single expression, so one return is enough. Swift needs no semicolon at the
    // end.
    text += line(QStringLiteral("return ") + body + (syntax.swift ? QString() : QStringLiteral(";")));
    code.dedent();
    text += line(QStringLiteral("}"));
    text += QLatin1Char('\n');
    return text;
}

} // namespace codegen
