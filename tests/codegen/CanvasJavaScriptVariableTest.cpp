// The JavaScript canvas target's variable visitor: built-in functions with
// their degree conversions and parentheses, constants, equality by value
// type with the helpers it asks for, text joined with numbers, the shadow
// offset's sign, declarations with points as objects, names of variables
// (style-class members on the script's object) and function variables.

#include "TargetVisitorsTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"

#include <gtest/gtest.h>

namespace {

// The tests share one variable, subject: translate() writes an expression into it and returns the
// JavaScript its visitor makes. The other variables are the names those expressions use.
class CanvasJavaScriptVariable : public TargetVisitorTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, since it provides the canvas and library used below.
        TargetVisitorTest::SetUp();
        for (const char* name : {"a", "b", "x"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindNumber)->setDoubleValue(2);
        library->addVariableWithName(QStringLiteral("t"), DLVariable::KindText);
        // Points, rectangles and sizes come in pairs, so that an equality has two different
        // operands of one type.
        for (const char* name : {"p", "q"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindPoint);
        for (const char* name : {"r", "s"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindRectangle);
        for (const char* name : {"z", "w"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindSize);
        library->addVariableWithName(QStringLiteral("c"), DLVariable::KindCondition);
        // Its expression is replaced by every translate() call, so a test must not count on an
        // earlier one still being there.
        subject = library->addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
        // The last argument is the name written before style-class members; NamesAndDeclarations
        // checks it. Tests that need unset helper flags replace this generator with a new one.
        code = DLCodeCanvasJavaScript::codeForCanvas(canvas, {}, library, 0, QStringLiteral("Looksmith"));
    }

    // Sets an expression and reports failure in two ways: the test is marked as failed with the
    // parser's message, and false lets the caller stop.
    static bool write(const std::shared_ptr<DLVariable>& variable, const QString& text)
    {
        KXError error;
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        // The null check comes first, so a variable without an expression provider gives false and
        // an empty message instead of a crash.
        const bool ok = provider && provider->setExpression(text, {}, &error);
        EXPECT_TRUE(ok) << text.toStdString() << ": " << error.message().toStdString();
        return ok;
    }

    // Asks the generator which visitor handles the variable, so the lookup itself is under test.
    // The class name is compared as well, because the cast alone would also accept a visitor of
    // the general procedural family.
    DLCodeProcedural_Variable& visitor(const DLVariable& variable)
    {
        auto* found = dynamic_cast<DLCodeProcedural_Variable*>(code->codeGenClassOfObject(variable));
        EXPECT_TRUE(found);
        EXPECT_EQ(found ? found->className() : QString(), QStringLiteral("DLCodeCanvasJavaScript_Variable"));
        // A reference must be returned even when the lookup fails. By then the test has already
        // failed, and the general visitor merely lets it run on to its end.
        return found ? *found : proceduralVisitor<DLCodeProcedural_Variable>();
    }

    // Works on the generator that code holds at the time of the call. Any helper the expression
    // needs is therefore requested from that one, where the caller can ask for it afterwards.
    QString translate(const char* text)
    {
        // This text matches no expected output, so an expression that does not compile also fails
        // the caller's comparison.
        if (!write(subject, QString::fromUtf8(text)))
            return QStringLiteral("<does not compile>");
        return visitor(*subject).nodeExpressionOfVariable(*subject, *code);
    }

    std::shared_ptr<DLVariable> subject;
    std::shared_ptr<DLCodeCanvasJavaScript> code;
};

} // namespace

// Parentheses decide the values here. With a and b both 2, sin(a + b) must convert 4 degrees;
// without them the argument would be 2 + 2 * Math.PI/180, about 2.03 radians. Likewise a / asin(x)
// needs them around the conversion, or the division would take only the arcsine and the factor
// would multiply the quotient.
TEST_F(CanvasJavaScriptVariable, BuiltInFunctionsAndOperators)
{
    // For -2.5 the rounding form gives sign -1 times Math.round(2.5) = 3, so -3, where
    // Math.round(-2.5) alone gives -2. A number turned into text gets '' in front when it stands
    // alone; next to t the plus already joins text. Sizes and rectangles are read through w and h,
    // so width becomes w.
    const struct {
        const char* source;
        const char* code;
    } cases[] = {
        // Degrees to radians multiply the argument: a sum keeps its
        // parentheses, a name or product does not need them.
        {"sin(x)", "Math.sin(x * Math.PI/180)"},
        {"sin(a + b)", "Math.sin((a + b) * Math.PI/180)"},
        {"cos(2 * x)", "Math.cos(2 * x * Math.PI/180)"},
        {"tan(c ? a : b)", "Math.tan((c ? a : b) * Math.PI/180)"},
        // Back to degrees, and logarithms to other bases, are one operand.
        {"a / asin(x)", "a / (Math.asin(x) * 180/Math.PI)"},
        {"a / acos(x)", "a / (Math.acos(x) * 180/Math.PI)"},
        {"a / atan2(x, b)", "a / (Math.atan2(x, b) * 180/Math.PI)"},
        {"a / log2(x)", "a / (Math.log(x) / Math.log(2))"},
        {"a / log10(x)", "a / (Math.log(x) / Math.log(10))"},
        {"log(a) + sqrt(b) + abs(x)", "Math.log(a) + Math.sqrt(b) + Math.abs(x)"},
        {"min(a, b) + max(a, b)", "Math.min(a, b) + Math.max(a, b)"},
        {"floor(a) + ceil(b)", "Math.floor(a) + Math.ceil(b)"},
        {"pow(a, 2)", "Math.pow(a, 2)"},
        // The language rounds halves away from zero, Math.round upwards.
        {"round(x) * 2", "(Math.sign(x) * Math.round(Math.abs(x))) * 2"},
        {"frac(x)", "(x % 1)"},
        {"frac(a + b)", "((a + b) % 1)"},
        {"a % b", "a % b"},
        {"PI * a", "Math.PI * a"},
        {"t + stringFromNumber(a)", "t + Math.round(a)"},
        {"stringFromNumber(a)", "('' + Math.round(a))"},
        {"t + t", "t + t"},
        {"p.x + z.width + r.width", "p.x + z.w + r.w"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translate(c.source), QString::fromUtf8(c.code)) << c.source;
}

TEST_F(CanvasJavaScriptVariable, ConstantsAndEquality)
{
    const struct {
        const char* source;
        const char* code;
    } constants[] = {
        {"true", "true"}, {"YES", "true"}, {"no", "false"}, {"false", "false"},
    };
    // The boolean words are accepted in capitals or small letters and end as JavaScript's own true
    // and false.
    for (const auto& c : constants)
        EXPECT_EQ(translate(c.source), QString::fromUtf8(c.code)) << c.source;
    // The visitor is called directly, which lets the test hand it any constant name without the
    // expression having to compile.
    EXPECT_EQ(visitor(*subject).expressionOfNodeConstant(QStringLiteral("MISSING_COLOR"), subject.get(), *code),
              QStringLiteral("missingColor"));
    // An unknown name gives a marker, not an empty text. The marker is not valid JavaScript, so it
    // cannot pass unnoticed into a running script.
    EXPECT_EQ(visitor(*subject).expressionOfNodeConstant(QStringLiteral("ELSEWHERE"), subject.get(), *code),
              QStringLiteral("!ExpressionOfNodeConstantCodeGenError!"));

    struct EqualityCase {
        const char* source;
        const char* code;
        // Null means that the case needs no helper and only the text is compared.
        bool (DLCodeCanvasJavaScript::*needs)() const;
    };
    // Numbers, texts and conditions compare by value with ===. On objects === tests identity: two
    // points made separately from 3 and 4 would be unequal. Points, rectangles and sizes therefore
    // go through a function, and inequality puts ! before its call.
    const EqualityCase equalities[] = {
        {"a == b ? 1 : 0", "a === b ? 1 : 0", nullptr},
        {"t != t ? 1 : 0", "t !== t ? 1 : 0", nullptr},
        {"c == c ? 1 : 0", "c === c ? 1 : 0", nullptr},
        {"p == q ? 1 : 0", "equalPoints(p, q) ? 1 : 0", &DLCodeCanvasJavaScript::needsEqualPointsFunction},
        {"r != s ? 1 : 0", "!equalRects(r, s) ? 1 : 0", &DLCodeCanvasJavaScript::needsEqualRectsFunction},
        {"z != w ? 1 : 0", "!equalSizes(z, w) ? 1 : 0", &DLCodeCanvasJavaScript::needsEqualSizesFunction},
    };
    for (const auto& c : equalities) {
        // A new generator for each case, as a helper requested once stays requested and would hide
        // a missing request later. It has to be assigned to the fixture's member, because
        // translate() reads that.
        code = DLCodeCanvasJavaScript::codeForCanvas(canvas, {}, library, 0, QStringLiteral("Looksmith"));
        EXPECT_EQ(translate(c.source), QString::fromUtf8(c.code)) << c.source;
        if (c.needs)
            EXPECT_TRUE(((*code).*c.needs)()) << c.source;
    }
    // A value type that has no equality form gives a marker instead of falling back to ===.
    EXPECT_EQ(visitor(*subject).equalityExpressionForLeft(QStringLiteral("a"), QStringLiteral("b"), 42, false,
                                                          subject.get(), *code),
              QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!"));
}

TEST_F(CanvasJavaScriptVariable, MadeValuesAskForTheirHelpers)
{
    struct MadeCase {
        const char* source;
        const char* code;
        bool (DLCodeCanvasJavaScript::*needs)() const;
    };
    // The expressions below name red, so the colour has to be in the library before they are
    // translated.
    const auto red = rgbColor(QStringLiteral("red"), 1, 0, 0);
    // Two gradient colours become an array of colours and one of positions, 0 and 1. For the
    // shadow, a + b needs the parentheses: with both 2, -(a + b) is -4, but -a + b is 0. An offset
    // that is already negative loses its sign, since a second one would read --a, which JavaScript
    // takes as a decrement.
    const MadeCase cases[] = {
        {"makeColor(1, 0.5, 0, 1)", "makeColor(1, 0.5, 0, 1)", &DLCodeCanvasJavaScript::needsMakeColorFunction},
        {"makeGradient(red, red)", "makeGradient([red, red], [0, 1])",
         &DLCodeCanvasJavaScript::needsMakeGradientFunction},
        {"makeSize(a, b)", "makeSize(a, b)", &DLCodeCanvasJavaScript::needsMakeSizeFunction},
        // The drawing's y axis points up, the canvas's down: the vertical
        // offset is negated as a whole.
        {"makeShadow(red, 1, 3, 2)", "makeShadow(red, 1, -3, 2)", &DLCodeCanvasJavaScript::needsMakeShadowFunction},
        {"makeShadow(red, 1, -3, 2)", "makeShadow(red, 1, 3, 2)", &DLCodeCanvasJavaScript::needsMakeShadowFunction},
        {"makeShadow(red, 1, a + b, 2)", "makeShadow(red, 1, -(a + b), 2)",
         &DLCodeCanvasJavaScript::needsMakeShadowFunction},
        {"makeShadow(red, 1, -a, 2)", "makeShadow(red, 1, a, 2)", &DLCodeCanvasJavaScript::needsMakeShadowFunction},
        {"makeShadow(red, 1, a * b, 2)", "makeShadow(red, 1, -(a * b), 2)",
         &DLCodeCanvasJavaScript::needsMakeShadowFunction},
    };
    for (const auto& c : cases) {
        code = DLCodeCanvasJavaScript::codeForCanvas(canvas, {}, library, 0, QStringLiteral("Looksmith"));
        EXPECT_EQ(translate(c.source), QString::fromUtf8(c.code)) << c.source;
        // Every case here names a helper, so the member pointer is called without the null check
        // the equality loop needs.
        EXPECT_TRUE(((*code).*c.needs)()) << c.source;
    }
    // Rectangles and points follow the generator's forms.
    code = DLCodeCanvasJavaScript::codeForCanvas(canvas, {}, library, 0, QStringLiteral("Looksmith"));
    // The form is chosen before translating, as it decides how the made value is written. Both
    // settings are made on the same generator, and each is followed by its own check.
    code->setGenerateRectAsObject(true);
    EXPECT_EQ(translate("makeRect(a, b, 3, 4)"), QStringLiteral("makeRect(a, b, 3, 4)"));
    EXPECT_TRUE(code->needsMakeRectFunction());
    code->setGeneratePointAsObject(true);
    EXPECT_EQ(translate("makePoint(a, b)"), QStringLiteral("makePoint(a, b)"));
    EXPECT_TRUE(code->needsMakePointFunction());
}

TEST_F(CanvasJavaScriptVariable, NamesAndDeclarations)
{
    const auto local = library->addVariableWithName(QStringLiteral("inset"), DLVariable::KindNumber);
    local->setDoubleValue(4);
    local->setUsage(DLLibraryItem::UsageLocal);
    const auto shared = library->addVariableWithName(QStringLiteral("spacing"), DLVariable::KindNumber);
    // No value is set, because this variable is tested for its name and for having no declaration.
    shared->setUsage(DLLibraryItem::UsageStyleClass);
    const auto origin = library->addVariableWithName(QStringLiteral("origin"), DLVariable::KindPoint);
    // The coordinates differ, so swapped ones would show in makePoint(3, 4).
    origin->setPointValue({3, 4});
    origin->setUsage(DLLibraryItem::UsageLocal);

    const struct {
        std::shared_ptr<DLVariable> variable;
        const char* usage;
    } names[] = {
        {local, "inset"},
        // A member of the style class is a property of the script's object.
        {shared, "Looksmith.spacing"},
    };
    for (const auto& c : names)
        EXPECT_EQ(visitor(*c.variable).usageExpressionOfVariable(*c.variable, *code), QString::fromUtf8(c.usage));
    EXPECT_EQ(visitor(*local).typeExpressionOfVariable(*local, *code), QStringLiteral("var"));

    EXPECT_EQ(visitor(*local).declarationOfVariable(*local, *code), QStringLiteral("var inset = 4;\n"));
    // A declared point is an object, and the generator's form is left as it was.
    EXPECT_EQ(visitor(*origin).declarationOfVariable(*origin, *code), QStringLiteral("var origin = makePoint(3, 4);\n"));
    // The declaration calls makePoint, so the request for that function has to remain after the
    // point form is back to its former setting.
    EXPECT_TRUE(code->needsMakePointFunction());
    EXPECT_FALSE(code->generatePointAsObject());
    // A style-class member is reached through the script's object, so it gets no var line of its
    // own.
    EXPECT_EQ(visitor(*shared).declarationOfVariable(*shared, *code), QString());
}

TEST_F(CanvasJavaScriptVariable, FunctionVariablesAreGlobalFunctions)
{
    const auto area = library->addVariableWithName(QStringLiteral("area"), DLVariable::KindFunction);
    // Nothing in the fixture's library is called width or height, so both become arguments of the
    // function, in the order the expression uses them.
    ASSERT_TRUE(write(area, QStringLiteral("width * height")));
    const auto scaled = library->addVariableWithName(QStringLiteral("Scaled"), DLVariable::KindFunction);
    // This one calls area, which must therefore be in the library already. Its expression has no
    // open names, so its argument list is empty.
    ASSERT_TRUE(write(scaled, QStringLiteral("2 * area(1, 2)")));
    const QString a = area->identifier();
    // Raises just the first letter of the identifier and keeps the rest, so scaled would become
    // Scaled. The expected texts are built from identifiers, not from the names given above.
    const QString scaledName = scaled->identifier().left(1).toUpper() + scaled->identifier().mid(1);

    const struct {
        std::shared_ptr<DLVariable> function;
        QString text;
    } cases[] = {
        {area, "function " + a + "(width, height)\n{\n    return width * height;\n}\n\n"},
        // A name that starts with a capital letter keeps it where it is
        // declared and where it is called.
        {scaled, "function " + scaledName + "()\n{\n    return 2 * " + a + "(1, 2);\n}\n\n"},
    };
    for (const auto& c : cases) {
        auto& found = visitor(*c.function);
        EXPECT_EQ(found.declarationOfVariable(*c.function, *code), c.text);
        const auto& identifiers = code->registeredIdentifiers();
        // The name is checked as a call would write it, after the declaration was made.
        // Declaration, call and registered identifier have to agree in spelling, capital letter
        // included.
        EXPECT_TRUE(identifiers.contains(found.usageExpressionOfVariable(*c.function, *code)));
    }
    // Arguments are registered along with the function names.
    for (const char* argument : {"width", "height"})
        EXPECT_TRUE(code->registeredIdentifiers().contains(QLatin1String(argument))) << argument;
    // A call is a single operand, so the division after it adds no parentheses.
    EXPECT_EQ(translate("area(a, 2) / 2"), a + QStringLiteral("(a, 2) / 2"));
}
